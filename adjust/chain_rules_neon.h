// Per-channel rules in NEON for the preset chains, whose levels are fixed: with the numbers known
// at compile time each rule takes the shortest form that gives its values (adjust/linear_form.h
// for exposure, faded colour and the gains). NEON builds only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/contrast.h"
#include "adjust/linear_form.h"
#include "adjust/rules_neon.h"
#include "adjust/temperature.h"
#include "frame/neon.h"
#include "frame/pixel.h"

namespace pfx::neon {

// Four 16-bit constants in one d register, made from one 64-bit literal rather than stored to
// the stack and loaded back each time.
constexpr uint64_t lane_bits(int32_t a, int32_t b, int32_t c, int32_t d) {
  return (uint64_t{static_cast<uint16_t>(a)}) | (uint64_t{static_cast<uint16_t>(b)} << 16) |
         (uint64_t{static_cast<uint16_t>(c)} << 32) | (uint64_t{static_cast<uint16_t>(d)} << 48);
}
inline int16x4_t lanes(int32_t a, int32_t b, int32_t c, int32_t d) {
  return vcreate_s16(lane_bits(a, b, c, d));
}

// A run of per-channel rules in its linear forms: per channel the widening shift, one doubling
// high multiply by lane, the saturating narrowing, and the offset and bound where the form has
// them. The products stay within 16 bits: c << shift is below 2^15 and k below 2^15.
template <LinearForms F>
class LinearChannelsNeon {
  static_assert(F.found, "a rule of the run has no linear form");

 public:
  void operator()(Rgb8& c) const {
    c = {channel<F.r, 0>(c.r, k_), channel<F.g, 1>(c.g, k_), channel<F.b, 2>(c.b, k_)};
  }

 private:
  template <LinearForm L, int Lane>
  static uint8x8_t channel(uint8x8_t c, int16x4_t k) {
    int16x8_t x;
    if constexpr (L.shift == 0) {
      x = vreinterpretq_s16_u16(vmovl_u8(c));
    } else {
      x = vreinterpretq_s16_u16(vshll_n_u8(c, L.shift));
    }
    int16x8_t q;
    if constexpr (L.rounding) {
      q = vqrdmulhq_lane_s16(x, k, Lane);
    } else {
      q = vqdmulhq_lane_s16(x, k, Lane);
    }
    uint8x8_t v = vqmovun_s16(q);
    if constexpr (L.offset > 0) v = vqadd_u8(v, vdup_n_u8(static_cast<uint8_t>(L.offset)));
    if constexpr (L.offset < 0) v = vqsub_u8(v, vdup_n_u8(static_cast<uint8_t>(-L.offset)));
    if constexpr (L.cap < 255) v = vmin_u8(v, vdup_n_u8(static_cast<uint8_t>(L.cap)));
    return v;
  }

  int16x4_t k_ = lanes(F.r.k, F.g.k, F.b.k, 0);
};

// Channel gains of known offsets (-255..255): one saturating add or subtract per channel that
// moves, none for one that does not.
template <Rgb D>
class OffsetsNeon {
 public:
  void operator()(Rgb8& c) const { c = {channel<D.r>(c.r), channel<D.g>(c.g), channel<D.b>(c.b)}; }

 private:
  template <int32_t d>
  static uint8x8_t channel(uint8x8_t c) {
    if constexpr (d > 0) return vqadd_u8(c, vdup_n_u8(static_cast<uint8_t>(d)));
    if constexpr (d < 0) return vqsub_u8(c, vdup_n_u8(static_cast<uint8_t>(-d)));
    return c;
  }
};

// Contrast toward 128 by one step (d = -1): the distance a = |c - 128| less its step, held at
// 0, on the channel's side of 128. The step ((a + 9) 205) >> 11 is formed as a 205 + 1845 in
// 16-bit lanes (at most 28085), narrowed by 8 and shifted by 3.
class ContrastOneStepTowardNeon {
 public:
  static constexpr bool fits(const Contrast& rule) { return rule.steps() == -1; }

  void operator()(Rgb8& c) const { c = {channel(c.r), channel(c.g), channel(c.b)}; }

