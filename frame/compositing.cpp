// Preset compositing through a scratch image, for the looks that depend on the whole image.
#include "frame/compositing.h"

#include <cstddef>
#include <cstdint>

#include "frame/dispatch.h"
#include "frame/frame.h"
#include "photofx.h"

namespace pfx {

namespace {

void pick_loop(const uint32_t* look, const uint32_t* src, const uint8_t* mask, uint32_t* dst,
               size_t n) {
  PFX_NO_ALIAS_LOOP
  for (size_t i = 0; i < n; ++i) dst[i] = mask[i] == 1 ? look[i] : src[i];
}

}  // namespace

void pick_row(const uint32_t* look, const uint32_t* src, const uint8_t* mask, uint32_t* dst,
              size_t from, size_t count) {
  const size_t done =
      neon_kernels() ? neon::pick_selected(look, Run{src + from, mask + from, dst + from, count})
                     : 0;
  vector_paths([&] {
    pick_loop(look + done, src + from + done, mask + from + done, dst + from + done, count - done);
  });
}

void composite_preset(FullLook look, const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                      int32_t width, int32_t height, Rect bounds) {
  if (look == nullptr || !partial_args_ok(src, mask, dst, width, height, bounds)) return;
  const int64_t n = pixel_count(width, height);
  if (n == 0) return;
  auto* scratch = static_cast<uint32_t*>(fx_calloc(static_cast<uint32_t>(n), 4));
  if (scratch == nullptr) return;
  look(src, scratch, width, height);

  if (is_region(bounds)) {
    // Unlike the adjustments' partial frame there is no initial copy: pixels outside the
    // rectangle keep whatever dst held.
    const Rect r = clip_to_image(bounds, width, height);
    // A rectangle wholly off the image has no columns.
    const size_t columns = r.left <= r.right ? static_cast<size_t>(r.right - r.left) + 1 : 0;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
      const size_t from =
          static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(r.left);
      pick_row(scratch + from, src, mask, dst, from, columns);
    }
  } else {
    fx_memcpy(dst, scratch, static_cast<uint32_t>(n * 4));
  }
  fx_free(scratch);
}

}  // namespace pfx
