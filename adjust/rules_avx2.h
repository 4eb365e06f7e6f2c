// The adjustments' rules on sixteen pixels at a time in AVX2, for the looks that chain them. Each
// is made from its portable rule and gives the same channels for every input; the comment on each
// says why its intermediate values fit the lanes they are kept in. The constructors take plain
// numbers (the portable rules' accessors, read in the caller's file), so that nothing of the
// portable rules is compiled here. AVX2 kernel files only.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "frame/avx2.h"

namespace pfx::avx2 {

// A constant in every 16-bit lane, hidden from the optimiser: left to itself GCC turns a multiply
// by a constant into shifts and adds, several instructions where one would do.
inline __m256i splat(int32_t v) {
  __m256i x = _mm256_set1_epi16(static_cast<int16_t>(v));
  asm("" : "+x"(x));
  return x;
}

// ---- YCbCr ------------------------------------------------------------------------------------

// The sums 77r + 150g + 29b (0..65280, unsigned) and 128b - 43r - 85g, 128r - 107g - 21b
// (-32640..32640) of the conversion fit 16-bit lanes.
struct YCbCrSums {
  __m256i y, cb, cr;
};

inline YCbCrSums ycbcr_sums(const Rgb16& c) {
  const __m256i y = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(c.r, splat(77)), _mm256_mullo_epi16(c.g, splat(150))),
      _mm256_mullo_epi16(c.b, splat(29)));
  const __m256i cb = _mm256_sub_epi16(
      _mm256_sub_epi16(_mm256_slli_epi16(c.b, 7), _mm256_mullo_epi16(c.r, splat(43))),
      _mm256_mullo_epi16(c.g, splat(85)));
  const __m256i cr = _mm256_sub_epi16(
      _mm256_sub_epi16(_mm256_slli_epi16(c.r, 7), _mm256_mullo_epi16(c.g, splat(107))),
      _mm256_mullo_epi16(c.b, splat(21)));
  return {y, cb, cr};
}

// Back to colour, clamped to 0..255, with the products by 359, 183 and 454 split at a multiple of
// 256 as in the NEON rules (adjust/rules_neon.h): (359 cr) >> 8 = cr + ((103 cr) >> 8),
// y - ((88 cb + 183 cr) >> 8) = y - cr + ((255 - 88 cb + 73 cr) >> 8), (454 cb) >> 8 =
// 2 cb + ((-58 cb) >> 8). Exact while |cb| and |cr| stay within 188 and |y| within 10300.
inline void from_ycbcr(Rgb16& c, __m256i y, __m256i cb, __m256i cr) {
  const __m256i r = _mm256_add_epi16(_mm256_add_epi16(y, cr),
                                     _mm256_srai_epi16(_mm256_mullo_epi16(cr, splat(103)), 8));
  const __m256i x =
      _mm256_sub_epi16(_mm256_add_epi16(splat(255), _mm256_mullo_epi16(cr, splat(73))),
                       _mm256_mullo_epi16(cb, splat(88)));
  const __m256i g = _mm256_add_epi16(_mm256_sub_epi16(y, cr), _mm256_srai_epi16(x, 8));
  const __m256i b = _mm256_add_epi16(_mm256_add_epi16(y, _mm256_slli_epi16(cb, 1)),
                                     _mm256_srai_epi16(_mm256_mullo_epi16(cb, splat(-58)), 8));
  c = {clamped(r), clamped(g), clamped(b)};
}

// ---- The rules --------------------------------------------------------------------------------

// Brightness: luma moved by shift (|shift| <= 10000), chroma kept.
class BrightnessAvx2 {
 public:
  explicit BrightnessAvx2(int32_t shift) : shift_(splat(shift)) {}

  void operator()(Rgb16& c) const {
    const YCbCrSums s = ycbcr_sums(c);
    from_ycbcr(c, _mm256_add_epi16(_mm256_srli_epi16(s.y, 8), shift_), _mm256_srai_epi16(s.cb, 8),
               _mm256_srai_epi16(s.cr, 8));
  }

