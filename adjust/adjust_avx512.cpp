// The adjustments' AVX-512 kernels (adjust/adjust_x86.h), thirty-two pixels a block.
#if defined(__x86_64__)  // compiled for AVX-512 there (CMakeLists.txt)

#include "adjust/adjust_x86.h"

#include "adjust/kernels.h"

namespace pfx::avx512 {

size_t brightness(const Run& run, int32_t shift) {
  return x86::brightness_blocks<__m512i>(run, shift);
}
size_t temperature(const Run& run, int32_t cb_shift, int32_t cr_shift) {
  return x86::temperature_blocks<__m512i>(run, cb_shift, cr_shift);
}
size_t saturation(const Run& run, const SaturationNumbers& s) {
  return x86::saturation_blocks<__m512i>(run, s);
}
size_t contrast(const Run& run, int32_t steps) { return x86::contrast_blocks<__m512i>(run, steps); }
size_t exposure(const Run& run, uint32_t factor) {
  return x86::exposure_blocks<__m512i>(run, factor);
}
size_t fade(const Run& run, const FadeNumbers& f) { return x86::fade_blocks<__m512i>(run, f); }
size_t gains(const Run& run, int32_t red, int32_t green, int32_t blue) {
  return x86::gains_blocks<__m512i>(run, red, green, blue);
}
size_t greyscale(const Run& run, uint32_t gain) {
  return x86::greyscale_blocks<__m512i>(run, gain);
}

}  // namespace pfx::avx512

#endif
