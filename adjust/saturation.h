// The saturation rule, for the adjustment itself and for the looks that chain it.
#pragma once

#include <cstdint>

#include "frame/pixel.h"

namespace pfx {

// Each pixel blended between a grey value and an exaggerated copy of itself, in 10-bit fixed
// point: strength 1024 is the unchanged colour, 0 pure grey, 2048 the strongest push away from
// grey.
class Saturation {
 public:
  explicit constexpr Saturation(int32_t level)
      : s_(strength(level)),
        wr_((316 * (1024 - s_)) >> 10),
        wg_((624 * (1024 - s_)) >> 10),
        wb_((84 * (1024 - s_)) >> 10) {}

  // The matrix has the strength on its diagonal and the grey weights in every row, so each
  // channel is the shared grey sum plus strength times the channel.
  constexpr Rgb operator()(Rgb c) const {
    const int32_t grey = c.r * wr_ + c.g * wg_ + c.b * wb_;
    return {clamp_byte((grey + s_ * c.r) >> 10), clamp_byte((grey + s_ * c.g) >> 10),
            clamp_byte((grey + s_ * c.b) >> 10)};
  }

  constexpr int32_t strength() const { return s_; }
  constexpr int32_t red_weight() const { return wr_; }
  constexpr int32_t green_weight() const { return wg_; }
  constexpr int32_t blue_weight() const { return wb_; }

 private:
  // The formula already holds the strength at 0 from level 0 down and at 2048 from level 20 up,
  // so holding the level to 0..20 first changes no result and keeps the product from
  // overflowing.
  static constexpr int32_t strength(int32_t level) {
    return clamp_to(103 * (clamp_to(level, 0, 20) - 10) + 1024, 0, 2048);
  }

  // Strength and grey weights; the weights sum to 1024 - s and are not the luma weights of the
  // YCbCr conversion.
  int32_t s_, wr_, wg_, wb_;
};

}  // namespace pfx
