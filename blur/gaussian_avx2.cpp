// AVX2 kernel of the Gaussian blur: a line of either pass (gaussian.cpp's blur_line), thirty-two
// outputs a block, with the bits of the portable loop.
#if defined(__x86_64__)  // compiled for AVX2 there (CMakeLists.txt)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "blur/gaussian.h"
#include "blur/gaussian_walk.h"
#include "blur/kernels.h"

namespace pfx::avx2 {

namespace {

constexpr size_t kBlock = 32;

inline __m256i load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// A line's run of active taps (blur/gaussian_walk.h) and their weights. Taps go in pairs: the bytes
// of two taps interleaved meet their two weights in one multiply-add (vpmaddubsw: at most 255 x 17
// a lane, no saturation), the odd last tap paired with weight 0.
struct Walk {
  const uint8_t* inside;
  const uint8_t* present;  // null: every tap present (the vertical pass)
  const uint8_t* v[3];
  ptrdiff_t stride;
  int32_t count;
  __m256i k[5];     // kernel weights of taps 2i and 2i + 1 in alternate bytes
  __m256i ones[5];  // 1 for each tap of the pair there is
};

// The 16-bit sums of 32 outputs over the taps, in the order the byte unpacks leave them: outputs
// 0..7 and 16..23 in lo, 8..15 and 24..31 in hi, which vpackuswb of the two puts back in order.
struct Sums {
  __m256i lo, hi;
};

inline Sums sums(const uint8_t* p, ptrdiff_t stride, int32_t count, const __m256i* k) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i lo = zero, hi = zero;
  int32_t a = 0;
  for (; a + 2 <= count; a += 2, p += 2 * stride) {
    const __m256i x = load(p), y = load(p + stride);
    lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(x, y), k[a / 2]));
    hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(x, y), k[a / 2]));
  }
  if (a < count) {
    const __m256i x = load(p);
    lo = _mm256_add_epi16(lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(x, zero), k[a / 2]));
    hi = _mm256_add_epi16(hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(x, zero), k[a / 2]));
  }
  return {lo, hi};
}

// The block whose every tap is present and inside the area: one weight for all 32 outputs,
// divided in 16-bit lanes (blur_short_multiplier) without reading a flag.
struct Divisor {
  __m256i m;
  __m128i s;
};

inline __m256i quotient(__m256i sum, const Divisor& d) {
  return _mm256_srl_epi16(_mm256_mulhi_epu16(sum, d.m), d.s);
}

inline void clean_block(const Walk& w, size_t x, const Divisor& d, uint8_t* const* out) {
  for (int32_t c = 0; c < 3; ++c) {
    const Sums s = sums(w.v[c] + x, w.stride, w.count, w.k);
    store(out[c] + x, _mm256_packus_epi16(quotient(s.lo, d), quotient(s.hi, d)));
  }
}

// One half of a general block divided lane by lane: num / weight as (num x
// kBlurReciprocal[weight]) >> 22 in 32-bit lanes (products below 2^32), the reciprocals r
// gathered by the caller, the quotients packed back into the half's 16-bit order.
inline __m256i divide_half(__m256i num, __m256i r_lo, __m256i r_hi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i q_lo = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_unpacklo_epi16(num, zero), r_lo),
                                         kBlurReciprocalShift);
  const __m256i q_hi = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_unpackhi_epi16(num, zero), r_hi),
                                         kBlurReciprocalShift);
  return _mm256_packus_epi32(q_lo, q_hi);
}

