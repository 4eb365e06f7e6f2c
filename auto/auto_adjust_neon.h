// The NEON pieces of auto adjust's two passes, shared by its kernels (auto/auto_adjust_neon.cpp)
// and by downlight's (looks/preset_chains_neon.cpp), which run the faded colour before the first
// pass and its last three rules after the second in the same loops. NEON builds only.
#pragma once

#if !defined(__ARM_NEON)
#error "auto/auto_adjust_neon.h is for NEON builds"
#endif

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "auto/auto_adjust.h"
#include "auto/kernels.h"
#include "frame/neon.h"

namespace pfx::neon::auto_adjust {

// level_of for four lumas given as eight times the luma. The quotient q = (luma << 10) / 255 is
// the high word of 2 x (8 luma) x ceil(2^38 / 255): rounding the reciprocal up adds less than
// 1/1000 to a value whose fraction is at most 254/255, so the floor holds for every luma. The
// level (q x 100) >> 20 is then exactly the high word of 2 x q x (100 << 11).
constexpr int32_t kQuotientBy255 = 1077952577;  // ceil(2^38 / 255)
constexpr int32_t kLevelScale = 100 << 11;

inline int32x4_t levels_of(uint32x4_t luma8, int32x4_t by255, int32x4_t scale) {
  return vqdmulhq_s32(vqdmulhq_s32(vreinterpretq_s32_u32(luma8), by255), scale);
}

// Four table entries into one vector. On 32-bit ARM two indices leave in one move and two words
// come back in one; left to itself GCC moves the lanes one by one and the words through spare
// registers.
inline uint32x4_t gather(const uint32_t* table, uint32x4_t index) {
#ifdef __aarch64__
  const uint64_t lo = vgetq_lane_u64(vreinterpretq_u64_u32(index), 0);
  const uint64_t hi = vgetq_lane_u64(vreinterpretq_u64_u32(index), 1);
  const uint64_t a = table[static_cast<uint32_t>(lo)], b = table[static_cast<uint32_t>(lo >> 32)];
  const uint64_t c = table[static_cast<uint32_t>(hi)], d = table[static_cast<uint32_t>(hi >> 32)];
  return vcombine_u32(vcreate_u32(a | b << 32), vcreate_u32(c | d << 32));
#else
  uint32_t i0, i1, i2, i3;
  asm("vmov %0, %1, %e4\n\tvmov %2, %3, %f4" : "=r"(i0), "=r"(i1), "=r"(i2), "=r"(i3) : "w"(index));
  uint32x4_t out;
  asm("vmov %e0, %1, %2\n\tvmov %f0, %3, %4"
      : "=w"(out)
      : "r"(table[i0]), "r"(table[i1]), "r"(table[i2]), "r"(table[i3]));
  return out;
#endif
}

// What the counting pass keeps of a pixel's luma for the mapping, in the destination's word of
// the pixel where it has one (never in place): the byte offset of the pixel's word in the table
// by half lumas, or on 32-bit ARM, whose loads shift an index right, four times that (eight times
// the luma, as the counting has it). Either way the mapping reads the word in one load. (The
// hand-written passes keep the steps of chains of loads instead: auto_adjust_neon.cpp; these
// serve the C++ passes of Thumb builds.)
#ifdef __aarch64__
inline uint32x4_t kept_of(uint32x4_t luma8) { return vshrq_n_u32(luma8, 2); }
inline uint32_t word_at(const uint32_t* table, uint32_t kept) {
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(table) + kept);
}
#else
inline uint32x4_t kept_of(uint32x4_t luma8) { return luma8; }
inline uint32_t word_at(const uint32_t* table, uint32_t kept) {
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(table) + (kept >> 2));
}
#endif

// The kept lumas of eight pixels to kept, which moves past them. On 32-bit ARM each store moves
// the pointer itself: GCC copies it and adds to the copy.
inline void store_kept(uint32_t*& kept, uint32x4_t lo, uint32x4_t hi) {
#ifdef __aarch64__
  vst1q_u32(kept, lo);
  vst1q_u32(kept + 4, hi);
  kept += 8;
#else
  asm("vst1.32 {%q2}, [%0]!\n\tvst1.32 {%q3}, [%0]!"
      : "+r"(kept), "=m"(*static_cast<uint32_t(*)[8]>(static_cast<void*>(kept)))
      : "w"(lo), "w"(hi));
#endif
}

