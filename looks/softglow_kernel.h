// The NEON kernel of soft glow (looks/softglow_neon.cpp); in other builds a stub that leaves
// every pixel to the portable loop (frame/kernel.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/kernel.h"

namespace pfx::neon {

// Soft glow at the given level (0..100) of columns begin, begin + 1, ... of a row whose columns
// begin - 1 .. end all lie in the image, from the source rows above, at and below it; with a
// mask, only where its byte is exactly 1 (out keeps the source elsewhere). Returns how many
// columns it did, from begin.
PFX_NEON_KERNEL(size_t glow_kernel(const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*,
                                   const uint8_t*, size_t, size_t, int32_t))

// The same for a whole row, columns 0 .. width - 1 (width at least 24), of which the first and
// the last, on the image's sides, are not blurred.
PFX_NEON_KERNEL(size_t glow_whole_row_kernel(const uint32_t*, const uint32_t*, const uint32_t*,
                                             uint32_t*, const uint8_t*, size_t, int32_t))

// The same for rows whole rows from row on, each read from the source image itself (row - width
// and row + width are the rows above and below), out and mask stepping by width too. Returns how
// many rows it did.
PFX_NEON_KERNEL(size_t glow_whole_rows_kernel(const uint32_t*, uint32_t*, const uint8_t*, size_t,
                                              size_t, int32_t))

// The same for a row whose pixels are not blurred (the image's first and last): columns
// begin .. end - 1 of row glowed as they are.
PFX_NEON_KERNEL(size_t glow_row_kernel(const uint32_t*, uint32_t*, const uint8_t*, size_t, size_t,
                                       int32_t))

}  // namespace pfx::neon
