// Auto adjust: a one-touch tone mapping driven by the image's own lightness histogram.
//
// The first pass measures each pixel's lightness (percent, 20 fraction bits) and counts the
// lightness levels 1..100. From the counts comes an equalising tone curve: each level's weight is
// its count damped by the logarithm of that count against the largest one, plus a uniform weight
// chosen by how much of the image is already bright. The second pass maps each pixel's lightness
// through the curve (sampled at even levels) and scales red, green and blue by the ratio of new
// to old luma; where that would push a channel past 255 the pixel is scaled so its strongest
// channel lands on 254 instead, which keeps saturated colours bright and their hue intact. Images
// under 150 pixels in either direction get a fixed contrast boost instead.
//
// Everything the second pass needs of a pixel follows from its luma, so it recomputes the luma
// from the source pixel instead of keeping planes of it from the first pass: the call needs no
// per-pixel scratch, and in place each pixel is still read before its own word is written (out
// of place the NEON passes keep it in the destination, whose words the second pass overwrites
// anyway). The gain, new luma over old, depends on the luma alone once the curve is known; large
// images look it up in a table of every luma (every even one: the luma weights are even), built
// once per call, instead of dividing for every pixel.
//
// Counts reach the pixel count of the image, so the bright share and the weighted histogram are
// formed in 64 bits: a few megapixels already carry them past 2^31.
//
// Four module-wide parameters tune the curve; fx_set_hdr changes them within their ranges.
#include "auto/auto_adjust.h"
#include "auto/kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__ARM_FEATURE_SIMD32)
#include <arm_acle.h>
#endif
#if defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "frame/dispatch.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "frame/schedule.h"
#include "photofx.h"

extern "C" {

int32_t g_HDR_Threshold = 70;
int32_t g_HDR_CutOff = 100;
int32_t g_HDR_Weight1 = 1000;
int32_t g_HDR_Weight2 = 5120;

}  // extern "C"

