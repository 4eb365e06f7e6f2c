// Depth compositing: a blurred working image scaled back up to full size.
//
// Each recomputed pixel interpolates the four working samples around it; a sample that lies
// outside the blurred area (depth 0) contributes the pixel's own source colour instead of its
// blurred colour. Inside the area the result is the smooth upscaled blur, outside it the source,
// and along the border the two mix over about one working sample: the soft edge of the
// depth-of-field effect.
#include "blur/composite.h"

#include <cstddef>

#include "blur/kernels.h"
#include "blur/workspace.h"
#include "frame/dispatch.h"
#include "frame/frame.h"
#include "frame/schedule.h"
#include "frame/spans.h"
#include "photofx.h"

namespace pfx {

namespace {

// Columns [x0, x1) of one row of the depth compositing, from the row's column sums. Within a
// span only the column fraction wx changes, so the per-pixel work is a few multiply-adds the
// compiler vectorises.
void composite_row_loop(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                        const ColumnSum* sums, const int32_t* span_start, int32_t spans,
                        int32_t xscale, int32_t x0, int32_t x1) {
  for (int32_t j = 0; j < spans; ++j) {
    const int32_t begin = span_start[j] > x0 ? span_start[j] : x0;
    const int32_t end = span_start[j + 1] < x1 ? span_start[j + 1] : x1;
    if (begin >= end) continue;
    const ColumnSum a = sums[j], b = sums[j + 1];
    const int32_t r0 = a.r * 32, dr = b.r - a.r;
    const int32_t g0 = a.g * 32, dg = b.g - a.g;
    const int32_t b0 = a.b * 32, db = b.b - a.b;
    const int32_t o0 = a.own * 32, dow = b.own - a.own;
    // Each pixel is read before it is written and no other is touched: safe when dst is src.
    PFX_NO_ALIAS_LOOP
    for (int32_t x = begin; x < end; ++x) {
      const uint32_t s = src[x];
      const int32_t wx = ((x * xscale) >> 10) & 31;  // the column's weight, as working_pos has it
      const int32_t own = o0 + dow * wx;
      const int32_t r = (r0 + dr * wx + static_cast<int32_t>((s >> 16) & 255u) * own) >> 10;
      const int32_t g = (g0 + dg * wx + static_cast<int32_t>((s >> 8) & 255u) * own) >> 10;
      const int32_t bl = (b0 + db * wx + static_cast<int32_t>(s & 255u) * own) >> 10;
      const uint32_t out = (s & 0xFF000000u) | (static_cast<uint32_t>(r) << 16) |
                           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(bl);
      dst[x] = (mask == nullptr || mask[x] != 0) ? out : s;
    }
  }
}

void composite_row(const uint32_t* src, const uint8_t* mask, uint32_t* dst, const ColumnSum* sums,
                   const int32_t* span_start, int32_t spans, int32_t xscale, int32_t x0,
                   int32_t x1) {
  vector_paths(
      [&] { composite_row_loop(src, mask, dst, sums, span_start, spans, xscale, x0, x1); });
}

// A composited row in halves: the periodic columns from the sums, span by span, the rest by
// half_pixel. Own: some sample of the row's pair lies outside the area. Masked: a pixel whose
// mask byte is 0 is copied.
template <int K, bool Own, bool Masked>
void half_row(const uint32_t* src, const uint8_t* mask, uint32_t* dst, const HalfSums* sums,
              int32_t width, int32_t sw, int32_t xscale) {
  constexpr uint32_t kSpan = 1u << K;
  const uint32_t spans = static_cast<uint32_t>(sw - 1);
  for (uint32_t j = 0; j < spans; ++j) {
    const HalfSums a = sums[j], b = sums[j + 1];
    for (uint32_t u = 0; u < kSpan; ++u) {
      const uint32_t x = (j << K) + u;
      const uint32_t s = src[x];
      if (Masked && mask[x] == 0) {
        dst[x] = s;
        continue;
      }
      uint32_t rb = a.rb * (kSpan - u) + b.rb * u;
      uint32_t g = a.g * (kSpan - u) + b.g * u;
      if (Own) {
        const uint32_t own = a.own * (kSpan - u) + b.own * u;
        rb += (s & 0x00FF00FFu) * own;
        g += (s & 0x0000FF00u) * own;
      }
      dst[x] = (s & 0xFF000000u) | ((rb >> (K + 5)) & 0x00FF00FFu) | ((g >> (K + 5)) & 0xFF00u);
    }
  }
  for (int32_t x = static_cast<int32_t>(spans << K); x < width; ++x) {
    const uint32_t s = src[x];
    dst[x] =
        Masked && mask[x] == 0 ? s : (s & 0xFF000000u) | half_pixel(sums, Own, s, x, xscale, sw);
  }
}

template <int K>
void half_row_of(bool own, const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                 const HalfSums* sums, int32_t width, int32_t sw, int32_t xscale) {
  if (own) {
    if (mask != nullptr) return half_row<K, true, true>(src, mask, dst, sums, width, sw, xscale);
    return half_row<K, true, false>(src, mask, dst, sums, width, sw, xscale);
  }
  if (mask != nullptr) return half_row<K, false, true>(src, mask, dst, sums, width, sw, xscale);
  half_row<K, false, false>(src, mask, dst, sums, width, sw, xscale);
}

// composite() in halves, where the image is a power-of-two multiple of the working width.
bool composite_halves(const uint32_t* src, const uint8_t* blur, const uint8_t* mask,
                      const uint8_t* depth, uint32_t* dst, int32_t width, int32_t height,
                      int32_t sw, int32_t sh, bool every_pixel, int32_t xscale, int32_t yscale) {
  const int32_t k = periodic_shift(width, sw);
  if (k < 0) return false;
  HalfRows rows(blur, depth, sw);
  HalfSums sums[kMaxWorkingSide];
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
    const uint8_t* m = every_pixel ? nullptr : mask + row;
    if (m != nullptr && all_zero(m, static_cast<size_t>(width))) {
      copy_run(src, dst, row, row + static_cast<size_t>(width));
      continue;
    }
    const bool own = rows.sums(working_pos(y, yscale, sh), sums);
    switch (k) {
      case 0:
        half_row_of<0>(own, src + row, m, dst + row, sums, width, sw, xscale);
        break;
      case 1:
        half_row_of<1>(own, src + row, m, dst + row, sums, width, sw, xscale);
        break;
      case 2:
        half_row_of<2>(own, src + row, m, dst + row, sums, width, sw, xscale);
        break;
      default:
        half_row_of<3>(own, src + row, m, dst + row, sums, width, sw, xscale);
        break;
    }
  }
  return true;
}

}  // namespace

