// Pixelize and the pixelize brush.
//
// Pixelize turns the image into a mosaic of 2^shift-pixel square blocks, each taking the colour
// of its top-left pixel (its anchor). The grid is anchored at the image origin, so the brush,
// which paints the same mosaic inside a disc, continues an earlier stroke seamlessly.
//
// An anchor always precedes or equals its pixels in row order and maps to itself, so both tools
// may read anchors from the buffer they are writing.
#include <cstddef>
#include <cstdint>

#include "blur/brush.h"
#include "frame/frame.h"
#include "photofx.h"

namespace pfx {
namespace {

// A block shift outside 0..31 has no block size; shifting by it would be undefined.
constexpr bool valid_shift(int32_t shift) { return shift >= 0 && shift <= 31; }

constexpr size_t anchor_of(int32_t v, int32_t shift) {
  return static_cast<size_t>((static_cast<uint32_t>(v) >> shift) << shift);
}

}  // namespace
}  // namespace pfx

extern "C" {

void fx_apply_pixelize(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                       int32_t shift) {
  if (src == nullptr || dst == nullptr || !pfx::valid_shift(shift)) return;
  const int64_t n = pfx::pixel_count(width, height);
  if (n == 0 || n > pfx::kMaxPixels) return;
  const size_t w = static_cast<size_t>(width);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* anchors = src + pfx::anchor_of(y, shift) * w;
    uint32_t* out = dst + static_cast<size_t>(y) * w;
    for (int32_t x = 0; x < width; ++x) out[x] = anchors[pfx::anchor_of(x, shift)];
  }
}

void fx_rub_pixelize(uint32_t* img, int32_t width, int32_t height, int32_t shift, int32_t cx,
                     int32_t cy, int32_t radius) {
  if (!pfx::brush_image_ok(img, width, height) || !pfx::valid_shift(shift)) return;
  const pfx::Span xs = pfx::brush_span(cx, radius, width);
  const pfx::Span ys = pfx::brush_span(cy, radius, height);
  // Inside the spans every offset is at most |radius| < 2^31, so each square fits 62 bits and
  // their sum fits an unsigned 64-bit word.
  const uint64_t r2 = static_cast<uint64_t>(int64_t{radius} * radius);
  const size_t w = static_cast<size_t>(width);
  for (int32_t y = ys.first; y <= ys.last; ++y) {
    const int64_t dy = int64_t{cy} - y;
    const uint64_t dy2 = static_cast<uint64_t>(dy * dy);
    const uint32_t* anchors = img + pfx::anchor_of(y, shift) * w;
    uint32_t* row = img + static_cast<size_t>(y) * w;
    for (int32_t x = xs.first; x <= xs.last; ++x) {
      const int64_t dx = int64_t{cx} - x;
      if (static_cast<uint64_t>(dx * dx) + dy2 <= r2) row[x] = anchors[pfx::anchor_of(x, shift)];
    }
  }
}

}  // extern "C"
