// Nostalgia's one-pass loop written by hand for 32-bit ARM in ARM state without NEON (the core's
// multiplies on 16-bit halves and its packing, ARMv6 on): the same rule as
// looks/preset_chains.cpp's nostalgia(), step for step, with a fixed plan of the registers. Blue
// and red share a word, so each of the two conversions' three sums is one dual multiply and one
// multiply-add of green; the saturation leaves its channels in top halves (scale 2^16), which one
// pack puts back into a pair for the second conversion; the closing temperature's clamps are one
// table read a channel. Its values need four working registers; the two pointers, one base register
// for every table and seven weight words take the other ten, and only the run's end is read from
// the stack.
#pragma once

// Not in a build for NEON throughout (the armv7-neon preset): its NEON kernel takes every run
// but the last few pixels, and with the vector registers in play GCC cannot give the loop its
// fourteen core registers.
#if defined(__arm__) && !defined(__thumb__) && defined(__ARM_FEATURE_DSP) && !defined(__ARM_NEON)
#define PFX_NOSTALGIA_BY_HAND 1
#else
#define PFX_NOSTALGIA_BY_HAND 0
#endif

#if PFX_NOSTALGIA_BY_HAND

#include <cstddef>
#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/exposure.h"
#include "adjust/faded_colour.h"
#include "adjust/halves.h"
#include "adjust/saturation.h"
#include "adjust/temperature.h"
#include "frame/pixel.h"
#include "looks/channel_tables.h"

namespace pfx {

namespace nostalgia_by_hand {

constexpr int32_t kSpan = ChromaThenChannels::kSpan;
constexpr Temperature kTemperature(13);

// The closing temperature's channels before their clamp: luma plus a term of one chroma byte
// (red, blue) or of both (green). Their reach over every byte decides the clamp table's span.
struct Reach {
  int32_t low, high;
};
constexpr Reach temperature_terms() {
  Reach r{0, 0};
  const auto take = [&r](int32_t v) {
    r.low = v < r.low ? v : r.low;
    r.high = v > r.high ? v : r.high;
  };
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t c = (i ^ 128) - 128;
    const int32_t cb = c + kTemperature.cb_shift(), cr = c + kTemperature.cr_shift();
    take((359 * cr) >> 8);
    take((454 * cb) >> 8);
  }
  // Green's term falls as either chroma rises, so its extremes lie at the corners.
  const int32_t cb_lo = -128 + kTemperature.cb_shift(), cb_hi = 127 + kTemperature.cb_shift();
  const int32_t cr_lo = -128 + kTemperature.cr_shift(), cr_hi = 127 + kTemperature.cr_shift();
  take(-((88 * cb_hi + 183 * cr_hi) >> 8));
  take(-((88 * cb_lo + 183 * cr_lo) >> 8));
  return r;
}
constexpr int32_t kClampLow = -256, kClampSpan = 768;
static_assert(kClampLow <= temperature_terms().low &&
              255 + temperature_terms().high < kClampLow + kClampSpan);

// Every table within a load's reach (4095 bytes) of the base, the brightness's Cr words, which
// are then read by the index alone. The byte tables lie before it, so that luma's place in them is
// the base plus luma; the words hold the tables' places as their starts.
struct Tables {
  uint8_t clamp[kClampSpan];
  uint8_t bytes[3 * kSpan];  // brightness's run: blue, red, green
  uint32_t cr12[256], cb12[256], cr13[256], cb13[256];
};
constexpr int32_t at(size_t offset) {
  return static_cast<int32_t>(offset) - static_cast<int32_t>(offsetof(Tables, cr12));
}
// The other word tables' places are the offsets of their loads (at most 4095).
static_assert(at(offsetof(Tables, cb13)) < 4096);

struct Place {
  int32_t r, g, b;
};
constexpr int32_t kBytes = at(offsetof(Tables, bytes));
constexpr Place kPlace12{kBytes + kSpan, kBytes + 2 * kSpan, kBytes};
constexpr int32_t kZero = at(offsetof(Tables, clamp)) - kClampLow;  // the clamp's value 0

// The words as ChromaWords (looks/channel_tables.h) makes them, with the split moved: the own
// channel's term in the top 12 bits, which reach every table here, and green's in the low 20,
// 8 bits below the point and 12 above, which hold green's place and its terms.
constexpr int32_t kOwnBits = 12, kGreenBits = 32 - kOwnBits;
// Every place lies below the base, the clamp's lowest: its terms reach 256 below it at most (the
// brightness's own terms stay within 227 of their places, green's within 137).
static_assert(kZero < kBytes && kBytes + 3 * kSpan <= 0);
static_assert(kZero - 256 >= -(1 << (kOwnBits - 1)) && kZero - 256 >= -(1 << (kGreenBits - 9)));
constexpr uint32_t word(int32_t own, int32_t green) {
  return (static_cast<uint32_t>(own) << kGreenBits) +
         (static_cast<uint32_t>(green) & ((1u << kGreenBits) - 1));
}

// The weights, two halves to a word where a dual multiply reads them: blue's in the bottom half
// and red's in the top one, as a pixel's blue and red lie after uxtb16.
using halves::pair;
constexpr uint32_t kLuma = pair(29, 77), kCr = pair(-21, 128), kCb = pair(128, -43);
constexpr Saturation kSaturation(7);
static_assert(kSaturation.strength() <= 1024);
// Green's: luma's and Cr's; Cb's and the saturation's grey (scaled by 2^6, as all its weights).
constexpr uint32_t kGreen = pair(150, -107);
constexpr uint32_t kGreenCbGrey = pair(-85, kSaturation.green_weight() << 6);
constexpr uint32_t kGrey = pair(kSaturation.red_weight() << 6, kSaturation.blue_weight() << 6);
constexpr uint32_t kStrength = static_cast<uint32_t>(kSaturation.strength() << 6);
static_assert((kSaturation.green_weight() << 6) < 32768 && (kSaturation.red_weight() << 6) < 32768);

}  // namespace nostalgia_by_hand