 private:
  static uint8x8_t channel(uint8x8_t c) {
    const uint8x8_t mid = vdup_n_u8(128);
    const uint8x8_t below = vclt_u8(c, mid);
    const uint8x8_t a = vabd_u8(c, mid);
    const uint16x8_t p = vmlal_u8(vdupq_n_u16(9 * 205), a, vdup_n_u8(205));
    const uint8x8_t m = vqsub_u8(a, vshr_n_u8(vshrn_n_u16(p, 8), 3));
    return vbsl_u8(below, vsub_u8(mid, m), vadd_u8(mid, m));
  }
};

// Saturation of a level that only takes colour away (strength below 1024, every grey weight
// 0..1023): the sum X = grey + s c lies in 0 .. (s + weights) 255 and its value X >> 10 needs no
// hold. X >> 2 fits 16 bits: with each grey weight split as 4 w1 + w0 (w0 < 4) and the strength
// as 4 s1 + s0 (s0 in -1..2), X >> 2 is A + (B >> 2), A the w1 and s1 products (byte
// multiplies) and B the small w0 and s0 ones, the s0 part a widening add or subtract of the
// channel; B may be negative and is shifted as a signed value. The result is the high byte.
template <int32_t Level>
class ByteSaturationNeon {
  static constexpr Saturation kRule{Level};
  static constexpr int32_t kWeights[3] = {kRule.red_weight(), kRule.green_weight(),
                                          kRule.blue_weight()};
  static constexpr int32_t kS1 = (kRule.strength() + 1) >> 2, kS0 = kRule.strength() - 4 * kS1;
  static_assert(kRule.strength() < 1024 && kRule.red_weight() >= 0 && kRule.green_weight() >= 0 &&
                kRule.blue_weight() >= 0);
  static_assert(((kWeights[0] >> 2) + (kWeights[1] >> 2) + (kWeights[2] >> 2) + kS1) * 255 < 65536);

 public:
  void operator()(Rgb8& c) const {
    const uint16x8_t high = sum<2>(c), low = sum<0>(c);
    c = {channel(c.r, high, low), channel(c.g, high, low), channel(c.b, high, low)};
  }

 private:
  // Weight I's high part (Shift 2) or low part (Shift 0).
  template <int I, int Shift>
  static constexpr int32_t part() {
    return Shift == 2 ? kWeights[I] >> 2 : kWeights[I] & 3;
  }
  template <int32_t W>
  static uint8x8_t byte() {
    return vdup_n_u8(static_cast<uint8_t>(W));
  }

  // acc plus the products of the grey weights' parts from channel I on, with no multiply for a
  // part of 0; Started says whether acc holds a sum yet.
  template <int Shift, int I = 0, bool Started = false>
  static uint16x8_t sum(const Rgb8& c, uint16x8_t acc = uint16x8_t{}) {
    if constexpr (I == 3) {
      return Started ? acc : vdupq_n_u16(0);
    } else {
      constexpr int32_t w = part<I, Shift>();
      const uint8x8_t x = I == 0 ? c.r : (I == 1 ? c.g : c.b);
      if constexpr (w == 0) {
        return sum<Shift, I + 1, Started>(c, acc);
      } else if constexpr (Started) {
        return sum<Shift, I + 1, true>(c, vmlal_u8(acc, x, byte<w>()));
      } else {
        return sum<Shift, I + 1, true>(c, vmull_u8(x, byte<w>()));
      }
    }
  }

