// The NEON sampler of the warps: source points in chunks, four at a time, blended as
// sample_pairs does (warp.h), by sample4 (sampling_neon.h).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "photofx.h"
#include "warp/sampling_neon.h"
#include "warp/warp.h"

namespace pfx::neon {

size_t bilinear(const uint32_t* src, int32_t width, int32_t height, const PointChunk& points,
                size_t n, uint32_t* out) {
  const size_t m = n & ~size_t{3};
  for (size_t i = 0; i < m; i += 4) {
    const int32x4_t sx = vld1q_s32(points.sx + i), sy = vld1q_s32(points.sy + i);
    const uint32x4_t fx = vld1q_u32(points.fx + i), fy = vld1q_u32(points.fy + i);
    vst1q_u32(out + i, sample4(src, width, height, sx, sy, fx, fy));
  }
  return m;
}

}  // namespace pfx::neon

#endif
