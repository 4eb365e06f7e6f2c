// Sweeps: calls of catalogue rows, each run on the portable path and then on every other
// instruction-set path the machine has, held to the portable result bit for bit; a sweep folds
// the outcomes of its calls into one digest per row, checked against tests/data/sweeps.txt.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "blur/workspace.h"
#include "support/catalog.h"
#include "support/goldens.h"
#include "support/paths.h"

namespace pfx::test {

// Mask kinds, one to a row and repeating down the image: random bytes from {0, 1, 2, 255},
// every byte 1, every byte 0, and a single 1 in the middle of a vector block.
inline Mask mask_kinds(int32_t w, int32_t h, uint64_t seed) {
  Mask m = random_mask(w, h, seed);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = m.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (y % 4 == 0) continue;
    std::fill(row, row + w, static_cast<uint8_t>(y % 4 == 1 ? 1 : 0));
    if (y % 4 == 3) row[w * 5 / 8] = 1;
  }
  return m;
}

// Everything a call leaves: its result, the destination, a working image's output and the blur
// workspace it built.
struct Outcome {
  int64_t code = cat::kNoCode;
  Pixels dst;
  Bytes work_out, workspace;
  bool operator==(const Outcome&) const = default;
};

// One call: the row's levels on a w x h image of random pixels, with the sweep's placement (the
// whole rectangle in masked mode, the mask kinds, a circle over the whole image, a working image
// two rows high and 2, 4 or 8 times narrower to composite, by the width's block of eight),
// changed by `place` where the caller needs more.
struct Call {
  int32_t w, h;
  pfx::test::Rep rep;
  std::function<void(Buffers&, cat::Args&)> place;
};

// The inputs of a size, made once: each call works on a copy.
inline const Buffers& pristine(int32_t w, int32_t h) {
  static std::map<std::pair<int32_t, int32_t>, Buffers> made;
  auto it = made.find({w, h});
  if (it == made.end()) {
    const uint64_t seed = static_cast<uint64_t>(w) * 7919u + static_cast<uint64_t>(h);
    Buffers b(w, h, seed);
    b.mask = mask_kinds(w, h, seed + 5);
    b.bounds = {0, w - 1, 0, h - 1};
    it = made.emplace(std::pair{w, h}, std::move(b)).first;
  }
  return it->second;
}

// Rows that make their own working copy, reduced by a power of two from 421 pixels a side.
inline bool reduces(const cat::Export& e) {
  using S = cat::Shape;
  return works_reduced(e) && e.shape != S::kWorking && e.shape != S::kScale &&
         e.shape != S::kComposite;
}

struct Size {
  int32_t w, h;
};

// The image a row's levels and bounds are swept on: wide enough for several vector blocks, its
// rows holding the four mask kinds. Warps need room for a circle, a tilt-shift band rows to move
// over; the auto-adjust parameters shape a tone curve only from 150 pixels a side, and the blur
// family composites its working copy back through the vector kernels only once it is reduced.
inline Size sweep_size(const cat::Export& e) {
  if (e.has(cat::kAutoParameters)) return {150, 150};
  if (e.shape == cat::Shape::kWarp) return {27, 27};
  if (reduces(e)) return {422, 4};
  if (e.levels.data() == cat::kBand) return {35, 24};
  return {67, 4};
}

inline bool draws_circles(cat::Shape s) {
  return s == cat::Shape::kWarp || s == cat::Shape::kBrush || s == cat::Shape::kDab;
}

// The working image and depth map a blur init left, as far as its buffers reach.
inline Bytes workspace_bytes() {
  Bytes out;
  const int64_t values[] = {g_scaled_wd,  g_scaled_ht,       all,
                            resize_ratio, g_ssrc == nullptr, g_tempd == nullptr};
  for (const int64_t v : values) out.push_back(static_cast<uint8_t>(v));
  const size_t n = static_cast<size_t>(g_workspace_samples);
  if (g_ssrc != nullptr) out.insert(out.end(), g_ssrc, g_ssrc + 3 * n);
  if (g_tempd != nullptr) out.insert(out.end(), g_tempd, g_tempd + n);
  return out;
}

