// NEON kernel of the hue slider: the HSV round trip of frame/hsv_neon.h with the hue turned in
// between.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "adjust/hsv_kernels.h"
#include "frame/hsv_neon.h"
#include "frame/neon.h"

namespace pfx::neon {

namespace {

// Inlined into the block loop, so that its constants stay in registers.
class HueTurnNeon {
 public:
  explicit HueTurnNeon(int32_t shift) : turn_(vdupq_n_s16(static_cast<int16_t>(shift))) {}

  [[gnu::always_inline]] void operator()(Rgb8& c) const {
    Hsv8 hsv = to_hsv(c);
    hsv.h = wrapped(vaddq_s16(hsv.h, turn_));
    c = to_rgb(hsv);
  }

 private:
  int16x8_t turn_;
};

}  // namespace

__attribute__((optimize("no-schedule-insns"))) size_t hue_kernel(const Run& run, int32_t shift) {
  // The portable rule's two corrections bring a hue of 0..360 turned by up to half a circle
  // back into 0..359, which is the hue modulo 360, as wrapped gives it.
  if (shift < -180 || shift > 180) return 0;
  return run_blocks(run, HueTurnNeon(shift));
}

}  // namespace pfx::neon

#endif
