// NEON kernel of the old photo with a texture: colour tone's rule on eight pixels
// (adjust/colour_tone_neon.h), then three quarters of it and one quarter of the texture.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "adjust/colour_tone_neon.h"
#include "frame/neon.h"
#include "looks/kernels.h"

namespace pfx::neon {

// (3 t + x) >> 2 is the halving add of t and the halving add of t and x: with t + x = 2h + e,
// 3 t + x = 2 (t + h) + e and e / 4 never carries the half of t + h to the next integer.
size_t oldphoto_texture(const Run& run, const uint32_t* texture, int32_t hue) {
  if (hue < 0 || hue > 360) return 0;
  const ToneNeon tone(hue);
  return run_pair_blocks(run, texture, [&](const uint8x8x4_t& px, const uint8x8x4_t& tex) {
    Rgb8 c{px.val[2], px.val[1], px.val[0]};
    tone(c);
    // A fully transparent pixel keeps its toned colour.
    const uint8x8_t shown = vtst_u8(px.val[3], px.val[3]);
    return Rgb8{vbsl_u8(shown, vhadd_u8(c.r, vhadd_u8(c.r, tex.val[2])), c.r),
                vbsl_u8(shown, vhadd_u8(c.g, vhadd_u8(c.g, tex.val[1])), c.g),
                vbsl_u8(shown, vhadd_u8(c.b, vhadd_u8(c.b, tex.val[0])), c.b)};
  });
}

}  // namespace pfx::neon

#endif
