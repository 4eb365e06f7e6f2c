// HSV conversion of one pixel's colour, integer and 16.16 fixed point, with reciprocal tables in
// place of divisions. Inline so that the per-pixel loops of hue, colour tone, pop art and soft
// glow compile it into their own bodies.
//
// Hue is whole degrees (rgb_to_hsv gives 0..360), saturation a 16.16 fraction (0..65536) and
// value the largest channel, 0..255.
#pragma once

#include <cstdint>
#include <type_traits>

#include "frame/fixed.h"
#include "frame/pixel.h"
#include "frame/schedule.h"
#include "frame/simd_path.h"
#include "photofx.h"

namespace pfx {

struct Hsv {
  int32_t h, s, v;
};

// Both conversions are written with selects instead of branches, which lets the pixel loops
// that call them vectorise (the table reads become gathers) and spares them the mispredicted
// branches that the channel order and the hue sector of a photograph's pixels would cause.

// LUT_DELTA[i] by single-precision division, for i in 0..255. Where the quotient 65536 / i is
// not whole it lies at least 1 / i from the next whole number, and its rounding error is below
// 1 / (256 i), so truncation gives the table's entry. For loops that vectorise only without
// table reads: WebAssembly's SIMD has no gathers.
inline int32_t divided_reciprocal(int32_t i) {
  return i == 0 ? 0 : static_cast<int32_t>(65536.0f / static_cast<float>(i));
}

// Where rgb_to_hsv takes its reciprocals from: the same numbers either way.
enum class Reciprocals { kTables, kDivision };

// r, g and b must be in 0..255: they index the reciprocal tables.
template <Reciprocals kFrom = Reciprocals::kTables>
inline Hsv rgb_to_hsv(int32_t r, int32_t g, int32_t b) {
  const int32_t rg_max = r > g ? r : g, rg_min = r < g ? r : g;
  const int32_t mx = rg_max > b ? rg_max : b, mn = rg_min < b ? rg_min : b;
  const int32_t d = mx - mn;
  const bool divide = kFrom == Reciprocals::kDivision;
  // LUT_DELTA[0] is 0, so a black pixel gets s = 0 without a test.
  const int32_t s = (divide ? divided_reciprocal(mx) : static_cast<int32_t>(LUT_DELTA[mx])) * d;
  // Signed: the channel differences may be negative. For a grey (d = 0) LUT_DELTA2[0] is 0 and
  // red is the largest channel, so the hue comes out 0 as it should.
  const int32_t per = divide ? 60 * divided_reciprocal(d) : static_cast<int32_t>(LUT_DELTA2[d]);
  // Ties go to red first, then green.
  int32_t hf = r == mx   ? per * (g - b)
               : g == mx ? itofix(120) + per * (b - r)
                         : itofix(240) + per * (r - g);
  hf += hf < 0 ? itofix(360) : 0;
  return {fixtoi(hf), s, mx};
}

// Any arguments are accepted; the products wrap like the 32-bit words they are defined as, so
// out-of-range saturation or value give garbage colours but never undefined behaviour. Hues
// outside 0..360, and negative hues with s != 0, give black.
inline Rgb hsv_to_rgb(int32_t h, int32_t s, int32_t v) {
  if (h == 360) h = 0;
  // 1092 is 65536 / 60 truncated, so each sector starts a little above its multiple of 60.
  const int32_t x = wrap_mul(1092, h);
  const int32_t sector = x >> 16;
  const int32_t f = wrap_sub(x, itofix(sector));
  const int32_t p = fixtoi(wrap_mul(v, wrap_sub(kFixOne, s)));
  const int32_t q = fixtoi(wrap_mul(v, wrap_sub(kFixOne, wrap_mul(s >> 4, f >> 4) >> 8)));
  const int32_t t =
      fixtoi(wrap_mul(v, wrap_sub(kFixOne, wrap_mul(s >> 4, wrap_sub(kFixOne, f) >> 4) >> 8)));
  // Sector: 0 (v, t, p), 1 (q, v, p), 2 (p, v, t), 3 (p, q, v), 4 (t, p, v), 5 (v, p, q); any
  // other sector is black. Each channel's column is packed two bits per sector (v 0, q 1, p 2,
  // t 3) and picked by shifting: a chain of tests on the sector would be turned into a switch,
  // which does not vectorise.
  const bool in_range = (sector >= 0) & (sector <= 5);
  const int32_t at = in_range ? 2 * sector : 0;
  auto pick = [&](int32_t column) {
    const int32_t code = (column >> at) & 3;
    const int32_t low = (code & 1) != 0 ? q : v;
    const int32_t high = (code & 1) != 0 ? t : p;
    return in_range ? ((code & 2) != 0 ? high : low) : 0;
  };
  constexpr int32_t kRedColumn = 0 | 1 << 2 | 2 << 4 | 2 << 6 | 3 << 8 | 0 << 10;
  constexpr int32_t kGreenColumn = 3 | 0 << 2 | 0 << 4 | 1 << 6 | 2 << 8 | 2 << 10;
  constexpr int32_t kBlueColumn = 2 | 2 << 2 | 3 << 4 | 0 << 6 | 0 << 8 | 1 << 10;
  const int32_t r = pick(kRedColumn), g = pick(kGreenColumn), b = pick(kBlueColumn);
  // No saturation: grey of the value, or black for a negative hue, whatever the sector.
  const bool grey = s == 0;
  const int32_t grey_value = h >= 0 ? v : 0;
  return {grey ? grey_value : r, grey ? grey_value : g, grey ? grey_value : b};
}

// The same two conversions with branches, for scalar code: a jump on the largest channel and on
// the sector works out only what the pixel needs (one of q and t, one hue difference), where the
// selects work out everything for every pixel. The same numbers for every argument.
inline Hsv rgb_to_hsv_branching(int32_t r, int32_t g, int32_t b) {
  // 60 / d times the difference of the other two channels; fixtoi of a sector's start plus it is
  // the start plus its fixtoi.
  auto turn = [](int32_t d, int32_t diff) { return static_cast<int32_t>(LUT_DELTA2[d]) * diff; };
  int32_t mx, d, h;
  if (r >= g && r >= b) {
    mx = r, d = r - (g < b ? g : b);
    const int32_t y = turn(d, g - b);
    h = fixtoi(y) + (y < 0 ? 360 : 0);
  } else if (g >= b) {
    mx = g, d = g - (r < b ? r : b);
    h = 120 + fixtoi(turn(d, b - r));
  } else {
    mx = b, d = b - (r < g ? r : g);
    h = 240 + fixtoi(turn(d, r - g));
  }
  return {h, static_cast<int32_t>(LUT_DELTA[mx]) * d, mx};
}

inline Rgb hsv_to_rgb_branching(int32_t h, int32_t s, int32_t v) {
  if (h == 360) h = 0;
  if (s == 0) {
    const int32_t grey = h >= 0 ? v : 0;
    return {grey, grey, grey};
  }
  const int32_t x = wrap_mul(1092, h);
  const int32_t sector = x >> 16;
  if (static_cast<uint32_t>(sector) > 5) return {0, 0, 0};
  const int32_t f = wrap_sub(x, itofix(sector));
  const int32_t p = fixtoi(wrap_mul(v, wrap_sub(kFixOne, s)));
  // q in the odd sectors, t in the even ones.
  const int32_t w = (sector & 1) != 0 ? f : wrap_sub(kFixOne, f);
  const int32_t qt = fixtoi(wrap_mul(v, wrap_sub(kFixOne, wrap_mul(s >> 4, w >> 4) >> 8)));
  switch (sector) {
    case 0:
      return {v, qt, p};
    case 1:
      return {qt, v, p};
    case 2:
      return {p, v, qt};
    case 3:
      return {p, qt, v};
    case 4:
      return {qt, p, v};
    default:
      return {v, p, qt};
  }
}

// fixtoi(v (65536 - k)) for v in 0..255 and k in 0..65536, as v - ceil((v k - 32768) / 65536):
// one multiply-add and one subtraction.
inline uint32_t scaled_down(int32_t v, int32_t k) {
  return static_cast<uint32_t>(v - ((v * k + 32767) >> 16));
}

// Back from the sector of hue h (0..359) with its fraction x (1092 h), s in 1..65536 and v in
// 0..255, packed as 0x00RRGGBB: every channel lies in 0..255, so none needs its byte cut out, and
// each sector works out only the one of q and t it takes.
inline uint32_t sector_packed(int32_t x, int32_t s, int32_t v) {
  const int32_t f = x & 0xFFFF;
  const uint32_t uv = static_cast<uint32_t>(v), p = scaled_down(v, s);
  const auto q = [&] { return scaled_down(v, (s >> 4) * (f >> 4) >> 8); };
  const auto t = [&] { return scaled_down(v, (s >> 4) * ((kFixOne - f) >> 4) >> 8); };
  switch (x >> 16) {
    case 0:
      return uv << 16 | t() << 8 | p;
    case 1:
      return q() << 16 | uv << 8 | p;
    case 2:
      return p << 16 | uv << 8 | t();
    case 3:
      return p << 16 | q() << 8 | uv;
    case 4:
      return t() << 16 | p << 8 | uv;
    default:
      return uv << 16 | p << 8 | q();
  }
}

// hsv_to_rgb_branching's channels packed, for s in 0..65536 and v in 0..255.
inline uint32_t hsv_to_packed_branching(int32_t h, int32_t s, int32_t v) {
  if (h == 360) h = 0;
  const uint32_t uv = static_cast<uint32_t>(v);
  if (s == 0) return h >= 0 ? uv << 16 | uv << 8 | uv : 0;
  const int32_t x = wrap_mul(1092, h);
  if (static_cast<uint32_t>(x >> 16) > 5) return 0;
  return sector_packed(x, s, v);
}

// The round trip with the value through a table, packed: hsv_to_packed_branching of
// rgb_to_hsv_branching's h, s and value[v] in one. The tables come from the caller, one per call
// and next to each other, so that a pixel loop keeps one address in a register where the global
// tables and the value's each take one: delta2 is LUT_DELTA2, by_max[v] is LUT_DELTA[v] << 8 |
// value[v] for a value table of 0..255. From a colour the tests for grey, for a hue of 360 and
// for the sector's range come down to one for a spread of 0 and one for a negative hue.
struct RevalueTables {
  uint32_t delta2[256];
  uint32_t by_max[256];