// The general block: the kernel weight of the taps inside the area (at most 55), the count of
// taps present but outside it (at most 9), which stand in for the centre sample with weight 9,
// and each channel's sum over the taps inside; weights 9..81 differ along the block (an edge of
// the image or of the area), so each output is divided by its own.
inline void general_block(const Walk& w, size_t x, const uint8_t* const* centre,
                          uint8_t* const* out) {
  const __m256i zero = _mm256_setzero_si256();
  // Per pair of taps, each lane's two weights: the kernel's where the tap is inside, else 0
  // (flags 0 or 1, so vpsignb keeps or clears the weight).
  __m256i kd[5][2];
  __m256i inside_lo = zero, inside_hi = zero, in_lo = zero, in_hi = zero;
  __m256i present_lo = _mm256_set1_epi16(static_cast<int16_t>(w.count)), present_hi = present_lo;
  if (w.present != nullptr) present_lo = present_hi = zero;
  const uint8_t* f = w.inside + x;
  const uint8_t* pr = w.present == nullptr ? nullptr : w.present + x;
  for (int32_t a = 0; a < w.count; a += 2) {
    const bool pair = a + 1 < w.count;
    const __m256i f0 = load(f), f1 = pair ? load(f + w.stride) : zero;
    const __m256i lo = _mm256_unpacklo_epi8(f0, f1), hi = _mm256_unpackhi_epi8(f0, f1);
    const __m256i k = w.k[a / 2], one = w.ones[a / 2];
    kd[a / 2][0] = _mm256_sign_epi8(k, lo);
    kd[a / 2][1] = _mm256_sign_epi8(k, hi);
    inside_lo = _mm256_add_epi16(inside_lo, _mm256_maddubs_epi16(lo, k));
    inside_hi = _mm256_add_epi16(inside_hi, _mm256_maddubs_epi16(hi, k));
    in_lo = _mm256_add_epi16(in_lo, _mm256_maddubs_epi16(lo, one));
    in_hi = _mm256_add_epi16(in_hi, _mm256_maddubs_epi16(hi, one));
    if (pr != nullptr) {
      const __m256i p0 = load(pr), p1 = pair ? load(pr + w.stride) : zero;
      present_lo =
          _mm256_add_epi16(present_lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(p0, p1), one));
      present_hi =
          _mm256_add_epi16(present_hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(p0, p1), one));
      pr += 2 * w.stride;
    }
    f += 2 * w.stride;
  }
  const __m256i nine = _mm256_set1_epi16(9);
  const __m256i stand_lo = _mm256_mullo_epi16(_mm256_sub_epi16(present_lo, in_lo), nine);
  const __m256i stand_hi = _mm256_mullo_epi16(_mm256_sub_epi16(present_hi, in_hi), nine);
  const __m256i weight_lo = _mm256_add_epi16(inside_lo, stand_lo);
  const __m256i weight_hi = _mm256_add_epi16(inside_hi, stand_hi);
  const auto* table = reinterpret_cast<const int*>(kBlurReciprocal);
  const __m256i r[4] = {_mm256_i32gather_epi32(table, _mm256_unpacklo_epi16(weight_lo, zero), 4),
                        _mm256_i32gather_epi32(table, _mm256_unpackhi_epi16(weight_lo, zero), 4),
                        _mm256_i32gather_epi32(table, _mm256_unpacklo_epi16(weight_hi, zero), 4),
                        _mm256_i32gather_epi32(table, _mm256_unpackhi_epi16(weight_hi, zero), 4)};
  for (int32_t c = 0; c < 3; ++c) {
    __m256i s_lo = zero, s_hi = zero;
    const uint8_t* p = w.v[c] + x;
    for (int32_t a = 0; a < w.count; a += 2, p += 2 * w.stride) {
      const __m256i v0 = load(p), v1 = a + 1 < w.count ? load(p + w.stride) : zero;
      s_lo =
          _mm256_add_epi16(s_lo, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(v0, v1), kd[a / 2][0]));
      s_hi =
          _mm256_add_epi16(s_hi, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(v0, v1), kd[a / 2][1]));
    }
    const __m256i v = load(centre[c] + x);
    const __m256i num_lo =
        _mm256_add_epi16(s_lo, _mm256_mullo_epi16(stand_lo, _mm256_unpacklo_epi8(v, zero)));
    const __m256i num_hi =
        _mm256_add_epi16(s_hi, _mm256_mullo_epi16(stand_hi, _mm256_unpackhi_epi8(v, zero)));
    store(out[c] + x,
          _mm256_packus_epi16(divide_half(num_lo, r[0], r[1]), divide_half(num_hi, r[2], r[3])));
  }
}

