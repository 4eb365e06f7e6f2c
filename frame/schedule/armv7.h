// The schedule of 32-bit ARM. One library serves cores with and without NEON: its kernels do the
// bulk of the work where the core has the unit (frame/simd_path.cpp), and what they leave, and
// everything on a core without it, runs as 32-bit scalar code. Names and meanings as in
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

// Scalar code: three table reads a pixel are fewer instructions than a rule's multiplies and
// clamps; the NEON kernels work the rule out themselves.
inline bool channel_tables() { return true; }

// Fused: one pass of table reads, brightness and the weight per pixel (with NEON, the vintage
// kernel's table instructions) beats four passes over the image.
constexpr bool kVintageInPasses = false;

constexpr bool kPopArtPreviewDivides = false;

// The HSV conversion in branches (frame/hsv.h) where the loops run as scalar code: a jump on the
// largest channel and on the sector works out only what each pixel needs (hue 113 -> 68
// instructions a pixel, pop-art preview 98 -> 44, soft glow with its two-pass scalar blur
// 202 -> 80). The loops' NEON copies keep the selects, which they vectorise.
constexpr bool kHsvBranches = true;

// Scalar code: one load of a luma's level beats a long multiply and four more steps (the NEON
// kernel works the levels out in vectors).
constexpr bool kLevelsFromTable = true;

// Auto adjust's plain mapping through a table of pairs (auto/auto_adjust.cpp): the gain and its
// channel limit in each byte, so that one saturating byte subtraction tests the three channels
// and the strongest is found only for the pixels that pass (the core's byte lanes, ARMv6 on):
// the mapping 30 -> 25 instructions a pixel, auto adjust 42.5 -> 38.5; downlight's fused mapping
// (looks/preset_chains.cpp) takes the pairs too, 76.3 -> 74.4.
constexpr bool kGainPairs = true;

// Auto adjust's gain table: runs of one quotient from 4 entries are found by a division (a double
// division without a divider) and filled (from 32: 31.4 -> 31.0 instructions a pixel without
// NEON, 13.79 -> 13.57 with; 8 -> 4 once the runs after the first long one are all divided for:
// 29.12 -> 29.09, 9.62 -> 9.58).
constexpr int32_t kLongGainRun = 4;

// The blur's working copies of a selection (blur/workspace.cpp): the source and the mask sampled
// in one loop, or one after the other. Only measured to pay on x86-64.
constexpr bool kWorkingCopiesTogether = false;

// The preset chains' runs of per-channel rules (looks/preset_chains.cpp): three tables made per
// call, three loads a pixel in place of the rules' multiplies, divisions and clamps, which the
// scalar code of a core without NEON pays in full (retro 198 -> 121 instructions a pixel). With
// kChromaTables, a brightness or temperature and the run after it are one rule whose tables take
// its channels unclamped, its chroma terms one word a byte (looks/channel_tables.h): retro
// 107 -> 97, nostalgia 78 -> 71, yellow glow 65 -> 57.
constexpr bool kChainChannelTables = true;

// The weighted loops work the column out from the index: a counter of its own takes a register
// the rules need (old photo partial 17.7 -> 19.1 instructions a pixel).
constexpr bool kWeightedColumnCounter = false;

// Sharpen's rule on the four bytes of a word with the core's 32-bit SIMD (frame/byte_lanes.h):
// 25 scalar instructions a pixel become about 8.
constexpr bool kSharpenInBytes = true;

// Brightness and temperature, alone and in the preset chains (adjust/ycbcr_tables.h): their chroma
// terms read from two tables made per call, which spares the scalar loop five multiplies and the
// constants it cannot keep in registers.
constexpr bool kChromaTables = true;

// The NEON kernels of brightness and temperature (frame/neon.h): eight pixels a step; with
// sixteen, their working values overflow the sixteen q registers (4.4 -> 5.3 instructions a pixel).
constexpr bool kSixteenPixelBlocks = false;

