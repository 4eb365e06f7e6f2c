// Faded colour: maps each channel linearly into a narrower, warm-tinted range (red 104..245,
// green 52..240, blue 72..179) and blends that with the pixel's own value; the level, 0..100, is
// the percentage of the mapped value. Refuses null buffers (the partial variant also a null mask,
// whatever the bounds) and a level outside 0..100 with PHOTOFX_INVALID_ARGUMENT and nothing
// written.
#include "adjust/faded_colour.h"

#include <cstdint>

#include "adjust/kernels.h"
#include "frame/channel_map.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "photofx.h"

namespace pfx {
namespace {

constexpr bool fade_level_ok(int32_t level) { return level >= 0 && level <= 100; }

}  // namespace
}  // namespace pfx

extern "C" {

int32_t fx_control_fadedcolor_all(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                                  int32_t level) {
  if (src == nullptr || dst == nullptr || !pfx::fade_level_ok(level)) {
    return PHOTOFX_INVALID_ARGUMENT;
  }
  const pfx::Fade rule(level);
  return pfx::result_code(
      pfx::for_each_pixel_by_channel(src, dst, width, height, rule, pfx::kernel_for(rule)));
}

int32_t fx_control_fadedcolor(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                              int32_t width, int32_t height, int32_t level, int32_t left,
                              int32_t right, int32_t top, int32_t bottom) {
  if (src == nullptr || mask == nullptr || dst == nullptr || !pfx::fade_level_ok(level)) {
    return PHOTOFX_INVALID_ARGUMENT;
  }
  const pfx::Fade rule(level);
  return pfx::result_code(pfx::edit_selected(src, mask, dst, width, height,
                                             {left, right, top, bottom}, pfx::on_pixels(rule),
                                             pfx::kernel_for(rule)));
}

}  // extern "C"
