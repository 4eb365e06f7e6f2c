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

// Eight pixels of the rows above, at and below, from column x.
struct Neighbours {
  uint8x8x4_t px[3];
};

[[gnu::always_inline]] inline Neighbours neighbours(const uint32_t* const (&lines)[3], size_t x) {
  Neighbours n;
  for (int y = 0; y < 3; ++y) n.px[y] = vld4_u8(reinterpret_cast<const uint8_t*>(lines[y] + x));
  return n;
}

// The blur is separable, 1 4 1 down the columns and then across: each block of eight works out
// the column sums of its right-hand neighbours (columns x + 1 .. x + 8, at most 6 * 255) and takes
// the sums of columns x - 1 and x from the block before it. A channel then costs two
// instructions down and four across, and three rows are loaded where the 3 x 3 reads took nine.
[[gnu::always_inline]] inline uint16x8_t column_sums(const Neighbours& n, int channel) {
  return vmlal_u8(vaddl_u8(n.px[0].val[channel], n.px[2].val[channel]), n.px[1].val[channel],
                  vdup_n_u8(4));
}

// One channel of the blur from the column sums of the block before (prev, columns x - 7 .. x) and
// of its right-hand neighbours (next): left + right + 4 centre, at most 36 * 255, divided by 36
// as x * 3641 >> 17, exact below 32768: the doubling multiply-high by 3641 and a narrowing shift.
[[gnu::always_inline]] inline uint8x8_t blurred(uint16x8_t prev, uint16x8_t next, int16x4_t k) {
  const uint16x8_t left = vextq_u16(prev, next, 6), centre = vextq_u16(prev, next, 7);
  const int16x8_t sum = vreinterpretq_s16_u16(
      vmlaq_lane_u16(vaddq_u16(left, next), centre, vreinterpret_u16_s16(k), 3));
  return vshrn_n_u16(vreinterpretq_u16_s16(vqdmulhq_lane_s16(sum, k, 0)), 2);
}

// The value curve clamp_byte((level v^2 / 128 + (100 - level) v) / 100) in 16-bit lanes: level
// v^2 >> 7 as level (v^2 >> 7) + (level (v^2 & 127) >> 7), at most 50800, and so is the sum; its
// half's 50th is x * 20972 >> 20 (exact below 43690), the doubling multiply-high by 20972 and a
// narrowing shift that holds it to 255.
[[gnu::always_inline]] inline uint8x8_t curved(uint8x8_t v, int16x4_t k, uint8x8_t rest) {
  const uint16x8_t sq = vmull_u8(v, v);
  const uint16x4_t level = vreinterpret_u16_s16(k);
  uint16x8_t sum = vmulq_lane_u16(vshrq_n_u16(sq, 7), level, 1);
  sum = vsraq_n_u16(sum, vmulq_lane_u16(vandq_u16(sq, vdupq_n_u16(127)), level, 1), 7);
  const int16x8_t half = vreinterpretq_s16_u16(vshrq_n_u16(vmlal_u8(sum, v, rest), 1));
  return vqshrun_n_s16(vqdmulhq_lane_s16(half, k, 2), 5);
}

}  // namespace

__attribute__((optimize("no-schedule-insns"))) size_t glow_kernel(
    const uint32_t* above, const uint32_t* row, const uint32_t* below, uint32_t* out,
    const uint8_t* mask, size_t begin, size_t end, int32_t level) {
  if (level < 0 || level > 100 || end - begin < 8) return 0;
  const int16x4_t k = constants(3641, static_cast<int16_t>(level), 20972, 4);
  const uint8x8_t rest = vdup_n_u8(static_cast<uint8_t>(100 - level));
  const uint8x8_t one = vdup_n_u8(1);
  const uint32_t* const lines[3] = {above, row, below};
  uint16x8_t prev[3];
  // The sums of columns x - 1 and x in the last two lanes, as a block before would leave them.
  // vld4 gives blue, green, red, alpha.
  auto start_at = [&](size_t x) __attribute__((always_inline)) {
    const Neighbours first = neighbours(lines, x - 1);
    for (int j = 0; j < 3; ++j) {
      const uint16x8_t sums = column_sums(first, 2 - j);
      prev[j] = vextq_u16(sums, sums, 2);
    }
  };
  auto block = [&](size_t x) __attribute__((always_inline)) {
    const Neighbours right = neighbours(lines, x + 1);
    uint16x8_t next[3];
    for (int j = 0; j < 3; ++j) next[j] = column_sums(right, 2 - j);
    Rgb8 c{blurred(prev[0], next[0], k), blurred(prev[1], next[1], k),
           blurred(prev[2], next[2], k)};
    for (int j = 0; j < 3; ++j) prev[j] = next[j];
    c = revalued(c, [&](uint8x8_t v) { return curved(v, k, rest); });
    uint8x8x4_t result = vld4_u8(reinterpret_cast<const uint8_t*>(row + x));
    if (mask != nullptr) {
      const uint8x8_t selected = vceq_u8(vld1_u8(mask + x), one);
      c = {vbsl_u8(selected, c.r, result.val[2]), vbsl_u8(selected, c.g, result.val[1]),
           vbsl_u8(selected, c.b, result.val[0])};
    }
    result.val[2] = c.r, result.val[1] = c.g, result.val[0] = c.b;
    vst4_u8(reinterpret_cast<uint8_t*>(out + x), result);
  };
  start_at(begin);
  size_t x = begin;
  for (; end - x >= 8; x += 8) block(x);
  // The last columns as one more block ending at end: it makes again some pixels already made,
  // from the same source (out overlaps none of the rows read), with the same result.
  if (x != end) {
    start_at(end - 8);
    block(end - 8);
  }
  return end - begin;
}

}  // namespace pfx::neon

#endif
