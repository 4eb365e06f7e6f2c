// Auto adjust, the parts the tests look into: a pixel's luma and lightness level, and the table
// that turns a luma into its gain once the tone curve is known.
#pragma once

#include <cstddef>
#include <cstdint>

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

// For a caller that makes the image and counts its levels in one pass, then maps the pixels
// itself with gained(): gain_table_start() gives memory from fx_malloc (for fx_free) of room for
// the table and, until it is built, for make_level_table(); null where fx_process_hdr would not
// map through a table (a side under 150 pixels, too few pixels in all, no memory).
// gain_table_finish() builds the table there from the counts of the levels 0..100 of every pixel,
// with the auto-adjust parameters as they stand.
uint32_t* gain_table_start(int32_t width, int32_t height);
void gain_table_finish(uint32_t* gain, const uint32_t count[101], int32_t width, int32_t height);

// For a caller that counts the levels of its image in pieces and maps pieces of it: add_levels()
// adds the counts of the levels 0..100 of n pixels to count, with the memory of
// gain_table_start() (before gain_table_finish()) as its scratch; map_by_gains() is the second
// pass over n pixels through the built table (dst may be src).
void add_levels(const uint32_t* src, size_t n, uint32_t count[101], uint32_t* scratch);
void map_by_gains(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* gain);

// level[luma] = level_of(luma) for every luma (kLumas bytes).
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