  static uint8x8_t channel(uint8x8_t c, uint16x8_t high, uint16x8_t low) {
    const uint16x8_t a = vmlal_u8(high, c, byte<kS1>());
    uint16x8_t b = low;
    if constexpr (kS0 == -1) b = vsubw_u8(low, c);
    if constexpr (kS0 >= 1) b = vaddw_u8(low, c);
    if constexpr (kS0 == 2) b = vaddw_u8(b, c);
    const int16x8_t x = vsraq_n_s16(vreinterpretq_s16_u16(a), vreinterpretq_s16_u16(b), 2);
    return vshrn_n_u16(vreinterpretq_u16_s16(x), 8);
  }
};

// ---- Brightness and temperature from the channel bytes --------------------------------------

// The conversion's sums by widening byte multiplies, which need no widened channels: 77r + 150g
// + 29b reaches 65280 and fits unsigned 16-bit lanes; 128b - 43r - 85g and 128r - 107g - 21b
// (-32640..32640) wrap in them to their signed values.
inline YCbCrSums byte_sums(const Rgb8& c) {
  uint16x8_t y = vmull_u8(c.r, vdup_n_u8(77));
  y = vmlal_u8(y, c.g, vdup_n_u8(150));
  y = vmlal_u8(y, c.b, vdup_n_u8(29));
  uint16x8_t cb = vshll_n_u8(c.b, 7);
  cb = vmlsl_u8(cb, c.r, vdup_n_u8(43));
  cb = vmlsl_u8(cb, c.g, vdup_n_u8(85));
  uint16x8_t cr = vshll_n_u8(c.r, 7);
  cr = vmlsl_u8(cr, c.g, vdup_n_u8(107));
  cr = vmlsl_u8(cr, c.b, vdup_n_u8(21));
  return {y, vreinterpretq_s16_u16(cb), vreinterpretq_s16_u16(cr)};
}

// Back to colour as from_ycbcr (adjust/rules_neon.h) does, with (359 cr) >> 8 as cr + ((103 cr)
// >> 8) and (454 cb) >> 8 as cb + ((198 cb) >> 8), each (m x) >> 8 a doubling high multiply by
// 128 m (at most 25344, the product within 2^31 for |x| <= 188), and (88 cb + 183 cr) >> 8 as
// cr + ((88 cb - 73 cr) >> 8), whose sum stays within +-30268; the last is added to cr in place,
// the last use of cr, which saves a copy.
class ChromaToColour {
 public:
  void operator()(Rgb8& c, int16x8_t y, int16x8_t cb, int16x8_t cr) const {
    const int16x8_t r = vaddq_s16(vaddq_s16(y, cr), vqdmulhq_lane_s16(cr, k_, 0));
    const int16x8_t b = vaddq_s16(vaddq_s16(y, cb), vqdmulhq_lane_s16(cb, k_, 1));
    const int16x8_t x = vmlsq_lane_s16(vmulq_lane_s16(cb, k_, 3), cr, k_, 2);
    const int16x8_t g = vsubq_s16(y, vsraq_n_s16(cr, x, 8));
    c = {clamped(r), clamped(g), clamped(b)};
  }

 private:
  int16x4_t k_ = lanes(103 * 128, 198 * 128, 73, 88);
};

class ByteBrightnessNeon {
 public:
  explicit ByteBrightnessNeon(const Brightness& rule)
      : shift_(vdupq_n_u16(static_cast<uint16_t>(rule.shift()))) {}

  void operator()(Rgb8& c) const {
    const YCbCrSums sum = byte_sums(c);
    const int16x8_t y = vreinterpretq_s16_u16(vsraq_n_u16(shift_, sum.y, 8));
    back_(c, y, vshrq_n_s16(sum.cb, 8), vshrq_n_s16(sum.cr, 8));
  }

 private:
  uint16x8_t shift_;
  ChromaToColour back_;
};

// Shifts within +-60 only, as TemperatureNeon.
class ByteTemperatureNeon {
 public:
  explicit ByteTemperatureNeon(const Temperature& rule)
      : cb_(vdupq_n_s16(static_cast<int16_t>(rule.cb_shift()))),
        cr_(vdupq_n_s16(static_cast<int16_t>(rule.cr_shift()))) {}

  void operator()(Rgb8& c) const {
    const YCbCrSums sum = byte_sums(c);
    back_(c, vreinterpretq_s16_u16(vshrq_n_u16(sum.y, 8)), vsraq_n_s16(cb_, sum.cb, 8),
          vsraq_n_s16(cr_, sum.cr, 8));
  }

 private:
  int16x8_t cb_, cr_;
  ChromaToColour back_;
};

}  // namespace pfx::neon
