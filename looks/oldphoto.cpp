// Old photo: a faded print. Each pixel is tinted with the sepia curves, its contrast flattened
// toward mid-grey by twice LUT_OLDPHOTO (so every channel ends in 26..229) and the borders
// darkened with the table-based vignette. The partial variant shows the look wherever the mask
// byte is 1, over the whole image: valid bounds only switch the mask on.
#include <cstdint>

#include "frame/frame.h"
#include "frame/pixel.h"
#include "frame/table.h"
#include "frame/weighted.h"
#include "looks/kernels.h"
#include "looks/oldphoto.h"
#include "looks/vignette.h"
#include "photofx.h"

extern "C" {

constinit const int32_t LUT_OLDPHOTO[256] = {PFX_TABLE_256(pfx::oldphoto_entry, 0)};

}  // extern "C"

namespace pfx {
namespace {

uint32_t oldphoto_pixel(uint32_t p, uint32_t w) {
  const auto& t = kOldPhotoCurves.t;
  const int32_t weight = static_cast<int32_t>(w);
  return pack(p, (weight * t[0][red_of(p)]) >> 22, (weight * t[1][green_of(p)]) >> 22,
              (weight * t[2][blue_of(p)]) >> 22);
}

}  // namespace
}  // namespace pfx

extern "C" {

void fx_apply_oldphoto(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height) {
  fx_apply_oldphoto_partial(src, nullptr, dst, width, height, 1, 0, 0, 0);
}

// Every pixel is decided from its own source word before its destination word is written, so
// the result is the same whether or not dst is the source.
void fx_apply_oldphoto_partial(const uint32_t* src, const uint8_t* mask, uint32_t* dst,
                               int32_t width, int32_t height, int32_t left, int32_t right,
                               int32_t top, int32_t bottom) {
  const pfx::PreviewVignette vignette(width, height);
  pfx::edit_selected_anywhere_weighted(
      src, mask, dst, width, height, {left, right, top, bottom}, vignette, pfx::oldphoto_pixel,
      pfx::either_kernel(
          [&](const pfx::Run& run, int32_t x0, uint32_t base) {
            return pfx::neon::oldphoto(run, vignette, x0, base);
          },
          [&](const pfx::Run& run, int32_t x0, uint32_t base) {
            return pfx::avx2::oldphoto(run, vignette.kx(), x0 - vignette.hw(), base);
          }));
}

}  // extern "C"
