// Tone curves: gamma, input levels and output levels.
//
// Each maps the colour channels picked by a channel selector (0 all, 1 red, 2 green, 3 blue; any
// other value picks none and the pixels are copied) through one monotone curve and keeps alpha.
// Gamma raises each channel to the power 1 / gamma; input levels stretch low..high to 0..255;
// output levels squeeze 0..255 into low..high. They are the building blocks of the vintage look,
// which runs them in place.
#include <cmath>
#include <cstdint>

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

// The gamma curve's 256 entries, gamma_entry(n, gamma) for every n, with a call of pow for each
// prime n and 255 alone (55 calls, where a soft-float pow costs thousands of instructions): n^e
// for e = 1 / gamma is built up from its prime factors, n = spf(n) m with n^e = spf(n)^e m^e (a
// linear sieve, each composite made once from a smaller one), and t = n^e 255 / 255^e + 0.5.
// With at most seven factors t is within 1e-12 of its true value, as is the t gamma_entry forms
// by pow for gammas in 1/64..64 (the rounding of n / 255 grows by e at most), so where t is
// farther than 1e-6 from an integer both round down alike; closer, and outside that range of
// gammas, the entry is gamma_entry's own.
void gamma_curve(double gamma, int32_t (&curve)[256]) {
  if (!(gamma >= 1.0 / 64 && gamma <= 64)) {
    for (int32_t n = 0; n < 256; ++n) curve[n] = gamma_entry(n, gamma);
    return;
  }
  const double e = 1.0 / gamma;
  double power[256] = {0.0, 1.0};
  uint8_t smallest_factor[256] = {};
  uint8_t primes[54] = {};
  int32_t count = 0;
  for (int32_t n = 2; n < 256; ++n) {
    if (smallest_factor[n] == 0) {
      smallest_factor[n] = static_cast<uint8_t>(n);
      primes[count++] = static_cast<uint8_t>(n);
      power[n] = std::pow(static_cast<double>(n), e);
    }
    for (int32_t j = 0; j < count && primes[j] <= smallest_factor[n] && n * primes[j] < 256; ++j) {
      smallest_factor[n * primes[j]] = primes[j];
      power[n * primes[j]] = power[n] * power[primes[j]];
    }
  }
  const double scale = 255.0 / power[255];
  curve[0] = gamma_entry(0, gamma);
  for (int32_t n = 1; n < 256; ++n) {
    const double t = power[n] * scale + 0.5;
    const double nearest = std::floor(t + 0.5);
    if (std::fabs(t - nearest) < 1e-6) {
      curve[n] = gamma_entry(n, gamma);
    } else {
      curve[n] = t >= 255.0 ? 255 : static_cast<int32_t>(t);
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
