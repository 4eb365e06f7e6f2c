// AVX2 kernels of auto adjust: the lightness levels of the histogram and the mapping by the gain
// table, each exactly as the plain loops of auto_adjust.cpp. Taken on the AVX-512 paths too.
#if defined(__x86_64__)  // compiled for AVX2 there (CMakeLists.txt)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "auto/auto_adjust.h"
#include "auto/kernels.h"

namespace pfx::avx2 {
namespace {

// The luma weights as 16-bit pairs: blue and red (the pixel's even bytes), green and alpha (its
// odd bytes, shifted down within their 16-bit lanes).
struct Weights {
  __m256i blue_red, green;
};

inline Weights weights(int16_t r, int16_t g, int16_t b) {
  return {_mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(r) << 16 | uint16_t(b))),
          _mm256_set1_epi32(g)};
}

// w.r r + w.g g + w.b b for eight pixels.
inline __m256i weighted_sum(__m256i p, const Weights& w) {
  const __m256i blue_red = _mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF));
  const __m256i green_alpha = _mm256_srli_epi16(p, 8);
  return _mm256_add_epi32(_mm256_madd_epi16(blue_red, w.blue_red),
                          _mm256_madd_epi16(green_alpha, w.green));
}

// level_of for the lumas in the low words of four 64-bit lanes. The quotient (luma << 10) / 255
// is (luma x ceil(2^38 / 255)) >> 28: rounding the reciprocal up adds less than 1/1000 to a value
// whose fraction is at most 254/255, so the floor holds for every luma (below 2^18, so the
// product stays below 2^48). The level is then (q x 100) >> 20 as written.
constexpr int64_t kQuotientBy255 = 1077952577;  // ceil(2^38 / 255)

inline __m256i levels_of(__m256i luma) {
  const __m256i q =
      _mm256_srli_epi64(_mm256_mul_epu32(luma, _mm256_set1_epi64x(kQuotientBy255)), 28);
  return _mm256_srli_epi64(_mm256_mul_epu32(q, _mm256_set1_epi64x(100)), 20);
}

}  // namespace

size_t count_levels(const uint32_t* src, size_t n, uint32_t count[kLightnessLevels],
                    uint32_t* pairs) {
  // As the NEON kernel, with neighbouring pixels: the levels of two pixels make one index into a
  // histogram of level pairs, one increment for two pixels, and the pairs' row and column sums give
  // the levels' counts. A pixel pair sits in one 64-bit lane. Consecutive pairs go to kPairCopies
  // copies of the histogram in turn, so that a run of one pair does not wait on its own increments.
  constexpr uint32_t kL = kLightnessLevels, kCells = kPairCells;
  static_assert(kHalfLumas >= kPairCopies * kCells, "the histograms fit the table's memory");
  for (uint32_t i = 0; i < kPairCopies * kCells; ++i) pairs[i] = 0;
  constexpr size_t kBlock = 512;
  alignas(32) uint64_t index[kBlock / 2];
  const size_t whole = n & ~size_t{7};
  const Weights w = weights(218, 732, 74);
  // Each lane's histogram in its index: lane j of a vector counts into copy j.
  const __m256i levels = _mm256_set1_epi64x(kL);
  const __m256i copy = _mm256_setr_epi64x(0, kCells, 2 * kCells, 3 * kCells);
  for (size_t start = 0; start < whole; start += kBlock) {
    const size_t m = whole - start < kBlock ? whole - start : kBlock;
    const uint32_t* in = src + start;
    for (size_t i = 0; i < m; i += 8) {
      const __m256i luma =
          weighted_sum(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), w);
      const __m256i first = levels_of(luma), second = levels_of(_mm256_srli_epi64(luma, 32));
      const __m256i cell = _mm256_add_epi64(_mm256_mul_epu32(first, levels), second);
      _mm256_store_si256(reinterpret_cast<__m256i*>(index + i / 2), _mm256_add_epi64(cell, copy));
    }
    add_pairs(pairs, index, m / 2);
  }
  fold_pairs<kPairCopies>(pairs, kCells, count);
  return whole;
}

namespace {

// Eight pixels of the second pass in 32-bit lanes, the gains gathered. Most pixels keep their
// luma's gain; the full-scale gain of the strongest channel is gathered only for the lanes that
// need it.
inline __m256i mapped(__m256i p, const uint32_t* gain) {
  const Weights w = weights(109, 366, 37);  // the table is indexed by half lumas
  const __m256i byte = _mm256_set1_epi32(0xFF);
  __m256i k = _mm256_i32gather_epi32(reinterpret_cast<const int*>(gain), weighted_sum(p, w), 4);
  const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte);
  const __m256i b = _mm256_and_si256(p, byte);
  const __m256i top = _mm256_max_epi32(_mm256_max_epi32(r, g), b);
  const __m256i over =
      _mm256_cmpgt_epi32(_mm256_mullo_epi32(top, k), _mm256_set1_epi32(kLargestLuma));
  if (!_mm256_testz_si256(over, over)) {
    k = _mm256_mask_i32gather_epi32(k, reinterpret_cast<const int*>(kFullScaleGain), top, over, 4);
  }
  const __m256i out_r = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(r, k), 10), 16);
  const __m256i out_g = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(g, k), 10), 8);
  const __m256i out_b = _mm256_srli_epi32(_mm256_mullo_epi32(b, k), 10);
  const __m256i alpha = _mm256_and_si256(p, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
  return _mm256_or_si256(_mm256_or_si256(alpha, out_r), _mm256_or_si256(out_g, out_b));
}

inline __m256i load(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

size_t map_by_table(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* gain) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), mapped(load(src + i), gain));
  }
  return i;
}

}  // namespace pfx::avx2

#endif
