// The brightness rule, for the adjustment itself and for the looks that chain it.
#pragma once

#include <cstdint>

#include "adjust/slider.h"
#include "adjust/ycbcr.h"
#include "frame/pixel.h"

namespace pfx {

// Luma moved by 10 per level step, chroma kept.
class Brightness {
 public:
  explicit constexpr Brightness(int32_t level) : shift_(10 * level_steps(level)) {}

  constexpr Rgb operator()(Rgb c) const {
    const YCbCr ycc = to_ycbcr(c);
    return to_rgb(ycc.y + shift_, ycc.cb, ycc.cr);
  }

  constexpr int32_t shift() const { return shift_; }

 private:
  int32_t shift_;
};

}  // namespace pfx
