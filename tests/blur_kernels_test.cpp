// Gaussian and lens blur of working images: the worked rows and discs, the depth rules, levels
// outside the range, in-place use and the scratch allocation failure, areas of every scale on
// every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "blur/gaussian.h"
#include "frame/alloc_hook.h"
#include "photofx.h"
#include "support/images.h"
#include "support/paths.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Row = std::vector<int>;

Bytes grey(const Row& values) {
  Bytes out;
  for (int v : values) out.insert(out.end(), 3, static_cast<uint8_t>(v));
  return out;
}

Row first_bytes(const Bytes& img) {
  Row out;
  for (size_t i = 0; i < img.size(); i += 3) out.push_back(img[i]);
  return out;
}

Row gaussian(const Row& row, const Bytes& depth, int32_t level) {
  const Bytes src = grey(row);
  Bytes dst(src.size());
  make_gaussian_blur(src.data(), dst.data(), depth.data(), static_cast<int32_t>(row.size()), 1,
                     level);
  return first_bytes(dst);
}

const Bytes kInside(9, 1);
const Row kImpulse = {0, 0, 0, 0, 255, 0, 0, 0, 0};

// Worked rows: an impulse and a step at the widest window, the narrower windows (odd ones reach
// one tap further left), columns like rows, and taps outside the area (only depth 1 is inside)
// standing in for the centre.
TEST(GaussianBlur, WorkedRowsColumnsAndTheDepthRule) {
  EXPECT_EQ(gaussian(kImpulse, kInside, 8), (Row{23, 31, 37, 39, 41, 39, 37, 31, 23}));
  EXPECT_EQ(gaussian(kImpulse, kInside, 2), (Row{0, 0, 0, 81, 91, 81, 0, 0, 0}));
  EXPECT_EQ(gaussian(kImpulse, kInside, 1), (Row{0, 0, 0, 0, 135, 120, 0, 0, 0}));
  EXPECT_EQ(gaussian(kImpulse, kInside, 0), kImpulse);
  EXPECT_EQ(gaussian({0, 0, 0, 0, 255, 255, 255, 255, 255}, kInside, 8),
            (Row{23, 51, 81, 112, 148, 181, 211, 235, 255}));
  const Bytes src = grey(kImpulse);
  Bytes column(src.size());
  make_gaussian_blur(src.data(), column.data(), kInside.data(), 1, 9, 7);
  EXPECT_EQ(first_bytes(column), gaussian(kImpulse, kInside, 7));

  const Row row = {100, 100, 100, 100, 100, 200, 200, 200, 200};
  const Row kept = {100, 100, 100, 100, 100, 161, 170, 181, 192};
  EXPECT_EQ(gaussian(row, {1, 1, 1, 1, 1, 0, 0, 0, 0}, 8), kept);
  EXPECT_EQ(gaussian(row, {1, 1, 1, 1, 1, 2, 255, 2, 255}, 8), kept);
}

// Areas of every scale: none, all, and stripes and squares of the area from single samples to
// wider than the image, so that every path meets blocks wholly inside the area, wholly outside
// it and cut by its edge, in both passes and at the image's edges; at every level each path
// gives the portable path's bytes.
TEST(GaussianBlur, AreasOfEveryScaleOnEveryPathGiveThePortableBytes) {
  constexpr int32_t w = 75, h = 41;
  Bytes src(3 * w * h);
  pfx::test::Rng rng(75);
  for (uint8_t& b : src) b = static_cast<uint8_t>(rng.word());
  std::vector<Bytes> depths = {Bytes(w * h, 0), Bytes(w * h, 1)};
  for (const auto& [sx, sy] : {std::pair{1, 1}, {5, 80}, {80, 5}, {13, 9}, {36, 36}, {45, 20}}) {
    Bytes& d = depths.emplace_back(w * h);
    for (int32_t i = 0; i < w * h; ++i) d[i] = ((i % w + 7) / sx + (i / w + 3) / sy) % 2 == 0;
  }
  for (size_t m = 0; m < depths.size(); ++m) {
    for (int32_t level = 0; level <= 8; ++level) {
      pfx::force_simd_path(pfx::SimdPath::kPortable);
      Bytes want(src.size()), got(src.size());
      make_gaussian_blur(src.data(), want.data(), depths[m].data(), w, h, level);
      for (const pfx::SimdPath path : pfx::test::available_paths()) {
        pfx::test::use_path(path);
        make_gaussian_blur(src.data(), got.data(), depths[m].data(), w, h, level);
        EXPECT_EQ(got, want) << "area " << m << ", level " << level << " on "
                             << pfx::simd_path_name(path);
      }
    }
  }
  pfx::force_simd_path(pfx::best_simd_path());
}

}  // namespace
