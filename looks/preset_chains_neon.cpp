// NEON kernels of the preset chains: the adjustments' NEON rules (adjust/rules_neon.h) in the
// order and with the levels of looks/preset_chains.cpp, fused into one pass. The per-channel
// rules, whose levels are fixed here, take their compile-time forms (adjust/chain_rules_neon.h):
// exposure, faded colour and gains in three or four instructions a channel instead of eight to
// ten.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>

#include "adjust/chain_rules_neon.h"
#include "adjust/rules_neon.h"
#include "auto/auto_adjust_neon.h"
#include "frame/neon.h"
#include "looks/kernels.h"

namespace pfx::neon {

namespace {

constexpr LinearForms kFade50 = linear_forms(Fade(50));
constexpr LinearForms kExposure11 = linear_forms(Exposure(11));
constexpr LinearForms kExposure13 = linear_forms(Exposure(13));
constexpr LinearForms kExposure11Gains = linear_forms(Exposure(11), Gains(10, 9, 11));
constexpr LinearForms kGainsExposure13 = linear_forms(Gains(9, 9, 9), Exposure(13));

static_assert(ContrastOneStepTowardNeon::fits(Contrast(9)));

// The rules in one pass, then contrast away from 128 of the level. Where the schedule says so
// the contrast is its table over the run just written, still in cache; a masked run keeps it in
// the chain, which writes only the mask's pixels.
template <int32_t Level, class... Rules>
size_t then_contrast(const Run& run, const Rules&... rules) {
  if constexpr (schedule::kChainContrastTable) {
    if (run.mask == nullptr) {
      static constexpr LookupTable kTable = contrast_table(Level);
      const size_t n = run_blocks(run, Chain(rules...));
      look_up_colour(kTable, run.dst, n);
      return n;
    }
  }
  return run_blocks(run, Chain(rules..., ContrastAwayNeon<Level>()));
}

}  // namespace

// Retro in two passes where the schedule says so: the saturations and the first brightness, then
// over the run just written the rules from the first contrast on, in tables around the second
// brightness where the target reads them sixteen bytes at a time. A masked run keeps one pass.
template <bool TwoPasses>
size_t retro_passes(const Run& run) {
  const auto first =
      Chain(ByteSaturationNeon<5>(), Held16<ByteBrightnessNeon<12>, LinearChannelsNeon<kFade50>>(),
            ByteSaturationNeon<7>());
  if constexpr (TwoPasses) {
    if (run.mask == nullptr) {
      const size_t n = run_blocks(run, first);
      if constexpr (schedule::kChainContrastTable) {
        static constexpr LookupTable kToward = contrast_table(9), kAway = contrast_table(12);
        between_tables(kToward, ByteBrightnessNeon<11>(), kAway, run.dst, n);
      } else {
        run_blocks(
            Run{run.dst, nullptr, run.dst, n},
            Chain(ContrastOneStepTowardNeon(), ByteBrightnessNeon<11>(), ContrastAwayNeon<12>()));
      }
      return n;
    }
  }
  return then_contrast<12>(
      run, ByteSaturationNeon<5>(), Held16<ByteBrightnessNeon<12>, LinearChannelsNeon<kFade50>>(),
      ByteSaturationNeon<7>(), ContrastOneStepTowardNeon(), ByteBrightnessNeon<11>());
}

size_t retro(const Run& run) { return retro_passes<schedule::kRetroInTwoPasses>(run); }

size_t sunshine(const Run& run) {
  return then_contrast<11>(run, ContrastNeon<true>(Contrast(11)), ByteTemperatureNeon<14>(),
                           OffsetsNeon<Gains(11, 12, 8).offsets()>());
}

size_t bluewash(const Run& run) {
  return run_blocks(run, Chain(ContrastNeon<true>(Contrast(12)), ByteSaturationNeon<7>(),
                               ByteTemperatureNeon<6>(), LinearChannelsNeon<kExposure11Gains>()));
}

size_t nostalgia(const Run& run) {
  return run_blocks(run, Chain(ByteBrightnessNeon<12>(), LinearChannelsNeon<kFade50>(),
                               LinearChannelsNeon<kExposure11>(), ByteSaturationNeon<7>(),
                               ByteTemperatureNeon<13>()));
}

size_t yellowglow(const Run& run) {
  // Faded colour to temperature to exposure in 16-bit lanes: neither the fade's values nor the
  // temperature's unclamped channels are narrowed and widened again.
  using Warm = Through16<LinearChannelsNeon<kFade50>, ByteTemperatureNeon<12>,
                         LinearChannelsNeon<kExposure13>>;
  return run_blocks(
      run, Chain(Warm(), ByteSaturationNeon<8>(), OffsetsNeon<Gains(13, 14, 9).offsets()>(),
                 ContrastNeon<true>(Contrast(13))));
}

auto downlight_rules() {
  return Chain(ContrastOneStepTowardNeon(), ByteSaturationNeon<7>(),
               LinearChannelsNeon<kGainsExposure13>());
}

size_t downlight_tail(const Run& run) { return run_blocks(run, downlight_rules()); }

size_t downlight_faded(const uint32_t* src, uint32_t* dst, size_t n, uint32_t* count,
                       uint32_t* pairs) {
  return auto_adjust::count_levels_after<true>(src, dst, n, count, pairs,
                                               LinearChannelsNeon<kFade50>());
}

size_t downlight_mapped(uint32_t* dst, size_t n, const uint32_t* gain) {
  return auto_adjust::map_gained(dst, dst, n, gain, downlight_rules());
}

}  // namespace pfx::neon

#endif
