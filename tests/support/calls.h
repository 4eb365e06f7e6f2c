// The test data of the export catalogue (catalog/exports.h): the representative calls of every
// row that takes levels, and the argument grids of the value functions. A row's calls come from
// the levels it takes, unless the row is named below; so a new export with the usual levels needs
// no line here. The benchmarks read the typical call too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "catalog/exports.h"

namespace pfx::test {

namespace cat = pfx::catalog;
using cat::kMax;
using cat::kMin;

// The levels (and, for control_gamma, the real) of one representative call.
struct Rep {
  int32_t v[4] = {};
  double real = 0;
};

// For value functions: every argument runs lo..hi by step (a grid over all arguments).
struct Range {
  int64_t lo, hi, step;
};

// ---- Representative calls ------------------------------------------------------------------

// The slider levels and far beyond them, where no arithmetic may overflow.
inline constexpr Rep kSliderReps[] = {{{14}}, {{kMin}}, {{-45}}, {{-3}}, {{0}},    {{4}},   {{10}},
                                      {{13}}, {{20}},   {{27}},  {{55}}, {{2000}}, {{kMax}}};
inline constexpr Rep kFadeReps[] = {{{50}}, {{70}}, {{kMin}}, {{-1}},  {{0}},
                                    {{1}},  {{35}}, {{99}},   {{100}}, {{101}}};
inline constexpr Rep kGlowReps[] = {{{60}}, {{70}}, {{kMin}}, {{-1}},  {{0}},  {{1}},
                                    {{35}}, {{50}}, {{99}},   {{100}}, {{101}}};
inline constexpr Rep kGainReps[] = {{{14, 12, 8}},  {{14, 5, 9}},  {{10, 10, 10}},
                                    {{20, 10, 10}}, {{0, 15, 7}},  {{3, 18, 12}},
                                    {{-5, 30, 10}}, {{20, 0, 20}}, {{kMax, kMin, 10}}};
inline constexpr Rep kHueReps[] = {{{30}},  {{-1}},  {{0}},   {{200}}, {{61}}, {{90}},
                                   {{180}}, {{270}}, {{359}}, {{360}}, {{361}}};
inline constexpr Rep kStrengthReps[] = {{{64}}, {{0}}, {{120}}, {{255}}, {{kMax}}};
inline constexpr Rep kShiftReps[] = {{{4}}, {{2}},  {{0}},  {{1}}, {{3}},
                                     {{5}}, {{31}}, {{-1}}, {{32}}};
inline constexpr Rep kDabShiftReps[] = {{{4}}, {{0}}, {{2}}, {{3}}, {{32}}};
inline constexpr Rep kSharpenReps[] = {{{10}}, {{0}}, {{20}}};
inline constexpr Rep kBlurReps[] = {{{8}}, {{-1}}, {{0}}, {{1}}, {{2}},  {{3}},
                                    {{4}}, {{5}},  {{6}}, {{7}}, {{100}}};
inline constexpr Rep kSphereReps[] = {{{50}}, {{-101}}, {{-100}}, {{-57}}, {{-1}},
                                      {{0}},  {{1}},    {{33}},   {{100}}};
inline constexpr Rep kTwirlReps[] = {{{90}}, {{-361}}, {{-360}}, {{-200}}, {{-45}},
                                     {{0}},  {{1}},    {{271}},  {{360}}};
inline constexpr Rep kMirrorReps[] = {
    {{MIRROR_KEEP_LEFT, MIRROR_HORIZONTAL}}, {{MIRROR_KEEP_RIGHT, MIRROR_HORIZONTAL}},
    {{MIRROR_KEEP_TOP, MIRROR_VERTICAL}},    {{MIRROR_KEEP_BOTTOM, MIRROR_VERTICAL}},
    {{MIRROR_KEEP_TOP, MIRROR_HORIZONTAL}},  {{MIRROR_KEEP_LEFT, 0}}};
// The module's defaults first; 0 keeps a parameter as it is.
inline constexpr Rep kParameterReps[] = {{{0, 0, 0, 0}},           {{0, 100, 1000, 300}},
                                         {{127, 100, 8196, 5120}}, {{50, 60, 300, 8196}},
                                         {{70, 0, 1000, 5120}},    {{30, 1, 4000, 2000}}};
inline constexpr Rep kSetterReps[] = {{{70, 100, 1000, 5120}},
                                      {{127, 0, 300, 8196}},
                                      {{128, 101, 299, 8197}},
                                      {{-1, -1, kMin, kMax}},
                                      {{0, 50, 8196, 300}}};
inline constexpr Rep kReductionReps[] = {{{0}}, {{1}}, {{2}}};
inline constexpr Rep kAllReps[] = {{{0}}, {{1}}};
inline constexpr Rep kBlockReps[] = {{{16, 4}}, {{0, 4}}, {{255, 15}}, {{1, 0}}};

inline constexpr double kGammas[] = {
    0.77, -1.0, 0.0, 0.3, 0.58, 1.0, 1.09, 2.35, 9.5, std::numeric_limits<double>::quiet_NaN()};
// Every channel selector, in range and not, with every gamma.
inline constexpr auto kGammaReps = [] {
  std::array<Rep, 6 * std::size(kGammas)> reps{};
  size_t i = 0;
  for (int32_t channel : {0, -1, 1, 2, 3, 4}) {
    for (double g : kGammas) reps[i++] = Rep{{channel}, g};
  }
  return reps;
}();

inline constexpr int32_t kLevelPairs[][2] = {{28, 255},  {0, 255},   {15, 243},   {45, 255},
                                             {100, 100}, {200, 100}, {-300, 600}, {11, 232},
                                             {-1, 256},  {0, 1},     {kMin, kMax}};
// Every channel selector with every pair; the typical call first.
constexpr auto levels_reps(size_t first) {
  std::array<Rep, 6 * std::size(kLevelPairs)> reps{};
  size_t i = 0;
  for (int32_t channel : {0, -1, 1, 2, 3, 4}) {
    for (size_t k = 0; k < std::size(kLevelPairs); ++k) {
      const auto& p = kLevelPairs[(k + first) % std::size(kLevelPairs)];
      reps[i++] = Rep{{channel, p[0], p[1]}};
    }
  }
  return reps;
}
inline constexpr auto kLevelsReps = levels_reps(0);
inline constexpr auto kLevelsOutReps = levels_reps(3);

// ---- Argument grids of the value functions -----------------------------------------------------

inline constexpr Range kEveryWordSparsely[] = {{kMin, kMax, 0x1357F}};
inline constexpr Range kSmallWords[] = {{-300, 300, 7}};
inline constexpr Range kUnitRange[] = {{-70001, 70001, 7}};
inline constexpr Range kLogRange[] = {{-8, 70000, 1}};
inline constexpr Range kInterpRange[] = {{1000, 4200, 1}};
inline constexpr Range kChannelValues[] = {{-2, 257, 1}};
inline constexpr Range kColourGrid[] = {{0, 255, 7}};
inline constexpr Range kWeightGrid[] = {{0, 2048, 97}, {2040, 2060, 1}};
inline constexpr Range kPackGrid[] = {{-257, 300, 37}};
// Every word around the ends of the 16.16 range, where the conversions saturate.
inline constexpr Range kFixedEnds[] = {
    {kMin, kMax, 0x1357F}, {0x7FFEFF00, 0x7FFF0100, 1}, {-0x7FFF0100, -0x7FFEFF00, 1}};
// Hue, saturation and value all around zero: greys, black and the negative hue.
inline constexpr Range kSmallAndZero[] = {{-300, 300, 7}, {-2, 2, 1}};
inline constexpr Range kNone[] = {{0, 0, 1}};

// ---- Which row takes which ------------------------------------------------------------------

template <class T>
struct ByLevels {
  std::span<const cat::Level> levels;
  std::span<const T> data;
};
template <class T>
struct ByName {
  std::string_view name;
  std::span<const T> data;
};

inline constexpr ByLevels<Rep> kRepsByLevels[] = {
    {cat::kSlider, kSliderReps},        {cat::kPercent, kGlowReps},
    {cat::kGains, kGainReps},           {cat::kHue, kHueReps},
    {cat::kStrength, kStrengthReps},    {cat::kShift, kShiftReps},
    {cat::kBlurLevel, kBlurReps},       {cat::kGamma, kGammaReps},
    {cat::kLevels, kLevelsReps},        {cat::kSphere, kSphereReps},
    {cat::kTwirl, kTwirlReps},          {cat::kMirrorLevels, kMirrorReps},
    {cat::kParameters, kParameterReps}, {cat::kReduction, kReductionReps},
    {cat::kAllFlag, kAllReps},          {cat::kBlock, kBlockReps}};

// Rows whose calls are not their levels' usual ones.
inline constexpr ByName<Rep> kRepsByName[] = {
    {"applySharpen", kSharpenReps},  // the level is unused: three calls show that
    {"fx_apply_sharpen", kSharpenReps},
    {"controlFadedColour", kFadeReps},
    {"controlFadedColourPartial", kFadeReps},
    {"fx_control_fadedcolor_all", kFadeReps},
    {"fx_control_fadedcolor", kFadeReps},
    {"rubPixelize", kDabShiftReps},
    {"fx_rub_pixelize", kDabShiftReps},
    {"changeHistogramByOutput", kLevelsOutReps},
    {"fx_set_hdr", kSetterReps}};  // out-of-range parameters too

inline constexpr ByLevels<Range> kRangesByLevels[] = {
    {cat::kWord, kEveryWordSparsely}, {cat::kTwoWords, kSmallWords},  {cat::kPackArgs, kPackGrid},
    {cat::kRgbArgs, kColourGrid},     {cat::kHsvArgs, kSmallAndZero}, {cat::kWeights, kWeightGrid}};

inline constexpr ByName<Range> kRangesByName[] = {{"itofix", kSmallWords},
                                                  {"fixtoi", kFixedEnds},
                                                  {"fixfloor", kFixedEnds},
                                                  {"fixceil", kFixedEnds},
                                                  {"fixacos", kUnitRange},
                                                  {"fixasin", kUnitRange},
                                                  {"log_interp_FIX", kInterpRange},
                                                  {"log_e_FIX_new", kLogRange},
                                                  {"fx_get_sepia_r", kChannelValues},
                                                  {"fx_get_sepia_b", kChannelValues}};

template <class T, size_t L, size_t N>
constexpr std::span<const T> data_of(const cat::Export& e, const ByLevels<T> (&by_levels)[L],
                                     const ByName<T> (&by_name)[N]) {
  for (const ByName<T>& b : by_name) {
    if (b.name == e.name) return b.data;
  }
  for (const ByLevels<T>& b : by_levels) {
    if (!e.levels.empty() && b.levels.data() == e.levels.data()) return b.data;
  }
  return {};
}

// The row's representative calls: the first is the typical call, which changes a picture. None
// for a row without levels, or whose levels the placement gives (the tilt-shift band).
constexpr std::span<const Rep> samples(const cat::Export& e) {
  return data_of(e, kRepsByLevels, kRepsByName);
}

// The argument grids of a value function (one point for a function without arguments).
constexpr std::span<const Range> ranges_of(const cat::Export& e) {
  if (e.shape != cat::Shape::kValue) return {};
  if (e.levels.empty()) return kNone;
  return data_of(e, kRangesByLevels, kRangesByName);
}

// The typical call's levels: the row's first representative call, or none.
constexpr Rep typical(const cat::Export& e) {
  const std::span<const Rep> reps = samples(e);
  return reps.empty() ? Rep{} : reps[0];
}

// The row's representative calls; one call without levels for a row that has none.
inline std::span<const Rep> reps_of(const cat::Export& e) {
  static constexpr Rep kNoLevels[1] = {};
  const std::span<const Rep> reps = samples(e);
  return reps.empty() ? std::span<const Rep>(kNoLevels) : reps;
}

}  // namespace pfx::test