void working_spans(int32_t width, int32_t sw, int32_t xscale, int32_t* span_start) {
  // working_pos never decreases along a row, so each span is one run of columns; the clamp at
  // the right edge leaves the last span open to the end of the row.
  const int32_t spans = sw - 1;
  int32_t x = 0;
  for (int32_t j = 0; j < spans; ++j) {
    while (x < width && working_pos(x, xscale, sw).index < j) ++x;
    span_start[j] = x;
  }
  span_start[spans] = width;
}

namespace {

// The column sums as planes (red, green, blue, own), padded by 8 entries that the NEON rows read
// past the last working column (and never use).
struct SumPlanes {
  uint16_t plane[4][kMaxWorkingSide + 8] = {};
  uint16_t* const p[4] = {plane[0], plane[1], plane[2], plane[3]};
};

// composite() through the NEON kernels, where they apply (false: nothing done).
bool composite_neon(const uint32_t* src, const uint8_t* blur, const uint8_t* mask,
                    const uint8_t* depth, uint32_t* dst, int32_t width, int32_t height, int32_t sw,
                    int32_t sh, bool every_pixel, int32_t xscale, int32_t yscale) {
  // The rows gather each block's sums from eight entries, which needs a working image at most
  // half the width.
  if (xscale > 16384) return false;
  SumPlanes sums;
  for (int32_t y = 0; y < height; ++y) {
    const WorkingPos py = working_pos(y, yscale, sh);
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
    neon::column_sums(blur, depth, sw, py.index, py.frac, sums.p);
    neon::composite_row(src + row, every_pixel ? nullptr : mask + row, dst + row, width, sw, xscale,
                        sums.p);
  }
  return true;
}

}  // namespace

