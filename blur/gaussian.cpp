// Gaussian blur of a working image.
//
// A separable blur with a nine-entry kernel of small integer weights, of which the level uses a
// window of one to nine taps. Samples of the blurred area (depth byte 1) average only with other
// samples of that area: a tap outside it counts as the centre sample itself, so colour from
// outside the area never bleeds in. Taps beyond the image edge are dropped with their weight.
#include "blur/gaussian.h"

#include <cstddef>
#include <cstring>

#include "frame/dispatch.h"
#include "blur/kernels.h"
#include "frame/frame.h"
#include "frame/schedule.h"
#include "photofx.h"

namespace pfx {

constinit const int32_t kBlurKernel[5] = {9, 8, 7, 5, 3};

namespace {

// Tap offsets lo..hi of a level. Odd levels lean one tap toward negative offsets. The level is
// taken as unsigned, so negative levels also mean the widest window.
struct Window {
  int32_t lo, hi;
};

constexpr Window window_for(int32_t level) {
  const uint32_t l =
      static_cast<uint32_t>(level) > 7u ? uint32_t{kWidestBlurLevel} : static_cast<uint32_t>(level);
  return {-static_cast<int32_t>((l + 1) / 2), static_cast<int32_t>(l / 2)};
}

// Blurs one line: each tap inside the area adds its kernel weight times its channels, each
// other tap in the window stands for the centre sample with weight 9, so the weight is 9..81
// and the result the sum over the weight. All nine taps are summed in registers, and the loop
// vectorises across the line (the outputs are __restrict, so they cannot move the inputs).
void blur_line_loop(int32_t from, int32_t n, const Taps& taps, const uint8_t* c0, const uint8_t* c1,
                    const uint8_t* c2, uint8_t* __restrict o0, uint8_t* __restrict o1,
                    uint8_t* __restrict o2) {
  const Taps t = taps;
  PFX_NO_ALIAS_LOOP
  for (int32_t x = from; x < n; ++x) {
    // Every sum fits 16 bits (channels at most 255 x 55, weights at most 55, counts at most
    // 9), and 16-bit lanes hold twice as many outputs per vector.
    uint16_t inside = 0, outside = 0, s0 = 0, s1 = 0, s2 = 0;
    for (int32_t i = 0; i < kTaps; ++i) {
      const uint16_t d = t.inside[i][x];
      const uint16_t kd = static_cast<uint16_t>(t.k[i] * d);
      inside = static_cast<uint16_t>(inside + kd);
      outside = static_cast<uint16_t>(outside + t.active[i] * (t.present[i][x] - d));
      s0 = static_cast<uint16_t>(s0 + kd * t.v[0][i][x]);
      s1 = static_cast<uint16_t>(s1 + kd * t.v[1][i][x]);
      s2 = static_cast<uint16_t>(s2 + kd * t.v[2][i][x]);
    }
    const int32_t stand_in = 9 * outside;  // the sums and products below stay within 2^32
    const uint32_t r = kBlurReciprocal[inside + stand_in];
    o0[x] = static_cast<uint8_t>((static_cast<uint32_t>(s0 + stand_in * c0[x]) * r) >>
                                 kBlurReciprocalShift);
    o1[x] = static_cast<uint8_t>((static_cast<uint32_t>(s1 + stand_in * c1[x]) * r) >>
                                 kBlurReciprocalShift);
    o2[x] = static_cast<uint8_t>((static_cast<uint32_t>(s2 + stand_in * c2[x]) * r) >>
                                 kBlurReciprocalShift);
  }
}

// A line: through the NEON or AVX2 kernel first where the path has one, the rest by the loop's
// copy of the path in force.
void blur_line(int32_t n, const Taps& taps, const uint8_t* c0, const uint8_t* c1, const uint8_t* c2,
               uint8_t* o0, uint8_t* o1, uint8_t* o2, bool clean) {
  const auto kernel = either_kernel(neon::blur_line, avx2::blur_line);
  const int32_t done =
      vector_kernels() ? static_cast<int32_t>(kernel(n, taps, c0, c1, c2, o0, o1, o2, clean)) : 0;
  vector_paths([&] { blur_line_loop(done, n, taps, c0, c1, c2, o0, o1, o2); });
}

// Splits a row of red, green, blue samples into three channel rows, and joins them back.
void split_row_loop(const uint8_t* rgb, int32_t n, uint8_t* __restrict r, uint8_t* __restrict g,
                    uint8_t* __restrict b) {
  PFX_NO_ALIAS_LOOP
  for (int32_t x = 0; x < n; ++x) {
    r[x] = rgb[3 * x];
    g[x] = rgb[3 * x + 1];
    b[x] = rgb[3 * x + 2];
  }
}

void split_row(const uint8_t* rgb, int32_t n, uint8_t* r, uint8_t* g, uint8_t* b) {
  vector_paths([&] { split_row_loop(rgb, n, r, g, b); });
}

void join_row_loop(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t n,
                   uint8_t* __restrict rgb) {
  PFX_NO_ALIAS_LOOP
  for (int32_t x = 0; x < n; ++x) {
    rgb[3 * x] = r[x];
    rgb[3 * x + 1] = g[x];
    rgb[3 * x + 2] = b[x];
  }
}

void join_row(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t n, uint8_t* rgb) {
  vector_paths([&] { join_row_loop(r, g, b, n, rgb); });
}

// ---- The blur in 16-bit halves, for the scalar loops of 32-bit ARM ----------------------------
//
// Every sum of the blur fits 16 bits (at most 255 x 81), so a word holding red and blue in its
// halves (red << 16 | blue) takes both channels through one multiply-accumulate without the low
// half ever carrying into the high one; green has a word of its own. A sample is the pair of
// words, one doubleword load.
namespace halves {

struct alignas(8) Sample {
  uint32_t rb, g;
};

inline Sample load_rgb(const uint8_t* p) { return {uint32_t{p[0]} << 16 | p[2], p[1]}; }

// The quotients of a sample's sums by their weight, r = kBlurReciprocal[weight].
struct Quotient {
  uint32_t red, green, blue;
};

inline Quotient divide(Sample s, uint32_t r) {
  return {((s.rb >> 16) * r) >> kBlurReciprocalShift, (s.g * r) >> kBlurReciprocalShift,
          ((s.rb & 0xFFFFu) * r) >> kBlurReciprocalShift};
}

inline Sample scale(Sample s, uint32_t k) { return {s.rb * k, s.g * k}; }
inline Sample add(Sample a, Sample b) { return {a.rb + b.rb, a.g + b.g}; }

// The sums of one output over the nine taps in[0..8] (offsets -4..4), every tap present and
// inside the area: at the widest window the kernel is symmetric, so mirrored taps are added
// before they are weighted (kBlurKernel, by distance); otherwise by the level's weights.
template <bool Widest>
inline Sample tap_sums(const Sample* in, const uint32_t* k) {
  if constexpr (Widest) {
    Sample s = scale(in[4], kBlurKernel[0]);
    s = add(s, scale(add(in[3], in[5]), kBlurKernel[1]));
    s = add(s, scale(add(in[2], in[6]), kBlurKernel[2]));
    s = add(s, scale(add(in[1], in[7]), kBlurKernel[3]));
    return add(s, scale(add(in[0], in[8]), kBlurKernel[4]));
  } else {
    Sample s{0, 0};
    for (int32_t t = 0; t < kTaps; ++t) s = add(s, scale(in[t], k[t]));
    return s;
  }
}

// What an output of a line is: every tap inside the area (one weight for the line), every
// present tap outside it (the centre sample unchanged), or a mix worked out tap by tap.
enum Kind : uint8_t { kMixed, kClean, kCopy };

// The mixed output: each active present tap inside the area adds its weight times its sample,
// each other one the centre sample with weight 9.
inline Quotient mixed(const Sample* in, const uint32_t* k, uint32_t present, uint32_t inside) {
  Sample s{0, 0};
  uint32_t weight = 0, outside = 0;
  for (int32_t t = 0; t < kTaps; ++t) {
    if (k[t] == 0 || ((present >> t) & 1u) == 0) continue;
    if (((inside >> t) & 1u) != 0) {
      s = add(s, scale(in[t], k[t]));
      weight += k[t];
    } else {
      ++outside;
    }
  }
  s = add(s, scale(in[4], 9 * outside));
  return divide(s, kBlurReciprocal[weight + 9 * outside]);
}

}  // namespace halves

// Widest line the halves take: their ring holds 144 bytes a column (wider lines, never a working
// image's, go the other way).
constexpr int32_t kMaxHalvesWidth = 8192;

// Whether every byte of a run is 1: eight at a time, stopping at the first that is not.
bool all_ones(const uint8_t* d, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, d + i, 8);
    if (v != 0x0101010101010101u) return false;
  }
  for (; i < n; ++i) {
    if (d[i] != 1) return false;
  }
  return true;
}

