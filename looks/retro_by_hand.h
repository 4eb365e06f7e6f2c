// Retro's one-pass loop written by hand for 32-bit ARM in ARM state without NEON (the core's
// multiplies on 16-bit halves, ARMv6 on): the same rule as looks/preset_chains.cpp's
// RetroInHalves, step for step, with a fixed plan of the registers that GCC does not find. Its
// seven rules' values need six working registers at most; the loop's two pointers and end, one
// base register for every table and the conversion's four weight pairs take the other eight, so
// only the saturations' four weight words are loaded each pixel.
#pragma once

#if defined(__arm__) && !defined(__thumb__) && defined(__ARM_FEATURE_DSP)
#define PFX_RETRO_BY_HAND 1
#else
#define PFX_RETRO_BY_HAND 0
#endif

#if PFX_RETRO_BY_HAND

#include <cstddef>
#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/contrast.h"
#include "adjust/faded_colour.h"
#include "adjust/halves.h"
#include "frame/pixel.h"
#include "looks/channel_tables.h"

namespace pfx {

namespace retro_by_hand {

constexpr int32_t kSpan = ChromaThenChannels::kSpan;

// Every table within a load's reach (4095 bytes either way) of the base, the first contrast's
// table, whose reads then take the second saturation's sums shifted in the load's address. The
// two brightnesses' byte tables lie after it, so that the place of luma in them is the base plus
// luma, one instruction; their words hold the tables' places as their starts.
struct Tables {
  uint32_t cr12[256], cb12[256], cr11[256];
  uint32_t weights[4];  // the saturations': blue and red, green and strength; 5's, then 7's
  uint8_t c9[256];
  uint8_t bytes[6 * kSpan];
  uint32_t cb11[256];
};
constexpr int32_t at(size_t offset) {
  return static_cast<int32_t>(offset) - static_cast<int32_t>(offsetof(Tables, c9));
}

// Each brightness's byte tables relative to the base: both greens first, so that green's terms
// stay small (below), then blue and red.
struct Place {
  int32_t r, g, b;
};
constexpr int32_t kBytes = at(offsetof(Tables, bytes));
constexpr Place kPlace12{kBytes + 3 * kSpan, kBytes, kBytes + 2 * kSpan};
constexpr Place kPlace11{kBytes + 5 * kSpan, kBytes + kSpan, kBytes + 4 * kSpan};

// The words as ChromaWords (looks/channel_tables.h) makes them, with the split moved: the own
// channel's term in the top 13 bits, which reach every table here, and green's in the low 19,
// 8 bits below the point and 11 above, which hold green's place (kPlace's g, at most 544) and
// its terms (+-137). The own terms are the places plus at most 8 + 227.
constexpr int32_t kOwnBits = 13, kGreenBits = 32 - kOwnBits;
static_assert(kBytes > 0 && kBytes + 6 * kSpan + 8 + 227 < (1 << (kOwnBits - 1)));
static_assert(kPlace11.g + 8 + 137 < (1 << (kGreenBits - 9)));
constexpr uint32_t word(int32_t own, int32_t green) {
  return (static_cast<uint32_t>(own) << kGreenBits) +
         (static_cast<uint32_t>(green) & ((1u << kGreenBits) - 1));
}

}  // namespace retro_by_hand

class RetroByHand {
 public:
  RetroByHand() {
    for (int32_t v = 0; v < 256; ++v) t_.c9[v] = static_cast<uint8_t>(Contrast(9).channel(v));
    t_.weights[0] = S5::kBlueRed;
    t_.weights[1] = S5::kGreenStrength;
    t_.weights[2] = S7::kBlueRed;
    t_.weights[3] = S7::kGreenStrength;
    brightness(t_.cr12, t_.cb12, retro_by_hand::kPlace12, Brightness(12), Fade(50));
    brightness(t_.cr11, t_.cb11, retro_by_hand::kPlace11, Brightness(11), Contrast(12));
  }

  // dst[i] = retro(src[i]) for i < n; src and dst may be the same buffer.
  void run(const uint32_t* src, uint32_t* dst, size_t n) const;

 private:
  using S5 = halves::Desaturation<5, 6>;
  using S7 = halves::Desaturation<7, 0>;
  using Tables = retro_by_hand::Tables;
  using Place = retro_by_hand::Place;

