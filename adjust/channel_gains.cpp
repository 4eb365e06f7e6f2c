// Channel gains: one slider per colour channel. Each step away from 10 adds 6 to its own channel
// and takes 3 from each of the other two, so moving all three sliders together changes nothing.
#include "adjust/channel_gains.h"

#include <cstdint>

#include "adjust/kernels.h"
#include "frame/channel_map.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "photofx.h"

extern "C" {

void fx_adjust_RGB_all(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                       int32_t red, int32_t green, int32_t blue) {
  const pfx::Gains rule(red, green, blue);
  pfx::for_each_pixel_by_channel(src, dst, width, height, rule, pfx::kernel_for(rule));
}

void fx_adjust_RGB(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                   int32_t height, int32_t red, int32_t green, int32_t blue, int32_t left,
                   int32_t right, int32_t top, int32_t bottom) {
  const pfx::Gains rule(red, green, blue);
  pfx::edit_selected(src, mask, dst, width, height, {left, right, top, bottom},
                     pfx::on_pixels(rule), pfx::kernel_for(rule));
}

}  // extern "C"
