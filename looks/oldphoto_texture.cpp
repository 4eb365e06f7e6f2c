// Old photo with a texture: the image repainted in one warm hue by the colour-tone adjustment,
// with a caller's texture image mixed in at one quarter. The partial variant writes only the
// selected pixels inside the bounds and leaves every other destination pixel as the caller left
// it.
#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "frame/pixel.h"
#include "looks/kernels.h"
#include "photofx.h"

namespace pfx {
namespace {

// Hue of the textured look's tone, in degrees.
constexpr int32_t kTextureHue = 14;

// The textured look of one pixel. Colour tone paints a pixel from its value (largest channel)
// alone, so the colour of each value is had once per call by toning a grey ramp, and each pixel
// then reads only its own source and texture words: dst may be the source or the texture.
class TexturedLook {
 public:
  TexturedLook() : tone_{} {
    uint32_t ramp[256];
    for (uint32_t v = 0; v < 256; ++v) ramp[v] = 0xFF000000u | v * 0x010101u;
    fx_change_colortone(ramp, tone_, 256, 1, kTextureHue);
  }

  // Three quarters toned pixel and one quarter texture, rounded down, alpha of the toned pixel.
  // A fully transparent pixel is not blended: it keeps its toned colour (and alpha 0), so
  // nothing of the texture leaks into a word the host will not show.
  uint32_t operator()(uint32_t p, uint32_t texture) const {
    const uint32_t rg = (p >> 16 & 0xFFu) > (p >> 8 & 0xFFu) ? p >> 16 & 0xFFu : p >> 8 & 0xFFu;
    const uint32_t v = rg > (p & 0xFFu) ? rg : p & 0xFFu;
    const uint32_t toned = alpha_bits(p) | (tone_[v] & 0x00FFFFFFu);
    if (alpha_bits(p) == 0) return toned;
    return pack(toned, (3 * red_of(toned) + red_of(texture)) >> 2,
                (3 * green_of(toned) + green_of(texture)) >> 2,
                (3 * blue_of(toned) + blue_of(texture)) >> 2);
  }

 private:
  uint32_t tone_[256];
};

}  // namespace
}  // namespace pfx

extern "C" {

void fx_apply_oldphoto_texture(const uint32_t* src, uint32_t* dst, const uint32_t* texture,
                               int32_t width, int32_t height) {
  if (src == nullptr || dst == nullptr || texture == nullptr) return;
  const pfx::TexturedLook look;
  pfx::for_each_pixel_pair_by_table(
      src, texture, dst, width, height, look, [](const pfx::Run& run, const uint32_t* other) {
        return pfx::neon::oldphoto_texture(run, other, pfx::kTextureHue);
      });
}

// Each selected pixel is made straight from its source and texture words, so no scratch image
// is needed and pixels outside the selection are never touched.
void fx_apply_oldphoto_texture_partial(const uint32_t* src, uint32_t* dst, const uint32_t* texture,
                                       const uint8_t* mask, int32_t width, int32_t height,
                                       int32_t left, int32_t right, int32_t top, int32_t bottom) {
  const pfx::Rect bounds{left, right, top, bottom};
  if (texture == nullptr || !pfx::partial_args_ok(src, mask, dst, width, height, bounds)) return;
  if (!pfx::is_region(bounds)) {
    fx_apply_oldphoto_texture(src, dst, texture, width, height);
    return;
  }
  const pfx::TexturedLook look;
  pfx::for_each_selected_by_rows(
      mask, width, height, bounds,
      [&](size_t at, size_t count) {
        return pfx::neon::oldphoto_texture(pfx::Run{src + at, mask + at, dst + at, count},
                                           texture + at, pfx::kTextureHue);
      },
      [&](size_t i) { dst[i] = look(src[i], texture[i]); });
}

}  // extern "C"
