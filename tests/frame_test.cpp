// The partial-variant rules of the calling frame, exercised through brightness (the simplest
// effect that runs in both frames).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/byte_lanes.h"
#include "frame/simd_path.h"
#include "frame/spans.h"
#include "photofx.h"
#include "support/images.h"

namespace {

// Brightness 20 on grey 0x80 gives 0xE4, so edited pixels are easy to tell apart. Only mask
// byte 1 selects; a valid rectangle edits the selected pixels inside it, clipped to the image; a
// valid rectangle that misses the image selects nothing (it is not whole-image mode); empty
// bounds edit the whole image without reading the mask.
TEST(PartialFrame, BoundsAndMaskSelectThePixels) {
  constexpr int32_t kW = 6, kH = 5;
  constexpr uint32_t kGrey = 0xFF808080u, kBright = 0xFFE4E4E4u;
  const struct {
    int32_t l, r, t, b;
    bool use_mask;
    int32_t x0, x1, y0, y1;  // the pixels expected to change, before the mask's say
  } kCases[] = {
      {0, kW - 1, 0, kH - 1, true, 0, kW - 1, 0, kH - 1},
      {2, 2, 3, 3, true, 2, 2, 3, 3},
      {1, 3, 1, 2, true, 1, 3, 1, 2},
      {-100, 2, 3, 1000, true, 0, 2, 3, kH - 1},
      {kW, kW + 5, 0, 1, true, 1, 0, 0, 0},
      {1, 0, 0, kH - 1, false, 0, kW - 1, 0, kH - 1},
      {0, kW - 1, 3, 2, false, 0, kW - 1, 0, kH - 1},
  };
  pfx::test::Mask mask(kW * kH, 1);
  mask[0] = 0, mask[1] = 2, mask[2] = 255, mask[3 * kW + 3] = 0;
  const pfx::test::Pixels src = pfx::test::filled(kW, kH, kGrey);
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.r << "," << c.t << "," << c.b);
    pfx::test::Pixels dst = pfx::test::filled(kW, kH, 0xDEADBEEFu);
    fx_control_brightness(src.data(), c.use_mask ? mask.data() : nullptr, dst.data(), kW, kH, 20,
                          c.l, c.r, c.t, c.b);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const bool selected = !c.use_mask || mask[static_cast<size_t>(y * kW + x)] == 1;
        const bool edited = selected && x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        EXPECT_EQ(dst[static_cast<size_t>(y * kW + x)], edited ? kBright : kGrey) << x << "," << y;
      }
    }
  }
}

// An adjustment's full and partial variants, as the partial-frame tables below take them.
using FullAdjustment = void (*)(const uint32_t*, uint32_t*, int32_t, int32_t, int32_t);
using PartialAdjustment = void (*)(const uint32_t*, const uint8_t*, uint32_t*, int32_t, int32_t,
                                   int32_t, int32_t, int32_t, int32_t, int32_t);

// Masked runs longer than the pieces the frame may work them in, cut at every offset around a
// few hundred pixels, on every path: each partial variant must give its full variant's pixel
// where the mask selects and the source elsewhere. Brightness edits inside the bounds only,
// exposure every selected pixel of the image.
TEST(PartialFrame, LongMaskedRunsMatchTheFullVariantOnEveryPath) {
  constexpr int32_t kW = 1100, kH = 3;
  const pfx::test::Pixels src = pfx::test::random_image(kW, kH, 7);
  const pfx::test::Mask mask = pfx::test::random_mask(kW, kH, 8);
  const size_t n = src.size();
  const struct {
    const char* name;
    FullAdjustment full;
    PartialAdjustment partial;
    bool within_bounds;
  } kEffects[] = {
      {"brightness", fx_control_brightness_all, fx_control_brightness, true},
      {"exposure",
       [](const uint32_t* s, uint32_t* d, int32_t w, int32_t h, int32_t level) {
         fx_control_exposure_all(s, d, w, h, level);
       },
       [](const uint32_t* s, const uint8_t* m, uint32_t* d, int32_t w, int32_t h, int32_t level,
          int32_t l, int32_t r, int32_t t,
          int32_t b) { fx_control_exposure(s, m, d, w, h, level, l, r, t, b); },
       false},
  };
  pfx::SimdPath paths[8];
  const int count = pfx::available_simd_paths(paths);
  for (int p = 0; p < count; ++p) {
    pfx::force_simd_path(paths[p]);
    for (const auto& e : kEffects) {
      pfx::test::Pixels full(n);
      e.full(src.data(), full.data(), kW, kH, 17);
      for (const int32_t left : {0, 1, 15, 16, 17, 250}) {
        for (const int32_t length : {1, 255, 256, 257, 511, 512, 513, 769, kW}) {
          const int32_t right = left + length - 1 < kW ? left + length - 1 : kW - 1;
          for (const int32_t top : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << e.name << " on " << pfx::simd_path_name(paths[p]) << ", bounds " << left
                         << "," << right << "," << top << "," << kH - 1);
            pfx::test::Pixels dst(n, 0xDEADBEEFu);
            e.partial(src.data(), mask.data(), dst.data(), kW, kH, 17, left, right, top, kH - 1);
            size_t wrong = 0, first = n;
            for (size_t i = 0; i < n; ++i) {
              const int32_t x = static_cast<int32_t>(i % kW), y = static_cast<int32_t>(i / kW);
              const bool inside = x >= left && x <= right && y >= top;
              const bool edited = mask[i] == 1 && (inside || !e.within_bounds);
              if (dst[i] != (edited ? full[i] : src[i])) {
                ++wrong;
                if (first == n) first = i;
              }
            }
            EXPECT_EQ(wrong, 0u) << "first at pixel " << first;
          }
        }
      }
    }
  }
  pfx::force_simd_path(pfx::best_simd_path());
}

