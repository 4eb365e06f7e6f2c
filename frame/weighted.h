// The loops of rules that take a weight from the pixel's position: the vignettes, and the looks
// that end in one (vintage, old photo).
//
// The weight comes from a Weights object: row(y) gives the base of row y, and weight(base, x)
// the weight of column x in a row with that base, so a row pays for its own part once and each
// pixel only for its column's. The rule is a callable uint32_t(uint32_t pixel, uint32_t weight).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "frame/kernel.h"
#include "frame/schedule.h"

namespace pfx {

// A vector kernel of a weighted rule: edits a prefix of a run of one row, given the column the
// run starts at and the row's base, and returns its length (0: leaves it all to the rule).
struct NoRowKernel {
  size_t operator()(const Run&, int32_t, uint32_t) const { return 0; }
};

// The rows of the clipped, non-empty rectangle r: rule(src, weight) at every pixel (mask null)
// or where the mask byte is 1, the source elsewhere, through the kernel first where the path has
// one. Pixels outside r are not written. Each output reads only its own source pixel, so src
// and dst may be the same buffer.
template <class Weights, class Rule, class Kernel>
void weighted_rows(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                   const Rect& r, const Weights& weights, const Rule& rule, const Kernel& kernel) {
  const bool vector = vector_kernels();
  const size_t w = static_cast<size_t>(width);
  const size_t count = static_cast<size_t>(r.right - r.left) + 1;
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    const uint32_t base = weights.row(y);
    const size_t at = static_cast<size_t>(y) * w + static_cast<size_t>(r.left);
    const uint8_t* row_mask = mask == nullptr ? nullptr : mask + at;
    const size_t done = vector ? kernel(Run{src + at, row_mask, dst + at, count}, r.left, base) : 0;
    if constexpr (schedule::kWeightedColumnCounter) {
      int32_t x = r.left + static_cast<int32_t>(done);
      for (size_t k = done; k < count; ++k, ++x) {
        const uint32_t p = src[at + k];
        dst[at + k] =
            row_mask == nullptr || row_mask[k] == 1 ? rule(p, weights.weight(base, x)) : p;
      }
    } else {
      for (size_t k = done; k < count; ++k) {
        const uint32_t p = src[at + k];
        dst[at + k] = row_mask == nullptr || row_mask[k] == 1
                          ? rule(p, weights.weight(base, r.left + static_cast<int32_t>(k)))
                          : p;
      }
    }
  }
}

// Full variant: every pixel in row order. Returns false, having written nothing, for a null
// buffer or an image too large to address.
template <class Weights, class Rule, class Kernel = NoRowKernel>
bool for_each_pixel_weighted(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                             const Weights& weights, const Rule& rule, const Kernel& kernel = {}) {
  if (src == nullptr || dst == nullptr) return false;
  const int64_t n = pixel_count(width, height);
  if (n > kMaxPixels) return false;
  if (n > 0)
    weighted_rows(src, nullptr, dst, width, whole_image(width, height), weights, rule, kernel);
  return true;
}

// Partial variant whose bounds only choose the mode (see edit_selected_anywhere).
template <class Weights, class Rule, class Kernel = NoRowKernel>
bool edit_selected_anywhere_weighted(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                     int32_t width, int32_t height, const Rect& bounds,
                                     const Weights& weights, const Rule& rule,
                                     const Kernel& kernel = {}) {
  if (!partial_args_ok(src, mask, dst, width, height, bounds)) return false;
  if (pixel_count(width, height) == 0) return true;
  weighted_rows(src, mask_in_force(mask, bounds), dst, width, whole_image(width, height), weights,
                rule, kernel);
  return true;
}

}  // namespace pfx
