// Red-eye removal: replaces the red of strongly red pixels inside a square by a value built
// mostly from green and blue, which darkens them.
#include <cstddef>
#include <cstdint>

#include "blur/brush.h"
#include "frame/pixel.h"
#include "photofx.h"

namespace pfx {
namespace {

// Red-eye: a pixel whose red is more than two and a half times its green gets a red of about
// 0.05 R + 0.6 G + 0.3 B. Blue takes no part in the test.
inline bool is_red_eye(int32_t r, int32_t g) { return 2 * r > 5 * g; }

inline int32_t red_eye_red(int32_t r, int32_t g, int32_t b) {
  return clamp_byte((51 * r + 614 * g + 307 * b) >> 10);
}

}  // namespace
}  // namespace pfx

extern "C" {

void fx_remove_redeye(uint32_t* img, int32_t width, int32_t height, int32_t cx, int32_t cy,
                      int32_t radius) {
  if (!pfx::brush_image_ok(img, width, height)) return;
  const pfx::Span xs = pfx::brush_span(cx, radius, width);
  const pfx::Span ys = pfx::brush_span(cy, radius, height);
  for (int32_t y = ys.first; y <= ys.last; ++y) {
    uint32_t* row = img + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = xs.first; x <= xs.last; ++x) {
      const uint32_t p = row[x];
      const int32_t r = pfx::red_of(p), g = pfx::green_of(p), b = pfx::blue_of(p);
      if (pfx::is_red_eye(r, g)) row[x] = pfx::pack(p, pfx::red_eye_red(r, g, b), g, b);
    }
  }
}

}  // extern "C"
