// NEON kernel of soft glow: the 3 x 3 blur, the value curve and the HSV round trip of
// looks/softglow.cpp on eight pixels at a time.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "frame/hsv_neon.h"
#include "frame/neon.h"
#include "looks/softglow_kernel.h"

namespace pfx::neon {
namespace {

// One channel of the blur: 16 centre + 4 (edge neighbours) + corners, at most 36 * 255, then
// divided by 36 as div36 does (x * 14564 >> 19, frame/divide.h).
[[gnu::always_inline]] inline uint8x8_t blurred(const uint8x8x4_t (&px)[9], int channel,
                                                uint16x4_t k) {
  uint16x8_t corners = vaddl_u8(px[0].val[channel], px[2].val[channel]);
  corners = vaddw_u8(vaddw_u8(corners, px[6].val[channel]), px[8].val[channel]);
  uint16x8_t edges = vaddl_u8(px[1].val[channel], px[7].val[channel]);
  edges = vaddw_u8(vaddw_u8(edges, px[3].val[channel]), px[5].val[channel]);
  const uint16x8_t sum =
      vaddq_u16(vaddq_u16(vshll_n_u8(px[4].val[channel], 4), vshlq_n_u16(edges, 2)), corners);
  return vshrn_n_u16(vcombine_u16(vshrn_n_u32(vmull_lane_u16(vget_low_u16(sum), k, 0), 16),
                                  vshrn_n_u32(vmull_lane_u16(vget_high_u16(sum), k, 0), 16)),
                     3);
}

// The value curve clamp_byte((level v^2 / 128 + (100 - level) v) / 100): level v^2 >> 7 is at
// most 50800, and so is the sum; its quarter times 10486 >> 18 is its 25th for quarters below
// 43690, and the saturating narrowing holds it to 255.
[[gnu::always_inline]] inline uint8x8_t curved(uint8x8_t v, uint16x4_t k, uint8x8_t rest) {
  const uint16x8_t sq = vmull_u8(v, v);
  uint16x8_t sum = vcombine_u16(vshrn_n_u32(vmull_lane_u16(vget_low_u16(sq), k, 1), 7),
                                vshrn_n_u32(vmull_lane_u16(vget_high_u16(sq), k, 1), 7));
  sum = vshrq_n_u16(vmlal_u8(sum, v, rest), 2);
  return vqshrn_n_u16(vcombine_u16(vshrn_n_u32(vmull_lane_u16(vget_low_u16(sum), k, 2), 16),
                                   vshrn_n_u32(vmull_lane_u16(vget_high_u16(sum), k, 2), 16)),
                      2);
}

}  // namespace

__attribute__((optimize("no-schedule-insns"))) size_t glow_kernel(
    const uint32_t* above, const uint32_t* row, const uint32_t* below, uint32_t* out,
    const uint8_t* mask, size_t begin, size_t end, int32_t level) {
  if (level < 0 || level > 100 || end - begin < 8) return 0;
  const size_t n = (end - begin) & ~size_t{7};
  const uint16x4_t k =
      vreinterpret_u16_s16(constants(14564, static_cast<int16_t>(level), 10486, 0));
  const uint8x8_t rest = vdup_n_u8(static_cast<uint8_t>(100 - level));
  const uint8x8_t one = vdup_n_u8(1);
  const uint32_t* lines[3] = {above, row, below};
  for (size_t x = begin; x < begin + n; x += 8) {
    uint8x8x4_t px[9];
    for (int y = 0; y < 3; ++y) {
      for (int dx = 0; dx < 3; ++dx) {
        px[3 * y + dx] = vld4_u8(reinterpret_cast<const uint8_t*>(lines[y] + x + dx - 1));
      }
    }
    // vld4 gives blue, green, red, alpha.
    Rgb8 c{blurred(px, 2, k), blurred(px, 1, k), blurred(px, 0, k)};
    Hsv8 hsv = to_hsv(c);
    hsv.h = wrapped(hsv.h);
    hsv.v = curved(hsv.v, k, rest);
    c = to_rgb(hsv);
    uint8x8x4_t result = px[4];
    if (mask != nullptr) {
      const uint8x8_t selected = vceq_u8(vld1_u8(mask + x), one);
      c = {vbsl_u8(selected, c.r, result.val[2]), vbsl_u8(selected, c.g, result.val[1]),
           vbsl_u8(selected, c.b, result.val[0])};
    }
    result.val[2] = c.r, result.val[1] = c.g, result.val[0] = c.b;
    vst4_u8(reinterpret_cast<uint8_t*>(out + x), result);
  }
  return n;
}

}  // namespace pfx::neon

#endif
