// Sepia: warms an image with two fixed curves: red is lifted and blue lowered, both most strongly
// in the mid-tones, and green passes unchanged.
#include "looks/sepia.h"

#include <cstdint>

#include "frame/frame.h"
#include "frame/pixel.h"
#include "frame/table.h"
#include "looks/kernels.h"
#include "photofx.h"

namespace pfx {
namespace {

constexpr uint8_t sepia_red_entry(int32_t v) { return static_cast<uint8_t>(sepia_red(v)); }
constexpr uint8_t sepia_blue_entry(int32_t v) { return static_cast<uint8_t>(sepia_blue(v)); }

// Sepia of one pixel, arithmetic so that it vectorises: red lifted, blue lowered, green and
// alpha kept.
constexpr auto sepia_rule = [](uint32_t p) {
  const int32_t r = red_of(p), b = blue_of(p);
  return pack(p, r + sepia_red_offset(r), green_of(p), b - sepia_blue_offset(b));
};

}  // namespace

constinit const uint8_t kSepiaRed[256] = {PFX_TABLE_256(sepia_red_entry, 0)};
constinit const uint8_t kSepiaBlue[256] = {PFX_TABLE_256(sepia_blue_entry, 0)};

}  // namespace pfx

extern "C" {

int32_t fx_apply_sepia(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  return pfx::result_code(
      pfx::for_each_pixel(src, dst, width, height, pfx::sepia_rule, pfx::neon::sepia));
}

int32_t fx_apply_sepia_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                               int32_t width, int32_t height, int32_t left, int32_t right,
                               int32_t top, int32_t bottom) {
  return pfx::result_code(pfx::edit_selected(src, mask, dst, width, height,
                                             {left, right, top, bottom}, pfx::sepia_rule,
                                             pfx::neon::sepia));
}

int32_t fx_get_sepia_r(int32_t value) { return pfx::sepia_red(value); }

int32_t fx_get_sepia_b(int32_t value) { return pfx::sepia_blue(value); }

}  // extern "C"
