// The tone curves of one channel value, for the curve functions themselves and for the vintage
// look, which folds runs of them into one table per channel.
#pragma once

#include <cmath>
#include <cstdint>

namespace pfx {

// n / 255 to the power 1 / gamma, scaled back to 0..255 and rounded half up, for n in 0..255.
// The clamp is made in double before the conversion, so a gamma of zero, a negative gamma or a
// NaN (whose products may be infinite or NaN) still gives a byte: NaN reads as 0. constexpr so
// that the vintage look's fixed curves are made by the compiler (GCC evaluates pow in constant
// expressions); a test checks them against the maths library's pow at run time.
constexpr int32_t gamma_entry(int32_t n, double gamma) {
  const double t = std::pow(n / 255.0, 1.0 / gamma) * 255.0 + 0.5;
  if (!(t >= 0.0)) return 0;
  if (t >= 255.0) return 255;
  return static_cast<int32_t>(t);
}

// ln n for n = 1..255 (entry 0 unused), made by the compiler from n = 2^k m, m in [0.75, 1.5):
// ln n = k ln 2 + 2 atanh(s) for s = (m - 1) / (m + 1), |s| <= 1/5, whose series to s^29 leaves
// less than 1e-21. The gamma curve takes its powers from them (a test holds each within 2e-15 of
// the maths library's log).
struct NaturalLogs {
  double of[256];
};

constexpr NaturalLogs natural_logs() {
  NaturalLogs logs{};
  constexpr double kLn2 = 0.693147180559945309417;
  for (int32_t n = 1; n < 256; ++n) {
    int32_t k = 0;
    double m = n;
    while (m >= 1.5) {
      m /= 2;
      ++k;
    }
    const double s = (m - 1) / (m + 1);
    double sum = 0.0, power = s;
    for (int32_t j = 1; j < 30; j += 2) {
      sum += power / j;
      power *= s * s;
    }
    logs.of[n] = k * kLn2 + 2 * sum;
  }
  return logs;
}

inline constexpr NaturalLogs kNaturalLogs = natural_logs();

// Input levels: low..high stretched to 0..255, scale = 261120 / (high - low), for low < high.
// The arithmetic is 64-bit, so any pair of levels follows the formulas without overflowing; for
// 0 <= low < high <= 255 it gives the same values as 32 bits.
struct InputLevels {
  int64_t low, scale;
  constexpr InputLevels(int32_t low_, int32_t high)
      : low(low_), scale(261120 / (int64_t{high} - low_)) {}
  constexpr int32_t operator()(int32_t c) const {
    const int64_t v = (scale * (c - low)) >> 10;
    return static_cast<int32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
};

// Output levels: 0..255 squeezed into low..high, scale = (high - low) * 1024 / 255.
struct OutputLevels {
  int64_t low, scale;
  constexpr OutputLevels(int32_t low_, int32_t high)
      : low(low_), scale((int64_t{high} - low_) * 1024 / 255) {}
  constexpr int32_t operator()(int32_t c) const {
    const int64_t v = ((scale * c) >> 10) + low;
    return static_cast<int32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
};

}  // namespace pfx