inline Outcome run(const cat::Export& e, const Call& c) {
  using S = cat::Shape;
  fx_destroy_blur();
  Buffers b = pristine(c.w, c.h);
  cat::Args a = b.args(e, c.rep);
  if (draws_circles(e.shape)) {
    a.cx = c.w / 2, a.cy = c.h / 2, a.radius = (c.w > c.h ? c.w : c.h) / 2 + 1;
  }
  if (e.shape == S::kComposite) a.sw = c.w >> (1 + c.w / 8 % 3), a.sh = 2;
  if (c.place) c.place(b, a);
  if (e.shape == S::kBrush || e.shape == S::kDab) b.dst = b.src;
  if (e.shape == S::kMirror) {
    a.out_width = fx_get_mirror_out_width(c.w, a.pos, a.level[0], a.level[1]);
    a.out_height = fx_get_mirror_out_height(c.h, a.pos, a.level[0], a.level[1]);
    const int64_t n = pixel_count(a.out_width, a.out_height);
    b.dst.assign(static_cast<size_t>(n > 0 && n < (1 << 24) ? n : 1), kUntouched);
    a.dst = b.dst.data();
  }
  if (e.shape == S::kBlurPreview) {
    fx_Init_blur(a.src, a.mask, c.w, c.h, a.bounds.left, a.bounds.right, a.bounds.top,
                 a.bounds.bottom);
  } else if (e.shape == S::kTilt && e.has(cat::kWorkspace)) {
    fx_init_tiltshift(a.src, c.w, c.h);
  }
  Outcome o{e.call(a), std::move(b.dst), std::move(b.work_out), {}};
  if (e.shape == S::kBlurInit || e.shape == S::kTiltInit) o.workspace = workspace_bytes();
  fx_destroy_blur();
  return o;
}

// The calls of one sweep of one row: each on every path, held to the portable one, a refusal
// writing nothing; the portable outcomes make the row's digest.
class Sweep {
 public:
  Sweep(std::string sweep, const cat::Export& e) : key_(sweep + " " + std::string(e.name)), e_(e) {}

  const Outcome& call(const Call& c, const std::string& what) {
    force_simd_path(SimdPath::kPortable);
    last_ = run(e_, c);
    if (last_.code == PHOTOFX_INVALID_ARGUMENT && !fails_) {
      const bool untouched = std::all_of(last_.dst.begin(), last_.dst.end(),
                                         [](uint32_t p) { return p == kUntouched; });
      fails_ = !untouched;
      EXPECT_TRUE(untouched) << e_.name << " " << what << " refused and wrote";
    }
    for (const SimdPath path : available_paths()) {
      if (path == SimdPath::kPortable || fails_) continue;
      use_path(path);
      fails_ = !(run(e_, c) == last_);
      EXPECT_FALSE(fails_) << e_.name << " " << what << " on " << c.w << " x " << c.h << ": the "
                           << simd_path_name(path) << " path differs from the portable";
    }
    force_simd_path(best_simd_path());
    d_.add(last_.code), d_.add(last_.dst);
    d_.add_bytes(last_.work_out.data(), last_.work_out.size());
    d_.add_bytes(last_.workspace.data(), last_.workspace.size());
    return last_;
  }

  const std::string& key() const { return key_; }
  uint64_t digest() const { return d_.value(); }

 private:
  std::string key_;
  const cat::Export& e_;
  Digest d_;
  Outcome last_;
  bool fails_ = false;  // one report per row is enough to find the fault
};

// Source and destination one buffer.
inline void in_place(Buffers& b, cat::Args& a) { b.dst = b.src, a.src = b.dst.data(); }

// The bounds of whole-image mode (left > right).
inline constexpr cat::Bounds kWholeImage{1, 0, 0, 0};

// Bounds that start and end inside vector blocks (runs of 3, 7, 10, 30, 47 and 65 pixels, over
// rows of every mask kind), a single block, single columns and rows, the last pixel, the single
// selected pixel's neighbourhood, rectangles past the edges and off the image, and both forms of
// whole-image mode.
inline std::vector<cat::Bounds> cutting_bounds(int32_t w, int32_t h) {
  return {{0, w - 1, 0, h - 1},
          {1, w - 2, 0, h - 1},
          {3, 12, 1, 1},
          {8, 15, 0, h - 1},
          {7, w / 2 + 3, 1, h - 1},
          {9, 9, 0, h - 1},
          {0, w - 1, 1, 1},
          {w / 2 - 2, w / 2, 0, 0},
          {17, w - 4, 0, 2},
          {w * 5 / 8 - 3, w * 5 / 8 + 3, 3, 3},
          {-5, w + 3, -1, h + 1},
          {w - 1, w - 1, h - 1, h - 1},
          {w + 1, w + 5, 0, 1},
          {5, 4, 0, h - 1},
          {0, w - 1, h - 1, 0}};
}

}  // namespace pfx::test