  template <class... Rules>
  void brightness(uint32_t* cr_words, uint32_t* cb_words, Place place, const Brightness& rule,
                  const Rules&... rules) {
    using namespace retro_by_hand;
    const int32_t dy = rule.shift();
    const Rgb lo = ChromaThenChannels::lows(dy, 0, 0);
    const Rgb start{place.r - lo.r, place.g - lo.g, place.b - lo.b};
    for (int32_t i = 0; i < 256; ++i) {
      const int32_t c = (i ^ 128) - 128;
      cr_words[i] = word(dy + ((359 * c) >> 8) + start.r, 256 * (dy + start.g) + 255 - 183 * c);
      cb_words[i] = word(dy + ((454 * c) >> 8) + start.b, -88 * c);
    }
    for (int32_t i = 0; i < kSpan; ++i) {
      Rgb c{clamp_byte(lo.r + i), clamp_byte(lo.g + i), clamp_byte(lo.b + i)};
      ((c = rules(c)), ...);
      t_.bytes[place.r - kBytes + i] = static_cast<uint8_t>(c.r);
      t_.bytes[place.g - kBytes + i] = static_cast<uint8_t>(c.g);
      t_.bytes[place.b - kBytes + i] = static_cast<uint8_t>(c.b);
    }
  }

  Tables t_;
};

// The registers: s, d and e the loop's (source, destination, the source's end), t the base;
// ka .. kd the conversion's weight pairs (adjust/halves.h's YccSums); w0 .. w5 the values. The
// first saturation leaves its channels in the top halves of R, G and B (scale 2^16), which the
// first conversion multiplies as they are; the second conversion takes the contrast's bytes in
// bottom halves. Alpha is read again from the source at the end, which spares it a register.
inline void RetroByHand::run(const uint32_t* src, uint32_t* dst, size_t n) const {
  if (n == 0) return;
  const uint32_t* const end = src + n;
  using retro_by_hand::at;
  using retro_by_hand::kGreenBits;
  using retro_by_hand::kOwnBits;
  uint32_t w0, w1, w2, w3, w4, w5;
  asm volatile(
      "1:\n\t"
      // The pixel: blue and red in halves of one word, green.
      "ldr    %[w0], [%[s]], #4\n\t"
      "ldr    %[w1], [%[t], #%c[s5br]]\n\t"
      "uxtb16 %[w2], %[w0]\n\t"
      "ubfx   %[w0], %[w0], #8, #8\n\t"
      // The first saturation: grey, then each channel's sum (w4 red, w0 green, w2 blue).
      "smuad  %[w1], %[w2], %[w1]\n\t"
      "ldr    %[w3], [%[t], #%c[s5gs]]\n\t"
      "smlabb %[w1], %[w0], %[w3], %[w1]\n\t"
      "smlatt %[w4], %[w2], %[w3], %[w1]\n\t"
      "smlabt %[w0], %[w0], %[w3], %[w1]\n\t"
      "smlabt %[w2], %[w2], %[w3], %[w1]\n\t"
      // The conversion's sums from the top halves: luma to its place in the tables (w1), red's
      // chroma (w3), blue's (w4).
      "smultb %[w1], %[w4], %[ka]\n\t"
      "smlatt %[w1], %[w0], %[ka], %[w1]\n\t"
      "smlatt %[w1], %[w2], %[kb], %[w1]\n\t"
      "add    %[w1], %[t], %[w1], asr #8\n\t"
      "smultb %[w3], %[w2], %[kb]\n\t"
      "smlatb %[w3], %[w0], %[kc], %[w3]\n\t"
      "smlatt %[w3], %[w4], %[kc], %[w3]\n\t"
      "smultb %[w4], %[w4], %[kd]\n\t"
      "smlatt %[w4], %[w0], %[kd], %[w4]\n\t"
      "smlatt %[w4], %[w2], %[kc], %[w4]\n\t"
      // The first brightness and faded colour: the chroma bytes' words, then each channel's
      // table at luma's place plus its term (green's is the words' sum).
      "ubfx   %[w3], %[w3], #8, #8\n\t"
      "add    %[w3], %[t], %[w3], lsl #2\n\t"
      "ldr    %[w3], [%[w3], #%c[cr12]]\n\t"
      "ubfx   %[w4], %[w4], #8, #8\n\t"
      "add    %[w4], %[t], %[w4], lsl #2\n\t"
      "ldr    %[w4], [%[w4], #%c[cb12]]\n\t"
      "add    %[w0], %[w3], %[w4]\n\t"
      "lsl    %[w0], %[w0], #%c[own]\n\t"
      "ldrb   %[w0], [%[w1], %[w0], asr #%c[green]]\n\t"
      "ldrb   %[w3], [%[w1], %[w3], asr #%c[place]]\n\t"
      "ldrb   %[w4], [%[w1], %[w4], asr #%c[place]]\n\t"
      // The second saturation (w3 red, w0 green, w4 blue), then the contrast's table at each sum
      // over 2^10.
      "ldr    %[w1], [%[t], #%c[s7gs]]\n\t"
      "ldr    %[w5], [%[t], #%c[s7br]]\n\t"
      "smulbb %[w2], %[w0], %[w1]\n\t"
      "smlatb %[w2], %[w5], %[w3], %[w2]\n\t"
      "smlabb %[w2], %[w4], %[w5], %[w2]\n\t"
      "smlatb %[w3], %[w1], %[w3], %[w2]\n\t"
      "smlatb %[w0], %[w1], %[w0], %[w2]\n\t"
      "smlatb %[w4], %[w1], %[w4], %[w2]\n\t"
      "ldrb   %[w3], [%[t], %[w3], lsr #10]\n\t"
      "ldrb   %[w0], [%[t], %[w0], lsr #10]\n\t"
      "ldrb   %[w4], [%[t], %[w4], lsr #10]\n\t"
      // The conversion's sums from the bottom halves: luma's place (w1), red's chroma (w2),
      // blue's (w3).
      "smulbb %[w1], %[w3], %[ka]\n\t"
      "smlabt %[w1], %[w0], %[ka], %[w1]\n\t"
      "smlabt %[w1], %[w4], %[kb], %[w1]\n\t"
      "add    %[w1], %[t], %[w1], asr #8\n\t"
      "smulbb %[w2], %[w4], %[kb]\n\t"
      "smlabb %[w2], %[w0], %[kc], %[w2]\n\t"
      "smlabt %[w2], %[w3], %[kc], %[w2]\n\t"
      "smulbb %[w3], %[w3], %[kd]\n\t"
      "smlabt %[w3], %[w0], %[kd], %[w3]\n\t"
      "smlabt %[w3], %[w4], %[kc], %[w3]\n\t"
      // The second brightness and contrast, as the first.
      "ubfx   %[w2], %[w2], #8, #8\n\t"
      "add    %[w2], %[t], %[w2], lsl #2\n\t"
      "ldr    %[w2], [%[w2], #%c[cr11]]\n\t"
      "ubfx   %[w3], %[w3], #8, #8\n\t"
      "add    %[w3], %[t], %[w3], lsl #2\n\t"
      "ldr    %[w3], [%[w3], #%c[cb11]]\n\t"
      "add    %[w0], %[w2], %[w3]\n\t"
      "lsl    %[w0], %[w0], #%c[own]\n\t"
      "ldrb   %[w0], [%[w1], %[w0], asr #%c[green]]\n\t"
      "ldrb   %[w2], [%[w1], %[w2], asr #%c[place]]\n\t"
      "ldrb   %[w3], [%[w1], %[w3], asr #%c[place]]\n\t"
      // The pixel again, with the source's alpha.
      "ldrb   %[w4], [%[s], #-1]\n\t"
      "orr    %[w3], %[w3], %[w0], lsl #8\n\t"
      "orr    %[w3], %[w3], %[w2], lsl #16\n\t"
      "orr    %[w3], %[w3], %[w4], lsl #24\n\t"
      "str    %[w3], [%[d]], #4\n\t"
      "cmp    %[s], %[e]\n\t"
      "bne    1b\n\t"
      : [s] "+r"(src), [d] "+r"(dst), [w0] "=&r"(w0), [w1] "=&r"(w1), [w2] "=&r"(w2),
        [w3] "=&r"(w3), [w4] "=&r"(w4), [w5] "=&r"(w5)
      : [e] "r"(end), [t] "r"(t_.c9), [ka] "r"(halves::YccSums::kA), [kb] "r"(halves::YccSums::kB),
        [kc] "r"(halves::YccSums::kC), [kd] "r"(halves::YccSums::kD),
        [s5br] "i"(at(offsetof(Tables, weights))), [s5gs] "i"(at(offsetof(Tables, weights) + 4)),
        [s7br] "i"(at(offsetof(Tables, weights) + 8)),
        [s7gs] "i"(at(offsetof(Tables, weights) + 12)), [cr12] "i"(at(offsetof(Tables, cr12))),
        [cb12] "i"(at(offsetof(Tables, cb12))), [cr11] "i"(at(offsetof(Tables, cr11))),
        [cb11] "i"(at(offsetof(Tables, cb11))), [own] "i"(kOwnBits), [green] "i"(kOwnBits + 8),
        [place] "i"(kGreenBits)
      : "cc", "memory");
}

}  // namespace pfx

#endif
