// The tables of the preset chains' runs of rules on each channel alone (contrast, exposure, faded
// colour, the gains): one byte table per channel of every value 0..255, made from the rules
// themselves, at compile time for the VBMI kernels and per call for the scalar chains of 32-bit
// ARM.
#pragma once

#include <array>
#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/temperature.h"
#include "adjust/ycbcr_tables.h"
#include "frame/pixel.h"

namespace pfx {

using ChannelBytes = std::array<std::array<uint8_t, 256>, 3>;

// The tables of rules applied in turn.
template <class... Rules>
constexpr ChannelBytes channel_bytes(const Rules&... rules) {
  ChannelBytes t{};
  for (int32_t v = 0; v < 256; ++v) {
    Rgb c{v, v, v};
    ((c = rules(c)), ...);
    t[0][v] = static_cast<uint8_t>(c.r);
    t[1][v] = static_cast<uint8_t>(c.g);
    t[2][v] = static_cast<uint8_t>(c.b);
  }
  return t;
}

// Brightness or temperature (adjust/ycbcr_tables.h) with each chroma byte's terms in one word: its
// own channel's (red for Cr, blue for Cb) in the top ten bits and its part of green's, negated, in
// the low 22, where the two words' sum carries green's whole term, so that a channel is luma plus
// a shifted word. Each channel may be moved by a start (an index into tables after the rule) folded
// into the terms; the own terms then lie within 189 of the start, inside ten signed bits, and
// green's sums, for chroma shifts within +-60 and starts below 600, stay below 2^21 in size.
class ChromaWords {
 protected:
  ChromaWords(int32_t dy, int32_t dcb, int32_t dcr, Rgb start) {
    for (int32_t i = 0; i < 256; ++i) {
      // The byte's value as the signed chroma it stands for.
      const int32_t cb = (i ^ 128) - 128 + dcb, cr = (i ^ 128) - 128 + dcr;
      // Green's term goes in negated, so that green is luma plus the floor: -floor(x / 256) is
      // floor((255 - x) / 256). Its start goes in as 256 times itself, which passes through the
      // floor whole.
      cr_[i] = word(dy + ((359 * cr) >> 8) + start.r, 256 * (dy + start.g) + 255 - 183 * cr);
      cb_[i] = word(dy + ((454 * cb) >> 8) + start.b, -88 * cb);
    }
  }

  // The unclamped channels of the rule plus their starts.
  Rgb channels(Rgb c) const {
    const uint32_t ycr = ChromaTables::luma_and_cr(c);
    const int32_t y = static_cast<int32_t>((ycr >> 8) & 0xFFu);
    const uint32_t cr = cr_[ycr >> 24];
    const uint32_t cb =
        cb_[(static_cast<uint32_t>(128 * c.b - (43 * c.r + 85 * c.g)) >> 8) & 0xFFu];
    // The low 22 bits of the sum, over 256, signed: bits 8..21.
    const int32_t green = static_cast<int32_t>((cb + cr) << 10) >> 18;
    return {y + (static_cast<int32_t>(cr) >> 22), y + green, y + (static_cast<int32_t>(cb) >> 22)};
  }

  // The words of the chroma bytes of the conversion's sums (adjust/halves.h).
  uint32_t cr_word(int32_t cr_sum) const {
    return cr_[(static_cast<uint32_t>(cr_sum) >> 8) & 0xFFu];
  }
  uint32_t cb_word(int32_t cb_sum) const {
    return cb_[(static_cast<uint32_t>(cb_sum) >> 8) & 0xFFu];
  }

 private:
  static constexpr uint32_t word(int32_t own, int32_t green) {
    return (static_cast<uint32_t>(own) << 22) + (static_cast<uint32_t>(green) & 0x3FFFFFu);
  }

  uint32_t cr_[256], cb_[256];
};

// Brightness or temperature at the end of a chain: the words' channels clamped.
class ChromaClamped : ChromaWords {
 public:
  explicit ChromaClamped(const Brightness& rule) : ChromaWords(rule.shift(), 0, 0, {0, 0, 0}) {}
  explicit ChromaClamped(const Temperature& rule)
      : ChromaWords(0, rule.cb_shift(), rule.cr_shift(), {0, 0, 0}) {}

  Rgb operator()(Rgb c) const {
    const Rgb v = channels(c);
    return {clamp_byte(v.r), clamp_byte(v.g), clamp_byte(v.b)};
  }
};

// Brightness or temperature and a run of rules on each channel alone after it, as one rule. The
// round trip through YCbCr moves a channel by its shift and a few steps of rounding, so tables
// over kMargin values either side of 0..255 moved by the shift take the channels unclamped and
// hold the clamp themselves. The three lie end to end (blue, red, green), their starts folded
// into the words, so each channel is one load after the words.
class ChromaThenChannels : ChromaWords {
 public:
  static constexpr int32_t kMargin = 8, kSpan = 256 + 2 * kMargin;

  // The value at the start of each channel's table for a shift of luma by dy and of the chroma
  // bytes by dcb and dcr: the channel's terms at neutral chroma, less the margin.
  static constexpr Rgb lows(int32_t dy, int32_t dcb, int32_t dcr) {
    return {dy + ((359 * dcr) >> 8) - kMargin, dy - ((88 * dcb + 183 * dcr) >> 8) - kMargin,
            dy + ((454 * dcb) >> 8) - kMargin};
  }

  template <class... Rules>
  explicit ChromaThenChannels(const Brightness& chroma, const Rules&... rules)
      : ChromaThenChannels(chroma.shift(), 0, 0, rules...) {}
  template <class... Rules>
  explicit ChromaThenChannels(const Temperature& chroma, const Rules&... rules)
      : ChromaThenChannels(0, chroma.cb_shift(), chroma.cr_shift(), rules...) {}

  Rgb operator()(Rgb c) const {
    const Rgb v = channels(c);
    return {t_[v.r], t_[v.g], t_[v.b]};
  }
  // The same from the conversion's sums (adjust/halves.h), each read at its offset from luma's
  // place in the tables.
  Rgb operator()(int32_t y_sum, int32_t cr_sum, int32_t cb_sum) const {
    const uint32_t cr = cr_word(cr_sum), cb = cb_word(cb_sum);
    const uint8_t* at = t_ + (y_sum >> 8);
    const int32_t green = static_cast<int32_t>((cb + cr) << 10) >> 18;
    return {at[static_cast<int32_t>(cr) >> 22], at[green], at[static_cast<int32_t>(cb) >> 22]};
  }

 private:
  template <class... Rules>
  ChromaThenChannels(int32_t dy, int32_t dcb, int32_t dcr, const Rules&... rules)
      : ChromaThenChannels(lows(dy, dcb, dcr), dy, dcb, dcr, rules...) {}

  template <class... Rules>
  ChromaThenChannels(Rgb lo, int32_t dy, int32_t dcb, int32_t dcr, const Rules&... rules)
      : ChromaWords(dy, dcb, dcr, {kSpan - lo.r, 2 * kSpan - lo.g, -lo.b}) {
    for (int32_t i = 0; i < kSpan; ++i) {
      Rgb c{clamp_byte(lo.r + i), clamp_byte(lo.g + i), clamp_byte(lo.b + i)};
      ((c = rules(c)), ...);
      t_[i] = static_cast<uint8_t>(c.b);
      t_[kSpan + i] = static_cast<uint8_t>(c.r);
      t_[2 * kSpan + i] = static_cast<uint8_t>(c.g);
    }
  }

  uint8_t t_[3 * kSpan];
};

}  // namespace pfx
