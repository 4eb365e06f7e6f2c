// Retro's one-pass loop written by hand for 32-bit ARM in ARM state without NEON (the core's
// multiplies on 16-bit halves and its packing, ARMv6 on): the same rule as
// looks/preset_chains.cpp's RetroInHalves, step for step, with a fixed plan of the registers.
// Blue and red share a word through both conversions, so each conversion's three sums are one
// dual multiply and one multiply-add of green apiece: the first saturation leaves its channels in
// top halves (scale 2^16), which one pack pairs again, and the contrast's bytes are paired by
// another. Its values need four working registers; the two pointers, one base register for every
// table and seven weight words take the other ten. Only the first saturation's grey weights are
// read each pixel, two words by one load, and the run's end is read from the stack once a turn.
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
#include "adjust/saturation.h"
#include "frame/pixel.h"
#include "looks/channel_tables.h"

namespace pfx {

namespace retro_by_hand {

constexpr int32_t kSpan = ChromaThenChannels::kSpan;
using S5 = halves::Desaturation<5, 6>;
constexpr Saturation kS7(7);
constexpr Brightness kBrightness12(12);
constexpr Fade kFade(50);

// The second saturation's sums over 2^10, which index the first contrast's table, never fall
// below this: the faded colour before it lifts every channel off black.
constexpr int32_t least_contrast_index() {
  Rgb least{255, 255, 255};
  const int32_t lo = ChromaThenChannels::lows(kBrightness12.shift(), 0, 0).r;
  for (int32_t i = 0; i < kSpan; ++i) {
    const Rgb c = kFade(Rgb{clamp_byte(lo + i), clamp_byte(lo + i), clamp_byte(lo + i)});
    least = {c.r < least.r ? c.r : least.r, c.g < least.g ? c.g : least.g,
             c.b < least.b ? c.b : least.b};
  }
  const int32_t grey =
      least.r * kS7.red_weight() + least.g * kS7.green_weight() + least.b * kS7.blue_weight();
  const int32_t channel = least.r < least.g ? (least.r < least.b ? least.r : least.b)
                                            : (least.g < least.b ? least.g : least.b);
  return (grey + kS7.strength() * channel) >> 10;
}

// Every table within a load's reach (4095 bytes either way) of the base, the first brightness's
// Cr words, which are then read by the index alone. The first contrast's table lies just below
// it backwards, its value v at the base less v, so that its reads take the second saturation's
// sums shifted in the load's address too; its lowest indices are never read, which leaves room
// for the first saturation's grey weights, read as a pair. The two brightnesses' byte tables lie
// below that, so that the place of luma in them is the base plus luma, one instruction; their
// words hold the tables' places as their starts.
constexpr int32_t kContrastBytes = 248;
struct Tables {
  uint8_t bytes[6 * kSpan];
  uint8_t c9[kContrastBytes];  // value v at [kContrastBytes + 8 - v]
  uint32_t grey5[2];           // the first saturation's: blue and red; green (bottom half)
  uint32_t cr12[256], cb12[256], cr11[256], cb11[256];
};
constexpr int32_t at(size_t offset) {
  return static_cast<int32_t>(offset) - static_cast<int32_t>(offsetof(Tables, cr12));
}
static_assert(at(offsetof(Tables, grey5)) == -8 && at(offsetof(Tables, c9)) == -8 - kContrastBytes);
static_assert(least_contrast_index() > 8 && kContrastBytes + 8 > 255);
static_assert(at(offsetof(Tables, cb11)) < 4096);

// Each brightness's byte tables relative to the base: blue and red first, then both greens,
// nearest the base, so that green's terms stay small (below).
struct Place {
  int32_t r, g, b;
};
constexpr int32_t kBytes = at(offsetof(Tables, bytes));
constexpr Place kPlace11{kBytes + kSpan, kBytes + 4 * kSpan, kBytes};
constexpr Place kPlace12{kBytes + 3 * kSpan, kBytes + 5 * kSpan, kBytes + 2 * kSpan};

// The words as ChromaWords (looks/channel_tables.h) makes them, with the split moved: the own
// channel's term in the top 13 bits and green's in the low 19, 8 bits below the point and 11
// above, which hold green's place and its terms. A channel's read lies within 8 + 227 of its
// place (8 + 137 for green's).
constexpr int32_t kOwnBits = 13, kGreenBits = 32 - kOwnBits;
static_assert(kBytes - 8 - 227 >= -(1 << (kOwnBits - 1)));
static_assert(kPlace11.g - 8 - 137 >= -(1 << (kGreenBits - 9)) && kPlace12.g < 0);
constexpr uint32_t word(int32_t own, int32_t green) {
  return (static_cast<uint32_t>(own) << kGreenBits) +
         (static_cast<uint32_t>(green) & ((1u << kGreenBits) - 1));
}

// The weights, two halves to a word where a dual multiply reads them: blue's in the bottom half
// and red's in the top one, as a pixel's blue and red lie after uxtb16.
using halves::pair;
constexpr uint32_t kLuma = pair(29, 77), kCr = pair(-21, 128), kCb = pair(128, -43);
// Green's: luma's and Cr's; Cb's and the first saturation's strength (scaled by 2^6).
constexpr uint32_t kGreen = pair(150, -107);
constexpr uint32_t kGreenCbStrength5 = pair(-85, S5::kRule.strength() << 6);
// The second saturation's: red's and green's grey weights; blue's and its strength.
constexpr uint32_t kGrey7 = pair(kS7.red_weight(), kS7.green_weight());
constexpr uint32_t kBlueStrength7 = pair(kS7.blue_weight(), kS7.strength());
static_assert(kS7.strength() <= 1024 && (S5::kRule.strength() << 6) < 32768);

}  // namespace retro_by_hand

class RetroByHand {
 public:
  RetroByHand() {
    using namespace retro_by_hand;
    const Contrast c9(9);
    for (int32_t v = kContrastBytes + 8 - 255; v < kContrastBytes; ++v)
      t_.c9[v] = static_cast<uint8_t>(c9.channel(kContrastBytes + 8 - v));
    t_.grey5[0] = S5::kBlueRed;
    t_.grey5[1] = S5::kGreenStrength;
    brightness(t_.cr12, t_.cb12, kPlace12, kBrightness12, kFade);
    brightness(t_.cr11, t_.cb11, kPlace11, Brightness(11), Contrast(12));
  }