// The table's words of four pixels whose kept lumas are at kept.
inline uint32x4_t gather_kept(const uint32_t* table, const uint32_t* kept) {
#ifdef __aarch64__
  const uint64_t a = word_at(table, kept[0]), b = word_at(table, kept[1]);
  const uint64_t c = word_at(table, kept[2]), d = word_at(table, kept[3]);
  return vcombine_u32(vcreate_u32(a | b << 32), vcreate_u32(c | d << 32));
#else
  // The four in one load (GCC loads them one or three at a time), into registers in the order
  // the load wants.
  register uint32_t i0 asm("r2"), i1 asm("r3"), i2 asm("r4"), i3 asm("r5");
  asm("ldm %4, {%0, %1, %2, %3}"
      : "=r"(i0), "=r"(i1), "=r"(i2), "=r"(i3)
      : "r"(kept), "m"(*static_cast<const uint32_t(*)[4]>(static_cast<const void*>(kept))));
  uint32x4_t out;
  asm("vmov %e0, %1, %2\n\tvmov %f0, %3, %4"
      : "=w"(out)
      : "r"(word_at(table, i0)), "r"(word_at(table, i1)), "r"(word_at(table, i2)),
        "r"(word_at(table, i3)));
  return out;
#endif
}

// The three weights of a weighted sum as lanes 0, 1 and 2 of one d register: multiplies by lane
// keep the three in one register where the kernels have few to spare.
inline uint16x4_t weights(uint16_t r, uint16_t g, uint16_t b) {
  return vcreate_u16(uint64_t{r} | uint64_t{g} << 16 | uint64_t{b} << 32);
}

// w[0] r + w[1] g + w[2] b for eight pixels, in two halves of four. AArch64 multiplies the high
// halves in place; 32-bit ARM names them as d registers.
inline uint32x4x2_t weighted_sums(uint16x8_t r, uint16x8_t g, uint16x8_t b, uint16x4_t w) {
  uint32x4_t lo = vmull_lane_u16(vget_low_u16(r), w, 0);
  lo = vmlal_lane_u16(lo, vget_low_u16(g), w, 1);
  lo = vmlal_lane_u16(lo, vget_low_u16(b), w, 2);
#ifdef __aarch64__
  uint32x4_t hi = vmull_high_lane_u16(r, w, 0);
  hi = vmlal_high_lane_u16(hi, g, w, 1);
  hi = vmlal_high_lane_u16(hi, b, w, 2);
#else
  uint32x4_t hi = vmull_lane_u16(vget_high_u16(r), w, 0);
  hi = vmlal_lane_u16(hi, vget_high_u16(g), w, 1);
  hi = vmlal_lane_u16(hi, vget_high_u16(b), w, 2);
#endif
  return {{lo, hi}};
}

// Whether any of eight byte lanes is set. On 32-bit ARM both halves leave in one move; GCC
// moves them one by one.
inline bool any_lane(uint8x8_t m) {
#ifdef __aarch64__
  return vget_lane_u64(vreinterpret_u64_u8(m), 0) != 0;
#else
  uint32_t lo, hi;
  asm("vmov %0, %1, %P2" : "=r"(lo), "=r"(hi) : "w"(m));
  return (lo | hi) != 0;
#endif
}

// The words (gain_word) of eight pixels unzipped into their 16-bit halves.
inline uint16x8x2_t unzipped(uint32x4_t lo, uint32x4_t hi) {
#ifdef __aarch64__
  return vuzpq_u16(vreinterpretq_u16_u32(lo), vreinterpretq_u16_u32(hi));
#else
  // In place: through the intrinsic GCC copies both operands and a result.
  asm("vuzp.16 %q0, %q1" : "+w"(lo), "+w"(hi));
  return {{vreinterpretq_u16_u32(lo), vreinterpretq_u16_u32(hi)}};
#endif
}

// (c x q) >> 10 for a channel of eight pixels, with q = 1024 kh + kl: c kh + (c kl) >> 10, where
// c kh is at most the result (at most 255: the gain keeps every channel in range), and
// (c kl) >> 10 is the high half of 2 x c x (kl << 5), both factors below 2^15. A pixel with no
// channel above 0 comes out black whatever its kh.
inline uint8x8_t scaled(uint8x8_t c, uint16x8_t c16, uint8x8_t kh, uint16x8_t kl32) {
  const int16x8_t part = vqdmulhq_s16(vreinterpretq_s16_u16(c16), vreinterpretq_s16_u16(kl32));
  return vmovn_u16(vmlal_u8(vreinterpretq_u16_s16(part), c, kh));
}