namespace pfx {
namespace {

// Smaller sides than this take the contrast path; the histogram would say little about them.
constexpr int32_t kMinCurveSide = 150;
constexpr int32_t kSmallImageContrast = 12;

constexpr int32_t kLevels = kLightnessLevels;

struct Range {
  int32_t lo, hi;
};

constexpr Range kThresholdRange{0, 127};
constexpr Range kCutOffRange{0, 100};
constexpr Range kWeightRange{300, 8196};

constexpr bool in_range(int32_t v, Range r) { return v >= r.lo && v <= r.hi; }

struct Params {
  int32_t threshold, cutoff, weight1, weight2;
};

// The globals are exported, so a host can store any value in them directly, bypassing
// fx_set_hdr. Each is held to its accepted range here: that keeps the weights from zeroing a
// divisor and the curve within the arithmetic below. A threshold outside 0..127 already gives
// the same choice as the nearer end, since the bright share is 0..100.
Params read_params() {
  return {clamp_to(g_HDR_Threshold, kThresholdRange.lo, kThresholdRange.hi),
          clamp_to(g_HDR_CutOff, kCutOffRange.lo, kCutOffRange.hi),
          clamp_to(g_HDR_Weight1, kWeightRange.lo, kWeightRange.hi),
          clamp_to(g_HDR_Weight2, kWeightRange.lo, kWeightRange.hi)};
}

struct Histogram {
  int64_t count[kLevels];  // level 0 is never counted
  int64_t largest;
  int64_t bright;  // pixels of level 50 and above
};

// Counts the lightness levels of n pixels into count[0..100] (level 0 included). The levels of a
// block are worked out first, in a loop the compiler vectorises; the counting is split four ways
// so that a run of one level does not wait on its own increments.
void count_levels_loop(const uint32_t* src, size_t n, uint32_t count[kLevels]) {
  constexpr size_t kBlock = 1024;
  uint32_t split[4][kLevels] = {};
  uint8_t level[kBlock];
  for (size_t start = 0; start < n; start += kBlock) {
    const size_t m = n - start < kBlock ? n - start : kBlock;
    const uint32_t* in = src + start;
    for (size_t i = 0; i < m; ++i) level[i] = static_cast<uint8_t>(level_of(luma_of(in[i])));
    size_t i = 0;
    for (; i + 4 <= m; i += 4) {
      ++split[0][level[i]];
      ++split[1][level[i + 1]];
      ++split[2][level[i + 2]];
      ++split[3][level[i + 3]];
    }
    for (; i < m; ++i) ++split[0][level[i]];
  }
  for (int32_t l = 0; l < kLevels; ++l) {
    count[l] = split[0][l] + split[1][l] + split[2][l] + split[3][l];
  }
}

// The first luma of level l or above (kLumas past level 100).
constexpr uint32_t first_luma_of_level(int32_t l) {
  uint32_t lo = 0, hi = kLumas;  // the answer lies in lo..hi
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (level_of(mid) >= l) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

void make_level_table(uint8_t* level) {
  uint32_t from = 0;
  for (int32_t l = 0; l < kLevels; ++l) {
    // Lumas are even: 2 h is of level l from half of the level's first luma, rounded up.
    const uint32_t to = (first_luma_of_level(l + 1) + 1) / 2;
    std::memset(level + from, l, to - from);
    from = to;
  }
}

namespace {

// The words after the level table in the scratch: two histograms of level pairs.
constexpr size_t kPairsOffset = (kHalfLumas + 3) / 4;
constexpr uint32_t kPairs = kLevels * kLevels;

// count_levels_loop through a table of the level of every half luma, made in `scratch` (kHalfLumas
// bytes).
// The levels of two neighbouring pixels index a histogram of level pairs, one increment for two
// pixels, in two histograms by turns so that a run of one pair does not wait on its own
// increments; their row and column sums give the levels' counts.
void count_levels_by_table(const uint32_t* src, size_t n, uint32_t count[kLevels],
                           uint32_t* scratch) {
  const auto* level = reinterpret_cast<uint8_t*>(scratch);
  make_level_table(reinterpret_cast<uint8_t*>(scratch));
  uint32_t* const p0 = scratch + kPairsOffset;
  uint32_t* const p1 = p0 + kPairs;
  for (uint32_t i = 0; i < 2 * kPairs; ++i) p0[i] = 0;
  const auto pair_of = [&](uint32_t a, uint32_t b) {
    return level[half_luma_by_lanes(a)] * kLevels + level[half_luma_by_lanes(b)];
  };
  const auto pair = [&](const uint32_t* s) { return pair_of(s[0], s[1]); };
  // Counted by pointer (with an index GCC keeps the end on the stack), eight pixels a step.
  const uint32_t* s = src;
  for (const uint32_t* const end = src + (n & ~size_t{7}); s != end;) {
#if defined(__arm__) && !defined(__thumb__)
    // Four pixels in one load: GCC loads them one by one, or two by two at most.
    register uint32_t a asm("r2"), b asm("r3"), c asm("r4"), d asm("r5");
    asm("ldm %4!, {%0, %1, %2, %3}"
        : "=r"(a), "=r"(b), "=r"(c), "=r"(d), "+r"(s)
        : "m"(*static_cast<const uint32_t(*)[4]>(static_cast<const void*>(s))));
    ++p0[pair_of(a, b)];
    ++p1[pair_of(c, d)];
    asm("ldm %4!, {%0, %1, %2, %3}"
        : "=r"(a), "=r"(b), "=r"(c), "=r"(d), "+r"(s)
        : "m"(*static_cast<const uint32_t(*)[4]>(static_cast<const void*>(s))));
    ++p0[pair_of(a, b)];
    ++p1[pair_of(c, d)];
#else
    ++p0[pair(s)];
    ++p1[pair(s + 2)];
    ++p0[pair(s + 4)];
    ++p1[pair(s + 6)];
    s += 8;
#endif
  }
  for (const uint32_t* const end = src + (n & ~size_t{1}); s != end; s += 2) ++p0[pair(s)];
  for (int32_t l = 0; l < kLevels; ++l) count[l] = 0;
  if (n & 1) ++count[level[half_luma_of(src[n - 1])]];
  fold_pairs<2>(p0, kPairs, count);
}

// count_levels without the level table: the kernel, then the plain loop. scratch: room for four
// times kLevels^2 words, or null.
void count_levels_worked_out(const uint32_t* src, size_t n, uint32_t count[kLevels],
                             uint32_t* scratch) {
  for (int32_t l = 0; l < kLevels; ++l) count[l] = 0;
  size_t done = 0;
  if (scratch != nullptr && neon_kernels()) done = neon::count_levels(src, n, count, scratch);
  if (scratch != nullptr && avx2_kernels()) {
    done = avx512_path(simd_path()) ? avx512::count_levels(src, n, count, scratch)
                                    : avx2::count_levels(src, n, count, scratch);
  }
  uint32_t rest[kLevels];
  vector_paths([&] { count_levels_loop(src + done, n - done, rest); });
  for (int32_t l = 0; l < kLevels; ++l) count[l] += rest[l];
}

// scratch: room for kHalfLumas bytes and two kLevels^2 words after them (kPairsOffset), four times
// kLevels^2 words for the vector kernels, or null.
void count_levels(const uint32_t* src, size_t n, uint32_t count[kLevels], uint32_t* scratch) {
  if (scratch != nullptr && schedule::kLevelsFromTable && !neon_kernels()) {
    count_levels_by_table(src, n, count, scratch);
    return;
  }
  count_levels_worked_out(src, n, count, scratch);
}

// num / y. ARMv7 without a divider calls a library routine of some forty instructions for it
// (a 64-bit one loops over the bits), where its floating-point unit divides doubles in one: both
// operands below 2^53 are exact as doubles, and rounding moves the quotient by at most
// (num / y) 2^-53, less than the 1 / y by which a quotient short of an integer falls below it, so
// its truncation is the integer quotient.
#if defined(__arm__) && !defined(__ARM_FEATURE_IDIV) && defined(__ARM_FP) && (__ARM_FP & 8)
constexpr bool kDividesByFloat = true;
#else
constexpr bool kDividesByFloat = false;
#endif

inline uint32_t divided(uint32_t num, uint32_t y) {
  if constexpr (kDividesByFloat) {
    return static_cast<uint32_t>(static_cast<double>(num) / static_cast<double>(y));
  }
  return num / y;
}

// The same for the curve's quotients, whose operands pass 32 bits on large images but stay below
// 2^53 (at most 101 levels of 2^38 each) and are never negative, and whose quotients stay below
// 2^32. Each operand goes to a double as its two halves: the library converts a 64-bit integer in
// a call.
inline int64_t quotient_of(int64_t num, int64_t y) {
  if constexpr (kDividesByFloat) {
    const auto exact = [](int64_t v) {
      const auto u = static_cast<uint64_t>(v);
      return static_cast<double>(static_cast<uint32_t>(u >> 32)) * 4294967296.0 +
             static_cast<double>(static_cast<uint32_t>(u));
    };
    return static_cast<uint32_t>(exact(num) / exact(y));
  }
  return num / y;
}

Histogram histogram_of(const uint32_t count[kLevels]) {
  Histogram h{};
  for (int32_t l = 1; l < kLevels; ++l) {
    h.count[l] = count[l];
    if (h.count[l] > h.largest) h.largest = h.count[l];
    if (l > 49) h.bright += h.count[l];
  }
  return h;
}

Histogram measure(const uint32_t* src, size_t n, uint32_t* scratch) {
  uint32_t count[kLevels];
  count_levels(src, n, count, scratch);
  return histogram_of(count);
}

// Weighted histogram -> cumulative tone curve -> samples at the even levels, 16 x the curve.
//
// The damping w = 1024 - 1024 ln(1 + H/1024) / ln(2 + M/1024) lies in 0..1024: the logarithm
// never decreases and H <= M, so the first logarithm is at most the second, and the second is at
// least ln 2 (727040), large enough that dropping its low five bits cannot lift the quotient
// past 1024. With a weight of at least 300 the divisor (w + W) >> 6 is therefore at least 4.
void build_curve(const Histogram& h, int64_t pixels, const Params& p,
                 int32_t samples[kCurveSamples]) {
  const int64_t share = (quotient_of(h.bright * 1024, pixels) * 100) / 1024;
  const int64_t weight = share < p.threshold ? p.weight1 : p.weight2;
  const int64_t uniform = (pixels >> 8) * weight;
  const int64_t fullest = log_e_FIX_new(static_cast<int32_t>(h.largest + 2048)) >> 5;

  int64_t weighted[kLevels];
  int64_t total = 0;
  for (int32_t i = 0; i < kLevels; ++i) {
    const int64_t a = log_e_FIX_new(static_cast<int32_t>(h.count[i] + 1024));
    const int64_t w = 1024 - quotient_of(a * 32, fullest);
    const int64_t f = quotient_of(1024, (w + weight) >> 6);
    weighted[i] = ((w * h.count[i] + uniform) * f) >> 10;
    total += weighted[i];
  }
  if (total < 1024) total = 1024;

  const int64_t unit = total >> 10;
  int64_t running = 0;
  int32_t curve[kLevels];
  for (int32_t i = 0; i < kLevels; ++i) {
    running += weighted[i];
    curve[i] = static_cast<int32_t>((p.cutoff * quotient_of(running, unit) + 512) >> 10);
  }
  for (int32_t k = 0; k < kCurveSamples; ++k) samples[k] = 16 * curve[2 * k];
}

// New luma of each curve sample, with twenty fraction bits: the sample is a lightness percent
// with four fraction bits, scaled to twenty, and 100 % is a luma of 255. The running total over
// the unit is at most 2047 (the total is at least 1024), so a curve value is at most 200 and a
// new luma at most ((3200 << 16) / 100) x 255 = 534773760, below 2^30.
void new_lumas(const int32_t samples[kCurveSamples], uint32_t new_luma[kCurveSamples]) {
  for (int32_t k = 0; k < kCurveSamples; ++k) {
    new_luma[k] = static_cast<uint32_t>(((int64_t{samples[k]} * 65536) / 100) * 255);
  }
}

// Second pass with the gain table. Each pixel is read before its own word is written, so dst
// may be src.
void map_by_table_loop(const uint32_t* src, uint32_t* dst, size_t n,
                       const uint32_t* __restrict gain) {
  PFX_NO_ALIAS_LOOP
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = src[i];
    dst[i] = apply_gain(p, gain[half_luma_of(p)]);
  }
}

void map_by_table(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* gain) {
  const size_t done = avx2_kernels() ? avx2::map_by_table(src, dst, n, gain) : 0;
  vector_paths([&] { map_by_table_loop(src + done, dst + done, n - done, gain); });
}

// Second pass with the table of gain pairs (build_gain_pairs). Each pixel is read before its own
// word is written, so dst may be src.
void map_by_pairs(const uint32_t* src, uint32_t* dst, size_t n, const GainPair* __restrict pairs) {
  // The gains and the limits from two bases, each read at the pair's index without an address of
  // its own: from one base GCC adds the limit's offset to the index for every pixel.
  const uint32_t* gains = &pairs->gain;
  const uint32_t* limits = &pairs->limits;
#if defined(__arm__)
  asm("" : "+r"(limits));
#endif
  const auto mapped = [&](uint32_t p) {
    const uint32_t h = half_luma_by_lanes(p);
    return apply_pair(p, {gains[2 * h], limits[2 * h]});
  };
  // Counted by pointer: with an index GCC keeps the count on the stack. Two pixels a step would
  // want more registers than the core has.
  PFX_NO_ALIAS_LOOP
  for (const uint32_t* const end = src + n; src != end; ++src, ++dst) *dst = mapped(*src);
}

// Second pass dividing per pixel, for images too small to pay for the table (or when its memory
// cannot be had).
void map_by_division(const uint32_t* src, uint32_t* dst, size_t n,
                     const uint32_t new_luma[kCurveSamples]) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = src[i];
    const uint32_t y = luma_of(p);
    dst[i] = apply_gain(p, y < kDarkLuma ? kUnitGain : new_luma[level_of(y) >> 1] / y);
  }
}

// The table costs 4 bytes per even luma; below this many pixels it would cost more than the 8
// bytes per pixel the two planes of the first design took, and dividing is cheap anyway.
constexpr int64_t kGainTableBytes = int64_t{kHalfLumas} * 4;
constexpr int64_t kMinPixelsForTable = (kGainTableBytes + 7) / 8;
// Room for a pair of words per entry where the plain mapping takes them.
constexpr size_t kEntryBytes = schedule::kGainPairs ? 8 : 4;
// The table's words, whatever its form, with room for the words its NEON fill writes past it;
// gain_table_start() keeps the curve's new lumas after them.
constexpr uint32_t kTableWords = kHalfLumas * kEntryBytes / 4 + kWordsSlack;
static_assert(kHalfLumas >= kPairsOffset + 2 * kPairs,
              "the table doubles as the histogram's scratch");

// The NEON passes through the table's words: out of place the first keeps each pixel's luma in
// its word of dst for the second, which overwrites it. A function of its own, so that the plain
// passes' loops keep their registers.
[[gnu::noinline]] void process_by_words(const uint32_t* src, uint32_t* dst, size_t n,
                                        const Params& params, uint32_t* words) {
  uint32_t* const kept = dst != src ? dst : nullptr;
  uint32_t count[kLevels];
  if (kept != nullptr) {
    for (int32_t l = 0; l < kLevels; ++l) count[l] = 0;
    const size_t done = neon::count_levels_keeping(src, n, count, words, kept);
    uint32_t rest[kLevels];
    vector_paths([&] { count_levels_loop(src + done, n - done, rest); });
    for (int32_t l = 0; l < kLevels; ++l) count[l] += rest[l];
  } else {
    count_levels_worked_out(src, n, count, words);
  }
  int32_t samples[kCurveSamples];
  build_curve(histogram_of(count), static_cast<int64_t>(n), params, samples);
  uint32_t new_luma[kCurveSamples];
  new_lumas(samples, new_luma);
  build_gain_words(new_luma, words);
  if (kept != nullptr) {
    neon::map_kept_by_words(src, dst, n, words);
  } else {
    neon::map_by_words(src, dst, n, words);
  }
}

int32_t process(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  if (src == nullptr || dst == nullptr) return PHOTOFX_INVALID_ARGUMENT;
  const int64_t n = pixel_count(width, height);
  if (n > kMaxPixels) return PHOTOFX_INVALID_ARGUMENT;
  const Params params = read_params();

  if (width < kMinCurveSide || height < kMinCurveSide) {
    fx_control_contrast_all(src, dst, width, height, kSmallImageContrast);
    return PHOTOFX_SUCCESS;
  }

  const size_t count = static_cast<size_t>(n);
  // The table's memory is the histogram's scratch until the table is built.
  uint32_t* gain = nullptr;
  if (n >= kMinPixelsForTable) gain = static_cast<uint32_t*>(fx_malloc(kTableWords, 4));
  if (gain != nullptr && neon_kernels()) {
    process_by_words(src, dst, count, params, gain);
    fx_free(gain);
    return PHOTOFX_SUCCESS;
  }
  int32_t samples[kCurveSamples];
  build_curve(measure(src, count, gain), n, params, samples);
  uint32_t new_luma[kCurveSamples];
  new_lumas(samples, new_luma);

  // The AVX-512 kernel works the gains out without the table; the few pixels after its last
  // block are divided for.
  const size_t done = gain != nullptr && avx2_kernels() && avx512_path(simd_path())
                          ? avx512::map_by_curve(src, dst, count, new_luma)
                          : 0;
  if (done > 0) {
    map_by_division(src + done, dst + done, count - done, new_luma);
  } else if (gain != nullptr && schedule::kGainPairs && !neon_kernels()) {
    auto* pairs = static_cast<GainPair*>(static_cast<void*>(gain));
    build_gain_pairs(new_luma, pairs);
    map_by_pairs(src, dst, count, pairs);
  } else if (gain != nullptr) {
    build_gain_table(new_luma, gain);
    map_by_table(src, dst, count, gain);
  } else {
    map_by_division(src, dst, count, new_luma);
  }
  fx_free(gain);
  return PHOTOFX_SUCCESS;
}

}  // namespace