 private:
  __m256i shift_;
};

// Temperature: chroma moved by its shifts, luma kept; for shifts within +-60 (which keep the
// moved chroma within 188), as TemperatureNeon.
class TemperatureAvx2 {
 public:
  TemperatureAvx2(int32_t cb_shift, int32_t cr_shift)
      : cb_(splat(cb_shift)), cr_(splat(cr_shift)) {}

  static constexpr bool fits(int32_t cb_shift, int32_t cr_shift) {
    return cb_shift >= -60 && cb_shift <= 60 && cr_shift >= -60 && cr_shift <= 60;
  }

  void operator()(Rgb16& c) const {
    const YCbCrSums s = ycbcr_sums(c);
    from_ycbcr(c, _mm256_srli_epi16(s.y, 8), _mm256_add_epi16(_mm256_srai_epi16(s.cb, 8), cb_),
               _mm256_add_epi16(_mm256_srai_epi16(s.cr, 8), cr_));
  }

 private:
  __m256i cb_, cr_;
};

// Saturation: (grey + s c) >> 10 per channel, held to 0..255. The weights (|w| <= 1024) and the
// strength (s <= 2048) fit 16 bits, the sums (below 2^20 in size) are made in 32-bit lanes by
// multiply-and-add of channel pairs: (r, g) by the red and green weights, (b, c) by the blue
// weight and the strength.
class SaturationAvx2 {
 public:
  SaturationAvx2(int32_t red_weight, int32_t green_weight, int32_t blue_weight, int32_t strength)
      : rg_(pair(red_weight, green_weight)), bs_(pair(blue_weight, strength)) {}

  void operator()(Rgb16& c) const {
    const __m256i grey_lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(c.r, c.g), rg_);
    const __m256i grey_hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(c.r, c.g), rg_);
    c = {channel(c.b, c.r, grey_lo, grey_hi), channel(c.b, c.g, grey_lo, grey_hi),
         channel(c.b, c.b, grey_lo, grey_hi)};
  }

 private:
  static __m256i pair(int32_t low, int32_t high) {
    return _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(high) << 16) |
                                                  (static_cast<uint32_t>(low) & 0xFFFFu)));
  }

  // The 32-bit sums come back to 16-bit lanes in their order by the saturating pack, whose hold
  // at +-32767 keeps them on the same side of 0..255.
  __m256i channel(__m256i b, __m256i c, __m256i grey_lo, __m256i grey_hi) const {
    const __m256i lo =
        _mm256_add_epi32(grey_lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(b, c), bs_));
    const __m256i hi =
        _mm256_add_epi32(grey_hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(b, c), bs_));
    return clamped(_mm256_packs_epi32(_mm256_srai_epi32(lo, 10), _mm256_srai_epi32(hi, 10)));
  }

  __m256i rg_, bs_;
};

// Contrast, per channel, for any step count d (|d| <= 1000): with a = |c - 128|, the step
// ((a + 9) * 205) >> 11 (at most 13; the product at most 28085) and m = a + d step (|m| <= 13128)
// all fit 16-bit lanes. The new distance, m held to 0..128 below the middle and 0..127 above it,
// takes the sign of c - 128 (c = 128 has m = 0).
class ContrastAvx2 {
 public:
  explicit ContrastAvx2(int32_t steps) : d_(splat(steps)) {}

  void operator()(Rgb16& c) const { c = {channel(c.r), channel(c.g), channel(c.b)}; }

 private:
  __m256i channel(__m256i v) const {
    const __m256i mid = splat(128);
    const __m256i u = _mm256_sub_epi16(v, mid);
    const __m256i a = _mm256_abs_epi16(u);
    const __m256i step =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_add_epi16(a, splat(9)), splat(205)), 11);
    const __m256i m =
        _mm256_max_epi16(_mm256_add_epi16(a, _mm256_mullo_epi16(step, d_)), _mm256_setzero_si256());
    // 127 above the middle, 128 below it (the compare gives -1 there).
    const __m256i limit = _mm256_sub_epi16(splat(127), _mm256_cmpgt_epi16(mid, v));
    return _mm256_add_epi16(mid, _mm256_sign_epi16(_mm256_min_epi16(m, limit), u));
  }

  __m256i d_;
};

