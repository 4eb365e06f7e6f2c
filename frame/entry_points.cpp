// The hosts' camelCase entry points, each forwarding its arguments to the fx_ implementation it
// stands for and dropping any result code (include/photofx.h). They are written out from the one
// list below: a new entry point is a line of it. Each line names the shape of the arguments, and
// the compiler holds every definition to its declaration in the public header, since two C
// functions of one name cannot differ in their parameters.
#include <cstdint>

#include "photofx.h"

// The argument lists, as parameters and as the arguments passed on.
#define PFX_PARAMS_NONE void
#define PFX_ARGS_NONE
// Each shape is used by pasting its suffix onto PFX_PARAMS_ and PFX_ARGS_ (PFX_FORWARD), so every
// shape needs both macros, with the same names in the same order. The compiler catches a parameter
// list that differs from the header, but it cannot catch two int32_t arguments swapped in an ARGS
// list, since that still compiles.
#define PFX_PARAMS_IMAGE const uint32_t *src, uint32_t *dst, int32_t width, int32_t height
#define PFX_ARGS_IMAGE src, dst, width, height
// LEVEL, GAINS, BLOCKS and BAND are all built on IMAGE, so a change to IMAGE reaches every one of
// them. Their extra arguments always come after the height.
#define PFX_PARAMS_LEVEL PFX_PARAMS_IMAGE, int32_t level
#define PFX_ARGS_LEVEL PFX_ARGS_IMAGE, level
// PARTIAL is not built from IMAGE because the mask sits between src and dst. The bounds come last
// in the order left, right, top, bottom, not left, top, right, bottom.
#define PFX_PARAMS_PARTIAL                                                                \
  const uint32_t *src, const uint8_t *mask, uint32_t *dst, int32_t width, int32_t height, \
      int32_t left, int32_t right, int32_t top, int32_t bottom
#define PFX_ARGS_PARTIAL src, mask, dst, width, height, left, right, top, bottom
// Here the level comes before the bounds, where LEVEL appends it after the height, so this shape
// cannot be composed from PARTIAL and is spelled out in full.
#define PFX_PARAMS_PARTIAL_LEVEL                                                          \
  const uint32_t *src, const uint8_t *mask, uint32_t *dst, int32_t width, int32_t height, \
      int32_t level, int32_t left, int32_t right, int32_t top, int32_t bottom
// Must list exactly the names of PFX_PARAMS_PARTIAL_LEVEL in the same order, with level between
// height and left.
#define PFX_ARGS_PARTIAL_LEVEL src, mask, dst, width, height, level, left, right, top, bottom
// The three channel amounts follow the image arguments in red, green, blue order.
#define PFX_PARAMS_GAINS PFX_PARAMS_IMAGE, int32_t red, int32_t green, int32_t blue
#define PFX_ARGS_GAINS PFX_ARGS_IMAGE, red, green, blue
// As with PARTIAL_LEVEL, the channel amounts come before the bounds.
#define PFX_PARAMS_PARTIAL_GAINS                                                          \
  const uint32_t *src, const uint8_t *mask, uint32_t *dst, int32_t width, int32_t height, \
      int32_t red, int32_t green, int32_t blue, int32_t left, int32_t right, int32_t top, \
      int32_t bottom
#define PFX_ARGS_PARTIAL_GAINS \
  src, mask, dst, width, height, red, green, blue, left, right, top, bottom
// A single buffer, edited in place: there is no separate source. The centre comes before the image
// size, and strength before radius.
#define PFX_PARAMS_BRUSH                                                                    \
  uint32_t *image, int32_t cx, int32_t cy, int32_t width, int32_t height, int32_t strength, \
      int32_t radius
#define PFX_ARGS_BRUSH image, cx, cy, width, height, strength, radius
// One extra argument, shift, after the image.
#define PFX_PARAMS_BLOCKS PFX_PARAMS_IMAGE, int32_t shift
#define PFX_ARGS_BLOCKS PFX_ARGS_IMAGE, shift
// Unlike BRUSH, the image size comes before the centre, and the buffer is named img rather than
// image. Each shape follows its own header order rather than one common pattern.
#define PFX_PARAMS_BLOCKS_BRUSH                                                        \
  uint32_t *img, int32_t width, int32_t height, int32_t shift, int32_t cx, int32_t cy, \
      int32_t radius
