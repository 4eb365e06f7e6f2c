// Products of 16-bit halves of words, as the 32-bit ARM core has them from ARMv6 on, NEON or
// not: each multiply picks the bottom or the top half of either operand and may add a word, in
// one instruction (smulbb .. smlatt, smuad). Two constants then share one register, and a
// channel that lies in the top half of a sum scaled by 2^16 is multiplied again without a shift.
// Elsewhere the same results come from plain code.
#pragma once

#include <cstdint>

#include "adjust/saturation.h"
#include "frame/pixel.h"

#if defined(__ARM_FEATURE_DSP)
#include <arm_acle.h>
#endif

namespace pfx::halves {

constexpr int32_t bottom(uint32_t x) { return static_cast<int16_t>(x & 0xFFFFu); }
constexpr int32_t top(uint32_t x) { return static_cast<int16_t>(x >> 16); }

// Two signed 16-bit constants in one word.
constexpr uint32_t pair(int32_t low, int32_t high) {
  return (static_cast<uint32_t>(low) & 0xFFFFu) | (static_cast<uint32_t>(high) << 16);
}

// a's half times b's half, plus acc (the sums here stay far inside 32 bits).
template <bool TopA, bool TopB>
inline int32_t mla(uint32_t a, uint32_t b, int32_t acc) {
#if defined(__ARM_FEATURE_DSP)
  const auto sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
  if constexpr (TopA && TopB) return __smlatt(sa, sb, acc);
  if constexpr (TopA && !TopB) return __smlatb(sa, sb, acc);
  if constexpr (!TopA && TopB) return __smlabt(sa, sb, acc);
  if constexpr (!TopA && !TopB) return __smlabb(sa, sb, acc);
#else
  return wrap_add(wrap_mul(TopA ? top(a) : bottom(a), TopB ? top(b) : bottom(b)), acc);
#endif
}
template <bool TopA, bool TopB>
inline int32_t mul(uint32_t a, uint32_t b) {
  return (TopA ? top(a) : bottom(a)) * (TopB ? top(b) : bottom(b));
}

// Both halves' products summed.
inline int32_t dual(uint32_t a, uint32_t b) {
#if defined(__ARM_FEATURE_DSP)
  return __smuad(static_cast<int32_t>(a), static_cast<int32_t>(b));
#else
  return bottom(a) * bottom(b) + top(a) * top(b);
#endif
}

// Blue in the bottom half and red in the top one, from a pixel.
inline uint32_t blue_red(uint32_t p) {
#if defined(__ARM_FEATURE_DSP)
  return __uxtb16(p);
#else
  return p & 0x00FF00FFu;
#endif
}

// Three channels' sums, each channel a fixed shift of its sum (the top half where the shift is
// 16).
struct Sums3 {
  uint32_t r, g, b;
};

// Saturation below the middle (see looks/preset_chains.cpp) with each sum scaled by 2^Scale, so
// that (grey + s c) >> 10 is the sum shifted by 10 + Scale, exactly (the sums stay below 2^24);
// with Scale 6 the channel is the sum's top half. The scaled strength must fit a signed half.
template <int32_t Level, int32_t Scale>
class Desaturation {
 public:
  static constexpr Saturation kRule{Level};
  static_assert(kRule.strength() <= 1024 && (kRule.strength() << Scale) < 32768);
  static constexpr int32_t kShift = 10 + Scale;
  // Blue's and red's weights; green's weight and the strength.
  static constexpr uint32_t kBlueRed =
      pair(kRule.blue_weight() << Scale, kRule.red_weight() << Scale);
  static constexpr uint32_t kGreenStrength =
      pair(kRule.green_weight() << Scale, kRule.strength() << Scale);

  // From blue and red in halves of one word and green.
  Sums3 operator()(uint32_t blue_red, int32_t g) const {
    const auto gw = static_cast<uint32_t>(g);
    const int32_t grey = mla<false, false>(gw, gs_, dual(blue_red, br_));
    return {static_cast<uint32_t>(mla<true, true>(blue_red, gs_, grey)),
            static_cast<uint32_t>(mla<false, true>(gw, gs_, grey)),
            static_cast<uint32_t>(mla<false, true>(blue_red, gs_, grey))};
  }

  // From three channels.
  Sums3 operator()(Rgb c) const {
    const auto r = static_cast<uint32_t>(c.r), g = static_cast<uint32_t>(c.g),
               b = static_cast<uint32_t>(c.b);
    const int32_t grey =
        mla<false, false>(b, br_, mla<false, true>(r, br_, mul<false, false>(g, gs_)));
    return {static_cast<uint32_t>(mla<false, true>(r, gs_, grey)),
            static_cast<uint32_t>(mla<false, true>(g, gs_, grey)),
            static_cast<uint32_t>(mla<false, true>(b, gs_, grey))};
  }

 private:
  // Members, not the constants themselves: GCC then keeps them in registers where it can.
  uint32_t br_ = kBlueRed;
  uint32_t gs_ = kGreenStrength;
};

// The sums of the YCbCr conversion (adjust/ycbcr.h) before their shift: luma (0..65280) and the
// two chroma sums, from channels in the bottom halves of words or in the top halves.
struct Sums {
  int32_t y, cr, cb;
};

class YccSums {
 public:
  // The nine weights in four words (128 serves both chroma sums).
  static constexpr uint32_t kA = pair(77, 150);    // luma: red, green
  static constexpr uint32_t kB = pair(-21, 29);    // red's chroma: blue; luma: blue
  static constexpr uint32_t kC = pair(-107, 128);  // red's chroma: green; chroma: own channel
  static constexpr uint32_t kD = pair(-43, -85);   // blue's chroma: red, green

  template <bool Top>
  Sums of(uint32_t r, uint32_t g, uint32_t b) const {
    return {mla<Top, true>(b, b_, mla<Top, true>(g, a_, mul<Top, false>(r, a_))),
            mla<Top, true>(r, c_, mla<Top, false>(g, c_, mul<Top, false>(b, b_))),
            mla<Top, true>(b, c_, mla<Top, true>(g, d_, mul<Top, false>(r, d_)))};
  }
  Sums operator()(Rgb c) const {
    return of<false>(static_cast<uint32_t>(c.r), static_cast<uint32_t>(c.g),
                     static_cast<uint32_t>(c.b));
  }
  // From channels in the top halves.
  Sums operator()(Sums3 c) const { return of<true>(c.r, c.g, c.b); }

 private:
  uint32_t a_ = kA, b_ = kB, c_ = kC, d_ = kD;
};

}  // namespace pfx::halves
