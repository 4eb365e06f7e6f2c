// AVX-512 kernels of auto adjust, sixteen pixels a step, each exactly as the plain loops of
// auto_adjust.cpp. The mapping works each gain out instead of reading the gain table: here a
// gather costs more than the arithmetic, and the table's reads miss the caches once the lumas
// of a row spread over it.
#if defined(__x86_64__)  // compiled for AVX-512 there (CMakeLists.txt)

// GCC 12 takes the deliberately undefined vector of the AVX-512 intrinsics for an uninitialised
// one once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "auto/auto_adjust.h"
#include "auto/kernels.h"

namespace pfx::avx512 {
namespace {

// 218 R + 732 G + 74 B for sixteen pixels: blue and red are the pixel's even bytes, green and
// alpha its odd ones, shifted down within their 16-bit lanes (alpha's weight is 0).
inline __m512i luma_of(__m512i p) {
  const __m512i blue_red = _mm512_and_si512(p, _mm512_set1_epi32(0x00FF00FF));
  const __m512i green_alpha = _mm512_srli_epi16(p, 8);
  return _mm512_add_epi32(_mm512_madd_epi16(blue_red, _mm512_set1_epi32(218 << 16 | 74)),
                          _mm512_madd_epi16(green_alpha, _mm512_set1_epi32(732)));
}

// (luma << 10) / 255 in 32-bit lanes: (luma x ceil(2^38 / 255)) >> 28, exact for every luma
// (auto_adjust_avx2.cpp says why), the even lanes' products shifted down, the odd ones' up into
// the high halves of their 64-bit lanes.
constexpr int64_t kQuotientBy255 = 1077952577;  // ceil(2^38 / 255)

inline __m512i quotient_by_255(__m512i luma) {
  const __m512i c = _mm512_set1_epi64(kQuotientBy255);
  const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(luma, c), 28);
  const __m512i odd = _mm512_slli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(luma, 32), c), 4);
  return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

inline __m512i load(const uint32_t* p) { return _mm512_loadu_si512(p); }

// 100 in every lane, hidden from the optimiser, which would otherwise multiply by it in five
// shifts and adds.
inline __m512i hundred() {
  __m512i x = _mm512_set1_epi32(100);
  asm("" : "+v"(x));
  return x;
}

// Asks for the line `ahead` bytes past p; an address past the image is only a hint.
inline void prefetch(const uint32_t* p, uintptr_t ahead) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + ahead), _MM_HINT_T0);
}

}  // namespace

size_t count_levels(const uint32_t* src, size_t n, uint32_t count[kLightnessLevels],
                    uint32_t* pairs) {
  // The AVX2 kernel's histogram of level pairs, in four copies, sixteen pixels a step.
  constexpr uint32_t kL = kLightnessLevels, kCells = kPairCells;
  static_assert(kHalfLumas >= kPairCopies * kCells, "the histograms fit the table's memory");
  for (uint32_t i = 0; i < kPairCopies * kCells; ++i) pairs[i] = 0;
  constexpr size_t kBlock = 512;
  alignas(64) uint64_t index[kBlock / 2];
  const size_t whole = n & ~size_t{15};
  const __m512i by100 = hundred(), levels = _mm512_set1_epi64(kL);
  const __m512i copy =
      _mm512_setr_epi64(0, kCells, 2 * kCells, 3 * kCells, 0, kCells, 2 * kCells, 3 * kCells);
  for (size_t start = 0; start < whole; start += kBlock) {
    const size_t m = whole - start < kBlock ? whole - start : kBlock;
    const uint32_t* in = src + start;
    for (size_t i = 0; i < m; i += 16) {
      prefetch(in + i, 2048);  // the pass is read-only: the loads alone leave too few in flight
      // The level (q x 100) >> 20 of each pixel; a pair's first level in the low half of its
      // 64-bit lane, its second in the high half.
      const __m512i level =
          _mm512_srli_epi32(_mm512_mullo_epi32(quotient_by_255(luma_of(load(in + i))), by100), 20);
      const __m512i cell = _mm512_add_epi64(_mm512_mul_epu32(level, levels),
                                            _mm512_add_epi64(_mm512_srli_epi64(level, 32), copy));
      _mm512_store_si512(index + i / 2, cell);
    }
    add_pairs(pairs, index, m / 2);
  }
  fold_pairs<kPairCopies>(pairs, kCells, count);
  return whole;
}

