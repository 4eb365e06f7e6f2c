// The sliders of the adjustments: levels 0..20 with 10 at the centre, which changes nothing.
#pragma once

#include <cstdint>

#include "frame/pixel.h"

namespace pfx {

// Steps from the centre. Beyond +-1000 steps every result of brightness and contrast is already
// pinned at 0, 128 or 255, so holding the step count there gives the same pixels as unbounded
// arithmetic without overflowing it.
constexpr int32_t level_steps(int32_t level) { return clamp_to(level, -990, 1010) - 10; }

}  // namespace pfx
