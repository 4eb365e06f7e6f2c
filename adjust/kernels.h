// The NEON kernels of the adjustments (adjust/*_neon.cpp), one overload per rule; in other
// builds, stubs that leave every pixel to the portable rule (frame/kernel.h).
#pragma once

#include <cstddef>

#include "adjust/brightness.h"
#include "adjust/channel_gains.h"
#include "adjust/contrast.h"
#include "adjust/exposure.h"
#include "adjust/faded_colour.h"
#include "adjust/saturation.h"
#include "adjust/temperature.h"
#include "frame/kernel.h"

namespace pfx::neon {

PFX_NEON_KERNEL(size_t kernel(const Run&, const Brightness&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Contrast&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Saturation&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Temperature&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Exposure&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Fade&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Gains&))

}  // namespace pfx::neon

namespace pfx {

// The numbers of the rules that take more than one or two, as the x86-64 kernels take them.
struct SaturationNumbers {
  int32_t red_weight, green_weight, blue_weight, strength;
};
struct FadeNumbers {
  int32_t slopes[3], offsets[3];
};

}  // namespace pfx

// The x86-64 kernels of the adjustments and of greyscale (adjust/adjust_avx2.cpp,
// adjust/adjust_avx512.cpp), taking the portable rules' numbers, so that no code of the portable
// rules is compiled for those instruction sets; stubs elsewhere (frame/kernel.h).
#define PFX_ADJUSTMENT_KERNELS(KERNEL)                            \
  KERNEL(size_t brightness(const Run&, int32_t))                  \
  KERNEL(size_t temperature(const Run&, int32_t, int32_t))        \
  KERNEL(size_t saturation(const Run&, const SaturationNumbers&)) \
  KERNEL(size_t contrast(const Run&, int32_t))                    \
  KERNEL(size_t exposure(const Run&, uint32_t))                   \
  KERNEL(size_t fade(const Run&, const FadeNumbers&))             \
  KERNEL(size_t gains(const Run&, int32_t, int32_t, int32_t))     \
  KERNEL(size_t greyscale(const Run&, uint32_t))

namespace pfx::avx2 {
PFX_ADJUSTMENT_KERNELS(PFX_AVX2_KERNEL)
}  // namespace pfx::avx2

namespace pfx::avx512 {
PFX_ADJUSTMENT_KERNELS(PFX_AVX512_KERNEL)
}  // namespace pfx::avx512

namespace pfx::x86 {

// The kernel of the x86-64 path in force: AVX-512 on that path (with or without byte permutes),
// AVX2 otherwise.
template <class... Args>
size_t on_path(size_t (*avx2_kernel)(const Run&, Args...),
               size_t (*avx512_kernel)(const Run&, Args...), const Run& run, Args... args) {
  return avx512_path(simd_path()) ? avx512_kernel(run, args...) : avx2_kernel(run, args...);
}

// Each rule's numbers, within the ranges its vector rule is exact for (adjust/rules_x86.h): the
// levels' holds keep every one of them there but temperature's, which the kernel leaves to the
// portable rule outside +-60.
//
// Under a mask the kernels lost to the compiled copies of the portable rules in every
// measurement but exposure's (contrast partial 1.4 -> 2.0 times its full variant, brightness
// partial 4.8 -> 5.3 ms at 12 MP), so they take whole images only; exposure's partial variant,
// whose 32-bit copy is the slowest of them, keeps its kernel under the mask as well (1.9 -> 1.4
// times its full variant), and so do the gains, whose kernel is two saturating byte operations
// a vector with no planes to unpack.
inline size_t kernel(const Run& run, const Brightness& rule) {
  if (run.mask != nullptr) return 0;
  return on_path(avx2::brightness, avx512::brightness, run, rule.shift());
}
inline size_t kernel(const Run& run, const Temperature& rule) {
  if (run.mask != nullptr) return 0;
  const int32_t cb = rule.cb_shift(), cr = rule.cr_shift();
  if (cb < -60 || cb > 60 || cr < -60 || cr > 60) return 0;
  return on_path(avx2::temperature, avx512::temperature, run, cb, cr);
}
inline size_t kernel(const Run& run, const Saturation& rule) {
  if (run.mask != nullptr) return 0;
  const SaturationNumbers s{rule.red_weight(), rule.green_weight(), rule.blue_weight(),
                            rule.strength()};
  return on_path<const SaturationNumbers&>(avx2::saturation, avx512::saturation, run, s);
}
inline size_t kernel(const Run& run, const Contrast& rule) {
  if (run.mask != nullptr) return 0;
  return on_path(avx2::contrast, avx512::contrast, run, rule.steps());
}
inline size_t kernel(const Run& run, const Exposure& rule) {
  return on_path(avx2::exposure, avx512::exposure, run, rule.factor());
}
inline size_t kernel(const Run& run, const Fade& rule) {
  if (run.mask != nullptr) return 0;
  const FadeNumbers f{{rule.red().slope, rule.green().slope, rule.blue().slope},
                      {rule.red().offset, rule.green().offset, rule.blue().offset}};
  return on_path<const FadeNumbers&>(avx2::fade, avx512::fade, run, f);
}
inline size_t kernel(const Run& run, const Gains& rule) {
  const Rgb d = rule.offsets();
  return on_path(avx2::gains, avx512::gains, run, d.r, d.g, d.b);
}

}  // namespace pfx::x86

namespace pfx {

// The frames' kernel argument for a rule with a kernel above; the rule must outlive the call.
template <class Rule>
auto kernel_for(const Rule& rule) {
  return either_kernel([&rule](const Run& run) { return neon::kernel(run, rule); },
                       [&rule](const Run& run) { return x86::kernel(run, rule); });
}

}  // namespace pfx