// The blurs' working images in 16-bit halves (blur/gaussian.cpp, composite.cpp, tiltshift.cpp):
// red and blue share a word, so one multiply-accumulate serves two channels, for the scalar code
// of a core without NEON (the NEON kernels do the bulk where the core has them). The Gaussian
// 545 -> 134 instructions a working sample, the upscaling 71.6 -> 23.6 a pixel: blur preview
// 207.9 -> 57.1, tilt-shift preview 196.8 -> 61.1.
constexpr bool kBlurInHalves = true;
constexpr bool kUpscaleInHalves = true;

// The NEON kernels' reads by lane (warp/sampling_neon.h): their addresses formed in the vector
// and each lane's read straight into the lane, where the index would otherwise be moved out,
// added to the table's address and the entry moved back (twirl 51.6 -> 49.8 instructions a
// pixel, sphericity 48.4 -> 47.7).
constexpr bool kLaneAddresses = true;

// Masked runs of per-channel rules (contrast): the selected pixels read the rule's tables made
// per call, as the full variants do, where the scalar loop works out each channel's multiplies
// and clamps (contrast partial 22.5 -> 8.2 instructions a pixel).
inline bool masked_channel_tables() { return true; }

// The preset chains' YCbCr sums in 16-bit lanes (adjust/chain_rules_neon.h): multiplies by
// lane of a d register of four constants; by immediate GCC rematerialises each constant every
// block (yellow glow 14.60 -> 16.47 instructions a pixel).
constexpr bool kChainSumsByImmediate = false;

// The preset chains' last contrast by its arithmetic in the chain: 32-bit ARM's table reads take 32
// entries at most, eight reads a channel (frame/neon.h's look_up).
constexpr bool kChainContrastTable = false;

// Retro in two passes on a NEON core (looks/preset_chains_neon.cpp): the saturations and the
// first brightness, then the contrasts and the second brightness by their arithmetic; each pass's
// constants then stay in registers more often than the seven rules' do in one.
constexpr bool kRetroInTwoPasses = true;

// Downlight on a core without NEON (looks/preset_chains.cpp): the faded pass counting the levels
// as it writes, then auto adjust's mapping with the four rules after it, two passes in place of
// five, each handing its channels on in registers (94.0 -> 79.3 instructions a pixel).
constexpr bool kDownlightFused = true;

// Retro on a core without NEON (looks/preset_chains.cpp): its multiplies on 16-bit halves of
// words (adjust/halves.h), two constants to a register, the first saturation's channels in top
// halves that the next sums multiply without a shift: 97.1 -> 81.1 instructions a pixel; its loop
// by pointer to the run's end (frame/frame.h), which keeps the source pointer off the stack: 78.1.
constexpr bool kChainSumsInHalves = true;

// Retro's full run on this core without NEON by a loop written by hand (looks/retro_by_hand.h):
// the same rule with a fixed plan of the registers, the tables all within one base register's
// reach and the conversion's weights held: 78.1 -> 70.1 instructions a pixel; blue and red paired
// through both conversions, seven weight words held and eight pixels a turn: 59.5.
constexpr bool kRetroByHand = true;

// Nostalgia's full run on this core without NEON by a loop written by hand
// (looks/nostalgia_by_hand.h): blue and red in halves of one word through both conversions, the
// weights held, the tables within one base register's reach and the closing clamps read from a
// table, two pixels a turn: 70.1 -> 51.6 instructions a pixel.
constexpr bool kNostalgiaByHand = true;

// Downlight on a NEON core in the same two passes (looks/preset_chains.cpp), the faded colour
// and the levels in one NEON loop, auto adjust's mapping and the rules after it in another: no
// store, reload and unpacking between them (27.99 -> 24.91 instructions a pixel; 23.31 with the
// mapping through the table's words).
constexpr bool kDownlightFusedNeon = true;

// The NEON kernels' constants left to GCC, which makes them again where they are used: held in
// the sixteen q registers they would push the kernels' values onto the stack.
constexpr bool kNeonConstantsHeld = false;
// Soft glow's NEON loop tests the mask in each block: in two copies GCC allocates the sixteen q
// registers worse (20.52 -> 21.38 instructions a pixel).
constexpr bool kNeonLoopsPerMask = false;
}  // namespace pfx::schedule
