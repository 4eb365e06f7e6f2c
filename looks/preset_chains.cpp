// The six one-touch preset looks: retro, sunshine, downlight, bluewash, nostalgia, yellow glow.
//
// Each look is a fixed chain of the slider adjustments with fixed levels, each pass working on
// the previous one's result. The character of a look is nothing but its order of passes and
// their levels. Downlight's second pass is auto adjust, so it follows the module's auto-adjust
// parameters; the other looks read no module state. A pass that refuses or fails (auto adjust
// without memory) leaves its input as it was and the chain goes on.
//
// Every pass but auto adjust works pixel by pixel, so a run of such passes is one function of
// each pixel: the looks make it in one pass over the image, handing each rule's channels to the
// next in registers, which gives the same pixels as one full-image pass per adjustment (none of
// the fixed levels is refused) at the memory cost of one.
//
// The partial variants share preset compositing (frame/compositing.h); those of the looks that
// are one rule per pixel make it without a scratch image.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "adjust/brightness.h"
#include "adjust/channel_gains.h"
#include "adjust/contrast.h"
#include "adjust/exposure.h"
#include "adjust/faded_colour.h"
#include "adjust/halves.h"
#include "adjust/saturation.h"
#include "adjust/temperature.h"
#include "adjust/ycbcr_tables.h"
#include "auto/auto_adjust.h"
#include "frame/compositing.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "frame/schedule.h"
#include "looks/channel_tables.h"
#include "looks/kernels.h"
#include "looks/nostalgia_by_hand.h"
#include "looks/retro_by_hand.h"
#include "photofx.h"

namespace pfx {
namespace {

// A null buffer would leave the later, in-place passes editing whatever dst held; refuse before
// the first pass instead, and likewise an image too large to address.
bool chain_args_ok(const uint32_t* src, const uint32_t* dst, int32_t width, int32_t height) {
  return src != nullptr && dst != nullptr && pixel_count(width, height) <= kMaxPixels;
}

// Rules on each channel alone (contrast, exposure, faded colour, the channel gains), one after
// another, as one rule: looked up in three tables made per call where the target's schedule
// says so (schedule::kChainChannelTables), else worked out.
class ChannelTables {
 public:
  template <class... Rules>
  explicit ChannelTables(const Rules&... rules) : t_(channel_bytes(rules...)) {}

  Rgb operator()(Rgb c) const { return {t_[0][c.r], t_[1][c.g], t_[2][c.b]}; }

 private:
  ChannelBytes t_;
};

template <class... Rules>
auto per_channel(const Rules&... rules) {
  if constexpr (schedule::kChainChannelTables) {
    return ChannelTables(rules...);
  } else {
    return [=](Rgb c) PFX_INLINE_RULE {
      ((c = rules(c)), ...);
      return c;
    };
  }
}

// Brightness or temperature, then a run of rules on each channel alone: one rule of three tables
// that take the chroma step's channels unclamped where the schedule makes both tables
// (looks/channel_tables.h), else the two in turn.
template <class Chroma, class... Rules>
auto chroma_then(const Chroma& chroma, const Rules&... rules) {
  if constexpr (schedule::kChainChannelTables && schedule::kChromaTables) {
    return ChromaThenChannels(chroma, rules...);
  } else {
    return [first = chroma_form(chroma), then = per_channel(rules...)](Rgb c)
               PFX_INLINE_RULE { return then(first(c)); };
  }
}

// Brightness or temperature as the last rule of a chain, its chroma terms in words where the
// schedule makes tables (looks/channel_tables.h).
template <class Chroma>
auto chroma_last(const Chroma& chroma) {
  if constexpr (schedule::kChainChannelTables && schedule::kChromaTables) {
    return ChromaClamped(chroma);
  } else {
    return chroma_form(chroma);
  }
}

// Saturation at a level below the middle: each channel is grey and itself in weights that sum to
// at most 1024, so (grey + s c) >> 10 stays in 0..255 and the rule's clamps are left out.
template <int32_t Level>
auto desaturation() {
  static constexpr Saturation kRule(Level);
  static_assert(kRule.strength() <= 1024);
  return [](Rgb c) PFX_INLINE_RULE {
    constexpr int32_t s = kRule.strength();
    const int32_t grey =
        c.r * kRule.red_weight() + c.g * kRule.green_weight() + c.b * kRule.blue_weight();
    return Rgb{(grey + s * c.r) >> 10, (grey + s * c.g) >> 10, (grey + s * c.b) >> 10};
  };
}

// A rule the same on each channel (contrast) read from one table by the channels' sums, each a
// fixed shift of its sum (adjust/halves.h): the shift goes into the load's address.
class SameOnChannels {
 public:
  template <class Rule>
  explicit SameOnChannels(const Rule& rule) {
    for (int32_t v = 0; v < 256; ++v) t_[v] = static_cast<uint8_t>(rule.channel(v));
  }
  template <int32_t Shift>
  Rgb of(halves::Sums3 c) const {
    return {t_[c.r >> Shift], t_[c.g >> Shift], t_[c.b >> Shift]};
  }

