// NEON kernels of the preset chains: the adjustments' NEON rules (adjust/rules_neon.h) in the
// order and with the levels of looks/preset_chains.cpp, fused into one pass. The per-channel
// rules, whose levels are fixed here, take their compile-time forms (adjust/chain_rules_neon.h):
// exposure, faded colour and gains in three or four instructions a channel instead of eight to
// ten.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/chain_rules_neon.h"
#include "adjust/rules_neon.h"
#include "adjust/saturation.h"
#include "auto/auto_adjust_neon.h"
#include "frame/neon.h"
#include "looks/kernels.h"

namespace pfx::neon {

namespace {

constexpr LinearForms kFade50 = linear_forms(Fade(50));
constexpr LinearForms kExposure11 = linear_forms(Exposure(11));
constexpr LinearForms kExposure13 = linear_forms(Exposure(13));
constexpr LinearForms kExposure11Gains = linear_forms(Exposure(11), Gains(10, 9, 11));
constexpr LinearForms kGainsExposure13 = linear_forms(Gains(9, 9, 9), Exposure(13));

static_assert(ContrastOneStepTowardNeon::fits(Contrast(9)));

// The rules in one pass, then contrast away from 128 of the level. Where the schedule says so
// the contrast is its table over the run just written, still in cache; a masked run keeps it in
// the chain, which writes only the mask's pixels.
template <int32_t Level, class... Rules>
size_t then_contrast(const Run& run, const Rules&... rules) {
  if constexpr (schedule::kChainContrastTable) {
    if (run.mask == nullptr) {
      static constexpr LookupTable kTable = contrast_table(Level);
      const size_t n = run_blocks(run, Chain(rules...));
      look_up_colour(kTable, run.dst, n);
      return n;
    }
  }
  return run_blocks(run, Chain(rules..., ContrastAwayNeon<Level>()));
}

// The forms the hand-written loops of retro below are written for, their constants as
// immediates: the rules' levels, the weights' and strengths' parts, the faded colour's linear
// forms, and the first contrast's values, which stay within 255 when raised by the second
// brightness's shift.
static_assert(Brightness(12).shift() == 20);
static_assert(kFade50.r.shift == 0 && kFade50.g.shift == 0 && kFade50.b.shift == 0 &&
              !kFade50.r.rounding && !kFade50.g.rounding && !kFade50.b.rounding);
static_assert(kFade50.r.offset == 52 && kFade50.g.offset == 26 && kFade50.b.offset == 36 &&
              kFade50.r.cap == 255 && kFade50.g.cap == 255 && kFade50.b.cap == 255);
static_assert(Saturation(5).strength() == 4 * 127 + 1 && Saturation(5).red_weight() == 4 * 39 + 2 &&
              Saturation(5).green_weight() == 4 * 78 + 1 &&
              Saturation(5).blue_weight() == 4 * 10 + 2);
static_assert(Saturation(7).strength() == 4 * 179 - 1 && Saturation(7).red_weight() == 4 * 24 - 1 &&
              Saturation(7).green_weight() == 4 * 47 && Saturation(7).blue_weight() == 4 * 6 + 1);
static_assert(Contrast(9).steps() == -1 && Contrast(12).steps() == 2 &&
              Brightness(11).shift() == 10);
static_assert([] {
  for (int32_t i = 0; i < 256; ++i) {
    if (Contrast(9).channel(i) + Brightness(11).shift() > 255) return false;
  }
  return true;
}());

#if defined(__aarch64__)
// Retro's first pass on AArch64 by hand, sixteen pixels a step: every constant of its four rules
// in a register of its own (v0..v20), so that the loop makes none again and moves nothing; the
// same arithmetic as ByteSaturationNeon<5>, Held16<ByteBrightnessNeon<12>,
// LinearChannelsNeon<kFade50>> and ByteSaturationNeon<7>, each 16-bit step once for each half
// of eight. The planes stay where the load puts them: blue v28, green v29, red v30, alpha v31.
// clang-format off
// Saturation of the channels C (8b and 16b) onto the shared sums: its own terms on the low
// sum's copy (t, 16-bit), shifted, the strength's high part S1 by byte multiply, and the high
// sum added as it narrows.
#define PFX_RETRO_SATURATE(C, S1, OWN)                                                             \
  OWN " v25.8h, v23.8h, " C ".8b\n\t"                                                              \
  "sshr v25.8h, v25.8h, #2\n\t"                                                                    \
  "umlal v25.8h, " C ".8b, " S1 ".8b\n\t"                                                          \
  OWN "2 v26.8h, v24.8h, " C ".16b\n\t"                                                            \
  "sshr v26.8h, v26.8h, #2\n\t"                                                                    \
  "umlal2 v26.8h, " C ".16b, " S1 ".16b\n\t"                                                       \
  "addhn " C ".8b, v21.8h, v25.8h\n\t"                                                             \
  "addhn2 " C ".16b, v22.8h, v26.8h\n\t"
// The grey sum's high parts W1 W2 W3 of red, green, blue into v21 (low half) and v22 (high).
#define PFX_RETRO_HIGH_SUM(W1, W2, W3)                                                             \
  "umull v21.8h, v30.8b, " W1 ".8b\n\t"                                                            \
  "umlal v21.8h, v29.8b, " W2 ".8b\n\t"                                                            \
  "umlal v21.8h, v28.8b, " W3 ".8b\n\t"                                                            \
  "umull2 v22.8h, v30.16b, " W1 ".16b\n\t"                                                         \
  "umlal2 v22.8h, v29.16b, " W2 ".16b\n\t"                                                         \
  "umlal2 v22.8h, v28.16b, " W3 ".16b\n\t"
// Brightness on one half from its luma Y (shift included) and its chroma sums CB, CR to the
// channels before their clamp: red in R, green in CR, blue in B; CB is overwritten.
#define PFX_RETRO_BRIGHTEN(Y, CB, CR, R, B)                                                        \
  "sshr " CB ".8h, " CB ".8h, #8\n\t"                                                              \
  "sshr " CR ".8h, " CR ".8h, #8\n\t"                                                              \
  "sqdmulh " R ".8h, " CR ".8h, v0.h[0]\n\t"                                                       \
  "add " R ".8h, " R ".8h, " CR ".8h\n\t"                                                          \
  "add " R ".8h, " R ".8h, " Y ".8h\n\t"                                                           \
  "sqdmulh " B ".8h, " CB ".8h, v0.h[1]\n\t"                                                       \
  "add " B ".8h, " B ".8h, " CB ".8h\n\t"                                                          \
  "add " B ".8h, " B ".8h, " Y ".8h\n\t"                                                           \
  "mul " CB ".8h, " CB ".8h, v0.h[3]\n\t"                                                          \
  "mls " CB ".8h, " CR ".8h, v0.h[2]\n\t"                                                          \
  "ssra " CR ".8h, " CB ".8h, #8\n\t"                                                              \
  "sub " CR ".8h, " Y ".8h, " CR ".8h\n\t"
// The faded colour's product of a channel V held at 255 (lane L of v0), narrowed into OUT.
#define PFX_RETRO_FADE(V, L, OUT)                                                                  \
  "smin " V ".8h, " V ".8h, v1.8h\n\t"                                                             \
  "sqdmulh " V ".8h, " V ".8h, v0.h[" L "]\n\t"                                                    \
  "sqxtun" OUT ", " V ".8h\n\t"
#define PFX_RETRO_FIRST_STEP                                                                       \
  "ld4 {v28.16b, v29.16b, v30.16b, v31.16b}, [%[src]], #64\n\t"                                    \
  /* The first saturation: low sum 2 r + g + 2 b. */                                               \
  PFX_RETRO_HIGH_SUM("v3", "v4", "v5")                                                             \
  "uaddl v23.8h, v30.8b, v28.8b\n\t"                                                               \
  "add v23.8h, v23.8h, v23.8h\n\t"                                                                 \
  "uaddw v23.8h, v23.8h, v29.8b\n\t"                                                               \
  "uaddl2 v24.8h, v30.16b, v28.16b\n\t"                                                            \
  "add v24.8h, v24.8h, v24.8h\n\t"                                                                 \
  "uaddw2 v24.8h, v24.8h, v29.16b\n\t"                                                             \
  PFX_RETRO_SATURATE("v30", "v6", "uaddw")                                                         \
  PFX_RETRO_SATURATE("v29", "v6", "uaddw")                                                         \
  PFX_RETRO_SATURATE("v28", "v6", "uaddw")                                                         \
  /* The brightness's sums: y v21 v22, cb v23 v24, cr v25 v26. */                                  \
  PFX_RETRO_HIGH_SUM("v7", "v8", "v9")                                                             \
  "ushll v23.8h, v28.8b, #7\n\t"                                                                   \
  "umlsl v23.8h, v30.8b, v10.8b\n\t"                                                               \
  "umlsl v23.8h, v29.8b, v11.8b\n\t"                                                               \
  "ushll2 v24.8h, v28.16b, #7\n\t"                                                                 \
  "umlsl2 v24.8h, v30.16b, v10.16b\n\t"                                                            \
  "umlsl2 v24.8h, v29.16b, v11.16b\n\t"                                                            \
  "ushll v25.8h, v30.8b, #7\n\t"                                                                   \
  "umlsl v25.8h, v29.8b, v12.8b\n\t"                                                               \
  "umlsl v25.8h, v28.8b, v13.8b\n\t"                                                               \
  "ushll2 v26.8h, v30.16b, #7\n\t"                                                                 \
  "umlsl2 v26.8h, v29.16b, v12.16b\n\t"                                                            \
  "umlsl2 v26.8h, v28.16b, v13.16b\n\t"                                                            \
  /* Each half back to colour and faded: the low half's bytes into the planes' registers, */       \
  /* the high half's beside them. */                                                               \
  "ushr v21.8h, v21.8h, #8\n\t"                                                                    \
  "add v21.8h, v21.8h, v2.8h\n\t"                                                                  \
  PFX_RETRO_BRIGHTEN("v21", "v23", "v25", "v27", "v28")                                            \
  PFX_RETRO_FADE("v27", "4", " v30.8b")                                                            \
  PFX_RETRO_FADE("v25", "5", " v29.8b")                                                            \
  PFX_RETRO_FADE("v28", "6", " v28.8b")                                                            \
  "ushr v22.8h, v22.8h, #8\n\t"                                                                    \
  "add v22.8h, v22.8h, v2.8h\n\t"                                                                  \
  PFX_RETRO_BRIGHTEN("v22", "v24", "v26", "v27", "v21")                                            \
  PFX_RETRO_FADE("v27", "4", "2 v30.16b")                                                          \
  PFX_RETRO_FADE("v26", "5", "2 v29.16b")                                                          \
  PFX_RETRO_FADE("v21", "6", "2 v28.16b")                                                          \
  "uqadd v30.16b, v30.16b, v14.16b\n\t"                                                            \
  "uqadd v29.16b, v29.16b, v15.16b\n\t"                                                            \
  "uqadd v28.16b, v28.16b, v16.16b\n\t"                                                            \
  /* The second saturation: low sum b - r. */                                                      \
  PFX_RETRO_HIGH_SUM("v17", "v18", "v19")                                                          \
  "usubl v23.8h, v28.8b, v30.8b\n\t"                                                               \
  "usubl2 v24.8h, v28.16b, v30.16b\n\t"                                                            \
  PFX_RETRO_SATURATE("v30", "v20", "usubw")                                                        \
  PFX_RETRO_SATURATE("v29", "v20", "usubw")                                                        \
  PFX_RETRO_SATURATE("v28", "v20", "usubw")                                                        \
  "st4 {v28.16b, v29.16b, v30.16b, v31.16b}, [%[dst]], #64\n\t"
// Two steps of sixteen pixels to the loop's compare.
#define PFX_RETRO_FIRST_PASS "1:\n\t" PFX_RETRO_FIRST_STEP PFX_RETRO_FIRST_STEP                    \
  "cmp %[src], %[end]\n\t" "b.ne 1b\n\t"
// The conversion's sums of the planes R, G, B (bytes 77 150 29 43 85 107 21 in v3..v9) for the
// low half into Y0, CB0, CR0 and the high half into Y1, CB1, CR1.
#define PFX_RETRO_YCC_SUMS(R, G, B, Y0, Y1, CB0, CB1, CR0, CR1)                                    \
  "umull " Y0 ".8h, " R ".8b, v3.8b\n\t"                                                           \
  "umlal " Y0 ".8h, " G ".8b, v4.8b\n\t"                                                           \
  "umlal " Y0 ".8h, " B ".8b, v5.8b\n\t"                                                           \
  "umull2 " Y1 ".8h, " R ".16b, v3.16b\n\t"                                                        \
  "umlal2 " Y1 ".8h, " G ".16b, v4.16b\n\t"                                                        \
  "umlal2 " Y1 ".8h, " B ".16b, v5.16b\n\t"                                                        \
  "ushll " CB0 ".8h, " B ".8b, #7\n\t"                                                             \
  "umlsl " CB0 ".8h, " R ".8b, v6.8b\n\t"                                                          \
  "umlsl " CB0 ".8h, " G ".8b, v7.8b\n\t"                                                          \
  "ushll2 " CB1 ".8h, " B ".16b, #7\n\t"                                                           \
  "umlsl2 " CB1 ".8h, " R ".16b, v6.16b\n\t"                                                       \
  "umlsl2 " CB1 ".8h, " G ".16b, v7.16b\n\t"                                                       \
  "ushll " CR0 ".8h, " R ".8b, #7\n\t"                                                             \
  "umlsl " CR0 ".8h, " G ".8b, v8.8b\n\t"                                                          \
  "umlsl " CR0 ".8h, " B ".8b, v9.8b\n\t"                                                          \
  "ushll2 " CR1 ".8h, " R ".16b, #7\n\t"                                                           \
  "umlsl2 " CR1 ".8h, " G ".16b, v8.16b\n\t"                                                       \
  "umlsl2 " CR1 ".8h, " B ".16b, v9.16b\n\t"
// Sixteen pixels' planes R, G, B brightened in place, clamped; v14..v18, v20, v30, v31 spare.
#define PFX_RETRO_BRIGHTEN_16(R, G, B)                                                             \
  PFX_RETRO_YCC_SUMS(R, G, B, "v14", "v15", "v16", "v17", "v18", "v30")                            \
  "ushr v14.8h, v14.8h, #8\n\t" PFX_RETRO_BRIGHTEN("v14", "v16", "v18", "v31", "v20")              \
  "sqxtun " R ".8b, v31.8h\n\t"                                                                    \
  "sqxtun " G ".8b, v18.8h\n\t"                                                                    \
  "sqxtun " B ".8b, v20.8h\n\t"                                                                    \
  "ushr v15.8h, v15.8h, #8\n\t" PFX_RETRO_BRIGHTEN("v15", "v17", "v30", "v31", "v20")              \
  "sqxtun2 " R ".16b, v31.8h\n\t"                                                                  \
  "sqxtun2 " G ".16b, v30.8h\n\t"                                                                  \
  "sqxtun2 " B ".16b, v20.8h\n\t"
// The six planes I1..I6 looked up in the 256-byte table at %[t], which then moves on by 64 a
// quarter and by LAST after the last one (back to the first table after the second),
// a quarter at a time in v10..v13, into O1..O6: the first quarter by the index, each other one by
// the index less the quarter's start (v2, 64), which leaves the result where it falls outside.
#define PFX_RETRO_QUARTER(OP, INC, I1, I2, I3, I4, I5, I6, O1, O2, O3, O4, O5, O6)                 \
  "ld1 {v10.16b, v11.16b, v12.16b, v13.16b}, [%[t]], " INC "\n\t"                                  \
  OP " " O1 ".16b, {v10.16b, v11.16b, v12.16b, v13.16b}, " I1 ".16b\n\t"                           \
  OP " " O2 ".16b, {v10.16b, v11.16b, v12.16b, v13.16b}, " I2 ".16b\n\t"                           \
  OP " " O3 ".16b, {v10.16b, v11.16b, v12.16b, v13.16b}, " I3 ".16b\n\t"                           \
  OP " " O4 ".16b, {v10.16b, v11.16b, v12.16b, v13.16b}, " I4 ".16b\n\t"                           \
  OP " " O5 ".16b, {v10.16b, v11.16b, v12.16b, v13.16b}, " I5 ".16b\n\t"                           \
  OP " " O6 ".16b, {v10.16b, v11.16b, v12.16b, v13.16b}, " I6 ".16b\n\t"
#define PFX_RETRO_STEP_INDEX(I1, I2, I3, I4, I5, I6)                                               \
  "sub " I1 ".16b, " I1 ".16b, v2.16b\n\t"                                                         \
  "sub " I2 ".16b, " I2 ".16b, v2.16b\n\t"                                                         \
  "sub " I3 ".16b, " I3 ".16b, v2.16b\n\t"                                                         \
  "sub " I4 ".16b, " I4 ".16b, v2.16b\n\t"                                                         \
  "sub " I5 ".16b, " I5 ".16b, v2.16b\n\t"                                                         \
  "sub " I6 ".16b, " I6 ".16b, v2.16b\n\t"
#define PFX_RETRO_LOOK_UP(LAST, I1, I2, I3, I4, I5, I6, O1, O2, O3, O4, O5, O6)                    \
  PFX_RETRO_QUARTER("tbl", "#64", I1, I2, I3, I4, I5, I6, O1, O2, O3, O4, O5, O6)                  \
  PFX_RETRO_STEP_INDEX(I1, I2, I3, I4, I5, I6)                                                     \
  PFX_RETRO_QUARTER("tbx", "#64", I1, I2, I3, I4, I5, I6, O1, O2, O3, O4, O5, O6)                  \
  PFX_RETRO_STEP_INDEX(I1, I2, I3, I4, I5, I6)                                                     \
  PFX_RETRO_QUARTER("tbx", "#64", I1, I2, I3, I4, I5, I6, O1, O2, O3, O4, O5, O6)                  \
  PFX_RETRO_STEP_INDEX(I1, I2, I3, I4, I5, I6)                                                     \
  PFX_RETRO_QUARTER("tbx", LAST, I1, I2, I3, I4, I5, I6, O1, O2, O3, O4, O5, O6)
// Thirty-two pixels a step as two loads of sixteen (blue, green, red, alpha in v16..v19 and
// v20..v23): both tables read a quarter at a time, four 64-byte loads each, shared by both.
#define PFX_RETRO_SECOND_PASS                                                                      \
  "1:\n\t"                                                                                         \
  "ld4 {v16.16b, v17.16b, v18.16b, v19.16b}, [%[src]], #64\n\t"                                    \
  "ld4 {v20.16b, v21.16b, v22.16b, v23.16b}, [%[src]], #64\n\t"                                    \
  PFX_RETRO_LOOK_UP("#64", "v18", "v17", "v16", "v22", "v21", "v20",                               \
                    "v24", "v25", "v26", "v27", "v28", "v29")                                      \
  PFX_RETRO_BRIGHTEN_16("v24", "v25", "v26")                                                       \
  PFX_RETRO_BRIGHTEN_16("v27", "v28", "v29")                                                       \
  PFX_RETRO_LOOK_UP("%[back]", "v24", "v25", "v26", "v27", "v28", "v29",                           \
                    "v18", "v17", "v16", "v22", "v21", "v20")                                      \
  "st4 {v16.16b, v17.16b, v18.16b, v19.16b}, [%[dst]], #64\n\t"                                    \
  "st4 {v20.16b, v21.16b, v22.16b, v23.16b}, [%[dst]], #64\n\t"                                    \
  "cmp %[src], %[end]\n\t"                                                                         \
  "b.ne 1b\n\t"
// clang-format on

// Retro's first pass over the run's whole pairs of steps, unmasked; returns how many pixels it
// did. Out of line, so that the registers it saves and restores (v8..v15) cost the masked runs
// nothing.
[[gnu::noinline]] size_t retro_first_steps(const Run& run) {
  const size_t n = run.n & ~size_t{31};
  if (n == 0) return 0;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(run.src);
  const uint8_t* const end = src + 4 * n;
  uint8_t* dst = reinterpret_cast<uint8_t*>(run.dst);
  // The chroma terms' and the faded colour's multipliers, by lane.
  static constexpr int16_t kLanes[8] = {103 * 128,
                                        198 * 128,
                                        73,
                                        88,
                                        static_cast<int16_t>(kFade50.r.k),
                                        static_cast<int16_t>(kFade50.g.k),
                                        static_cast<int16_t>(kFade50.b.k),
                                        0};
  asm volatile(
      "ld1 {v0.8h}, [%[lanes]]\n\t"
      "movi v1.8h, #255\n\t"
      "movi v2.8h, #20\n\t"
      "movi v3.16b, #39\n\t"
      "movi v4.16b, #78\n\t"
      "movi v5.16b, #10\n\t"
      "movi v6.16b, #127\n\t"
      "movi v7.16b, #77\n\t"
      "movi v8.16b, #150\n\t"
      "movi v9.16b, #29\n\t"
      "movi v10.16b, #43\n\t"
      "movi v11.16b, #85\n\t"
      "movi v12.16b, #107\n\t"
      "movi v13.16b, #21\n\t"
      "movi v14.16b, #52\n\t"
      "movi v15.16b, #26\n\t"
      "movi v16.16b, #36\n\t"
      "movi v17.16b, #24\n\t"
      "movi v18.16b, #47\n\t"
      "movi v19.16b, #6\n\t"
      "movi v20.16b, #179\n\t" PFX_RETRO_FIRST_PASS
      : [src] "+r"(src), [dst] "+r"(dst)
      : [end] "r"(end), [lanes] "r"(kLanes)
      : "cc", "memory", "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11",
        "v12", "v13", "v14", "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24",
        "v25", "v26", "v27", "v28", "v29", "v30", "v31");
  return n;
}
// Contrast's table with each value raised by `by`, which must stay within 255. Brightness's shift
// is its luma's: a shift by d of all three channels moves the luma sum by 256 d and neither
// chroma sum (their weights sum to 0), so the brightness that follows the table needs no shift.
constexpr LookupTable raised_contrast_table(int32_t level, int32_t by) {
  uint8_t t[256] = {};
  for (int32_t i = 0; i < 256; ++i) {
    t[i] = static_cast<uint8_t>(Contrast(level).channel(i) + by);
  }
  return lookup_table(t);
}

// Retro's second pass on AArch64 by hand over n pixels in place, thirty-two a step: the first
// contrast by its table, the second brightness, the last contrast by its table. Returns how many
// pixels it did.
[[gnu::noinline]] size_t retro_second_steps(uint32_t* pixels, size_t n) {
  struct Tables {
    LookupTable before, after;
  };
  static constexpr Tables kTables{raised_contrast_table(9, Brightness(11).shift()),
                                  contrast_table(12)};
  static_assert(sizeof(Tables) == 512);
  const size_t steps = n & ~size_t{31};
  if (steps == 0) return 0;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(pixels);
  const uint8_t* const end = src + 4 * steps;
  uint8_t* dst = reinterpret_cast<uint8_t*>(pixels);
  const uint8_t* t = kTables.before.bytes;
  const int64_t back = -448;
  static constexpr int16_t kLanes[8] = {103 * 128, 198 * 128, 73, 88, 0, 0, 0, 0};
  asm volatile(
      "ld1 {v0.8h}, [%[lanes]]\n\t"
      "movi v2.16b, #64\n\t"
      "movi v3.16b, #77\n\t"
      "movi v4.16b, #150\n\t"
      "movi v5.16b, #29\n\t"
      "movi v6.16b, #43\n\t"
      "movi v7.16b, #85\n\t"
      "movi v8.16b, #107\n\t"
      "movi v9.16b, #21\n\t" PFX_RETRO_SECOND_PASS
      : [src] "+r"(src), [dst] "+r"(dst), [t] "+r"(t)
      : [end] "r"(end), [lanes] "r"(kLanes), [back] "r"(back)
      : "cc", "memory", "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11",
        "v12", "v13", "v14", "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24",
        "v25", "v26", "v27", "v28", "v29", "v30", "v31");
  return steps;
}
#undef PFX_RETRO_YCC_SUMS
#undef PFX_RETRO_BRIGHTEN_16
#undef PFX_RETRO_QUARTER
#undef PFX_RETRO_STEP_INDEX
#undef PFX_RETRO_LOOK_UP
#undef PFX_RETRO_SECOND_PASS
#undef PFX_RETRO_SATURATE
#undef PFX_RETRO_HIGH_SUM
#undef PFX_RETRO_BRIGHTEN
#undef PFX_RETRO_FADE
#undef PFX_RETRO_FIRST_STEP
#undef PFX_RETRO_FIRST_PASS
#endif
#if defined(__arm__)
// Retro's first pass on 32-bit NEON by hand, eight pixels a step: the first saturation, the first
// brightness and the faded colour, the same arithmetic as the AArch64 loop's (the second
// saturation opens the second pass, where the sixteen-pixel layout leaves it registers). The
// multipliers by lane in d0 and d1, eleven byte constants in d2..d12, the faded colour's offsets
// in d13, d14 and d17 and the hold at 255 in q13 stay in registers. The luma's shift is made in
// its register and the sum shifted onto it. Planes: blue d28, green d29, red d30, alpha d31.
// clang-format off
#define PFX_RETRO7_SATURATE(C, S1, OWN)                                                            \
  OWN ".u8 q11, q10, " C "\n\t"                                                                   \
  "vshr.s16 q11, q11, #2\n\t"                                                                      \
  "vmlal.u8 q11, " C ", " S1 "\n\t"                                                               \
  "vaddhn.i16 " C ", q9, q11\n\t"
#define PFX_RETRO7_HIGH_SUM(W1, W2, W3)                                                            \
  "vmull.u8 q9, d30, " W1 "\n\t"                                                                   \
  "vmlal.u8 q9, d29, " W2 "\n\t"                                                                   \
  "vmlal.u8 q9, d28, " W3 "\n\t"
#define PFX_RETRO7_FADE(V, K, OUT)                                                                 \
  "vmin.s16 " V ", " V ", q13\n\t"                                                                \
  "vqdmulh.s16 " V ", " V ", " K "\n\t"                                                           \
  "vqmovun.s16 " OUT ", " V "\n\t"
#define PFX_RETRO7_STEP                                                                            \
  "vld4.8 {d28-d31}, [%[src]]!\n\t"                                                                \
  PFX_RETRO7_HIGH_SUM("d2", "d3", "d4")                                                            \
  "vaddl.u8 q10, d30, d28\n\t"                                                                     \
  "vadd.i16 q10, q10, q10\n\t"                                                                     \
  "vaddw.u8 q10, q10, d29\n\t"                                                                     \
  PFX_RETRO7_SATURATE("d30", "d5", "vaddw")                                                        \
  PFX_RETRO7_SATURATE("d29", "d5", "vaddw")                                                        \
  PFX_RETRO7_SATURATE("d28", "d5", "vaddw")                                                        \
  /* The brightness's sums: y q9, cb q10, cr q11; the luma with its shift in q12. */             \
  PFX_RETRO7_HIGH_SUM("d6", "d7", "d8")                                                            \
  "vshll.u8 q10, d28, #7\n\t"                                                                      \
  "vmlsl.u8 q10, d30, d9\n\t"                                                                      \
  "vmlsl.u8 q10, d29, d10\n\t"                                                                     \
  "vshll.u8 q11, d30, #7\n\t"                                                                      \
  "vmlsl.u8 q11, d29, d11\n\t"                                                                     \
  "vmlsl.u8 q11, d28, d12\n\t"                                                                     \
  "vmov.i16 q12, #20\n\t"                                                                          \
  "vsra.u16 q12, q9, #8\n\t"                                                                       \
  "vshr.s16 q10, q10, #8\n\t"                                                                      \
  "vshr.s16 q11, q11, #8\n\t"                                                                      \
  "vqdmulh.s16 q9, q11, d0[0]\n\t"                                                                 \
  "vadd.i16 q9, q9, q11\n\t"                                                                       \
  "vadd.i16 q9, q9, q12\n\t"                                                                       \
  PFX_RETRO7_FADE("q9", "d1[0]", "d30")                                                            \
  "vqadd.u8 d30, d30, d17\n\t"                                                                     \
  "vqdmulh.s16 q9, q10, d0[1]\n\t"                                                                 \
  "vadd.i16 q9, q9, q10\n\t"                                                                       \
  "vadd.i16 q9, q9, q12\n\t"                                                                       \
  PFX_RETRO7_FADE("q9", "d1[2]", "d28")                                                            \
  "vqadd.u8 d28, d28, d13\n\t"                                                                     \
  "vmul.i16 q10, q10, d0[3]\n\t"                                                                   \
  "vmls.i16 q10, q11, d0[2]\n\t"                                                                   \
  "vsra.s16 q11, q10, #8\n\t"                                                                      \
  "vsub.i16 q11, q12, q11\n\t"                                                                     \
  PFX_RETRO7_FADE("q11", "d1[1]", "d29")                                                           \
  "vqadd.u8 d29, d29, d14\n\t"                                                                     \
  "vst4.8 {d28-d31}, [%[dst]]!\n\t"
// clang-format on

// The run's whole groups of four steps, unmasked; returns how many pixels it did. Out of line, so
// that the registers it saves and restores (d8..d15) cost the masked runs nothing.
[[gnu::noinline]] size_t retro_first_steps(const Run& run) {
  const size_t n = run.n & ~size_t{31};
  if (n == 0) return 0;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(run.src);
  const uint8_t* const end = src + 4 * n;
  uint8_t* dst = reinterpret_cast<uint8_t*>(run.dst);
  static constexpr int16_t kLanes[8] = {103 * 128,
                                        198 * 128,
                                        73,
                                        88,
                                        static_cast<int16_t>(kFade50.r.k),
                                        static_cast<int16_t>(kFade50.g.k),
                                        static_cast<int16_t>(kFade50.b.k),
                                        0};
  asm volatile(
      "vld1.16 {d0-d1}, [%[lanes]]\n\t"
      "vmov.i8 d2, #39\n\t"
      "vmov.i8 d3, #78\n\t"
      "vmov.i8 d4, #10\n\t"
      "vmov.i8 d5, #127\n\t"
      "vmov.i8 d6, #77\n\t"
      "vmov.i8 d7, #150\n\t"
      "vmov.i8 d8, #29\n\t"
      "vmov.i8 d9, #43\n\t"
      "vmov.i8 d10, #85\n\t"
      "vmov.i8 d11, #107\n\t"
      "vmov.i8 d12, #21\n\t"
      "vmov.i8 d13, #36\n\t"
      "vmov.i8 d14, #26\n\t"
      "vmov.i8 d17, #52\n\t"
      "vmov.i16 q13, #255\n"
      "1:\n\t" PFX_RETRO7_STEP PFX_RETRO7_STEP PFX_RETRO7_STEP PFX_RETRO7_STEP
      "cmp %[src], %[end]\n\t"
      "bne 1b\n\t"
      : [src] "+r"(src), [dst] "+r"(dst)
      : [end] "r"(end), [lanes] "r"(kLanes)
      : "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11",
        "d12", "d13", "d14", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", "d26",
        "d27", "d28", "d29", "d30", "d31");
  return n;
}
#undef PFX_RETRO7_SATURATE
#undef PFX_RETRO7_HIGH_SUM
#undef PFX_RETRO7_FADE
#undef PFX_RETRO7_STEP

// Retro's second pass on 32-bit NEON by hand over n pixels in place, sixteen a step with each
// channel's sixteen bytes in one q register (two vld4 into alternate registers): the second
// saturation, the first contrast, the second brightness and the last contrast. The contrasts work
// in byte lanes, so a q register holds sixteen channels where the 16-bit lanes of the saturation
// and the brightness hold eight; their steps are byte multiplies, their holds saturating byte
// moves. The brightness adds its shift (10) to the luma once, and its channels come back to bytes
// by its saturating narrowings. The saturation's strength is made again every step, the one
// constant left without a register. Planes: blue q8, green q9, red q10, alpha q11. Four steps a
// loop, over the run's whole groups of 64 pixels; returns how many pixels it did.
//
// One step toward 128 never crosses it, so of c - step and c + step (both held to 0..255) it is
// the one nearer to 128: max(c - step, min(c + step, 128)), no compare and select. Two steps away
// take the side's saturating move, chosen by the pixels below 128.
// clang-format off
// The distance a of channel C from 128 (q5), and in its place the step ((a + 9) 205) >> 11, as
// (a 205 + 1845 (q6)) >> 8 narrowed, then >> 3: q13.
#define PFX_RETRO7_STEP_OF(C)                                                                      \
  "vabd.u8 q13, " C ", q5\n\t"                                                                     \
  "vmull.u8 q14, d26, d1\n\t"                                                                      \
  "vmull.u8 q15, d27, d1\n\t"                                                                      \
  "vaddhn.i16 d26, q14, q6\n\t"                                                                    \
  "vaddhn.i16 d27, q15, q6\n\t"                                                                    \
  "vshr.u8 q13, q13, #3\n\t"
#define PFX_RETRO7_TOWARD(C)                                                                       \
  PFX_RETRO7_STEP_OF(C)                                                                            \
  "vqadd.u8 q14, " C ", q13\n\t"                                                                   \
  "vqsub.u8 " C ", " C ", q13\n\t"                                                                 \
  "vmin.u8 q14, q14, q5\n\t"                                                                       \
  "vmax.u8 " C ", " C ", q14\n\t"
#define PFX_RETRO7_AWAY(C)                                                                         \
  "vclt.u8 q12, " C ", q5\n\t"                                                                     \
  PFX_RETRO7_STEP_OF(C)                                                                            \
  "vadd.i8 q13, q13, q13\n\t"                                                                      \
  "vqsub.u8 q14, " C ", q13\n\t"                                                                   \
  "vqadd.u8 " C ", " C ", q13\n\t"                                                                 \
  "vbit " C ", q14, q12\n\t"
// The saturation on eight pixels: high sum q12, low sum b - r q13, the strength in d30.
#define PFX_RETRO7_SATURATE_CHANNEL(C)                                                             \
  "vsubw.u8 q14, q13, " C "\n\t"                                                                   \
  "vshr.s16 q14, q14, #2\n\t"                                                                      \
  "vmlal.u8 q14, " C ", d30\n\t"                                                                  \
  "vaddhn.i16 " C ", q12, q14\n\t"
#define PFX_RETRO7_SATURATE(R, G, B)                                                               \
  "vmull.u8 q12, " R ", d9\n\t"                                                                    \
  "vmlal.u8 q12, " G ", d14\n\t"                                                                   \
  "vmlal.u8 q12, " B ", d15\n\t"                                                                   \
  "vsubl.u8 q13, " B ", " R "\n\t"                                                                 \
  PFX_RETRO7_SATURATE_CHANNEL(R)                                                                   \
  PFX_RETRO7_SATURATE_CHANNEL(G)                                                                   \
  PFX_RETRO7_SATURATE_CHANNEL(B)
// The brightness on eight pixels: red R, green G, blue B (d registers); y q15 (with the shift),
// cb q13, cr q14, each channel in q12 or q14 before its narrowing.
#define PFX_RETRO7_BRIGHTEN(R, G, B)                                                               \
  "vmull.u8 q12, " R ", d2\n\t"                                                                    \
  "vmlal.u8 q12, " G ", d3\n\t"                                                                    \
  "vmlal.u8 q12, " B ", d4\n\t"                                                                    \
  "vshll.u8 q13, " B ", #7\n\t"                                                                    \
  "vmlsl.u8 q13, " R ", d5\n\t"                                                                    \
  "vmlsl.u8 q13, " G ", d6\n\t"                                                                    \
  "vshll.u8 q14, " R ", #7\n\t"                                                                    \
  "vmlsl.u8 q14, " G ", d7\n\t"                                                                    \
  "vmlsl.u8 q14, " B ", d8\n\t"                                                                    \
  "vmov.i16 q15, #10\n\t"                                                                          \
  "vsra.u16 q15, q12, #8\n\t"                                                                      \
  "vshr.s16 q13, q13, #8\n\t"                                                                      \
  "vshr.s16 q14, q14, #8\n\t"                                                                      \
  "vqdmulh.s16 q12, q14, d0[0]\n\t"                                                                \
  "vadd.i16 q12, q12, q14\n\t"                                                                     \
  "vadd.i16 q12, q12, q15\n\t"                                                                     \
  "vqmovun.s16 " R ", q12\n\t"                                                                     \
  "vqdmulh.s16 q12, q13, d0[1]\n\t"                                                                \
  "vadd.i16 q12, q12, q13\n\t"                                                                     \
  "vadd.i16 q12, q12, q15\n\t"                                                                     \
  "vqmovun.s16 " B ", q12\n\t"                                                                     \
  "vmul.i16 q13, q13, d0[3]\n\t"                                                                   \
  "vmls.i16 q13, q14, d0[2]\n\t"                                                                   \
  "vsra.s16 q14, q13, #8\n\t"                                                                      \
  "vsub.i16 q14, q15, q14\n\t"                                                                     \
  "vqmovun.s16 " G ", q14\n\t"
#define PFX_RETRO7_SECOND_STEP                                                                     \
  "vld4.8 {d16, d18, d20, d22}, [%[src]]!\n\t"                                                     \
  "vld4.8 {d17, d19, d21, d23}, [%[src]]!\n\t"                                                     \
  "vmov.i8 d30, #179\n\t"                                                                          \
  PFX_RETRO7_SATURATE("d20", "d18", "d16")                                                         \
  PFX_RETRO7_SATURATE("d21", "d19", "d17")                                                         \
  PFX_RETRO7_TOWARD("q10")                                                                         \
  PFX_RETRO7_TOWARD("q9")                                                                          \
  PFX_RETRO7_TOWARD("q8")                                                                          \
  PFX_RETRO7_BRIGHTEN("d20", "d18", "d16")                                                         \
  PFX_RETRO7_BRIGHTEN("d21", "d19", "d17")                                                         \
  PFX_RETRO7_AWAY("q10")                                                                           \
  PFX_RETRO7_AWAY("q9")                                                                            \
  PFX_RETRO7_AWAY("q8")                                                                            \
  "vst4.8 {d16, d18, d20, d22}, [%[dst]]!\n\t"                                                     \
  "vst4.8 {d17, d19, d21, d23}, [%[dst]]!\n\t"
// clang-format on

// The byte arithmetic above, against the rules on every channel value.
constexpr int32_t byte_step(int32_t c) {
  const int32_t a = c < 128 ? 128 - c : c - 128;
  return ((a * 205 + 9 * 205) >> 8) >> 3;
}
static_assert([] {
  for (int32_t c = 0; c < 256; ++c) {
    const int32_t s = byte_step(c);
    const int32_t toward = std::max(std::max(c - s, 0), std::min(std::min(c + s, 255), 128));
    const int32_t away = c < 128 ? std::max(c - 2 * s, 0) : std::min(c + 2 * s, 255);
    if (toward != Contrast(9).channel(c) || away != Contrast(12).channel(c)) return false;
  }
  return true;
}());

[[gnu::noinline]] size_t retro_second_steps(uint32_t* pixels, size_t n) {
  const size_t steps = n & ~size_t{63};
  if (steps == 0) return 0;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(pixels);
  const uint8_t* const end = src + 4 * steps;
  uint8_t* dst = reinterpret_cast<uint8_t*>(pixels);
  static constexpr int16_t kLanes[4] = {103 * 128, 198 * 128, 73, 88};
  asm volatile(
      "vld1.16 {d0}, [%[lanes]]\n\t"
      "vmov.i8 d1, #205\n\t"
      "vmov.i8 d2, #77\n\t"
      "vmov.i8 d3, #150\n\t"
      "vmov.i8 d4, #29\n\t"
      "vmov.i8 d5, #43\n\t"
      "vmov.i8 d6, #85\n\t"
      "vmov.i8 d7, #107\n\t"
      "vmov.i8 d8, #21\n\t"
      "vmov.i8 d9, #24\n\t"
      "vmov.i8 d14, #47\n\t"
      "vmov.i8 d15, #6\n\t"
      "vmov.i8 q5, #128\n\t"
      "vdup.16 q6, %[bias]\n"
      "1:\n\t" PFX_RETRO7_SECOND_STEP PFX_RETRO7_SECOND_STEP PFX_RETRO7_SECOND_STEP
          PFX_RETRO7_SECOND_STEP
      "cmp %[src], %[end]\n\t"
      "bne 1b\n\t"
      : [src] "+r"(src), [dst] "+r"(dst)
      : [end] "r"(end), [lanes] "r"(kLanes), [bias] "r"(9 * 205)
      : "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11",
        "d12", "d13", "d14", "d15", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24",
        "d25", "d26", "d27", "d28", "d29", "d30", "d31");
  return steps;
}
#undef PFX_RETRO7_STEP_OF
#undef PFX_RETRO7_TOWARD
#undef PFX_RETRO7_AWAY
#undef PFX_RETRO7_SATURATE_CHANNEL
#undef PFX_RETRO7_SATURATE
#undef PFX_RETRO7_BRIGHTEN
#undef PFX_RETRO7_SECOND_STEP
#endif

}  // namespace

// Retro in two passes where the schedule says so: the saturations and the first brightness, then
// over the run just written the rules from the first contrast on, in tables around the second
// brightness where the target reads them sixteen bytes at a time. A masked run keeps one pass.
template <bool TwoPasses>
size_t retro_passes(const Run& run) {
#if defined(__arm__)
  // The second saturation opens the second pass here, where its loop has registers for it.
  static_assert(!schedule::kChainContrastTable, "the tables' pass starts at the first contrast");
  const auto first =
      Chain(ByteSaturationNeon<5>(), Held16<ByteBrightnessNeon<12>, LinearChannelsNeon<kFade50>>());
  const auto second = Chain(ByteSaturationNeon<7>(), ContrastOneStepTowardNeon(),
                            ByteBrightnessNeon<11>(), ContrastAwayNeon<12>());
#else
  const auto first =
      Chain(ByteSaturationNeon<5>(), Held16<ByteBrightnessNeon<12>, LinearChannelsNeon<kFade50>>(),
            ByteSaturationNeon<7>());
  const auto second =
      Chain(ContrastOneStepTowardNeon(), ByteBrightnessNeon<11>(), ContrastAwayNeon<12>());
#endif
  if constexpr (TwoPasses) {
    if (run.mask == nullptr) {
      const size_t steps = retro_first_steps(run);
      const size_t n =
          steps + run_blocks(Run{run.src + steps, nullptr, run.dst + steps, run.n - steps}, first);
      if constexpr (schedule::kChainContrastTable) {
        static constexpr LookupTable kToward = contrast_table(9), kAway = contrast_table(12);
#if defined(__aarch64__)
        const size_t done = retro_second_steps(run.dst, n);
        between_tables(kToward, ByteBrightnessNeon<11>(), kAway, run.dst + done, n - done);
#else
        between_tables(kToward, ByteBrightnessNeon<11>(), kAway, run.dst, n);
#endif
      } else {
#if defined(__arm__)
        const size_t done = retro_second_steps(run.dst, n);
#else
        const size_t done = 0;
#endif
        run_blocks(Run{run.dst + done, nullptr, run.dst + done, n - done}, second);
      }
      return n;
    }
  }
  return then_contrast<12>(
      run, ByteSaturationNeon<5>(), Held16<ByteBrightnessNeon<12>, LinearChannelsNeon<kFade50>>(),
      ByteSaturationNeon<7>(), ContrastOneStepTowardNeon(), ByteBrightnessNeon<11>());
}

size_t retro(const Run& run) { return retro_passes<schedule::kRetroInTwoPasses>(run); }

size_t sunshine(const Run& run) {
  return then_contrast<11>(run, ContrastNeon<true>(Contrast(11)), ByteTemperatureNeon<14>(),
                           OffsetsNeon<Gains(11, 12, 8).offsets()>());
}

size_t bluewash(const Run& run) {
  return run_blocks(run, Chain(ContrastNeon<true>(Contrast(12)), ByteSaturationNeon<7>(),
                               ByteTemperatureNeon<6>(), LinearChannelsNeon<kExposure11Gains>()));
}

size_t nostalgia(const Run& run) {
  return run_blocks(run, Chain(ByteBrightnessNeon<12>(), LinearChannelsNeon<kFade50>(),
                               LinearChannelsNeon<kExposure11>(), ByteSaturationNeon<7>(),
                               ByteTemperatureNeon<13>()));
}

size_t yellowglow(const Run& run) {
  // Faded colour to temperature to exposure in 16-bit lanes: neither the fade's values nor the
  // temperature's unclamped channels are narrowed and widened again.
  using Warm = Through16<LinearChannelsNeon<kFade50>, ByteTemperatureNeon<12>,
                         LinearChannelsNeon<kExposure13>>;
  return run_blocks(
      run, Chain(Warm(), ByteSaturationNeon<8>(), OffsetsNeon<Gains(13, 14, 9).offsets()>(),
                 ContrastNeon<true>(Contrast(13))));
}

auto downlight_rules() {
  return Chain(ContrastOneStepTowardNeon(), ByteSaturationNeon<7>(),
               LinearChannelsNeon<kGainsExposure13>());
}

size_t downlight_tail(const Run& run) { return run_blocks(run, downlight_rules()); }

size_t downlight_faded(const uint32_t* src, uint32_t* dst, size_t n, uint32_t* count,
                       uint32_t* pairs) {
  return auto_adjust::count_levels_after<true>(src, dst, n, count, pairs,
                                               LinearChannelsNeon<kFade50>());
}

size_t downlight_mapped(uint32_t* dst, size_t n, const uint32_t* gain) {
  return auto_adjust::map_gained(dst, dst, n, gain, downlight_rules());
}

}  // namespace pfx::neon

#endif
