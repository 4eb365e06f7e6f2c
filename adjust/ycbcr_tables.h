// Brightness and temperature with their chroma terms looked up rather than multiplied, for the
// targets whose schedule says so (schedule::kChromaTables).
#pragma once

#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/temperature.h"
#include "adjust/ycbcr.h"
#include "frame/pixel.h"
#include "frame/schedule.h"

namespace pfx {

// A rule to_rgb(y + dy, cb + dcb, cr + dcr) with the terms of each chroma byte made per call:
// red is y plus a term of Cr, blue y plus a term of Cb, green y less the floor of the sum of a
// term of each over 256 (the luma shift, folded in as 256 dy, passes through the floor whole).
// Five multiplies a pixel are left of the round trip's thirteen, and few enough constants for
// the registers of a 32-bit core.
class ChromaTables {
 public:
  ChromaTables(int32_t dy, int32_t dcb, int32_t dcr) {
    for (int32_t i = 0; i < 256; ++i) {
      const int32_t cb = i - 128 + dcb, cr = i - 128 + dcr;
      cr_[i] = {dy + ((359 * cr) >> 8), 183 * cr - 256 * dy};
      cb_[i] = {dy + ((454 * cb) >> 8), 88 * cb};
    }
  }
  explicit ChromaTables(const Brightness& rule) : ChromaTables(rule.shift(), 0, 0) {}
  explicit ChromaTables(const Temperature& rule)
      : ChromaTables(0, rule.cb_shift(), rule.cr_shift()) {}

  Rgb operator()(Rgb c) const {
    const uint32_t ycr = luma_and_cr(c);
    const int32_t y = static_cast<int32_t>((ycr >> 8) & 0xFFu);
    const Terms& cr = cr_[(static_cast<int32_t>(ycr) >> 24) + 128];
    const Terms& cb = cb_[((128 * c.b - (43 * c.r + 85 * c.g)) >> 8) + 128];
    return {clamp_byte(y + cr.own), clamp_byte(y - ((cb.green + cr.green) >> 8)),
            clamp_byte(y + cb.own)};
  }

  // Luma's sum (0..65280) in the low half of one word and Cr's (-32640..32640) in the high half,
  // which the low half never carries into: three multiplies and three constants for both.
  static uint32_t luma_and_cr(Rgb c) {
    return static_cast<uint32_t>(c.r) * kRed + static_cast<uint32_t>(c.g) * kGreen +
           static_cast<uint32_t>(c.b) * kBlue;
  }

 private:
  static constexpr uint32_t kRed = 77u + (128u << 16), kGreen = 150u - (107u << 16),
                            kBlue = 29u - (21u << 16);

  // A chroma byte's term in its own channel (red for Cr, blue for Cb) and its part of green's.
  struct Terms {
    int32_t own, green;
  };
  Terms cr_[256], cb_[256];
};

// Brightness or temperature in the target's form: the rule itself, or its tables.
template <class Rule>
auto chroma_form(const Rule& rule) {
  if constexpr (schedule::kChromaTables) {
    return ChromaTables(rule);
  } else {
    return rule;
  }
}

}  // namespace pfx
