// Every level of every catalogue row that takes an image, across the whole range its row gives
// and one past each end, with the other levels at the row's typical call: on an image wide
// enough for several vector blocks, whose rows hold the four mask kinds, in masked and in
// whole-image mode. Each call runs on every path against the portable one, so a vector kernel
// that mishandles the last level it accepts shows here; the digests of the sweeps are in
// data/sweeps.txt, so the ARM and wasm builds check their own paths against the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sweep.h"

namespace {

namespace cat = pfx::catalog;
using pfx::test::Call;
using pfx::test::Rep;
using pfx::test::Size;

std::vector<int32_t> from_to(int32_t lo, int32_t hi, int32_t step = 1) {
  std::vector<int32_t> v;
  for (int64_t x = lo; x <= hi; x += step) v.push_back(static_cast<int32_t>(x));
  if (v.back() != hi) v.push_back(hi);
  return v;
}

// The values level i takes: its range and one past each end. A band's range is far wider than
// what the rule can tell apart: its centre runs from a row above the image to one below it and
// its half-height to past the whole height, beyond which the band covers everything. Auto
// adjust's parameters shape one tone curve per call, on the costliest image of the sweep: they
// take every third value and the weights (300..8196) every 199th, strides prime to the rules'
// powers of two, with both ends and one past each; the thresholds test pins the bright-share
// threshold on both sides of an image's share.
std::vector<int32_t> values(const cat::Export& e, size_t i, Size s) {
  const cat::Level& l = e.levels[i];
  if (e.levels.data() == cat::kBand) return i == 0 ? from_to(-1, s.h) : from_to(0, s.h + 1);
  if (e.levels.data() != cat::kParameters) return from_to(l.lo - 1, l.hi + 1);
  std::vector<int32_t> v = from_to(l.lo, l.hi, i < 2 ? 3 : 199);
  v.insert(v.end(), {l.lo - 1, l.hi + 1});
  return v;
}

// The levels the others keep while one is swept: the typical call's, the module's defaults for
// the auto-adjust parameters (0 would leave a parameter as the last call set it), and a band a
// little above the middle.
Rep base(const cat::Export& e, Size s) {
  Rep rep = pfx::test::typical(e);
  for (size_t i = 0; i < e.levels.size() && e.has(cat::kAutoParameters); ++i) {
    rep.v[i] = e.levels[i].neutral;
  }
  if (e.levels.data() == cat::kBand) rep.v[0] = s.h * 9 / 20, rep.v[1] = s.h / 8;
  return rep;
}

bool takes_bounds(const cat::Export& e) {
  using S = cat::Shape;
  return pfx::test::is_partial(e.shape) || e.shape == S::kBlurPreview;
}

TEST(LevelsSweep, EveryLevelOfEveryRowOnEveryPath) {
  pfx::test::GoldenTable table("sweeps.txt");
  for (const cat::Export& e : cat::kExports) {
    // Entry points forward to their implementation unchanged; the goldens hold them to it.
    if (!pfx::test::is_image_call(e.shape) || e.levels.empty() || e.has(cat::kEntryPoint)) continue;
    pfx::test::Sweep sweep("levels", e);
    const Size s = pfx::test::sweep_size(e);
    for (size_t i = 0; i < e.levels.size() && i < 4; ++i) {
      for (const int32_t v : values(e, i, s)) {
        Rep rep = base(e, s);
        rep.v[i] = v;
        const std::string what = std::string(e.levels[i].name) + " " + std::to_string(v);
        Call c{s.w, s.h, rep, nullptr};
        if (e.levels.data() == cat::kBand) {
          c.place = [&rep](pfx::test::Buffers&, cat::Args& a) {
            a.centre = rep.v[0], a.half_height = rep.v[1];
          };
        }
        const int64_t code = sweep.call(c, what).code;
        const bool in_range = v >= e.levels[i].lo && v <= e.levels[i].hi;
        if (e.has(cat::kReturnsCode) && e.arity() == 1 && in_range) {
          EXPECT_EQ(code, PHOTOFX_SUCCESS) << e.name << " refused " << what;
        }
        if (takes_bounds(e)) {
          c.place = [](pfx::test::Buffers&, cat::Args& a) { a.bounds = pfx::test::kWholeImage; };
          sweep.call(c, what + " on the whole image");
        }
      }
    }
    table.check(sweep.key(), sweep.digest());
  }
  table.expect_all_checked("levels ");
}

}  // namespace
