// The preset looks fuse their chain of adjustments into one pass over the image; each must give
// what its passes give one after another, as the full variants run them in place. (A look is
// nothing but its order of passes and their levels.)
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "adjust/brightness.h"
#include "adjust/temperature.h"
#include "adjust/ycbcr.h"
#include "looks/channel_tables.h"
#include "photofx.h"
#include "support/images.h"

namespace {

using pfx::test::Pixels;
using Pass = std::function<void(uint32_t*, int32_t, int32_t)>;

Pass level(void (*f)(const uint32_t*, uint32_t*, int32_t, int32_t, int32_t), int32_t l) {
  return [=](uint32_t* p, int32_t w, int32_t h) { f(p, p, w, h, l); };
}
Pass coded(int32_t (*f)(const uint32_t*, uint32_t*, int32_t, int32_t, int32_t), int32_t l) {
  return [=](uint32_t* p, int32_t w, int32_t h) { f(p, p, w, h, l); };
}
Pass gains(int32_t r, int32_t g, int32_t b) {
  return [=](uint32_t* p, int32_t w, int32_t h) { fx_adjust_RGB_all(p, p, w, h, r, g, b); };
}
Pass saturation(int32_t l) { return level(fx_control_saturation_all, l); }
Pass brightness(int32_t l) { return level(fx_control_brightness_all, l); }
Pass contrast(int32_t l) { return level(fx_control_contrast_all, l); }
Pass temperature(int32_t l) { return level(fx_control_temperature_all, l); }
Pass fade(int32_t l) { return coded(fx_control_fadedcolor_all, l); }
Pass exposure(int32_t l) { return coded(fx_control_exposure_all, l); }
Pass auto_adjust() {
  return [](uint32_t* p, int32_t w, int32_t h) { fx_process_hdr(p, p, w, h); };
}

TEST(PresetLooks, EachLookIsItsChainOfPasses) {
  const struct {
    void (*look)(const uint32_t*, uint32_t*, int32_t, int32_t);
    std::vector<Pass> passes;
  } kLooks[] = {
      {fx_apply_retro,
       {saturation(5), brightness(12), fade(50), saturation(7), contrast(9), brightness(11),
        contrast(12)}},
      {fx_apply_sunshine, {contrast(11), temperature(14), gains(11, 12, 8), contrast(11)}},
      {fx_apply_downlight,
       {fade(50), auto_adjust(), contrast(9), saturation(7), gains(9, 9, 9), exposure(13)}},
      {fx_apply_bluewash,
       {contrast(12), saturation(7), temperature(6), exposure(11), gains(10, 9, 11)}},
      {fx_apply_nostalgia,
       {brightness(12), fade(50), exposure(11), saturation(7), temperature(13)}},
      {fx_apply_yellowglow,
       {fade(50), temperature(12), exposure(13), saturation(8), gains(13, 14, 9), contrast(13)}},
  };
  for (const auto& [w, h] : {std::pair{61, 37}, std::pair{160, 151}}) {
    const Pixels img = pfx::test::random_image(w, h, 21);
    for (const auto& l : kLooks) {
      Pixels fused(img.size()), passes = img;
      l.look(img.data(), fused.data(), w, h);
      for (const Pass& pass : l.passes) pass(passes.data(), w, h);
      EXPECT_EQ(fused, passes);
    }
  }
}

// The fused brightness or temperature with channel tables reads its tables by the unclamped
// channels of the round trip: for every colour and each shift the looks use (brightness's passes
// through whole), each must land inside its channel's table.
TEST(PresetLooks, UnclampedChromaChannelsStayInsideTheirTables) {
  using pfx::ChromaThenChannels;
  struct Shift {
    int32_t dy, dcb, dcr;
  };
  std::vector<Shift> shifts{{pfx::Brightness(12).shift(), 0, 0}};
  for (int32_t level : {6, 12, 13, 14}) {
    const pfx::Temperature t(level);
    shifts.push_back({0, t.cb_shift(), t.cr_shift()});
  }
  for (const Shift& d : shifts) {
    const pfx::Rgb lo = ChromaThenChannels::lows(d.dy, d.dcb, d.dcr);
    int32_t least = 0, most = 0;
    for (int32_t rgb = 0; rgb < 1 << 24; ++rgb) {
      const pfx::YCbCr c = pfx::to_ycbcr(rgb >> 16, (rgb >> 8) & 255, rgb & 255);
      const int32_t y = c.y + d.dy, cb = c.cb + d.dcb, cr = c.cr + d.dcr;
      const int32_t r = y + ((359 * cr) >> 8) - lo.r, g = y - ((88 * cb + 183 * cr) >> 8) - lo.g,
                    b = y + ((454 * cb) >> 8) - lo.b;
      least = std::min({least, r, g, b});
      most = std::max({most, r, g, b});
    }
    EXPECT_GE(least, 0) << d.dcb << " " << d.dcr;
    EXPECT_LT(most, ChromaThenChannels::kSpan) << d.dcb << " " << d.dcr;
  }
}

}  // namespace
