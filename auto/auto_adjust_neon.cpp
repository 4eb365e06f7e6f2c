// NEON kernels of auto adjust: the lightness levels of the histogram and the mapping by the gain
// table's words, each exactly as the plain loops of auto_adjust.cpp.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "auto/auto_adjust_neon.h"
#include "auto/kernels.h"

namespace pfx::neon {

size_t count_levels(const uint32_t* src, size_t n, uint32_t count[kLightnessLevels],
                    uint32_t* pairs) {
  return auto_adjust::count_levels_after<false>(src, nullptr, n, count, pairs,
                                                auto_adjust::Unchanged());
}

size_t map_by_words(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words) {
  return auto_adjust::map_gained(src, dst, n, words, auto_adjust::Unchanged());
}

}  // namespace pfx::neon

#endif