const HalfSums* HalfRows::row(int32_t r, bool& outside) {
  const int32_t slot = r & 1;
  HalfSums* packed = rows_[slot];
  if (held_[slot] != r) {
    const size_t first = static_cast<size_t>(r) * static_cast<size_t>(sw_);
    uint32_t out = 0;
    for (size_t j = 0; j < static_cast<size_t>(sw_); ++j) {
      const uint8_t* t = blur_ + 3 * (first + j);
      const uint32_t in = depth_ == nullptr || depth_[first + j] != 0 ? 1u : 0u;
      packed[j] = {(uint32_t{t[0]} << 16 | t[2]) * in, (uint32_t{t[1]} << 8) * in, 1u - in};
      out |= 1u - in;
    }
    held_[slot] = r;
    outside_[slot] = out != 0;
  }
  outside = outside_[slot];
  return packed;
}

bool HalfRows::sums(WorkingPos py, HalfSums* out) {
  const uint32_t wt = static_cast<uint32_t>(32 - py.frac), wb = static_cast<uint32_t>(py.frac);
  const size_t n = static_cast<size_t>(sw_);
  bool top_outside = false, bottom_outside = false;
  const HalfSums* t = row(py.index, top_outside);
  if (wb == 0) {
    // On the working row itself: the sums are its samples times 32.
    for (size_t j = 0; j < n; ++j) {
      out[j].rb = t[j].rb << 5;
      out[j].g = t[j].g << 5;
    }
    if (top_outside) {
      for (size_t j = 0; j < n; ++j) out[j].own = t[j].own << 5;
    }
    return top_outside;
  }
  const HalfSums* b = row(py.index + 1, bottom_outside);
  for (size_t j = 0; j < n; ++j) {
    out[j].rb = t[j].rb * wt + b[j].rb * wb;
    out[j].g = t[j].g * wt + b[j].g * wb;
  }
  if (top_outside || bottom_outside) {
    for (size_t j = 0; j < n; ++j) out[j].own = t[j].own * wt + b[j].own * wb;
  }
  return top_outside || bottom_outside;
}

uint32_t half_pixel(const HalfSums* sums, bool own_weights, uint32_t s, int32_t x, int32_t xscale,
                    int32_t sw) {
  const WorkingPos p = working_pos(x, xscale, sw);
  const HalfSums a = sums[p.index], b = sums[p.index + 1];
  const uint32_t wx = static_cast<uint32_t>(p.frac), w0 = 32 - wx;
  const uint32_t own = own_weights ? a.own * w0 + b.own * wx : 0;
  const uint32_t r = ((a.rb >> 16) * w0 + (b.rb >> 16) * wx + ((s >> 16) & 255u) * own) >> 10;
  const uint32_t g = ((a.g >> 8) * w0 + (b.g >> 8) * wx + ((s >> 8) & 255u) * own) >> 10;
  const uint32_t bl = ((a.rb & 0xFFFFu) * w0 + (b.rb & 0xFFFFu) * wx + (s & 255u) * own) >> 10;
  return r << 16 | g << 8 | bl;
}

