// The six one-touch preset looks: retro, sunshine, downlight, bluewash, nostalgia, yellow glow.
//
// Each look is a fixed chain of the slider adjustments with fixed levels, each pass working on
// the previous one's result. The character of a look is nothing but its order of passes and
// their levels. Downlight's second pass is auto adjust, so it follows the module's auto-adjust
// parameters; the other looks read no module state. A pass that refuses or fails (auto adjust
// without memory) leaves its input as it was and the chain goes on.
//
// Every pass but auto adjust works pixel by pixel, so a run of such passes is one function of
// each pixel: the looks make it in one pass over the image, handing each rule's channels to the
// next in registers, which gives the same pixels as one full-image pass per adjustment (none of
// the fixed levels is refused) at the memory cost of one.
//
// The partial variants share preset compositing (frame/compositing.h); those of the looks that
// are one rule per pixel make it without a scratch image.
#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/channel_gains.h"
#include "adjust/contrast.h"
#include "adjust/exposure.h"
#include "adjust/faded_colour.h"
#include "adjust/saturation.h"
#include "adjust/temperature.h"
#include "frame/channel_map.h"
#include "frame/compositing.h"
#include "frame/schedule.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "looks/kernels.h"
#include "photofx.h"

namespace pfx {
namespace {

// A null buffer would leave the later, in-place passes editing whatever dst held; refuse before
// the first pass instead, and likewise an image too large to address.
bool chain_args_ok(const uint32_t* src, const uint32_t* dst, int32_t width, int32_t height) {
  return src != nullptr && dst != nullptr && pixel_count(width, height) <= kMaxPixels;
}

// The looks' passes as one rule per pixel, each with its NEON kernel
// (looks/preset_chains_neon.cpp).
auto retro() {
  // Seven rules: left to itself GCC calls the chain per pixel rather than inline it.
  const Saturation s5(5), s7(7);
  const Brightness b12(12), b11(11);
  const Fade fade(50);
  const Contrast c9(9), c12(12);
  return [=](uint32_t p) __attribute__((always_inline)) {
    return pack(p, c12(b11(c9(s7(fade(b12(s5(channels_of(p)))))))));
  };
}
auto sunshine() { return on_pixels(Contrast(11), Temperature(14), Gains(11, 12, 8), Contrast(11)); }
auto bluewash() {
  return on_pixels(Contrast(12), Saturation(7), Temperature(6), Exposure(11), Gains(10, 9, 11));
}
auto nostalgia() {
  return on_pixels(Brightness(12), Fade(50), Exposure(11), Saturation(7), Temperature(13));
}
auto yellowglow() {
  return on_pixels(Fade(50), Temperature(12), Exposure(13), Saturation(8), Gains(13, 14, 9),
                   Contrast(13));
}
// Downlight's passes after auto adjust. Only saturation mixes the channels, so contrast before
// it and the gains with exposure after it can be read from tables of each channel's 256 results
// (schedule::kDownlightTailTables).
struct DownlightTail {
  uint8_t contrast[256];
  ChannelMap after;
  Saturation saturation;

  uint32_t operator()(uint32_t p) const {
    const Rgb c = saturation(Rgb{contrast[red_of(p)], contrast[green_of(p)], contrast[blue_of(p)]});
    return alpha_bits(p) | after.red[c.r] | after.green[c.g] | after.blue[c.b];
  }
};

DownlightTail downlight_tail_tables() {
  const Contrast contrast(9);
  const Gains gains(9, 9, 9);
  const Exposure exposure(13);
  const auto after = [&](Rgb c) { return exposure(gains(c)); };
  DownlightTail tail{{},
                     ChannelMap(
                         [&](int32_t c) {
                           return after(Rgb{c, 0, 0}).r;
                         },
                         [&](int32_t c) {
                           return after(Rgb{0, c, 0}).g;
                         },
                         [&](int32_t c) {
                           return after(Rgb{0, 0, c}).b;
                         }),
                     Saturation(7)};
  for (int32_t c = 0; c < 256; ++c) tail.contrast[c] = static_cast<uint8_t>(contrast.channel(c));
  return tail;
}

void downlight_tail(uint32_t* dst, int32_t width, int32_t height) {
  if constexpr (schedule::kDownlightTailTables) {
    for_each_pixel(dst, dst, width, height, downlight_tail_tables(), neon::downlight_tail);
  } else {
    for_each_pixel(dst, dst, width, height,
                   on_pixels(Contrast(9), Saturation(7), Gains(9, 9, 9), Exposure(13)),
                   neon::downlight_tail);
  }
}

template <class Rule, class Kernel>
void full_look(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height, const Rule& rule,
               const Kernel& kernel) {
  if (chain_args_ok(src, dst, width, height)) for_each_pixel(src, dst, width, height, rule, kernel);
}

}  // namespace
}  // namespace pfx

extern "C" {

void fx_apply_retro(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::retro(), pfx::neon::retro);
}

void fx_apply_sunshine(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::sunshine(), pfx::neon::sunshine);
}

// Auto adjust looks at the whole image, so the chain is made in three parts: the faded pass,
// auto adjust in place, then the remaining passes fused into one.
void fx_apply_downlight(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  if (!pfx::chain_args_ok(src, dst, width, height)) return;
  fx_control_fadedcolor_all(src, dst, width, height, 50);
  fx_process_hdr(dst, dst, width, height);
  pfx::downlight_tail(dst, width, height);
}

void fx_apply_bluewash(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::bluewash(), pfx::neon::bluewash);
}

void fx_apply_nostalgia(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::nostalgia(), pfx::neon::nostalgia);
}

void fx_apply_yellowglow(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::yellowglow(), pfx::neon::yellowglow);
}

// The partial variants of the looks that are one rule per pixel need no scratch image
// (frame/compositing.h); downlight's depends on the whole image through auto adjust.
void fx_apply_retro_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                            int32_t height, int32_t left, int32_t right, int32_t top,
                            int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom}, pfx::retro(),
                        pfx::neon::retro);
}

void fx_apply_sunshine_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                               int32_t width, int32_t height, int32_t left, int32_t right,
                               int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom}, pfx::sunshine(),
                        pfx::neon::sunshine);
}

void fx_apply_downlight_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                int32_t width, int32_t height, int32_t left, int32_t right,
                                int32_t top, int32_t bottom) {
  pfx::composite_preset(fx_apply_downlight, src, mask, dst, width, height,
                        {left, right, top, bottom});
}

void fx_apply_bluewash_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                               int32_t width, int32_t height, int32_t left, int32_t right,
                               int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom}, pfx::bluewash(),
                        pfx::neon::bluewash);
}

void fx_apply_nostalgia_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                int32_t width, int32_t height, int32_t left, int32_t right,
                                int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom}, pfx::nostalgia(),
                        pfx::neon::nostalgia);
}

void fx_apply_yellowglow_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                 int32_t width, int32_t height, int32_t left, int32_t right,
                                 int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom},
                        pfx::yellowglow(), pfx::neon::yellowglow);
}

}  // extern "C"
