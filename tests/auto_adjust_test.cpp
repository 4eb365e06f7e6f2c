// Auto adjust: the parameters and their ranges, the small-image path, tone curves on images built
// so that each rule shows in the pixels (the channel limit, the cut-off; both sides of the bright
// share's threshold are rows of the thresholds table), exact arithmetic on an image large enough to
// overflow 32 bits, its gain table and the plain reference form. Refusals, in-place use and a
// missing gain table are in the bad-input and allocation-failure tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "auto/auto_adjust.h"
#include "frame/alloc_hook.h"
#include "photofx.h"
#include "support/images.h"
#include "support/paths.h"

namespace {

using pfx::test::argb;
using pfx::test::Pixels;

constexpr uint32_t kUntouched = 0xA5A5A5A5u;

// Puts the four parameters back as they were, whatever the test stored in them.
class SavedParams {
 public:
  SavedParams() : t_(g_HDR_Threshold), c_(g_HDR_CutOff), w1_(g_HDR_Weight1), w2_(g_HDR_Weight2) {}
  ~SavedParams() {
    g_HDR_Threshold = t_;
    g_HDR_CutOff = c_;
    g_HDR_Weight1 = w1_;
    g_HDR_Weight2 = w2_;
  }

 private:
  int32_t t_, c_, w1_, w2_;
};

Pixels process(const Pixels& img, int32_t w, int32_t h) {
  Pixels out(img.size(), kUntouched);
  EXPECT_EQ(fx_process_hdr(img.data(), out.data(), w, h), PHOTOFX_SUCCESS);
  return out;
}

// Two colours, the lighter one bright: with weight 2 at 300 the bright count times 1024 and the
// weighted sums pass 2^31 from 2048 x 1025 pixels on and 2^32 from 2048 x 2100, with the darker
// band below or above the bright share's threshold. The two colours are the whole image, so the
// expected pixels are few; each would change if a sum wrapped or a division lost its high word.
TEST(AutoAdjust, LargeImagesKeepEveryProductExact) {
  struct Case {
    int32_t w, h, band_rows;
    uint32_t light, dark;
  };
  const Case kCases[] = {
      {2048, 1025, 100, argb(0xFF, 245, 202, 128), argb(0x40, 103, 84, 54)},
      {2048, 2100, 100, argb(0xFF, 236, 195, 123), argb(0x40, 121, 99, 64)},
      {2048, 2100, 1600, argb(0xFF, 124, 102, 64), argb(0x40, 85, 70, 45)},
  };
  SavedParams saved;
  fx_set_hdr(70, 100, 8196, 300);
  for (const Case& c : kCases) {
    const size_t band = static_cast<size_t>(c.w) * static_cast<size_t>(c.h - c.band_rows);
    Pixels img(static_cast<size_t>(c.w) * static_cast<size_t>(c.h), argb(0xFF, 230, 190, 120));
    for (size_t i = band; i < img.size(); ++i) img[i] = argb(0x40, 170, 140, 90);
    EXPECT_EQ(fx_process_hdr(img.data(), img.data(), c.w, c.h), PHOTOFX_SUCCESS);
    EXPECT_EQ(img.front(), c.light) << c.w << " x " << c.h << ", " << c.band_rows;
    EXPECT_EQ(img.back(), c.dark) << c.w << " x " << c.h << ", " << c.band_rows;
    EXPECT_EQ(img[band - 1], img.front());
    EXPECT_EQ(img[band], img.back());
  }
}

// A host may store any value in the globals directly; each counts as the nearer end of its
// range, so no weight can zero a divisor and no cut-off can overflow the curve.
TEST(AutoAdjust, ParametersStoredOutOfRangeCountAsTheNearerEnd) {
  const Pixels img = pfx::test::random_image(150, 152, 9);
  SavedParams saved;
  auto with = [&](int32_t t, int32_t c, int32_t w1, int32_t w2) {
    g_HDR_Threshold = t, g_HDR_CutOff = c, g_HDR_Weight1 = w1, g_HDR_Weight2 = w2;
    return process(img, 150, 152);
  };
  EXPECT_EQ(with(-5, INT32_MAX, 0, INT32_MIN), with(0, 100, 300, 300));
  EXPECT_EQ(with(INT32_MAX, -7, INT32_MAX, -1), with(127, 0, 8196, 300));
  EXPECT_EQ(with(200, 101, 8197, 299), with(127, 100, 8196, 300));
}

// The rules behind the luma shortcuts: the lightness level of a luma is the level of the
// twenty-bit luma, and the full-scale gain puts the strongest channel on 254.
TEST(AutoAdjustGain, LevelsAndFullScaleGainsFollowTheirRules) {
  for (uint32_t y = 0; y < pfx::kLumas; ++y) {
    const int64_t y20 = int64_t{y} * 1024;
    ASSERT_EQ(pfx::level_of(y), ((y20 / 255) * 100) >> 20) << y;
  }
  EXPECT_EQ(pfx::level_of(pfx::kLargestLuma), 100);
  // Where each curve sample's half lumas start, from one walk up the even lumas.
  int32_t sample = 0;
  for (uint32_t h = 0; h < pfx::kHalfLumas; ++h) {
    for (; sample <= pfx::level_of(2 * h) >> 1; ++sample) {
      ASSERT_EQ(pfx::kFirstHalfLumaOfSample[static_cast<size_t>(sample)], h) << sample;
    }
  }
  ASSERT_EQ(sample, pfx::kCurveSamples);
  EXPECT_EQ(pfx::kFirstHalfLumaOfSample.back(), pfx::kHalfLumas);
  for (uint32_t c = 0; c < 256; ++c) {
    ASSERT_EQ(pfx::kFullScaleGain[c], 0xFF00000u / (c * 1024 + 1)) << c;
    if (c > 0) {
      EXPECT_EQ((c * pfx::kFullScaleGain[c]) >> 10, 254u) << c;
    }
  }
}

// Images with the gain table (362 x 363 is well past its threshold) on every path against the
// portable one: random pixels, and a gradient whose lumas fill whole runs of the table, both
// with an odd pixel left over for the plain loops, out of place and in place.
class AutoAdjustPaths : public pfx::test::EveryPath {};

TEST_P(AutoAdjustPaths, TableSizedImagesMatchThePortablePath) {
  constexpr int32_t W = 362, H = 363;
  Pixels gradient(static_cast<size_t>(W) * H);
  for (size_t i = 0; i < gradient.size(); ++i) {
    const auto v = static_cast<uint32_t>(i * 255 / gradient.size());
    gradient[i] = argb(static_cast<uint32_t>(i & 0xFF), v, (v * 7) & 0xFF, 255 - v);
  }
  for (const Pixels& img : {pfx::test::random_image(W, H, 27), gradient}) {
    const Pixels out = process(img, W, H);
    Pixels in_place = img;
    EXPECT_EQ(fx_process_hdr(in_place.data(), in_place.data(), W, H), PHOTOFX_SUCCESS);
    pfx::force_simd_path(pfx::SimdPath::kPortable);
    EXPECT_EQ(out, process(img, W, H));
    EXPECT_EQ(in_place, out);
    pfx::force_simd_path(GetParam());
  }
}

// The table's passes against the plain ones, which divide per pixel where the table's memory
// cannot be had: every pixel of images just past the table's threshold, at each remainder of the
// counting pass's steps of eight pixels.
TEST_P(AutoAdjustPaths, TablePassesMatchTheDividingOnesAtEveryRemainder) {
  constexpr int32_t h = 257;  // 256 x 257 is just past the threshold
  for (int32_t w = 256; w < 264; ++w) {
    const Pixels img = pfx::test::random_image(w, h, static_cast<uint64_t>(w));
    const Pixels by_table = process(img, w, h);
    pfx::arm_allocation_failure(1);
    const Pixels divided = process(img, w, h);
    pfx::arm_allocation_failure(0);
    EXPECT_EQ(by_table, divided) << w << " x " << h;
  }
}

// Every entry of the gain table (one per even luma) is its rule, and so is every entry of its
// words and its pairs, for the largest new lumas a curve can give, small ones (quotients that reach
// 0) and random ones.
TEST_P(AutoAdjustPaths, GainTableFollowsItsRule) {
  std::mt19937 rng(5);
  // The words' fill may pass the table by kWordsSlack entries, and no further.
  constexpr uint32_t kGuard = 0x5A5A5A5Au;
  std::vector<uint32_t> gain(pfx::kHalfLumas),
      words(pfx::kHalfLumas + pfx::kWordsSlack + 1, kGuard);
  std::vector<pfx::GainPair> pairs(pfx::kHalfLumas);
  for (const uint32_t most : {0u, 1u << 20, 1u << 28, 534773761u}) {
    uint32_t new_luma[pfx::kCurveSamples];
    for (uint32_t& v : new_luma) v = most == 0 ? 534773760u : rng() % most;
    pfx::build_gain_table(new_luma, gain.data());
    pfx::build_gain_words(new_luma, words.data());
    pfx::build_gain_pairs(new_luma, pairs.data());
    for (uint32_t y = 0; y < pfx::kLumas; y += 2) {
      const uint32_t want =
          y < pfx::kDarkLuma ? pfx::kUnitGain : new_luma[pfx::level_of(y) >> 1] / y;
      ASSERT_EQ(gain[y / 2], want) << y << " below " << most;
      ASSERT_EQ(words[y / 2], pfx::gain_word(want)) << y << " below " << most;
      ASSERT_TRUE(pairs[y / 2] == pfx::gain_pair(want)) << y << " below " << most;
    }
    ASSERT_EQ(words.back(), kGuard) << most;
  }
}

// A gain's word and pair: the largest strongest channel it leaves in range, and the gain's two
// factors or the gain itself; the full-scale gains' factors likewise.
TEST(AutoAdjustGain, GainWordsFollowTheirRule) {
  for (uint32_t q = 0; q <= 600000; ++q) {
    const uint32_t w = pfx::gain_word(q);
    if (q > pfx::kLargestLuma) {
      ASSERT_EQ(w, 0u) << q;
      ASSERT_EQ(pfx::gain_pair(q).limits, 0xFF000000u) << q;
      continue;
    }
    uint32_t t = 255;
    while (t * q > pfx::kLargestLuma) --t;
    ASSERT_EQ(w >> 24, t) << q;
    ASSERT_EQ(pfx::gain_pair(q).limits, t * 0x010101u | 0xFF000000u) << q;
    ASSERT_EQ(((w >> 16) & 0xFF) * 1024 + ((w & 0xFFFF) >> 5), q) << q;
    ASSERT_EQ(w & 0x801F, 0u) << q;
  }
  for (uint32_t c = 1; c < 256; ++c) {
    const uint32_t w = pfx::kFullScaleWord[c];
    ASSERT_EQ((w >> 16) * 1024 + ((w & 0xFFFF) >> 5), pfx::kFullScaleGain[c]) << c;
  }
}

// Downlight on an image with the gain table, whose mapping the portable path fuses with the
// passes after it: every path against the portable one, out of place and in place.
TEST_P(AutoAdjustPaths, DownlightWithTheGainTableMatchesThePortablePath) {
  constexpr int32_t W = 362, H = 363;
  const Pixels img = pfx::test::random_image(W, H, 31);
  Pixels out(img.size(), kUntouched), in_place = img, want(img.size(), kUntouched);
  fx_apply_downlight(img.data(), out.data(), W, H);
  fx_apply_downlight(in_place.data(), in_place.data(), W, H);
  pfx::force_simd_path(pfx::SimdPath::kPortable);
  fx_apply_downlight(img.data(), want.data(), W, H);
  pfx::force_simd_path(GetParam());
  EXPECT_EQ(out, want);
  EXPECT_EQ(in_place, want);
}

// Downlight's partial variant on images with the gain table, which it makes without a scratch
// image: rectangles spanning the picture (two pieces of its counting pass and of its rectangle's
// rows), inner ones and a single column, a mask of 0, 1 and 2, out of place and in place, against
// the full look composited by the rule on the portable path.
TEST_P(AutoAdjustPaths, DownlightPartialIsTheFullLookInItsRectangle) {
  constexpr int32_t W = 362, H = 363;
  const Pixels img = pfx::test::random_image(W, H, 33);
  std::mt19937 rng(8);
  std::vector<uint8_t> mask(img.size());
  for (uint8_t& m : mask) m = static_cast<uint8_t>(rng() % 3);
  pfx::force_simd_path(pfx::SimdPath::kPortable);
  Pixels full(img.size());
  fx_apply_downlight(img.data(), full.data(), W, H);
  pfx::force_simd_path(GetParam());
  struct Box {
    int32_t left, right, top, bottom;
  };
  for (const Box b : {Box{0, W - 1, 0, H - 1}, Box{17, 300, 5, 361}, Box{200, 200, 0, H - 1}}) {
    Pixels want(img.size(), kUntouched), in_place = img;
    for (int32_t y = b.top; y <= b.bottom; ++y) {
      for (int32_t x = b.left; x <= b.right; ++x) {
        const size_t i = static_cast<size_t>(y) * W + static_cast<size_t>(x);
        want[i] = mask[i] == 1 ? full[i] : img[i];
      }
    }
    Pixels out(img.size(), kUntouched);
    fx_apply_downlight_partial(img.data(), mask.data(), out.data(), W, H, b.left, b.right, b.top,
                               b.bottom);
    EXPECT_EQ(out, want) << b.left << " " << b.right << " " << b.top << " " << b.bottom;
    fx_apply_downlight_partial(in_place.data(), mask.data(), in_place.data(), W, H, b.left, b.right,
                               b.top, b.bottom);
    for (size_t i = 0; i < img.size(); ++i) {
      if (want[i] == kUntouched) want[i] = img[i];
    }
    EXPECT_EQ(in_place, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, AutoAdjustPaths, pfx::test::every_path(), pfx::test::path_name);

}  // namespace
