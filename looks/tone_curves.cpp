// Tone curves: gamma, input levels and output levels.
//
// Each maps the colour channels picked by a channel selector (0 all, 1 red, 2 green, 3 blue; any
// other value picks none and the pixels are copied) through one monotone curve and keeps alpha.
// Gamma raises each channel to the power 1 / gamma; input levels stretch low..high to 0..255;
// output levels squeeze 0..255 into low..high. They are the building blocks of the vintage look,
// which runs them in place.
#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/channel_map.h"
#include "frame/pixel.h"
#include "looks/kernels.h"
#include "looks/tone_curves.h"
#include "photofx.h"

namespace pfx {
namespace {

// The channels a selector picks get curve(c); the others keep c.
template <class Curve>
class SelectedChannels {
 public:
  SelectedChannels(int32_t channel, const Curve& curve)
      : red_(channel == 0 || channel == 1),
        green_(channel == 0 || channel == 2),
        blue_(channel == 0 || channel == 3),
        curve_(curve) {}

  Rgb operator()(Rgb c) const {
    return {red_ ? curve_(c.r) : c.r, green_ ? curve_(c.g) : c.g, blue_ ? curve_(c.b) : c.b};
  }

 private:
  bool red_, green_, blue_;
  Curve curve_;
};

// Levels within 0 <= low < high <= 255, the range the looks use, keep every product within 32
// bits: the curve is worked out per pixel or looked up as the schedule has it, through the NEON
// kernel on that path. Other levels follow the same formulas in 64 bits, in the channel tables.
constexpr bool levels_fit_32_bits(int32_t low, int32_t high) {
  return low >= 0 && low < high && high <= 255;
}

template <class Levels, class Curve32>
void levels(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height, int32_t channel,
            int32_t low, int32_t high, bool input, const Curve32& curve32) {
  if (high <= low) return;  // no range to stretch; dst is left as it was
  const Levels curve(low, high);
  if (!levels_fit_32_bits(low, high)) {
    for_each_pixel_by_channel_map(src, dst, width, height,
                                  ChannelMap::of_rule(SelectedChannels(channel, curve)));
    return;
  }
  const int32_t scale = static_cast<int32_t>(curve.scale);
  for_each_pixel_by_channel(
      src, dst, width, height,
      SelectedChannels(channel, [=](int32_t c) { return curve32(c, scale); }),
      [&](const Run& run) { return neon::levels(run, channel, input, low, scale); });
}

// 1 / j! for j = 0..12.
constexpr auto kInverseFactorials = [] {
  std::array<double, 13> c{};
  double factorial = 1.0;
  for (int32_t j = 0; j < 13; ++j) {
    if (j > 0) factorial *= j;
    c[static_cast<size_t>(j)] = 1.0 / factorial;
  }
  return c;
}();

// e^y for 0 <= y < 700 to within 1e-15 of its value: y = k ln 2 + r with |r| <= ln 2 / 2 (ln 2
// in two parts, the first with 21 trailing zero bits so that k times it is exact), e^r by its
// series to r^12 (the rest below 2e-16) and 2^k put into the exponent.
double exp_of_positive(double y) {
  constexpr double kInvLn2 = 1.4426950408889634, kLn2High = 6.93147180369123816490e-01,
                   kLn2Low = 1.90821492927058770002e-10;
  const int32_t k = static_cast<int32_t>(y * kInvLn2 + 0.5);
  const double r = (y - k * kLn2High) - k * kLn2Low;
  double p = kInverseFactorials[12];
  for (size_t j = 12; j-- > 0;) p = p * r + kInverseFactorials[j];
  // 2^k built in the exponent's bits (a copy, since the wasm build's C++ library has no bit_cast).
  const uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
  double two_k;
  std::memcpy(&two_k, &bits, sizeof two_k);
  return p * two_k;
}

// Each n in 2..255 as a product of two smaller factors (its smallest prime and the rest), or 0
// for a prime.
struct Factors {
  uint8_t prime[256], rest[256];
};

constexpr Factors factors() {
  Factors f{};
  for (int32_t n = 4; n < 256; ++n) {
    for (int32_t d = 2; d * d <= n; ++d) {
      if (n % d == 0) {
        f.prime[n] = static_cast<uint8_t>(d);
        f.rest[n] = static_cast<uint8_t>(n / d);
        break;
      }
    }
  }
  return f;
}

inline constexpr Factors kFactors = factors();

// The gamma curve's 256 entries, gamma_entry(n, gamma) for every n, without a soft-float pow per
// entry (thousands of instructions each on 32-bit ARM): n^e for e = 1 / gamma is e^(e ln n) for
// each of the 54 primes (from the compiler's logarithms), a product of two smaller powers for
// every other n, and t = n^e 255 / 255^e + 0.5. For gammas in 1/64..64 (e at most 64) each
// prime's power is within 2e-13 of its value and t, a product of at most ten of them, within
// 1e-9; the t gamma_entry forms by pow is within 2e-12 (n / 255's rounding grows by e at most).
// Where t lies farther than 1e-7 from an integer both round down alike; closer, and outside that
// range of gammas, the entry is gamma_entry's own.
void gamma_curve(double gamma, int32_t (&curve)[256]) {
  if (!(gamma >= 1.0 / 64 && gamma <= 64)) {
    for (int32_t n = 0; n < 256; ++n) curve[n] = gamma_entry(n, gamma);
    return;
  }
  constexpr double kMargin = 1e-7;
  const double e = 1.0 / gamma;
  double power[256];
  power[1] = 1.0;
  for (size_t n = 2; n < 256; ++n) {
    power[n] = kFactors.prime[n] == 0 ? exp_of_positive(e * kNaturalLogs.of[n])
                                      : power[kFactors.prime[n]] * power[kFactors.rest[n]];
  }
  const double scale = 255.0 / power[255];
  curve[0] = 0;  // 0 to a positive power is 0, and 0.5 rounds down
  for (int32_t n = 1; n < 256; ++n) {
    const double t = power[n] * scale + 0.5;
    const int32_t whole = static_cast<int32_t>(t);
    if (std::fabs(t - whole - 0.5) > 0.5 - kMargin) {
      curve[n] = gamma_entry(n, gamma);
    } else {
      curve[n] = whole > 255 ? 255 : whole;
    }
  }
}

}  // namespace
}  // namespace pfx

extern "C" {

void control_gamma(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                   int32_t channel, double gamma) {
  if (src == nullptr || dst == nullptr) return;
  int32_t curve[256];
  pfx::gamma_curve(gamma, curve);
  const auto gamma_curve = [&](int32_t c) { return curve[c]; };
  pfx::for_each_pixel_by_channel_map(
      src, dst, width, height,
      pfx::ChannelMap::of_rule(pfx::SelectedChannels(channel, gamma_curve)));
}

void changeHistogramByInput(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                            int32_t channel, int32_t low, int32_t high) {
  pfx::levels<pfx::InputLevels>(
      src, dst, width, height, channel, low, high, true,
      [low](int32_t c, int32_t s32) { return pfx::clamp_byte((s32 * (c - low)) >> 10); });
}

void changeHistogramByOutput(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                             int32_t channel, int32_t low, int32_t high) {
  pfx::levels<pfx::OutputLevels>(
      src, dst, width, height, channel, low, high, false,
      [low](int32_t c, int32_t s32) { return pfx::clamp_byte(((s32 * c) >> 10) + low); });
}

}  // extern "C"