// Exposure, per channel: (c F + 2^15) >> 16 held to 255, F the 16.16 factor (below 2^24). With
// F = 2^16 h + l: c h (below 2^16) plus the top half of c l, plus 1 where the low half of c l has
// its top bit (the rounding's carry), in saturating 16-bit lanes: a true value of 256 or more
// stays 256 or more and is held to 255.
class ExposureAvx2 {
 public:
  explicit ExposureAvx2(uint32_t factor)
      : high_(splat(static_cast<int32_t>(factor >> 16))),
        low_(splat(static_cast<int32_t>(factor & 0xFFFFu))) {}

  void operator()(Rgb16& c) const { c = {channel(c.r), channel(c.g), channel(c.b)}; }

 private:
  __m256i channel(__m256i v) const {
    const __m256i whole = _mm256_mullo_epi16(v, high_);
    const __m256i top = _mm256_mulhi_epu16(v, low_);
    const __m256i carry = _mm256_srli_epi16(_mm256_mullo_epi16(v, low_), 15);
    return _mm256_min_epu16(_mm256_adds_epu16(_mm256_adds_epu16(whole, top), carry), splat(255));
  }

  __m256i high_, low_;
};

// Faded colour, per channel: (slope c + offset) / 25500 held to 255, the sum below 2^23 (slope at
// most 25500). The sum is made in 32-bit lanes from the 16-bit halves of slope c; the quotient is
// (x M) >> 37 with M = 5389763 (frame/divide.h), from the 64-bit products of the even and of the
// odd lanes: the even ones shifted by 37, the odd ones by 5, which leaves their quotient in the
// upper word of their 64 bits, where the blend takes it.
class FadeAvx2 {
 public:
  FadeAvx2(const int32_t (&slopes)[3], const int32_t (&offsets)[3])
      : slopes_{splat(slopes[0]), splat(slopes[1]), splat(slopes[2])},
        offsets_{_mm256_set1_epi32(offsets[0]), _mm256_set1_epi32(offsets[1]),
                 _mm256_set1_epi32(offsets[2])} {}

  void operator()(Rgb16& c) const { c = {channel(c.r, 0), channel(c.g, 1), channel(c.b, 2)}; }

 private:
  static __m256i quotient(__m256i x) {
    const __m256i m = _mm256_set1_epi32(5389763);
    const __m256i even = _mm256_mul_epu32(x, m);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), m);
    return _mm256_blend_epi32(_mm256_srli_epi64(even, 37), _mm256_srli_epi64(odd, 5), 0xAA);
  }

  __m256i channel(__m256i v, int k) const {
    const __m256i low = _mm256_mullo_epi16(v, slopes_[k]);
    const __m256i high = _mm256_mulhi_epu16(v, slopes_[k]);
    const __m256i x_lo = _mm256_add_epi32(_mm256_unpacklo_epi16(low, high), offsets_[k]);
    const __m256i x_hi = _mm256_add_epi32(_mm256_unpackhi_epi16(low, high), offsets_[k]);
    return _mm256_min_epu16(_mm256_packus_epi32(quotient(x_lo), quotient(x_hi)), splat(255));
  }

  __m256i slopes_[3], offsets_[3];
};

// Channel gains: each channel plus its offset (-255..255), held to 0..255.
class GainsAvx2 {
 public:
  GainsAvx2(int32_t red, int32_t green, int32_t blue) : d_{splat(red), splat(green), splat(blue)} {}

  void operator()(Rgb16& c) const {
    c = {clamped(_mm256_add_epi16(c.r, d_[0])), clamped(_mm256_add_epi16(c.g, d_[1])),
         clamped(_mm256_add_epi16(c.b, d_[2]))};
  }

 private:
  __m256i d_[3];
};

}  // namespace pfx::avx2
