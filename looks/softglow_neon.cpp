// NEON kernel of soft glow: the 3 x 3 blur, the value curve and the HSV round trip of
// looks/softglow.cpp on eight pixels at a time.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/hsv_neon.h"
#include "frame/neon.h"
#include "frame/schedule.h"
#include "looks/softglow_kernel.h"

namespace pfx::neon {
namespace {

// The blur is separable, 1 4 1 down the columns and then across: each block of eight works out
// the column sums of its right-hand neighbours (columns x + 1 .. x + 8, at most 6 * 255) and takes
// the sums of columns x - 1 and x from the block before it. A channel then costs two
// instructions down and four across, and three rows are loaded where the 3 x 3 reads took nine.
// sums[j] is red, green and blue for j = 0, 1, 2 (vld4 gives blue, green, red, alpha).
[[gnu::always_inline]] inline void column_sums(const uint32_t* above, const uint32_t* row,
                                               const uint32_t* below, uint16x8_t (&sums)[3]) {
  const uint8x8x4_t a = vld4_u8(reinterpret_cast<const uint8_t*>(above));
  const uint8x8x4_t r = vld4_u8(reinterpret_cast<const uint8_t*>(row));
  const uint8x8x4_t b = vld4_u8(reinterpret_cast<const uint8_t*>(below));
  const uint8x8_t four = vdup_n_u8(4);
  for (int j = 0; j < 3; ++j) {
    sums[j] = vmlal_u8(vaddl_u8(a.val[2 - j], b.val[2 - j]), r.val[2 - j], four);
  }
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

// The value curve clamp_byte((level v^2 / 128 + (100 - level) v) / 100), which is
// clamp_byte(v m / 12800) with m = level (v - 128) + 12800 (0 .. 25500), as both divisions
// truncate: v m >> 8 is the doubling multiply-high of m by 128 v, and its 50th
// x * 20972 >> 20 (exact below 43690) another and a narrowing shift that holds it to 255.
[[gnu::always_inline]] inline uint8x8_t curved(uint8x8_t v, int16x4_t k, int16x8_t base) {
  const int16x8_t m =
      vmlaq_lane_s16(base, vreinterpretq_s16_u16(vsubl_u8(v, vdup_n_u8(128))), k, 1);
  const int16x8_t x = vqdmulhq_s16(m, vreinterpretq_s16_u16(vshll_n_u8(v, 7)));
  return vqshrun_n_s16(vqdmulhq_lane_s16(x, k, 2), 5);
}

// The block's blurred colours c glowed and stored at o with src's alpha; with a mask m, only where
// its byte is 1 (src's colour elsewhere).
[[gnu::always_inline]] inline void store_glowed(Rgb8 c, const uint32_t* src, uint32_t* o,
                                                const uint8_t* m, int16x4_t k, int16x8_t base,
                                                const RevalueConstants& kc) {
  c = revalued(
      c, [&](uint8x8_t v) { return curved(v, k, base); }, kc);
  uint8x8x4_t result = vld4_u8(reinterpret_cast<const uint8_t*>(src));
  if (m != nullptr) {
    const uint8x8_t selected = vceq_u8(vld1_u8(m), vdup_n_u8(1));
    c = {vbsl_u8(selected, c.r, result.val[2]), vbsl_u8(selected, c.g, result.val[1]),
         vbsl_u8(selected, c.b, result.val[0])};
  }
  result.val[2] = c.r, result.val[1] = c.g, result.val[0] = c.b;
  vst4_u8(reinterpret_cast<uint8_t*>(o), result);
}

}  // namespace

// Whether the kernel's loop has a mask: known (one copy of the loop with it and one without, so
// that the blocks do not test it) or tested in each block (schedule::kNeonLoopsPerMask).
enum class Mask { kNone, kSome, kTested };

template <Mask kMask>
[[gnu::noinline]] __attribute__((optimize("no-schedule-insns"))) size_t glow_blocks(
    const uint32_t* above, const uint32_t* row, const uint32_t* below, uint32_t* out,
    const uint8_t* mask, size_t begin, size_t end, int32_t level) {
  const int16x4_t k = held(constants(3641, static_cast<int16_t>(level), 20972, 4));
  const int16x8_t base = held(vdupq_n_s16(12800));
  const RevalueConstants kc;
  uint16x8_t prev[3];
  // The sums of columns x - 1 and x in the last two lanes, as a block before would leave them.
  auto start_at = [&](size_t x) __attribute__((always_inline)) {
    column_sums(above + x - 1, row + x - 1, below + x - 1, prev);
    for (int j = 0; j < 3; ++j) prev[j] = vextq_u16(prev[j], prev[j], 2);
  };
  // The block at column x; the pointers move on by the block, so that the loop's loads and
  // stores step their own addresses.
  const uint32_t *a, *r, *b, *src;
  uint32_t* o;
  const uint8_t* m;
  auto point_at = [&](size_t x) __attribute__((always_inline)) {
    a = above + x + 1, r = row + x + 1, b = below + x + 1, src = row + x, o = out + x;
    m = kMask == Mask::kNone || (kMask == Mask::kTested && mask == nullptr) ? nullptr : mask + x;
  };
  auto block = [&]() __attribute__((always_inline)) {
    uint16x8_t next[3];
    column_sums(a, r, b, next);
    a += 8, r += 8, b += 8;
    Rgb8 c{blurred(prev[0], next[0], k), blurred(prev[1], next[1], k),
           blurred(prev[2], next[2], k)};
    for (int j = 0; j < 3; ++j) prev[j] = next[j];
    store_glowed(c, src, o, m, k, base, kc);
    src += 8;
    if (kMask == Mask::kSome || (kMask == Mask::kTested && m != nullptr)) m += 8;
    o += 8;
  };
  start_at(begin);
  point_at(begin);
  uint32_t* const last = out + (end - 8);
  while (o <= last) block();
  // The last columns as one more block ending at end: it makes again some pixels already made,
  // from the same source (out overlaps none of the rows read), with the same result.
  if (o != out + end) {
    start_at(end - 8);
    point_at(end - 8);
    block();
  }
  return end - begin;
}

size_t glow_kernel(const uint32_t* above, const uint32_t* row, const uint32_t* below, uint32_t* out,
                   const uint8_t* mask, size_t begin, size_t end, int32_t level) {
  if (level < 0 || level > 100 || end - begin < 8) return 0;
  if constexpr (!schedule::kNeonLoopsPerMask) {
    return glow_blocks<Mask::kTested>(above, row, below, out, mask, begin, end, level);
  }
  return mask != nullptr
             ? glow_blocks<Mask::kSome>(above, row, below, out, mask, begin, end, level)
             : glow_blocks<Mask::kNone>(above, row, below, out, mask, begin, end, level);
}

// The image's side columns of a row: the blocks at columns 0 and width - 8 (width at least 16),
// their side lane (lane 0, lane 7) not blurred. Apart from glow_blocks, whose registers an extra
// block in the same function would crowd. The last block sums its own columns and rotates them
// by a lane: the right-hand neighbours of its last pixel would lie past the row.
[[gnu::noinline]] void glow_sides(const uint32_t* above, const uint32_t* row, const uint32_t* below,
                                  uint32_t* out, const uint8_t* mask, size_t width, int32_t level) {
  const int16x4_t k = held(constants(3641, static_cast<int16_t>(level), 20972, 4));
  const int16x8_t base = held(vdupq_n_s16(12800));
  const RevalueConstants kc;
  auto block = [&](size_t x, uint16x8_t(&prev)[3], uint16x8_t(&next)[3], uint64_t side_lane)
      __attribute__((always_inline)) {
    Rgb8 c{blurred(prev[0], next[0], k), blurred(prev[1], next[1], k),
           blurred(prev[2], next[2], k)};
    const uint8x8x4_t s = vld4_u8(reinterpret_cast<const uint8_t*>(row + x));
    const uint8x8_t side = vcreate_u8(side_lane);
    c = {vbsl_u8(side, s.val[2], c.r), vbsl_u8(side, s.val[1], c.g), vbsl_u8(side, s.val[0], c.b)};
    store_glowed(c, row + x, out + x, mask != nullptr ? mask + x : nullptr, k, base, kc);
  };
  uint16x8_t prev[3], next[3];
  // Columns 0 .. 7 with column 0 in the last lane (lane 6 makes only the unblurred lane 0).
  column_sums(above, row, below, prev);
  column_sums(above + 1, row + 1, below + 1, next);
  for (int j = 0; j < 3; ++j) prev[j] = vextq_u16(prev[j], prev[j], 1);
  block(0, prev, next, 0xFFu);
  const size_t x = width - 8;
  column_sums(above + x - 1, row + x - 1, below + x - 1, prev);
  column_sums(above + x, row + x, below + x, next);
  for (int j = 0; j < 3; ++j) {
    prev[j] = vextq_u16(prev[j], prev[j], 2);
    next[j] = vextq_u16(next[j], next[j], 1);
  }
  block(x, prev, next, 0xFF00000000000000u);
}

size_t glow_whole_row_kernel(const uint32_t* above, const uint32_t* row, const uint32_t* below,
                             uint32_t* out, const uint8_t* mask, size_t width, int32_t level) {
  if (level < 0 || level > 100 || width < 24) return 0;
  glow_sides(above, row, below, out, mask, width, level);
  glow_kernel(above, row, below, out, mask, 8, width - 8, level);
  return width;
}

size_t glow_whole_rows_kernel(const uint32_t* row, uint32_t* out, const uint8_t* mask, size_t width,
                              size_t rows, int32_t level) {
  if (level < 0 || level > 100 || width < 24) return 0;
  for (size_t i = 0; i < rows; ++i, row += width, out += width) {
    glow_sides(row - width, row, row + width, out, mask, width, level);
    glow_kernel(row - width, row, row + width, out, mask, 8, width - 8, level);
    if (mask != nullptr) mask += width;
  }
  return rows;
}

size_t glow_row_kernel(const uint32_t* row, uint32_t* out, const uint8_t* mask, size_t begin,
                       size_t end, int32_t level) {
  if (level < 0 || level > 100 || end - begin < 8) return 0;
  const int16x4_t k = held(constants(3641, static_cast<int16_t>(level), 20972, 4));
  const int16x8_t base = held(vdupq_n_s16(12800));
  const RevalueConstants kc;
  auto block = [&](size_t x) __attribute__((always_inline)) {
    const uint8x8x4_t px = vld4_u8(reinterpret_cast<const uint8_t*>(row + x));
    store_glowed({px.val[2], px.val[1], px.val[0]}, row + x, out + x,
                 mask != nullptr ? mask + x : nullptr, k, base, kc);
  };
  size_t x = begin;
  for (; end - x >= 8; x += 8) block(x);
  // The last columns as one more block ending at end, unless out is the row itself (in place,
  // an image too small to save its rows), whose pixels already made must not be made again.
  if (x == end || out == row) return x - begin;
  block(end - 8);
  return end - begin;
}

}  // namespace pfx::neon

#endif
