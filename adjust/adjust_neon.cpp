// NEON kernels of the adjustments: the rules of adjust/rules_neon.h over a Run.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>

#include "adjust/kernels.h"
#include "adjust/rules_neon.h"
#include "frame/neon.h"

namespace pfx::neon {

// Returns how many pixels of the run it wrote; the other rules' kernels below follow the same
// contract.
size_t kernel(const Run& run, const Brightness& rule) {
  return run_blocks(run, BrightnessNeon(rule));
}

size_t kernel(const Run& run, const Contrast& rule) {
  // The true variant is tried first and the false one only if it does not fit; a rule neither fits
  // gets 0, so no pixel is written.
  if (ContrastNeon<true>::fits(rule)) return run_blocks(run, ContrastNeon<true>(rule));
  if (ContrastNeon<false>::fits(rule)) return run_blocks(run, ContrastNeon<false>(rule));
  return 0;
}

size_t kernel(const Run& run, const Saturation& rule) {
  return run_blocks(run, SaturationNeon(rule));
}

size_t kernel(const Run& run, const Temperature& rule) {
  return TemperatureNeon::fits(rule) ? run_blocks(run, TemperatureNeon(rule)) : 0;
}

size_t kernel(const Run& run, const Exposure& rule) { return run_blocks(run, ExposureNeon(rule)); }

size_t kernel(const Run& run, const Fade& rule) { return run_blocks(run, FadeNeon(rule)); }

size_t kernel(const Run& run, const Gains& rule) { return run_blocks(run, GainsNeon(rule)); }

// The channels are looked up as planes of up to 64 pixels, a loop per channel that is not
// the identity (channel selectors leave the others alone).
size_t kernel(const Run& run, const ChannelMap& map) {
  LookupTable tables[3];
  bool identity[3] = {true, true, true};
  const uint32_t* words[3] = {map.red, map.green, map.blue};
  for (int32_t k = 0; k < 3; ++k) {
    uint8_t bytes[256];
    for (int32_t c = 0; c < 256; ++c) {
      // Word k keeps its own channel's byte at bits 16 - 8k: red's at 16, green's at 8, blue's at
      // 0.
      bytes[c] = static_cast<uint8_t>(words[k][c] >> (16 - 8 * k));
      identity[k] = identity[k] && bytes[c] == c;
    }
    tables[k] = lookup_table(bytes);
  }
  constexpr size_t kChunk = 64;
  // Only whole blocks of 32 are done, e.g. n = 100 gives 96; the rest is left to the caller.
  const size_t n = run.n & ~size_t{31};
  alignas(16) uint8_t plane[3][kChunk];
  for (size_t i = 0; i < n;) {
    // Chunks of 64, then a tail that is a multiple of 32, so the 16-pixel loops always end exactly
    // (96 gives 64, then 32).
    const size_t m = n - i < kChunk ? n - i : kChunk;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(run.src + i);
    uint8_t* dst = reinterpret_cast<uint8_t*>(run.dst + i);
    for (size_t j = 0; j < m; j += 16) {
      const uint8x16x4_t px = vld4q_u8(src + 4 * j);
      // With little-endian words, lane 2 holds red, 1 green and 0 blue, hence the index 2 - c.
      for (int32_t c = 0; c < 3; ++c) vst1q_u8(plane[c] + j, px.val[2 - c]);
    }
    for (int32_t c = 0; c < 3; ++c) {
      if (!identity[c]) look_up(tables[c], plane[c], plane[c], m);
    }
    for (size_t j = 0; j < m; j += 16) {
      // The source is loaded again so that each pixel's alpha, lane 3, is written back unchanged.
      uint8x16x4_t px = vld4q_u8(src + 4 * j);
      for (int32_t c = 0; c < 3; ++c) px.val[2 - c] = vld1q_u8(plane[c] + j);
      vst4q_u8(dst + 4 * j, px);
    }
    i += m;
  }
  return n;
}

}  // namespace pfx::neon

#endif