 private:
  uint8_t t_[256];
};

// Retro with its multiplies on 16-bit halves (schedule::kChainSumsInHalves): the first
// saturation's sums scaled so that each channel is a top half, which the conversion's sums
// multiply without a shift; the second's shift folded into the contrast's table reads. The
// contrast's table comes first, so that the object's address is the table's and each read is one
// load.
class RetroInHalves {
 public:
  // Its values fill the core's registers: the loop's count would go to the stack.
  [[maybe_unused]] static constexpr bool kLoopByPointer = true;

  uint32_t operator()(uint32_t p) const {
    const halves::Sums a = ycc_(s5_(halves::blue_red(p), green_of(p)));
    const halves::Sums b = ycc_(c9_.of<decltype(s7_)::kShift>(s7_(b12_(a.y, a.cr, a.cb))));
    return pack(p, b11_(b.y, b.cr, b.cb));
  }

 private:
  SameOnChannels c9_{Contrast(9)};
  halves::Desaturation<5, 6> s5_;
  halves::Desaturation<7, 0> s7_;
  halves::YccSums ycc_;
  ChromaThenChannels b12_{Brightness(12), Fade(50)};
  ChromaThenChannels b11_{Brightness(11), Contrast(12)};
};

// The looks' passes as one rule per pixel, each with its NEON and x86-64 kernels
// (looks/preset_chains_neon.cpp, looks/preset_x86.h).
auto retro() {
  // Five rules for its seven passes: left to itself GCC calls the chain per pixel rather than
  // inline it.
  const auto s5 = desaturation<5>();
  const auto s7 = desaturation<7>();
  const auto b12 = chroma_then(Brightness(12), Fade(50));
  const auto b11 = chroma_then(Brightness(11), Contrast(12));
  const auto c9 = per_channel(Contrast(9));
  return [=](uint32_t p) __attribute__((always_inline)) {
    return pack(p, b11(c9(s7(b12(s5(channels_of(p)))))));
  };
}
// Retro in the target's form.
auto retro_look() {
  if constexpr (schedule::kChainSumsInHalves) {
    return RetroInHalves();
  } else {
    return retro();
  }
}
// Retro's full run: on a core without NEON by a loop written by hand where the schedule says so.
auto retro_full() {
#if PFX_RETRO_BY_HAND
  if constexpr (schedule::kRetroByHand) {
    return RetroByHand();
  } else {
    return retro_look();
  }
#else
  static_assert(!schedule::kRetroByHand, "the loop by hand is written for 32-bit ARM state");
  return retro_look();
#endif
}
auto sunshine() {
  return on_pixels(per_channel(Contrast(11)),
                   chroma_then(Temperature(14), Gains(11, 12, 8), Contrast(11)));
}
auto bluewash() {
  return on_pixels(per_channel(Contrast(12)), desaturation<7>(),
                   chroma_then(Temperature(6), Exposure(11), Gains(10, 9, 11)));
}
auto nostalgia() {
  return on_pixels(chroma_then(Brightness(12), Fade(50), Exposure(11)), desaturation<7>(),
                   chroma_last(Temperature(13)));
}
// Nostalgia's full run: on a core without NEON by a loop written by hand where the schedule says
// so.
auto nostalgia_full() {
#if PFX_NOSTALGIA_BY_HAND
  if constexpr (schedule::kNostalgiaByHand) {
    return NostalgiaByHand();
  } else {
    return nostalgia();
  }
#else
#if !defined(__ARM_NEON)
  static_assert(!schedule::kNostalgiaByHand, "the loop by hand is written for 32-bit ARM state");
#endif
  return nostalgia();
#endif
}
auto yellowglow() {
  return on_pixels(per_channel(Fade(50)), chroma_then(Temperature(12), Exposure(13)),
                   desaturation<8>(), per_channel(Gains(13, 14, 9), Contrast(13)));
}
// Downlight's passes after auto adjust, on channels and on pixels.
auto downlight_rules() {
  return [c9 = per_channel(Contrast(9)), s7 = desaturation<7>(),
          ge = per_channel(Gains(9, 9, 9), Exposure(13))](Rgb c) { return ge(s7(c9(c))); };
}
auto downlight_tail() { return on_pixels(downlight_rules()); }

// Downlight's two passes below (downlight_fused) on a NEON core: the faded pass's kernel takes
// whole blocks of eight pixels, the plain loop the rest; the mapping's takes every pixel, through
// the table's words (build_gain_words). The counts and the pairs' scratch lie in the table's
// memory.
void downlight_neon(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height,
                    uint32_t* gain) {
  static const auto fade = per_channel(Fade(50));
  const auto n = static_cast<size_t>(pixel_count(width, height));
  static_assert(128 + 101 * 101 <= kHalfLumas, "counts and pairs fit the table's memory");
  uint32_t* count = gain;
  for (int32_t l = 0; l < 101; ++l) count[l] = 0;
  for (size_t i = neon::downlight_faded(src, dst, n, count, gain + 128); i < n; ++i) {
    const uint32_t p = pack(src[i], fade(channels_of(src[i])));
    dst[i] = p;
    ++count[level_of(luma_of(p))];
  }
  gain_table_finish(gain, count, width, height, TableForm::kWords);
  neon::downlight_mapped(dst, n, gain);
}

// Where the core has no vector kernels (and the schedule says so), downlight is two passes: the
// faded pass counting the levels of its pixels as it writes them, and auto adjust's mapping with
// the passes after it. Each pass hands its channels on in registers, without a store, a reload and
// the unpacking between them. False, with nothing written, where auto adjust would not map through
// its gain table.
bool downlight_fused(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  const bool neon = schedule::kDownlightFusedNeon && neon_kernels();
  if (!neon && (!schedule::kDownlightFused || vector_kernels())) return false;
  uint32_t* gain = gain_table_start(width, height);
  if (gain == nullptr) return false;
  if (neon) {
    downlight_neon(src, dst, width, height, gain);
    fx_free(gain);
    return true;
  }
  // Made once: on the stack the rules' tables lie past the reach of a load's offset, and each
  // read would pay for its address.
  static const auto fade = per_channel(Fade(50));
  static const auto rules = downlight_rules();
  const auto n = static_cast<size_t>(pixel_count(width, height));
  // The counts and the level table in the table's memory: on the stack the counts would take an
  // address computation per pixel.
  static_assert(128 * 4 + kHalfLumas <= kHalfLumas * 4, "counts and levels fit the table's memory");
  uint32_t* count = gain;
  for (int32_t l = 0; l < 101; ++l) count[l] = 0;
  auto* level = reinterpret_cast<uint8_t*>(gain + 128);
  if (schedule::kLevelsFromTable) make_level_table(level);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = src[i];
    const Rgb c = fade(channels_of(p));
    dst[i] = pack(p, c);
    const auto half = static_cast<uint32_t>(109 * c.r + 366 * c.g + 37 * c.b);
    ++count[schedule::kLevelsFromTable ? level[half] : level_of(2 * half)];
  }
  if constexpr (schedule::kGainPairs) {
    gain_table_finish(gain, count, width, height, TableForm::kPairs);
    const auto* pairs = static_cast<const GainPair*>(static_cast<void*>(gain));
    for (size_t i = 0; i < n; ++i) {
      const uint32_t p = dst[i];
      dst[i] = pack(p, rules(gained_by_pair(p, pairs[half_luma_by_lanes(p)])));
    }
  } else {
    gain_table_finish(gain, count, width, height);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t p = dst[i];
      dst[i] = pack(p, rules(gained(p, gain[half_luma_of(p)])));
    }
  }
  fx_free(gain);
  return true;
}

