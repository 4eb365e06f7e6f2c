// Hue: turns each pixel's hue by 18 degrees per level step from the neutral 10 through the HSV
// conversion; greys have no hue and stay as they are. Refuses null buffers with
// PHOTOFX_INVALID_ARGUMENT and then writes nothing.
#include <cstdint>

#include "adjust/hsv_kernels.h"
#include "frame/frame.h"
#include "frame/hsv.h"
#include "frame/pixel.h"
#include "photofx.h"

namespace pfx {
namespace {

// The hue is turned by the shift and brought back into range with one correction each way, so a
// turn of more than a full circle leaves a hue outside 0..360, which the HSV conversion paints
// black (greys keep their value when the hue is not negative). From 41 steps on either side of 10
// that is already the case for every hue, so holding the steps at +-100 changes no result and
// keeps the shift from overflowing.
template <HsvForm kForm>
class HueTurn {
 public:
  explicit HueTurn(int32_t level) : shift_(18 * (clamp_to(level, -90, 110) - 10)) {}

  // Level 10 repacks every pixel unchanged: the callers then skip the conversion altogether,
  // which also keeps this test out of the pixel loop.
  bool turns() const { return shift_ != 0; }

  // The same turn in eight-pixel blocks where the build has NEON.
  auto kernel() const {
    return [shift = shift_](const Run& run) { return neon::hue_kernel(run, shift); };
  }

  Rgb operator()(Rgb c) const {
    const Hsv hsv = rgb_to_hsv_in<kForm>(c.r, c.g, c.b);
    int32_t h = hsv.h + shift_;
    h += h < 0 ? 360 : 0;
    h -= h > 359 ? 360 : 0;
    return hsv_to_rgb_in<kForm>(h, hsv.s, hsv.v);
  }

 private:
  int32_t shift_;
};

constexpr auto unchanged = [](uint32_t p) { return p; };

}  // namespace
}  // namespace pfx

extern "C" {

int32_t fx_control_hue_all(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                           int32_t level) {
  return pfx::with_hsv_form([&](auto form) {
    const pfx::HueTurn<decltype(form)::value> turn(level);
    if (!turn.turns())
      return pfx::result_code(pfx::for_each_pixel(src, dst, width, height, pfx::unchanged));
    return pfx::result_code(
        pfx::for_each_pixel(src, dst, width, height, pfx::on_pixels(turn), turn.kernel()));
  });
}

int32_t fx_control_hue(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                       int32_t height, int32_t level, int32_t left, int32_t right, int32_t top,
                       int32_t bottom) {
  const pfx::Rect bounds{left, right, top, bottom};
  return pfx::with_hsv_form([&](auto form) {
    const pfx::HueTurn<decltype(form)::value> turn(level);
    if (!turn.turns()) {
      return pfx::result_code(
          pfx::edit_selected(src, mask, dst, width, height, bounds, pfx::unchanged));
    }
    return pfx::result_code(pfx::edit_selected(src, mask, dst, width, height, bounds,
                                               pfx::on_pixels(turn), turn.kernel()));
  });
}

}  // extern "C"
