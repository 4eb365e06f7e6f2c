// The adjustments alone on x86-64 vectors: each rule of adjust/rules_x86.h over a run, for either
// vector width (adjust/adjust_avx2.cpp, adjust/adjust_avx512.cpp). The rules work in 16-bit
// lanes, twice as many pixels a vector as the compiled copies of the portable rules, whose
// 32-bit products hold brightness, temperature and greyscale under memcpy's pace.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adjust/kernels.h"
#include "adjust/rules_x86.h"
#include "frame/x86_lanes.h"

namespace pfx::x86 {

template <class V>
size_t brightness_blocks(const Run& run, int32_t shift) {
  return run_blocks<V>(run, Chain(BrightnessX86<V>(shift)));
}
template <class V>
size_t temperature_blocks(const Run& run, int32_t cb_shift, int32_t cr_shift) {
  return run_blocks<V>(run, Chain(TemperatureX86<V>(cb_shift, cr_shift)));
}
template <class V>
size_t saturation_blocks(const Run& run, const SaturationNumbers& s) {
  return run_blocks<V>(
      run, Chain(SaturationX86<V>(s.red_weight, s.green_weight, s.blue_weight, s.strength)));
}
template <class V>
size_t contrast_blocks(const Run& run, int32_t steps) {
  return run_blocks<V>(run, Chain(ContrastX86<V>(steps)));
}
template <class V>
size_t exposure_blocks(const Run& run, uint32_t factor) {
  return run_blocks<V>(run, Chain(ExposureX86<V>(factor)));
}
template <class V>
size_t fade_blocks(const Run& run, const FadeNumbers& f) {
  return run_blocks<V>(run, Chain(FadeX86<V>(f.slopes, f.offsets)));
}
template <class V>
size_t gains_blocks(const Run& run, int32_t red, int32_t green, int32_t blue) {
  return run_blocks<V>(run, Chain(GainsX86<V>(red, green, blue)));
}
template <class V>
size_t greyscale_blocks(const Run& run, uint32_t gain) {
  return run_blocks<V>(run, Chain(GreyscaleX86<V>(gain)));
}

}  // namespace pfx::x86

// The kernels of adjust/kernels.h for one vector type, defined in its instruction set's file.
#define PFX_DEFINE_ADJUSTMENT_KERNELS(V)                                                         \
  size_t brightness(const Run& run, int32_t shift) {                                             \
    return x86::brightness_blocks<V>(run, shift);                                                \
  }                                                                                              \
  size_t temperature(const Run& run, int32_t cb, int32_t cr) {                                   \
    return x86::temperature_blocks<V>(run, cb, cr);                                              \
  }                                                                                              \
  size_t saturation(const Run& run, const SaturationNumbers& s) {                                \
    return x86::saturation_blocks<V>(run, s);                                                    \
  }                                                                                              \
  size_t contrast(const Run& run, int32_t steps) { return x86::contrast_blocks<V>(run, steps); } \
  size_t exposure(const Run& run, uint32_t factor) {                                             \
    return x86::exposure_blocks<V>(run, factor);                                                 \
  }                                                                                              \
  size_t fade(const Run& run, const FadeNumbers& f) { return x86::fade_blocks<V>(run, f); }      \
  size_t gains(const Run& run, int32_t red, int32_t green, int32_t blue) {                       \
    return x86::gains_blocks<V>(run, red, green, blue);                                          \
  }                                                                                              \
  size_t greyscale(const Run& run, uint32_t gain) { return x86::greyscale_blocks<V>(run, gain); }
