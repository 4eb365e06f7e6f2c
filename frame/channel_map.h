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
  ChannelMap(Fr&& fr, Fg&& fg, Fb&& fb) : red{}, green{}, blue{} {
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
// registers; elsewhere, and for the last few pixels, one pixel at a time.
void map_channels(const ChannelMap& map, const uint32_t* src, uint32_t* dst, size_t n);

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
// Where the schedule has masked runs read the rule's tables (schedule::kMaskedChannelTables) and
// no NEON kernel runs, the selected pixels look their channels up; elsewhere the rule is worked
// out, through the kernel first.
template <class Rule, class Kernel = NoKernel>
bool edit_selected_by_channel(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                              int32_t width, int32_t height, const Rect& bounds, const Rule& rule,
                              Kernel&& kernel = {}) {
  if (schedule::kMaskedChannelTables && !neon_kernels() &&
      partial_args_ok(src, mask, dst, width, height, bounds)) {
    return edit_selected(src, mask, dst, width, height, bounds, ChannelMap::of_rule(rule));
  }
  return edit_selected(src, mask, dst, width, height, bounds, on_pixels(rule), kernel);
}

}  // namespace pfx
