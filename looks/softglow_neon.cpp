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

#if !defined(__aarch64__)
// The loop of glow_blocks for 32-bit ARM, written out by hand: GCC fits a block's values into
// the sixteen q registers only with moves, constants made again and spills (159 instructions a
// block), where a fixed register plan needs none. It takes block()'s steps below (the blur,
// the round trip of revalued and the curve) in the same lanes, and gives the same bytes; where
// the form differs, it is for fewer instructions:
// - the reciprocals take one Newton step and a nudge where reciprocal() takes two steps;
// - the curve's m is level v + (12800 - 128 level), the same sum in 16-bit lanes;
// - each candidate v - ((v k + 32767) >> 16) is ((v << 16) - v k + 32768) >> 16, one rounding
//   subtract-high;
// - the pick tables and the factors come from memory, several registers in one load;
// - the loop is unrolled by two, so that the blocks' column sums swap register sets instead of
//   moving.
// The block before hands its sums in (prev); the loop stops where block() would, leaving the
// pointers where block() would.
//
// Registers: d6 the round trip's factors (30, 546, 1092, 360) and d7 the blur's and the
// curve's (3641, level, 20972, 4), as 16-bit scalars must sit in d0..d7; q10..q12 and
// q13..q15 the column sums of the two blocks in turn (red, green, blue); the rest the block's
// work.
struct alignas(16) GlowAsmConstants {
  uint64_t picks[4];   // the pick tables of red, green and blue, then the lane numbers
  int16_t revalue[4];  // d6
  int16_t blur[4];     // d7
  uint16_t two[8];     // q4 in the hue's step, with
  uint8_t third[8];    // d10
};