  explicit RevalueTables(const int32_t* value) : delta2{}, by_max{} {
    for (int32_t i = 0; i < 256; ++i) {
      delta2[i] = LUT_DELTA2[i];
      by_max[i] = LUT_DELTA[i] << 8 | static_cast<uint32_t>(value[i]);
    }
  }
};

inline uint32_t revalued_branching(int32_t r, int32_t g, int32_t b, const RevalueTables& t) {
  int32_t mx, d, h;
  if (r >= g && r >= b) {
    mx = r, d = r - (g < b ? g : b);
    if (d == 0) {
      const uint32_t grey = t.by_max[mx] & 0xFF;
      return grey << 16 | grey << 8 | grey;
    }
    // A hue that rounds to 0 from below is 360, which the way back takes as 0.
    h = fixtoi(static_cast<int32_t>(t.delta2[d]) * (g - b));
    if (h < 0) h += 360;
  } else if (g >= b) {
    mx = g, d = g - (r < b ? r : b);
    h = 120 + fixtoi(static_cast<int32_t>(t.delta2[d]) * (b - r));
  } else {
    mx = b, d = b - (r < g ? r : g);
    h = 240 + fixtoi(static_cast<int32_t>(t.delta2[d]) * (r - g));
  }
  const uint32_t m = t.by_max[mx];
  return sector_packed(1092 * h, static_cast<int32_t>(m >> 8) * d, static_cast<int32_t>(m & 0xFF));
}

// Which of the two forms a pixel loop converts with.
enum class HsvForm { kSelects, kBranches };
template <HsvForm kForm>
using HsvFormTag = std::integral_constant<HsvForm, kForm>;

template <HsvForm kForm>
inline Hsv rgb_to_hsv_in(int32_t r, int32_t g, int32_t b) {
  if constexpr (kForm == HsvForm::kBranches) {
    return rgb_to_hsv_branching(r, g, b);
  } else {
    return rgb_to_hsv(r, g, b);
  }
}

template <HsvForm kForm>
inline Rgb hsv_to_rgb_in(int32_t h, int32_t s, int32_t v) {
  if constexpr (kForm == HsvForm::kBranches) {
    return hsv_to_rgb_branching(h, s, v);
  } else {
    return hsv_to_rgb(h, s, v);
  }
}

// Runs f(HsvFormTag<form>{}) with the form for the pixel loops about to run: branches where the
// schedule asks for them, unless the loops take their NEON copies (frame/dispatch.h), which
// vectorise the selects.
template <class F>
inline decltype(auto) with_hsv_form(const F& f) {
  if constexpr (schedule::kHsvBranches) {
    if (simd_path() != SimdPath::kNeon) return f(HsvFormTag<HsvForm::kBranches>{});
  }
  return f(HsvFormTag<HsvForm::kSelects>{});
}

}  // namespace pfx
