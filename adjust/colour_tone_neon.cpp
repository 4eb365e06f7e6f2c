// NEON kernel of colour tone (adjust/colour_tone_neon.h).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "adjust/colour_tone_neon.h"
#include "adjust/hsv_kernels.h"

namespace pfx::neon {

size_t tone_kernel(const Run& run, int32_t hue) {
  if (hue < 0 || hue > 360) return 0;
  return run_blocks(run, ToneNeon(hue));
}

}  // namespace pfx::neon

#endif
