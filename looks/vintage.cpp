// Vintage: a faded, warm film look.
//
// The full look is a fixed chain of 22 passes: per-channel gamma and levels curves that crush
// the blacks, warm the reds and lift the blue shadows, a touch of brightness and contrast, and
// the vignette at the end. The first pass reads the source; every later one works in place on
// the destination; the partial variant takes the selected pixels of the full look. Every pass
// works pixel by pixel, so both can be made in one pass over the pixels they write
// (VintageLook), or the full look in a few passes over the image, as the target's schedule has
// it. The preview is a one-pass stand-in for small images: one S-shaped tone table, a green lift
// and a blue cut, and the table-based vignette weight.
#include "looks/vintage.h"

#include <cstddef>
#include <cstdint>

#include "frame/channel_map.h"
#include "frame/compositing.h"
#include "frame/frame.h"
#include "frame/pixel.h"
#include "frame/schedule.h"
#include "frame/weighted.h"
#include "looks/kernels.h"
#include "looks/vignette.h"
#include "photofx.h"

namespace pfx {
namespace {

// The tables of a run of the look's passes, as the per-call channel tables take them.
ChannelMap channel_map(const ChannelTables& t) {
  return ChannelMap([&](int32_t c) { return t.t[0][c]; }, [&](int32_t c) { return t.t[1][c]; },
                    [&](int32_t c) { return t.t[2][c]; });
}

// The look's NEON kernel as the weighted loops take it.
auto vintage_kernel(const VintageLook& look) {
  return [&look](const Run& run, int32_t x0, uint32_t base) {
    return neon::vintage(run, look, x0, base);
  };
}

// The partial variant in passes, as the full look runs where the schedule has it in passes:
// each row of the clipped rectangle r in chunks small enough for the stack, through the passes
// into the chunk, then the selected pixels taken from it. Memory stays one chunk whatever the
// image.
void vintage_rows_in_passes(const uint32_t* src, const uint8_t* mask, uint32_t* dst, int32_t width,
                            const VintageLook& look, const Rect& r) {
  const ChannelMap before = channel_map(kVintageBefore), after = channel_map(kVintageAfter);
  // Where the byte permutes run, their tables are made once here, not once a chunk.
  const bool permutes = byte_permute_path();
  const ChannelBytes before_bytes(before), after_bytes(after);
  const DividedVignette& v = look.vignette();
  const bool vector = !look.flat() && avx2_kernels();
  constexpr int32_t kChunk = 256;
  uint32_t part[kChunk];
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    const uint32_t base = look.row(y);
    for (int32_t x0 = r.left; x0 <= r.right; x0 += kChunk) {
      const int32_t len = r.right - x0 + 1 < kChunk ? r.right - x0 + 1 : kChunk;
      const size_t n = static_cast<size_t>(len);
      const size_t at =
          static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0);
      if (permutes) {
        permute_channels(Run{src + at, nullptr, part, n}, before_bytes);
        fx_control_brightness_all(part, part, len, 1, 12);
        permute_channels(Run{part, nullptr, part, n}, after_bytes);
      } else {
        map_channels(before, src + at, part, n);
        fx_control_brightness_all(part, part, len, 1, 12);
        map_channels(after, part, part, n);
      }
      const size_t done =
          vector ? avx2::vignette(Run{part, nullptr, part, n}, 7 * v.kx(), x0 - v.hw(), base) : 0;
      for (size_t k = done; k < n; ++k) {
        const int32_t w = static_cast<int32_t>(look.weight(base, x0 + static_cast<int32_t>(k)));
        const uint32_t p = part[k];
        part[k] = pack(p, (w * red_of(p)) >> 20, (w * green_of(p)) >> 20, (w * blue_of(p)) >> 20);
      }
      for (size_t k = 0; k < n; ++k) dst[at + k] = mask[at + k] == 1 ? part[k] : src[at + k];
    }
  }
}

}  // namespace

// Only the vignette depends on the image.
VintageLook::VintageLook(int32_t width, int32_t height)
    : vignette_(width < 2 || height < 2 ? DividedVignette::full_scale()
                                        : DividedVignette(width, height)),
      flat_(width < 2 || height < 2) {}

}  // namespace pfx

