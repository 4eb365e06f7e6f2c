// Invert: replaces each colour channel by 255 minus itself. Refuses null buffers (the partial
// variant also a null mask, whatever the bounds) with PHOTOFX_INVALID_ARGUMENT and nothing
// written.
#include <cstdint>

#include "frame/frame.h"
#include "photofx.h"

namespace pfx {
namespace {

constexpr auto invert = [](uint32_t p) { return p ^ 0x00FFFFFFu; };

}  // namespace
}  // namespace pfx

extern "C" {

int32_t fx_apply_invert_all(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  return pfx::result_code(pfx::for_each_pixel(src, dst, width, height, pfx::invert));
}

int32_t fx_apply_invert(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                        int32_t height, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  if (mask == nullptr) return PHOTOFX_INVALID_ARGUMENT;
  return pfx::result_code(
      pfx::edit_selected(src, mask, dst, width, height, {left, right, top, bottom}, pfx::invert));
}

}  // extern "C"
