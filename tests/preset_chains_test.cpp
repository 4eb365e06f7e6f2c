// The preset looks fuse their chain of adjustments into one pass over the image; each must give
// what its passes give one after another, as the full variants run them in place. (A look is
// nothing but its order of passes and their levels.)
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "adjust/brightness.h"
#include "adjust/contrast.h"
#include "adjust/faded_colour.h"
#include "adjust/halves.h"
#include "adjust/saturation.h"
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
  // 330 x 200 is past the size where auto adjust maps through its gain table, which downlight's
  // fused passes share; the narrowed copy's channels (64..127) make the gains large enough that
  // the full-scale test acts.
  for (const auto& [w, h] : {std::pair{61, 37}, std::pair{160, 151}, std::pair{330, 200}}) {
    const Pixels random = pfx::test::random_image(w, h, 21);
    Pixels narrowed = random;
    for (uint32_t& p : narrowed) p = (p & 0xFF000000u) | (((p >> 2) & 0x3F3F3Fu) + 0x404040u);
    for (const Pixels& img : {random, narrowed}) {
      for (const auto& l : kLooks) {
        Pixels fused(img.size()), passes = img;
        l.look(img.data(), fused.data(), w, h);
        for (const Pass& pass : l.passes) pass(passes.data(), w, h);
        EXPECT_EQ(fused, passes) << w << " x " << h;
      }
    }
  }
}

// Retro's one pass, on 32-bit ARM a loop written by hand, against its seven passes on every
// colour, each with an alpha of its own, in slices of 2^20 pixels: into another buffer and in
// place (the loop stores each source pixel before its channels).
TEST(PresetLooks, RetroIsItsChainOfPassesOnEveryColour) {
  const int32_t w = 1024, h = 1024;
  Pixels src(static_cast<size_t>(w) * h), fused(src.size()), in_place, passes;
  int32_t wrong = 0, wrong_in_place = 0;
  for (uint32_t slice = 0; slice < 16; ++slice) {
    for (uint32_t i = 0; i < src.size(); ++i) {
      const uint32_t rgb = slice << 20 | i;
      src[i] = rgb | ((rgb * 2654435761u) & 0xFF000000u);
    }
    fx_apply_retro(src.data(), fused.data(), w, h);
    in_place = src;
    fx_apply_retro(in_place.data(), in_place.data(), w, h);
    passes = src;
    for (const Pass& pass : {saturation(5), brightness(12), fade(50), saturation(7), contrast(9),
                             brightness(11), contrast(12)}) {
      pass(passes.data(), w, h);
    }
    for (size_t i = 0; i < src.size(); ++i) {
      wrong += fused[i] != passes[i];
      wrong_in_place += in_place[i] != passes[i];
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(wrong_in_place, 0);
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

// The chains' sums on 16-bit halves (adjust/halves.h) against the rules they stand for, over a
// grid of colours with both ends of each channel: the saturations' channels at their shift (the
// first one's as top halves, as the conversion's sums then read them), the conversion's sums at
// their shift, and the brightness with its tables read by sums as by channels.
TEST(PresetLooks, SumsOnHalvesAreTheRules) {
  const pfx::halves::Desaturation<5, 6> s5;
  const pfx::halves::Desaturation<7, 0> s7;
  const pfx::halves::YccSums ycc;
  const pfx::ChromaThenChannels b12(pfx::Brightness(12), pfx::Fade(50));
  const pfx::Saturation rule5(5), rule7(7);
  const auto same = [](pfx::Rgb a, pfx::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  const auto at = [](pfx::halves::Sums3 s, int32_t shift) {
    return pfx::Rgb{static_cast<int32_t>(s.r >> shift), static_cast<int32_t>(s.g >> shift),
                    static_cast<int32_t>(s.b >> shift)};
  };
  int32_t wrong = 0;
  for (int32_t r = 0; r < 258; r += 3) {
    for (int32_t g = 0; g < 258; g += 3) {
      for (int32_t b = 0; b < 258; b += 3) {
        const pfx::Rgb c{std::min(r, 255), std::min(g, 255), std::min(b, 255)};
        const auto blue_red = static_cast<uint32_t>(c.b | c.r << 16);
        const pfx::halves::Sums3 tops = s5(blue_red, c.g);
        wrong += !same(at(tops, 16), rule5(c)) || !same(at(s5(c), 16), rule5(c));
        wrong += !same(at(s7(c), decltype(s7)::kShift), rule7(c));
        const pfx::YCbCr want = pfx::to_ycbcr(c);
        for (const pfx::halves::Sums& sums :
             {ycc(c), ycc(pfx::halves::Sums3{static_cast<uint32_t>(c.r) << 16,
                                             static_cast<uint32_t>(c.g) << 16,
                                             static_cast<uint32_t>(c.b) << 16})}) {
          wrong +=
              (sums.y >> 8) != want.y || (sums.cr >> 8) != want.cr || (sums.cb >> 8) != want.cb;
          wrong += !same(b12(sums.y, sums.cr, sums.cb), b12(c));
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
