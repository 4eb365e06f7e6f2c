// The NEON sampler's blend of four points, shared by the kernels that sample (included only by
// *_neon.cpp files, which alone are compiled for NEON). The edge clamp of read_pair is folded
// into the weights: a point left of the image reads the pair at column 0 with a weight of 0
// toward the right neighbour, one right of it the last pair with a whole weight toward the last
// column, which gives the same sums as reading one pixel twice.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "frame/schedule.h"
#include "warp/warp.h"

namespace pfx::neon {

// Reads by lane from addresses formed in the vector (schedule::kLaneAddresses, 32-bit pointers).
constexpr bool kVectorAddresses = schedule::kLaneAddresses && sizeof(void*) == 4;

// The address of a word as a lane (kVectorAddresses only).
inline uint32_t address_of(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// The word at the address in a lane (kVectorAddresses only).
inline const uint32_t* word_at(uint32_t address) {
  return reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(address));
}

// The words at the four addresses of the lanes, each read straight into its lane
// (kVectorAddresses only).
inline uint32x4_t words_at(uint32x4_t at) {
  uint32x4_t v = vld1q_dup_u32(word_at(vgetq_lane_u32(at, 0)));
  v = vld1q_lane_u32(word_at(vgetq_lane_u32(at, 1)), v, 1);
  v = vld1q_lane_u32(word_at(vgetq_lane_u32(at, 2)), v, 2);
  return vld1q_lane_u32(word_at(vgetq_lane_u32(at, 3)), v, 3);
}

// Four lanes of a table of 32-bit entries, one read each.
template <class T>
inline uint32x4_t gather4(const T* table, uint32x4_t index) {
  static_assert(sizeof(T) == 4);
  if constexpr (kVectorAddresses) {
    return words_at(vaddq_u32(vdupq_n_u32(address_of(table)), vshlq_n_u32(index, 2)));
  } else {
    uint32x4_t v = vdupq_n_u32(static_cast<uint32_t>(table[vgetq_lane_u32(index, 0)]));
    v = vsetq_lane_u32(static_cast<uint32_t>(table[vgetq_lane_u32(index, 1)]), v, 1);
    v = vsetq_lane_u32(static_cast<uint32_t>(table[vgetq_lane_u32(index, 2)]), v, 2);
    return vsetq_lane_u32(static_cast<uint32_t>(table[vgetq_lane_u32(index, 3)]), v, 3);
  }
}

// table[value >> Shift] in four lanes. With kVectorAddresses the address is the table's plus
// value >> (Shift - 2) in one shift-and-add, the two bits below the entry then cleared (the
// table's address is a multiple of 4).
template <int Shift, class T>
inline uint32x4_t gather4_shifted(const T* table, uint32x4_t value) {
  static_assert(Shift > 2 && sizeof(T) == 4);
  if constexpr (kVectorAddresses) {
    const uint32x4_t at = vsraq_n_u32(vdupq_n_u32(address_of(table)), value, Shift - 2);
    return words_at(vbicq_u32(at, vdupq_n_u32(3)));
  } else {
    return gather4(table, vshrq_n_u32(value, Shift));
  }
}

// The 64-bit reads at the four addresses of the lanes (kVectorAddresses only).
struct FourPairs {
  uint32x2_t pair[4];
};
inline FourPairs read_pairs(uint32x4_t address) {
  return {{vld1_u32(word_at(vgetq_lane_u32(address, 0))),
           vld1_u32(word_at(vgetq_lane_u32(address, 1))),
           vld1_u32(word_at(vgetq_lane_u32(address, 2))),
           vld1_u32(word_at(vgetq_lane_u32(address, 3)))}};
}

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
  FourPairs t{}, b{};
  if constexpr (kVectorAddresses) {
    // The addresses src + 4 (row width + j), within the address space, so the wrapping sums
    // are exact.
    const uint32x4_t at =
        vaddq_u32(vdupq_n_u32(address_of(src)), vshlq_n_u32(vreinterpretq_u32_s32(j), 2));
    const uint32x4_t stride = vdupq_n_u32(4 * static_cast<uint32_t>(width));
    t = read_pairs(vmlaq_u32(at, vreinterpretq_u32_s32(ya), stride));
    b = read_pairs(vmlaq_u32(at, vreinterpretq_u32_s32(yb), stride));
  } else {
    // Offsets within the image fit 32 bits (it has at most kMaxPixels pixels).
    const int32x4_t top = vmlaq_n_s32(j, ya, width), bottom = vmlaq_n_s32(j, yb, width);
    const auto pair = [&](int32_t offset) { return vld1_u32(src + offset); };
    t = {{pair(vgetq_lane_s32(top, 0)), pair(vgetq_lane_s32(top, 1)), pair(vgetq_lane_s32(top, 2)),
          pair(vgetq_lane_s32(top, 3))}};
    b = {{pair(vgetq_lane_s32(bottom, 0)), pair(vgetq_lane_s32(bottom, 1)),
          pair(vgetq_lane_s32(bottom, 2)), pair(vgetq_lane_s32(bottom, 3))}};
  }
  const uint16x4_t p0 = blend<0>(t.pair[0], b.pair[0], gx16, fx16, gy, fy);
  const uint16x4_t p1 = blend<1>(t.pair[1], b.pair[1], gx16, fx16, gy, fy);
  const uint16x4_t p2 = blend<2>(t.pair[2], b.pair[2], gx16, fx16, gy, fy);
  const uint16x4_t p3 = blend<3>(t.pair[3], b.pair[3], gx16, fx16, gy, fy);
  const uint8x8_t lo = vshrn_n_u16(vcombine_u16(p0, p1), 6);
  const uint8x8_t hi = vshrn_n_u16(vcombine_u16(p2, p3), 6);
  return vorrq_u32(vreinterpretq_u32_u8(vcombine_u8(lo, hi)), vdupq_n_u32(0xFF000000u));
}

}  // namespace pfx::neon
