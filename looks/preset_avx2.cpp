// AVX2 kernels of the preset chains: the adjustments' AVX2 rules (adjust/rules_avx2.h) in the
// order and with the levels of looks/preset_chains.cpp, fused into one pass.
#if defined(__x86_64__)  // compiled for AVX2 there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "adjust/brightness_contrast.h"
#include "adjust/exposure_hue.h"
#include "adjust/faded_invert.h"
#include "adjust/gains_colortone.h"
#include "adjust/rules_avx2.h"
#include "adjust/saturation_temperature.h"
#include "frame/avx2.h"
#include "looks/kernels.h"

namespace pfx::avx2 {
namespace {

// Each rule's numbers are worked out from the portable rule at compile time, so that no code of
// the portable rules is compiled for AVX2.
template <int32_t Level>
SaturationAvx2 saturation() {
  // Building the portable rule as a constexpr makes its three weights and its strength
  // compile-time constants, which are then handed to the AVX2 rule.
  constexpr Saturation s(Level);
  constexpr int32_t wr = s.red_weight(), wg = s.green_weight(), wb = s.blue_weight(),
                    strength = s.strength();
  return SaturationAvx2(wr, wg, wb, strength);
}

template <int32_t Level>
BrightnessAvx2 brightness() {
  constexpr int32_t shift = Brightness(Level).shift();
  // A level whose shift falls outside -10000..10000 stops the build here instead of reaching the
  // AVX2 rule.
  static_assert(shift >= -10000 && shift <= 10000);
  return BrightnessAvx2(shift);
}

template <int32_t Level>
TemperatureAvx2 temperature() {
  constexpr int32_t cb = Temperature(Level).cb_shift(), cr = Temperature(Level).cr_shift();
  // Both shifts must pass TemperatureAvx2::fits at compile time, so a level the AVX2 rule cannot
  // hold never compiles.
  static_assert(TemperatureAvx2::fits(cb, cr));
  return TemperatureAvx2(cb, cr);
}

template <int32_t Level>
ContrastAvx2 contrast() {
  constexpr int32_t steps = Contrast(Level).steps();
  return ContrastAvx2(steps);
}

template <int32_t Level>
ExposureAvx2 exposure() {
  constexpr uint32_t factor = Exposure(Level).factor();
  return ExposureAvx2(factor);
}

template <int32_t Level>
FadeAvx2 fade() {
  constexpr Fade f(Level);
  // The fade's slope and offset per channel, gathered in red, green, blue order into the two
  // arrays FadeAvx2 takes.
  constexpr int32_t slopes[3] = {f.red().slope, f.green().slope, f.blue().slope};
  constexpr int32_t offsets[3] = {f.red().offset, f.green().offset, f.blue().offset};
  return FadeAvx2(slopes, offsets);
}

template <int32_t Red, int32_t Green, int32_t Blue>
GainsAvx2 gains() {
  // The three gains reduce to one offset per channel, and only those offsets reach the AVX2 rule.
  constexpr Rgb d = Gains(Red, Green, Blue).offsets();
  return GainsAvx2(d.r, d.g, d.b);
}

}  // namespace

size_t retro(const Run& run) {
  // The rules run in the order listed within one pass over each block; saturation, brightness and
  // contrast each appear twice, at different levels.
  return run_blocks(run, Chain(saturation<5>(), brightness<12>(), fade<50>(), saturation<7>(),
                               contrast<9>(), brightness<11>(), contrast<12>()));
}

size_t sunshine(const Run& run) {
  // Contrast at level 11 both opens and closes this chain, with the temperature shift and the
  // gains between.
  return run_blocks(run,
                    Chain(contrast<11>(), temperature<14>(), gains<11, 12, 8>(), contrast<11>()));
}

size_t bluewash(const Run& run) {
  return run_blocks(run, Chain(contrast<12>(), saturation<7>(), temperature<6>(), exposure<11>(),
                               gains<10, 9, 11>()));
}

size_t nostalgia(const Run& run) {
  return run_blocks(
      run, Chain(brightness<12>(), fade<50>(), exposure<11>(), saturation<7>(), temperature<13>()));
}

size_t yellowglow(const Run& run) {
  return run_blocks(run, Chain(fade<50>(), temperature<12>(), exposure<13>(), saturation<8>(),
                               gains<13, 14, 9>(), contrast<13>()));
}

size_t downlight_tail(const Run& run) {
  // The tail's gains are equal on all three channels (9, 9, 9), and exposure comes last.
  return run_blocks(run, Chain(contrast<9>(), saturation<7>(), gains<9, 9, 9>(), exposure<13>()));
}

}  // namespace pfx::avx2

#endif
