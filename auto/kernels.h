// NEON kernels of auto adjust (auto_adjust_neon.cpp), each exactly as auto_adjust.cpp's plain
// loops. The histogram's does a prefix of its pass and returns its length, the plain loop doing
// the rest; the mapping's, whose table the plain loop cannot read, does every pixel.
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

// The second pass over all of src into dst through the gain table's words (build_gain_words).
PFX_NEON_KERNEL(size_t map_by_words(const uint32_t*, uint32_t*, size_t, const uint32_t*))

}  // namespace neon
}  // namespace pfx
