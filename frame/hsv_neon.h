// The HSV conversion of frame/hsv.h on eight pixels at a time in NEON, for the kernels of hue,
// soft glow and their kin. Each step gives the portable conversion's numbers for every colour;
// the reciprocal tables become a division (AArch64) or an estimate made exact by one
// multiply-and-correct step (ARMv7, which has no vector division). NEON builds only.
#pragma once

#if !defined(__ARM_NEON)
#error "frame/hsv_neon.h is for NEON builds"
#endif

#include <arm_neon.h>

#include <cstdint>

#include "frame/neon.h"
#include "frame/schedule.h"

namespace pfx::neon {

// floor(65536 / i) in each lane, for i in 1..255 (the lanes of i = 0 get some value, which the
// callers multiply by a zero difference).
[[gnu::always_inline]] inline uint32x4_t reciprocal(uint32x4_t i) {
#ifdef __aarch64__
  // A correctly rounded quotient truncates to the floor (frame/hsv.h, divided_reciprocal).
  return vcvtq_u32_f32(vdivq_f32(vdupq_n_f32(65536.0f), vcvtq_f32_u32(i)));
#else
  // The estimate and two Newton steps, scaled by 65536 and truncated. After the second the
  // quotient is off by a few roundings of a float (a relative 2^-22, under 2^-6 / i once scaled),
  // well inside the 1 / i that separates 65536 / i from the whole numbers around it; for i a power
  // of two the steps reach 1 / i exactly (the estimate of 1 is 511 / 512, the steps' products
  // exact, fused or not). tests/hsv_test.cpp runs every i through it.
  const float32x4_t x = vcvtq_f32_u32(i);
  float32x4_t e = vrecpeq_f32(x);
  e = vmulq_f32(e, vrecpsq_f32(x, e));
  e = vmulq_f32(e, vrecpsq_f32(x, e));
  return vcvtq_n_u32_f32(e, 16);
#endif
}

// The conversions' factors 60 and 1092 (65536 / 60), as one register of multipliers by lane.
[[gnu::always_inline]] inline int16x4_t factors() { return constants(60, 1092, 0, 0); }

// One block's colours in HSV, in the forms the way back wants them: the hue in whole degrees
// but not yet brought into 0..359 (see wrapped), the saturation s (16.16, 0..65536) as s >> 4 and
// as s held to 65535, which gives the same channels as 65536 for values up to 255 (see to_rgb), and
// the value.
struct Hsv8 {
  int16x8_t h;
  uint16x8_t s4, s16;
  uint8x8_t v;
};

// The first steps of both round trips: the largest channel, the spread d = max - min (in 16 and
// 32-bit lanes) and s = floor(65536 / max) d as s >> 4 (at most 4096) and held to 65535.
struct Spread8 {
  uint8x8_t mx;
  uint16x8_t d16;
  uint32x4_t d_lo, d_hi;
  uint16x8_t s4, s16;
};
[[gnu::always_inline]] inline Spread8 spread_of(const Rgb8& c) {
  const uint8x8_t mx = vmax_u8(vmax_u8(c.r, c.g), c.b);
  const uint16x8_t d16 = vsubl_u8(mx, vmin_u8(vmin_u8(c.r, c.g), c.b)), mx16 = vmovl_u8(mx);
  const uint32x4_t d_lo = vmovl_u16(vget_low_u16(d16)), d_hi = vmovl_u16(vget_high_u16(d16));
  const uint32x4_t s_lo = vmulq_u32(reciprocal(vmovl_u16(vget_low_u16(mx16))), d_lo);
  const uint32x4_t s_hi = vmulq_u32(reciprocal(vmovl_u16(vget_high_u16(mx16))), d_hi);
  return {mx,
          d16,
          d_lo,
          d_hi,
          vcombine_u16(vshrn_n_u32(s_lo, 4), vshrn_n_u32(s_hi, 4)),
          vcombine_u16(vqmovn_u32(s_lo), vqmovn_u32(s_hi))};
}

// s = floor(65536 / max) (max - min); the hue from the largest channel (ties to red, then
// green) as fixtoi(sector start + 60 floor(65536 / d) difference), -60..360. The portable
// conversion adds 360 below zero and its callers bring 360 back to 0: wrapped does both.
[[gnu::always_inline]] inline Hsv8 to_hsv(const Rgb8& c) {
  const auto [mx, d16, d_lo, d_hi, s4, s16] = spread_of(c);

  // The difference and sector start of the largest channel: red (g - b, 0), green (b - r, 120),
  // blue (r - g, 240).
  const uint8x8_t red = vceq_u8(c.r, mx), green = vceq_u8(c.g, mx);
  const uint8x8_t a = vbsl_u8(red, c.g, vbsl_u8(green, c.b, c.r));
  const uint8x8_t b = vbsl_u8(red, c.b, vbsl_u8(green, c.r, c.g));
  // 60 (a - b) fits 16 signed bits; the products with the reciprocal of d (at most 65536 |d|)
  // fit 32.
  const int16x8_t diff = vmulq_lane_s16(vreinterpretq_s16_u16(vsubl_u8(a, b)), factors(), 0);
  const int32x4_t y_lo =
      vmulq_s32(vreinterpretq_s32_u32(reciprocal(d_lo)), vmovl_s16(vget_low_s16(diff)));
  const int32x4_t y_hi =
      vmulq_s32(vreinterpretq_s32_u32(reciprocal(d_hi)), vmovl_s16(vget_high_s16(diff)));
  // fixtoi of start * 65536 + y is start + fixtoi(y), the rounding shift.
  const int16x8_t turned = vcombine_s16(vrshrn_n_s32(y_lo, 16), vrshrn_n_s32(y_hi, 16));
  const uint8x8_t third = vdup_n_u8(120);
  const uint8x8_t start = vbic_u8(vadd_u8(third, vbic_u8(third, green)), red);
  const int16x8_t h = vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(turned), start));
  return {h, s4, s16, mx};
}

