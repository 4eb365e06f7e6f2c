// The adjustments' rules on a block of pixels in AVX2 or AVX-512 vectors (V: __m256i or __m512i,
// frame/x86_lanes.h), for the looks that chain them. Each is made from its portable rule and
// gives the same channels for every input; the comment on each says why its intermediate values
// fit the lanes they are kept in. The constructors take plain numbers (the portable rules'
// accessors, worked out at compile time by the caller), so that nothing of the portable rules is
// compiled here.
#pragma once

#include <cstdint>

#include "frame/x86_lanes.h"

namespace pfx::x86 {

// ---- YCbCr ------------------------------------------------------------------------------------

// The sums 77r + 150g + 29b (0..65280, unsigned) and 128b - 43r - 85g, 128r - 107g - 21b
// (-32640..32640) of the conversion fit 16-bit lanes. They are made from the channel pairs (r, g)
// and (g, b) as the two bytes of a lane, each pair's two products and their sum in one
// multiply-and-add of bytes: 150g split as 51g + 99g keeps each pair's weights at most 128 in
// all, so no pair's sum reaches the instruction's hold at 32767.
template <class V>
struct YCbCrSums {
  V y, cb, cr;
};

// Two byte weights (-128..255 each) of a pair, low byte first, in every 16-bit lane.
template <class V>
inline V byte_pair(int32_t low, int32_t high) {
  return splat16<V>(static_cast<int32_t>((static_cast<uint32_t>(high) & 0xFFu) << 8 |
                                         (static_cast<uint32_t>(low) & 0xFFu)));
}

template <class V>
inline YCbCrSums<V> ycbcr_sums(const Planes<V>& c) {
  const V rg = or_(c.r, slli16<8>(c.g)), gb = or_(c.g, slli16<8>(c.b));
  const V y = add16(maddubs16(rg, byte_pair<V>(77, 51)), maddubs16(gb, byte_pair<V>(99, 29)));
  const V cb = add16(maddubs16(rg, byte_pair<V>(-43, -85)), slli16<7>(c.b));
  const V cr = add16(maddubs16(gb, byte_pair<V>(-107, -21)), slli16<7>(c.r));
  return {y, cb, cr};
}

// Back to colour, clamped to 0..255, with the products by 359, 183 and 454 split at a multiple of
// 256 as in the NEON rules (adjust/rules_neon.h): (359 cr) >> 8 = cr + ((103 cr) >> 8),
// y - ((88 cb + 183 cr) >> 8) = y - cr + ((255 - 88 cb + 73 cr) >> 8), (454 cb) >> 8 =
// 2 cb + ((-58 cb) >> 8). Exact while |cb| and |cr| stay within 188 and |y| within 10300.
// SmallChroma: |cb| is at most 128 (the round trip's own chroma), where (454 cb) >> 8 =
// cb + ((198 cb) >> 8) saves the doubling. Floor false: the caller knows no channel falls below
// 0, and only the top is held.
template <bool Floor = true, bool SmallChroma = false, class V>
inline void from_ycbcr(Planes<V>& c, V y, V cb, V cr) {
  const V r = add16(add16(y, cr), srai16<8>(mullo16(cr, splat16<V>(103))));
  const V x =
      sub16(add16(splat16<V>(255), mullo16(cr, splat16<V>(73))), mullo16(cb, splat16<V>(88)));
  const V g = add16(sub16(y, cr), srai16<8>(x));
  V b;
  if constexpr (SmallChroma) {
    b = add16(add16(y, cb), srai16<8>(mullo16(cb, splat16<V>(198))));
  } else {
    b = add16(add16(y, slli16<1>(cb)), srai16<8>(mullo16(cb, splat16<V>(-58))));
  }
  if constexpr (Floor) {
    c = {clamped(r), clamped(g), clamped(b)};
  } else {
    const V top = splat16<V>(255);
    c = {min16(r, top), min16(g, top), min16(b, top)};
  }
}

// ---- The rules --------------------------------------------------------------------------------

// Brightness: luma moved by shift (|shift| <= 10000), chroma kept. Floor false where the shift
// lifts every channel above 0.
template <class V, bool Floor = true>
class BrightnessX86 {
 public:
  explicit BrightnessX86(int32_t shift) : shift_(splat16<V>(shift)) {}

  void operator()(Planes<V>& c) const {
    const YCbCrSums<V> s = ycbcr_sums(c);
    from_ycbcr<Floor, true>(c, add16(srli16<8>(s.y), shift_), srai16<8>(s.cb), srai16<8>(s.cr));
  }

 private:
  V shift_;
};

// Temperature: chroma moved by its shifts, luma kept; for shifts within +-60 (which keep the
// moved chroma within 188), as TemperatureNeon.
template <class V>
class TemperatureX86 {
 public:
  TemperatureX86(int32_t cb_shift, int32_t cr_shift)
      : cb_(splat16<V>(cb_shift)), cr_(splat16<V>(cr_shift)) {}

