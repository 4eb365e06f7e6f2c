// The preset chains on x86-64 vectors: the adjustments' rules of adjust/rules_x86.h in the order
// and with the levels of looks/preset_chains.cpp, fused into one pass, for either vector width
// (looks/preset_avx2.cpp, looks/preset_avx512.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/channel_gains.h"
#include "adjust/contrast.h"
#include "adjust/exposure.h"
#include "adjust/faded_colour.h"
#include "adjust/rules_x86.h"
#include "adjust/saturation.h"
#include "adjust/temperature.h"
#include "frame/x86_lanes.h"
#include "looks/channel_tables.h"

namespace pfx::x86 {

// Each rule's numbers are worked out from the portable rule at compile time, so that no code of
// the portable rules is compiled for these instruction sets.
template <class V, int32_t Level>
auto saturation() {
  constexpr Saturation s(Level);
  constexpr int32_t wr = s.red_weight(), wg = s.green_weight(), wb = s.blue_weight(),
                    strength = s.strength();
  if constexpr (strength <= 1024) {
    return SaturationSplitX86<V, (wr & 3), (wg & 3), (wb & 3), (strength & 3)>(
        wr >> 2, wg >> 2, wb >> 2, strength >> 2);
  } else {
    return SaturationX86<V, true>(wr, wg, wb, strength);
  }
}

// The round trip leaves no channel more than the margin below the shift
// (tests/preset_chains_test.cpp holds every colour to it), so a shift of at least the margin needs
// no hold at 0.
template <class V, int32_t Level>
auto brightness() {
  constexpr int32_t shift = Brightness(Level).shift();
  static_assert(shift >= -10000 && shift <= 10000);
  return BrightnessX86<V, (shift < ChromaThenChannels::kMargin)>(shift);
}

template <class V, int32_t Level>
TemperatureX86<V> temperature() {
  constexpr int32_t cb = Temperature(Level).cb_shift(), cr = Temperature(Level).cr_shift();
  static_assert(temperature_fits(cb, cr));
  return TemperatureX86<V>(cb, cr);
}

template <class V, int32_t Level>
ContrastX86<V> contrast() {
  constexpr int32_t steps = Contrast(Level).steps();
  return ContrastX86<V>(steps);
}

template <class V, int32_t Level>
ExposureX86<V> exposure() {
  constexpr uint32_t factor = Exposure(Level).factor();
  return ExposureX86<V>(factor);
}

template <class V, int32_t Level>
FadeX86<V> fade() {
  constexpr Fade f(Level);
  constexpr int32_t slopes[3] = {f.red().slope, f.green().slope, f.blue().slope};
  constexpr int32_t offsets[3] = {f.red().offset, f.green().offset, f.blue().offset};
  return FadeX86<V>(slopes, offsets);
}

template <class V, int32_t Red, int32_t Green, int32_t Blue>
GainsX86<V> gains() {
  constexpr Rgb d = Gains(Red, Green, Blue).offsets();
  return GainsX86<V>(d.r, d.g, d.b);
}

template <class V>
size_t retro(const Run& run) {
  return run_blocks<V>(
      run, Chain(saturation<V, 5>(), brightness<V, 12>(), fade<V, 50>(), saturation<V, 7>(),
                 contrast<V, 9>(), brightness<V, 11>(), contrast<V, 12>()));
}

template <class V>
size_t sunshine(const Run& run) {
  return run_blocks<V>(run, Chain(contrast<V, 11>(), temperature<V, 14>(), gains<V, 11, 12, 8>(),
                                  contrast<V, 11>()));
}

template <class V>
size_t bluewash(const Run& run) {
  return run_blocks<V>(run, Chain(contrast<V, 12>(), saturation<V, 7>(), temperature<V, 6>(),
                                  exposure<V, 11>(), gains<V, 10, 9, 11>()));
}

template <class V>
size_t nostalgia(const Run& run) {
  return run_blocks<V>(run, Chain(brightness<V, 12>(), fade<V, 50>(), exposure<V, 11>(),
                                  saturation<V, 7>(), temperature<V, 13>()));
}

template <class V>
size_t yellowglow(const Run& run) {
  return run_blocks<V>(run, Chain(fade<V, 50>(), temperature<V, 12>(), exposure<V, 13>(),
                                  saturation<V, 8>(), gains<V, 13, 14, 9>(), contrast<V, 13>()));
}

template <class V>
size_t downlight_tail(const Run& run) {
  return run_blocks<V>(
      run, Chain(contrast<V, 9>(), saturation<V, 7>(), gains<V, 9, 9, 9>(), exposure<V, 13>()));
}

}  // namespace pfx::x86
