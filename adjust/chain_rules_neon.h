// The adjustments' rules in NEON for the preset chains, whose levels are fixed: with the numbers
// known at compile time each rule takes the shortest form that gives its values
// (adjust/linear_form.h for exposure, faded colour and the gains; byte multiplies for saturation,
// brightness and temperature), and neighbouring rules may hand their channels on in 16-bit
// lanes. Each gives the portable rule's channels for every input. NEON builds only.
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
#include "frame/schedule.h"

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

// Three channels in 16-bit lanes, handed between rules that take them so without narrowing.
struct Wide3 {
  int16x8_t r, g, b;
};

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

  // The values in 16-bit lanes for a next rule that takes them so, for forms no hold acts on.
  Wide3 widened(const Rgb8& c) const {
    static_assert(never_held(F.r) && never_held(F.g) && never_held(F.b));
    return {wide<F.r, 0>(c.r, k_), wide<F.g, 1>(c.g, k_), wide<F.b, 2>(c.b, k_)};
  }

  // From a previous rule's values before their clamp (within +-4095), for forms of no shift whose
  // product is 0 at 0: held at 255 above, one instruction a channel, where the narrowing and
  // widening take two; below 0 the product is at most 0, which the narrowing holds at 0.
  void from_held(Rgb8& c, const Wide3& v) const {
    static_assert(pfx::product(F.r, 0) == 0 && pfx::product(F.g, 0) == 0 &&
                  pfx::product(F.b, 0) == 0 && F.r.shift == 0 && F.g.shift == 0 && F.b.shift == 0);
    const int16x8_t top = vdupq_n_s16(255);
    c = {finish<F.r>(product<F.r, 0>(vminq_s16(v.r, top), k_)),
         finish<F.g>(product<F.g, 1>(vminq_s16(v.g, top), k_)),
         finish<F.b>(product<F.b, 2>(vminq_s16(v.b, top), k_))};
  }

  // From a previous rule's values before their clamp to 0..255 (within +-4095), for forms that
  // give such values the results of 0 and 255: the clamp and the widening are left out.
  void from_wide(Rgb8& c, const Wide3& v) const {
    static_assert(takes_unclamped(F.r) && takes_unclamped(F.g) && takes_unclamped(F.b));
    c = {finish<F.r>(product<F.r, 0>(shifted<F.r.shift>(v.r), k_)),
         finish<F.g>(product<F.g, 1>(shifted<F.g.shift>(v.g), k_)),
         finish<F.b>(product<F.b, 2>(shifted<F.b.shift>(v.b), k_))};
  }

 private:
  template <LinearForm L, int Lane>
  static int16x8_t product(int16x8_t x, int16x4_t k) {
    if constexpr (L.rounding) {
      return vqrdmulhq_lane_s16(x, k, Lane);
    } else {
      return vqdmulhq_lane_s16(x, k, Lane);
    }
  }
  template <LinearForm L>
  static uint8x8_t finish(int16x8_t q) {
    uint8x8_t v = vqmovun_s16(q);
    if constexpr (L.offset > 0) v = vqadd_u8(v, vdup_n_u8(static_cast<uint8_t>(L.offset)));
    if constexpr (L.offset < 0) v = vqsub_u8(v, vdup_n_u8(static_cast<uint8_t>(-L.offset)));
    if constexpr (L.cap < 255) v = vmin_u8(v, vdup_n_u8(static_cast<uint8_t>(L.cap)));
    return v;
  }
  template <LinearForm L, int Lane>
  static int16x8_t wide(uint8x8_t c, int16x4_t k) {
    const int16x8_t q = product<L, Lane>(widened_by<L.shift>(c), k);
    if constexpr (L.offset == 0) return q;
    return vaddq_s16(q, vdupq_n_s16(static_cast<int16_t>(L.offset)));
  }
  template <int Shift>
  static int16x8_t shifted(int16x8_t v) {
    if constexpr (Shift == 0) return v;
    return vshlq_n_s16(v, Shift);
  }
  template <int Shift>
  static int16x8_t widened_by(uint8x8_t c) {
    if constexpr (Shift == 0) {
      return vreinterpretq_s16_u16(vmovl_u8(c));
    } else {
      return vreinterpretq_s16_u16(vshll_n_u8(c, Shift));
    }
  }

  template <LinearForm L, int Lane>
  static uint8x8_t channel(uint8x8_t c, int16x4_t k) {
    return finish<L>(product<L, Lane>(widened_by<L.shift>(c), k));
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
// 0, on the channel's side of 128. The step ((a + 9) 205) >> 11 is a 205 in 16-bit lanes, plus
// 1845 as it is narrowed by 8 (at most 28085), shifted by 3: the product is not made in a copy
// of the constant, as a multiply-accumulate onto it would be.
class ContrastOneStepTowardNeon {
 public:
  static constexpr bool fits(const Contrast& rule) { return rule.steps() == -1; }

  void operator()(Rgb8& c) const { c = {channel(c.r), channel(c.g), channel(c.b)}; }

 private:
  static uint8x8_t channel(uint8x8_t c) {
    const uint8x8_t mid = vdup_n_u8(128);
    const uint8x8_t below = vclt_u8(c, mid);
    const uint8x8_t a = vabd_u8(c, mid);
    const uint16x8_t p = vmull_u8(a, vdup_n_u8(205));
    const uint8x8_t m = vqsub_u8(a, vshr_n_u8(vaddhn_u16(p, vdupq_n_u16(9 * 205)), 3));
    return vbsl_u8(below, vsub_u8(mid, m), vadd_u8(mid, m));
  }
};

// Contrast away from 128 of a fixed level (ContrastNeon's rule), a type the chains can name.
template <int32_t Level>
class ContrastAwayNeon : public ContrastNeon<true> {
 public:
  ContrastAwayNeon() : ContrastNeon<true>(Contrast(Level)) {}
};

// Contrast's 256 values for a fixed level, made from the rule at compile time, laid out for
// the target's table reads (frame/neon.h).
constexpr LookupTable contrast_table(int32_t level) {
  uint8_t t[256] = {};
  for (int32_t i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(Contrast(level).channel(i));
  return lookup_table(t);
}

// Saturation of a level that only takes colour away (strength below 1024, every grey weight
// 0..1023): the sum X = grey + s c lies in 0 .. (s + weights) 255 and its value X >> 10 needs no
// hold. X >> 2 fits 16 bits: with each grey weight split as 4 w1 + w0 (w0 in 0..3, or in -1..1
// where that makes the low sum one instruction) and the strength as 4 s1 + s0 (s0 in -1..2),
// X >> 2 is A + (B >> 2), A the w1 and s1 products (byte multiplies) and B the small w0 and s0
// ones, the s0 part a widening add or subtract of the channel; B may be negative and is shifted
// as a signed value. The result is the high byte.
template <int32_t Level>
class ByteSaturationNeon {
  static constexpr Saturation kRule{Level};
  static constexpr int32_t kWeights[3] = {kRule.red_weight(), kRule.green_weight(),
                                          kRule.blue_weight()};
  static constexpr int32_t kS1 = (kRule.strength() + 1) >> 2, kS0 = kRule.strength() - 4 * kS1;
  static_assert(kRule.strength() < 1024 && kRule.red_weight() >= 0 && kRule.green_weight() >= 0 &&
                kRule.blue_weight() >= 0);

  // The grey weights' low parts as w - 4 ((w + 1) >> 2), in -1..2: when they are one +1 and
  // one -1 at most (the levels 7 and 8), their sum is one widening add or subtract of two
  // channels; otherwise the parts are w & 3 and the sum is made by multiplies.
  static constexpr int32_t signed_low(int32_t w) { return w - 4 * ((w + 1) >> 2); }
  static constexpr int32_t count_low(int32_t v) {
    return (signed_low(kWeights[0]) == v) + (signed_low(kWeights[1]) == v) +
           (signed_low(kWeights[2]) == v);
  }
  static constexpr bool kSigned = count_low(2) == 0 && count_low(1) <= 1 && count_low(-1) <= 1;
  static constexpr int32_t index_low(int32_t v) {
    return signed_low(kWeights[0]) == v ? 0 : (signed_low(kWeights[1]) == v ? 1 : 2);
  }
  static constexpr int32_t high_part(int32_t w) { return kSigned ? (w + 1) >> 2 : w >> 2; }
  static_assert((high_part(kWeights[0]) + high_part(kWeights[1]) + high_part(kWeights[2]) + kS1) *
                    255 <
                65536);

 public:
  void operator()(Rgb8& c) const {
    const uint16x8_t high = sum<2>(c);
    // With s0 = 2, (B + 2 c) >> 2 is ((B >> 1) + c) >> 1: one widening add a channel.
    const uint16x8_t low =
        kS0 == 2 ? vreinterpretq_u16_s16(vshrq_n_s16(vreinterpretq_s16_u16(low_sum(c)), 1))
                 : low_sum(c);
    c = {channel(c.r, high, low), channel(c.g, high, low), channel(c.b, high, low)};
  }

 private:
  // Weight I's high part (Shift 2) or, unsigned, low part (Shift 0).
  template <int I, int Shift>
  static constexpr int32_t part() {
    return Shift == 2 ? high_part(kWeights[I]) : kWeights[I] & 3;
  }

  static uint8x8_t channel_at(const Rgb8& c, int32_t i) {
    return i == 0 ? c.r : (i == 1 ? c.g : c.b);
  }
  // The low parts' sum, in 16-bit lanes read as signed.
  static uint16x8_t low_sum(const Rgb8& c) {
    if constexpr (!kSigned) {
      return sum<0>(c);
    } else if constexpr (count_low(1) == 1 && count_low(-1) == 1) {
      return vsubl_u8(channel_at(c, index_low(1)), channel_at(c, index_low(-1)));
    } else if constexpr (count_low(1) == 1) {
      return vmovl_u8(channel_at(c, index_low(1)));
    } else if constexpr (count_low(-1) == 1) {
      return vsubl_u8(vdup_n_u8(0), channel_at(c, index_low(-1)));
    } else {
      return vdupq_n_u16(0);
    }
  }
  template <int32_t W>
  static uint8x8_t byte() {
    return vdup_n_u8(static_cast<uint8_t>(W));
  }

  // acc plus the products of the grey weights' parts from channel I on, with no multiply for a
  // part of 0 or 1; Started says whether acc holds a sum yet.
  template <int Shift, int I = 0, bool Started = false>
  static uint16x8_t sum(const Rgb8& c, uint16x8_t acc = uint16x8_t{}) {
    if constexpr (I == 3) {
      return Started ? acc : vdupq_n_u16(0);
    } else {
      constexpr int32_t w = part<I, Shift>();
      const uint8x8_t x = I == 0 ? c.r : (I == 1 ? c.g : c.b);
      if constexpr (w == 0) {
        return sum<Shift, I + 1, Started>(c, acc);
      } else if constexpr (w == 1 && Started) {
        return sum<Shift, I + 1, true>(c, vaddw_u8(acc, x));
      } else if constexpr (Started) {
        return sum<Shift, I + 1, true>(c, vmlal_u8(acc, x, byte<w>()));
      } else {
        return sum<Shift, I + 1, true>(c, vmull_u8(x, byte<w>()));
      }
    }
  }

  // The channel's own terms go onto the shifted low sum, a register of its own, and the shared
  // high sum is added as the result is narrowed: accumulating onto the shared sum would take a
  // copy of it for every channel but the last.
  static uint8x8_t channel(uint8x8_t c, uint16x8_t high, uint16x8_t low) {
    uint16x8_t b = low;
    if constexpr (kS0 == -1) b = vsubw_u8(low, c);
    if constexpr (kS0 >= 1) b = vaddw_u8(low, c);
    constexpr int kShift = kS0 == 2 ? 1 : 2;
    const uint16x8_t t = vreinterpretq_u16_s16(vshrq_n_s16(vreinterpretq_s16_u16(b), kShift));
    return vaddhn_u16(high, vmlal_u8(t, c, byte<kS1>()));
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
    const Wide3 v = unclamped(y, cb, cr);
    c = {clamped(v.r), clamped(v.g), clamped(v.b)};
  }

  // The channels before their clamp, within +-1000 for |y| <= 300.
  Wide3 unclamped(int16x8_t y, int16x8_t cb, int16x8_t cr) const {
    const int16x8_t r = vaddq_s16(vaddq_s16(y, cr), vqdmulhq_lane_s16(cr, k_, 0));
    const int16x8_t b = vaddq_s16(vaddq_s16(y, cb), vqdmulhq_lane_s16(cb, k_, 1));
    const int16x8_t x = vmlsq_lane_s16(vmulq_lane_s16(cb, k_, 3), cr, k_, 2);
    const int16x8_t g = vsubq_s16(y, vsraq_n_s16(cr, x, 8));
    return {r, g, b};
  }

 private:
  int16x4_t k_ = lanes(103 * 128, 198 * 128, 73, 88);
};

// The level a template argument: the shift is then an immediate the loop makes in one
// instruction, where a member would be loaded from the kernel's object as two halves.
template <int32_t Level>
class ByteBrightnessNeon {
  static constexpr Brightness kRule{Level};

 public:
  void operator()(Rgb8& c) const {
    const YCbCrSums sum = byte_sums(c);
    const uint16x8_t shift = vdupq_n_u16(static_cast<uint16_t>(kRule.shift()));
    const int16x8_t y = vreinterpretq_s16_u16(vsraq_n_u16(shift, sum.y, 8));
    back_(c, y, vshrq_n_s16(sum.cb, 8), vshrq_n_s16(sum.cr, 8));
  }

  // The channels before their clamp (within +-1000), for a next rule that takes them so.
  Wide3 wide(const Rgb8& c) const {
    const YCbCrSums sum = byte_sums(c);
    const uint16x8_t shift = vdupq_n_u16(static_cast<uint16_t>(kRule.shift()));
    const int16x8_t y = vreinterpretq_s16_u16(vsraq_n_u16(shift, sum.y, 8));
    return back_.unclamped(y, vshrq_n_s16(sum.cb, 8), vshrq_n_s16(sum.cr, 8));
  }

 private:
  ChromaToColour back_;
};

// Two rules handing their channels on in 16-bit lanes: First::wide and Last::from_held, which
// leaves out the first's narrowing and the last's widening.
template <class First, class Last>
class Held16 {
 public:
  void operator()(Rgb8& c) const { last_.from_held(c, first_.wide(c)); }

  First first_;
  Last last_;
};

// Shifts within +-60 only, as TemperatureNeon; the level a template argument, as brightness's.
template <int32_t Level>
class ByteTemperatureNeon {
  static constexpr Temperature kRule{Level};
  static_assert(kRule.cb_shift() >= -60 && kRule.cb_shift() <= 60 && kRule.cr_shift() >= -60 &&
                kRule.cr_shift() <= 60);

 public:
  void operator()(Rgb8& c) const {
    const YCbCrSums sum = byte_sums(c);
    back_(c, vreinterpretq_s16_u16(vshrq_n_u16(sum.y, 8)), vsraq_n_s16(cb_shift(), sum.cb, 8),
          vsraq_n_s16(cr_shift(), sum.cr, 8));
  }

  // From channels 0..255 in 16-bit lanes to the channels before their clamp: the sums as
  // ycbcr_sums (adjust/rules_neon.h) makes them, by lane or by immediate as the target's
  // schedule says (schedule::kChainSumsByImmediate).
  Wide3 wide(const Wide3& in) const {
    if constexpr (schedule::kChainSumsByImmediate) {
      const int16x8_t y = vmlaq_n_s16(vmlaq_n_s16(vmulq_n_s16(in.r, 77), in.g, 150), in.b, 29);
      const int16x8_t cb = vmlsq_n_s16(vmlsq_n_s16(vshlq_n_s16(in.b, 7), in.r, 43), in.g, 85);
      const int16x8_t cr = vmlsq_n_s16(vmlsq_n_s16(vshlq_n_s16(in.r, 7), in.g, 107), in.b, 21);
      return back(y, cb, cr);
    }
    int16x8_t y = vmulq_lane_s16(in.r, k_.in1, 0);
    y = vmlaq_lane_s16(y, in.g, k_.in1, 1);
    y = vmlaq_lane_s16(y, in.b, k_.in1, 2);
    int16x8_t cb = vshlq_n_s16(in.b, 7);
    cb = vmlsq_lane_s16(cb, in.r, k_.in1, 3);
    cb = vmlsq_lane_s16(cb, in.g, k_.in2, 0);
    int16x8_t cr = vshlq_n_s16(in.r, 7);
    cr = vmlsq_lane_s16(cr, in.g, k_.in2, 1);
    cr = vmlsq_lane_s16(cr, in.b, k_.in2, 2);
    return back(y, cb, cr);
  }

 private:
  Wide3 back(int16x8_t y, int16x8_t cb, int16x8_t cr) const {
    return back_.unclamped(vreinterpretq_s16_u16(vshrq_n_u16(vreinterpretq_u16_s16(y), 8)),
                           vsraq_n_s16(cb_shift(), cb, 8), vsraq_n_s16(cr_shift(), cr, 8));
  }

  int16x8_t cb_shift() const { return cb_; }
  int16x8_t cr_shift() const { return cr_; }

  int16x8_t cb_ = vdupq_n_s16(static_cast<int16_t>(kRule.cb_shift()));
  int16x8_t cr_ = vdupq_n_s16(static_cast<int16_t>(kRule.cr_shift()));
  YCbCrConstants k_;
  ChromaToColour back_;
};

// Three rules handing their channels on in 16-bit lanes: First::widened, Middle::wide and
// Last::from_wide.
template <class First, class Middle, class Last>
class Through16 {
 public:
  void operator()(Rgb8& c) const { last_.from_wide(c, middle_.wide(first_.widened(c))); }

  First first_;
  Middle middle_;
  Last last_;
};

}  // namespace pfx::neon