  void operator()(Planes<V>& c) const {
    const YCbCrSums<V> s = ycbcr_sums(c);
    from_ycbcr(c, srli16<8>(s.y), add16(srai16<8>(s.cb), cb_), add16(srai16<8>(s.cr), cr_));
  }

 private:
  V cb_, cr_;
};

constexpr bool temperature_fits(int32_t cb_shift, int32_t cr_shift) {
  return cb_shift >= -60 && cb_shift <= 60 && cr_shift >= -60 && cr_shift <= 60;
}

// Saturation: (grey + s c) >> 10 per channel, held to 0..255. The weights (|w| <= 1024) and the
// strength (s <= 2048) fit 16 bits, the sums (below 2^20 in size) are made in 32-bit lanes by
// multiply-and-add of channel pairs: (r, g) by the red and green weights, (b, c) by the blue
// weight and the strength. Below the middle (Held false: s <= 1024, the weights and strength
// summing to at most 1024) the sum never leaves 0..255 and the hold is left out.
template <class V, bool Held = true>
class SaturationX86 {
 public:
  SaturationX86(int32_t red_weight, int32_t green_weight, int32_t blue_weight, int32_t strength)
      : rg_(pair(red_weight, green_weight)), bs_(pair(blue_weight, strength)) {}

  void operator()(Planes<V>& c) const {
    const V grey_lo = madd16(unpacklo16(c.r, c.g), rg_);
    const V grey_hi = madd16(unpackhi16(c.r, c.g), rg_);
    c = {channel(c.b, c.r, grey_lo, grey_hi), channel(c.b, c.g, grey_lo, grey_hi),
         channel(c.b, c.b, grey_lo, grey_hi)};
  }

 private:
  static V pair(int32_t low, int32_t high) {
    return splat32<V>(static_cast<int32_t>((static_cast<uint32_t>(high) << 16) |
                                           (static_cast<uint32_t>(low) & 0xFFFFu)));
  }

  // The 32-bit sums come back to 16-bit lanes in their order by the saturating pack, whose hold
  // at +-32767 keeps them on the same side of 0..255.
  V channel(V b, V c, V grey_lo, V grey_hi) const {
    const V lo = add32(grey_lo, madd16(unpacklo16(b, c), bs_));
    const V hi = add32(grey_hi, madd16(unpackhi16(b, c), bs_));
    const V v = packs32(srai32<10>(lo), srai32<10>(hi));
    if constexpr (Held) {
      return clamped(v);
    } else {
      return v;
    }
  }

  V rg_, bs_;
};

// Saturation below the middle (as SaturationX86 unheld) without moving lanes: with each weight k
// split as 4 (k >> 2) + (k & 3), the sum is 4 A + B, A = sum of (k >> 2) c and B = sum of
// (k & 3) c, and its quotient by 1024 is (A + (B >> 2)) >> 8. The weights and strength sum to at
// most 1024, so A stays below 65536, and the sum stays below 1024 * 256, so A + (B >> 2) does
// too: both fit unsigned 16-bit lanes. The small parts (0..3, template arguments) are adds
// where they can be.
template <class V, int LowRed, int LowGreen, int LowBlue, int LowStrength>
class SaturationSplitX86 {
 public:
  SaturationSplitX86(int32_t red, int32_t green, int32_t blue, int32_t strength)
      : r_(splat16<V>(red)),
        g_(splat16<V>(green)),
        b_(splat16<V>(blue)),
        s_(splat16<V>(strength)) {}

  void operator()(Planes<V>& c) const {
    const V high = add16(add16(mullo16(c.r, r_), mullo16(c.g, g_)), mullo16(c.b, b_));
    const V low = add16(add16(times<LowRed>(c.r), times<LowGreen>(c.g)), times<LowBlue>(c.b));
    c = {channel(c.r, high, low), channel(c.g, high, low), channel(c.b, high, low)};
  }

 private:
  template <int K>
  static V times(V v) {
    static_assert(K >= 0 && K <= 3);
    if constexpr (K == 0) {
      return V{};
    } else if constexpr (K == 1) {
      return v;
    } else if constexpr (K == 2) {
      return add16(v, v);
    } else {
      return add16(add16(v, v), v);
    }
  }

  V channel(V c, V high, V low) const {
    const V a = add16(high, mullo16(c, s_));
    const V b = add16(low, times<LowStrength>(c));
    return srli16<8>(add16(a, srli16<2>(b)));
  }

  V r_, g_, b_, s_;
};

// Contrast, per channel, for any step count d (|d| <= 1000): with a = |c - 128|, the step
// ((a + 9) * 205) >> 11 (at most 13; the product at most 28085) and m = a + d step (|m| <= 13128)
// all fit 16-bit lanes. The new distance, m held to 0..128 below the middle and 0..127 above it,
// takes the sign of c - 128 (c = 128 has m = 0).
template <class V>
class ContrastX86 {
 public:
  explicit ContrastX86(int32_t steps) : d_(splat16<V>(steps)) {}

