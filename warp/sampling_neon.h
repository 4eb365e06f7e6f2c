// The NEON sampler's blend of four points, shared by the kernels that sample (included only by
// *_neon.cpp files, which alone are compiled for NEON). The edge clamp of read_pair is folded
// into the weights: a point left of the image reads the pair at column 0 with a weight of 0
// toward the right neighbour, one right of it the last pair with a whole weight toward the last
// column, which gives the same sums as reading one pixel twice.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "warp/warp.h"

namespace pfx::neon {

// The blend of one point from its top and bottom pairs and its weights (lane k of the weight
// vectors): per channel ((2048 - fx) c00 + fx c10) (2048 - fy) + (...) fy, at most 2^30, with
// the four channels of the pixel in the four 32-bit lanes; >> 22 as >> 16 here, >> 6 later.
template <int K>
inline uint16x4_t blend(uint32x2_t top, uint32x2_t bottom, uint16x4_t gx, uint16x4_t fx,
                        uint32x4_t gy, uint32x4_t fy) {
  const uint16x8_t t = vmovl_u8(vreinterpret_u8_u32(top));
  const uint16x8_t b = vmovl_u8(vreinterpret_u8_u32(bottom));
  const uint32x4_t ts =
      vmlal_lane_u16(vmull_lane_u16(vget_low_u16(t), gx, K), vget_high_u16(t), fx, K);
  const uint32x4_t bs =
      vmlal_lane_u16(vmull_lane_u16(vget_low_u16(b), gx, K), vget_high_u16(b), fx, K);
  const uint32x2_t gy_k = K < 2 ? vget_low_u32(gy) : vget_high_u32(gy);
  const uint32x2_t fy_k = K < 2 ? vget_low_u32(fy) : vget_high_u32(fy);
  return vshrn_n_u32(vmlaq_lane_u32(vmulq_lane_u32(ts, gy_k, K & 1), bs, fy_k, K & 1), 16);
}

// The four points (sx, sy) with weights fx, fy (0 ... 2048) sampled as sample_pairs does
// (width >= 2).
inline uint32x4_t sample4(const uint32_t* src, int32_t width, int32_t height, int32x4_t sx,
                          int32x4_t sy, uint32x4_t fx, uint32x4_t fy) {
  const int32x4_t zero = vdupq_n_s32(0), last_row = vdupq_n_s32(height - 1);
  const int32x4_t last_pair = vdupq_n_s32(width - 2);
  const uint32x4_t whole = vdupq_n_u32(kBilinearOne);
  const int32x4_t ya = vmaxq_s32(vminq_s32(sy, last_row), zero);
  const int32x4_t yb = vmaxq_s32(vminq_s32(vaddq_s32(sy, vdupq_n_s32(1)), last_row), zero);
  const int32x4_t j = vmaxq_s32(vminq_s32(sx, last_pair), zero);
  fx = vbslq_u32(vcltq_s32(sx, zero), vdupq_n_u32(0), fx);
  fx = vbslq_u32(vcgtq_s32(sx, last_pair), whole, fx);
  const uint16x4_t fx16 = vmovn_u32(fx), gx16 = vmovn_u32(vsubq_u32(whole, fx));
  const uint32x4_t gy = vsubq_u32(whole, fy);
  // Offsets within the image fit 32 bits (it has at most kMaxPixels pixels).
  const int32x4_t top = vmlaq_n_s32(j, ya, width), bottom = vmlaq_n_s32(j, yb, width);
  const auto pair = [&](int32_t offset) { return vld1_u32(src + offset); };
  const uint16x4_t p0 =
      blend<0>(pair(vgetq_lane_s32(top, 0)), pair(vgetq_lane_s32(bottom, 0)), gx16, fx16, gy, fy);
  const uint16x4_t p1 =
      blend<1>(pair(vgetq_lane_s32(top, 1)), pair(vgetq_lane_s32(bottom, 1)), gx16, fx16, gy, fy);
  const uint16x4_t p2 =
      blend<2>(pair(vgetq_lane_s32(top, 2)), pair(vgetq_lane_s32(bottom, 2)), gx16, fx16, gy, fy);
  const uint16x4_t p3 =
      blend<3>(pair(vgetq_lane_s32(top, 3)), pair(vgetq_lane_s32(bottom, 3)), gx16, fx16, gy, fy);
  const uint8x8_t lo = vshrn_n_u16(vcombine_u16(p0, p1), 6);
  const uint8x8_t hi = vshrn_n_u16(vcombine_u16(p2, p3), 6);
  return vorrq_u32(vreinterpretq_u32_u8(vcombine_u8(lo, hi)), vdupq_n_u32(0xFF000000u));
}

}  // namespace pfx::neon
