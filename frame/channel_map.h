// The loops of rules that map red, green and blue each on its own (contrast, exposure, the
// channel gains, the tone curves): the rule worked out per pixel, or evaluated once for each of
// the 256 values of each channel into per-call tables, which leaves the pixel loop three loads
// and an or. Both give the same pixels, since the tables hold the rule's own results; the
// target's schedule picks the faster (frame/schedule.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "frame/kernel.h"
#include "frame/pixel.h"
#include "frame/schedule.h"

namespace pfx {

struct ChannelMap {
  // Results already shifted into their place in the pixel word.
  uint32_t red[256], green[256], blue[256];

  // fr, fg, fb: int32_t(int32_t c) giving the new channel, 0..255, for a source channel c.
  template <class Fr, class Fg, class Fb>
  ChannelMap(Fr&& fr, Fg&& fg, Fb&& fb) {  // every entry written below
    for (int32_t c = 0; c < 256; ++c) {
      red[c] = (static_cast<uint32_t>(fr(c)) & 0xFFu) << 16;
      green[c] = (static_cast<uint32_t>(fg(c)) & 0xFFu) << 8;
      blue[c] = static_cast<uint32_t>(fb(c)) & 0xFFu;
    }
  }

  // The same curve on all three channels.
  template <class F>
  explicit ChannelMap(F&& f) : ChannelMap(f, f, f) {}

  // The tables of a rule on Rgb that treats each channel on its own.
  template <class Rule>
  static ChannelMap of_rule(const Rule& rule) {
    return ChannelMap(
        [&](int32_t c) {
          return rule(Rgb{c, 0, 0}).r;
        },
        [&](int32_t c) {
          return rule(Rgb{0, c, 0}).g;
        },
        [&](int32_t c) {
          return rule(Rgb{0, 0, c}).b;
        });
  }

  uint32_t operator()(uint32_t p) const {
    return alpha_bits(p) | red[(p >> 16) & 0xFFu] | green[(p >> 8) & 0xFFu] | blue[p & 0xFFu];
  }
};

// dst[i] = map(src[i]) for i < n; src and dst may be the same buffer. On x86-64 CPUs with byte
// permutes (AVX-512 VBMI) sixteen pixels are looked up at once, the three tables held in
// registers; elsewhere one pixel at a time.
void map_channels(const ChannelMap& map, const uint32_t* src, uint32_t* dst, size_t n);

// A map's tables as bytes, the form the byte permutes read, made once per call. one_curve: the
// three channels have the same curve, which one table looks up.
struct ChannelBytes {
  alignas(64) uint8_t blue[256], green[256], red[256];
  bool one_curve;
  explicit ChannelBytes(const ChannelMap& map);
};

// True where the byte permutes run: the AVX-512 VBMI path of x86-64.
bool byte_permute_path();

// The run looked up in the tables by byte permutes, sixteen pixels a step, the selected pixels
// only where the run has a mask (the others get their source value): the whole run where
// byte_permute_path(), nothing elsewhere. Returns how many pixels it did.
size_t permute_channels(const Run& run, const ChannelBytes& bytes);

namespace neon {
// The run looked up in the map by the table instructions, a plane of up to 64 pixels at a time
// (frame/channel_map_neon.cpp); runs without a mask only.
PFX_NEON_KERNEL(size_t look_up_channels(const Run&, const ChannelMap&))
}  // namespace neon

// Full variant of a rule given as its tables: dst[i] = map(src[i]) for every pixel, through the
// NEON table lookups on that path. src and dst may be the same buffer.
inline bool for_each_pixel_by_channel_map(const uint32_t* src, uint32_t* dst, int32_t width,
                                          int32_t height, const ChannelMap& map) {
  if (src == nullptr || dst == nullptr) return false;
  const int64_t n = pixel_count(width, height);
  if (n > kMaxPixels) return false;
  const size_t done =
      neon_kernels() ? neon::look_up_channels(Run{src, nullptr, dst, static_cast<size_t>(n)}, map)
                     : 0;
  map_channels(map, src + done, dst + done, static_cast<size_t>(n) - done);
  return true;
}

// Full variant of a rule on Rgb that treats each channel on its own: a vector kernel where the
// build has one, then the rule's tables or its arithmetic as the schedule has it.
template <class Rule, class Kernel = NoKernel>
bool for_each_pixel_by_channel(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                               const Rule& rule, Kernel&& kernel = {}) {
  if (!schedule::channel_tables()) {
    return for_each_pixel(src, dst, width, height, on_pixels(rule), kernel);
  }
  if (src == nullptr || dst == nullptr) return false;
  const int64_t n = pixel_count(width, height);
  if (n > kMaxPixels) return false;
  const size_t done = neon_kernels() ? kernel(Run{src, nullptr, dst, static_cast<size_t>(n)}) : 0;
  if (done == static_cast<size_t>(n)) return true;
  map_channels(ChannelMap::of_rule(rule), src + done, dst + done, static_cast<size_t>(n) - done);
  return true;
}

// Partial variant of a rule on Rgb that treats each channel on its own (see edit_selected).
// Where the schedule has masked runs read the rule's tables (schedule::masked_channel_tables())
// and no NEON kernel runs, the selected pixels look their channels up, through the byte permutes
// where the path has them; elsewhere the rule is worked out, through the kernel first.
template <class Rule, class Kernel = NoKernel>
bool edit_selected_by_channel(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                              int32_t width, int32_t height, const Rect& bounds, const Rule& rule,
                              Kernel&& kernel = {}) {
  if (schedule::masked_channel_tables() && !neon_kernels() &&
      partial_args_ok(src, mask, dst, width, height, bounds)) {
    const ChannelMap map = ChannelMap::of_rule(rule);
    if (!byte_permute_path()) return edit_selected(src, mask, dst, width, height, bounds, map);
    const ChannelBytes bytes(map);
    return edit_selected(src, mask, dst, width, height, bounds, map,
                         [&bytes](const Run& run) { return permute_channels(run, bytes); });
  }
  return edit_selected(src, mask, dst, width, height, bounds, on_pixels(rule), kernel);
}

// The same for a partial variant whose bounds only choose the mode (see edit_selected_anywhere),
// whose mask is read over the whole image: its tables only where the byte permutes run. On
// armv7 the scalar lookups cost more than the arithmetic here (exposure partial 15.3 -> 16.4
// instructions a pixel), so elsewhere the rule is worked out, through the kernel first.
template <class Rule, class Kernel = NoKernel>
bool edit_selected_anywhere_by_channel(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                       int32_t width, int32_t height, const Rect& bounds,
                                       const Rule& rule, Kernel&& kernel = {}) {
  if (byte_permute_path() && partial_args_ok(src, mask, dst, width, height, bounds)) {
    const ChannelMap map = ChannelMap::of_rule(rule);
    const ChannelBytes bytes(map);
    return edit_selected_anywhere(
        src, mask, dst, width, height, bounds, map,
        [&bytes](const Run& run) { return permute_channels(run, bytes); });
  }
  return edit_selected_anywhere(src, mask, dst, width, height, bounds, on_pixels(rule), kernel);
}

}  // namespace pfx