void column_sums(const uint8_t* blur, const uint8_t* depth, int32_t sw, WorkingPos py,
                 ColumnSum* sums) {
  const size_t row_samples = static_cast<size_t>(sw);
  const size_t top = static_cast<size_t>(py.index) * row_samples;
  const size_t bottom = top + row_samples;
  const int32_t wt = 32 - py.frac, wb = py.frac;
  for (size_t j = 0; j < row_samples; ++j) {
    const bool dt = depth == nullptr || depth[top + j] != 0;
    const bool db = depth == nullptr || depth[bottom + j] != 0;
    const uint8_t* t = blur + 3 * (top + j);
    const uint8_t* b = blur + 3 * (bottom + j);
    ColumnSum& c = sums[j];
    c.r = (dt ? t[0] * wt : 0) + (db ? b[0] * wb : 0);
    c.g = (dt ? t[1] * wt : 0) + (db ? b[1] * wb : 0);
    c.b = (dt ? t[2] * wt : 0) + (db ? b[2] * wb : 0);
    c.own = (dt ? 0 : wt) + (db ? 0 : wb);
  }
}

void composite(const uint32_t* src, const uint8_t* blur, const uint8_t* mask, const uint8_t* depth,
               uint32_t* dst, int32_t width, int32_t height, int32_t sw, int32_t sh,
               bool every_pixel) {
  const int32_t yscale = working_scale(sh, height);
  const int32_t xscale = working_scale(sw, width);
  if (neon_kernels() && composite_neon(src, blur, mask, depth, dst, width, height, sw, sh,
                                       every_pixel, xscale, yscale)) {
    return;
  }
  if (schedule::kUpscaleInHalves && composite_halves(src, blur, mask, depth, dst, width, height, sw,
                                                     sh, every_pixel, xscale, yscale)) {
    return;
  }
  const int32_t spans = sw - 1;
  int32_t span_start[kMaxWorkingSide];
  ColumnSum sums[kMaxWorkingSide];
  working_spans(width, sw, xscale, span_start);
  if (every_pixel) {
    for (int32_t y = 0; y < height; ++y) {
      column_sums(blur, depth, sw, working_pos(y, yscale, sh), sums);
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
      composite_row(src + row, nullptr, dst + row, sums, span_start, spans, xscale, 0, width);
    }
    return;
  }
  // Under a mask the rows are cut into spans: a row with no pixel to recompute is copied
  // without its column sums, and so are the long unselected runs of the others, and a long
  // selected run is recomputed without reading the mask.
  size_t row = 0;
  const auto column = [&](size_t i) { return static_cast<int32_t>(i - row); };
  for_each_span<Picks::kNonzero>(
      mask, static_cast<size_t>(width), static_cast<size_t>(pixel_count(width, height)),
      whole_image(width, height), [&](size_t begin, size_t end) { copy_run(src, dst, begin, end); },
      [&](int32_t y, size_t at) {
        column_sums(blur, depth, sw, working_pos(y, yscale, sh), sums);
        row = at;
      },
      [&](size_t begin, size_t end, bool masked) {
        composite_row(src + row, masked ? mask + row : nullptr, dst + row, sums, span_start, spans,
                      xscale, column(begin), column(end));
      });
}

}  // namespace pfx

extern "C" {

void run_blur(const uint32_t* src, const uint8_t* blur, const uint8_t* mask, const uint8_t* depth,
              uint32_t* dst, int32_t width, int32_t height, int32_t sw, int32_t sh) {
  const bool every_pixel = all != 0;
  if (src == nullptr || blur == nullptr || depth == nullptr || dst == nullptr) return;
  if (mask == nullptr && !every_pixel) return;
  const int64_t n = pfx::pixel_count(width, height);
  if (n == 0 || n > pfx::kMaxPixels) return;
  // A working size no buffer could hold is refused like any other such size.
  if (pfx::pixel_count(sw, sh) > pfx::kMaxPixels) return;
  if (!pfx::can_composite(sw, sh)) {
    // Too few working samples to interpolate between (or too many for the coordinates): hand
    // back the source rather than read past the working image.
    pfx::copy_image(src, dst, n);
    return;
  }
  pfx::composite(src, blur, mask, depth, dst, width, height, sw, sh, every_pixel);
}

}  // extern "C"
