// NEON kernel of greyscale: the channel mean and the gain in 16-bit lanes, sixteen pixels a step
// where the target's schedule has registers for them (frame/neon.h).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "frame/neon.h"
#include "looks/kernels.h"

namespace pfx::neon {

// The mean (r + g + b) / 3 is the doubling high multiply of the sum by 10923: 3 * 10923 is
// 2^15 + 1, so it exceeds sum / 3 by sum / 98304, below a third for sums up to 765, and the floor
// is the same. The gain is even (a multiple of 4000 plus 65536, or one of its even bounds), so
// with half = gain / 2 = 2^15 high + low, (mean gain) >> 16 is mean high + (2 mean low) >> 16,
// the second term the doubling high multiply by low. The sum stays below 2^16 (mean high at most
// 255 * 255, the rest at most 254), and the narrowing saturates it to 255.
size_t greyscale(const Run& run, uint32_t gain) {
  if (gain % 2 != 0 || gain > (255u << 16)) return 0;
  const uint32_t half = gain / 2;
  const int16x8_t third = vdupq_n_s16(10923);
  const int16x8_t low = vdupq_n_s16(static_cast<int16_t>(half & 0x7FFFu));
  const uint16x8_t high = vdupq_n_u16(static_cast<uint16_t>(half >> 15));
  return run_wide_blocks(run, [&](Rgb8& c) {
    const int16x8_t sum = vreinterpretq_s16_u16(vaddw_u8(vaddl_u8(c.r, c.g), c.b));
    const int16x8_t mean = vqdmulhq_s16(sum, third);
    const uint16x8_t v = vmlaq_u16(vreinterpretq_u16_s16(vqdmulhq_s16(mean, low)),
                                   vreinterpretq_u16_s16(mean), high);
    c.r = c.g = c.b = vqmovn_u16(v);
  });
}

}  // namespace pfx::neon

#endif
