// The schedule of x86-64. The hot loops are compiled for the baseline, AVX2 and AVX-512
// (frame/dispatch.h), so a rule of plain integer arithmetic runs in wide vectors, where a rule
// that reads a table per pixel vectorises only as gathers, which are slower than the arithmetic.
// The exception is a CPU that permutes bytes across a whole 64-byte register (AVX-512 VBMI):
// there a 256-entry byte table sits in four registers and sixteen pixels are looked up at once
// (frame/channel_map.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pfx::schedule {

// The compiled masked loops (frame/frame.h's map_selected_pixels) in pieces of this many pixels,
// the cache lines of each piece asked for while the one before it is worked; 0 runs them in one
// piece. Against a whole image the partial variants read a third stream, the mask, in short
// runs, one per row of the region, which the hardware prefetchers follow late: brightness
// partial at 12 MP 5.0-5.2 -> 4.6-4.9 ms, 1.38-1.47x -> 1.28-1.37x its full variant (medians of
// calls interleaved with the build before).
constexpr size_t kMaskedRunStep = 256;

// The partial variants' regions in spans by their mask (frame/spans.h): long selected runs
// through the full variant's kernel, long unselected runs and everything around the region in
// one copy each, the mask read per pixel only between them. Against the region's rows with the
// mask read for every pixel and the columns beside it copied row by row, brightness partial
// at 12 MP went from 1.35-1.90x to 1.17-1.58x its full variant and contrast from 1.30-1.68x to
// 1.26-1.61x (alternating runs under a load of 3 to 8).
constexpr bool kSelectionSpans = true;

// True on the AVX-512 path of a CPU with byte permutes (frame/channel_map.cpp).
bool byte_permutes();

// Rules on each channel alone (contrast, exposure, the channel gains, the level curves): the
// pixels no vector kernel has done go through the rule's per-call channel tables (true) or
// through its arithmetic (false).
inline bool channel_tables() { return byte_permutes(); }

// The vintage look: its passes one after another over the image (true), or fused into one pass
// per pixel. Here brightness and the vignette vectorise and the table passes permute bytes, and
// four passes, each of them vectorised, beat one pass of table reads per pixel.
constexpr bool kVintageInPasses = true;

// The pop-art preview's HSV conversion: its reciprocals divided out (true) or read from the
// tables (false); the gathers of the table reads are the faster here.
constexpr bool kPopArtPreviewDivides = false;

// The HSV conversion in selects, which vectorise (frame/hsv.h).
constexpr bool kHsvBranches = false;

// Auto adjust's histogram: each pixel's lightness level read from a per-call byte table of every
// luma (true) or worked out from the luma (false). Here the level's arithmetic vectorises.
constexpr bool kLevelsFromTable = false;

// Auto adjust's plain mapping through the gains alone (auto/auto_adjust.cpp): the byte test of
// the pairs pays only with the ARM cores' byte lanes.
constexpr bool kGainPairs = false;

// Auto adjust's gain table (auto/auto_adjust.cpp): a run of one quotient at least this long is
// found by one division and filled; shorter ones are stepped through. The divider is fast here.
constexpr int32_t kLongGainRun = 32;

// The blur's working copies of a selection (blur/workspace.cpp): the source and the mask sampled
// in one loop, whose two streams' misses overlap (blur-init partial at 12 MP 0.088-0.096 ->
// 0.071-0.076 ms against 0.06 ms for the whole image, alternating runs), or one after the other.
constexpr bool kWorkingCopiesTogether = true;

// The preset chains' runs of per-channel rules (looks/preset_chains.cpp): worked out; the AVX2
// and AVX-512 kernels (looks/preset_x86.h) do the work, and the compiled copies vectorise the
// arithmetic where a table read per lane would be a gather.
constexpr bool kChainChannelTables = false;

// The weighted loops (frame/weighted.h) count the column in 32 bits beside the index (true) or
// work it out from the index (false): the first vectorises better where the compiler vectorises
// the scalar loop (AArch64), the second leaves ARMv7's registers free for the rule.
constexpr bool kWeightedColumnCounter = false;

// Sharpen's rule per channel (false) or on the four bytes of a word (true, frame/byte_lanes.h,
// where the core has byte-lane instructions in its scalar registers); here the per-channel loop
// vectorises.
constexpr bool kSharpenInBytes = false;

// Brightness and temperature, alone and in the preset chains: their chroma terms worked out
// (true: read from two tables made per call, adjust/ycbcr_tables.h); the compiled copies
// vectorise the arithmetic.
constexpr bool kChromaTables = false;

// No NEON kernels here.
constexpr bool kSixteenPixelBlocks = false;

// The blurs in 16-bit halves: the AVX2 kernel of the Gaussian's lines (blur/gaussian_avx2.cpp,
// also on the AVX-512 paths) and the vectorised loops are faster.
constexpr bool kBlurInHalves = false;
constexpr bool kUpscaleInHalves = false;

// No NEON kernels here.
constexpr bool kLaneAddresses = false;

// Masked runs of per-channel rules (contrast, exposure): their tables (true) or their arithmetic
// (false). With byte permutes sixteen pixels are looked up at once and the mask picks them in
// a register; elsewhere the compiled copies vectorise the arithmetic and the mask's select.
inline bool masked_channel_tables() { return byte_permutes(); }

// Only the NEON kernels read it (frame/schedule/armv7.h, aarch64.h).
constexpr bool kChainSumsByImmediate = false;

// Only the NEON kernels read it (frame/schedule/armv7.h, aarch64.h).
constexpr bool kChainContrastTable = false;

// Only the NEON kernels read it (frame/schedule/armv7.h, aarch64.h).
constexpr bool kRetroInTwoPasses = false;

// Downlight fused where no vector kernel runs (looks/preset_chains.cpp): only the portable path
// here, as on armv7.
constexpr bool kDownlightFused = true;

// Only the scalar chains of armv7 read it (frame/schedule/armv7.h).
constexpr bool kChainSumsInHalves = false;

// Only 32-bit ARM's scalar retro reads it (frame/schedule/armv7.h).
constexpr bool kRetroByHand = false;

// Only 32-bit ARM's scalar nostalgia reads it (frame/schedule/armv7.h).
constexpr bool kNostalgiaByHand = false;

// No NEON kernels here: downlight's NEON passes are never taken.
constexpr bool kDownlightFusedNeon = false;

// The x86-64 kernels of the chains and adjustments (frame/x86_lanes.h, looks/preset_avx512.cpp)
// two blocks at a time, each rule on one block and then the other: a block's rules are one long
// chain of dependent instructions, whose waits the other block's fill. Retro at 12 MP on the
// VBMI path, alternating runs: 10.5 -> 8.4 ms of CPU (3.4x -> 2.6x memcpy) for the same
// instructions a pixel. Only the x86-64 kernels read it.
constexpr bool kChainBlocksInPairs = true;

// The VBMI kernels of the chains (looks/preset_avx512.cpp) three blocks at a time, where their
// tables leave registers for a third: retro at 12 MP 9.3-9.6 -> 8.7-8.9 ms of CPU against two
// (alternating runs; 2.9-3.1x -> 2.6-3.0x memcpy). The AVX2 kernels have half the registers and
// stay at two. Only the x86-64 kernels read it.
constexpr bool kPermutedBlocksInThrees = true;

}  // namespace pfx::schedule