namespace {

// The new lumas of the curve samples 0..50 in four registers (64 lanes), read by index.
struct Curve {
  __m512i low[2], high[2];
};

// new_luma[k] for each lane's sample k.
inline __m512i new_luma_of(const Curve& c, __m512i k) {
  const __m512i low = _mm512_permutex2var_epi32(c.low[0], k, c.low[1]);
  const __m512i high = _mm512_permutex2var_epi32(c.high[0], k, c.high[1]);
  return _mm512_mask_blend_epi32(_mm512_cmpge_epu32_mask(k, _mm512_set1_epi32(32)), low, high);
}

// num / luma, truncated, for num below 2^30 and luma from 1024 to 2^18. The quotient is below
// 2^19, and each rounding of the single-precision division (num's conversion, the quotient) is
// within 2^-24 of its value, so the quotient is within 2^-4 of the true one and truncating it is
// off by at most one; the remainder, which cannot wrap, says which way.
inline __m512i divided(__m512i num, __m512i luma) {
  __m512i q = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(num), _mm512_cvtepi32_ps(luma)));
  const __m512i r = _mm512_sub_epi32(num, _mm512_mullo_epi32(q, luma));
  const __m512i one = _mm512_set1_epi32(1);
  q = _mm512_mask_sub_epi32(q, _mm512_cmplt_epi32_mask(r, _mm512_setzero_si512()), q, one);
  return _mm512_mask_add_epi32(q, _mm512_cmpge_epi32_mask(r, luma), q, one);
}

// kFullScaleGain[top] = 0xFF00000 / (top x 1024 + 1) for eight lanes in double precision: the
// quotient is below 2^28 and at least 2^-18 from the next integer where it is not one, far more
// than the rounding of a double, so truncating it gives the floor.
inline __m256i full_scale_gain_of(__m256i top) {
  const __m512d divisor =
      _mm512_cvtepu32_pd(_mm256_add_epi32(_mm256_slli_epi32(top, 10), _mm256_set1_epi32(1)));
  return _mm512_cvttpd_epu32(_mm512_div_pd(_mm512_set1_pd(267386880.0), divisor));
}

inline __m512i mapped(__m512i p, const Curve& curve) {
  const __m512i luma = luma_of(p);
  // The sample of the pixel's level: (q x 100) >> 21.
  const __m512i k = _mm512_srli_epi32(_mm512_mullo_epi32(quotient_by_255(luma), hundred()), 21);
  __m512i gain = divided(new_luma_of(curve, k), luma);
  gain = _mm512_mask_blend_epi32(_mm512_cmplt_epu32_mask(luma, _mm512_set1_epi32(kDarkLuma)), gain,
                                 _mm512_set1_epi32(kUnitGain));
  const __m512i byte = _mm512_set1_epi32(0xFF);
  const __m512i r = _mm512_and_si512(_mm512_srli_epi32(p, 16), byte);
  const __m512i g = _mm512_and_si512(_mm512_srli_epi32(p, 8), byte);
  const __m512i b = _mm512_and_si512(p, byte);
  const __m512i top = _mm512_max_epu32(_mm512_max_epu32(r, g), b);
  const __mmask16 over =
      _mm512_cmpgt_epu32_mask(_mm512_mullo_epi32(top, gain), _mm512_set1_epi32(kLargestLuma));
  if (over != 0) {
    const __m512i limited =
        _mm512_inserti64x4(_mm512_castsi256_si512(full_scale_gain_of(_mm512_castsi512_si256(top))),
                           full_scale_gain_of(_mm512_extracti64x4_epi64(top, 1)), 1);
    gain = _mm512_mask_blend_epi32(over, gain, limited);
  }
  const __m512i out_r = _mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(r, gain), 10), 16);
  const __m512i out_g = _mm512_slli_epi32(_mm512_srli_epi32(_mm512_mullo_epi32(g, gain), 10), 8);
  const __m512i out_b = _mm512_srli_epi32(_mm512_mullo_epi32(b, gain), 10);
  // (p & alpha) | r, then | g | b.
  const __m512i alpha_r = _mm512_ternarylogic_epi32(
      p, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u)), out_r, 0xEA);
  return _mm512_ternarylogic_epi32(alpha_r, out_g, out_b, 0xFE);
}

}  // namespace

size_t map_by_curve(const uint32_t* src, uint32_t* dst, size_t n,
                    const uint32_t new_luma[kCurveSamples]) {
  alignas(64) uint32_t samples[64] = {};
  for (int32_t k = 0; k < kCurveSamples; ++k) samples[k] = new_luma[k];
  const Curve curve{{_mm512_load_si512(samples), _mm512_load_si512(samples + 16)},
                    {_mm512_load_si512(samples + 32), _mm512_load_si512(samples + 48)}};
  size_t i = 0;
  for (; i + 16 <= n; i += 16) _mm512_storeu_si512(dst + i, mapped(load(src + i), curve));
  return i;
}

}  // namespace pfx::avx512

#endif