void add_levels(const uint32_t* src, size_t n, uint32_t count[kLevels], uint32_t* scratch) {
  // Called for pieces of a picture: its level table would be made once a piece.
  uint32_t more[kLevels];
  count_levels_worked_out(src, n, more, scratch);
  for (int32_t l = 0; l < kLevels; ++l) count[l] += more[l];
}

void map_by_gains(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* gain) {
  if (neon_kernels()) {
    neon::map_by_words(src, dst, n, gain);
    return;
  }
  const size_t done = avx2_kernels() && avx512_path(simd_path())
                          ? avx512::map_by_curve(src, dst, n, gain + kTableWords)
                          : 0;
  map_by_table(src + done, dst + done, n - done, gain);
}

uint32_t* gain_table_start(int32_t width, int32_t height) {
  const int64_t n = pixel_count(width, height);
  if (n > kMaxPixels || n < kMinPixelsForTable || width < kMinCurveSide || height < kMinCurveSide) {
    return nullptr;
  }
  return static_cast<uint32_t*>(fx_malloc(kTableWords + kCurveSamples, 4));
}

// The new lumas of the samples are kept after the table, for map_by_gains' AVX-512 kernel.
void gain_table_finish(uint32_t* gain, const uint32_t count[kLevels], int32_t width, int32_t height,
                       TableForm form) {
  int32_t samples[kCurveSamples];
  build_curve(histogram_of(count), pixel_count(width, height), read_params(), samples);
  uint32_t* new_luma = gain + kTableWords;
  new_lumas(samples, new_luma);
  if (form == TableForm::kWords) {
    build_gain_words(new_luma, gain);
  } else if (form == TableForm::kPairs) {
    build_gain_pairs(new_luma, static_cast<GainPair*>(static_cast<void*>(gain)));
  } else {
    build_gain_table(new_luma, gain);
  }
}

