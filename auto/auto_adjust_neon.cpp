// NEON kernels of auto adjust: the lightness levels of the histogram and the mapping by the gain
// table's words, each exactly as the plain loops of auto_adjust.cpp.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "auto/auto_adjust.h"
#include "auto/auto_adjust_neon.h"
#include "auto/kernels.h"

namespace pfx::neon {

size_t count_levels(const uint32_t* src, size_t n, uint32_t count[kLightnessLevels],
                    uint32_t* pairs) {
  return auto_adjust::count_levels_after<false>(src, nullptr, n, count, pairs,
                                                auto_adjust::Unchanged());
}

#if (defined(__arm__) && !defined(__thumb__)) || defined(__aarch64__)
// One step of eight pixels of count_levels_keeping below, twice in its loop: the lumas and their
// levels, first x levels + second the pair's index (pixels i and i + 4), and its increment.
#ifdef __aarch64__
// The lumas of eight pixels as eight times the luma, pixels 0..3 in v26 and 4..7 in HI.
#define PFX_COUNT_LUMAS(HI)                                \
  "ld4 {v16.8b, v17.8b, v18.8b, v19.8b}, [%[in]], #32\n\t" \
  "umull v20.8h, v18.8b, v1.8b\n\t"                        \
  "umlal v20.8h, v16.8b, v2.8b\n\t"                        \
  "umull v21.8h, v17.8b, v3.8b\n\t"                        \
  "ushll v26.4s, v20.4h, #4\n\t"                           \
  "ushll2 " HI                                             \
  ".4s, v20.8h, #4\n\t"                                    \
  "umlal v26.4s, v21.4h, v0.h[0]\n\t"                      \
  "umlal2 " HI ".4s, v21.8h, v0.h[0]\n\t"
// Their levels, the pair indices and the four increments.
#define PFX_COUNT_LEVELS(HI)            \
  "sqdmulh v28.4s, v26.4s, v4.4s\n\t"   \
  "sqdmulh v29.4s, " HI                 \
  ".4s, v4.4s\n\t"                      \
  "sqdmulh v28.4s, v28.4s, v5.4s\n\t"   \
  "sqdmulh v29.4s, v29.4s, v5.4s\n\t"   \
  "mla v29.4s, v28.4s, v6.4s\n\t"       \
  "fmov x2, d29\n\t"                    \
  "mov x4, v29.d[1]\n\t"                \
  "lsr x3, x2, #32\n\t"                 \
  "lsr x5, x4, #32\n\t"                 \
  "ldr w6, [%[pairs], w2, uxtw #2]\n\t" \
  "add w6, w6, #1\n\t"                  \
  "str w6, [%[pairs], w2, uxtw #2]\n\t" \
  "ldr w6, [%[pairs], w3, uxtw #2]\n\t" \
  "add w6, w6, #1\n\t"                  \
  "str w6, [%[pairs], w3, uxtw #2]\n\t" \
  "ldr w6, [%[pairs], w4, uxtw #2]\n\t" \
  "add w6, w6, #1\n\t"                  \
  "str w6, [%[pairs], w4, uxtw #2]\n\t" \
  "ldr w6, [%[pairs], w5, uxtw #2]\n\t" \
  "add w6, w6, #1\n\t"                  \
  "str w6, [%[pairs], w5, uxtw #2]\n\t"
// A step after the first: the steps of the mapping's four chains in bytes of the table, from
// pixel i + 4 of the step before (its lumas in PREV) to pixel i, into the four words before the
// step's, and from pixel i to pixel i + 4, into the step's first four.
#define PFX_COUNT_STEP(HI, PREV) \
  PFX_COUNT_LUMAS(HI)            \
  "sub v28.4s, v26.4s, " PREV    \
  ".4s\n\t"                      \
  "sub v29.4s, " HI              \
  ".4s, v26.4s\n\t"              \
  "sshr v28.4s, v28.4s, #2\n\t"  \
  "sshr v29.4s, v29.4s, #2\n\t"  \
  "stp q28, q29, [%[kept]], #32\n\t" PFX_COUNT_LEVELS(HI)
#else
#define PFX_COUNT_LUMAS(HI)        \
  "vld4.8 {d16-d19}, [%[in]]!\n\t" \
  "vmull.u8 q10, d18, d1\n\t"      \
  "vmlal.u8 q10, d16, d2\n\t"      \
  "vmull.u8 q11, d17, d3\n\t"      \
  "vshll.u16 q13, d20, #4\n\t"     \
  "vshll.u16 " HI                  \
  ", d21, #4\n\t"                  \
  "vmlal.u16 q13, d22, d0[0]\n\t"  \
  "vmlal.u16 " HI ", d23, d0[0]\n\t"
#define PFX_COUNT_LEVELS(HI)           \
  "vqdmulh.s32 q10, q13, q2\n\t"       \
  "vqdmulh.s32 q11, " HI               \
  ", q2\n\t"                           \
  "vqdmulh.s32 q10, q10, q3\n\t"       \
  "vqdmulh.s32 q11, q11, q3\n\t"       \
  "vmla.i32 q11, q10, q15\n\t"         \
  "vmov r2, r3, d22\n\t"               \
  "vmov r4, r5, d23\n\t"               \
  "ldr r6, [%[pairs], r2, lsl #2]\n\t" \
  "add r6, r6, #1\n\t"                 \
  "str r6, [%[pairs], r2, lsl #2]\n\t" \
  "ldr r6, [%[pairs], r3, lsl #2]\n\t" \
  "add r6, r6, #1\n\t"                 \
  "str r6, [%[pairs], r3, lsl #2]\n\t" \
  "ldr r6, [%[pairs], r4, lsl #2]\n\t" \
  "add r6, r6, #1\n\t"                 \
  "str r6, [%[pairs], r4, lsl #2]\n\t" \
  "ldr r6, [%[pairs], r5, lsl #2]\n\t" \
  "add r6, r6, #1\n\t"                 \
  "str r6, [%[pairs], r5, lsl #2]\n\t"
#define PFX_COUNT_STEP(HI, PREV) \
  PFX_COUNT_LUMAS(HI)            \
  "vsub.i32 q10, q13, " PREV     \
  "\n\t"                         \
  "vsub.i32 q11, " HI            \
  ", q13\n\t"                    \
  "vshr.s32 q10, q10, #2\n\t"    \
  "vshr.s32 q11, q11, #2\n\t"    \
  "vst1.32 {d20-d23}, [%[kept]]!\n\t" PFX_COUNT_LEVELS(HI)
#endif

// auto_adjust::count_levels_after keeping the lumas, written out with the increments of the level
// pairs in the same loop, their indices moved straight from the vector: where GCC stores the
// indices of a block and counts them in a second loop, here each step of eight pixels stores only
// its kept lumas (one store of both vectors). Eight times the luma is taken as
// 16 (109 r + 37 b) + 32 (183 g): both sums in 16 bits (at most 37,230 and 46,665) from byte
// multiplies of the planes as loaded, then widened with a shift and a multiply-add, 7
// instructions for eight pixels where widening the planes first takes 9. What is kept is not the
// lumas but the steps between the table's words of pixels i and i + 4 and of pixel i + 4 and
// pixel i of the next step, in bytes, which the mapping's four chains of lane loads take as they
// go (map_kept_by_words): two subtractions and two shifts of the lumas for eight pixels, where
// the mapping saves seven (nine on AArch64).
size_t count_levels_keeping(const uint32_t* src, size_t n, uint32_t count[kLightnessLevels],
                            uint32_t* pairs, uint32_t* kept) {
  constexpr uint32_t kL = kLightnessLevels;
  for (uint32_t i = 0; i < kL * kL; ++i) pairs[i] = 0;
  const size_t whole = n & ~size_t{7};
  if (whole > 0) {
    const uint32_t* in = src;
    // The first step keeps only its steps from pixel i to i + 4 (the mapping finds the first
    // four pixels' words by their lumas), and after the last the words for the steps out of it
    // are 0. Its lumas of pixels 4..7 stand in both registers that the two steps of the loop take
    // them from.
#ifdef __aarch64__
    asm volatile(
        "movi v0.4h, #32\n\t"
        "movi v1.8b, #109\n\t"
        "movi v2.8b, #37\n\t"
        "movi v3.8b, #183\n\t"
        "dup v4.4s, %w[by255]\n\t"
        "dup v5.4s, %w[scale]\n\t"
        "dup v6.4s, %w[levels]\n\t" PFX_COUNT_LUMAS("v27")
        "sub v29.4s, v27.4s, v26.4s\n\t"
        "sshr v29.4s, v29.4s, #2\n\t"
        "str q29, [%[kept]], #16\n\t" PFX_COUNT_LEVELS("v27")
        "mov v25.16b, v27.16b\n\t"
        "cmp %[in], %[end]\n\t"
        "b.eq 3f\n\t"
        "cbnz %[odd], 2f\n"
        "1:\n\t" PFX_COUNT_STEP("v27", "v25") "2:\n\t" PFX_COUNT_STEP("v25", "v27")
        "cmp %[in], %[end]\n\t"
        "b.ne 1b\n"
        "3:\n\t"
        "movi v28.2d, #0\n\t"
        "str q28, [%[kept]]"
        : [in] "+r"(in), [kept] "+r"(kept)
        : [end] "r"(src + whole), [odd] "r"((whole - 8) & 8), [pairs] "r"(pairs),
          [by255] "r"(auto_adjust::kQuotientBy255), [scale] "r"(auto_adjust::kLevelScale),
          [levels] "r"(kL)
        : "x2", "x3", "x4", "x5", "x6", "cc", "memory", "v0", "v1", "v2", "v3", "v4", "v5", "v6",
          "v16", "v17", "v18", "v19", "v20", "v21", "v25", "v26", "v27", "v28", "v29");
#else
    asm volatile(
        "vmov.i16 d0, #32\n\t"
        "vmov.i8 d1, #109\n\t"
        "vmov.i8 d2, #37\n\t"
        "vmov.i8 d3, #183\n\t"
        "vdup.32 q2, %[by255]\n\t"
        "vdup.32 q3, %[scale]\n\t"
        "vdup.32 q15, %[levels]\n\t" PFX_COUNT_LUMAS("q14")
        "vsub.i32 q11, q14, q13\n\t"
        "vshr.s32 q11, q11, #2\n\t"
        "vst1.32 {d22-d23}, [%[kept]]!\n\t" PFX_COUNT_LEVELS("q14")
        "vmov q12, q14\n\t"
        "cmp %[in], %[end]\n\t"
        "beq 3f\n\t"
        "cmp %[odd], #0\n\t"
        "bne 2f\n"
        "1:\n\t" PFX_COUNT_STEP("q14", "q12") "2:\n\t" PFX_COUNT_STEP("q12", "q14")
        "cmp %[in], %[end]\n\t"
        "bne 1b\n"
        "3:\n\t"
        "vmov.i32 q10, #0\n\t"
        "vst1.32 {d20-d21}, [%[kept]]"
        : [in] "+r"(in), [kept] "+r"(kept)
        : [end] "r"(src + whole), [odd] "r"((whole - 8) & 8), [pairs] "r"(pairs),
          [by255] "r"(auto_adjust::kQuotientBy255), [scale] "r"(auto_adjust::kLevelScale),
          [levels] "r"(kL)
        : "r2", "r3", "r4", "r5", "r6", "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6",
          "d7", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", "d26", "d27",
          "d28", "d29", "d30", "d31");
#endif
  }
  fold_pairs<1>(pairs, 0, count);
  return whole;
}
#undef PFX_COUNT_STEP
#undef PFX_COUNT_LUMAS
#undef PFX_COUNT_LEVELS
#else
size_t count_levels_keeping(const uint32_t* src, size_t n, uint32_t count[kLightnessLevels],
                            uint32_t* pairs, uint32_t* kept) {
  return auto_adjust::count_levels_after<false, auto_adjust::Unchanged, true>(
      src, kept, n, count, pairs, auto_adjust::Unchanged());
}
#endif

// Pixels i..i + 3 of a step by the four chains, each with its step.
#define PFX_MAP_LANES(L0, L1, L2, L3, S0, S1, S2, S3) \
  PFX_MAP_LANE(L0, "p0", S0)                          \
  PFX_MAP_LANE(L1, "p1", S1) PFX_MAP_LANE(L2, "p2", S2) PFX_MAP_LANE(L3, "p3", S3)

// One step of eight pixels of map_kept_by_words below, twice in its loop: the words of the
// pixels by their chains and the test against their limits (its branch after it), the scaling
// and the store, and the full-scale words where some pixel passes (its jump back after it).
// After the test the gains' low parts (kl << 5) stand in one vector of halves, their high parts
// (kh) and the limits each in a plane of bytes.
#if defined(__arm__) && !defined(__thumb__)
#define PFX_MAP_LANE(LANE, CHAIN, STEP)                                                        \
  "vld4.8 {d20[" LANE "], d21[" LANE "], d22[" LANE "], d23[" LANE "]}, [%[" CHAIN "]], " STEP \
  "\n\t"
#define PFX_MAP_TEST \
  "ldm %[kept]!, {r2, r3, r4, r5}\n\t"  \
  PFX_MAP_LANES("0", "1", "2", "3", "r2", "r3", "r4", "r5") \
  "ldm %[kept]!, {r2, r3, r4, r5}\n\t" \
  PFX_MAP_LANES("4", "5", "6", "7", "r2", "r3", "r4", "r5") \
  "vld4.8 {d16-d19}, [%[in]]!\n\t"    \
  "vzip.8 d20, d21\n\t"               \
  "vmax.u8 d24, d18, d17\n\t"         \
  "vmax.u8 d24, d24, d16\n\t"         \
  "vcgt.u8 d25, d24, d23\n\t"         \
  "vmov r2, r3, d25\n\t"              \
  "orrs r2, r2, r3\n\t"
#define PFX_MAP_SCALE           \
  "vmovl.u8 q0, d16\n\t"        \
  "vmovl.u8 q1, d17\n\t"        \
  "vmovl.u8 q2, d18\n\t"        \
  "vqdmulh.s16 q0, q0, q10\n\t" \
  "vqdmulh.s16 q1, q1, q10\n\t" \
  "vqdmulh.s16 q2, q2, q10\n\t" \
  "vmlal.u8 q0, d16, d22\n\t"   \
  "vmlal.u8 q1, d17, d22\n\t"   \
  "vmlal.u8 q2, d18, d22\n\t"   \
  "vmovn.i16 d16, q0\n\t"       \
  "vmovn.i16 d17, q1\n\t"       \
  "vmovn.i16 d18, q2\n\t"       \
  "vst4.8 {d16-d19}, [%[out]]!\n\t"
#define PFX_MAP_OVER                  \
  "vmov r2, r3, d24\n\t"              \
  "uxtb r4, r2\n\t"                   \
  "uxtb r5, r2, ror #8\n\t"           \
  "ldr r4, [%[full], r4, lsl #2]\n\t" \
  "ldr r5, [%[full], r5, lsl #2]\n\t" \
  "vmov d28, r4, r5\n\t"              \
  "uxtb r4, r2, ror #16\n\t"          \
  "lsr r5, r2, #24\n\t"               \
  "ldr r4, [%[full], r4, lsl #2]\n\t" \
  "ldr r5, [%[full], r5, lsl #2]\n\t" \
  "vmov d29, r4, r5\n\t"              \
  "uxtb r4, r3\n\t"                   \
  "uxtb r5, r3, ror #8\n\t"           \
  "ldr r4, [%[full], r4, lsl #2]\n\t" \
  "ldr r5, [%[full], r5, lsl #2]\n\t" \
  "vmov d30, r4, r5\n\t"              \
  "uxtb r4, r3, ror #16\n\t"          \
  "lsr r5, r3, #24\n\t"               \
  "ldr r4, [%[full], r4, lsl #2]\n\t" \
  "ldr r5, [%[full], r5, lsl #2]\n\t" \
  "vmov d31, r4, r5\n\t"              \
  "vuzp.16 q14, q15\n\t"              \
  "vmovn.i16 d30, q15\n\t"            \
  "vbit d22, d30, d25\n\t"            \
  "vmovl.s8 q12, d25\n\t"             \
  "vbit q10, q14, q12\n\t"
#elif defined(__aarch64__)
// Each pixel's word comes by one four-lane byte load from the chain of its lane, i and i + 4
// sharing chain i, whose step to the next pixel of the chain is the pixel's kept word: the bytes
// land unzipped, the gain's low part in two byte planes that one zip joins, its high part and
// the limit each in a plane of its own.
#define PFX_MAP_LANE(LANE, CHAIN, STEP) \
  "ld4 {v20.b, v21.b, v22.b, v23.b}[" LANE "], [%[" CHAIN "]], " STEP "\n\t"
#define PFX_MAP_TEST \
  "ldpsw x2, x3, [%[out]]\n\t"                             \
  "ldpsw x4, x5, [%[out], #8]\n\t"                         \
  PFX_MAP_LANES("0", "1", "2", "3", "x2", "x3", "x4", "x5") \
  "ldpsw x2, x3, [%[out], #16]\n\t"                        \
  "ldpsw x4, x5, [%[out], #24]\n\t"                        \
  PFX_MAP_LANES("4", "5", "6", "7", "x2", "x3", "x4", "x5") \
  "ld4 {v16.8b, v17.8b, v18.8b, v19.8b}, [%[in]], #32\n\t" \
  "zip1 v26.16b, v20.16b, v21.16b\n\t"                     \
  "umax v24.8b, v18.8b, v17.8b\n\t"                        \
  "umax v24.8b, v24.8b, v16.8b\n\t"                        \
  "cmhi v25.8b, v24.8b, v23.8b\n\t"                        \
  "fmov x2, d25\n\t"
#define PFX_MAP_SCALE                \
  "uxtl v0.8h, v16.8b\n\t"           \
  "uxtl v1.8h, v17.8b\n\t"           \
  "uxtl v2.8h, v18.8b\n\t"           \
  "sqdmulh v0.8h, v0.8h, v26.8h\n\t" \
  "sqdmulh v1.8h, v1.8h, v26.8h\n\t" \
  "sqdmulh v2.8h, v2.8h, v26.8h\n\t" \
  "umlal v0.8h, v16.8b, v22.8b\n\t"  \
  "umlal v1.8h, v17.8b, v22.8b\n\t"  \
  "umlal v2.8h, v18.8b, v22.8b\n\t"  \
  "xtn v16.8b, v0.8h\n\t"            \
  "xtn v17.8b, v1.8h\n\t"            \
  "xtn v18.8b, v2.8h\n\t"            \
  "st4 {v16.8b, v17.8b, v18.8b, v19.8b}, [%[out]], #32\n\t"
#define PFX_MAP_OVER                  \
  "fmov x2, d24\n\t"                  \
  "ubfx x3, x2, #0, #8\n\t"           \
  "ubfx x4, x2, #8, #8\n\t"           \
  "ldr w3, [%[full], x3, lsl #2]\n\t" \
  "ldr w4, [%[full], x4, lsl #2]\n\t" \
  "fmov s28, w3\n\t"                  \
  "mov v28.s[1], w4\n\t"              \
  "ubfx x3, x2, #16, #8\n\t"          \
  "ubfx x4, x2, #24, #8\n\t"          \
  "ldr w3, [%[full], x3, lsl #2]\n\t" \
  "ldr w4, [%[full], x4, lsl #2]\n\t" \
  "mov v28.s[2], w3\n\t"              \
  "mov v28.s[3], w4\n\t"              \
  "ubfx x3, x2, #32, #8\n\t"          \
  "ubfx x4, x2, #40, #8\n\t"          \
  "ldr w3, [%[full], x3, lsl #2]\n\t" \
  "ldr w4, [%[full], x4, lsl #2]\n\t" \
  "fmov s29, w3\n\t"                  \
  "mov v29.s[1], w4\n\t"              \
  "ubfx x3, x2, #48, #8\n\t"          \
  "lsr x4, x2, #56\n\t"               \
  "ldr w3, [%[full], x3, lsl #2]\n\t" \
  "ldr w4, [%[full], x4, lsl #2]\n\t" \
  "mov v29.s[2], w3\n\t"              \
  "mov v29.s[3], w4\n\t"              \
  "uzp1 v30.8h, v28.8h, v29.8h\n\t"   \
  "uzp2 v31.8h, v28.8h, v29.8h\n\t"   \
  "xtn v31.8b, v31.8h\n\t"            \
  "bit v22.8b, v31.8b, v25.8b\n\t"    \
  "sxtl v25.8h, v25.8b\n\t"           \
  "bit v26.16b, v30.16b, v25.16b\n\t"
#endif

#if defined(__arm__) && !defined(__thumb__)
// auto_adjust::map_kept written out: GCC loads the kept lumas one to three at a time and copies
// the unzipped words and the alpha plane. Here each pixel's word is read by its lane's chain
// (count_levels_keeping keeps the chains' steps), four bytes into four planes by one lane load,
// the steps of eight pixels in two loads, and the scaled channels go back into the planes they
// came from: 32 instructions for eight pixels (39 when the words came by their kept lumas into
// core registers, 48 in GCC's loop). The full-scale words of the strongest channels are read only
// in the steps where some pixel passes its limit, as there. The chains start at the words of the
// first four pixels, found by their lumas.
size_t map_kept_by_words(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words) {
  const size_t whole = n & ~size_t{7};
  if (whole > 0) {
    const uint32_t* in = src;
    uint32_t* out = dst;
    const auto chain = [&](size_t i) {
      return reinterpret_cast<const uint8_t*>(words + half_luma_of(src[i]));
    };
    const uint8_t *p0 = chain(0), *p1 = chain(1), *p2 = chain(2), *p3 = chain(3);
    // Whether the steps are odd in number until the loop starts, then the kept steps' pointer:
    // one register for both.
    auto kept = static_cast<uintptr_t>(whole & 8);
    asm volatile(
        "cmp %[kept], #0\n\t"
        "mov %[kept], %[out]\n\t"
        "bne 5f\n"
        "1:\n\t" PFX_MAP_TEST
        "bne 3f\n"
        "2:\n\t" PFX_MAP_SCALE "5:\n\t" PFX_MAP_TEST
        "bne 6f\n"
        "7:\n\t" PFX_MAP_SCALE
        "cmp %[out], %[end]\n\t"
        "bne 1b\n\t"
        "b 4f\n"
        // Some pixel passes: the full-scale words of the eight strongest channels, unzipped
        // like the others, replace the words of the pixels that pass.
        "3:\n\t" PFX_MAP_OVER
        "b 2b\n"
        "6:\n\t" PFX_MAP_OVER
        "b 7b\n"
        "4:"
        : [in] "+r"(in), [out] "+r"(out), [kept] "+r"(kept), [p0] "+r"(p0), [p1] "+r"(p1),
          [p2] "+r"(p2), [p3] "+r"(p3)
        : [end] "r"(dst + whole), [full] "r"(kFullScaleWord)
        : "r2", "r3", "r4", "r5", "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d16", "d17",
          "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", "d26", "d27", "d28", "d29", "d30",
          "d31");
  }
  auto_adjust::map_rest(src, dst, n, words, auto_adjust::Unchanged());
  return n;
}
#elif defined(__aarch64__)
// The same on AArch64, where each pixel's word is read by its lane's chain (count_levels_keeping
// keeps the chains' steps): the eight words come unzipped in eight loads and one zip where loads
// into registers of their own, six zips and two unzips took 20 instructions with their kept
// offsets; 33 for eight pixels in all (was 42). The chains start at the words of the first four
// pixels, found by their lumas.
size_t map_kept_by_words(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words) {
  const size_t whole = n & ~size_t{7};
  if (whole > 0) {
    const uint32_t* in = src;
    uint32_t* out = dst;
    const auto chain = [&](size_t i) {
      return reinterpret_cast<const uint8_t*>(words + half_luma_of(src[i]));
    };
    const uint8_t *p0 = chain(0), *p1 = chain(1), *p2 = chain(2), *p3 = chain(3);
    asm volatile(
        "cbnz %[odd], 5f\n"
        "1:\n\t" PFX_MAP_TEST
        "cbnz x2, 3f\n"
        "2:\n\t" PFX_MAP_SCALE "5:\n\t" PFX_MAP_TEST
        "cbnz x2, 6f\n"
        "7:\n\t" PFX_MAP_SCALE
        "cmp %[out], %[end]\n\t"
        "b.ne 1b\n\t"
        "b 4f\n"
        // Some pixel passes: the full-scale words of the eight strongest channels, unzipped
        // like the others, replace the words of the pixels that pass.
        "3:\n\t" PFX_MAP_OVER
        "b 2b\n"
        "6:\n\t" PFX_MAP_OVER
        "b 7b\n"
        "4:"
        : [in] "+r"(in), [out] "+r"(out), [p0] "+r"(p0), [p1] "+r"(p1), [p2] "+r"(p2), [p3] "+r"(p3)
        : [end] "r"(dst + whole), [odd] "r"(whole & 8), [full] "r"(kFullScaleWord)
        : "x2", "x3", "x4", "x5", "cc", "memory", "v0", "v1", "v2", "v16", "v17", "v18", "v19",
          "v20", "v21", "v22", "v23", "v24", "v25", "v26", "v28", "v29", "v30", "v31");
  }
  auto_adjust::map_rest(src, dst, n, words, auto_adjust::Unchanged());
  return n;
}
#endif
#undef PFX_MAP_TEST
#undef PFX_MAP_SCALE
#undef PFX_MAP_OVER
#undef PFX_MAP_LANE
#undef PFX_MAP_LANES
#if !(defined(__arm__) && !defined(__thumb__)) && !defined(__aarch64__)
size_t map_kept_by_words(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words) {
  return auto_adjust::map_kept(src, dst, n, words, auto_adjust::Unchanged());
}
#endif

// The gain table's long runs: two stores of eight words a step, where the compiler's fill stores
// four words with a count of its own and finishes a run one word at a time.
uint32_t fill_words_ahead(uint32_t* words, uint32_t n, uint32_t v) {
  const uint32_t* const end = words + n;
#ifdef __aarch64__
  asm volatile(
      "dup v16.4s, %w[v]\n"
      "1:\n\t"
      "stp q16, q16, [%[p]], #32\n\t"
      "stp q16, q16, [%[p]], #32\n\t"
      "cmp %[p], %[end]\n\t"
      "b.lo 1b"
      : [p] "+r"(words)
      : [v] "r"(v), [end] "r"(end)
      : "cc", "memory", "v16");
#elif defined(__arm__)
  asm volatile(
      "vdup.32 q8, %[v]\n\t"
      "vmov q9, q8\n"
      "1:\n\t"
      "vst1.32 {d16-d19}, [%[p]]!\n\t"
      "vst1.32 {d16-d19}, [%[p]]!\n\t"
      "cmp %[p], %[end]\n\t"
      "blo 1b"
      : [p] "+r"(words)
      : [v] "r"(v), [end] "r"(end)
      : "cc", "memory", "d16", "d17", "d18", "d19");
#endif
  return n;
}

size_t map_by_words(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* words) {
  return auto_adjust::map_gained(src, dst, n, words, auto_adjust::Unchanged());
}

}  // namespace pfx::neon

#endif
