// The area a brush touches: its bounding square clipped to the image, for the brushes that edit
// the image in place (the pixelize brush, red-eye removal).
#pragma once

#include <cstdint>

#include "frame/frame.h"

namespace pfx {

// The part of a brush's bounding square [c - r, c + r] that lies on an axis of n pixels. Formed
// in 64 bits: any centre and radius the caller passes is safe, and a negative radius or a brush
// off the image gives an empty span (first > last).
struct Span {
  int32_t first, last;
};

constexpr Span brush_span(int32_t centre, int32_t radius, int32_t n) {
  const int64_t lo = int64_t{centre} - radius;
  const int64_t hi = int64_t{centre} + radius;
  return {static_cast<int32_t>(lo < 0 ? 0 : (lo > n ? n : lo)),
          static_cast<int32_t>(hi > n - 1 ? n - 1 : (hi < -1 ? -1 : hi))};
}

// The image a brush may edit: present, non-empty and small enough to index.
inline bool brush_image_ok(const uint32_t* img, int32_t width, int32_t height) {
  const int64_t n = pixel_count(width, height);
  return img != nullptr && n > 0 && n <= kMaxPixels;
}

}  // namespace pfx