namespace {

// Runs of one quotient at least this long are filled after one division.
constexpr int32_t kLongRun = schedule::kLongGainRun;

template <class Entry>
void fill_words(Entry* p, uint32_t n, Entry v) {
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    p[i] = v;
    p[i + 1] = v;
    p[i + 2] = v;
    p[i + 3] = v;
  }
  for (; i < n; ++i) p[i] = v;
}

#if defined(__arm__) && !defined(__thumb__)
// Pairs four at a time, two to a store of four registers: GCC stores them a pair at a time.
void fill_words(GainPair* p, uint32_t n, GainPair v) {
  register uint32_t g0 asm("r4") = v.gain, t0 asm("r5") = v.limits;
  register uint32_t g1 asm("r6") = v.gain, t1 asm("r7") = v.limits;
  GainPair* const end = p + (n & ~uint32_t{3});
  while (p != end) {
    asm volatile("stm %0!, {%1, %2, %3, %4}\n\tstm %0!, {%1, %2, %3, %4}"
                 : "+r"(p)
                 : "r"(g0), "r"(t0), "r"(g1), "r"(t1)
                 : "memory");
  }
  for (uint32_t i = 0; i < (n & 3); ++i) p[i] = v;
}
#endif

// The table's entries: the quotients themselves, their words for the NEON mapping, or the pairs
// of the plain mapping that tests the channels in bytes.
struct Quotients {
  using Entry = uint32_t;
  void start(uint32_t) {}
  uint32_t operator()(uint32_t q) const { return q; }
  static void fill(uint32_t* p, uint32_t n, uint32_t v) { fill_words(p, n, v); }
};