// clang-format off
// One block: column sums into NR..NB, the blur with the block before's PR..PB, the round trip,
// and STORE, which writes blue, green and red from d8..d10 (or d12..d14) with the alpha of d11.
#define PFX_GLOW_BLOCK(PR, PG, PB, NR, NG, NB, PICK_B, PICK_G, PICK_R, STORE)                     \
  /* Column sums of the right-hand neighbours: above + below + 4 row. */                          \
  "vmov.i8 d19, #4\n\t"                                                                          \
  "vld4.8 {d0-d3}, [%[a]]!\n\t"                                                                  \
  "vld4.8 {d8-d11}, [%[b]]!\n\t"                                                                 \
  "vaddl.u8 " NR ", d2, d10\n\t"                                                                 \
  "vaddl.u8 " NG ", d1, d9\n\t"                                                                  \
  "vaddl.u8 " NB ", d0, d8\n\t"                                                                  \
  "vld4.8 {d0-d3}, [%[r]]!\n\t"                                                                  \
  "vmlal.u8 " NR ", d2, d19\n\t"                                                                 \
  "vmlal.u8 " NG ", d1, d19\n\t"                                                                 \
  "vmlal.u8 " NB ", d0, d19\n\t"                                                                 \
  /* The blur across: left + right + 4 centre, / 36; red d0, green d1, blue d2. */                \
  PFX_GLOW_BLUR(PR, NR, "d0") PFX_GLOW_BLUR(PG, NG, "d1") PFX_GLOW_BLUR(PB, NB, "d2")             \
  /* The largest channel mx (d3), the spread d (q9), 65536 / mx in 32-bit lanes (q6, q5). */    \
  "vmax.u8 d3, d0, d1\n\t"                                                                       \
  "vmax.u8 d3, d3, d2\n\t"                                                                       \
  "vmin.u8 d4, d0, d1\n\t"                                                                       \
  "vmin.u8 d4, d4, d2\n\t"                                                                       \
  "vsubl.u8 q9, d3, d4\n\t"                                                                      \
  "vmovl.u8 q4, d3\n\t"                                                                          \
  "vmovl.u16 q5, d8\n\t"                                                                         \
  "vmovl.u16 q4, d9\n\t"                                                                         \
  "vmov.i32 q2, #96\n\t"                                                                         \
  PFX_GLOW_RECIPROCAL("q5", "q6") PFX_GLOW_RECIPROCAL("q4", "q5")                                \
  /* s = (65536 / mx) d as s >> 4 (q8) and held to 65535 (q6); d in 32-bit lanes (q4, q7). */     \
  "vmovl.u16 q4, d18\n\t"                                                                        \
  "vmul.i32 q6, q6, q4\n\t"                                                                      \
  "vmovl.u16 q7, d19\n\t"                                                                        \
  "vmul.i32 q5, q5, q7\n\t"                                                                      \
  "vshrn.i32 d16, q6, #4\n\t"                                                                    \
  "vshrn.i32 d17, q5, #4\n\t"                                                                    \
  "vqmovn.u32 d12, q6\n\t"                                                                       \
  "vqmovn.u32 d13, q5\n\t"                                                                       \
  /* 65536 / d held to 32767 (q4). */                                                            \
  PFX_GLOW_RECIPROCAL("q4", "q5")                                                                \
  "vqmovn.s32 d8, q5\n\t"                                                                        \
  PFX_GLOW_RECIPROCAL("q7", "q5")                                                                \
  "vqmovn.s32 d9, q5\n\t"                                                                        \
  /* The hue: red d4 and green d5 masks, the other two channels' difference e (q7). */           \
  "vceq.i8 d4, d0, d3\n\t"                                                                       \
  "vceq.i8 d5, d1, d3\n\t"                                                                       \
  "vmov d10, d5\n\t"                                                                             \
  "vbsl d10, d2, d0\n\t"                                                                         \
  "vbit d10, d1, d4\n\t"                                                                         \
  "vbit d1, d0, d5\n\t"                                                                          \
  "vbit d1, d2, d4\n\t"                                                                          \
  "vsubl.u8 q7, d10, d1\n\t"                                                                     \
  "vmul.i16 q7, q7, d6[0]\n\t"                                                                   \
  "vqrdmulh.s16 q7, q7, q4\n\t"                                                                  \
  /* 2 in q4 and 120 in d10, one load. */                                                        \
  "vldm %[c2], {d8-d10}\n\t"                                                                     \
  "vqsub.u16 q4, q4, q9\n\t"                                                                     \
  "vshl.s16 q7, q7, q4\n\t"                                                                      \
  "vbic d1, d10, d5\n\t"                                                                         \
  "vadd.i8 d1, d1, d10\n\t"                                                                      \
  "vbic d1, d1, d4\n\t"                                                                          \
  "vaddw.u8 q7, q7, d1\n\t"                                                                      \
  "vshr.s16 q4, q7, #15\n\t"                                                                     \
  "vmls.i16 q7, q4, d6[3]\n\t"                                                                   \
  /* The new value v (d0): m = level v + base, (v m >> 8) / 50 held to 255. */                   \
  "vdup.16 q4, %[base]\n\t"                                                                      \
  "vmovl.u8 q5, d3\n\t"                                                                          \
  "vmla.i16 q4, q5, d7[1]\n\t"                                                                   \
  "vshll.u8 q5, d3, #7\n\t"                                                                      \
  "vqdmulh.s16 q4, q4, q5\n\t"                                                                   \
  "vqdmulh.s16 q4, q4, d7[2]\n\t"                                                                \
  "vqshrun.s16 d0, q4, #5\n\t"                                                                   \
  /* Back: the sector (q4, then d3), its fraction's w4 (q7) and kx (q8). */                      \
  "vqdmulh.s16 q4, q7, d6[1]\n\t"                                                                \
  "vmul.i16 q7, q7, d6[2]\n\t"                                                                   \
  "vmov.i16 q9, #1\n\t"                                                                          \
  "vtst.16 q5, q4, q9\n\t"                                                                       \
  "veor q7, q7, q5\n\t"                                                                          \
  "vmvn q7, q7\n\t"                                                                              \
  "vhadd.u16 q7, q7, q9\n\t"                                                                     \
  "vshr.u16 q7, q7, #3\n\t"                                                                      \
  "vmovn.i16 d3, q4\n\t"                                                                         \
  "vmull.u16 q4, d16, d14\n\t"                                                                   \
  "vmull.u16 q5, d17, d15\n\t"                                                                   \
  "vqshrn.u32 d16, q4, #8\n\t"                                                                   \
  "vqshrn.u32 d17, q5, #8\n\t"                                                                   \
  /* The candidates v, x and p in d0..d2, each v - ((v k + 32767) >> 16): v in q5 and as */     \
  /* v << 16 in q2 and q9. */                                                                    \
  "vmovl.u8 q5, d0\n\t"                                                                          \
  "vshll.u16 q2, d10, #16\n\t"                                                                   \
  "vshll.u16 q9, d11, #16\n\t"                                                                   \
  PFX_GLOW_SCALED("q8", "d16", "d17", "d1") PFX_GLOW_SCALED("q6", "d12", "d13", "d2")            \
  /* Each channel the candidate its sector names, with the source's alpha. */                    \
  "vldm %[c], {d16-d19}\n\t"                                                                     \
  "vtbl.8 d16, {d16}, d3\n\t"                                                                    \
  "vtbl.8 d17, {d17}, d3\n\t"                                                                    \
  "vtbl.8 d18, {d18}, d3\n\t"                                                                    \
  "vadd.i8 d16, d16, d19\n\t"                                                                    \
  "vadd.i8 d17, d17, d19\n\t"                                                                    \
  "vadd.i8 d18, d18, d19\n\t"                                                                    \
  "vld4.8 {d8-d11}, [%[s]]!\n\t"                                                                 \
  "vtbl.8 " PICK_R ", {d0-d2}, d16\n\t"                                                          \
  "vtbl.8 " PICK_G ", {d0-d2}, d17\n\t"                                                          \
  "vtbl.8 " PICK_B ", {d0-d2}, d18\n\t" STORE

