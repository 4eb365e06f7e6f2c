// Vintage made in one pass over the pixels against its 22 exported passes run one after another,
// on images of awkward sizes whose first pixels run through every channel value, so every folded
// table entry and every vector block and tail is seen, on every instruction-set path. (The
// partial variants of the looks are held by the goldens in every bounds mode, with mask bytes 0,
// 1, 2 and 255, and by the bounds sweep on every path.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "looks/tone_curves.h"
#include "photofx.h"
#include "support/images.h"
#include "support/paths.h"

namespace {

using pfx::test::Pixels;

struct Size {
  int32_t w, h;
};
constexpr Size kSizes[] = {{1, 1}, {2, 2}, {3, 5}, {17, 3}, {35, 4}, {61, 19}, {300, 2}};

Pixels every_value_image(Size s, uint64_t seed) {
  Pixels img = pfx::test::random_image(s.w, s.h, seed);
  for (uint32_t v = 0; v < 256 && v < img.size(); ++v) {
    img[v] = (img[v] & 0xFF000000u) | v << 16 | ((v + 85) & 0xFFu) << 8 | ((v + 170) & 0xFFu);
  }
  return img;
}

// The look as its passes, the first from src, the others in place.
Pixels vintage_passes(const Pixels& src, Size s) {
  Pixels d(src.size());
  const auto f = [](double g) { return static_cast<double>(static_cast<float>(g)); };
  control_gamma(src.data(), d.data(), s.w, s.h, 0, 0.77);
  uint32_t* p = d.data();
  changeHistogramByInput(p, p, s.w, s.h, 1, 28, 255);
  control_gamma(p, p, s.w, s.h, 1, f(1.09));
  control_gamma(p, p, s.w, s.h, 2, f(1.06));
  control_gamma(p, p, s.w, s.h, 3, f(1.15));
  changeHistogramByOutput(p, p, s.w, s.h, 3, 45, 255);
  fx_control_brightness_all(p, p, s.w, s.h, 12);
  fx_control_contrast_all(p, p, s.w, s.h, 12);
  changeHistogramByInput(p, p, s.w, s.h, 0, 15, 243);
  control_gamma(p, p, s.w, s.h, 0, f(1.03));
  changeHistogramByOutput(p, p, s.w, s.h, 0, 0, 238);
  changeHistogramByInput(p, p, s.w, s.h, 1, 49, 255);
  control_gamma(p, p, s.w, s.h, 1, f(2.35));
  changeHistogramByOutput(p, p, s.w, s.h, 1, 11, 232);
  control_gamma(p, p, s.w, s.h, 2, f(1.15));
  changeHistogramByOutput(p, p, s.w, s.h, 2, 0, 250);
  control_gamma(p, p, s.w, s.h, 3, f(0.58));
  changeHistogramByOutput(p, p, s.w, s.h, 3, 56, 238);
  fx_control_contrast_all(p, p, s.w, s.h, 12);
  changeHistogramByOutput(p, p, s.w, s.h, 3, 0, 241);
  changeHistogramByOutput(p, p, s.w, s.h, 3, 14, 255);
  fx_apply_vignette(p, p, s.w, s.h);
  return d;
}

class FusedLooks : public pfx::test::EveryPath {};

TEST_P(FusedLooks, VintageGivesItsTwentyTwoPasses) {
  uint64_t seed = 500;
  for (const Size s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    const Pixels src = every_value_image(s, ++seed);
    const Pixels want = vintage_passes(src, s);
    Pixels out(src.size(), 0xA5A5A5A5u);
    fx_apply_vintage(src.data(), out.data(), s.w, s.h);
    ASSERT_EQ(out, want);
    out = src;
    fx_apply_vintage(out.data(), out.data(), s.w, s.h);
    ASSERT_EQ(out, want) << "in place";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, FusedLooks, pfx::test::every_path(), pfx::test::path_name);

// n / 255 to the power 1 / gamma, times 255, rounded half up and held to a byte.
int32_t gamma_formula(int32_t n, double gamma) {
  const double t = std::pow(n / 255.0, 1.0 / gamma) * 255.0 + 0.5;
  if (!(t >= 0.0)) return 0;
  return t >= 255.0 ? 255 : static_cast<int32_t>(t);
}

// control_gamma's curve on every channel (red up a ramp, green down it) against the formula.
void expect_gamma_curve(double gamma) {
  Pixels ramp(256), out(256);
  for (uint32_t v = 0; v < 256; ++v) ramp[v] = 0xFF000000u | v << 16 | (255 - v) << 8 | v;
  control_gamma(ramp.data(), out.data(), 256, 1, 0, gamma);
  int32_t want[256];
  for (int32_t n = 0; n < 256; ++n) want[n] = gamma_formula(n, gamma);
  for (int32_t n = 0; n < 256; ++n) {
    const uint32_t p = out[static_cast<size_t>(n)];
    ASSERT_EQ(static_cast<int32_t>(p >> 16 & 0xFFu), want[n]) << "gamma " << gamma << " at " << n;
    ASSERT_EQ(static_cast<int32_t>(p >> 8 & 0xFFu), want[255 - n]) << "gamma " << gamma;
    ASSERT_EQ(p >> 24, 0xFFu);
  }
}

// Gamma's curve, which the library builds from fewer powers than it has entries, against its
// formula at every entry: gammas 0.2 % apart over the control's range, 1 % apart beyond it, the
// vintage look's, the ends of the range where it builds the curve so and just past them, and
// gammas that make no curve.
TEST(GammaCurve, EveryEntryFollowsTheFormula) {
  std::vector<double> gammas = {1.0 / 64,
                                1.0 / 64 * (1 - 1e-12),
                                64.0,
                                64.0 * (1 + 1e-12),
                                1.0,
                                0.0,
                                -1.0,
                                1e-3,
                                1e3,
                                5e-324,
                                1e-310,
                                1e300,
                                std::numeric_limits<double>::max(),
                                NAN,
                                INFINITY,
                                -INFINITY,
                                0.77};
  for (const float g : {1.09f, 1.06f, 1.15f, 1.03f, 2.35f, 0.58f}) gammas.push_back(g);
  for (double g = 0.05; g < 10.0; g *= 1.002) gammas.push_back(g);
  for (double g = 10.0; g < 70.0; g *= 1.01) gammas.push_back(g);
  for (double g = 0.05; g > 0.01; g /= 1.01) gammas.push_back(g);
  for (const double g : gammas) expect_gamma_curve(g);
}

// Gammas that put an entry's exact value on a rounding step, (n / 255)^(1 / gamma) 255 + 0.5 = k,
// where a power that is not the formula's own can round either way: the whole curve still
// follows the formula.
TEST(GammaCurve, EntriesOnARoundingStep) {
  for (const int32_t n : {2, 3, 16, 51, 100, 128, 199, 254}) {
    for (int32_t k = 1; k < 255; k += 3) {
      const double e = std::log((k - 0.5) / 255.0) / std::log(n / 255.0);
      if (e < 1.0 / 64 || e > 64) continue;
      expect_gamma_curve(1.0 / e);
    }
  }
}

// The natural logarithms the curve's powers come from, made by the compiler, against the maths
// library's.
TEST(GammaCurve, LogarithmsMatchTheMathsLibrary) {
  for (int32_t n = 1; n < 256; ++n) {
    EXPECT_NEAR(pfx::kNaturalLogs.of[n], std::log(static_cast<double>(n)), 2e-15) << n;
  }
}

}  // namespace