// add_pairs for n a multiple of four. On 32-bit ARM four indices come in one load: GCC loads
// them two and one at a time, each with its own address.
inline void add_pairs_by_four(uint32_t* pairs, const uint32_t* index, size_t n) {
#if defined(__aarch64__) || defined(__thumb__)
  add_pairs(pairs, index, n);
#else
  for (const uint32_t* const end = index + n; index != end;) {
    register uint32_t a asm("r2"), b asm("r3"), c asm("r4"), d asm("r5");
    asm("ldm %4!, {%0, %1, %2, %3}"
        : "=r"(a), "=r"(b), "=r"(c), "=r"(d), "+r"(index)
        : "m"(*static_cast<const uint32_t(*)[4]>(static_cast<const void*>(index))));
    ++pairs[a];
    ++pairs[b];
    ++pairs[c];
    ++pairs[d];
  }
#endif
}

// The levels of the pixels of src[0 .. k) after block(Rgb8&), added to count (k returned, whole
// blocks of eight), with room for kLightnessLevels^2 words of scratch in pairs; with Store the
// pixels block made go to dst as well (which may be src), with Keep their kept lumas (kept_of),
// for map_kept, to a dst apart from src. The levels of two pixels, i and i + 4 of a step (which
// two makes no difference to the sums, and these need no unzipping), make one index into a
// histogram of level pairs: one increment for two pixels. The pairs' row and column sums give the
// levels' counts.
template <bool Store, class Block, bool Keep = false>
inline size_t count_levels_after(const uint32_t* src, uint32_t* dst, size_t n,
                                 uint32_t count[kLightnessLevels], uint32_t* pairs,
                                 const Block& block) {
  constexpr uint32_t kL = kLightnessLevels;
  for (uint32_t i = 0; i < kL * kL; ++i) pairs[i] = 0;
  constexpr size_t kBlock = 512;
  uint32_t index[kBlock / 2];
  const size_t whole = n & ~size_t{7};
  // Eight times the luma weights: the levels want eight times the luma.
  const uint16x4_t w = weights(8 * 218, 8 * 732, 8 * 74);
  const int32x4_t by255 = vdupq_n_s32(kQuotientBy255), scale = vdupq_n_s32(kLevelScale);
  const uint32x4_t levels = vdupq_n_u32(kL);
  for (size_t start = 0; start < whole; start += kBlock) {
    const size_t m = whole - start < kBlock ? whole - start : kBlock;
    const uint8_t* const begin = reinterpret_cast<const uint8_t*>(src + start);
    const uint8_t* const end = begin + 4 * m;
    uint32_t* out = index;
    uint32_t* kept = Keep ? dst + start : nullptr;
    for (const uint8_t* in = begin; in != end; in += 32, out += 4) {
      uint8x8x4_t px = vld4_u8(in);  // blue, green, red, alpha planes
      Rgb8 c{px.val[2], px.val[1], px.val[0]};
      block(c);
      if constexpr (Store) {
        px.val[2] = c.r;
        px.val[1] = c.g;
        px.val[0] = c.b;
        vst4_u8(reinterpret_cast<uint8_t*>(dst + start) + (in - begin), px);
      }
      const uint32x4x2_t luma8 = weighted_sums(vmovl_u8(c.r), vmovl_u8(c.g), vmovl_u8(c.b), w);
      if constexpr (Keep) store_kept(kept, kept_of(luma8.val[0]), kept_of(luma8.val[1]));
      // Pixels 0..3 and 4..7: the first and second of each pair.
      const uint32x4_t first = vreinterpretq_u32_s32(levels_of(luma8.val[0], by255, scale));
      const uint32x4_t second = vreinterpretq_u32_s32(levels_of(luma8.val[1], by255, scale));
      vst1q_u32(out, vmlaq_u32(second, first, levels));
    }
    add_pairs_by_four(pairs, index, m / 2);  // m is a multiple of 8
  }
  fold_pairs<1>(pairs, 0, count);
  return whole;
}

