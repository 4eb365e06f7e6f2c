// AVX2 kernels of the weighted looks, the vignettes and the old photo: eight pixels a vector, each
// channel times its pixel's weight in 32-bit lanes, the weights of a row made by differences as in
// the NEON kernels (looks/vignette_neon.h).
#if defined(__x86_64__)  // compiled for AVX2 there (CMakeLists.txt)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "frame/x86_lanes.h"
#include "looks/vignette.h"

namespace pfx::avx2 {
namespace {

inline __m256i splat(int32_t v) { return x86::splat16<__m256i>(v); }

// The fall-off weights of a row, eight columns at a time from its first column d0 (relative to
// the centre): max(0, base - term) >> 8 with term = (k d^2) >> TermShift. k d^2 is kept by its
// differences, which grow by k (16 d + 64) and then by 128 k from one step of eight columns to
// the next, in wrapping unsigned words: k d^2 fits them wherever k is non-zero (FallOff).
template <int TermShift>
class RowWeights {
 public:
  RowWeights(uint32_t k, int32_t d0, uint32_t base)
      : base_(_mm256_set1_epi32(static_cast<int32_t>(base))) {
    alignas(32) uint32_t t[8], step[8];
    for (uint32_t j = 0; j < 8; ++j) {
      const uint32_t d = static_cast<uint32_t>(d0) + j;
      t[j] = k * (d * d);
      step[j] = k * (16 * d + 64);
    }
    product_ = _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
    step_ = _mm256_load_si256(reinterpret_cast<const __m256i*>(step));
    growth_ = _mm256_set1_epi32(static_cast<int32_t>(128 * k));
  }

  // The weights of the next eight columns.
  __m256i next() {
    const __m256i term = _mm256_srli_epi32(product_, TermShift);
    product_ = _mm256_add_epi32(product_, step_);
    step_ = _mm256_add_epi32(step_, growth_);
    return _mm256_srli_epi32(_mm256_sub_epi32(_mm256_max_epu32(base_, term), term), 8);
  }

