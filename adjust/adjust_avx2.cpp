// The adjustments' AVX2 kernels (adjust/adjust_x86.h), sixteen pixels a block.
#if defined(__x86_64__)  // compiled for AVX2 there (CMakeLists.txt)

#include "adjust/adjust_x86.h"

#include "adjust/kernels.h"

namespace pfx::avx2 {

size_t brightness(const Run& run, int32_t shift) {
  return x86::brightness_blocks<__m256i>(run, shift);
}
size_t temperature(const Run& run, int32_t cb_shift, int32_t cr_shift) {
  return x86::temperature_blocks<__m256i>(run, cb_shift, cr_shift);
}
size_t saturation(const Run& run, const SaturationNumbers& s) {
  return x86::saturation_blocks<__m256i>(run, s);
}
size_t contrast(const Run& run, int32_t steps) { return x86::contrast_blocks<__m256i>(run, steps); }
size_t exposure(const Run& run, uint32_t factor) {
  return x86::exposure_blocks<__m256i>(run, factor);
}
size_t fade(const Run& run, const FadeNumbers& f) { return x86::fade_blocks<__m256i>(run, f); }
size_t gains(const Run& run, int32_t red, int32_t green, int32_t blue) {
  return x86::gains_blocks<__m256i>(run, red, green, blue);
}
size_t greyscale(const Run& run, uint32_t gain) {
  return x86::greyscale_blocks<__m256i>(run, gain);
}

}  // namespace pfx::avx2

#endif
