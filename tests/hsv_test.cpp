// HSV conversion: the reciprocal tables follow their rule, division gives the same numbers, and
// the effects that go through HSV give the portable path's colours on every path for every
// spread of channels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/hsv.h"
#include "photofx.h"
#include "support/paths.h"

namespace {

TEST(HsvTables, AreTheTruncatedReciprocals) {
  EXPECT_EQ(LUT_DELTA[0], 0u);
  EXPECT_EQ(LUT_DELTA2[0], 0u);
  for (uint32_t i = 1; i < 256; ++i) {
    const uint32_t expected = static_cast<uint32_t>(65536.0 / i);  // truncation of the quotient
    EXPECT_EQ(LUT_DELTA[i], expected) << i;
    EXPECT_EQ(LUT_DELTA2[i], 60 * expected) << i;
  }
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(pfx::divided_reciprocal(i), LUT_DELTA[i]) << i;
}

// The branching conversions (the schedule's pick for scalar builds) against the selects: every
// colour, and back from every hue one past both ends, every value and saturations through the
// whole range, 0 and one past full; the packed forms for the arguments they take.
TEST(HsvForms, BranchesGiveTheSelectsNumbers) {
  int32_t curve[256];
  for (int32_t i = 0; i < 256; ++i) curve[i] = i * 7 % 256;
  const pfx::RevalueTables tables(curve);
  for (int32_t c = 0; c < 1 << 24; ++c) {
    const int32_t r = c >> 16, g = c >> 8 & 0xFF, b = c & 0xFF;
    const pfx::Hsv want = pfx::rgb_to_hsv(r, g, b), got = pfx::rgb_to_hsv_branching(r, g, b);
    ASSERT_TRUE(want.h == got.h && want.s == got.s && want.v == got.v) << std::hex << c;
    ASSERT_EQ(pfx::revalued_branching(r, g, b, tables),
              pfx::pack(0, pfx::hsv_to_rgb(want.h, want.s, curve[want.v])))
        << std::hex << c;
  }
  for (int32_t h = -361; h <= 721; ++h) {
    for (int32_t s = 0; s <= 65537; s += s < 16 || s > 65520 ? 1 : 251) {
      for (int32_t v = 0; v < 256; v += 3) {
        const pfx::Rgb want = pfx::hsv_to_rgb(h, s, v), got = pfx::hsv_to_rgb_branching(h, s, v);
        ASSERT_TRUE(want.r == got.r && want.g == got.g && want.b == got.b)
            << h << " " << s << " " << v;
        if (s <= 65536) {
          ASSERT_EQ(pfx::hsv_to_packed_branching(h, s, v), pfx::pack(0, want))
              << h << " " << s << " " << v;
        }
      }
    }
  }
}

// Every pair of largest and smallest channel, the middle one tied to either or halfway, in all
// six channel orders, alpha varying: every reciprocal the conversion takes (of the largest
// channel and of the spread), every sector and every tie. kWidth pixels a row.
constexpr int32_t kWidth = 771;
std::vector<uint32_t> every_spread() {
  std::vector<uint32_t> px;
  for (uint32_t hi = 0; hi < 256; ++hi) {
    for (uint32_t lo = 0; lo <= hi; ++lo) {
      for (const uint32_t mid : {lo, (lo + hi) / 2, hi}) {
        const uint32_t c[3] = {hi, mid, lo};
        constexpr int kOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                      {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& o : kOrder) {
          const uint32_t alpha = static_cast<uint32_t>(px.size() * 37) & 0xFFu;
          px.push_back(alpha << 24 | c[o[0]] << 16 | c[o[1]] << 8 | c[o[2]]);
        }
      }
    }
  }
  px.resize((px.size() + kWidth - 1) / kWidth * kWidth, 0xFF808080u);
  return px;
}

class HsvPaths : public pfx::test::EveryPath {
 protected:
  // The effect on the spread image (whole, and masked every third pixel) on the path under
  // test, held to the portable path.
  template <class Effect>
  void expect_portable(const char* what, const Effect& effect) {
    static const std::vector<uint32_t> src = every_spread();
    const auto h = static_cast<int32_t>(src.size() / kWidth);
    std::vector<uint8_t> mask(src.size());
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = i % 3 == 0 ? 1 : static_cast<uint8_t>(i);
    std::vector<uint32_t> want(src.size()), got(src.size());
    const uint8_t* masks[2] = {nullptr, mask.data()};
    for (const uint8_t* m : masks) {
      pfx::force_simd_path(pfx::SimdPath::kPortable);
      effect(src.data(), m, want.data(), h);
      pfx::force_simd_path(GetParam());
      effect(src.data(), m, got.data(), h);
      size_t first = 0;
      while (first < src.size() && want[first] == got[first]) ++first;
      ASSERT_EQ(first, src.size())
          << what << (m ? " masked" : "") << ": pixel " << std::hex << src[first] << " gives "
          << got[first] << ", not " << want[first];
    }
  }
};

TEST_P(HsvPaths, HueTurnsEverySpreadAsThePortablePath) {
  for (const int32_t level : {0, 3, 9, 11, 17, 20, 30}) {
    expect_portable("hue", [&](const uint32_t* s, const uint8_t* m, uint32_t* d, int32_t h) {
      controlHuePartial(s, m, d, kWidth, h, level, 0, m ? kWidth - 1 : -1, 0, h - 1);
    });
  }
}

// The blur mixes the spread's neighbours, which reach the conversion as they are only on the
// edges; at levels 0 and 100 the curve keeps every value or saturates.
TEST_P(HsvPaths, SoftGlowAsThePortablePath) {
  for (const int32_t level : {0, 100}) {
    expect_portable("glow", [&](const uint32_t* s, const uint8_t* m, uint32_t* d, int32_t h) {
      fx_softglow_partial(s, m, d, kWidth, h, level, 0, m ? kWidth - 1 : -1, 0, h - 1);
    });
  }
}

TEST_P(HsvPaths, ColourTonePaintsEveryValueInEveryHueAsThePortablePath) {
  std::vector<uint32_t> src(256 * 6);
  for (uint32_t i = 0; i < src.size(); ++i) {
    const uint32_t v = i / 6, low = v * (i % 6) / 5;
    src[i] = (i * 37 & 0xFFu) << 24 | (i % 3 == 0 ? v << 16 | low : low << 16 | v << (8 * (i % 2)));
  }
  std::vector<uint32_t> want(src.size()), got(src.size());
  const auto w = static_cast<int32_t>(src.size());
  for (int32_t hue = 0; hue <= 360; ++hue) {
    pfx::force_simd_path(pfx::SimdPath::kPortable);
    ASSERT_EQ(fx_change_colortone(src.data(), want.data(), w, 1, hue), PHOTOFX_SUCCESS);
    pfx::force_simd_path(GetParam());
    ASSERT_EQ(fx_change_colortone(src.data(), got.data(), w, 1, hue), PHOTOFX_SUCCESS);
    ASSERT_EQ(got, want) << "hue " << hue;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, HsvPaths, pfx::test::every_path(), pfx::test::path_name);

}  // namespace
