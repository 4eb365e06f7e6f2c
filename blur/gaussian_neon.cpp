// NEON kernel of the Gaussian blur: a line of either pass, with the bits of the portable loop
// (gaussian.cpp); the comments say why the lanes hold the values.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "blur/gaussian.h"
#include "blur/gaussian_walk.h"
#include "blur/kernels.h"
#include "frame/neon.h"

namespace pfx::neon {

namespace {

// ---- Gaussian -----------------------------------------------------------------------------

// The sums of eight outputs over the active taps: the kernel weight of the taps inside the area
// (at most 55), the count of taps present but outside it (at most 9), and each channel's sum of
// weight times value (at most 255 x 55). All fit 16 bits.
struct TapSums {
  uint16x8_t inside, outside, s[3];
};

// The divisions of eight outputs: sum / weight for each channel, with weight = inside + 9 x
// outside (9..81) and the stand-in channels counted 9 x outside times over. Where all eight
// weights are one value, one reciprocal serves them (kBlurReciprocal: (sum x r) >> 22, sums at
// most 255 x 81, products below 2^32); otherwise each output is divided on its own.
inline void divide(const TapSums& t, const uint8_t* const* centre, size_t x, uint8_t* const* out) {
  const uint16x8_t stand_in = vmulq_n_u16(t.outside, 9);
  const uint16x8_t weight = vaddq_u16(t.inside, stand_in);
  const uint16_t first = vgetq_lane_u16(weight, 0);
  const uint16x8_t same = vceqq_u16(weight, vdupq_n_u16(first));
  const uint8x8_t all = vmovn_u16(same);
  if (vget_lane_u64(vreinterpret_u64_u8(all), 0) != ~uint64_t{0}) {
    // Weights differ along the block (an edge of the image or of the area): one by one.
    uint16_t w[8], stand[8], s[3][8];
    vst1q_u16(w, weight);
    vst1q_u16(stand, stand_in);
    for (int32_t c = 0; c < 3; ++c) vst1q_u16(s[c], t.s[c]);
    for (int32_t l = 0; l < 8; ++l) {
      const uint32_t r = kBlurReciprocal[w[l]];
      for (int32_t c = 0; c < 3; ++c) {
        const uint32_t num = s[c][l] + uint32_t{stand[l]} * centre[c][x + static_cast<size_t>(l)];
        out[c][x + static_cast<size_t>(l)] =
            static_cast<uint8_t>((num * r) >> kBlurReciprocalShift);
      }
    }
    return;
  }
  const uint32_t r = kBlurReciprocal[first];
  for (int32_t c = 0; c < 3; ++c) {
    const uint16x8_t num = vmlaq_u16(t.s[c], stand_in, vmovl_u8(vld1_u8(centre[c] + x)));
    const uint32x4_t lo = vmulq_n_u32(vmovl_u16(vget_low_u16(num)), r);
    const uint32x4_t hi = vmulq_n_u32(vmovl_u16(vget_high_u16(num)), r);
    // >> 22 as >> 16 while narrowing, then >> 6 while narrowing again (the quotient is a byte).
    vst1_u8(out[c] + x, vshrn_n_u16(vcombine_u16(vshrn_n_u32(lo, 16), vshrn_n_u32(hi, 16)), 6));
  }
}

}  // namespace

namespace {

// A line's run of active taps (blur/gaussian_walk.h) and their weights.
struct Walk {
  const uint8_t* inside;
  const uint8_t* present;  // null: every tap present (the vertical pass)
  const uint8_t* v[3];
  ptrdiff_t stride;
  int32_t count;
  uint8_t k[kTaps];
};

// The general block: inside flags and presence read for every tap.
inline TapSums sums_of(const Walk& w, size_t x) {
  TapSums t{vdupq_n_u16(0), vdupq_n_u16(0), {vdupq_n_u16(0), vdupq_n_u16(0), vdupq_n_u16(0)}};
  const uint8_t* in = w.inside + x;
  const uint8_t* pr = w.present == nullptr ? nullptr : w.present + x;
  const uint8_t* v0 = w.v[0] + x;
  const uint8_t* v1 = w.v[1] + x;
  const uint8_t* v2 = w.v[2] + x;
  // Kept a loop: unrolled, each tap's pointers become registers of their own, which run out.
#pragma GCC unroll 1
  for (int32_t a = 0; a < w.count; ++a) {
    const uint8x8_t d = vld1_u8(in);
    const uint8x8_t kd = vmul_u8(d, vdup_n_u8(w.k[a]));
    t.inside = vaddw_u8(t.inside, kd);
    const uint8x8_t there = pr == nullptr ? vdup_n_u8(1) : vld1_u8(pr);
    t.outside = vaddw_u8(t.outside, vsub_u8(there, d));
    t.s[0] = vmlal_u8(t.s[0], kd, vld1_u8(v0));
    t.s[1] = vmlal_u8(t.s[1], kd, vld1_u8(v1));
    t.s[2] = vmlal_u8(t.s[2], kd, vld1_u8(v2));
    in += w.stride;
    if (pr != nullptr) pr += w.stride;
    v0 += w.stride;
    v1 += w.stride;
    v2 += w.stride;
  }
  return t;
}

// The block of a line whose every tap is present and inside the area: the weight is the sum of
// the kernel weights, the same for all eight outputs, and no flag needs reading.
inline void clean_block(const Walk& w, size_t x, uint32_t r, uint8_t* const* out) {
  uint16x8_t s0 = vdupq_n_u16(0), s1 = vdupq_n_u16(0), s2 = vdupq_n_u16(0);
  const uint8_t* v0 = w.v[0] + x;
  const uint8_t* v1 = w.v[1] + x;
  const uint8_t* v2 = w.v[2] + x;
#pragma GCC unroll 1
  for (int32_t a = 0; a < w.count; ++a) {
    const uint8x8_t k = vdup_n_u8(w.k[a]);
    s0 = vmlal_u8(s0, k, vld1_u8(v0));
    s1 = vmlal_u8(s1, k, vld1_u8(v1));
    s2 = vmlal_u8(s2, k, vld1_u8(v2));
    v0 += w.stride;
    v1 += w.stride;
    v2 += w.stride;
  }
  const uint16x8_t s[3] = {s0, s1, s2};
  for (int32_t c = 0; c < 3; ++c) {
    const uint32x4_t lo = vmulq_n_u32(vmovl_u16(vget_low_u16(s[c])), r);
    const uint32x4_t hi = vmulq_n_u32(vmovl_u16(vget_high_u16(s[c])), r);
    vst1_u8(out[c] + x, vshrn_n_u16(vcombine_u16(vshrn_n_u32(lo, 16), vshrn_n_u32(hi, 16)), 6));
  }
}

// What the inside flags (0 or 1) of a block's taps say: all 1, all 0 (every present tap outside
// the area, so each output is its centre sample), or some of each.
enum class Flags { kInside, kOutside, kMixed };

inline Flags block_flags(const Walk& w, size_t x) {
  uint8x8_t all, any;
  if (w.stride == 1) {
    // Along a row the taps of the eight outputs are count + 7 consecutive flags: two loads.
    const uint8x8_t a = vld1_u8(w.inside + x);
    const uint8x8_t b = vld1_u8(w.inside + x + static_cast<size_t>(w.count - 1));
    all = vand_u8(a, b);
    any = vorr_u8(a, b);
  } else {
    const uint8_t* in = w.inside + x;
    all = vld1_u8(in);
    any = all;
    for (int32_t a = 1; a < w.count; ++a) {
      in += w.stride;
      const uint8x8_t f = vld1_u8(in);
      all = vand_u8(all, f);
      any = vorr_u8(any, f);
    }
  }
  if (vget_lane_u64(vreinterpret_u64_u8(all), 0) == 0x0101010101010101u) return Flags::kInside;
  return vget_lane_u64(vreinterpret_u64_u8(any), 0) == 0 ? Flags::kOutside : Flags::kMixed;
}

}  // namespace

size_t blur_line(int32_t n, const Taps& taps, const uint8_t* c0, const uint8_t* c1,
                 const uint8_t* c2, uint8_t* o0, uint8_t* o1, uint8_t* o2, bool clean) {
  if (n <= 0) return 0;
  Walk w{};
  const int32_t first = walk_taps(taps, w);
  if (first < 0) return 0;
  const int32_t count = w.count;
  uint32_t total = 0;
  for (int32_t a = 0; a < count; ++a) {
    w.k[a] = static_cast<uint8_t>(taps.k[first + a]);
    total += w.k[a];
  }
  // Blocks whose taps all lie within the line, on a clean line (every sample inside the area);
  // along a row the taps reach from first - 4 to first + count - 5 columns off the output.
  const ptrdiff_t reach_left = w.stride == 1 ? 4 - first : 0;
  const ptrdiff_t reach_right = w.stride == 1 ? first + count - 5 : 0;
  const uint32_t r = kBlurReciprocal[total];
  const uint8_t* const centre[3] = {c0, c1, c2};
  uint8_t* const out[3] = {o0, o1, o2};
  const size_t m = static_cast<size_t>(n) & ~size_t{7};
  if (clean) {
    // A line of its own loop: testing the flags beside it costs the clean blocks registers.
    for (size_t x = 0; x < m; x += 8) {
      const ptrdiff_t lo = static_cast<ptrdiff_t>(x) - reach_left;
      const ptrdiff_t hi = static_cast<ptrdiff_t>(x) + 7 + reach_right;
      if (lo >= 0 && hi < n) {
        clean_block(w, x, r, out);
      } else {
        divide(sums_of(w, x), centre, x, out);
      }
    }
    return m;
  }
  // Lines through the area's edge: most blocks still lie wholly inside or outside it.
  for (size_t x = 0; x < m; x += 8) {
    const ptrdiff_t lo = static_cast<ptrdiff_t>(x) - reach_left;
    const ptrdiff_t hi = static_cast<ptrdiff_t>(x) + 7 + reach_right;
    const Flags f = block_flags(w, x);
    if (f == Flags::kInside && lo >= 0 && hi < n) {
      clean_block(w, x, r, out);
    } else if (f == Flags::kOutside) {
      for (int32_t c = 0; c < 3; ++c) vst1_u8(out[c] + x, vld1_u8(centre[c] + x));
    } else {
      divide(sums_of(w, x), centre, x, out);
    }
  }
  return m;
}

}  // namespace pfx::neon

#endif