class NostalgiaByHand {
 public:
  NostalgiaByHand() {
    using namespace nostalgia_by_hand;
    for (int32_t i = 0; i < kClampSpan; ++i)
      t_.clamp[i] = static_cast<uint8_t>(clamp_byte(kClampLow + i));
    const Brightness brightness(12);
    const int32_t dy = brightness.shift();
    const Rgb lo = ChromaThenChannels::lows(dy, 0, 0);
    const Rgb start{kPlace12.r - lo.r, kPlace12.g - lo.g, kPlace12.b - lo.b};
    const int32_t dcb = kTemperature.cb_shift(), dcr = kTemperature.cr_shift();
    for (int32_t i = 0; i < 256; ++i) {
      const int32_t c = (i ^ 128) - 128;
      t_.cr12[i] = word(dy + ((359 * c) >> 8) + start.r, 256 * (dy + start.g) + 255 - 183 * c);
      t_.cb12[i] = word(dy + ((454 * c) >> 8) + start.b, -88 * c);
      const int32_t cb = c + dcb, cr = c + dcr;
      t_.cr13[i] = word(((359 * cr) >> 8) + kZero, 256 * kZero + 255 - 183 * cr);
      t_.cb13[i] = word(((454 * cb) >> 8) + kZero, -88 * cb);
    }
    const Fade fade(50);
    const Exposure exposure(11);
    for (int32_t i = 0; i < kSpan; ++i) {
      const Rgb c =
          exposure(fade(Rgb{clamp_byte(lo.r + i), clamp_byte(lo.g + i), clamp_byte(lo.b + i)}));
      t_.bytes[kPlace12.r - kBytes + i] = static_cast<uint8_t>(c.r);
      t_.bytes[kPlace12.g - kBytes + i] = static_cast<uint8_t>(c.g);
      t_.bytes[kPlace12.b - kBytes + i] = static_cast<uint8_t>(c.b);
    }
  }

  // dst[i] = nostalgia(src[i]) for i < n; src and dst may be the same buffer.
  void run(const uint32_t* src, uint32_t* dst, size_t n) const;

 private:
  nostalgia_by_hand::Tables t_;
};