  // dst[i] = retro(src[i]) for i < n; src and dst may be the same buffer.
  void run(const uint32_t* src, uint32_t* dst, size_t n) const;

 private:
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

// One pixel: s and d step on by one. The registers: s and d the loop's pointers, t the base;
// ky .. k7b the weights; w0 .. w3 the values, w2 and w3 a pair that one load fills. The source
// pixel is stored first, alpha and all, and its three channels are written over it at the end.
// clang-format off
#define PFX_RETRO_PIXEL                                                                            \
  /* The pixel: blue and red in halves of one word (w0), green (w1); the grey weights. */          \
  "ldr    %[w1], [%[s]], #4\n\t"                                                                   \
  "ldrd   %Q[w23], %R[w23], [%[t], #-8]\n\t"                                                       \
  "str    %[w1], [%[d]], #4\n\t"                                                                   \
  "uxtb16 %[w0], %[w1]\n\t"                                                                        \
  "ubfx   %[w1], %[w1], #8, #8\n\t"                                                                \
  /* The first saturation: grey (w2), then each channel's sum with the channel in its top half     \
     (w1 green, w3 blue, w2 red); blue and red packed again (w0). */                               \
  "smuad  %Q[w23], %[w0], %Q[w23]\n\t"                                                             \
  "smlabb %Q[w23], %[w1], %R[w23], %Q[w23]\n\t"                                                    \
  "smlabt %[w1], %[w1], %[kgx], %Q[w23]\n\t"                                                       \
  "smlabt %R[w23], %[w0], %[kgx], %Q[w23]\n\t"                                                     \
  "smlatt %Q[w23], %[w0], %[kgx], %Q[w23]\n\t"                                                     \
  "pkhtb  %[w0], %Q[w23], %R[w23], asr #16\n\t"                                                    \
  /* The first brightness's Cr word (w2), its Cb word (w3), luma's place in the tables (w0). */    \
  "smuad  %Q[w23], %[w0], %[kcr]\n\t"                                                              \
  "smlatt %Q[w23], %[w1], %[kg], %Q[w23]\n\t"                                                      \
  "ubfx   %Q[w23], %Q[w23], #8, #8\n\t"                                                            \
  "ldr    %Q[w23], [%[t], %Q[w23], lsl #2]\n\t"                                                    \
  "smuad  %R[w23], %[w0], %[kcb]\n\t"                                                              \
  "smlatb %R[w23], %[w1], %[kgx], %R[w23]\n\t"                                                     \
  "ubfx   %R[w23], %R[w23], #8, #8\n\t"                                                            \
  "add    %R[w23], %[t], %R[w23], lsl #2\n\t"                                                      \
  "ldr    %R[w23], [%R[w23], #%c[cb12]]\n\t"                                                       \
  "smuad  %[w0], %[w0], %[ky]\n\t"                                                                 \
  "smlatb %[w0], %[w1], %[kg], %[w0]\n\t"                                                          \
  "add    %[w0], %[t], %[w0], asr #8\n\t"                                                          \
  /* Its run of rules: each channel's table at luma's place plus its term (green's is the          \
     words' sum). */                                                                               \
  "add    %[w1], %Q[w23], %R[w23]\n\t"                                                             \
  "lsl    %[w1], %[w1], #%c[own]\n\t"                                                              \
  "ldrb   %[w1], [%[w0], %[w1], asr #%c[green]]\n\t"                                               \
  "ldrb   %Q[w23], [%[w0], %Q[w23], asr #%c[place]]\n\t"                                           \
  "ldrb   %R[w23], [%[w0], %R[w23], asr #%c[place]]\n\t"                                           \
  /* The second saturation: grey (w0), each channel's sum (w2 red, w1 green, w3 blue), then the    \
     contrast's table at each sum over 2^10; blue and red paired (w0). */                          \
  "smulbb %[w0], %Q[w23], %[k7a]\n\t"                                                              \
  "smlabt %[w0], %[w1], %[k7a], %[w0]\n\t"                                                         \
  "smlabb %[w0], %R[w23], %[k7b], %[w0]\n\t"                                                       \
  "smlabt %Q[w23], %Q[w23], %[k7b], %[w0]\n\t"                                                     \
  "smlabt %[w1], %[w1], %[k7b], %[w0]\n\t"                                                         \
  "smlabt %R[w23], %R[w23], %[k7b], %[w0]\n\t"                                                     \
  "ldrb   %Q[w23], [%[t], -%Q[w23], lsr #10]\n\t"                                                  \
  "ldrb   %[w1], [%[t], -%[w1], lsr #10]\n\t"                                                      \
  "ldrb   %R[w23], [%[t], -%R[w23], lsr #10]\n\t"                                                  \
  "pkhbt  %[w0], %R[w23], %Q[w23], lsl #16\n\t"                                                    \
  /* The second brightness's words and luma's place, as the first's, green in a bottom half. */    \
  "smuad  %Q[w23], %[w0], %[kcr]\n\t"                                                              \
  "smlabt %Q[w23], %[w1], %[kg], %Q[w23]\n\t"                                                      \
  "ubfx   %Q[w23], %Q[w23], #8, #8\n\t"                                                            \
  "add    %Q[w23], %[t], %Q[w23], lsl #2\n\t"                                                      \
  "ldr    %Q[w23], [%Q[w23], #%c[cr11]]\n\t"                                                       \
  "smuad  %R[w23], %[w0], %[kcb]\n\t"                                                              \
  "smlabb %R[w23], %[w1], %[kgx], %R[w23]\n\t"                                                     \
  "ubfx   %R[w23], %R[w23], #8, #8\n\t"                                                            \
  "add    %R[w23], %[t], %R[w23], lsl #2\n\t"                                                      \
  "ldr    %R[w23], [%R[w23], #%c[cb11]]\n\t"                                                       \
  "smuad  %[w0], %[w0], %[ky]\n\t"                                                                 \
  "smlabb %[w0], %[w1], %[kg], %[w0]\n\t"                                                          \
  "add    %[w0], %[t], %[w0], asr #8\n\t"                                                          \
  "add    %[w1], %Q[w23], %R[w23]\n\t"                                                             \
  "lsl    %[w1], %[w1], #%c[own]\n\t"                                                              \
  "ldrb   %[w1], [%[w0], %[w1], asr #%c[green]]\n\t"                                               \
  "ldrb   %Q[w23], [%[w0], %Q[w23], asr #%c[place]]\n\t"                                           \
  "ldrb   %R[w23], [%[w0], %R[w23], asr #%c[place]]\n\t"                                           \
  /* The channels over the stored pixel. */                                                        \
  "strb   %R[w23], [%[d], #-4]\n\t"                                                                \
  "strb   %[w1], [%[d], #-3]\n\t"                                                                  \
  "strb   %Q[w23], [%[d], #-2]\n\t"
// clang-format on

// Eight pixels a turn, so the end is read from the stack once for eight; a run enters the turn
// at the pixel that leaves a whole number of turns after it, by a table of branches.
inline void RetroByHand::run(const uint32_t* src, uint32_t* dst, size_t n) const {
  if (n == 0) return;
  const uint32_t* const end = src + n;
  using namespace retro_by_hand;
  uint32_t w0, w1;
  uint64_t w23;
  asm volatile(
      "ldr    %[w0], %[e]\n\t"
      "sub    %[w0], %[s], %[w0]\n\t"
      "and    %[w0], %[w0], #28\n\t"
      "add    pc, pc, %[w0]\n\t"
      "nop\n\t"
      "b      10f\n\t"
      "b      11f\n\t"
      "b      12f\n\t"
      "b      13f\n\t"
      "b      14f\n\t"
      "b      15f\n\t"
      "b      16f\n\t"
      "b      17f\n\t"
      "10:\n\t" PFX_RETRO_PIXEL "11:\n\t" PFX_RETRO_PIXEL "12:\n\t" PFX_RETRO_PIXEL
      "13:\n\t" PFX_RETRO_PIXEL "14:\n\t" PFX_RETRO_PIXEL "15:\n\t" PFX_RETRO_PIXEL
      "16:\n\t" PFX_RETRO_PIXEL "17:\n\t" PFX_RETRO_PIXEL
      "ldr    %[w0], %[e]\n\t"
      "cmp    %[s], %[w0]\n\t"
      "bne    10b\n\t"
      : [s] "+r"(src), [d] "+r"(dst), [w0] "=&r"(w0), [w1] "=&r"(w1), [w23] "=&r"(w23)
      : [e] "m"(end), [t] "r"(t_.cr12), [ky] "r"(kLuma), [kcr] "r"(kCr), [kcb] "r"(kCb),
        [kg] "r"(kGreen), [kgx] "r"(kGreenCbStrength5), [k7a] "r"(kGrey7),
        [k7b] "r"(kBlueStrength7), [cb12] "i"(at(offsetof(Tables, cb12))),
        [cr11] "i"(at(offsetof(Tables, cr11))), [cb11] "i"(at(offsetof(Tables, cb11))),
        [own] "i"(kOwnBits), [green] "i"(kOwnBits + 8), [place] "i"(kGreenBits)
      : "cc", "memory");
}
#undef PFX_RETRO_PIXEL

}  // namespace pfx

#endif