#define PFX_ARGS_BLOCKS_BRUSH img, width, height, shift, cx, cy, radius
// In place on img, like BLOCKS_BRUSH, but with the size first and no shift.
#define PFX_PARAMS_SQUARE \
  uint32_t *img, int32_t width, int32_t height, int32_t cx, int32_t cy, int32_t radius
#define PFX_ARGS_SQUARE img, width, height, cx, cy, radius
// A source and its size only, with no destination, so src is the only buffer this shape passes on.
#define PFX_PARAMS_SOURCE const uint32_t *src, int32_t width, int32_t height
#define PFX_ARGS_SOURCE src, width, height
// The band's centre and half_height follow the image arguments, in that order.
#define PFX_PARAMS_BAND PFX_PARAMS_IMAGE, int32_t centre, int32_t half_height
#define PFX_ARGS_BAND PFX_ARGS_IMAGE, centre, half_height
// No buffers at all: only a size and the same pos, mode and axis that close the MIRROR shape, in
// the same order.
#define PFX_PARAMS_MIRROR_SIZE int32_t size, int32_t pos, int32_t mode, int32_t axis
#define PFX_ARGS_MIRROR_SIZE size, pos, mode, axis
// The source and the destination each carry their own width and height, so the two images are
// sized independently. Then come pos, mode and axis, in the same order as MIRROR_SIZE.
#define PFX_PARAMS_MIRROR                                                                       \
  const uint32_t *src, int32_t src_width, int32_t src_height, uint32_t *dst, int32_t dst_width, \
      int32_t dst_height, int32_t pos, int32_t mode, int32_t axis
#define PFX_ARGS_MIRROR src, src_width, src_height, dst, dst_width, dst_height, pos, mode, axis
// The bounds follow radius and amount here, and fast, the only unsigned scalar of any shape, comes
// last.
#define PFX_PARAMS_CIRCLE                                                                       \
  const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t cx, int32_t cy,    \
      int32_t radius, int32_t amount, int32_t left, int32_t right, int32_t top, int32_t bottom, \
      uint32_t fast
// Must pass fast last, after the four bounds, matching PFX_PARAMS_CIRCLE.
#define PFX_ARGS_CIRCLE \
  src, dst, width, height, cx, cy, radius, amount, left, right, top, bottom, fast

