// The NEON kernel of the sphericity warp's source points, with the bits of sphericity_points
// (sphericity.cpp).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "photofx.h"
#include "warp/sampling_neon.h"
#include "warp/warp.h"

namespace pfx::neon {

namespace {

// The bulge along one axis, as sphericity_points has it: centre + floor(d 2^18 / den) from the
// reciprocal and one correction, the remainder giving the weight. Offsets below 2^13 and
// reciprocals below 2^19 keep every product within 32 bits (the fast path's rim < 2^26).
inline void bulge_axis(int32x4_t centre, int32x4_t d, uint32x4_t den, uint32x4_t recip,
                       int32_t* coord, uint32_t* weight) {
  const uint32x4_t m = vreinterpretq_u32_s32(vabsq_s32(d));
  uint32x4_t q = vshrq_n_u32(vmulq_u32(m, recip), 19);
  uint32x4_t r = vmlsq_u32(vshlq_n_u32(m, 18), q, den);
  const uint32x4_t over = vcgeq_u32(r, den);  // all ones: one more
  q = vsubq_u32(q, over);
  r = vsubq_u32(r, vandq_u32(den, over));
  const int32x4_t neg = vreinterpretq_s32_u32(vcltq_s32(d, vdupq_n_s32(0)));  // 0 or -1
  const uint32x4_t back = vandq_u32(vtstq_u32(r, r), vreinterpretq_u32_s32(neg));
  // q negated where d < 0 ((q ^ -1) + 1), then one further down where inexact.
  const int32x4_t signed_q = vsubq_s32(veorq_s32(vreinterpretq_s32_u32(q), neg), neg);
  vst1q_s32(coord, vaddq_s32(vaddq_s32(centre, signed_q), vreinterpretq_s32_u32(back)));
  const uint32x4_t part = vbslq_u32(back, vsubq_u32(den, r), r);
  vst1q_u32(weight, vshrq_n_u32(vmulq_u32(vshrq_n_u32(recip, 7), part), 19));
}

// The pinch along one axis: pos + k d / 2^18 with k in two parts, p7 = kh d + ((kl d) >> 7).
inline void pinch_axis(int32x4_t pos, int32x4_t d, int32x4_t kh, int32x4_t kl, int32_t* coord,
                       uint32_t* weight) {
  const int32x4_t p7 = vaddq_s32(vmulq_s32(kh, d), vshrq_n_s32(vmulq_s32(kl, d), 7));
  vst1q_s32(coord, vaddq_s32(pos, vshrq_n_s32(p7, 11)));
  vst1q_u32(weight, vandq_u32(vreinterpretq_u32_s32(p7), vdupq_n_u32(2047)));
}

}  // namespace

size_t sphericity_points(const SphereRun& run, int32_t dy, int32_t dx0, int32_t step, int32_t n,
                         PointChunk& out) {
  const size_t m = n > 0 ? static_cast<size_t>(n) & ~size_t{3} : 0;
  const int32_t lanes[4] = {0, 1, 2, 3};
  int32x4_t dx = vmlaq_n_s32(vdupq_n_s32(dx0), vld1q_s32(lanes), step);
  const int32x4_t advance = vdupq_n_s32(4 * step);
  const uint32x4_t dy2 = vdupq_n_u32(static_cast<uint32_t>(dy * dy));
  const int32x4_t vdy = vdupq_n_s32(dy);
  const int32x4_t cx = vdupq_n_s32(run.cx), cy = vdupq_n_s32(run.cy);
  for (size_t i = 0; i < m; i += 4, dx = vaddq_s32(dx, advance)) {
    const uint32x4_t udx = vreinterpretq_u32_s32(dx);
    const uint32x4_t d2 = vmlaq_u32(dy2, udx, udx);
    const uint32x4_t t = vshrq_n_u32(vmulq_n_u32(d2, run.inv_rim), 22);
    if (run.pinch) {
      const int32x4_t kh = vreinterpretq_s32_u32(gather4(run.k_hi, t));
      const int32x4_t kl = vreinterpretq_s32_u32(gather4(run.k_lo, t));
      pinch_axis(vaddq_s32(cx, dx), dx, kh, kl, out.sx + i, out.fx + i);
      pinch_axis(vaddq_s32(cy, vdy), vdy, kh, kl, out.sy + i, out.fy + i);
    } else {
      const uint32x4_t den = gather4(run.den, t), recip = gather4(run.recip, t);
      bulge_axis(cx, dx, den, recip, out.sx + i, out.fx + i);
      bulge_axis(cy, vdy, den, recip, out.sy + i, out.fy + i);
    }
  }
  return m;
}

}  // namespace pfx::neon

#endif