// A hue of -240..540 brought into 0..359 by one correction each way: the portable conversion's
// 360 added below zero, its 360 taken as 0, and a turn of up to half a circle either way.
[[gnu::always_inline]] inline int16x8_t wrapped(int16x8_t h) {
  const int16x8_t full = vdupq_n_s16(360);
  h = vaddq_s16(h, vandq_s16(vshrq_n_s16(h, 15), full));
  return vsubq_s16(h, vandq_s16(vreinterpretq_s16_u16(vcgeq_s16(h, full)), full));
}

// Hides a constant from the compiler where the target has the registers to keep it
// (schedule::kNeonConstantsHeld): made once before a loop, it then stays in its register, where
// GCC would make or load it again in every block.
template <class T>
[[gnu::always_inline]] inline T held(T value) {
  if constexpr (schedule::kNeonConstantsHeld) asm("" : "+w"(value));
  return value;
}

// The tables of picked: per sector (0..5) 8 k for the candidate k each channel takes, and the lane.
struct PickTables {
  uint8x8_t red, green, blue, lane;
  PickTables()
      // Sectors 0..5: red v q p p t v, green t v v q p p, blue p p t v v q.
      : red(held(vcreate_u8(0x0000000810100800u))),
        green(held(vcreate_u8(0x0000101008000008u))),
        blue(held(vcreate_u8(0x0000080000081010u))),
        lane(held(vcreate_u8(0x0706050403020100u))) {}
};

// Each channel of a block the one of the candidates v, x (q or t) and p its sector (0..5) names:
// channel byte j of candidate k is byte 8 k + j of the three, and each sector's choice per
// channel comes from a table of 8 k.
[[gnu::always_inline]] inline Rgb8 picked(const uint8x8x3_t& candidates, uint8x8_t sector,
                                          const PickTables& t) {
  auto index = [&](uint8x8_t table) { return vadd_u8(vtbl1_u8(table, sector), t.lane); };
#ifdef __aarch64__
  // The three candidates as one table of two q registers, made once for the three lookups.
  const uint8x16x2_t c{{vcombine_u8(candidates.val[0], candidates.val[1]),
                        vcombine_u8(candidates.val[2], candidates.val[2])}};
  return {vqtbl2_u8(c, index(t.red)), vqtbl2_u8(c, index(t.green)), vqtbl2_u8(c, index(t.blue))};
#else
  return {vtbl3_u8(candidates, index(t.red)), vtbl3_u8(candidates, index(t.green)),
          vtbl3_u8(candidates, index(t.blue))};
#endif
}