// The largest channel in range (channel_limit) of the quotients of one curve sample, which never
// rise from one luma to the next: it only grows, and only once the quotient falls to the largest
// that the next channel up leaves in range, which one division finds when it grows. The test per
// quotient is one comparison.
class ChannelLimits {
 public:
  void start(uint32_t q) {
    t_ = q <= kLargestLuma / 255 ? 255 : divided(kLargestLuma, q);
    next_ = rise_at(t_);
  }
  uint32_t operator()(uint32_t q) {
    if (q <= next_) [[unlikely]] {
      while (t_ < 255 && (t_ + 1) * q <= kLargestLuma) ++t_;
      next_ = rise_at(t_);
    }
    return t_;
  }

 private:
  // The largest quotient that leaves channel t + 1 in range (none past 255).
  static uint32_t rise_at(uint32_t t) { return t < 255 ? divided(kLargestLuma, t + 1) : 0; }
  uint32_t t_ = 0, next_ = 0;
};

// With Ahead (the NEON path) a run goes out in stores of sixteen words, the last of which may
// write up to kWordsSlack entries past the run: the entries after it are written later in any
// case. AArch64 does it in place; 32-bit ARM calls its NEON kernel, the library being built for
// cores without NEON.
template <bool Ahead>
struct GainWords {
  using Entry = uint32_t;
  void start(uint32_t q) { limits.start(q); }
  uint32_t operator()(uint32_t q) {
    const uint32_t t = limits(q);
    return q > kLargestLuma ? 0 : t << 24 | split_gain(q);
  }
  static void fill(uint32_t* p, uint32_t n, uint32_t v) {
    if constexpr (!Ahead) {
      fill_words(p, n, v);
    } else {
#if defined(__aarch64__)
      const uint32x4_t x = vdupq_n_u32(v);
      const uint32_t* const end = p + n;
      do {  // n > 0
        vst1q_u32(p, x);
        vst1q_u32(p + 4, x);
        vst1q_u32(p + 8, x);
        vst1q_u32(p + 12, x);
        p += 16;
      } while (p < end);
#else
      neon::fill_words_ahead(p, n, v);
#endif
    }
  }
  ChannelLimits limits;
};

