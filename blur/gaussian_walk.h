// How the Gaussian's vector kernels (blur/gaussian_neon.cpp, gaussian_avx2.cpp) walk the taps of
// a line: the passes make the active taps a run of consecutive taps at one stride (1 along a
// padded row, the width down the planes), so each stream is read by one pointer stepping through
// the taps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blur/gaussian.h"

namespace pfx {

// Fills the kernel's walk (its fields inside, present, v, stride and count; present null where
// every tap is present, as in the vertical pass) and returns the first active tap, or -1 where
// no tap is active or the taps are not such a run: the kernel then leaves the line to the loop.
// A template, so that each kernel's copy is compiled with its own instructions and named with
// its own types.
template <class Walk>
inline int32_t walk_taps(const Taps& taps, Walk& w) {
  int32_t first = -1, count = 0;
  for (int32_t i = 0; i < kTaps; ++i) {
    if (taps.active[i] == 0) continue;
    if (first < 0) first = i;
    if (i != first + count) return -1;
    ++count;
  }
  if (count == 0) return -1;
  w.inside = taps.inside[first];
  w.stride = count > 1 ? taps.inside[first + 1] - taps.inside[first] : 0;
  const bool flat = taps.present[first] == taps.present[first + count - 1];
  w.present = flat ? nullptr : taps.present[first];
  for (int32_t c = 0; c < 3; ++c) w.v[c] = taps.v[c][first];
  w.count = count;
  for (int32_t a = 0; a < count; ++a) {
    const ptrdiff_t at = a * w.stride;
    const bool strided =
        taps.inside[first + a] == w.inside + at && taps.v[0][first + a] == w.v[0] + at &&
        taps.v[1][first + a] == w.v[1] + at && taps.v[2][first + a] == w.v[2] + at &&
        (flat ? taps.present[first + a] == taps.present[first]
              : taps.present[first + a] == w.present + at);
    if (!strided) return -1;
  }
  return first;
}

}  // namespace pfx