// Back to colour for hues 0..359: the sector and fraction of 1092 h, then p, q and t, each
// fixtoi(v (65536 - k)) = v - ((v k + 32767) >> 16) for its k, and each channel the one of v,
// q, p and t its sector names (frame/hsv.h). A grey (s = 0) gets v in every channel, as the
// portable conversion's own test for it gives.
[[gnu::always_inline]] inline Rgb8 to_rgb(const Hsv8& hsv) {
  const uint16x8_t h = vreinterpretq_u16_s16(hsv.h);
  const uint16x4_t sixtieth = vreinterpret_u16_s16(factors());
  const uint32x4_t x_lo = vmull_lane_u16(vget_low_u16(h), sixtieth, 1);
  const uint32x4_t x_hi = vmull_lane_u16(vget_high_u16(h), sixtieth, 1);
  const uint16x8_t sector16 = vcombine_u16(vshrn_n_u32(x_lo, 16), vshrn_n_u32(x_hi, 16));
  const uint16x8_t f = vcombine_u16(vmovn_u32(x_lo), vmovn_u32(x_hi));
  // q takes f >> 4 and serves the odd sectors only, t takes (65536 - f) >> 4 (which is
  // 4096 - ceil(f / 16)) and serves the even ones: each pixel needs one of them, x.
  const uint16x8_t f4 = vshrq_n_u16(f, 4);
  const uint16x8_t g4 = vaddq_u16(vsubq_u16(vdupq_n_u16(4096), f4), vtstq_u16(f, vdupq_n_u16(15)));
  const uint16x8_t w4 = vbslq_u16(vtstq_u16(sector16, vdupq_n_u16(1)), f4, g4);
  // (s >> 4) w4 >> 8 reaches 65536 only for t with f = 0 and s = 65536; held to 65535, it gives
  // the same channel.
  const uint16x8_t kx =
      vcombine_u16(vqshrn_n_u32(vmull_u16(vget_low_u16(hsv.s4), vget_low_u16(w4)), 8),
                   vqshrn_n_u32(vmull_u16(vget_high_u16(hsv.s4), vget_high_u16(w4)), 8));
  const uint16x8_t v16 = vmovl_u8(hsv.v);
  const uint16x4_t v_lo = vget_low_u16(v16), v_hi = vget_high_u16(v16);
  const uint32x4_t half = vdupq_n_u32(32767);
  auto scaled = [&](uint16x8_t k) {
    const uint16x8_t cut = vcombine_u16(vaddhn_u32(vmull_u16(v_lo, vget_low_u16(k)), half),
                                        vaddhn_u32(vmull_u16(v_hi, vget_high_u16(k)), half));
    return vsub_u8(hsv.v, vmovn_u16(cut));
  };
  // Candidates in the order v, x, p: channel byte j of candidate k is byte 8 k + j of the three
  // registers, and each sector's choice per channel comes from a table of 8 k.
  const uint8x8x3_t candidates{{hsv.v, scaled(kx), scaled(hsv.s16)}};
  const uint8x8_t sector = vmovn_u16(sector16);
  const uint8x8_t lane = vcreate_u8(0x0706050403020100u);
  // Sectors 0..5: red v q p p t v, green t v v q p p, blue p p t v v q.
  const uint8x8_t red_pick = vcreate_u8(0x0000000810100800u);
  const uint8x8_t green_pick = vcreate_u8(0x0000101008000008u);
  const uint8x8_t blue_pick = vcreate_u8(0x0000080000081010u);
  return {vtbl3_u8(candidates, vadd_u8(vtbl1_u8(red_pick, sector), lane)),
          vtbl3_u8(candidates, vadd_u8(vtbl1_u8(green_pick, sector), lane)),
          vtbl3_u8(candidates, vadd_u8(vtbl1_u8(blue_pick, sector), lane))};
}

// The round trip of to_hsv and to_rgb with the value replaced by new_value(value), for soft
// glow: the same channels for every colour and every new value, with the way back taking what it
// can from the way there and every step but the reciprocals in 16-bit lanes.
struct RevalueConstants {
  int16x4_t k = held(constants(30, 546, 1092, 360));
  uint16x8_t one = held(vdupq_n_u16(1)), two = held(vdupq_n_u16(2));
  uint8x8_t third = held(vdup_n_u8(120));
  uint32x4_t half = held(vdupq_n_u32(32767));
  PickTables picks;
};

