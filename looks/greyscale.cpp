// Greyscale: replaces each pixel by the mean of its three channels times a gain set by the
// slider, so the same control also lightens or darkens the grey.
#include <cstdint>

#include "adjust/kernels.h"
#include "frame/divide.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "looks/kernels.h"
#include "photofx.h"

namespace pfx {
namespace {

// The channel mean m times the gain, (m * gain) >> 16, held to a byte.
//
// The gain is formed in 64 bits, so every int32_t level gives the exact product (far beyond the
// slider ends the grey simply pins at 0 or 255), and then held to 0 .. 255 << 16 so that the
// product fits an unsigned 32-bit word: a gain of 0 or less makes every grey 0 and one of
// 255 << 16 or more makes every non-zero mean 255 already. The mean is sum / 3 by a
// multiplication (frame/divide.h), which vectorises.
class GreyscaleRule {
 public:
  explicit constexpr GreyscaleRule(int32_t level) : gain_(held_gain(level)) {}

  constexpr uint32_t operator()(uint32_t p) const {
    const uint32_t mean = third(static_cast<uint32_t>(red_of(p) + green_of(p) + blue_of(p)));
    const uint32_t v = (mean * gain_) >> 16;
    return alpha_bits(p) | (v > 255u ? 255u : v) * 0x010101u;
  }

  constexpr uint32_t gain() const { return gain_; }

 private:
  static constexpr uint32_t held_gain(int32_t level) {
    const int64_t gain = (int64_t{level} - 10) * 4000 + 65536;
    return static_cast<uint32_t>(gain < 0 ? 0 : (gain > (255 << 16) ? (255 << 16) : gain));
  }

  uint32_t gain_;
};

// The rule's vector kernels, as the frames take them: NEON (looks/greyscale_neon.cpp), and on
// x86-64 the rule in 16-bit lanes (adjust/rules_x86.h).
auto greyscale_kernel(const GreyscaleRule& rule) {
  return either_kernel([gain = rule.gain()](const Run& run) { return neon::greyscale(run, gain); },
                       [gain = rule.gain()](const Run& run) -> size_t {
                         // Whole images only, as the adjustments (adjust/kernels.h).
                         if (run.mask != nullptr) return 0;
                         return x86::on_path(avx2::greyscale, avx512::greyscale, run, gain);
                       });
}

}  // namespace
}  // namespace pfx

extern "C" {

void fx_control_greyscale_all(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                              int32_t level) {
  const pfx::GreyscaleRule rule(level);
  pfx::for_each_pixel(src, dst, width, height, rule, pfx::greyscale_kernel(rule));
}

void fx_control_greyscale(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                          int32_t height, int32_t level, int32_t left, int32_t right, int32_t top,
                          int32_t bottom) {
  const pfx::GreyscaleRule rule(level);
  pfx::edit_selected(src, mask, dst, width, height, {left, right, top, bottom}, rule,
                     pfx::greyscale_kernel(rule));
}

}  // extern "C"
