// Every catalogue row that takes an image, at its typical call, on every width from 1 to 67 (on
// either side of every vector width and block: 4, 8, 16, 32 and 64 pixels) at a few heights, and
// every row that takes bounds on bounds that start and end inside vector blocks, single columns
// and rows, rectangles past the edges and both forms of whole-image mode. Each call runs on
// every path against the portable one; the digests are in data/sweeps.txt.
#include <gtest/gtest.h>

#include <string>

#include "support/sweep.h"

namespace {

namespace cat = pfx::catalog;
using pfx::test::Call;
using S = cat::Shape;

// Entry points forward to their implementation unchanged; the goldens hold them to it.
bool swept(const cat::Export& e) {
  return pfx::test::is_image_call(e.shape) && !e.has(cat::kEntryPoint);
}

bool takes_bounds(const cat::Export& e) {
  return pfx::test::is_partial(e.shape) || e.shape == S::kBlurInit || e.shape == S::kBlurPreview ||
         e.shape == S::kWarp;
}

void whole_image(pfx::test::Buffers&, cat::Args& a) { a.bounds = pfx::test::kWholeImage; }

TEST(WidthsSweep, EveryWidthTo67OnEveryPath) {
  pfx::test::GoldenTable table("sweeps.txt");
  for (const cat::Export& e : cat::kExports) {
    if (!swept(e)) continue;
    pfx::test::Sweep sweep("widths", e);
    for (const int32_t h : {1, 2, 5}) {
      for (int32_t w = 1; w <= 67; ++w) {
        const std::string what = "width " + std::to_string(w);
        Call c{w, h, pfx::test::typical(e), nullptr};
        const pfx::test::Outcome two_buffers = sweep.call(c, what);
        if (e.shape == S::kComposite) {
          c.place = pfx::test::in_place;
          EXPECT_TRUE(sweep.call(c, what + " in place") == two_buffers) << e.name << " " << what;
        }
        if (takes_bounds(e) && e.shape != S::kWarp) {
          c.place = whole_image;
          sweep.call(c, what + " on the whole image");
        }
      }
    }
    // Auto adjust builds its tone curve from 150 pixels a side, the blur family reduces its
    // working copy from 421.
    for (int32_t w = 150; e.has(cat::kAutoParameters) && w <= 166; ++w) {
      sweep.call({w, 150, pfx::test::typical(e), nullptr}, "width " + std::to_string(w));
    }
    for (int32_t w = 421; pfx::test::reduces(e) && w <= 437; ++w) {
      Call c{w, 4, pfx::test::typical(e), nullptr};
      sweep.call(c, "width " + std::to_string(w));
      if (takes_bounds(e)) {
        c.place = whole_image;
        sweep.call(c, "width " + std::to_string(w) + " on the whole image");
      }
    }
    table.check(sweep.key(), sweep.digest());
  }
  table.expect_all_checked("widths ");
}

TEST(BoundsSweep, BoundsCuttingVectorBlocksOnEveryPath) {
  pfx::test::GoldenTable table("sweeps.txt");
  for (const cat::Export& e : cat::kExports) {
    if (!swept(e) || !takes_bounds(e)) continue;
    pfx::test::Sweep sweep("bounds", e);
    const bool warp = e.shape == S::kWarp;
    const auto [w, h] = pfx::test::sweep_size(e);
    for (const cat::Bounds& b : pfx::test::cutting_bounds(w, h)) {
      for (const uint32_t fast : {0u, 1u}) {
        if (fast == 1 && !warp) continue;
        const std::string what = "bounds " + std::to_string(b.left) + ", " +
                                 std::to_string(b.right) + ", " + std::to_string(b.top) + ", " +
                                 std::to_string(b.bottom) + (fast ? " fast" : "");
        sweep.call({w, h, pfx::test::typical(e),
                    [&](pfx::test::Buffers&, cat::Args& a) { a.bounds = b, a.fast = fast; }},
                   what);
      }
    }
    table.check(sweep.key(), sweep.digest());
  }
  table.expect_all_checked("bounds ");
}

}  // namespace