// What the inside flags (0 or 1) of a block's taps say: all 1, all 0 (every present tap outside
// the area, so each output is its centre sample), or some of each.
enum class Flags { kInside, kOutside, kMixed };

inline Flags block_flags(const Walk& w, size_t x) {
  __m256i all, any;
  if (w.stride == 1) {
    // Along a row the taps of the 32 outputs are count + 31 consecutive flags: two loads.
    const __m256i a = load(w.inside + x);
    const __m256i b = load(w.inside + x + static_cast<size_t>(w.count - 1));
    all = _mm256_and_si256(a, b);
    any = _mm256_or_si256(a, b);
  } else {
    const uint8_t* in = w.inside + x;
    all = load(in);
    any = all;
    for (int32_t a = 1; a < w.count; ++a) {
      in += w.stride;
      const __m256i f = load(in);
      all = _mm256_and_si256(all, f);
      any = _mm256_or_si256(any, f);
    }
  }
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(all, _mm256_set1_epi8(1))) == -1) {
    return Flags::kInside;
  }
  return _mm256_testz_si256(any, any) != 0 ? Flags::kOutside : Flags::kMixed;
}

}  // namespace

size_t blur_line(int32_t n, const Taps& taps, const uint8_t* c0, const uint8_t* c1,
                 const uint8_t* c2, uint8_t* o0, uint8_t* o1, uint8_t* o2, bool clean) {
  if (n < static_cast<int32_t>(kBlock)) return 0;
  Walk w;  // set field by field (zeroing its vectors showed in the profile)
  const int32_t first = walk_taps(taps, w);
  if (first < 0) return 0;
  const int32_t count = w.count;
  uint32_t total = 0;
  for (int32_t a = 0; a < count; ++a) total += taps.k[first + a];
  for (int32_t a = 0; a < count; a += 2) {
    const bool pair = a + 1 < count;
    const int32_t k0 = taps.k[first + a], k1 = pair ? taps.k[first + a + 1] : 0;
    w.k[a / 2] = _mm256_set1_epi16(static_cast<int16_t>(k0 | k1 << 8));
    w.ones[a / 2] = _mm256_set1_epi16(static_cast<int16_t>(pair ? 0x0101 : 0x0001));
  }
  const Divisor d{_mm256_set1_epi16(static_cast<int16_t>(blur_short_multiplier(total))),
                  _mm_cvtsi32_si128(static_cast<int>(blur_short_shift(total)))};
  // Blocks whose taps all lie within the line, on a clean line (every sample inside the area);
  // along a row the taps reach from first - 4 to first + count - 5 columns off the output.
  const ptrdiff_t reach_left = w.stride == 1 ? 4 - first : 0;
  const ptrdiff_t reach_right = w.stride == 1 ? first + count - 5 : 0;
  const uint8_t* const centre[3] = {c0, c1, c2};
  uint8_t* const out[3] = {o0, o1, o2};
  const size_t m = static_cast<size_t>(n);
  // The last block ends at the line's end, overlapping the one before it: the outputs are
  // written apart from every input, so the overlap is worked out twice to the same bytes.
  const auto block_at = [&](size_t b) { return b + kBlock <= m ? b : m - kBlock; };
  for (size_t b = 0; b < m; b += kBlock) {
    const size_t x = block_at(b);
    const ptrdiff_t lo = static_cast<ptrdiff_t>(x) - reach_left;
    const ptrdiff_t hi = static_cast<ptrdiff_t>(x + kBlock - 1) + reach_right;
    const bool within = lo >= 0 && hi < n;
    const Flags f = clean ? Flags::kInside : block_flags(w, x);
    if (f == Flags::kInside && within) {
      clean_block(w, x, d, out);
    } else if (f == Flags::kOutside) {
      for (int32_t c = 0; c < 3; ++c) store(out[c] + x, load(centre[c] + x));
    } else {
      general_block(w, x, centre, out);
    }
  }
  return m;
}

}  // namespace pfx::avx2

#endif
