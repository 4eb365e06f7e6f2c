// Scaling a blurred working image back up to full size: bilinear interpolation with 5-bit
// fractions, mixed with the source pixel wherever a working sample lies outside the blurred
// area.
#pragma once

#include <cstdint>

#include "blur/workspace.h"
#include "frame/dispatch.h"

namespace pfx {

// Ratio of working to full size with 15 fraction bits.
constexpr int32_t working_scale(int32_t working, int32_t full) {
  return static_cast<int32_t>(int64_t{working} * 32768 / full);
}

// Where a full-size row or column falls in the working image: the first of the two working
// samples it is interpolated from, and the weight of the second in 32nds.
struct WorkingPos {
  int32_t index;
  int32_t frac;
};

// pos * scale stays below working * 32768 <= 2^26 for working sizes that can be composited.
constexpr WorkingPos working_pos(int32_t pos, int32_t scale, int32_t working) {
  const int32_t f = ((pos * scale) >> 10) & 65535;
  const int32_t i = f >> 5;
  return {i < working - 2 ? i : working - 2, f & 31};
}

// Bilinear value of one byte of the working image at (col, row); p00..p11 are the four samples.
constexpr int32_t bilinear(int32_t p00, int32_t p01, int32_t p10, int32_t p11, int32_t wx,
                           int32_t wy) {
  const int32_t top = p01 * wx + p00 * (32 - wx);
  const int32_t bottom = p11 * wx + p10 * (32 - wx);
  return (bottom * wy + top * (32 - wy)) >> 10;
}

// Upscaling a row by spans. The expanded bilinear sum p00 (32-wx)(32-wy) + p01 wx (32-wy) +
// p10 (32-wx) wy + p11 wx wy has no intermediate rounding, so it may be summed down the working
// columns first (once per row and working column) and across them second (once per pixel).
//
// One working column's contribution to a full-size row: the two samples the row lies between,
// each weighted by the row's fraction. A sample outside the blurred area adds its weight to
// `own` instead, to be filled with the pixel's own colour.
struct ColumnSum {
  int32_t r, g, b, own;
};

// The column sums of the row at py, for every working column; a null depth counts every
// sample as inside.
void column_sums(const uint8_t* blur, const uint8_t* depth, int32_t sw, WorkingPos py,
                 ColumnSum* sums);

// The full-size columns that lie between working columns j and j + 1 (where only the column
// fraction changes) run from span_start[j] to span_start[j + 1]; span_start holds sw entries.
void working_spans(int32_t width, int32_t sw, int32_t xscale, int32_t* span_start);

// Upscaling in 16-bit halves, where the schedule asks for it (kUpscaleInHalves). When the image
// is exactly 2^K times the working width (K 0..3), column x lies between working columns x >> K
// and the next with wx = u 32 / 2^K, u = x mod 2^K, so a pixel's sum over the four samples is
// (A_j (2^K - u) + A_j+1 u) 2^(5 - K) for column sums A, and its value (A_j (2^K - u) +
// A_j+1 u) >> (K + 5). Before that shift the sum is at most 255 x 32 x 2^K <= 65280, so red and
// blue share a word (red << 16 | blue) and one multiply-accumulate serves both; green has a word
// of its own, shifted into its place in the pixel (green << 8).
struct HalfSums {
  uint32_t rb, g, own;
};

// The column sums of full-size rows in halves. Each working row is unpacked once into halves
// (with its samples outside the area zeroed and their own weight 1) and kept while the full-size
// rows that lie on it are made, so a row's sums are a multiply and a multiply-accumulate a word.
class HalfRows {
 public:
  // A null depth counts every sample as inside.
  HalfRows(const uint8_t* blur, const uint8_t* depth, int32_t sw)
      : blur_(blur), depth_(depth), sw_(sw) {}

  // The sums of the row at py; returns whether any own weight is non-zero (without, the own
  // weights are left unwritten).
  bool sums(WorkingPos py, HalfSums* out);

 private:
  const HalfSums* row(int32_t r, bool& outside);

  const uint8_t* blur_;
  const uint8_t* depth_;
  int32_t sw_;
  int32_t held_[2] = {-1, -1};
  bool outside_[2] = {};
  HalfSums rows_[2][kMaxWorkingSide];
};

// K where width is sw << K for K 0..3, else -1.
constexpr int32_t periodic_shift(int32_t width, int32_t sw) {
  for (int32_t k = 0; k <= 3; ++k) {
    if (width == sw << k) return k;
  }
  return -1;
}

// The pixel of column x from the sums by the general rule (the columns past the periodic ones):
// its three channel values, each at most 255, in their places of a pixel word. own: the sums'
// own weights are written (HalfRows::sums returned true).
uint32_t half_pixel(const HalfSums* sums, bool own, uint32_t s, int32_t x, int32_t xscale,
                    int32_t sw);

// Composites a blurred sw x sh working image into dst (which may be src). Pixels are
// recomputed when every_pixel is set or their mask byte is nonzero (mask may be null when
// every_pixel is set); the rest are copied. The caller has checked the arguments, including
// can_composite(sw, sh).
void composite(const uint32_t* src, const uint8_t* blur, const uint8_t* mask, const uint8_t* depth,
               uint32_t* dst, int32_t width, int32_t height, int32_t sw, int32_t sh,
               bool every_pixel);

}  // namespace pfx
