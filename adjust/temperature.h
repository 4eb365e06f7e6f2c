// The temperature rule, for the adjustment itself and for the looks that chain it.
#pragma once

#include <cstdint>

#include "adjust/ycbcr.h"
#include "frame/pixel.h"

namespace pfx {

// The two chroma components shifted by amounts that depend only on the level: above 10 the image
// warms (less blue, more red), below it cools. Luma is kept.
class Temperature {
 public:
  explicit constexpr Temperature(int32_t level)
      : cb_(signed_shift(control(level))),
        cr_(signed_shift(235 - ((858 * control(level)) >> 10))) {}

  constexpr Rgb operator()(Rgb c) const {
    const YCbCr ycc = to_ycbcr(c);
    return to_rgb(ycc.y, ycc.cb + cb_, ycc.cr + cr_);
  }

  constexpr int32_t cb_shift() const { return cb_; }
  constexpr int32_t cr_shift() const { return cr_; }

 private:
  // From 1000 steps on either side of 10 the blue-difference shift passes +-3000 and the
  // red-difference shift +-2500 in the opposite direction, which drives red, green and blue to
  // 0 or 255 for every source colour (255, 0, 0 when warming, 0, 255, 255 when cooling). Both
  // shifts only grow with the step count, so holding it at +-1000 gives the same pixels as
  // unbounded arithmetic and keeps every product small.
  static constexpr int32_t control(int32_t level) {
    return 128 + 3 * (10 - clamp_to(level, -990, 1010));
  }

  // A shift rounded from a fixed-point magnitude and signed by the side of 128 its control value
  // lies on.
  static constexpr int32_t signed_shift(int32_t control) {
    const int32_t diff = control - 128;
    const int32_t magnitude = (512 * (diff < 0 ? -diff : diff) + 256) >> 9;
    return control > 127 ? magnitude : -magnitude;
  }

  int32_t cb_, cr_;
};

}  // namespace pfx