 private:
  __m256i base_, product_, step_, growth_;
};

// Eight pixels with each colour channel times w / 2^Shift (w at most 2^Shift, Shift 20 or 22,
// so the products stay below 2^30); alpha kept.
template <int Shift>
inline __m256i weighed(__m256i p, __m256i r, __m256i g, __m256i b, __m256i w) {
  const __m256i rs = _mm256_srli_epi32(_mm256_mullo_epi32(r, w), Shift);
  const __m256i gs = _mm256_srli_epi32(_mm256_mullo_epi32(g, w), Shift);
  const __m256i bs = _mm256_srli_epi32(_mm256_mullo_epi32(b, w), Shift);
  const __m256i alpha = _mm256_and_si256(p, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
  return _mm256_or_si256(_mm256_or_si256(alpha, _mm256_slli_epi32(rs, 16)),
                         _mm256_or_si256(_mm256_slli_epi32(gs, 8), bs));
}

template <int Shift>
inline __m256i weighed(__m256i p, __m256i w) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  return weighed<Shift>(p, _mm256_and_si256(_mm256_srli_epi32(p, 16), byte),
                        _mm256_and_si256(_mm256_srli_epi32(p, 8), byte), _mm256_and_si256(p, byte),
                        w);
}

// The pixels of a run of one row in blocks of eight; with a mask, only those whose byte is 1,
// the others keeping their source value. Masked or not is a loop of its own.
template <int Shift, int TermShift, bool Masked>
size_t weighted(const Run& run, uint32_t k, int32_t d0, uint32_t base) {
  const size_t n = run.n & ~size_t{7};
  const uint32_t* const src = run.src;
  const uint8_t* const mask = run.mask;
  uint32_t* const dst = run.dst;
  RowWeights<TermShift> weights(k, d0, base);
  for (size_t i = 0; i < n; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i out = weighed<Shift>(p, weights.next());
    if (Masked) {
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i));
      const __m256i selected = _mm256_cvtepi8_epi32(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(1)));
      out = _mm256_blendv_epi8(p, out, selected);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  return n;
}

template <int Shift, int TermShift>
size_t weighted(const Run& run, uint32_t k, int32_t d0, uint32_t base) {
  return run.mask != nullptr ? weighted<Shift, TermShift, true>(run, k, d0, base)
                             : weighted<Shift, TermShift, false>(run, k, d0, base);
}

// The old photo's curves (looks/oldphoto.h) worked out on sixteen channels in 16-bit lanes,
// cheaper than looking them up. Sepia red: v + (v + 1) / 4 up to 128, v + (256 - v) / 4 above,
// one step less at 43 and one more at 133 and 137 (a compare gives -1).
inline __m256i sepia_red(__m256i v) {
  const __m256i low = _mm256_cmpgt_epi16(splat(129), v);
  __m256i up = _mm256_blendv_epi8(_mm256_srli_epi16(_mm256_sub_epi16(splat(256), v), 2),
                                  _mm256_srli_epi16(_mm256_add_epi16(v, splat(1)), 2), low);
  up = _mm256_add_epi16(up, _mm256_cmpeq_epi16(v, splat(43)));
  up = _mm256_sub_epi16(up, _mm256_cmpeq_epi16(v, splat(133)));
  up = _mm256_sub_epi16(up, _mm256_cmpeq_epi16(v, splat(137)));
  return _mm256_add_epi16(v, up);
}

// Sepia blue: v - (v - 1) / 4 up to 128, v - (254 - v) / 4 above, neither quarter below 0.
inline __m256i sepia_blue(__m256i v) {
  const __m256i low = _mm256_cmpgt_epi16(splat(129), v);
  const __m256i down = _mm256_blendv_epi8(_mm256_srai_epi16(_mm256_sub_epi16(splat(254), v), 2),
                                          _mm256_srai_epi16(_mm256_sub_epi16(v, splat(1)), 2), low);
  return _mm256_sub_epi16(v, _mm256_max_epi16(down, _mm256_setzero_si256()));
}

// Moved by twice its step ((|v - 128| + 9) * 205) >> 11 toward 128 (v = 128 has step 0), which
// leaves it within 26..229.
inline __m256i flattened(__m256i v) {
  const __m256i u = _mm256_sub_epi16(v, splat(128));
  const __m256i step = _mm256_srli_epi16(
      _mm256_mullo_epi16(_mm256_add_epi16(_mm256_abs_epi16(u), splat(9)), splat(205)), 11);
  return _mm256_sub_epi16(v, _mm256_sign_epi16(_mm256_add_epi16(step, step), u));
}

// The old photo on a run of one row in blocks of sixteen: the curves on 16-bit planes (frame/
// x86_lanes.h), then each half's channels widened back in pixel order and weighed.
template <bool Masked>
size_t oldphoto(const Run& run, uint32_t k, int32_t d0, uint32_t base) {
  const size_t n = run.n & ~size_t{15};
  const uint32_t* const src = run.src;
  const uint8_t* const mask = run.mask;
  uint32_t* const dst = run.dst;
  RowWeights<1> weights(k, d0, base);
  const __m256i zero = _mm256_setzero_si256();
  for (size_t i = 0; i < n; i += 16) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    const __m256i r = flattened(sepia_red(x86::plane<16>(lo, hi)));
    const __m256i g = flattened(x86::plane<8>(lo, hi));
    const __m256i b = flattened(sepia_blue(x86::plane<0>(lo, hi)));
    __m256i out_lo = weighed<22>(lo, _mm256_unpacklo_epi16(r, zero), _mm256_unpacklo_epi16(g, zero),
                                 _mm256_unpacklo_epi16(b, zero), weights.next());
    __m256i out_hi = weighed<22>(hi, _mm256_unpackhi_epi16(r, zero), _mm256_unpackhi_epi16(g, zero),
                                 _mm256_unpackhi_epi16(b, zero), weights.next());
    if (Masked) {
      const __m128i selected = _mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), _mm_set1_epi8(1));
      out_lo = _mm256_blendv_epi8(lo, out_lo, _mm256_cvtepi8_epi32(selected));
      out_hi = _mm256_blendv_epi8(hi, out_hi, _mm256_cvtepi8_epi32(_mm_srli_si128(selected, 8)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out_lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), out_hi);
  }
  return n;
}

}  // namespace

size_t vignette(const Run& run, uint32_t k, int32_t d0, uint32_t base) {
  return weighted<20, 4>(run, k, d0, base);
}

size_t vignette_preview(const Run& run, uint32_t k, int32_t d0, uint32_t base) {
  return weighted<22, 1>(run, k, d0, base);
}

size_t oldphoto(const Run& run, uint32_t k, int32_t d0, uint32_t base) {
  return run.mask != nullptr ? oldphoto<true>(run, k, d0, base) : oldphoto<false>(run, k, d0, base);
}

}  // namespace pfx::avx2

#endif