// Every entry point: its result type, its name, the fx_ function it forwards to, its shape.
// clang-format off
#define PFX_ENTRY_POINTS(X)                                                                \
  /* adjustments */                                                                        \
  X(void, controlBrightness, fx_control_brightness_all, LEVEL)                             \
  X(void, controlBrightnessPartial, fx_control_brightness, PARTIAL_LEVEL)                  \
  X(void, controlContrast, fx_control_contrast_all, LEVEL)                                 \
  X(void, controlContrastPartial, fx_control_contrast, PARTIAL_LEVEL)                      \
  X(void, controlSaturation, fx_control_saturation_all, LEVEL)                             \
  X(void, controlSaturationPartial, fx_control_saturation, PARTIAL_LEVEL)                  \
  X(void, controlTemperature, fx_control_temperature_all, LEVEL)                           \
  X(void, controlTemperaturePartial, fx_control_temperature, PARTIAL_LEVEL)                \
  X(void, controlExposure, fx_control_exposure_all, LEVEL)                                 \
  X(void, controlExposurePartial, fx_control_exposure, PARTIAL_LEVEL)                      \
  X(void, controlHue, fx_control_hue_all, LEVEL)                                           \
  X(void, controlHuePartial, fx_control_hue, PARTIAL_LEVEL)                                \
  X(void, controlFadedColour, fx_control_fadedcolor_all, LEVEL)                            \
  X(void, controlFadedColourPartial, fx_control_fadedcolor, PARTIAL_LEVEL)                 \
  X(void, applyInvert, fx_apply_invert_all, IMAGE)                                         \
  X(void, applyInvertPartial, fx_apply_invert, PARTIAL)                                    \
  X(void, controlAdjustRGB, fx_adjust_RGB_all, GAINS)                                      \
  X(void, AdjustRGB, fx_adjust_RGB, PARTIAL_GAINS)                                         \
  X(void, controlGreyscale, fx_control_greyscale_all, LEVEL)                               \
  X(void, controlGreyscalePartial, fx_control_greyscale, PARTIAL_LEVEL)                    \
  X(void, rubLighten, fx_apply_lighten, BRUSH)                                             \
  X(void, rubDarken, fx_apply_darken, BRUSH)                                               \
  /* blur and retouching */                                                                \
  X(void, applyBlur, fx_make_blur, PARTIAL_LEVEL)                                          \
  X(void, initTiltShift, fx_init_tiltshift, SOURCE)                                        \
  X(void, makeTiltShift, fx_tiltshift_preview, BAND)                                       \
  X(void, applyTiltShift, fx_apply_tiltshift, BAND)                                        \
  X(void, destroyTiltShift, fx_destroy_tiltshift, NONE)                                    \
  X(void, applySharpen, fx_apply_sharpen, PARTIAL_LEVEL)                                   \
  X(void, applyPixelize, fx_apply_pixelize, BLOCKS)                                        \
  X(void, rubPixelize, fx_rub_pixelize, BLOCKS_BRUSH)                                      \
  X(void, removeRedeye, fx_remove_redeye, SQUARE)                                          \
  /* looks */                                                                              \
  X(void, applyVintage, fx_apply_vintage, IMAGE)                                           \
  X(void, applyVintagePartial, fx_apply_vintage_partial, PARTIAL)                          \
  X(void, applyOldPhoto, fx_apply_oldphoto, IMAGE)                                         \
  X(void, applyOldPhotoPartial, fx_apply_oldphoto_partial, PARTIAL)                        \
  X(void, applyPopArt, fx_apply_popart, IMAGE)                                             \
  X(void, applySoftglow, fx_softglow, LEVEL)                                               \
  X(void, applySoftglowPartial, fx_softglow_partial, PARTIAL_LEVEL)                        \
  X(void, applyRetro, fx_apply_retro, IMAGE)                                               \
  X(void, applyRetroPartial, fx_apply_retro_partial, PARTIAL)                              \
  X(void, applySunshine, fx_apply_sunshine, IMAGE)                                         \
  X(void, applySunshinePartial, fx_apply_sunshine_partial, PARTIAL)                        \
  X(void, applyDownlight, fx_apply_downlight, IMAGE)                                       \
  X(void, applyDownlightPartial, fx_apply_downlight_partial, PARTIAL)                      \
  X(void, applyBluewash, fx_apply_bluewash, IMAGE)                                         \
  X(void, applyBluewashPartial, fx_apply_bluewash_partial, PARTIAL)                        \
  X(void, applyNostalgia, fx_apply_nostalgia, IMAGE)                                       \
  X(void, applyNostalgiaPartial, fx_apply_nostalgia_partial, PARTIAL)                      \
  X(void, applyYellowglow, fx_apply_yellowglow, IMAGE)                                     \
  X(void, applyYellowglowPartial, fx_apply_yellowglow_partial, PARTIAL)                    \
  /* warps */                                                                              \
  X(int32_t, getMirrorOutwidth, fx_get_mirror_out_width, MIRROR_SIZE)                      \
  X(int32_t, getMirrorOutheight, fx_get_mirror_out_height, MIRROR_SIZE)                    \
  X(int32_t, runMirror, fx_mirror, MIRROR)                                                 \
  X(void, runSphericity, fx_sphericity, CIRCLE)                                            \
  X(void, runTwirl, fx_twirl, CIRCLE)                                                      \
  /* automatic */                                                                          \
  X(int32_t, applyAutoAdjust, fx_process_hdr, IMAGE)
// clang-format on

#define PFX_FORWARD(type, name, implementation, shape) \
  type name(PFX_PARAMS_##shape) { return static_cast<type>(implementation(PFX_ARGS_##shape)); }

extern "C" {

// Each X(type, name, implementation, shape) becomes one definition. For example, X(void,
// controlBrightness, fx_control_brightness_all, LEVEL) becomes void controlBrightness(const
// uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t level) { return
// static_cast<void>(fx_control_brightness_all(src, dst, width, height, level)); }. For the void
// entries, static_cast<void> discards whatever the fx_ function returns. The int32_t entries (the
// two mirror sizes, runMirror and applyAutoAdjust) return the fx_ result to the host. For NONE the
// parameter list is void and the call takes no arguments. Inside extern "C" the names stay
// unmangled, so a second definition of an existing name is rejected.
PFX_ENTRY_POINTS(PFX_FORWARD)

}  // extern "C"
