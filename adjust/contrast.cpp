// Contrast: pushes each colour channel away from 128 (levels above 10) or draws it toward 128
// (below 10) by a step read from a table; a channel never crosses 128.
#include "adjust/contrast.h"

#include <cstdint>

#include "adjust/kernels.h"
#include "frame/channel_map.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "frame/table.h"
#include "photofx.h"

namespace pfx {

// (c - 128) / 10 rounded away from zero.
constexpr int32_t contrast_step_entry(int32_t c) {
  return c < 128 ? -((128 - c + 9) / 10) : (c - 128 + 9) / 10;
}

constinit const int32_t kContrastStep[256] = {PFX_TABLE_256(contrast_step_entry, 0)};

}  // namespace pfx

extern "C" {

void fx_control_contrast_all(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                             int32_t level) {
  const pfx::Contrast rule(level);
  pfx::for_each_pixel_by_channel(src, dst, width, height, rule, pfx::kernel_for(rule));
}

void fx_control_contrast(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                         int32_t height, int32_t level, int32_t left, int32_t right, int32_t top,
                         int32_t bottom) {
  const pfx::Contrast rule(level);
  pfx::edit_selected_by_channel(src, mask, dst, width, height, {left, right, top, bottom}, rule,
                                pfx::kernel_for(rule));
}

}  // extern "C"