struct GainPairs {
  using Entry = GainPair;
  void start(uint32_t q) { limits.start(q); }
  GainPair operator()(uint32_t q) { return gain_pair(q, limits(q)); }
  static void fill(GainPair* p, uint32_t n, GainPair v) { fill_words(p, n, v); }
  ChannelLimits limits;
};

// The quotients by the even lumas 2y are those of half the new luma by y.
template <class Form>
void gain_table_loop(const uint32_t new_luma[kCurveSamples], typename Form::Entry* __restrict gain,
                     Form form) {
  using Entry = typename Form::Entry;
  constexpr uint32_t kDarkHalf = kDarkLuma / 2;
  form.start(kUnitGain);
  const Entry unit = form(kUnitGain);
  for (uint32_t y = 0; y < kDarkHalf; ++y) gain[y] = unit;
  for (int32_t k = 0; k < kCurveSamples; ++k) {
    const uint32_t num = new_luma[k] / 2;
    uint32_t y = kFirstHalfLumaOfSample[k];
    const uint32_t end = kFirstHalfLumaOfSample[k + 1];
    if (y < kDarkHalf) y = kDarkHalf;
    if (y >= end) continue;
    form.start(divided(num, y));
    // While num >= y (y - 1) the quotient may fall by more than one per step: divide.
    for (; y < end && uint64_t{y} * (y - 1) <= num; ++y) gain[y] = form(divided(num, y));
    if (y >= end) continue;
    // From here on num < y (y - 1), so the quotient q is below y - 1 and the remainder
    // num - q y moves by -q, within (-y, y): at most one correction per step.
    uint32_t q = divided(num, y);
    Entry w = form(q);
    int32_t r = static_cast<int32_t>(num - q * y);
    // Steps while the runs are short, in a loop of their own: a step is the most common case.
    for (; y < end && r < kLongRun * static_cast<int32_t>(q); ++y) {
      gain[y] = w;
      r -= static_cast<int32_t>(q);
      if (r < 0) {
        --q;
        r += static_cast<int32_t>(y + 1);
        w = form(q);
      }
    }
    if (y >= end) continue;
    // A quotient q holds for about y^2 / num lumas, more with every run: from the first long one
    // on, each run is found by one division, y .. y + r / q, and filled whole. Past it the
    // remainder by q - 1 is r - q n + y, in (0, y) since q < y - 1.
    auto ur = static_cast<uint32_t>(r);
    for (; q > 0; --q) {
      const uint32_t n = divided(ur, q) + 1;
      if (n >= end - y) break;
      form.fill(gain + y, n, w);
      y += n;
      ur = ur - q * n + y;
      w = form(q - 1);
    }
    form.fill(gain + y, end - y, w);  // the rest holds q, or 0 from there on
  }
}

}  // namespace

