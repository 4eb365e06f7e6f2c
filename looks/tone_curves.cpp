// Tone curves: gamma, input levels and output levels.
//
// Each maps the colour channels picked by a channel selector (0 all, 1 red, 2 green, 3 blue; any
// other value picks none and the pixels are copied) through one monotone curve and keeps alpha.
// Gamma raises each channel to the power 1 / gamma; input levels stretch low..high to 0..255;
// output levels squeeze 0..255 into low..high. They are the building blocks of the vintage look,
// which runs them in place.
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

}  // namespace
}  // namespace pfx

extern "C" {

void control_gamma(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                   int32_t channel, double gamma) {
  if (src == nullptr || dst == nullptr) return;
  int32_t curve[256];
  for (int32_t n = 0; n < 256; ++n) curve[n] = pfx::gamma_entry(n, gamma);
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
