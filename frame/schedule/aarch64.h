// The schedule of AArch64, whose baseline has NEON: its kernels always run, and only the pixels
// they leave (the tail of a run) go through the scalar code. Names and meanings as in
// frame/schedule/x86_64.h.
#pragma once

namespace pfx::schedule {

inline bool channel_tables() { return true; }

// Fused, through the vintage kernel's table instructions.
constexpr bool kVintageInPasses = false;

constexpr bool kPopArtPreviewDivides = false;

// The HSV conversion in selects: the NEON kernels do the bulk (frame/hsv.h).
constexpr bool kHsvBranches = false;

// The NEON kernel works the levels out; the few pixels it leaves are not worth a table.
constexpr bool kLevelsFromTable = false;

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

// Downlight fused where no vector kernel runs (looks/preset_chains.cpp): only the portable path
// here, as on armv7.
constexpr bool kDownlightFused = true;

}  // namespace pfx::schedule