// Each look's kernel: NEON on ARM, AVX2 or AVX-512 (with or without byte permutes) on x86-64.
namespace kernel {
constexpr auto retro =
    either_kernel(neon::retro, x86_kernel_permuting<avx2::retro, avx512::retro, vbmi::retro>);
constexpr auto sunshine = either_kernel(
    neon::sunshine, x86_kernel_permuting<avx2::sunshine, avx512::sunshine, vbmi::sunshine>);
constexpr auto bluewash = either_kernel(
    neon::bluewash, x86_kernel_permuting<avx2::bluewash, avx512::bluewash, vbmi::bluewash>);
constexpr auto nostalgia = either_kernel(
    neon::nostalgia, x86_kernel_permuting<avx2::nostalgia, avx512::nostalgia, vbmi::nostalgia>);
constexpr auto yellowglow = either_kernel(
    neon::yellowglow, x86_kernel_permuting<avx2::yellowglow, avx512::yellowglow, vbmi::yellowglow>);
constexpr auto downlight_tail = either_kernel(
    neon::downlight_tail,
    x86_kernel_permuting<avx2::downlight_tail, avx512::downlight_tail, vbmi::downlight_tail>);
}  // namespace kernel

// Downlight's partial variant without a scratch image of the picture. Its look depends on the
// whole picture only through auto adjust's histogram, so the levels of the faded picture are
// counted first and then only the rectangle is made, which is all the variant writes. Where
// downlight is fused (above), so are both passes: the faded channels go to the count in
// registers, and each selected pixel goes through the whole look at once. Elsewhere both passes
// run the passes' own kernels on pieces of the picture in a buffer of a piece's size: the first
// fades each piece and counts its levels, the second gathers rows of the rectangle into it, runs
// the last passes there and picks the selected pixels. False, with nothing written, where auto
// adjust would not map through its gain table (an image too small for it, no memory).
constexpr size_t kDownlightPiece = size_t{1} << 17;  // pixels