  void operator()(Planes<V>& c) const { c = {channel(c.r), channel(c.g), channel(c.b)}; }

 private:
  V channel(V v) const {
    const V mid = splat16<V>(128);
    const V u = sub16(v, mid);
    const V a = abs16(u);
    const V step = srli16<11>(mullo16(add16(a, splat16<V>(9)), splat16<V>(205)));
    const V m = max16(add16(a, mullo16(step, d_)), V{});
    // 127 above the middle, 128 below it (the compare gives -1 there).
    const V limit = sub16(splat16<V>(127), cmpgt16(mid, v));
    return add16(mid, negate_where_negative(min16(m, limit), u));
  }

  V d_;
};

// Exposure, per channel: (c F + 2^15) >> 16 held to 255, F the 16.16 factor (below 2^24). With
// F = 2^16 h + l: c h (below 2^16) plus the top half of c l, plus 1 where the low half of c l has
// its top bit (the rounding's carry), in saturating 16-bit lanes: a true value of 256 or more
// stays 256 or more and is held to 255.
template <class V>
class ExposureX86 {
 public:
  explicit ExposureX86(uint32_t factor)
      : high_(splat16<V>(static_cast<int32_t>(factor >> 16))),
        low_(splat16<V>(static_cast<int32_t>(factor & 0xFFFFu))) {}

  void operator()(Planes<V>& c) const { c = {channel(c.r), channel(c.g), channel(c.b)}; }

 private:
  V channel(V v) const {
    const V whole = mullo16(v, high_);
    const V top = mulhiu16(v, low_);
    const V carry = srli16<15>(mullo16(v, low_));
    return minu16(addsu16(addsu16(whole, top), carry), splat16<V>(255));
  }

  V high_, low_;
};

// Faded colour, per channel: (slope c + offset) / 25500 held to 255, the sum below 2^23 (slope at
// most 25500). The sum is made in 32-bit lanes from the 16-bit halves of slope c; the quotient is
// (x M) >> 37 with M = 5389763 (frame/divide.h), from the 64-bit products of the even and of the
// odd lanes: the even ones shifted by 37, the odd ones by 5, which leaves their quotient in the
// upper word of their 64 bits, where the blend takes it.
template <class V>
class FadeX86 {
 public:
  FadeX86(const int32_t (&slopes)[3], const int32_t (&offsets)[3])
      : slopes_{splat16<V>(slopes[0]), splat16<V>(slopes[1]), splat16<V>(slopes[2])},
        offsets_{splat32<V>(offsets[0]), splat32<V>(offsets[1]), splat32<V>(offsets[2])} {}

  void operator()(Planes<V>& c) const { c = {channel(c.r, 0), channel(c.g, 1), channel(c.b, 2)}; }

 private:
  static V quotient(V x) {
    const V m = splat32<V>(5389763);
    return even_odd32(srli64<37>(mulu32(x, m)), srli64<5>(mulu32(srli64<32>(x), m)));
  }

  V channel(V v, int k) const {
    const V low = mullo16(v, slopes_[k]);
    const V high = mulhiu16(v, slopes_[k]);
    const V x_lo = add32(unpacklo16(low, high), offsets_[k]);
    const V x_hi = add32(unpackhi16(low, high), offsets_[k]);
    return minu16(packus32(quotient(x_lo), quotient(x_hi)), splat16<V>(255));
  }

  V slopes_[3], offsets_[3];
};

// Channel gains: each channel plus its offset (-255..255), held to 0..255.
template <class V>
class GainsX86 {
 public:
  GainsX86(int32_t red, int32_t green, int32_t blue)
      : d_{splat16<V>(red), splat16<V>(green), splat16<V>(blue)} {}

  void operator()(Planes<V>& c) const {
    c = {clamped(add16(c.r, d_[0])), clamped(add16(c.g, d_[1])), clamped(add16(c.b, d_[2]))};
  }

 private:
  V d_[3];
};

// Greyscale: the channel mean m = sum / 3 (sum <= 765) by the top half of sum * 21846, which
// exceeds sum / 3 by sum / 98304, less than a third, so the floor is the same; then
// (m gain) >> 16 with gain = 2^16 h + l (h <= 255): m h + ((m l) >> 16), at most 65025 + 254,
// which fits an unsigned 16-bit lane, held to 255.
template <class V>
class GreyscaleX86 {
 public:
  explicit GreyscaleX86(uint32_t gain)
      : high_(splat16<V>(static_cast<int32_t>(gain >> 16))),
        low_(splat16<V>(static_cast<int32_t>(gain & 0xFFFFu))) {}

  void operator()(Planes<V>& c) const {
    const V mean = mulhiu16(add16(add16(c.r, c.g), c.b), splat16<V>(21846));
    const V v = minu16(add16(mullo16(mean, high_), mulhiu16(mean, low_)), splat16<V>(255));
    c = {v, v, v};
  }

 private:
  V high_, low_;
};

}  // namespace pfx::x86
