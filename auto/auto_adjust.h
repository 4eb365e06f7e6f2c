// Auto adjust, the parts the tests look into: a pixel's luma and lightness level, and the table
// that turns a luma into its gain once the tone curve is known.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__ARM_FEATURE_SIMD32)
#include <arm_acle.h>
#endif

#include "adjust/halves.h"
#include "frame/byte_lanes.h"
#include "frame/pixel.h"
#include "frame/table.h"

namespace pfx {

// Luma with ten fraction bits: 218 R + 732 G + 74 B, weights of 1024. The lightness and the gain
// of a pixel both follow from this one number.
constexpr uint32_t luma_of(uint32_t p) {
  return 218u * static_cast<uint32_t>(red_of(p)) + 732u * static_cast<uint32_t>(green_of(p)) +
         74u * static_cast<uint32_t>(blue_of(p));
}

// The largest luma (255 << 10) and the number of lumas there are.
constexpr uint32_t kLargestLuma = 261120;
constexpr uint32_t kLumas = kLargestLuma + 1;

// The weights are even, so every luma is: half of it, 109 R + 366 G + 37 B, indexes a table of
// the lumas half as long.
constexpr uint32_t half_luma_of(uint32_t p) {
  return 109u * static_cast<uint32_t>(red_of(p)) + 366u * static_cast<uint32_t>(green_of(p)) +
         37u * static_cast<uint32_t>(blue_of(p));
}
constexpr uint32_t kHalfLumas = kLargestLuma / 2 + 1;

// Lightness level 0..100 of a luma: the lightness (L / 255) x 100, L the luma with twenty
// fraction bits, with its fraction dropped. The products stay below 2^28.
constexpr int32_t level_of(uint32_t luma) {
  return static_cast<int32_t>((((luma << 10) / 255u) * 100u) >> 20);
}

// The gain that brings a strongest channel c to 254: (255 << 20) / (c x 1024 + 1). It falls as c
// grows, so the strongest channel gives the smallest of the three channels' limits.
constexpr uint32_t full_scale_gain(uint32_t c) { return 0xFF00000u / (c * 1024u + 1u); }
inline constexpr uint32_t kFullScaleGain[256] = {PFX_TABLE_256(full_scale_gain, 0u)};

// Samples of the tone curve: lightness levels 2k and 2k + 1 share sample k.
constexpr int32_t kCurveSamples = 51;

// The first half luma h of each curve sample k (level_of(2 h) / 2 = k from there up to the next
// sample's), and kHalfLumas after the last: found at compile time, where the table's builder would
// search for them on every call.
constexpr uint32_t first_half_luma_of_sample(int32_t k) {
  uint32_t lo = 0, hi = kHalfLumas;  // the answer lies in lo..hi
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (level_of(2 * mid) >> 1 >= k) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}
inline constexpr std::array<uint32_t, kCurveSamples + 1> kFirstHalfLumaOfSample = [] {
  std::array<uint32_t, kCurveSamples + 1> first{};
  for (int32_t k = 0; k <= kCurveSamples; ++k)
    first[static_cast<size_t>(k)] = first_half_luma_of_sample(k);
  return first;
}();

// A luma below this (below 1 with twenty fraction bits) carries no ratio: the pixel keeps its
// channels, as a gain of 1024 (1.0 with ten fraction bits) leaves them.
constexpr uint32_t kDarkLuma = 1024;
constexpr uint32_t kUnitGain = 1024;

// gain[h] for every half luma h = luma / 2, 0..kLargestLuma / 2: kUnitGain below kDarkLuma,
// otherwise new_luma[level_of(luma) / 2] / luma, truncated. new_luma holds the new luma of each
// curve sample with twenty fraction bits, each below 2^30. Built from running remainders, with a
// division only where the quotient falls by more than one from one luma to the next or where one
// quotient holds for a long run of lumas.
void build_gain_table(const uint32_t new_luma[kCurveSamples], uint32_t* gain);

// The gain table as the NEON mapping takes it (auto/auto_adjust_neon.h), a word per half luma:
// for a gain q up to kLargestLuma, q >> 10 in bits 16..23 and (q & 1023) << 5 in bits 0..15, the
// two factors of the scaling in 16-bit lanes once the words of eight pixels are unzipped, and in
// bits 24..31 the largest strongest channel that q leaves in range (t q <= kLargestLuma, at most
// 255), against which the channels are tested without a 32-bit product. A larger gain puts every
// pixel but black past range: its word is 0, which leaves black black, as the gain does.
constexpr uint32_t split_gain(uint32_t q) { return (q >> 10) << 16 | (q & 1023) << 5; }
constexpr uint32_t channel_limit(uint32_t q) {
  return q <= kLargestLuma / 255 ? 255 : kLargestLuma / q;
}
constexpr uint32_t gain_word(uint32_t q) {
  return q > kLargestLuma ? 0 : channel_limit(q) << 24 | split_gain(q);
}
// The full-scale gains in the same halves, for the pixels that pass their range (never black).
constexpr uint32_t full_scale_word(uint32_t c) {
  return c == 0 ? 0 : split_gain(full_scale_gain(c));
}
inline constexpr uint32_t kFullScaleWord[256] = {PFX_TABLE_256(full_scale_word, 0u)};

// build_gain_table with each entry q as gain_word(q). On the NEON path the last store of a run of
// one word may pass the run: words wants room for kWordsSlack entries after the table, whose
// values are left undefined.
constexpr uint32_t kWordsSlack = 16;
void build_gain_words(const uint32_t new_luma[kCurveSamples], uint32_t* words);

// The gain table as the plain mapping takes it where the schedule says so (schedule::kGainPairs):
// q << kPairGainShift, and its channel limit t in each colour byte of a second word with 255 in the
// alpha byte, so that a pixel passes its range exactly where one of its bytes passes its limit's
// (t = 0 for a gain that puts every pixel but black past range). Six bits up, (c x q) >> 10 is the
// top word of the 48-bit product of the gain with a channel in 16 bits, which the core's DSP
// multiplies by a halfword give in one instruction (the gain stays below 2^26, positive).
constexpr uint32_t kPairGainShift = 6;
struct alignas(8) GainPair {
  uint32_t gain, limits;
  constexpr bool operator==(const GainPair&) const = default;
};
constexpr GainPair gain_pair(uint32_t q, uint32_t t) {
  return {q << kPairGainShift, t * 0x010101u | 0xFF000000u};
}
constexpr GainPair gain_pair(uint32_t q) { return gain_pair(q, channel_limit(q)); }
void build_gain_pairs(const uint32_t new_luma[kCurveSamples], GainPair* pairs);
constexpr uint32_t full_scale_pair_gain(uint32_t c) { return full_scale_gain(c) << kPairGainShift; }
inline constexpr uint32_t kFullScalePairGain[256] = {PFX_TABLE_256(full_scale_pair_gain, 0u)};

constexpr uint32_t strongest_of(uint32_t p) {
  const auto r = static_cast<uint32_t>(red_of(p)), g = static_cast<uint32_t>(green_of(p)),
             b = static_cast<uint32_t>(blue_of(p));
  const uint32_t top = r > g ? r : g;
  return top > b ? top : b;
}

// The pair's gain, or the full-scale gain of the strongest channel where the pixel passes its
// range: a channel passes its byte of the limits exactly then, which one saturating subtraction
// of the four bytes tests (the alpha byte's limit is 255); only those pixels look for their
// strongest channel. Six bits up, as the pair holds it.
inline uint32_t pair_gain(uint32_t p, const GainPair& e) {
  uint32_t k = e.gain;
  if (__builtin_expect(bytes::saturating_sub(p, e.limits) != 0, 0)) {
    k = kFullScalePairGain[strongest_of(p)];
  }
  return k;
}

// (c x q) >> 10 for a channel c in the low half of c16 (the high half with the _top form), k the
// gain six bits up; the _add forms add a word to it. GCC's ACLE has the multiply-adds by a
// halfword but not the multiplies, which an add of 0 would cost a register.
inline uint32_t scaled_low(uint32_t k, uint32_t c16) {
#if defined(__ARM_FEATURE_DSP)
  uint32_t v;
  asm("smulwb %0, %1, %2" : "=r"(v) : "r"(k), "r"(c16));
  return v;
#else
  return static_cast<uint32_t>((uint64_t{k} * (c16 & 0xFFFF)) >> 16);
#endif
}
inline uint32_t scaled_top(uint32_t k, uint32_t c16) {
#if defined(__ARM_FEATURE_DSP)
  uint32_t v;
  asm("smulwt %0, %1, %2" : "=r"(v) : "r"(k), "r"(c16));
  return v;
#else
  return static_cast<uint32_t>((uint64_t{k} * (c16 >> 16)) >> 16);
#endif
}
inline uint32_t scaled_low_add(uint32_t k, uint32_t c16, uint32_t add) {
#if defined(__ARM_FEATURE_DSP)
  return static_cast<uint32_t>(
      __smlawb(static_cast<int32_t>(k), static_cast<int32_t>(c16), static_cast<int32_t>(add)));
#else
  return scaled_low(k, c16) + add;
#endif
}

// gained() through the pair of the pixel's half luma.
inline Rgb gained_by_pair(uint32_t p, const GainPair& e) {
  const uint32_t k = pair_gain(p, e), rb = halves::blue_red(p);
  const auto g = static_cast<uint32_t>(green_of(p));
  return {static_cast<int32_t>(scaled_top(k, rb)), static_cast<int32_t>(scaled_low(k, g)),
          static_cast<int32_t>(scaled_low(k, rb))};
}

// apply_gain() through the pair: blue's product adds itself onto the rest of the word.
inline uint32_t apply_pair(uint32_t p, const GainPair& e) {
  const uint32_t k = pair_gain(p, e), rb = halves::blue_red(p);
  const auto g = static_cast<uint32_t>(green_of(p));
  const uint32_t rest = alpha_bits(p) | (scaled_top(k, rb) << 8 | scaled_low(k, g)) << 8;
  return scaled_low_add(k, rb, rest);
}

// R r + G g + B b with the core's 16-bit lanes where it has them (ARMv6 on, NEON or not): red
// and blue taken out together and weighed in one dual multiply-add, with one register for their
// weights (4 instructions in place of 6).
template <uint32_t R, uint32_t G, uint32_t B>
inline uint32_t weighed_by_lanes(uint32_t p) {
#if defined(__ARM_FEATURE_SIMD32)
  constexpr auto kRedBlue = static_cast<int32_t>(R << 16 | B);
  const auto rb = static_cast<int32_t>(__uxtb16(p));
  return static_cast<uint32_t>(__smuad(rb, kRedBlue)) + G * static_cast<uint32_t>(green_of(p));
#else
  return R * static_cast<uint32_t>(red_of(p)) + G * static_cast<uint32_t>(green_of(p)) +
         B * static_cast<uint32_t>(blue_of(p));
#endif
}
inline uint32_t half_luma_by_lanes(uint32_t p) { return weighed_by_lanes<109, 366, 37>(p); }
inline uint32_t luma_by_lanes(uint32_t p) { return weighed_by_lanes<218, 732, 74>(p); }

// For a caller that makes the image and counts its levels in one pass, then maps the pixels
// itself with gained(): gain_table_start() gives memory from fx_malloc (for fx_free) of room for
// the table and, until it is built, for make_level_table(); null where fx_process_hdr would not
// map through a table (a side under 150 pixels, too few pixels in all, no memory).
// gain_table_finish() builds the table there from the counts of the levels 0..100 of every pixel,
// with the auto-adjust parameters as they stand, as gains, words (build_gain_words) or pairs
// (build_gain_pairs, where schedule::kGainPairs leaves room for them).
enum class TableForm : uint8_t { kGains, kWords, kPairs };
uint32_t* gain_table_start(int32_t width, int32_t height);
void gain_table_finish(uint32_t* gain, const uint32_t count[101], int32_t width, int32_t height,
                       TableForm form = TableForm::kGains);

// For a caller that counts the levels of its image in pieces and maps pieces of it: add_levels()
// adds the counts of the levels 0..100 of n pixels to count, with the memory of
// gain_table_start() (before gain_table_finish()) as its scratch; map_by_gains() is the second
// pass over n pixels through the built table (dst may be src), built as TableForm::kWords where
// the core has NEON and as kGains elsewhere.
void add_levels(const uint32_t* src, size_t n, uint32_t count[101], uint32_t* scratch);
void map_by_gains(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* gain);

// level[h] = level_of(2 h) for every half luma h (kHalfLumas bytes): half the memory to set of a
// table of every luma, which holds each even luma's level and nothing else of use.
void make_level_table(uint8_t* level);

// The channels of a pixel of the second pass, given its gain (new luma over old, ten fraction
// bits). Each channel becomes ((c x 1024) x gain) >> 20, that is (c x gain) >> 10, when no channel
// would pass 255 << 20 before the shift; the strongest channel decides that. Otherwise every
// channel takes the full-scale gain of the strongest. Either way a channel comes out at most 255
// (at most 254 in the second case), so there is nothing left to clamp. All products stay below
// 2^32: a gain is at most 534773760 / 1024.
constexpr Rgb gained(uint32_t p, uint32_t gain) {
  const uint32_t r = static_cast<uint32_t>(red_of(p)), g = static_cast<uint32_t>(green_of(p)),
                 b = static_cast<uint32_t>(blue_of(p));
  uint32_t top = r > g ? r : g;
  top = top > b ? top : b;
  const uint32_t limited = kFullScaleGain[top];
  const uint32_t k = top * gain > kLargestLuma ? limited : gain;
  return {static_cast<int32_t>((r * k) >> 10), static_cast<int32_t>((g * k) >> 10),
          static_cast<int32_t>((b * k) >> 10)};
}

// The pixel of the second pass: gained() with the source's alpha.
constexpr uint32_t apply_gain(uint32_t p, uint32_t gain) {
  const Rgb c = gained(p, gain);
  return alpha_bits(p) | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.b);
}

}  // namespace pfx