// The spans of a masked region hand every pixel of the image to exactly one call, in order;
// copies hold no selected pixel of the region, edits lie on one row of the region, the row's
// set-up comes once before them, a plain edit holds only selected pixels, every selected pixel
// is edited, and a selected run of the plain-run length or more is edited without the mask.
TEST(Spans, CoverEveryPixelOnceAndKeepLongRunsPlain) {
  struct Box {
    int32_t left, right, top, bottom;
  };
  for (const pfx::Picks picks : {pfx::Picks::kOne, pfx::Picks::kNonzero}) {
    for (const int32_t w : {1, 37, 64, 130, 301}) {
      constexpr int32_t kH = 5;
      const size_t n = static_cast<size_t>(w) * kH;
      const Box boxes[] = {{0, w - 1, 0, kH - 1},
                           {w / 3, w - 1 - w / 4, 1, 3},
                           {w - 1, w - 1, 0, kH - 1},
                           {0, w / 2, 4, 4}};
      for (const Box& box : boxes) {
        for (size_t phase = 0; phase < 12; ++phase) {
          SCOPED_TRACE(testing::Message()
                       << "nonzero " << (picks == pfx::Picks::kNonzero) << ", width " << w
                       << ", box " << box.left << "," << box.right << "," << box.top << ","
                       << box.bottom << ", phase " << phase);
          const pfx::test::Mask mask = pfx::test::run_mask(n, phase, picks == pfx::Picks::kNonzero);
          const auto selected = [&](size_t i) {
            const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(w));
            const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(w));
            const bool on = picks == pfx::Picks::kOne ? mask[i] == 1 : mask[i] != 0;
            return on && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
          };
          // 0: not yet handed out; 1 copied; 2 edited under the mask; 3 edited plainly.
          std::vector<int> how(n, 0);
          size_t next = 0;
          int32_t row_y = -1;
          size_t row_at = 0, faults = 0;
          const auto take = [&](size_t begin, size_t end, int kind) {
            if (begin != next && begin < end) ++faults;
            for (size_t i = begin; i < end; ++i) how[i] = kind;
            if (end > begin) next = end;
          };
          const auto copy = [&](size_t b, size_t e) { take(b, e, 1); };
          const auto row = [&](int32_t y, size_t at) {
            if (y <= row_y || at != static_cast<size_t>(y) * static_cast<size_t>(w)) ++faults;
            row_y = y, row_at = at;
          };
          const auto edit = [&](size_t b, size_t e, bool masked) {
            const size_t x0 = b - row_at, x1 = e - row_at;
            if (b < row_at || x1 > static_cast<size_t>(box.right) + 1 ||
                x0 < static_cast<size_t>(box.left)) {
              ++faults;
            }
            take(b, e, masked ? 2 : 3);
          };
          if (picks == pfx::Picks::kOne) {
            pfx::for_each_span<pfx::Picks::kOne>(mask.data(), static_cast<size_t>(w), n, box, copy,
                                                 row, edit);
          } else {
            pfx::for_each_span<pfx::Picks::kNonzero>(mask.data(), static_cast<size_t>(w), n, box,
                                                     copy, row, edit);
          }
          EXPECT_EQ(faults, 0u) << "a span out of order, off its row, or a row set up twice";
          EXPECT_EQ(next, n) << "the spans stop short of the image's end";
          size_t wrong = 0, first = n;
          for (size_t i = 0; i < n; ++i) {
            const bool ok = selected(i) ? how[i] >= 2 : (how[i] == 1 || how[i] == 2);
            if (!ok && wrong++ == 0) first = i;
          }
          EXPECT_EQ(wrong, 0u) << "first pixel handled wrongly: " << first;
          // Long selected runs inside the box: plain.
          size_t mixed_long = 0;
          for (size_t i = 0; i < n;) {
            size_t e = i;
            while (e < n && selected(e) && e / static_cast<size_t>(w) == i / static_cast<size_t>(w))
              ++e;
            if (e - i >= pfx::kPlainRun) {
              for (size_t k = i; k < e; ++k) mixed_long += how[k] != 3;
            }
            i = e > i ? e : i + 1;
          }
          EXPECT_EQ(mixed_long, 0u) << "pixels of long selected runs read under the mask";
        }
      }
    }
  }
}

