// NEON, AVX2 and AVX-512 kernels of auto adjust (auto_adjust_neon.cpp, auto_adjust_avx2.cpp,
// auto_adjust_avx512.cpp), each exactly as auto_adjust.cpp's plain loops. Most do a prefix of
// their pass and return its length, the plain loop doing the rest; the NEON mapping, whose table
// the plain loop cannot read, does every pixel.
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

// The same in AVX2, on the AVX2 and AVX-512 paths (auto_adjust_avx2.cpp).
namespace avx2 {
PFX_AVX2_KERNEL(size_t count_levels(const uint32_t*, size_t, uint32_t[kLightnessLevels], uint32_t*))
PFX_AVX2_KERNEL(size_t map_by_table(const uint32_t*, uint32_t*, size_t, const uint32_t*))
}  // namespace avx2

// On the AVX-512 paths (auto_adjust_avx512.cpp): the histogram as above, and the mapping with
// each gain worked out from the new lumas of the curve's samples, without the table.
namespace avx512 {
PFX_AVX512_KERNEL(size_t count_levels(const uint32_t*, size_t, uint32_t[kLightnessLevels],
                                      uint32_t*))
PFX_AVX512_KERNEL(size_t map_by_curve(const uint32_t*, uint32_t*, size_t, const uint32_t*))
}  // namespace avx512
}  // namespace pfx
