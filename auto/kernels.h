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

// The counting kernels' histogram of level pairs: one increment for two pixels of a step,
// at index[i] (first level x kLightnessLevels + second, plus the copy's offset), four at a time.
// These two are static so that each kernel's file compiles its own copy with its own
// instructions: one copy shared by the linker could hand AVX-512 or NEON code to a plain caller.
template <class Index>
static inline void add_pairs(uint32_t* pairs, const Index* index, size_t n) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++pairs[index[i]];
    ++pairs[index[i + 1]];
    ++pairs[index[i + 2]];
    ++pairs[index[i + 3]];
  }
  for (; i < n; ++i) ++pairs[index[i]];
}

// The x86 counting kernels keep kPairCopies copies of the histogram of level pairs, taken in turn
// so that a run of one pair does not wait on its own increments, in the gain table's memory.
constexpr uint32_t kPairCells = static_cast<uint32_t>(kLightnessLevels * kLightnessLevels);
constexpr uint32_t kPairCopies = 4;

// Adds to count the levels of Copies histograms of level pairs, `stride` words apart: a cell
// counts its row's level once and its column's once.
template <uint32_t Copies>
static inline void fold_pairs(const uint32_t* pairs, uint32_t stride, uint32_t* count) {
  constexpr auto kL = static_cast<uint32_t>(kLightnessLevels);
  for (uint32_t a = 0; a < kL; ++a) {
    uint32_t sum = 0;
    for (uint32_t b = 0; b < kL; ++b) {
      const uint32_t* cell = pairs + a * kL + b;
      uint32_t c = 0;
      for (uint32_t k = 0; k < Copies; ++k) c += cell[k * stride];
      sum += c;
      count[b] += c;
    }
    count[a] += sum;
  }
}

namespace neon {

// Adds the lightness levels of src[0 .. k) to count (k returned), with room for
// kLightnessLevels^2 words of scratch.
PFX_NEON_KERNEL(size_t count_levels(const uint32_t*, size_t, uint32_t[kLightnessLevels], uint32_t*))

// The second pass over all of src into dst through the gain table's words (build_gain_words).
PFX_NEON_KERNEL(size_t map_by_words(const uint32_t*, uint32_t*, size_t, const uint32_t*))

// count_levels keeping what the mapping needs of each counted pixel's luma in its word of kept
// (the step to its table word from the one before in its lane's chain, or in the C++ form of
// Thumb builds its luma), a buffer apart from src, for map_kept_by_words, the second pass with
// dst = kept.
PFX_NEON_KERNEL(size_t count_levels_keeping(const uint32_t*, size_t, uint32_t[kLightnessLevels],
                                            uint32_t*, uint32_t*))
PFX_NEON_KERNEL(size_t map_kept_by_words(const uint32_t*, uint32_t*, size_t, const uint32_t*))

// Sets the n > 0 words at p to v (p, n and v in that order), sixteen words a step: it may set up
// to 15 words after them.
PFX_NEON_KERNEL(uint32_t fill_words_ahead(uint32_t*, uint32_t, uint32_t))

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
