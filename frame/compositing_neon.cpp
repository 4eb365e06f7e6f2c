// The NEON kernel of preset compositing: the choice between the look and the source as a select
// on each channel plane, eight pixels a step.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "frame/compositing.h"

namespace pfx::neon {

size_t pick_selected(const uint32_t* look, const Run& run) {
  const size_t n = run.n & ~size_t{7};
  const auto* from_look = reinterpret_cast<const uint8_t*>(look);
  const auto* from_src = reinterpret_cast<const uint8_t*>(run.src);
  auto* out = reinterpret_cast<uint8_t*>(run.dst);
  const uint8x8_t one = vdup_n_u8(1);
  for (size_t i = 0; i < n; i += 8) {
    const uint8x8_t selected = vceq_u8(vld1_u8(run.mask + i), one);
    uint8x8x4_t a = vld4_u8(from_look + 4 * i);
    const uint8x8x4_t b = vld4_u8(from_src + 4 * i);
    a.val[0] = vbsl_u8(selected, a.val[0], b.val[0]);
    a.val[1] = vbsl_u8(selected, a.val[1], b.val[1]);
    a.val[2] = vbsl_u8(selected, a.val[2], b.val[2]);
    a.val[3] = vbsl_u8(selected, a.val[3], b.val[3]);
    vst4_u8(out + 4 * i, a);
  }
  return n;
}

}  // namespace pfx::neon

#endif
