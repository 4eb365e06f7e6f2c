// NEON rule of colour tone: each pixel's largest channel through the tone curve, then times
// the fixed factor of each channel that the hue at saturation 0.3 gives (adjust/colour_tone.cpp);
// for the colour tone kernel and the old photo's textured look. NEON builds only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "frame/neon.h"

namespace pfx::neon {

// hsv_to_rgb(hue, s, v) gives each channel as fixtoi(v k) for a k of the hue and s alone: 65536
// (the value itself), 65536 - s (p), or 65536 less the sector fraction's share of s (q, t).
// k is held to 65535, which gives the same channel for values up to 255.
class ToneNeon {
 public:
  explicit ToneNeon(int32_t hue) {
    constexpr int32_t s = 19660;  // saturation 0.3, as the portable rule paints with
    const int32_t x = 1092 * (hue == 360 ? 0 : hue);
    const int32_t sector = x >> 16, f = x & 0xFFFF;
    const int32_t v = 65535, p = 65536 - s;
    const int32_t q = 65536 - (((s >> 4) * (f >> 4)) >> 8);
    const int32_t t = 65536 - (((s >> 4) * ((65536 - f) >> 4)) >> 8);
    const int32_t red[6] = {v, q, p, p, t, v}, green[6] = {t, v, v, q, p, p};
    const int32_t blue[6] = {p, p, t, v, v, q};
    auto held = [](int32_t k) { return static_cast<uint16_t>(k > 65535 ? 65535 : k); };
    const uint16_t k[4] = {held(red[sector]), held(green[sector]), held(blue[sector]), 0};
    k_ = vld1_u16(k);
  }

  [[gnu::always_inline]] void operator()(Rgb8& c) const {
    const uint8x8_t v = vmax_u8(vmax_u8(c.r, c.g), c.b);
    // (50 v^2 / 128 + 50 v) / 100, held to 255: 25 v^2 >> 6 is at most 25400, the sum at most
    // 38150, and below 43690 a sum times 5243 >> 19 is its hundredth.
    const uint16x8_t sq = vmull_u8(v, v);
    uint16x8_t sum = vcombine_u16(vshrn_n_u32(vmull_lane_u16(vget_low_u16(sq), curve_, 0), 6),
                                  vshrn_n_u32(vmull_lane_u16(vget_high_u16(sq), curve_, 0), 6));
    sum = vmlal_u8(sum, v, vdup_n_u8(50));
    const uint16x8_t tenth =
        vcombine_u16(vshrn_n_u32(vmull_lane_u16(vget_low_u16(sum), curve_, 1), 16),
                     vshrn_n_u32(vmull_lane_u16(vget_high_u16(sum), curve_, 1), 16));
    const uint16x8_t toned = vmovl_u8(vqshrn_n_u16(tenth, 3));
    const uint16x4_t lo = vget_low_u16(toned), hi = vget_high_u16(toned);
    c = {vmovn_u16(vcombine_u16(vrshrn_n_u32(vmull_lane_u16(lo, k_, 0), 16),
                                vrshrn_n_u32(vmull_lane_u16(hi, k_, 0), 16))),
         vmovn_u16(vcombine_u16(vrshrn_n_u32(vmull_lane_u16(lo, k_, 1), 16),
                                vrshrn_n_u32(vmull_lane_u16(hi, k_, 1), 16))),
         vmovn_u16(vcombine_u16(vrshrn_n_u32(vmull_lane_u16(lo, k_, 2), 16),
                                vrshrn_n_u32(vmull_lane_u16(hi, k_, 2), 16)))};
  }

 private:
  // Multipliers by lane, from registers the loop keeps (frame/neon.h, constants).
  uint16x4_t k_;
  uint16x4_t curve_ = vreinterpret_u16_s16(constants(25, 5243, 0, 0));
};

}  // namespace pfx::neon