// One step of the second pass: eight pixels as channel planes px (r, g, b their colour planes
// widened), with their table words (build_gain_words) in words0 (pixels 0..3) and words1, to out
// after block(Rgb8&). Most pixels
// keep their luma's gain; the full-scale gain of the strongest channel is looked up only for the
// steps where some pixel passes the largest channel its gain allows.
template <class Block>
[[gnu::always_inline]] inline void map_step(const uint8x8x4_t& px, uint16x8_t r, uint16x8_t g,
                                            uint16x8_t b, uint32x4_t words0, uint32x4_t words1,
                                            uint8_t* out, const Block& block) {
  uint16x8x2_t k = unzipped(words0, words1);
  const uint8x8_t top = vmax_u8(vmax_u8(px.val[2], px.val[1]), px.val[0]);
  const uint8x8_t over = vcgt_u8(top, vshrn_n_u16(k.val[1], 8));
  if (any_lane(over)) [[unlikely]] {
    // Kept inside the branch: GCC would widen the channel for every step.
    uint8x8_t t = top;
    asm volatile("" : "+w"(t));
    const uint16x8_t top16 = vmovl_u8(t);
    const uint16x8x2_t full = unzipped(gather(kFullScaleWord, vmovl_u16(vget_low_u16(top16))),
                                       gather(kFullScaleWord, vmovl_u16(vget_high_u16(top16))));
    const uint16x8_t wide = vreinterpretq_u16_s16(vmovl_s8(vreinterpret_s8_u8(over)));
    k.val[0] = vbslq_u16(wide, full.val[0], k.val[0]);
    k.val[1] = vbslq_u16(wide, full.val[1], k.val[1]);
  }
  const uint8x8_t kh = vmovn_u16(k.val[1]);
  Rgb8 c{scaled(px.val[2], r, kh, k.val[0]), scaled(px.val[1], g, kh, k.val[0]),
         scaled(px.val[0], b, kh, k.val[0])};
  block(c);
  // New planes for the store: in the loaded ones GCC copies each channel before scaling it.
  vst4_u8(out, uint8x8x4_t{{c.b, c.g, c.r, px.val[3]}});
}

// Half the luma weights: the table is indexed by half lumas.
inline uint16x4_t half_luma_weights() { return weights(109, 366, 37); }

// map_step with the table words found by the pixels' half lumas (w: half_luma_weights()).
template <class Block>
[[gnu::always_inline]] inline void map_step_by_luma(const uint8_t* in, uint8_t* out,
                                                    const uint32_t* words, uint16x4_t w,
                                                    const Block& block) {
  const uint8x8x4_t px = vld4_u8(in);  // blue, green, red, alpha planes
  const uint16x8_t r = vmovl_u8(px.val[2]), g = vmovl_u8(px.val[1]), b = vmovl_u8(px.val[0]);
  const uint32x4x2_t half = weighted_sums(r, g, b, w);
  map_step(px, r, g, b, gather(words, half.val[0]), gather(words, half.val[1]), out, block);
}

// The last n % 8 pixels of src[0 .. n) into dst, through a block of eight on the stack.
template <class Block>
inline void map_rest(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words,
                     const Block& block) {
  const size_t whole = n & ~size_t{7};
  if (whole == n) return;
  uint32_t last[8] = {};
  for (size_t i = whole; i < n; ++i) last[i - whole] = src[i];
  map_step_by_luma(reinterpret_cast<const uint8_t*>(last), reinterpret_cast<uint8_t*>(last), words,
                   half_luma_weights(), block);
  for (size_t i = whole; i < n; ++i) dst[i] = last[i - whole];
}

// The second pass over src[0 .. n) into dst through the table's words (build_gain_words),
// block(Rgb8&) then taking the mapped channels (n returned).
template <class Block>
inline size_t map_gained(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words,
                         const Block& block) {
  const uint16x4_t w = half_luma_weights();
  const uint8_t* in = reinterpret_cast<const uint8_t*>(src);
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  // Counted by pointer: with an index GCC steps the index and the source apart.
  for (const uint8_t* const end = in + 4 * (n & ~size_t{7}); in != end; in += 32, out += 32) {
    map_step_by_luma(in, out, words, w, block);
  }
  map_rest(src, dst, n, words, block);
  return n;
}

// map_gained where the counting pass kept the lumas of the whole blocks of eight in dst
// (count_levels_after with Keep): each pixel's word is read from its kept luma, which the mapping
// then overwrites, in place of the luma worked out again and moved out of the vector.
template <class Block>
inline size_t map_kept(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words,
                       const Block& block) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(src);
  uint32_t* out = dst;
  for (const uint32_t* const end = dst + (n & ~size_t{7}); out != end; in += 32, out += 8) {
    const uint32x4_t words0 = gather_kept(words, out), words1 = gather_kept(words, out + 4);
    const uint8x8x4_t px = vld4_u8(in);
    map_step(px, vmovl_u8(px.val[2]), vmovl_u8(px.val[1]), vmovl_u8(px.val[0]), words0, words1,
             reinterpret_cast<uint8_t*>(out), block);
  }
  map_rest(src, dst, n, words, block);
  return n;
}

// A block that leaves the channels as they are.
struct Unchanged {
  void operator()(Rgb8&) const {}
};

}  // namespace pfx::neon::auto_adjust
