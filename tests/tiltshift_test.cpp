// Tilt-shift: the row weights of the sharp band and its fade, the fade-length boundary and
// centres far outside the image. (Failed allocations are in the allocation-failure table.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "photofx.h"
#include "support/images.h"

namespace {

using pfx::test::Pixels;
using Bytes = std::vector<uint8_t>;

// Sharpness weight of every row of a 2-pixel-wide image of the given height, read back through
// restore_tiltshift: the source is red 255 / green 0 and the blurred image green 255 / red 0,
// so green comes out as 255 - w (0 at 256) and red as w - 1 (0 at 0).
std::vector<int32_t> row_weights(int32_t height, int32_t centre, int32_t half_height) {
  const Pixels src(static_cast<size_t>(2) * height, 0x40FF0000u);
  Bytes blur(2 * 2 * 3, 0);
  for (size_t i = 0; i < 4; ++i) blur[3 * i + 1] = 255;
  Pixels dst(src.size(), 0xA5A5A5A5u);
  restore_tiltshift(src.data(), blur.data(), dst.data(), 2, height, 2, 2, centre, half_height);
  std::vector<int32_t> w;
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t p = dst[static_cast<size_t>(2) * y];
    EXPECT_EQ(p, dst[static_cast<size_t>(2) * y + 1]);
    EXPECT_EQ(p >> 24, 0x40u);
    const int32_t red = static_cast<int32_t>((p >> 16) & 255), green = (p >> 8) & 255;
    w.push_back(green == 0 && red == 255 ? 256 : 255 - green);
    EXPECT_EQ(red, w.back() == 0 ? 0 : w.back() - 1) << y;
  }
  return w;
}

// A fade of 200 rows either side of the band (its weight 255) falls linearly; a fade of 256 rows
// (a power of two) gives the band 256; a band off centre fades over the longer distance on both
// sides; with weight 255 the band keeps 255 / 256 of the source. A fade below one row keeps the
// whole image sharp instead of dividing by zero, and far-away centres and half-heights stay
// defined.
TEST(TiltShiftRows, WeightFallsLinearlyFromTheBandAndShortFadesKeepTheSource) {
  const std::vector<int32_t> w = row_weights(1000, 500, 100);
  const int32_t rows[] = {0, 200, 250, 300, 350, 400, 500, 600, 650, 700, 750, 800, 999};
  const int32_t weights[] = {0, 0, 63, 127, 191, 255, 255, 255, 191, 127, 63, 0, 0};
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(w[rows[i]], weights[i]) << rows[i];
  const std::vector<int32_t> p = row_weights(1024, 512, 0);
  EXPECT_EQ((std::vector<int32_t>{p[512], p[513], p[640], p[768]}),
            (std::vector<int32_t>{256, 255, 128, 0}));
  const std::vector<int32_t> off = row_weights(1000, 300, 50);  // fade 325 on both sides
  EXPECT_EQ((std::vector<int32_t>{off[0], off[673], off[674], off[999]}),
            (std::vector<int32_t>{59, 1, 0, 0}));
  const Pixels tall(2 * 1000, 0xFF646464u);  // channel 100 everywhere
  for (const auto& [blurred, expected] : {std::pair{0, 99u}, {200, 100u}}) {
    const Bytes blur(2 * 2 * 3, static_cast<uint8_t>(blurred));
    Pixels dst(tall.size());
    restore_tiltshift(tall.data(), blur.data(), dst.data(), 2, 1000, 2, 2, 500, 100);
    EXPECT_EQ(dst[2 * 500], 0xFF000000u | expected * 0x010101u) << blurred;
  }

  // Height 10, centre 5: half-height 3 leaves a fade of 1 row, 4 leaves 0, 6 leaves -1.
  EXPECT_EQ(row_weights(10, 5, 3),
            (std::vector<int32_t>{0, 0, 256, 256, 256, 256, 256, 256, 256, 0}));
  for (int32_t r : {4, 5, 6, 1000, INT32_MAX}) {
    EXPECT_EQ(row_weights(10, 5, r), std::vector<int32_t>(10, 256)) << r;
  }
  for (const auto& [c, r] : {std::pair{INT32_MAX, INT32_MIN}, {INT32_MIN, 0}, {-1000000000, 0}}) {
    EXPECT_EQ(row_weights(10, c, r), std::vector<int32_t>(10, 0)) << c << " " << r;
  }
  EXPECT_EQ(row_weights(10, INT32_MAX, INT32_MAX), std::vector<int32_t>(10, 256));
}

// Every pixel of restore_tiltshift against the rule worked out here, on images 1, 2, 4 and 8
// times the working width (the upscaling's periodic forms) and one column wider, with a band
// whose fade gives rows of every kind: sharp, mixed and fully blurred.
TEST(TiltShiftRows, RestoredPixelsFollowTheRuleAtEveryReduction) {
  constexpr int32_t kHeight = 19, kCentre = 5, kHalf = 1, kSh = 5;
  for (int32_t k = 0; k <= 3; ++k) {
    for (const int32_t sw : {2, 3, 9}) {
      for (const int32_t extra : {0, 1}) {
        const int32_t width = (sw << k) + extra;
        const Pixels src = pfx::test::random_image(width, kHeight, 40 + static_cast<uint64_t>(k));
        Bytes blur(static_cast<size_t>(sw) * kSh * 3);
        for (size_t i = 0; i < blur.size(); ++i) blur[i] = static_cast<uint8_t>(i * 89 + 7);
        Pixels dst(src.size());
        restore_tiltshift(src.data(), blur.data(), dst.data(), width, kHeight, sw, kSh, kCentre,
                          kHalf);
        const int32_t yscale = kSh * 32768 / kHeight, xscale = sw * 32768 / width;
        const int32_t fade = (kHeight - kCentre - kHalf) >> 1, inv = 1048576 / fade;
        for (int32_t y = 0; y < kHeight; ++y) {
          const int32_t e = std::max(std::abs(y - kCentre) - kHalf, 0);
          const int32_t w = std::max(((fade - e) * 256 * inv) >> 20, 0);
          const int32_t fy = ((y * yscale) >> 10) & 65535, iy = std::min(fy >> 5, kSh - 2);
          for (int32_t x = 0; x < width; ++x) {
            const int32_t fx = ((x * xscale) >> 10) & 65535, ix = std::min(fx >> 5, sw - 2);
            const int32_t wy = fy & 31, wx = fx & 31;
            const uint32_t s = src[static_cast<size_t>(y) * width + x];
            uint32_t expected = s & 0xFF000000u;
            for (int32_t c = 0; c < 3; ++c) {
              const auto at = [&](int32_t i, int32_t j) {
                return int32_t{blur[3 * static_cast<size_t>(j * sw + i) + c]};
              };
              const int32_t top = at(ix + 1, iy) * wx + at(ix, iy) * (32 - wx);
              const int32_t bottom = at(ix + 1, iy + 1) * wx + at(ix, iy + 1) * (32 - wx);
              const int32_t b = (bottom * wy + top * (32 - wy)) >> 10;
              const int32_t own = static_cast<int32_t>((s >> (16 - 8 * c)) & 255u);
              expected |= static_cast<uint32_t>((b * (256 - w) + own * w) >> 8) << (16 - 8 * c);
            }
            ASSERT_EQ(dst[static_cast<size_t>(y) * width + x], expected)
                << "k " << k << " sw " << sw << " width " << width << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