bool downlight_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                       int32_t height, const Rect& r) {
  const auto n = static_cast<size_t>(pixel_count(width, height));
  const auto w = static_cast<size_t>(width);
  const auto columns = static_cast<size_t>(r.right - r.left) + 1;
  const size_t first = static_cast<size_t>(r.top) * w + static_cast<size_t>(r.left);
  const auto rows = static_cast<size_t>(r.bottom - r.top) + 1;
  const bool fused = schedule::kDownlightFused && !vector_kernels();
  uint32_t* gain = gain_table_start(width, height);
  if (gain == nullptr) return false;
  uint32_t count[101] = {};
  if (fused) {
    // Made per call, unlike the full variant's: static ones would move the full variant's
    // tables out of the reach of one base register on 32-bit ARM.
    const auto fade = per_channel(Fade(50));
    const auto rules = downlight_rules();
    // The level table, where the schedule reads one, in the gain table's memory, as in the full
    // variant.
    auto* level = reinterpret_cast<uint8_t*>(gain);
    if (schedule::kLevelsFromTable) make_level_table(level);
    for (size_t i = 0; i < n; ++i) {
      const Rgb c = fade(channels_of(src[i]));
      const auto half = static_cast<uint32_t>(109 * c.r + 366 * c.g + 37 * c.b);
      ++count[schedule::kLevelsFromTable ? level[half] : level_of(2 * half)];
    }
    gain_table_finish(gain, count, width, height);
    for (size_t y = 0; y < rows; ++y) {
      const size_t from = first + y * w;
      for (size_t i = from; i < from + columns; ++i) {
        const uint32_t p = src[i];
        if (mask[i] == 1) {
          const uint32_t faded = pack(p, fade(channels_of(p)));
          dst[i] = pack(p, rules(gained(faded, gain[half_luma_of(faded)])));
        } else {
          dst[i] = p;
        }
      }
    }
    fx_free(gain);
    return true;
  }
  const size_t piece = std::max(std::min(n, kDownlightPiece), columns);
  auto* buf = static_cast<uint32_t*>(fx_malloc(static_cast<uint32_t>(piece), 4));
  if (buf == nullptr) {
    fx_free(gain);
    return false;
  }
  // The faded pass as the full variant makes it, on a piece as an image one row high.
  const auto fade_piece = [](const uint32_t* in, uint32_t* out, size_t m) {
    fx_control_fadedcolor_all(in, out, static_cast<int32_t>(m), 1, 50);
  };
  for (size_t start = 0; start < n; start += piece) {
    const size_t m = std::min(piece, n - start);
    fade_piece(src + start, buf, m);
    add_levels(buf, m, count, gain);
  }
  // NEON's mapping reads the table's words (build_gain_words), the others its gains.
  gain_table_finish(gain, count, width, height,
                    neon_kernels() ? TableForm::kWords : TableForm::kGains);
  const size_t rows_a_piece = piece / columns;
  for (size_t y = 0; y < rows; y += rows_a_piece) {
    const size_t k = std::min(rows_a_piece, rows - y);
    for (size_t j = 0; j < k; ++j) {
      fx_memcpy(buf + j * columns, src + first + (y + j) * w, static_cast<uint32_t>(columns * 4));
    }
    const size_t m = k * columns;
    fade_piece(buf, buf, m);
    map_by_gains(buf, buf, m, gain);
    for_each_pixel(buf, buf, static_cast<int32_t>(m), 1, downlight_tail(), kernel::downlight_tail);
    for (size_t j = 0; j < k; ++j) {
      pick_row(buf + j * columns, src, mask, dst, first + (y + j) * w, columns);
    }
  }
  fx_free(buf);
  fx_free(gain);
  return true;
}

