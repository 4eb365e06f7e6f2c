// The schedule of AArch64, whose baseline has NEON: its kernels always run, and only the pixels
// they leave (the tail of a run) go through the scalar code. Names and meanings as in
// frame/schedule/x86_64.h.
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

inline bool channel_tables() { return true; }

// Fused, through the vintage kernel's table instructions.
constexpr bool kVintageInPasses = false;

constexpr bool kPopArtPreviewDivides = false;

// The HSV conversion in selects: the NEON kernels do the bulk (frame/hsv.h).
constexpr bool kHsvBranches = false;

// The NEON kernel works the levels out; the few pixels it leaves are not worth a table.
constexpr bool kLevelsFromTable = false;

// Auto adjust's plain mapping through the gains alone (auto/auto_adjust.cpp): the byte test of
// the pairs pays only with the ARM cores' byte lanes.
constexpr bool kGainPairs = false;

// Auto adjust's gain table: runs of one quotient from 4 entries are found by a division and
// filled, rather than stepped through at 4 to 10 instructions an entry (from 32: auto adjust
// 14.46 -> 14.06 instructions a pixel; 8 -> 4 once the runs after the first long one are all
// divided for: 10.52 -> 10.46).
constexpr int32_t kLongGainRun = 4;

// The blur's working copies of a selection (blur/workspace.cpp): the source and the mask sampled
// in one loop, or one after the other. Here GCC vectorises the one loop with each lane's address
// in a register of its own, more than the core has (blur-init partial on AArch64 1.295 -> 1.333
// instructions a pixel), and the working image is small beside the caches.
constexpr bool kWorkingCopiesTogether = false;

// The preset chains' runs of per-channel rules (looks/preset_chains.cpp): worked out; the NEON
// kernels do all but a row's last few pixels, for which tables made per call would not pay.
constexpr bool kChainChannelTables = false;

// The weighted loops (frame/weighted.h) count the column in 32 bits beside the 64-bit index: the
// vectorised scalar loop then holds four columns to a register instead of narrowing indices.
constexpr bool kWeightedColumnCounter = true;

constexpr bool kSharpenInBytes = false;

// Brightness and temperature (adjust/ycbcr_tables.h): worked out; the NEON kernels leave too few
// pixels for tables made per call to pay.
constexpr bool kChromaTables = false;

// The NEON kernels of brightness and temperature (frame/neon.h): sixteen pixels a step, which the
// thirty-two registers hold; the load, store and the moves around them serve twice the pixels
// (5.13 -> 4.76 instructions a pixel).
constexpr bool kSixteenPixelBlocks = true;

// The blurs in 16-bit halves: the NEON kernels do the bulk.
constexpr bool kBlurInHalves = false;
constexpr bool kUpscaleInHalves = false;

// Its 64-bit addresses do not fit the 32-bit lanes: the NEON kernels' reads by lane go through
// the core registers.
constexpr bool kLaneAddresses = false;

// Masked runs of per-channel rules (contrast): worked out; the NEON kernels leave only the last
// few pixels of each row.
inline bool masked_channel_tables() { return false; }

// The preset chains' YCbCr sums in 16-bit lanes (adjust/chain_rules_neon.h): multiplies by
// immediate, which GCC keeps in registers; by lane it reads the constants back from the kernel
// object lane by lane every block (yellow glow 15.38 -> 14.13 instructions a pixel).
constexpr bool kChainSumsByImmediate = true;

// A preset chain's last contrast (retro, sunshine) by its table in sixteen q registers, in a pass
// of its own over the run the rest of the chain has just written (looks/preset_chains_neon.cpp),
// rather than by its arithmetic in the chain: seven instructions a channel of sixteen pixels
// (retro 23.3 -> 20.3, sunshine 11.6 -> 9.7 instructions a pixel); the table's registers inside
// the chain spill (retro 24.6).
constexpr bool kChainContrastTable = true;

// Retro in two passes (looks/preset_chains_neon.cpp): the saturations and the first brightness,
// then the first contrast and the last by their tables around the second brightness, sixteen
// pixels a step: the contrasts' arithmetic and the second brightness's constants no longer
// crowd the first pass's registers.
constexpr bool kRetroInTwoPasses = true;

// Downlight fused where no vector kernel runs (looks/preset_chains.cpp): only the portable path
// here, as on armv7.
constexpr bool kDownlightFused = true;

// Only the scalar chains of armv7 read it (frame/schedule/armv7.h).
constexpr bool kChainSumsInHalves = false;

// Only 32-bit ARM's scalar retro reads it (frame/schedule/armv7.h).
constexpr bool kRetroByHand = false;

// Only 32-bit ARM's scalar nostalgia reads it (frame/schedule/armv7.h).
constexpr bool kNostalgiaByHand = false;

// Downlight on a NEON core in the same two passes (looks/preset_chains.cpp), the faded colour
// and the levels in one NEON loop, auto adjust's mapping and the rules after it in another: no
// store, reload and unpacking between them (28.29 -> 24.28 instructions a pixel; 24.14 with the
// mapping through the table's words).
constexpr bool kDownlightFusedNeon = true;

// The NEON kernels' constants made once before their loops and kept in registers, of which there
// are thirty-two (frame/hsv_neon.h, held): GCC would load or make them again in every block.
constexpr bool kNeonConstantsHeld = true;
// Soft glow's NEON loop in two copies, with the mask and without, so that its blocks do not test
// it (19.67 -> 19.30 instructions a pixel).
constexpr bool kNeonLoopsPerMask = true;
}  // namespace pfx::schedule