// One pixel: s and d step on by one. The registers: s and d the loop's pointers, t the base;
// ka .. kg the weights, k the saturation's strength; w0 .. w3 the values. Alpha is read again
// from the source at the end.
// clang-format off
#define PFX_NOSTALGIA_PIXEL                                                                        \
  /* The pixel: blue and red in halves of one word (w1), green (w0). */                            \
  "ldr    %[w0], [%[s]], #4\n\t"                                                                   \
  "uxtb16 %[w1], %[w0]\n\t"                                                                        \
  "ubfx   %[w0], %[w0], #8, #8\n\t"                                                                \
  /* The brightness's Cr word (w2), its Cb word (w3), luma's place in the tables (w1). */          \
  "smuad  %[w2], %[w1], %[kcr]\n\t"                                                                \
  "smlabt %[w2], %[w0], %[kg], %[w2]\n\t"                                                          \
  "ubfx   %[w2], %[w2], #8, #8\n\t"                                                                \
  "ldr    %[w2], [%[t], %[w2], lsl #2]\n\t"                                                        \
  "smuad  %[w3], %[w1], %[kcb]\n\t"                                                                \
  "smlabb %[w3], %[w0], %[kgg], %[w3]\n\t"                                                         \
  "ubfx   %[w3], %[w3], #8, #8\n\t"                                                                \
  "add    %[w3], %[t], %[w3], lsl #2\n\t"                                                          \
  "ldr    %[w3], [%[w3], #%c[cb12]]\n\t"                                                           \
  "smuad  %[w1], %[w1], %[ky]\n\t"                                                                 \
  "smlabb %[w1], %[w0], %[kg], %[w1]\n\t"                                                          \
  "add    %[w1], %[t], %[w1], asr #8\n\t"                                                          \
  /* Its run of rules: each channel's table at luma's place plus its term (green's is the          \
     words' sum). */                                                                               \
  "add    %[w0], %[w2], %[w3]\n\t"                                                                 \
  "lsl    %[w0], %[w0], #%c[own]\n\t"                                                              \
  "ldrb   %[w0], [%[w1], %[w0], asr #%c[green]]\n\t"                                               \
  "ldrb   %[w2], [%[w1], %[w2], asr #%c[place]]\n\t"                                               \
  "ldrb   %[w3], [%[w1], %[w3], asr #%c[place]]\n\t"                                               \
  /* The saturation: grey (w1), then each channel's sum, the channel in its top half; blue and     \
     red packed again (w2). */                                                                     \
  "smulbb %[w1], %[w2], %[kgr]\n\t"                                                                \
  "smlabt %[w1], %[w3], %[kgr], %[w1]\n\t"                                                         \
  "smlabt %[w1], %[w0], %[kgg], %[w1]\n\t"                                                         \
  "mla    %[w2], %[w2], %[k], %[w1]\n\t"                                                           \
  "mla    %[w0], %[w0], %[k], %[w1]\n\t"                                                           \
  "mla    %[w3], %[w3], %[k], %[w1]\n\t"                                                           \
  "pkhtb  %[w2], %[w2], %[w3], asr #16\n\t"                                                        \
  /* The temperature's Cr word (w1), Cb word (w3), luma's place in the clamp (w2). */              \
  "smuad  %[w1], %[w2], %[kcr]\n\t"                                                                \
  "smlatt %[w1], %[w0], %[kg], %[w1]\n\t"                                                          \
  "ubfx   %[w1], %[w1], #8, #8\n\t"                                                                \
  "add    %[w1], %[t], %[w1], lsl #2\n\t"                                                          \
  "ldr    %[w1], [%[w1], #%c[cr13]]\n\t"                                                           \
  "smuad  %[w3], %[w2], %[kcb]\n\t"                                                                \
  "smlatb %[w3], %[w0], %[kgg], %[w3]\n\t"                                                         \
  "ubfx   %[w3], %[w3], #8, #8\n\t"                                                                \
  "add    %[w3], %[t], %[w3], lsl #2\n\t"                                                          \
  "ldr    %[w3], [%[w3], #%c[cb13]]\n\t"                                                           \
  "smuad  %[w2], %[w2], %[ky]\n\t"                                                                 \
  "smlatb %[w2], %[w0], %[kg], %[w2]\n\t"                                                          \
  "add    %[w2], %[t], %[w2], asr #8\n\t"                                                          \
  /* The clamped channels. */                                                                      \
  "add    %[w0], %[w1], %[w3]\n\t"                                                                 \
  "lsl    %[w0], %[w0], #%c[own]\n\t"                                                              \
  "ldrb   %[w0], [%[w2], %[w0], asr #%c[green]]\n\t"                                               \
  "ldrb   %[w1], [%[w2], %[w1], asr #%c[place]]\n\t"                                               \
  "ldrb   %[w3], [%[w2], %[w3], asr #%c[place]]\n\t"                                               \
  /* The pixel again, with the source's alpha. */                                                  \
  "ldrb   %[w2], [%[s], #-1]\n\t"                                                                  \
  "orr    %[w3], %[w3], %[w0], lsl #8\n\t"                                                         \
  "orr    %[w3], %[w3], %[w1], lsl #16\n\t"                                                        \
  "orr    %[w3], %[w3], %[w2], lsl #24\n\t"                                                        \
  "str    %[w3], [%[d]], #4\n\t"
// clang-format on

// The run's end stays on the stack, read where the values are done.
inline void NostalgiaByHand::run(const uint32_t* src, uint32_t* dst, size_t n) const {
  if (n == 0) return;
  const uint32_t* const end = src + n;
  using namespace nostalgia_by_hand;
  uint32_t w0, w1, w2, w3;
  asm volatile(
      // Two pixels a turn, so the end is read from the stack once for two; a run of odd length
      // enters at the second.
      "ldr    %[w0], %[e]\n\t"
      "sub    %[w0], %[w0], %[s]\n\t"
      "tst    %[w0], #4\n\t"
      "bne    2f\n\t"
      "1:\n\t" PFX_NOSTALGIA_PIXEL "2:\n\t" PFX_NOSTALGIA_PIXEL
      "ldr    %[w0], %[e]\n\t"
      "cmp    %[s], %[w0]\n\t"
      "bne    1b\n\t"
      : [s] "+r"(src), [d] "+r"(dst), [w0] "=&r"(w0), [w1] "=&r"(w1), [w2] "=&r"(w2), [w3] "=&r"(w3)
      : [e] "m"(end), [t] "r"(t_.cr12), [ky] "r"(kLuma), [kcr] "r"(kCr), [kcb] "r"(kCb),
        [kg] "r"(kGreen), [kgg] "r"(kGreenCbGrey), [kgr] "r"(kGrey), [k] "r"(kStrength),
        [cb12] "i"(at(offsetof(Tables, cb12))), [cr13] "i"(at(offsetof(Tables, cr13))),
        [cb13] "i"(at(offsetof(Tables, cb13))), [own] "i"(kOwnBits), [green] "i"(kOwnBits + 8),
        [place] "i"(kGreenBits)
      : "cc", "memory");
}
#undef PFX_NOSTALGIA_PIXEL

}  // namespace pfx

#endif