// Mostly runs of one quotient: where the core has vectors, they fill them.
void build_gain_table(const uint32_t new_luma[kCurveSamples], uint32_t* gain) {
  vector_paths([&] { gain_table_loop(new_luma, gain, Quotients()); });
}

void build_gain_words(const uint32_t new_luma[kCurveSamples], uint32_t* words) {
#if defined(__aarch64__)
  gain_table_loop(new_luma, words, GainWords<true>());
#else
#if defined(PFX_NEON_KERNELS)
  if (neon_kernels()) {
    vector_paths([&] { gain_table_loop(new_luma, words, GainWords<true>()); });
    return;
  }
#endif
  vector_paths([&] { gain_table_loop(new_luma, words, GainWords<false>()); });
#endif
}

void build_gain_pairs(const uint32_t new_luma[kCurveSamples], GainPair* pairs) {
  gain_table_loop(new_luma, pairs, GainPairs());
}

}  // namespace pfx

extern "C" {

int32_t fx_process_hdr(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  return pfx::process(src, dst, width, height);
}

void fx_set_hdr(int32_t threshold, int32_t cutoff, int32_t weight1, int32_t weight2) {
  if (pfx::in_range(threshold, pfx::kThresholdRange)) g_HDR_Threshold = threshold;
  if (pfx::in_range(cutoff, pfx::kCutOffRange)) g_HDR_CutOff = cutoff;
  if (pfx::in_range(weight1, pfx::kWeightRange)) g_HDR_Weight1 = weight1;
  if (pfx::in_range(weight2, pfx::kWeightRange)) g_HDR_Weight2 = weight2;
}

int32_t fx_get_threshold_hdr(void) { return g_HDR_Threshold; }
int32_t fx_get_cutoff_hdr(void) { return g_HDR_CutOff; }
int32_t fx_get_weight1_hdr(void) { return g_HDR_Weight1; }
int32_t fx_get_weight2_hdr(void) { return g_HDR_Weight2; }

}  // extern "C"
