// The contrast rule, for the adjustment itself and for the looks that chain it, and the contrast
// step table for the tests that recompute it.
#pragma once

#include <cstdint>

#include "adjust/slider.h"
#include "frame/divide.h"
#include "frame/pixel.h"

namespace pfx {

// Contrast step per channel value: (c - 128) / 10 rounded away from zero.
extern const int32_t kContrastStep[256];

// Each channel moved d = level - 10 steps of kContrastStep[c] away from 128 (toward it when d is
// negative), never across it: below-mid values stay in 0..128, the others in 128..255.
//
// Written without the table so that it vectorises. With a = |c - 128| (0..128) the step is
// (a + 9) / 10 in size, made by a multiplication (frame/divide.h). The channel's new distance
// from 128, a + d * step, is held to 0..128 below the middle and to 0..127 above it, which is the
// table rule's hold at 0 and 128, or 128 and 255.
class Contrast {
 public:
  explicit constexpr Contrast(int32_t level) : d_(level_steps(level)) {}

  constexpr int32_t channel(int32_t c) const {
    const int32_t u = c - 128;
    const int32_t a = u < 0 ? -u : u;
    const int32_t step = contrast_step(a);
    const int32_t m = a + d_ * step;
    return u < 0 ? 128 - clamp_to(m, 0, 128) : 128 + clamp_to(m, 0, 127);
  }

  constexpr Rgb operator()(Rgb c) const { return {channel(c.r), channel(c.g), channel(c.b)}; }

  constexpr int32_t steps() const { return d_; }

 private:
  int32_t d_;
};

}  // namespace pfx
