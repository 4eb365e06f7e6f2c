// Soft glow: a slight blur and a lift of the bright tones.
//
// Each pixel away from the image's edge is replaced by the 1 4 1 / 4 16 4 / 1 4 1 average of
// its 3 x 3 neighbourhood (edge pixels keep their colour); its HSV value is then pushed through
// a curve that brightens values above 128 and darkens those below, in proportion to the level
// (0..100), and the colour is converted back. Levels outside 0..100 are refused.
//
// The blur reads the source as it was before the call. When dst is the source buffer, the rows
// that are about to be overwritten are first saved in a two-row buffer, so the result is the
// same as with separate buffers.
#include <cstddef>
#include <cstdint>
#include <optional>

#if defined(__ARM_FEATURE_SIMD32)
#include <arm_acle.h>
#endif

#include "frame/dispatch.h"
#include "frame/divide.h"
#include "frame/frame.h"
#include "frame/hsv.h"
#include "frame/pixel.h"
#include "looks/softglow_kernel.h"
#include "photofx.h"

namespace pfx {
namespace {

// Neighbour k: column offset, row offset and weight shift (corners x 1, edge neighbours x 4);
// the centre counts 16, so the weights sum to 36.
constexpr int32_t kColumnOffset[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int32_t kRowOffset[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int32_t kWeightShift[8] = {0, 2, 0, 2, 2, 0, 2, 0};

// V' = (level V^2 / 128 + (100 - level) V) / 100 for every value V, held to 0..255.
class ValueCurve {
 public:
  explicit ValueCurve(int32_t level) : level_(level), out_{} {
    for (int32_t v = 0; v < 256; ++v) {
      out_[v] = clamp_byte(((level * v * v) / 128 + (100 - level) * v) / 100);
    }
  }
  const int32_t* table() const { return out_; }
  int32_t level() const { return level_; }

 private:
  int32_t level_;
  int32_t out_[256];
};

// The three source rows around row y (above and below are read only when the pixel is blurred).
struct Rows {
  const uint32_t *above, *row, *below;
};

// HSV value through the curve, and back; p supplies the alpha.
template <HsvForm kForm>
[[gnu::always_inline]] inline uint32_t glow_colour(uint32_t p, int32_t r, int32_t g, int32_t b,
                                                   const int32_t* curve) {
  const Hsv hsv = rgb_to_hsv_in<kForm>(r, g, b);
  return pack(p, hsv_to_rgb_in<kForm>(hsv.h, hsv.s, curve[hsv.v]));
}

// A pixel with all eight neighbours: the weighted average of its 3 x 3 neighbourhood, glowed.
template <HsvForm kForm>
[[gnu::always_inline]] inline uint32_t blurred_glow(const Rows& rows, size_t x,
                                                    const int32_t* curve) {
  const uint32_t p = rows.row[x];
  int32_t r = red_of(p) << 4, g = green_of(p) << 4, b = blue_of(p) << 4;
  for (int32_t k = 0; k < 8; ++k) {
    const uint32_t* line =
        kRowOffset[k] < 0 ? rows.above : (kRowOffset[k] > 0 ? rows.below : rows.row);
    const uint32_t q = line[static_cast<ptrdiff_t>(x) + kColumnOffset[k]];
    r += red_of(q) << kWeightShift[k];
    g += green_of(q) << kWeightShift[k];
    b += blue_of(q) << kWeightShift[k];
  }
  return glow_colour<kForm>(p, div36(r), div36(g), div36(b), curve);
}

// Columns begin..end - 1 of a row whose pixels all have their eight neighbours: the loop that
// takes most of the time, kept free of edge tests so that it vectorises. With kMasked only the
// pixels whose mask byte is exactly 1 change; out holds the source copy elsewhere. out never
// overlaps the rows read (when dst is the source they are saved copies) nor the curve, which
// lets the curve's reads become vector gathers.
template <HsvForm kForm, bool kMasked>
void glow_interior_loop(Rows rows, uint32_t* __restrict out, const uint8_t* mask, size_t begin,
                        size_t end, const int32_t* __restrict curve) {
  PFX_NO_ALIAS_LOOP
  for (size_t x = begin; x < end; ++x) {
    const uint32_t q = blurred_glow<kForm>(rows, x, curve);
    if constexpr (kMasked) {
      out[x] = mask[x] == 1 ? q : out[x];
    } else {
      out[x] = q;
    }
  }
}

// The branching form's loops, for scalar code, in two passes over runs of up to kRun pixels, so
// that each keeps its values in registers: the blur into the run's colours (three bytes a
// pixel), then their glow. The blur is the column's 1 4 1 then the row's 1 4 1, so each column's
// sum is made once and serves the three pixels around it; red and blue share a word (each sum
// at most 36 * 255, which fits 16 bits), green keeps its byte's place.
constexpr size_t kRun = 256;

[[maybe_unused]] void blur_run(const Rows& rows, uint8_t* __restrict colours, size_t begin,
                               size_t n) {
  struct Column {
    uint32_t rb, g;
  };
  const uint32_t *above = rows.above + begin, *row = rows.row + begin, *below = rows.below + begin;
  auto column = [&](size_t i) {
    constexpr uint32_t kG = 0x0000FF00u;
    const uint32_t a = above[i], c = row[i], b = below[i];
#if defined(__ARM_FEATURE_SIMD32)
    // Red and blue by the byte-pair extract and extract-and-add: no mask to keep in a register.
    const uint32_t rb = __uxtab16(__uxtb16(a), b) + (__uxtb16(c) << 2);
#else
    constexpr uint32_t kRb = 0x00FF00FFu;
    const uint32_t rb = (a & kRb) + ((c & kRb) << 2) + (b & kRb);
#endif
    return Column{rb, (a & kG) + ((c & kG) << 2) + (b & kG)};
  };
  const uint8_t* sixths = kThirtySixths.of;
  // Column i is at row + i - 1 (the first pixel's left neighbour is column 0). Carried along:
  // the middle column and the left one plus four times the middle.
  --above, --row, --below;
  Column c = column(1);
  Column part = column(0);
  part.rb += c.rb << 2, part.g += c.g << 2;
  for (size_t i = 0; i < n; ++i) {
    const Column r = column(i + 2);
    const uint32_t rb = part.rb + r.rb, g = part.g + r.g;
    colours[3 * i] = sixths[rb >> 16];
    colours[3 * i + 1] = sixths[g >> 8];
    colours[3 * i + 2] = sixths[rb & 0xFFFFu];
    part = {c.rb + (r.rb << 2), c.g + (r.g << 2)};
    c = r;
  }
}

// Not inlined: the tables' addresses then stay in registers, where inside the caller's frame
// each read would work them out from the stack pointer.
template <bool kMasked>
[[gnu::noinline]] void glow_interior_scalar(Rows rows, uint32_t* __restrict out,
                                            const uint8_t* mask, size_t begin, size_t end,
                                            const RevalueTables& tables) {
  uint8_t colours[3 * kRun];
  for (size_t x = begin; x < end; x += kRun) {
    const size_t n = end - x < kRun ? end - x : kRun;
    blur_run(rows, colours, x, n);
    const uint8_t* c = colours;
    for (size_t i = 0; i < n; ++i, c += 3) {
      if (kMasked && mask[x + i] != 1) continue;
      out[x + i] = alpha_bits(rows.row[x + i]) | revalued_branching(c[0], c[1], c[2], tables);
    }
  }
}

template <HsvForm kForm, bool kMasked>
void glow_interior(Rows rows, uint32_t* out, const uint8_t* mask, size_t begin, size_t end,
                   const int32_t* curve, const std::optional<RevalueTables>& tables) {
  if constexpr (kForm == HsvForm::kBranches) {
    glow_interior_scalar<kMasked>(rows, out, mask, begin, end, *tables);
  } else {
    wide_vector_paths(
        [&] { glow_interior_loop<kForm, kMasked>(rows, out, mask, begin, end, curve); });
  }
}

// Source rows as they were before the call. With separate buffers they are read from src
// itself; when dst is src and the image has interior pixels to blur, each row is saved before
// it is overwritten and kept while the row below it is made.
class SourceRows {
 public:
  SourceRows(const uint32_t* src, const uint32_t* dst, int32_t width, int32_t height)
      : src_(src), width_(static_cast<size_t>(width)), height_(static_cast<size_t>(height)) {
    if (src == dst && width >= 3 && height >= 3) {
      saved_ = static_cast<uint32_t*>(fx_malloc(static_cast<uint32_t>(2 * width_), 4));
      failed_ = saved_ == nullptr;
    }
  }
  ~SourceRows() { fx_free(saved_); }
  SourceRows(const SourceRows&) = delete;
  SourceRows& operator=(const SourceRows&) = delete;

  bool failed() const { return failed_; }
  // Whether the rows are read from the source image itself (no saved copies).
  bool direct() const { return saved_ == nullptr; }

  // Rows must be asked for in order y0, y0 + 1, ... and each before it is written.
  // (The first and last rows have no row above or below; they are never blurred.)
  Rows at(size_t y, size_t first_row) {
    const uint32_t* line = src_ + y * width_;
    const uint32_t* below = y + 1 < height_ ? line + width_ : nullptr;
    if (saved_ == nullptr) return {y > 0 ? line - width_ : nullptr, line, below};
    uint32_t* above = saved_ + ((y & 1) ^ 1) * width_;
    uint32_t* row = saved_ + (y & 1) * width_;
    if (y == first_row && y > 0) fx_memcpy(above, line - width_, bytes());
    fx_memcpy(row, line, bytes());
    return {above, row, below};
  }

 private:
  uint32_t bytes() const { return static_cast<uint32_t>(width_ * 4); }

  const uint32_t* src_;
  size_t width_, height_;
  uint32_t* saved_ = nullptr;
  bool failed_ = false;
};

bool level_ok(int32_t level) { return level >= 0 && level <= 100; }

// Glows the pixels of rows top..bottom, columns left..right (already inside the image), all of
// them or, given a mask, those whose mask byte is exactly 1, reading the untouched source
// throughout. Pixels on the image's edge are not blurred.
template <HsvForm kForm>
void glow_in(SourceRows& source, uint32_t* dst, const uint8_t* mask, int32_t width, int32_t height,
             Rect r, const ValueCurve& curve) {
  if (r.left > r.right) return;
  const size_t w = static_cast<size_t>(width);
  const int32_t* table = curve.table();
  std::optional<RevalueTables> tables;
  if constexpr (kForm == HsvForm::kBranches) tables.emplace(table);
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    const Rows rows = source.at(static_cast<size_t>(y), static_cast<size_t>(r.top));
    uint32_t* out = dst + static_cast<size_t>(y) * w;
    const uint8_t* row_mask = mask != nullptr ? mask + static_cast<size_t>(y) * w : nullptr;
    auto edge = [&](int32_t x) {
      const size_t xs = static_cast<size_t>(x);
      if (row_mask != nullptr && row_mask[xs] != 1) return;
      const uint32_t p = rows.row[xs];
      out[xs] = glow_colour<HsvForm::kBranches>(p, red_of(p), green_of(p), blue_of(p), table);
    };
    if (y < 1 || y >= height - 1) {
      int32_t x = r.left;
      if (neon_kernels()) {
        const size_t xs = static_cast<size_t>(x);
        x += static_cast<int32_t>(neon::glow_row_kernel(
            rows.row, out, row_mask, xs, static_cast<size_t>(r.right) + 1, curve.level()));
      }
      for (; x <= r.right; ++x) edge(x);
      continue;
    }
    // Rows across the whole image, side columns included, in vector passes: when read from the
    // source itself, all the interior rows left in one call.
    const bool whole = neon_kernels() && r.left == 0 && r.right == width - 1;
    if (whole && source.direct()) {
      const int32_t bottom = r.bottom < height - 2 ? r.bottom : height - 2;
      const size_t n = neon::glow_whole_rows_kernel(
          rows.row, out, row_mask, w, static_cast<size_t>(bottom - y + 1), curve.level());
      if (n != 0) {
        y = bottom;
        continue;
      }
    }
    if (whole && neon::glow_whole_row_kernel(rows.above, rows.row, rows.below, out, row_mask, w,
                                             curve.level()) != 0) {
      continue;
    }
    // Interior columns 1 .. width - 2 of this row, within the rectangle.
    const int32_t first = r.left > 1 ? r.left : 1;
    const int32_t last = r.right < width - 2 ? r.right : width - 2;
    if (r.left == 0) edge(0);
    if (first <= last) {
      const size_t e = static_cast<size_t>(last) + 1;
      size_t b = static_cast<size_t>(first);
      if (neon_kernels()) {
        b +=
            neon::glow_kernel(rows.above, rows.row, rows.below, out, row_mask, b, e, curve.level());
      }
      if (row_mask != nullptr) {
        glow_interior<kForm, true>(rows, out, row_mask, b, e, table, tables);
      } else {
        glow_interior<kForm, false>(rows, out, nullptr, b, e, table, tables);
      }
    }
    if (r.right == width - 1 && width > 1) edge(width - 1);
  }
}

void glow(SourceRows& source, uint32_t* dst, const uint8_t* mask, int32_t width, int32_t height,
          Rect r, const ValueCurve& curve) {
  with_hsv_form([&](auto form) {
    glow_in<decltype(form)::value>(source, dst, mask, width, height, r, curve);
  });
}

}  // namespace
}  // namespace pfx

extern "C" {

int32_t fx_softglow(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                    int32_t level) {
  if (!pfx::level_ok(level) || src == nullptr || dst == nullptr) return PHOTOFX_INVALID_ARGUMENT;
  const int64_t n = pfx::pixel_count(width, height);
  if (n > pfx::kMaxPixels) return PHOTOFX_INVALID_ARGUMENT;
  if (n == 0) return PHOTOFX_SUCCESS;
  pfx::SourceRows source(src, dst, width, height);
  if (source.failed()) return PHOTOFX_OUT_OF_MEMORY;
  pfx::glow(source, dst, nullptr, width, height, {0, width - 1, 0, height - 1},
            pfx::ValueCurve(level));
  return PHOTOFX_SUCCESS;
}

int32_t fx_softglow_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                            int32_t height, int32_t level, int32_t left, int32_t right, int32_t top,
                            int32_t bottom) {
  const pfx::Rect bounds{left, right, top, bottom};
  if (!pfx::level_ok(level) || !pfx::partial_args_ok(src, mask, dst, width, height, bounds)) {
    return PHOTOFX_INVALID_ARGUMENT;
  }
  const int64_t n = pfx::pixel_count(width, height);
  if (n == 0) return PHOTOFX_SUCCESS;
  pfx::SourceRows source(src, dst, width, height);
  if (source.failed()) return PHOTOFX_OUT_OF_MEMORY;
  pfx::copy_image(src, dst, n);
  const pfx::ValueCurve curve(level);
  if (!pfx::is_region(bounds)) {
    pfx::glow(source, dst, nullptr, width, height, {0, width - 1, 0, height - 1}, curve);
  } else {
    pfx::glow(source, dst, mask, width, height, pfx::clip_to_image(bounds, width, height), curve);
  }
  return PHOTOFX_SUCCESS;
}

}  // extern "C"