// Partial variants of the adjustments under masks of solid runs, on every path, in place and
// not: each selected pixel inside the bounds gets its full variant's value, every other pixel
// its source's. The runs' edges fall on every offset of the vector blocks.
TEST(PartialFrame, SolidRunsMatchTheFullVariantOnEveryPath) {
  constexpr int32_t kW = 613, kH = 6;
  const pfx::test::Pixels src = pfx::test::random_image(kW, kH, 21);
  const size_t n = src.size();
  const struct {
    const char* name;
    FullAdjustment full;
    PartialAdjustment partial;
    int32_t level;
  } kEffects[] = {
      {"brightness", fx_control_brightness_all, fx_control_brightness, 17},
      {"contrast", fx_control_contrast_all, fx_control_contrast, 16},
      {"saturation", fx_control_saturation_all, fx_control_saturation, 3},
      {"temperature", fx_control_temperature_all, fx_control_temperature, 14},
  };
  const struct {
    int32_t l, r, t, b;
  } kBounds[] = {{0, kW - 1, 0, kH - 1}, {5, kW - 70, 1, 4}, {-3, 64, 2, 900}};
  pfx::SimdPath paths[8];
  const int count = pfx::available_simd_paths(paths);
  for (int p = 0; p < count; ++p) {
    pfx::force_simd_path(paths[p]);
    for (const auto& e : kEffects) {
      pfx::test::Pixels full(n);
      e.full(src.data(), full.data(), kW, kH, e.level);
      for (const size_t phase : {0, 3, 6, 9}) {
        const pfx::test::Mask mask = pfx::test::run_mask(n, phase, false);
        for (const auto& bo : kBounds) {
          for (const bool in_place : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << e.name << " on " << pfx::simd_path_name(paths[p]) << ", phase " << phase
                         << ", bounds " << bo.l << "," << bo.r << "," << bo.t << "," << bo.b
                         << (in_place ? ", in place" : ""));
            pfx::test::Pixels dst = in_place ? src : pfx::test::Pixels(n, 0xDEADBEEFu);
            e.partial(in_place ? dst.data() : src.data(), mask.data(), dst.data(), kW, kH, e.level,
                      bo.l, bo.r, bo.t, bo.b);
            size_t wrong = 0, first = n;
            for (size_t i = 0; i < n; ++i) {
              const int32_t x = static_cast<int32_t>(i % kW), y = static_cast<int32_t>(i / kW);
              const bool edited = mask[i] == 1 && x >= bo.l && x <= bo.r && y >= bo.t && y <= bo.b;
              if (dst[i] != (edited ? full[i] : src[i]) && wrong++ == 0) first = i;
            }
            EXPECT_EQ(wrong, 0u) << "first at pixel " << first;
          }
        }
      }
    }
  }
  pfx::force_simd_path(pfx::best_simd_path());
}

// Every pair of bytes in every lane, the other lanes holding other pairs, against the rule per
// byte: a carry or borrow leaking into the next lane, or a wrong saturation, shows.
TEST(ByteLanes, EveryPairOfBytesInEveryLane) {
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) {
      const uint32_t as[4] = {a, 255 - a, b, (a * 7 + 3) & 255};
      const uint32_t bs[4] = {b, 255 - b, a, (b * 5 + 1) & 255};
      uint32_t wa = 0, wb = 0, mean = 0, sum = 0, diff = 0;
      for (int lane = 0; lane < 4; ++lane) {
        const uint32_t x = as[lane], y = bs[lane];
        wa |= x << (8 * lane), wb |= y << (8 * lane);
        mean |= ((x + y) >> 1) << (8 * lane);
        sum |= (x + y > 255 ? 255 : x + y) << (8 * lane);
        diff |= (x > y ? x - y : 0) << (8 * lane);
      }
      ASSERT_EQ(pfx::bytes::halving_add(wa, wb), mean) << a << " " << b;
      ASSERT_EQ(pfx::bytes::saturating_add(wa, wb), sum) << a << " " << b;
      ASSERT_EQ(pfx::bytes::saturating_sub(wa, wb), diff) << a << " " << b;
    }
  }
}

}  // namespace
