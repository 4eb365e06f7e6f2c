// NEON kernel of the old photo: its curves worked out first, then the table-based vignette
// weight (looks/vignette_neon.h).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "frame/neon.h"
#include "looks/kernels.h"
#include "looks/oldphoto.h"
#include "looks/vignette.h"
#include "looks/vignette_neon.h"

namespace pfx::neon {
namespace {

// The old photo's curves worked out on sixteen channel bytes (looks/oldphoto.h), cheaper than
// looking them up. The sepia offsets as in sepia_neon.cpp; the flattening moves a value by twice
// its contrast step ceil(|v - 128| / 10) = ((|v - 128| + 9) * 205) >> 11 toward 128,
// which stays within 26..229, so the bytes neither wrap nor need holding.
inline uint8x16_t flattened(uint8x16_t v) {
  const uint8x16_t mid = vdupq_n_u8(128);
  const uint8x16_t below = vcltq_u8(v, mid);
  const uint8x16_t a9 = vabaq_u8(vdupq_n_u8(9), v, mid);
  const uint8x8_t k = vdup_n_u8(205);
  const uint8x16_t step = vshrq_n_u8(vcombine_u8(vshrn_n_u16(vmull_u8(vget_low_u8(a9), k), 8),
                                                 vshrn_n_u16(vmull_u8(vget_high_u8(a9), k), 8)),
                                     3);
  const uint8x16_t twice = vaddq_u8(step, step);
  return vbslq_u8(below, vaddq_u8(v, twice), vsubq_u8(v, twice));
}

inline uint8x16_t sepia_red(uint8x16_t v) {
  const uint8x16_t low = vcleq_u8(v, vdupq_n_u8(128));
  uint8x16_t up = vbslq_u8(low, vshrq_n_u8(vaddq_u8(v, vdupq_n_u8(1)), 2),
                           vshrq_n_u8(vsubq_u8(vdupq_n_u8(0), v), 2));
  up = vaddq_u8(up, vceqq_u8(v, vdupq_n_u8(43)));
  up = vsubq_u8(up, vceqq_u8(v, vdupq_n_u8(133)));
  up = vsubq_u8(up, vceqq_u8(v, vdupq_n_u8(137)));
  return vaddq_u8(v, up);
}

inline uint8x16_t sepia_blue(uint8x16_t v) {
  const uint8x16_t low = vcleq_u8(v, vdupq_n_u8(128));
  const uint8x16_t down = vbslq_u8(low, vshrq_n_u8(vqsubq_u8(v, vdupq_n_u8(1)), 2),
                                   vshrq_n_u8(vqsubq_u8(vdupq_n_u8(254), v), 2));
  return vsubq_u8(v, down);
}

}  // namespace

size_t oldphoto(const Run& run, const PreviewVignette& v, int32_t x0, uint32_t base) {
  return weighted<22, 1>(run, v, v.kx(), x0, base, [](int32_t channel, uint8x16_t c) {
    if (channel == 0) return flattened(sepia_red(c));
    if (channel == 1) return flattened(c);
    return flattened(sepia_blue(c));
  });
}

}  // namespace pfx::neon

#endif