// 1 in each byte of v that is 1, 0 in the others.
constexpr uint32_t bytes_equal_to_one(uint32_t v) {
  const uint32_t x = v ^ 0x01010101u;                           // 0 where v is 1
  const uint32_t high = ((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x;  // top bit where x is not 0
  return (~high >> 7) & 0x01010101u;
}

// The inside flags (1 where the depth byte is 1, else 0) of a depth map.
void flag_loop(const uint8_t* depth, size_t n, uint8_t* __restrict flags) {
  PFX_NO_ALIAS_LOOP
  for (size_t i = 0; i < n; ++i) flags[i] = depth[i] == 1 ? 1 : 0;
}

// The blur with the working samples in halves: a padded row of packed samples for the
// horizontal pass, whose results go to a ring of the last nine rows. The ring keeps each column's
// nine rows side by side, twice over (slots r mod 9 and r mod 9 + 9), so that the vertical taps
// of any output are nine consecutive samples, like the horizontal ones. Lines are cut into runs
// of clean, copied and mixed outputs by the depth map; a map of ones leaves only the lines' ends
// mixed. Returns false, with dst untouched, when the scratch cannot be had.
bool blur_in_halves(const uint8_t* src, uint8_t* dst, const uint8_t* depth, int32_t width,
                    int32_t height, int32_t level) {
  using namespace halves;
  const size_t w = static_cast<size_t>(width), n = w * static_cast<size_t>(height);
  constexpr size_t kSlots = 2 * kTaps;
  const size_t kinds_bytes = (w + 7) & ~size_t{7};
  const size_t bytes = (w + 8 + kSlots * w) * sizeof(Sample) + 2 * kinds_bytes;
  auto* block = static_cast<uint8_t*>(fx_calloc(static_cast<uint32_t>(bytes), 1));
  if (block == nullptr) return false;
  auto* row = reinterpret_cast<Sample*>(block);  // four samples of padding each side
  Sample* ring = row + w + 8;
  uint8_t* kind = reinterpret_cast<uint8_t*>(ring + kSlots * w);
  uint8_t* count = kind + kinds_bytes;

  const Window win = window_for(level);
  const bool widest = win.lo == -4 && win.hi == 4;
  uint32_t k[kTaps];
  uint32_t total = 0;
  for (int32_t t = 0; t < kTaps; ++t) {
    const int32_t o = t - 4;
    k[t] = o >= win.lo && o <= win.hi ? static_cast<uint32_t>(kBlurKernel[o < 0 ? -o : o]) : 0;
    total += k[t];
  }
  const bool every = depth == nullptr || all_ones(depth, n);
  const auto inside = [&](size_t i) { return depth == nullptr || depth[i] == 1; };

  // Runs of equal kinds of a line of m outputs.
  const auto runs = [&](int32_t m, const auto& each) {
    for (int32_t x = 0; x < m;) {
      const uint8_t k0 = kind[x];
      int32_t e = x + 1;
      while (e < m && kind[e] == k0) ++e;
      each(static_cast<Kind>(k0), x, e);
      x = e;
    }
  };

  // Horizontal pass of row r into the ring's slots r mod 9 and r mod 9 + 9.
  const auto horizontal = [&](int32_t r) {
    const uint8_t* s = src + 3 * static_cast<size_t>(r) * w;
    for (size_t x = 0; x < w; ++x) row[4 + x] = load_rgb(s + 3 * x);
    const size_t base = static_cast<size_t>(r) * w;
    Sample* out = ring + static_cast<size_t>(r % kTaps);
    const auto put = [&](int32_t x, Sample v) {
      Sample* o = out + kSlots * static_cast<size_t>(x);
      o[0] = v;
      o[kTaps] = v;
    };
    const auto put_q = [&](int32_t x, Quotient q) { put(x, {q.red << 16 | q.blue, q.green}); };
    // Kinds: taps x + lo .. x + hi; clean where all of them are in the image and inside.
    const int32_t span = win.hi - win.lo + 1;
    const bool row_inside = every || all_ones(depth + base, w);
    if (!row_inside) {
      int32_t c = 0;  // inside taps of output x's window
      for (int32_t j = win.lo; j < win.hi; ++j) c += j >= 0 && j < width && depth[base + j] == 1;
      for (int32_t x = 0; x < width; ++x) {
        const int32_t add = x + win.hi, drop = x + win.lo - 1;
        c += add < width && depth[base + static_cast<size_t>(add)] == 1;
        c -= drop >= 0 && depth[base + static_cast<size_t>(drop)] == 1;
        kind[x] = c == span ? kClean : c == 0 ? kCopy : kMixed;
      }
    }
    const uint32_t r_clean = kBlurReciprocal[total];
    const auto each = [&](Kind kd, int32_t a, int32_t e) {
      if (kd == kClean) {
        if (widest) {
          for (int32_t x = a; x < e; ++x) put_q(x, divide(tap_sums<true>(row + x, k), r_clean));
        } else {
          for (int32_t x = a; x < e; ++x) put_q(x, divide(tap_sums<false>(row + x, k), r_clean));
        }
      } else if (kd == kCopy) {
        for (int32_t x = a; x < e; ++x) put(x, row[4 + x]);
      } else {
        for (int32_t x = a; x < e; ++x) {
          uint32_t present = 0, in = 0;
          for (int32_t t = 0; t < kTaps; ++t) {
            const int32_t p = x + t - 4;
            if (p < 0 || p >= width) continue;
            present |= 1u << t;
            if (inside(base + static_cast<size_t>(p))) in |= 1u << t;
          }
          put_q(x, mixed(row + x, k, present, in));
        }
      }
    };
    if (row_inside) {
      // Clean but for the ends, where taps fall off the line.
      const int32_t a = -win.lo < width ? -win.lo : width;
      const int32_t e = width - win.hi > a ? width - win.hi : a;
      each(kMixed, 0, a);
      each(kClean, a, e);
      each(kMixed, e, width);
    } else {
      runs(width, each);
    }
  };

  // Inside counts down each column over the rows of the window, for the vertical kinds.
  int32_t added = 0, dropped = 0;
  // Four columns a word: a count stays within 0..9, so no byte carries into the next.
  const auto tally = [&](int32_t r, bool add) {
    const uint8_t* f = depth + static_cast<size_t>(r) * w;
    size_t x = 0;
    for (; x + 4 <= w; x += 4) {
      uint32_t v, c;
      std::memcpy(&v, f + x, 4);
      std::memcpy(&c, count + x, 4);
      const uint32_t ones = bytes_equal_to_one(v);
      c = add ? c + ones : c - ones;
      std::memcpy(count + x, &c, 4);
    }
    for (; x < w; ++x)
      count[x] = static_cast<uint8_t>(add ? count[x] + (f[x] == 1) : count[x] - (f[x] == 1));
  };

  int32_t next = 0;
  for (int32_t y = 0; y < height; ++y) {
    while (next < height && next <= y + 4) horizontal(next++);
    const int32_t first = y + win.lo < 0 ? 0 : y + win.lo;
    const int32_t last = y + win.hi >= height ? height - 1 : y + win.hi;
    uint32_t kv[kTaps], present = 0, sum = 0;
    for (int32_t t = 0; t < kTaps; ++t) {
      const bool there = y + t - 4 >= first && y + t - 4 <= last;
      kv[t] = there ? k[t] : 0;
      if (y + t - 4 >= 0 && y + t - 4 < height) present |= 1u << t;
      sum += kv[t];
    }
    const bool full = widest && first == y - 4 && last == y + 4;
    const uint32_t r_clean = kBlurReciprocal[sum];
    const Sample* in = ring + static_cast<size_t>((y + 5) % kTaps);
    uint8_t* out = dst + 3 * static_cast<size_t>(y) * w;
    const auto put = [&](int32_t x, uint32_t red, uint32_t green, uint32_t blue) {
      uint8_t* o = out + 3 * static_cast<size_t>(x);
      o[0] = static_cast<uint8_t>(red);
      o[1] = static_cast<uint8_t>(green);
      o[2] = static_cast<uint8_t>(blue);
    };
    const auto each = [&](Kind kd, int32_t a, int32_t e) {
      if (kd == kClean) {
        const auto clean = [&](auto sums) {
          for (int32_t x = a; x < e; ++x) {
            const Quotient q = divide(sums(in + kSlots * static_cast<size_t>(x)), r_clean);
            put(x, q.red, q.green, q.blue);
          }
        };
        if (full) {
          clean([&](const Sample* c) { return tap_sums<true>(c, kv); });
        } else {
          clean([&](const Sample* c) { return tap_sums<false>(c, kv); });
        }
      } else if (kd == kCopy) {
        for (int32_t x = a; x < e; ++x) {
          const Sample c = in[kSlots * static_cast<size_t>(x) + 4];
          put(x, c.rb >> 16, c.g, c.rb & 0xFFFFu);
        }
      } else {
        for (int32_t x = a; x < e; ++x) {
          uint32_t ins = 0;
          for (int32_t t = 0; t < kTaps; ++t) {
            if (((present >> t) & 1u) == 0) continue;
            if (inside(static_cast<size_t>(y + t - 4) * w + static_cast<size_t>(x))) ins |= 1u << t;
          }
          const Quotient q = mixed(in + kSlots * static_cast<size_t>(x), k, present, ins);
          put(x, q.red, q.green, q.blue);
        }
      }
    };
    if (every) {
      each(kClean, 0, width);
      continue;
    }
    while (added <= last) tally(added++, true);
    while (dropped < first) tally(dropped++, false);
    const int32_t rows = last - first + 1;
    const uint32_t clean4 = static_cast<uint32_t>(rows) * 0x01010101u;
    for (int32_t x = 0; x < width; ++x) {
      // Whole words of one kind first: columns away from the area's edge.
      if ((x & 3) == 0 && x + 4 <= width) {
        uint32_t c;
        std::memcpy(&c, count + x, 4);
        if (c == clean4 || c == 0) {
          const uint32_t k4 = (c == 0 ? kCopy : kClean) * 0x01010101u;
          std::memcpy(kind + x, &k4, 4);
          x += 3;
          continue;
        }
      }
      kind[x] = count[x] == rows ? kClean : count[x] == 0 ? kCopy : kMixed;
    }
    runs(width, each);
  }
  fx_free(block);
  return true;
}

}  // namespace

// Both passes sum all nine taps of an output at once, across a whole line, with taps outside
// the level's window weighted 0; the division by the weight is a multiplication by its
// reciprocal. The horizontal pass leaves the image as three planes, so that the vertical pass
// reads whole rows of one channel.
bool gaussian_blur(const uint8_t* src, uint8_t* dst, const uint8_t* depth, int32_t width,
                   int32_t height, int32_t level) {
  if (src == nullptr || dst == nullptr) return false;
  const int64_t n = pixel_count(width, height);
  if (n == 0 || n > kMaxPixels) return false;
  if (schedule::kBlurInHalves && !neon_kernels() && width <= kMaxHalvesWidth) {
    return blur_in_halves(src, dst, depth, width, height, level);
  }
  // One block: the three planes, a plane of inside flags, and five padded rows holding a source
  // row's presence, inside flags and channels (the last three reused for a row of results).
  constexpr int32_t kPad = 4;
  const int64_t padded = int64_t{width} + 2 * kPad;
  const int64_t bytes = 4 * n + 5 * padded;
  if (bytes > int64_t{UINT32_MAX}) return false;
  auto* block = static_cast<uint8_t*>(fx_malloc(static_cast<uint32_t>(bytes), 1));
  if (block == nullptr) return false;
  const size_t w = static_cast<size_t>(width), pw = static_cast<size_t>(padded);
  const size_t samples = static_cast<size_t>(n);
  uint8_t* plane[3] = {block, block + samples, block + 2 * samples};
  uint8_t* flags = plane[2] + samples;
  uint8_t* present = flags + samples;  // 1 inside the line, 0 in the padding
  uint8_t* inside = present + pw;      // and each padded row likewise: 0 in the padding
  uint8_t* value[3] = {inside + pw, inside + 2 * pw, inside + 3 * pw};
  for (size_t i = 0; i < 5 * pw; ++i) present[i] = 0;
  for (size_t x = 0; x < w; ++x) present[kPad + x] = 1;
  if (depth == nullptr) {
    fx_memset(flags, 1, static_cast<uint32_t>(samples));
  } else {
    vector_paths([&] { flag_loop(depth, samples, flags); });
  }
  // Rows whose every sample is inside the area, for the vector kernels' shortcut (heights of
  // working images stay within 2048; taller ones simply go without it).
  constexpr int32_t kMaxRows = 2048;
  bool full_row[kMaxRows] = {};
  const bool rows_known = height <= kMaxRows && vector_kernels();
  for (int32_t y = 0; rows_known && y < height; ++y) {
    full_row[y] = depth == nullptr || all_ones(flags + static_cast<size_t>(y) * w, w);
  }

  const Window win = window_for(level);
  Taps taps{};
  // Horizontal pass, into the planes; it reads only src, so dst may be src. Tap t of output x
  // is padded sample x + t, that is offset t - 4.
  for (int32_t i = 0; i < kTaps; ++i) {
    const int32_t o = i - kPad;
    const bool in_window = o >= win.lo && o <= win.hi;
    taps.present[i] = present + i;
    taps.inside[i] = inside + i;
    for (int c = 0; c < 3; ++c) taps.v[c][i] = value[c] + i;
    taps.k[i] = static_cast<uint16_t>(in_window ? kBlurKernel[o < 0 ? -o : o] : 0);
    taps.active[i] = in_window ? 1 : 0;
  }
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    const uint8_t* in = src + 3 * row;
    fx_memcpy(inside + kPad, flags + row, static_cast<uint32_t>(w));
    split_row(in, width, value[0] + kPad, value[1] + kPad, value[2] + kPad);
    blur_line(width, taps, value[0] + kPad, value[1] + kPad, value[2] + kPad, plane[0] + row,
              plane[1] + row, plane[2] + row, rows_known && full_row[y]);
  }

  // Vertical pass, from the planes into dst, a row of outputs at a time. Rows beyond the edge
  // drop out whole; they are pointed at the centre row only to keep every read in bounds.
  const uint8_t* every = present + kPad;
  for (int32_t y = 0; y < height; ++y) {
    bool clean = rows_known;
    for (int32_t i = 0; i < kTaps; ++i) {
      const int32_t o = i - kPad;
      const bool used = o >= win.lo && o <= win.hi && y + o >= 0 && y + o < height;
      const size_t row = static_cast<size_t>(used ? y + o : y) * w;
      taps.present[i] = every;
      taps.inside[i] = flags + row;
      for (int c = 0; c < 3; ++c) taps.v[c][i] = plane[c] + row;
      taps.k[i] = static_cast<uint16_t>(used ? kBlurKernel[o < 0 ? -o : o] : 0);
      taps.active[i] = used ? 1 : 0;
      if (used && clean) clean = full_row[y + o];
    }
    const size_t row = static_cast<size_t>(y) * w;
    blur_line(width, taps, plane[0] + row, plane[1] + row, plane[2] + row, value[0], value[1],
              value[2], clean);
    join_row(value[0], value[1], value[2], width, dst + 3 * row);
  }
  fx_free(block);
  return true;
}

}  // namespace pfx

extern "C" {

void make_gaussian_blur(const uint8_t* src, uint8_t* dst, const uint8_t* depth, int32_t width,
                        int32_t height, int32_t level) {
  // Called directly, the depth map is part of the contract; only the tilt-shift blur goes
  // without one.
  if (depth == nullptr) return;
  pfx::gaussian_blur(src, dst, depth, width, height, level);
}

}  // extern "C"
