// NEON kernels of auto adjust (auto_adjust_neon.cpp). Each does a prefix of its pass exactly as
// auto_adjust.cpp's plain loop does and returns its length; the plain loop does the rest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/kernel.h"

namespace pfx {

constexpr int32_t kLightnessLevels = 101;  // lightness levels 0..100

namespace neon {

// Adds the lightness levels of src[0 .. k) to count (k returned), with room for
// kLightnessLevels^2 words of scratch.
PFX_NEON_KERNEL(size_t count_levels(const uint32_t*, size_t, uint32_t[kLightnessLevels], uint32_t*))

// The second pass over src[0 .. k) into dst through the gain table (k returned).
PFX_NEON_KERNEL(size_t map_by_table(const uint32_t*, uint32_t*, size_t, const uint32_t*))

}  // namespace neon
}  // namespace pfx
