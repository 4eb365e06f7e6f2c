// Preset compositing: the partial rule of the preset looks and of the vintage look. Valid bounds
// (clipped to the image; a rectangle wholly off the image selects nothing) set each dst pixel
// inside them to the look's pixel where the mask byte is exactly 1 and to the source pixel
// elsewhere, and leave every dst pixel outside them as the caller left it. Empty bounds write the
// whole look without reading the mask. Nothing is written when a buffer the call needs is null or
// the image is too large to address. dst may be src.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "frame/kernel.h"

namespace pfx {

namespace neon {
// pick_selected(look, run): dst[i] = look[i] where mask[i] is 1, else src[i], for a prefix of the
// run (its length returned).
PFX_NEON_KERNEL(size_t pick_selected(const uint32_t*, const Run&))
}  // namespace neon

// The selected pixels of one row of a look: dst[from + i] = look[i] where mask[from + i] is 1,
// src[from + i] elsewhere, for i below count.
void pick_row(const uint32_t* look, const uint32_t* src, const uint8_t* mask, uint32_t* dst,
              size_t from, size_t count);

// A look's full variant: (src, dst, width, height), dst written in full and allowed to be src.
using FullLook = void (*)(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height);

// The rule made through a scratch image, for a look that depends on more than each pixel: the
// whole look is run on src into it and the selected pixels are copied from it. Writes nothing
// when the scratch image cannot be allocated.
void composite_preset(FullLook look, const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                      int32_t width, int32_t height, Rect bounds);

// The rule without a scratch image, for a look that is one rule per pixel: whole() writes the
// whole look, rows(r) the selected pixels of the clipped, non-empty rectangle r (and the source
// at the others there), so only the pixels inside the bounds are worked out and nothing can fail
// for want of memory.
template <class Whole, class Rows>
void composite_rows(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                    int32_t height, Rect bounds, const Whole& whole, const Rows& rows) {
  if (!partial_args_ok(src, mask, dst, width, height, bounds)) return;
  if (!is_region(bounds)) {
    whole();
    return;
  }
  const Rect r = clip_to_image(bounds, width, height);
  if (r.left > r.right || r.top > r.bottom) return;
  rows(r);
}

// The same for a rule per pixel (the fused preset chains), through its vector kernel where the
// path has one.
template <class Rule, class Kernel>
void composite_pixels(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                      int32_t height, Rect bounds, const Rule& rule, const Kernel& kernel) {
  composite_rows(
      src, mask, dst, width, height, bounds,
      [&] { for_each_pixel(src, dst, width, height, rule, kernel); },
      [&](const Rect& r) { edit_rows(src, mask, dst, width, r, rule, kernel, [](size_t) {}); });
}

}  // namespace pfx