extern "C" {

// The S-shaped tone curve of the preview: shadows pushed down, mid-tones and highlights lifted.
constinit const int32_t LUT_VINTAGE[256] = {
    0,   0,   0,   0,   0,   0,   1,   1,   1,   1,   2,   2,   2,   3,   3,   3,    //
    4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   9,   10,  11,  11,  12,   //
    13,  14,  14,  15,  16,  17,  18,  18,  19,  20,  21,  22,  23,  24,  25,  26,   //
    27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  38,  39,  40,  41,  42,  44,   //
    45,  46,  47,  49,  50,  51,  53,  54,  55,  57,  58,  60,  61,  62,  64,  65,   //
    67,  68,  70,  72,  73,  75,  76,  78,  79,  81,  83,  84,  86,  88,  89,  91,   //
    93,  95,  96,  98,  100, 102, 104, 105, 107, 109, 111, 112, 114, 116, 118, 119,  //
    121, 123, 124, 126, 128, 129, 131, 133, 134, 136, 137, 139, 140, 142, 144, 145,  //
    147, 148, 150, 151, 153, 154, 156, 157, 159, 160, 162, 163, 164, 166, 167, 169,  //
    170, 171, 173, 174, 175, 177, 178, 179, 181, 182, 183, 185, 186, 187, 188, 190,  //
    191, 192, 193, 194, 196, 197, 198, 199, 200, 201, 202, 204, 205, 206, 207, 208,  //
    209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 223,  //
    224, 225, 226, 227, 228, 229, 229, 230, 231, 232, 233, 233, 234, 235, 235, 236,  //
    237, 238, 238, 239, 240, 240, 241, 241, 242, 243, 243, 244, 244, 245, 245, 246,  //
    246, 247, 247, 248, 248, 249, 249, 250, 250, 250, 251, 251, 251, 252, 252, 252,  //
    253, 253, 253, 253, 254, 254, 254, 254, 254, 255, 255, 255, 255, 255, 255, 255,  //
};

void fx_apply_vintage(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  if (src == nullptr || dst == nullptr) return;
  if (pfx::pixel_count(width, height) > pfx::kMaxPixels) return;
  if (pfx::schedule::kVintageInPasses) {
    const size_t n = static_cast<size_t>(pfx::pixel_count(width, height));
    pfx::map_channels(pfx::channel_map(pfx::kVintageBefore), src, dst, n);
    fx_control_brightness_all(dst, dst, width, height, 12);
    pfx::map_channels(pfx::channel_map(pfx::kVintageAfter), dst, dst, n);
    fx_apply_vignette(dst, dst, width, height);
    return;
  }
  const pfx::VintageLook look(width, height);
  pfx::for_each_pixel_weighted(src, dst, width, height, look, look, pfx::vintage_kernel(look));
}

void fx_apply_vintage_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                              int32_t width, int32_t height, int32_t left, int32_t right,
                              int32_t top, int32_t bottom) {
  const pfx::VintageLook look(width, height);
  pfx::composite_rows(
      src, mask, dst, width, height, {left, right, top, bottom},
      [&] { fx_apply_vintage(src, dst, width, height); },
      [&](const pfx::Rect& r) {
        // With the full look in passes, the partial one goes through the same passes: else the
        // full look's vectorised passes leave it three times as slow.
        if (pfx::schedule::kVintageInPasses) {
          pfx::vintage_rows_in_passes(src, mask, dst, width, look, r);
          return;
        }
        pfx::weighted_rows(src, mask, dst, width, r, look, look, pfx::vintage_kernel(look));
      });
}

void fx_apply_vintage_prev(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  pfx::for_each_pixel_weighted(
      src, dst, width, height, pfx::PreviewVignette(width, height), [](uint32_t p, uint32_t w) {
        const int32_t weight = static_cast<int32_t>(w);
        const int32_t r = LUT_VINTAGE[pfx::red_of(p)];
        const int32_t g = pfx::clamp_to(LUT_VINTAGE[pfx::green_of(p)] + 8, 0, 255);
        const int32_t b = pfx::clamp_to(LUT_VINTAGE[pfx::blue_of(p)] - 44, 0, 255);
        return pfx::pack(p, (weight * r) >> 22, (weight * g) >> 22, (weight * b) >> 22);
      });
}

}  // extern "C"
