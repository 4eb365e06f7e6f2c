// The NEON kernels of the adjustments that go through HSV (adjust/hue_neon.cpp,
// adjust/colour_tone_neon.cpp); in other builds, stubs that leave every pixel to the portable
// rule (frame/kernel.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/kernel.h"

namespace pfx::neon {

// The hue turned by the given degrees, the rule of controlHue; does nothing (returns 0) for
// turns of more than 180 degrees either way, beyond the levels 0..20.
PFX_NEON_KERNEL(size_t hue_kernel(const Run&, int32_t))

// Colour tone in the given hue (0..360), the rule of fx_change_colortone; no mask.
PFX_NEON_KERNEL(size_t tone_kernel(const Run&, int32_t))

}  // namespace pfx::neon
