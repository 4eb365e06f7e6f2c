// The NEON, AVX2 and AVX-512 kernels of the looks (looks/*_neon.cpp, *_avx2.cpp, *_avx512.cpp);
// in other builds, stubs that leave every pixel to the portable rule (frame/kernel.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/kernel.h"
#include "looks/vignette.h"
#include "looks/vintage.h"

namespace pfx::neon {

// The fused preset chains, all passes of retro, sunshine, bluewash, nostalgia and yellow glow and
// the passes after auto adjust of downlight.
PFX_NEON_KERNEL(size_t retro(const Run&))
PFX_NEON_KERNEL(size_t sunshine(const Run&))
PFX_NEON_KERNEL(size_t bluewash(const Run&))
PFX_NEON_KERNEL(size_t nostalgia(const Run&))
PFX_NEON_KERNEL(size_t yellowglow(const Run&))
PFX_NEON_KERNEL(size_t downlight_tail(const Run&))
// Downlight's two passes around auto adjust's table (the count done returned): the faded colour
// into dst counting the levels of what it writes (count, with kLightnessLevels^2 words of scratch
// in pairs), on whole blocks of eight; and auto adjust's mapping of every pixel of dst in place
// through the table's words (build_gain_words), with the rules after it.
PFX_NEON_KERNEL(size_t downlight_faded(const uint32_t*, uint32_t*, size_t, uint32_t*, uint32_t*))
PFX_NEON_KERNEL(size_t downlight_mapped(uint32_t*, size_t, const uint32_t*))

PFX_NEON_KERNEL(size_t sepia(const Run&))

// Greyscale with the rule's gain (0 .. 255 << 16).
PFX_NEON_KERNEL(size_t greyscale(const Run&, uint32_t))

// Levels within 0 <= low < high <= 255 on the channels a selector picks: input levels
// (scale (c - low)) >> 10 or output levels ((scale c) >> 10) + low, for scales below 2^15.
PFX_NEON_KERNEL(size_t levels(const Run&, int32_t, bool, int32_t, int32_t))

// The weighted looks on a run of one row, from the column it starts at and the row's base of
// the fall-off (frame/weighted.h): the two vignettes, the old photo (its curves, then the
// table-based weight) and the vintage look (its folded curves, brightness, the divided weight).
PFX_NEON_KERNEL(size_t vignette(const Run&, const DividedVignette&, int32_t, uint32_t))
PFX_NEON_KERNEL(size_t vignette_preview(const Run&, const PreviewVignette&, int32_t, uint32_t))
PFX_NEON_KERNEL(size_t oldphoto(const Run&, const PreviewVignette&, int32_t, uint32_t))
PFX_NEON_KERNEL(size_t vintage(const Run&, const VintageLook&, int32_t, uint32_t))

// The old photo with a texture (the texture's words beside the run's) toned in the given hue;
// with a mask, the pixels not selected keep what the destination held.
PFX_NEON_KERNEL(size_t oldphoto_texture(const Run&, const uint32_t*, int32_t))

}  // namespace pfx::neon

// The AVX2 kernels of the fused preset chains (looks/preset_avx2.cpp).
namespace pfx::avx2 {

PFX_AVX2_KERNEL(size_t retro(const Run&))
PFX_AVX2_KERNEL(size_t sunshine(const Run&))
PFX_AVX2_KERNEL(size_t bluewash(const Run&))
PFX_AVX2_KERNEL(size_t nostalgia(const Run&))
PFX_AVX2_KERNEL(size_t yellowglow(const Run&))
PFX_AVX2_KERNEL(size_t downlight_tail(const Run&))

}  // namespace pfx::avx2

// The same in AVX-512 (looks/preset_avx512.cpp).
namespace pfx::avx512 {

PFX_AVX512_KERNEL(size_t retro(const Run&))
PFX_AVX512_KERNEL(size_t sunshine(const Run&))
PFX_AVX512_KERNEL(size_t bluewash(const Run&))
PFX_AVX512_KERNEL(size_t nostalgia(const Run&))
PFX_AVX512_KERNEL(size_t yellowglow(const Run&))
PFX_AVX512_KERNEL(size_t downlight_tail(const Run&))

}  // namespace pfx::avx512

// The same for CPUs with byte permutes (AVX-512 VBMI; looks/preset_avx512.cpp).
namespace pfx::vbmi {

PFX_AVX512_KERNEL(size_t retro(const Run&))
PFX_AVX512_KERNEL(size_t sunshine(const Run&))
PFX_AVX512_KERNEL(size_t bluewash(const Run&))
PFX_AVX512_KERNEL(size_t nostalgia(const Run&))
PFX_AVX512_KERNEL(size_t yellowglow(const Run&))
PFX_AVX512_KERNEL(size_t downlight_tail(const Run&))

}  // namespace pfx::vbmi
