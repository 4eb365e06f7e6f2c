// The two vignette weights, the divided one (the vignette and the end of the vintage look) and
// the table-based one (the vignette preview, the vintage preview and the old-photo look), as the
// weighted loops of frame/weighted.h take them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/kernel.h"

namespace pfx {

// floor(2^24 / k^2), the rule of LUT_VIGNETTE, for any k (entries 0 and 1 are both 2^24). The
// table covers half-sizes up to 2047; larger images read the rule directly, so any size works.
constexpr int32_t vignette_factor(int64_t k) {
  return k <= 1 ? int32_t{1} << 24 : static_cast<int32_t>((int64_t{1} << 24) / (k * k));
}

// LUT_VIGNETTE[k] where the table has it, the same rule beyond.
int32_t vignette_entry(int64_t k);

// A fall-off weight = max(0, full - term(dx) - term(dy)) >> 8 around (width >> 1, height >> 1),
// made in unsigned 32-bit words: wherever a factor is non-zero it is small enough for its term
// to fit them exactly (each class says why), and a zero factor makes the term 0 whatever the
// wrapped square. Each row has its base, full - term(dy); the loops subtract the column term.
class FallOff {
 public:
  // Base of row y.
  uint32_t row(int32_t y) const { return full_ - term(y, hh_, ky_); }

  // Weight of column x in a row with the given base.
  uint32_t weight(uint32_t base, int32_t x) const {
    const uint32_t t = term(x, hw_, kx_);
    return base > t ? (base - t) >> 8 : 0;
  }

  int32_t hw() const { return hw_; }
  uint32_t kx() const { return kx_; }

 protected:
  FallOff(int32_t width, int32_t height, uint32_t full, uint32_t kx, uint32_t ky, uint32_t times,
          int32_t shift)
      : hw_(width >> 1),
        hh_(height >> 1),
        full_(full),
        kx_(kx),
        ky_(ky),
        times_(times),
        shift_(shift) {}

  // (k * times * d^2) >> shift for d = at - centre.
  uint32_t term(int32_t at, int32_t centre, uint32_t k) const {
    const uint32_t d = static_cast<uint32_t>(at) - static_cast<uint32_t>(centre);
    return (k * (times_ * d * d)) >> shift_;
  }

  int32_t hw_, hh_;
  uint32_t full_, kx_, ky_, times_;
  int32_t shift_;
};

// Weight 1 - (7/16)(dx/hw)^2 - (7/16)(dy/hh)^2, full scale 2^20: kx = 2^28 / hw^2 and
// (kx * 7 dx^2) >> 4 per side. The factors need both half-sizes to be at least 1; the caller
// sees to that. A factor is non-zero only for half-sizes up to 16384, and then kx dx^2 is at
// most 2^28, so 7 kx dx^2 fits 32 bits.
class DividedVignette : public FallOff {
 public:
  DividedVignette(int32_t width, int32_t height)
      : FallOff(width, height, uint32_t{1} << 28, factor(width >> 1), factor(height >> 1), 7, 4) {}

  // Full scale at every pixel (zero factors), for an image without a border to fall off toward:
  // a loop then needs no test of its own for that case.
  static DividedVignette full_scale() { return DividedVignette(); }

  // Each colour channel times weight / 2^20.
  static constexpr int32_t kShift = 20;

 private:
  DividedVignette() : FallOff(2, 2, uint32_t{1} << 28, 0, 0, 7, 4) {}

  static uint32_t factor(int32_t half) {
    return static_cast<uint32_t>((int64_t{1} << 28) / (int64_t{half} * half));
  }
};

// Fall-off about 1 - (dx/hw)^2 / 2 - (dy/hh)^2 / 2, full scale 2^22, where the half-sizes are
// rounded up to a multiple of 8 to pick the factor: k = LUT_VIGNETTE[(hw + 7) >> 3] and
// (dx^2 k) >> 1 per side. With m = (hw + 7) >> 3, k <= 2^24 / m^2 and dx <= 8m, so dx^2 k is
// at most 2^30 while k is non-zero.
class PreviewVignette : public FallOff {
 public:
  PreviewVignette(int32_t width, int32_t height)
      : FallOff(width, height, uint32_t{1} << 30, factor(width >> 1), factor(height >> 1), 1, 1) {}

  static constexpr int32_t kShift = 22;

 private:
  static uint32_t factor(int32_t half) {
    return static_cast<uint32_t>(vignette_entry((int64_t{half} + 7) >> 3));
  }
};

// AVX2 kernels of the vignettes and the old photo (looks/vignette_avx2.cpp), from the row's first
// column relative to the centre, the factor times its multiplier (7 kx, or kx for the preview) and
// the row's base.
namespace avx2 {
PFX_AVX2_KERNEL(size_t vignette(const Run&, uint32_t, int32_t, uint32_t))
PFX_AVX2_KERNEL(size_t vignette_preview(const Run&, uint32_t, int32_t, uint32_t))
PFX_AVX2_KERNEL(size_t oldphoto(const Run&, uint32_t, int32_t, uint32_t))
}  // namespace avx2

}  // namespace pfx
