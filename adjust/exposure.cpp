// Exposure: multiplies every colour channel by level / 10 in 16.16 fixed point (level 20 doubles,
// level 0 is black). Refuses null buffers with PHOTOFX_INVALID_ARGUMENT and then writes nothing.
// Its partial variant uses the bounds only to choose the mode.
#include "adjust/exposure.h"

#include <cstdint>

#include "adjust/kernels.h"
#include "frame/channel_map.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "photofx.h"

extern "C" {

int32_t fx_control_exposure_all(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                                int32_t level) {
  if (src == nullptr || dst == nullptr) return PHOTOFX_INVALID_ARGUMENT;
  const pfx::Exposure rule(level);
  return pfx::result_code(
      pfx::for_each_pixel_by_channel(src, dst, width, height, rule, pfx::kernel_for(rule)));
}

int32_t fx_control_exposure(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                            int32_t height, int32_t level, int32_t left, int32_t right, int32_t top,
                            int32_t bottom) {
  if (src == nullptr || dst == nullptr) return PHOTOFX_INVALID_ARGUMENT;
  const pfx::Exposure rule(level);
  return pfx::result_code(pfx::edit_selected_anywhere_by_channel(
      src, mask, dst, width, height, {left, right, top, bottom}, rule, pfx::kernel_for(rule)));
}

}  // extern "C"