template <class Rule, class Kernel>
void full_look(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height, const Rule& rule,
               const Kernel& kernel) {
  if (chain_args_ok(src, dst, width, height)) for_each_pixel(src, dst, width, height, rule, kernel);
}

}  // namespace
}  // namespace pfx

extern "C" {

void fx_apply_retro(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::retro_full(), pfx::kernel::retro);
}

void fx_apply_sunshine(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::sunshine(), pfx::kernel::sunshine);
}

// Auto adjust looks at the whole image, so the chain is made in three parts: the faded pass,
// auto adjust in place, then the remaining passes fused into one.
void fx_apply_downlight(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  if (!pfx::chain_args_ok(src, dst, width, height)) return;
  if (pfx::downlight_fused(src, dst, width, height)) return;
  fx_control_fadedcolor_all(src, dst, width, height, 50);
  fx_process_hdr(dst, dst, width, height);
  pfx::for_each_pixel(dst, dst, width, height, pfx::downlight_tail(), pfx::kernel::downlight_tail);
}

void fx_apply_bluewash(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::bluewash(), pfx::kernel::bluewash);
}

void fx_apply_nostalgia(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::nostalgia_full(), pfx::kernel::nostalgia);
}

void fx_apply_yellowglow(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::full_look(src, dst, width, height, pfx::yellowglow(), pfx::kernel::yellowglow);
}

// The partial variants of the looks that are one rule per pixel need no scratch image
// (frame/compositing.h); downlight's depends on the whole image through auto adjust.
void fx_apply_retro_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                            int32_t height, int32_t left, int32_t right, int32_t top,
                            int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom},
                        pfx::retro_look(), pfx::kernel::retro);
}

void fx_apply_sunshine_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                               int32_t width, int32_t height, int32_t left, int32_t right,
                               int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom}, pfx::sunshine(),
                        pfx::kernel::sunshine);
}

// The rectangle alone where the picture is large enough for auto adjust's gain table (the look
// then needs no scratch image); through a scratch image otherwise.
void fx_apply_downlight_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                int32_t width, int32_t height, int32_t left, int32_t right,
                                int32_t top, int32_t bottom) {
  const pfx::Rect bounds{left, right, top, bottom};
  if (pfx::partial_args_ok(src, mask, dst, width, height, bounds) && pfx::is_region(bounds)) {
    const pfx::Rect r = pfx::clip_to_image(bounds, width, height);
    if (r.left > r.right || r.top > r.bottom) return;
    if (pfx::downlight_partial(src, mask, dst, width, height, r)) return;
  }
  pfx::composite_preset(fx_apply_downlight, src, mask, dst, width, height, bounds);
}

void fx_apply_bluewash_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                               int32_t width, int32_t height, int32_t left, int32_t right,
                               int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom}, pfx::bluewash(),
                        pfx::kernel::bluewash);
}

void fx_apply_nostalgia_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                int32_t width, int32_t height, int32_t left, int32_t right,
                                int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom}, pfx::nostalgia(),
                        pfx::kernel::nostalgia);
}

void fx_apply_yellowglow_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                                 int32_t width, int32_t height, int32_t left, int32_t right,
                                 int32_t top, int32_t bottom) {
  pfx::composite_pixels(src, mask, dst, width, height, {left, right, top, bottom},
                        pfx::yellowglow(), pfx::kernel::yellowglow);
}

}  // extern "C"
