// Per-channel rules (exposure, faded colour, the gains, and runs of them) in a shape that vector
// code evaluates in three to five instructions: one doubling high multiply of the channel, a
// saturating narrowing, an offset added or taken away with saturation, and an upper bound:
//
//   u = min(255, (2 (c << shift) k + (rounding ? 2^15 : 0)) >> 16)
//   v = offset >= 0 ? min(255, u + offset) : max(0, u + offset)
//   result = min(cap, v)
//
// The numbers are found at compile time from the rule itself and kept only when the shape gives
// the rule's value for every channel value 0..255, so a rule that has no such shape fails to
// compile rather than giving other pixels.
#pragma once

#include <cstdint>

#include "frame/pixel.h"

namespace pfx {

struct LinearForm {
  int32_t shift = 0;  // 0..7: c << shift stays below 2^15
  bool rounding = false;
  int32_t k = 0;  // 1..32767
  int32_t offset = 0;
  int32_t cap = 255;
  bool found = false;
};

constexpr int32_t evaluate(const LinearForm& f, int32_t c) {
  const int32_t q = (2 * (c << f.shift) * f.k + (f.rounding ? 32768 : 0)) >> 16;
  const int32_t u = q > 255 ? 255 : q;
  const int32_t v = f.offset >= 0 ? (u + f.offset > 255 ? 255 : u + f.offset)
                                  : (u + f.offset < 0 ? 0 : u + f.offset);
  return v < f.cap ? v : f.cap;
}

// The multiply's part of the form, (2 (c << shift) k + bias) >> 16, without the hold at 255.
constexpr int32_t product(const LinearForm& f, int32_t c) {
  return (2 * (c << f.shift) * f.k + (f.rounding ? 32768 : 0)) >> 16;
}

// True when no hold of the form acts on 0..255: the value is the product plus the offset.
constexpr bool never_held(const LinearForm& f) {
  return f.offset >= 0 && product(f, 255) + f.offset <= 255 && product(f, 255) + f.offset <= f.cap;
}

// True when the form gives a value below 0 the result of 0 and one above 255 that of 255, so it
// may take a channel before its clamp to 0..255: the product is 0 at 0 and reaches 255 at 255.
constexpr bool takes_unclamped(const LinearForm& f) {
  return product(f, 0) == 0 && product(f, 255) >= 255 && f.shift <= 3;
}

// The three channels' forms of one per-channel rule or run of rules.
struct LinearForms {
  LinearForm r, g, b;
  bool found = false;
};

namespace linear_form_search {

struct Channel {
  int32_t v[256];
};

constexpr bool matches(const LinearForm& f, const Channel& want) {
  for (int32_t c = 0; c < 256; ++c) {
    if (evaluate(f, c) != want.v[c]) return false;
  }
  return true;
}

// The multipliers k that give the values strictly inside the flat ends exactly bound k from
// both sides; the few candidates at the low bound are then checked on every value.
constexpr LinearForm search(const Channel& want, int32_t offset, int32_t cap) {
  for (int32_t shift = 0; shift < 8; ++shift) {
    for (int32_t rounding = 0; rounding < 2; ++rounding) {
      const int64_t bias = rounding != 0 ? 32768 : 0;
      int64_t lo = 1, hi = 32767;
      for (int32_t c = 1; c < 256; ++c) {
        const int32_t t = want.v[c];
        if (t <= 0 || t >= want.v[255] || t - offset >= 255) continue;
        const int64_t q = t - offset, d = int64_t{2} * (int64_t{c} << shift);
        const int64_t low = (q * 65536 - bias + d - 1) / d, high = ((q + 1) * 65536 - bias - 1) / d;
        lo = low > lo ? low : lo;
        hi = high < hi ? high : hi;
      }
      for (int64_t k = lo; k <= hi && k < lo + 8; ++k) {
        const LinearForm f{shift, rounding != 0, static_cast<int32_t>(k), offset, cap, true};
        if (matches(f, want)) return f;
      }
    }
  }
  return {};
}

constexpr LinearForm form_of(const Channel& want) {
  for (int32_t c = 1; c < 256; ++c) {
    if (want.v[c] < want.v[c - 1]) return {};
  }
  // Without the bound first: it costs an instruction.
  const int32_t caps[2] = {255, want.v[255]};
  for (const int32_t cap : caps) {
    if (want.v[0] > 0) {
      const LinearForm f = search(want, want.v[0], cap);
      if (f.found) return f;
      continue;
    }
    for (int32_t offset = 0; offset > -256; --offset) {
      const LinearForm f = search(want, offset, cap);
      if (f.found) return f;
    }
  }
  return {};
}

}  // namespace linear_form_search

// The forms of rules applied one after another to each channel alone.
template <class... Rules>
constexpr LinearForms linear_forms(const Rules&... rules) {
  linear_form_search::Channel want[3] = {};
  for (int32_t v = 0; v < 256; ++v) {
    Rgb c{v, v, v};
    ((c = rules(c)), ...);
    want[0].v[v] = c.r;
    want[1].v[v] = c.g;
    want[2].v[v] = c.b;
  }
  LinearForms out{linear_form_search::form_of(want[0]), linear_form_search::form_of(want[1]),
                  linear_form_search::form_of(want[2]), false};
  out.found = out.r.found && out.g.found && out.b.found;
  return out;
}

}  // namespace pfx
