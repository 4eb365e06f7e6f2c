// The schedule of WebAssembly with SIMD128, built by clang: its vectoriser works on the plain
// loops, and SIMD128 has no gathers, so a loop that reads a table per pixel stays scalar. Names
// and meanings as in frame/schedule/x86_64.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pfx::schedule {

// The compiled masked loops in pieces whose cache lines are asked for ahead (frame/frame.h); 0
// runs them in one piece. Measured on x86-64 only, so no pieces here.
constexpr size_t kMaskedRunStep = 0;

// The partial variants' regions row by row with the mask read for every pixel (false), or in
// spans by their mask (frame/spans.h). Measured on x86-64 only.
constexpr bool kSelectionSpans = false;

// As on the scalar targets.
inline bool channel_tables() { return true; }

constexpr bool kVintageInPasses = false;

// Divided out, the preview's loop vectorises, which makes it almost twice as fast.
constexpr bool kPopArtPreviewDivides = true;

// The HSV conversion in selects, which vectorise (frame/hsv.h).
constexpr bool kHsvBranches = false;

// The level's arithmetic vectorises in SIMD128.
constexpr bool kLevelsFromTable = false;

// Auto adjust's plain mapping through the gains alone (auto/auto_adjust.cpp): the byte test of
// the pairs pays only with the ARM cores' byte lanes.
constexpr bool kGainPairs = false;

// Auto adjust's gain table: runs of one quotient from this length are found by a division.
constexpr int32_t kLongGainRun = 32;

// The blur's working copies of a selection (blur/workspace.cpp): the source and the mask sampled
// in one loop, or one after the other. Only measured to pay on x86-64.
constexpr bool kWorkingCopiesTogether = false;

// The preset chains' runs of per-channel rules (looks/preset_chains.cpp): worked out, since the
// chain's loop vectorises the arithmetic and a table read per lane would not.
constexpr bool kChainChannelTables = false;

constexpr bool kWeightedColumnCounter = false;

constexpr bool kSharpenInBytes = false;

// Brightness and temperature (adjust/ycbcr_tables.h): worked out, which vectorises.
constexpr bool kChromaTables = false;

// No NEON kernels here.
constexpr bool kSixteenPixelBlocks = false;

// The blurs in 16-bit halves: the vectorised loops are faster.
constexpr bool kBlurInHalves = false;
constexpr bool kUpscaleInHalves = false;

// No NEON kernels here.
constexpr bool kLaneAddresses = false;

// Masked runs of per-channel rules (contrast): worked out, which vectorises.
inline bool masked_channel_tables() { return false; }

// Only the NEON kernels read it (frame/schedule/armv7.h, aarch64.h).
constexpr bool kChainSumsByImmediate = false;

// Only the NEON kernels read it (frame/schedule/armv7.h, aarch64.h).
constexpr bool kChainContrastTable = false;

// Only the NEON kernels read it (frame/schedule/armv7.h, aarch64.h).
constexpr bool kRetroInTwoPasses = false;

// Downlight in its five passes (looks/preset_chains.cpp): the compiler vectorises the per-pixel
// passes, not the fused loops, whose table reads are scattered.
constexpr bool kDownlightFused = false;

// Only the scalar chains of armv7 read it (frame/schedule/armv7.h).
constexpr bool kChainSumsInHalves = false;

// Only 32-bit ARM's scalar retro reads it (frame/schedule/armv7.h).
constexpr bool kRetroByHand = false;

// Only 32-bit ARM's scalar nostalgia reads it (frame/schedule/armv7.h).
constexpr bool kNostalgiaByHand = false;

// No NEON kernels here: downlight's NEON passes are never taken.
constexpr bool kDownlightFusedNeon = false;

}  // namespace pfx::schedule