template <class NewValue>
[[gnu::always_inline]] inline Rgb8 revalued(const Rgb8& c, const NewValue& new_value,
                                            const RevalueConstants& kc) {
  const auto [mx, d16, d_lo, d_hi, s4, s16] = spread_of(c);

  // The hue: the sector start of the largest channel plus fixtoi(60 floor(65536 / d) e), e the
  // difference of the other two, which is (2 (30 e) r + 32768) >> 16, the rounding doubling
  // multiply-high of 30 e by the reciprocal r. r held to 32767 gives the same for d = 2 (the
  // product's 60 e stays far from a half) and half of it for d = 1 (30 e for 60 e), which is
  // doubled by a shift of 2 - d held to 0 (for d = 0, e and the hue are 0).
  const uint8x8_t red = vceq_u8(c.r, mx), green = vceq_u8(c.g, mx);
  const uint8x8_t a = vbsl_u8(red, c.g, vbsl_u8(green, c.b, c.r));
  const uint8x8_t b = vbsl_u8(red, c.b, vbsl_u8(green, c.r, c.g));
  const int16x8_t r = vcombine_s16(vqmovn_s32(vreinterpretq_s32_u32(reciprocal(d_lo))),
                                   vqmovn_s32(vreinterpretq_s32_u32(reciprocal(d_hi))));
  const int16x4_t k = kc.k;
  int16x8_t y = vqrdmulhq_s16(vmulq_lane_s16(vreinterpretq_s16_u16(vsubl_u8(a, b)), k, 0), r);
  y = vshlq_s16(y, vreinterpretq_s16_u16(vqsubq_u16(kc.two, d16)));
  const uint8x8_t start = vbic_u8(vadd_u8(kc.third, vbic_u8(kc.third, green)), red);
  int16x8_t h = vreinterpretq_s16_u16(vaddw_u8(vreinterpretq_u16_s16(y), start));
  // Below zero only for red: 360 added.
  h = vmlsq_lane_s16(h, vshrq_n_s16(h, 15), k, 3);

  // Back: the sector (1092 h) >> 16 as the doubling multiply-high by 546, its fraction f the low
  // half of 1092 h. q takes f >> 4 in the odd sectors, t (65536 - f) >> 4 in the even ones, which
  // is (~f + 1) >> 4 worked out in 17 bits by the halving add; in the odd ones the halving add
  // gives (f + 1) >> 4, the same, for f is a multiple of 4.
  const uint16x8_t sector = vreinterpretq_u16_s16(vqdmulhq_lane_s16(h, k, 1));
  const uint16x8_t f = vreinterpretq_u16_s16(vmulq_lane_s16(h, k, 2));
  const uint16x8_t odd = vtstq_u16(sector, kc.one);
  const uint16x8_t w4 = vshrq_n_u16(vhaddq_u16(vmvnq_u16(veorq_u16(f, odd)), kc.one), 3);
  // (s >> 4) w4 >> 8 reaches 65536 only for t with f = 0 and s = 65536; held to 65535, it gives
  // the same channel, as s does for p.
  const uint16x8_t kx =
      vcombine_u16(vqshrn_n_u32(vmull_u16(vget_low_u16(s4), vget_low_u16(w4)), 8),
                   vqshrn_n_u32(vmull_u16(vget_high_u16(s4), vget_high_u16(w4)), 8));
  const uint8x8_t v = new_value(mx);
  const uint16x8_t v16 = vmovl_u8(v);
  const uint16x4_t v_lo = vget_low_u16(v16), v_hi = vget_high_u16(v16);
  const uint32x4_t half = kc.half;
  auto scaled = [&](uint16x8_t k) {
    const uint16x8_t cut = vcombine_u16(vaddhn_u32(vmull_u16(v_lo, vget_low_u16(k)), half),
                                        vaddhn_u32(vmull_u16(v_hi, vget_high_u16(k)), half));
    return vsub_u8(v, vmovn_u16(cut));
  };
  return picked({{v, scaled(kx), scaled(s16)}}, vmovn_u16(sector), kc.picks);
}

}  // namespace pfx::neon
