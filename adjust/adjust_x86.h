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
// Bytes added and subtracted with unsigned saturation, which holds them to 0..255.
inline __m256i adds8(__m256i a, __m256i b) { return _mm256_adds_epu8(a, b); }
inline __m256i subs8(__m256i a, __m256i b) { return _mm256_subs_epu8(a, b); }
#if defined(__AVX512BW__)
inline __m512i adds8(__m512i a, __m512i b) { return _mm512_adds_epu8(a, b); }
inline __m512i subs8(__m512i a, __m512i b) { return _mm512_subs_epu8(a, b); }
#endif

// The channel gains on the pixels' bytes, with no planes to unpack: each channel's offset
// (-255..255) added where it is positive and its size subtracted where it is negative, each
// saturating, which is the rule's hold to 0..255; alpha gets 0 of both. Two vectors a step, so
// that a mask's bytes pick them as in run_blocks.
template <class V>
size_t gains_blocks(const Run& run, int32_t red, int32_t green, int32_t blue) {
  const auto word = [&](bool up) {
    const auto part = [up](int32_t d) {
      return static_cast<uint32_t>(up ? (d > 0 ? d : 0) : (d < 0 ? -d : 0));
    };
    return static_cast<int32_t>(part(red) << 16 | part(green) << 8 | part(blue));
  };
  const V up = splat32<V>(word(true)), down = splat32<V>(word(false));
  constexpr size_t kHalf = sizeof(V) / 4, kBlock = 2 * kHalf;
  const size_t n = run.n - run.n % kBlock;
  for (size_t i = 0; i < n; i += kBlock) {
    const V lo = load(run.src + i, V{}), hi = load(run.src + i + kHalf, V{});
    V out_lo = subs8(adds8(lo, up), down), out_hi = subs8(adds8(hi, up), down);
    if (run.mask != nullptr) select(run.mask + i, lo, hi, out_lo, out_hi);
    store(run.dst + i, out_lo);
    store(run.dst + i + kHalf, out_hi);
  }
  return n;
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
