// NEON kernel of the sharpen filter's rows, with the bits of the portable loop (sharpen.cpp).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "blur/kernels.h"
#include "frame/neon.h"

namespace pfx::neon {

// Eight pixels at a time from column 1: the left and right neighbours by extracting from the
// blocks on either side (the source's, kept in registers, so the call may work in place), then
// clamp(2c - ((l + r) >> 1)) per channel: the halving add is the mean exactly, and 2c - mean
// lies in -255..510.
namespace {

// Without a mask the pixels stay interleaved, four to a register: the neighbours are the words
// on either side, and the rule works on all bytes at once, 2c - h being c + (c - h) where c >= h
// and c - (h - c) where c < h, each step saturating (the clamp comes free). Alpha is put back
// from the source.
size_t sharpen_row_whole(const uint32_t* src, uint32_t* dst, size_t w, uint32_t& left) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(src);
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  const uint8x16_t alpha = vreinterpretq_u8_u32(vdupq_n_u32(0xFF000000u));
  // prev holds the four source columns before the block (only its last lane is read), cur the
  // block's, next the four after it.
  uint8x16_t prev = vreinterpretq_u8_u32(vdupq_n_u32(src[0]));
  uint8x16_t cur = vld1q_u8(in + 4);  // columns 1..4
  size_t x = 1;
  for (; x + 8 <= w; x += 4) {
    const uint8x16_t next = vld1q_u8(in + 4 * (x + 4));
    const uint8x16_t mean = vhaddq_u8(vextq_u8(prev, cur, 12), vextq_u8(cur, next, 4));
    const uint8x16_t up = vqaddq_u8(cur, vqsubq_u8(cur, mean));
    vst1q_u8(out + 4 * x, vbslq_u8(alpha, cur, vqsubq_u8(up, vqsubq_u8(mean, cur))));
    prev = cur;
    cur = next;
  }
  left = vgetq_lane_u32(vreinterpretq_u32_u8(prev), 3);
  return x;
}

}  // namespace

size_t sharpen_row(const uint32_t* src, const uint8_t* mask, uint32_t* dst, size_t w,
                   uint32_t& left) {
  if (w < 18) return 1;
  if (mask == nullptr) return sharpen_row_whole(src, dst, w, left);
  const uint8_t* in = reinterpret_cast<const uint8_t*>(src);
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  // prev holds the eight source columns before the block (only its last lane is read), cur the
  // block's, next the eight after it.
  const uint8x8x4_t first = vld4_u8(in);
  uint8x8x4_t prev;
  for (int32_t c = 0; c < 4; ++c) prev.val[c] = vdup_lane_u8(first.val[c], 0);
  uint8x8x4_t cur = vld4_u8(in + 4);  // columns 1..8
  uint32_t last = src[0];
  size_t x = 1;
  for (; x + 16 <= w; x += 8) {
    const uint8x8x4_t next = vld4_u8(in + 4 * (x + 8));
    uint8x8x4_t res = cur;
    for (int32_t c = 0; c < 3; ++c) {
      const uint8x8_t l = vext_u8(prev.val[c], cur.val[c], 7);
      const uint8x8_t r = vext_u8(cur.val[c], next.val[c], 1);
      const uint8x8_t mean = vhadd_u8(l, r);
      res.val[c] = vqmovun_s16(vreinterpretq_s16_u16(vsubw_u8(vshll_n_u8(cur.val[c], 1), mean)));
    }
    if (mask != nullptr) {
      const uint8x8_t selected = vceq_u8(vld1_u8(mask + x), vdup_n_u8(1));
      for (int32_t c = 0; c < 3; ++c) res.val[c] = vbsl_u8(selected, res.val[c], cur.val[c]);
    }
    last = src[x + 7];  // before the store overwrites it, when in place
    vst4_u8(out + 4 * x, res);
    prev = cur;
    cur = next;
  }
  left = last;
  return x;
}

}  // namespace pfx::neon

#endif