// One channel of the blur from the sums P of the block before and N of this one, into OUT.
#define PFX_GLOW_BLUR(P, N, OUT)          \
  "vext.8 q4, " P ", " N ", #12\n\t"      \
  "vext.8 q5, " P ", " N ", #14\n\t"      \
  "vadd.i16 q4, q4, " N "\n\t"            \
  "vmla.i16 q4, q5, d7[3]\n\t"            \
  "vqdmulh.s16 q4, q4, d7[0]\n\t"         \
  "vshrn.i16 " OUT ", q4, #2\n\t"

// floor(65536 / X) of X's 32-bit integer lanes into E, q2 holding 96 in each lane: the estimate
// (which the architecture defines, within 2^-8) and one Newton step leave the quotient a little
// below 1 / X, a power of two's just under it; its float raised by 96 units in the last place
// (a relative 3 * 2^-19 to 3 * 2^-18) truncates to the floor for every X in 1..255, with the
// step's product fused or not. 64 to 191 units all do; 96 would also with an exact estimate,
// where 128 would give 65537 for X = 1. An X of 0 gives 0, which the callers multiply by a
// zero spread.
#define PFX_GLOW_RECIPROCAL(X, E)          \
  "vcvt.f32.u32 " X ", " X "\n\t"          \
  "vrecpe.f32 " E ", " X "\n\t"            \
  "vrecps.f32 " X ", " X ", " E "\n\t"     \
  "vmul.f32 " E ", " E ", " X "\n\t"       \
  "vadd.i32 " E ", " E ", q2\n\t"          \
  "vcvt.u32.f32 " E ", " E ", #16\n\t"

// v - ((v k + 32767) >> 16), which is ((v << 16) - v k + 32768) >> 16, for the 16-bit k in K
// (halves KLO, KHI), v in d0 and q5, v << 16 in q2 and q9, into OUT.
#define PFX_GLOW_SCALED(K, KLO, KHI, OUT)  \
  "vmull.u16 q4, d10, " KLO "\n\t"         \
  "vmull.u16 q7, d11, " KHI "\n\t"         \
  "vrsubhn.i32 " KLO ", q2, q4\n\t"        \
  "vrsubhn.i32 " KHI ", q9, q7\n\t"        \
  "vmovn.i16 " OUT ", " K "\n\t"

#define PFX_GLOW_STORE "vst4.8 {d8-d11}, [%[o]]!\n\t"
// With a mask: the block's channels where the mask byte is 1, the source's elsewhere.
#define PFX_GLOW_MASKED_STORE     \
  "vld1.8 {d15}, [%[m]]!\n\t"     \
  "vmov.i8 d16, #1\n\t"           \
  "vceq.i8 d15, d15, d16\n\t"     \
  "vbit d10, d12, d15\n\t"        \
  "vbit d9, d13, d15\n\t"         \
  "vbit d8, d14, d15\n\t" PFX_GLOW_STORE

#define PFX_GLOW_LOOP(PICK_B, PICK_G, PICK_R, STORE)                                        \
  "vldm %[prev], {d20-d25}\n\t"                                                            \
  "vldr d6, [%[c], #32]\n\t"                                                               \
  "vldr d7, [%[c], #40]\n\t"                                                               \
  "cmp %[o], %[last]\n\t"                                                                  \
  "bhi 2f\n"                                                                               \
  "1:\n\t" PFX_GLOW_BLOCK("q10", "q11", "q12", "q13", "q14", "q15", PICK_B, PICK_G, PICK_R, \
                          STORE)                                                           \
  "cmp %[o], %[last]\n\t"                                                                  \
  "bhi 2f\n\t" PFX_GLOW_BLOCK("q13", "q14", "q15", "q10", "q11", "q12", PICK_B, PICK_G,     \
                              PICK_R, STORE)                                               \
  "cmp %[o], %[last]\n\t"                                                                  \
  "bls 1b\n"                                                                               \
  "2:\n\t"

#define PFX_GLOW_CLOBBERS                                                                        \
  "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12", \
      "d13", "d14", "d15", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25",  \
      "d26", "d27", "d28", "d29", "d30", "d31"

// clang-format on

// The blocks from the pointers' columns while o <= last; m is null without a mask.
[[gnu::always_inline]] inline void glow_loop(const uint32_t*& a, const uint32_t*& r,
                                             const uint32_t*& b, const uint32_t*& src, uint32_t*& o,
                                             const uint8_t*& m, const uint32_t* last,
                                             const uint16x8_t (&prev)[3], int32_t level) {
  // Sectors 0..5: red v q p p t v, green t v v q p p, blue p p t v v q (PickTables).
  GlowAsmConstants c = {
      {0x0000000810100800u, 0x0000101008000008u, 0x0000080000081010u, 0x0706050403020100u},
      {30, 546, 1092, 360},
      {3641, static_cast<int16_t>(level), 20972, 4},
      {2, 2, 2, 2, 2, 2, 2, 2},
      {120, 120, 120, 120, 120, 120, 120, 120}};
  const int32_t base = 12800 - 128 * level;
  if (m == nullptr) {
    asm volatile(
        PFX_GLOW_LOOP("d8", "d9", "d10", PFX_GLOW_STORE)
        : [a] "+r"(a), [r] "+r"(r), [b] "+r"(b), [s] "+r"(src), [o] "+r"(o)
        : [last] "r"(last), [c] "r"(&c), [c2] "r"(&c.two), [prev] "r"(&prev[0]), [base] "r"(base)
        : PFX_GLOW_CLOBBERS);
  } else {
    asm volatile(
        PFX_GLOW_LOOP("d14", "d13", "d12", PFX_GLOW_MASKED_STORE)
        : [a] "+r"(a), [r] "+r"(r), [b] "+r"(b), [s] "+r"(src), [o] "+r"(o), [m] "+r"(m)
        : [last] "r"(last), [c] "r"(&c), [c2] "r"(&c.two), [prev] "r"(&prev[0]), [base] "r"(base)
        : PFX_GLOW_CLOBBERS);
  }
}
#undef PFX_GLOW_BLOCK
#undef PFX_GLOW_BLUR
#undef PFX_GLOW_RECIPROCAL
#undef PFX_GLOW_SCALED
#undef PFX_GLOW_STORE
#undef PFX_GLOW_MASKED_STORE
#undef PFX_GLOW_LOOP
#undef PFX_GLOW_CLOBBERS
#endif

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
#ifdef __aarch64__
  while (o <= last) block();
#else
  glow_loop(a, r, b, src, o, m, last, prev, level);
#endif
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
