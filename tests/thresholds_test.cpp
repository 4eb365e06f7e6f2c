// Both sides of every constant that splits behaviour, from one table: minimum sizes (on one
// dimension at a time), luma and level thresholds, radius and centre limits, the steps a vector
// kernel accepts, the working-size limits of the blur family, and clamps. Each row is a pair of
// calls of one catalogue row, on either side of the constant its comment names; both run on
// every path against the portable one, their digest is in data/sweeps.txt, and where the rule
// says how the sides differ (the clamp changes nothing, one side keeps the picture or writes
// nothing) the row checks that too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/sweep.h"

namespace {

namespace cat = pfx::catalog;
using pfx::test::Buffers;
using pfx::test::Call;
using pfx::test::Outcome;

enum class Sides {
  kPinned,        // the digest and the paths only
  kSame,          // a clamp or a held range: both give the same
  kKeepsBelow,    // below, the picture comes out as it went in; above, it changes
  kKeepsAbove,    // the other way round
  kRefusesBelow,  // below, nothing is written (and 40962 where a code is returned); above, it is
  kRefusesAbove,
};

struct Threshold {
  const char* constant;  // what the pair straddles, as the table's key names it
  const char* row;
  int32_t below, above;
  Sides sides;
  Call (*call)(int32_t v);
};

using Place = std::function<void(Buffers&, cat::Args&)>;

Call sized(int32_t w, int32_t h, pfx::test::Rep rep = {}, Place place = nullptr) {
  return {w, h, rep, std::move(place)};
}

// Every pixel of the source one colour.
Place solid(uint32_t colour, Place then = nullptr) {
  return [=](Buffers& b, cat::Args& a) {
    std::fill(b.src.begin(), b.src.end(), colour);
    if (then) then(b, a);
  };
}

Place whole_image() {
  return [](Buffers&, cat::Args& a) { a.bounds = pfx::test::kWholeImage; };
}

// A working image of sw x 2 samples composited over a picture w pixels wide and 2 high.
Call composited(int32_t w, int32_t sw) {
  return sized(w, 2, {{1}}, [=](Buffers& b, cat::Args& a) {
    b.work.resize(static_cast<size_t>(sw) * 2 * 3, 0x6B);
    a.work = b.work.data(), a.sw = sw, a.sh = 2;
  });
}

uint32_t grey(uint32_t v) { return 0x80000000u | v * 0x010101u; }

// The row's one level on the sweeps' 67 x 4 image.
Call level(int32_t v) { return sized(67, 4, {{v}}); }

// At level L, a grey of the value.
template <int32_t L>
Call grey_at(int32_t v) {
  return sized(67, 4, {{L}}, solid(grey(static_cast<uint32_t>(v))));
}

// At level L on a W x H image, every pixel base | v << shift.
template <int32_t L, uint32_t kBase, int kShift, int32_t W = 67, int32_t H = 4>
Call painted(int32_t v) {
  return sized(W, H, {{L}}, solid(kBase | static_cast<uint32_t>(v) << kShift));
}

// At levels L0, L1 on a W x H image, one argument of the placement set to the value.
template <int32_t cat::Args::*kField, int32_t W, int32_t H, int32_t L0, int32_t L1 = 0>
Call with(int32_t v) {
  return sized(W, H, {{L0, L1}}, [=](Buffers&, cat::Args& a) { a.*kField = v; });
}

// clang-format off
const Threshold kThresholds[] = {
    // ---- Minimum sizes, one dimension at a time.
    // auto adjust: kMinCurveSide, 150; narrower pictures take the fixed contrast step.
    {"curve side, width", "fx_process_hdr", 149, 150, Sides::kPinned, [](int32_t v) { return sized(v, 150); }},
    {"curve side, height", "fx_process_hdr", 149, 150, Sides::kPinned, [](int32_t v) { return sized(150, v); }},
    // auto adjust: kMinPixelsForTable, 130561 pixels; smaller pictures divide per pixel.
    {"gain table", "fx_process_hdr", 870, 871, Sides::kPinned, [](int32_t v) { return sized(150, v); }},
    // soft glow blurs only pixels with a neighbour on every side.
    {"glow rows", "fx_softglow", 2, 3, Sides::kPinned, [](int32_t v) { return sized(67, v, {{60}}); }},
    {"glow columns", "fx_softglow", 2, 3, Sides::kPinned, [](int32_t v) { return sized(v, 4, {{60}}); }},
    // in place it saves the rows it still needs only when it blurs any.
    {"glow rows in place", "fx_softglow", 2, 3, Sides::kPinned, [](int32_t v) { return sized(67, v, {{60}}, pfx::test::in_place); }},
    {"glow columns in place", "fx_softglow", 2, 3, Sides::kPinned, [](int32_t v) { return sized(v, 4, {{60}}, pfx::test::in_place); }},
    // sharpen keeps the first and last column.
    {"sharpen columns", "fx_apply_sharpen_all", 2, 3, Sides::kKeepsBelow, [](int32_t v) { return sized(v, 4); }},
    // sharpen's NEON rows start at 18 columns.
    {"sharpen vector rows", "fx_apply_sharpen_all", 17, 18, Sides::kPinned, [](int32_t v) { return sized(v, 3); }},
    // the vignette needs half-sizes of at least 1: narrower or lower images keep every pixel.
    {"vignette width", "fx_apply_vignette", 1, 2, Sides::kKeepsBelow, [](int32_t v) { return sized(v, 4); }},
    {"vignette height", "fx_apply_vignette", 1, 2, Sides::kKeepsBelow, [](int32_t v) { return sized(67, v); }},
    {"vintage vignette width", "fx_apply_vintage", 1, 2, Sides::kPinned, [](int32_t v) { return sized(v, 4); }},
    // the preview vignette reads LUT_VIGNETTE up to entry 255 ((half + 7) >> 3), beyond it the rule.
    {"vignette table end", "fx_apply_vignette_prev", 4081, 4082, Sides::kPinned, [](int32_t v) { return sized(v, 2); }},
    // the divided vignette's factor 2^28 / half^2 is 0 from half-sizes of 16385.
    {"vignette factor", "fx_apply_vignette", 32769, 32771, Sides::kPinned, [](int32_t v) { return sized(v, 2); }},

    // ---- Working sizes of the blur family.
    // reduction_shift: the longer side past 420, 850, 1650, 3250 halves the working image again.
    {"reduction 420, width", "fx_make_blur", 420, 421, Sides::kPinned, [](int32_t v) { return sized(v, 4, {{8}}, whole_image()); }},
    {"reduction 420, height", "fx_make_blur", 420, 421, Sides::kPinned, [](int32_t v) { return sized(4, v, {{8}}, whole_image()); }},
    {"reduction 850", "fx_make_blur", 850, 851, Sides::kPinned, [](int32_t v) { return sized(v, 8, {{8}}, whole_image()); }},
    {"reduction 1650", "fx_make_blur", 1650, 1651, Sides::kPinned, [](int32_t v) { return sized(v, 16, {{8}}, whole_image()); }},
    {"reduction 3250", "fx_make_blur", 3250, 3251, Sides::kPinned, [](int32_t v) { return sized(v, 32, {{8}}, whole_image()); }},
    {"tilt-shift reduction", "fx_apply_tiltshift", 420, 421, Sides::kPinned, [](int32_t v) { return sized(v, 4); }},
    // kMinWorkingSide, 2: a working image of one row cannot be composited; the source comes back.
    {"working side 2", "fx_make_blur", 3, 4, Sides::kKeepsBelow, [](int32_t v) { return sized(421, v, {{8}}, whole_image()); }},
    {"working side 2, width", "fx_make_blur", 3, 4, Sides::kKeepsBelow, [](int32_t v) { return sized(v, 421, {{8}}, whole_image()); }},
    // kMaxWorkingSide, 2048: wider working images are not composited; the source comes back.
    {"working side 2048", "run_blur", 2048, 2049, Sides::kKeepsAbove, [](int32_t v) { return composited(v, v); }},
    // NEON compositing needs a working image at most half as wide as the picture (xscale <= 16384).
    {"compositing scale", "run_blur", 20, 21, Sides::kPinned, [](int32_t v) { return composited(40, v); }},
    // Gaussian blur: the NEON rows' shortcut for rows wholly inside the area, up to kMaxRows 2048.
    {"blur rows known", "make_gaussian_blur", 2048, 2049, Sides::kPinned, [](int32_t v) { return sized(9, v, {{8}}, [](Buffers& b, cat::Args&) { std::fill(b.depth.begin(), b.depth.end(), 1); }); }},
    // tilt-shift: a fade shorter than one row (half-height 4 on 10 rows about row 5) keeps it all sharp.
    {"tilt fade", "restore_tiltshift", 3, 4, Sides::kKeepsAbove, [](int32_t v) { return sized(35, 10, {}, [=](Buffers&, cat::Args& a) { a.centre = 5, a.half_height = v; }); }},

    // ---- Luma and level thresholds.
    // auto adjust: kDarkLuma, 1024; a luma below it (4, 0, 2: 1020) keeps its pixel, (1, 1, 1) not.
    {"dark luma", "fx_process_hdr", 0x40002, 0x10101, Sides::kKeepsBelow, painted<0, 0x80000000u, 0, 150, 150>},
    // auto adjust: the bright share counts levels above 49 (grey 127 is level 49, 128 level 50).
    {"bright level", "fx_process_hdr", 127, 128, Sides::kPinned, [](int32_t v) { return sized(150, 150, {}, solid(grey(v))); }},
    // auto adjust: weight 2 from a bright share at the threshold (grey 200: a share of 100).
    {"bright share", "fx_process_hdr", 100, 101, Sides::kPinned, [](int32_t v) { return sized(150, 150, {{v, 100, 1000, 5120}}, solid(grey(200))); }},
    // red-eye: only 2 x red > 5 x green changes a pixel.
    {"red eye", "fx_remove_redeye", 125, 126, Sides::kKeepsBelow, painted<0, 0x80003200u, 16>},
    // pop art: brightness 108, 116 and 124 start the palette's ramps and its light colour.
    {"pop art 108", "fx_apply_popart", 107, 108, Sides::kPinned, grey_at<0>},
    {"pop art 116", "fx_apply_popart", 115, 116, Sides::kPinned, grey_at<0>},
    {"pop art 124", "fx_apply_popart", 123, 124, Sides::kPinned, grey_at<0>},
    // sepia: the red and blue offsets change form above 128.
    {"sepia 128", "fx_apply_sepia", 128, 129, Sides::kPinned, grey_at<0>},
    // contrast: channels below 128 move down, from 128 up.
    {"contrast middle", "fx_control_contrast_all", 127, 128, Sides::kPinned, grey_at<20>},
    // old photo over a texture: a transparent pixel keeps its toned colour.
    {"texture alpha", "fx_apply_oldphoto_texture", 0, 1, Sides::kPinned, painted<0, 0x808080u, 24>},
    // hue: a grey has no hue to turn; one unit of blue gives it one.
    {"hue of grey", "fx_control_hue_all", 128, 129, Sides::kKeepsBelow, painted<15, 0x80808000u, 0>},
    // levels: high equal to low makes no division and writes nothing.
    {"levels span", "changeHistogramByInput", 100, 101, Sides::kRefusesBelow, [](int32_t v) { return sized(67, 4, {{0, 100, v}}); }},
    // levels: the NEON kernel takes scales up to 32767, spans of 8 and more.
    {"levels kernel", "changeHistogramByInput", 247, 248, Sides::kPinned, [](int32_t v) { return sized(67, 4, {{0, v, 255}}); }},
    {"levels out kernel", "changeHistogramByOutput", 247, 248, Sides::kPinned, [](int32_t v) { return sized(67, 4, {{0, v, 255}}); }},
    // contrast: the NEON kernels take step counts within +-19 (levels -9..29).
    {"contrast kernel high", "fx_control_contrast_all", 29, 30, Sides::kPinned, level},
    {"contrast kernel low", "fx_control_contrast_all", -10, -9, Sides::kPinned, level},
    // temperature: the NEON kernel takes shifts within +-60 (levels -10..30).
    {"temperature kernel high", "fx_control_temperature_all", 30, 31, Sides::kPinned, level},
    {"temperature kernel low", "fx_control_temperature_all", -11, -10, Sides::kPinned, level},
    // gains: an offset of 6 (level - 10) is held at 255 from level 53.
    {"gain offset", "fx_adjust_RGB_all", 52, 53, Sides::kPinned, [](int32_t v) { return sized(67, 4, {{v, 10, 10}}); }},

    // ---- Clamps: the level where holding starts and the one past it.
    // brightness, contrast and temperature hold their step count at -1000..1000.
    {"brightness hold high", "fx_control_brightness_all", 1010, 1011, Sides::kSame, level},
    {"brightness hold low", "fx_control_brightness_all", -991, -990, Sides::kSame, level},
    {"contrast hold", "fx_control_contrast_all", 1010, 1011, Sides::kSame, level},
    {"temperature hold", "fx_control_temperature_all", -991, -990, Sides::kSame, level},
    // saturation holds its level to 0..20.
    {"saturation hold high", "fx_control_saturation_all", 20, 21, Sides::kSame, level},
    {"saturation hold low", "fx_control_saturation_all", -1, 0, Sides::kSame, level},
    // hue holds its steps at +-100.
    {"hue hold high", "fx_control_hue_all", 110, 111, Sides::kSame, level},
    {"hue hold low", "fx_control_hue_all", -91, -90, Sides::kSame, level},
    // exposure holds its factor at 16678912 (level 2545) and at 0.
    {"exposure hold high", "fx_control_exposure_all", 2545, 2546, Sides::kSame, level},
    {"exposure hold low", "fx_control_exposure_all", -1, 0, Sides::kSame, level},
    // greyscale holds its gain to 0 .. 255 << 16 (from levels -7 and 4172).
    {"greyscale hold high", "fx_control_greyscale_all", 4172, 4173, Sides::kSame, level},
    {"greyscale hold low", "fx_control_greyscale_all", -8, -7, Sides::kSame, level},
    // blur levels past the widest window (8) are the widest.
    {"blur widest", "fx_make_blur", 8, 9, Sides::kSame, [](int32_t v) { return sized(67, 4, {{v}}, whole_image()); }},
    {"lens widest", "make_lens_blur", 8, 9, Sides::kSame, level},

    // ---- Radius, centre and position limits.
    // a brush of radius 0 edits nothing.
    {"brush radius", "fx_apply_lighten", 0, 1, Sides::kKeepsBelow, with<&cat::Args::radius, 67, 4, 64>},
    {"dab radius", "fx_rub_pixelize", 0, 1, Sides::kPinned, with<&cat::Args::radius, 67, 4, 4>},
    // the warps refuse a radius below 1 and a centre off the image.
    {"bulge radius", "fx_sphericity", 0, 1, Sides::kRefusesBelow, with<&cat::Args::radius, 27, 27, 50>},
    {"twirl radius", "fx_twirl", 0, 1, Sides::kRefusesBelow, with<&cat::Args::radius, 27, 27, 90>},
    {"bulge centre left", "fx_sphericity", -1, 0, Sides::kRefusesBelow, with<&cat::Args::cx, 27, 27, 50>},
    {"bulge centre right", "fx_sphericity", 26, 27, Sides::kRefusesAbove, with<&cat::Args::cx, 27, 27, 50>},
    {"twirl centre top", "fx_twirl", -1, 0, Sides::kRefusesBelow, with<&cat::Args::cy, 27, 27, 90>},
    {"twirl centre bottom", "fx_twirl", 26, 27, Sides::kRefusesAbove, with<&cat::Args::cy, 27, 27, 90>},
    // the mirror line lies on the image: 0 .. width - 1.
    {"mirror line left", "fx_mirror", -1, 0, Sides::kRefusesBelow, with<&cat::Args::pos, 67, 4, MIRROR_KEEP_LEFT, MIRROR_HORIZONTAL>},
    {"mirror line right", "fx_mirror", 66, 67, Sides::kRefusesAbove, with<&cat::Args::pos, 67, 4, MIRROR_KEEP_RIGHT, MIRROR_HORIZONTAL>},
};
// clang-format on

// The source of a call as the row saw it.
pfx::test::Pixels source_of(const cat::Export& e, const Call& c) {
  Buffers b = pfx::test::pristine(c.w, c.h);
  cat::Args a = b.args(e, c.rep);
  if (c.place) c.place(b, a);
  return b.src;
}

bool keeps(const cat::Export& e, const Call& c, const Outcome& o) {
  return o.dst == source_of(e, c);
}

bool refuses(const cat::Export& e, const Outcome& o) {
  const bool nothing = std::all_of(o.dst.begin(), o.dst.end(),
                                   [](uint32_t p) { return p == pfx::test::kUntouched; });
  return nothing && (!e.has(cat::kReturnsCode) || o.code == PHOTOFX_INVALID_ARGUMENT);
}

TEST(Thresholds, BothSidesOfEveryConstantOnEveryPath) {
  pfx::test::GoldenTable table("sweeps.txt");
  for (const Threshold& t : kThresholds) {
    const cat::Export* e = cat::find(t.row);
    ASSERT_NE(e, nullptr) << t.row;
    pfx::test::Sweep sweep(std::string("threshold ") + t.constant, *e);
    const Call below = t.call(t.below), above = t.call(t.above);
    const Outcome lo = sweep.call(below, std::to_string(t.below));
    const Outcome hi = sweep.call(above, std::to_string(t.above));
    const std::string what = std::string(t.row) + " on either side of " + t.constant;
    switch (t.sides) {
      case Sides::kPinned:
        break;
      case Sides::kSame:
        EXPECT_TRUE(lo == hi) << what << ": the sides differ";
        break;
      case Sides::kKeepsBelow:
      case Sides::kKeepsAbove: {
        const bool below_keeps = t.sides == Sides::kKeepsBelow;
        EXPECT_EQ(keeps(*e, below, lo), below_keeps) << what;
        EXPECT_EQ(keeps(*e, above, hi), !below_keeps) << what;
        break;
      }
      case Sides::kRefusesBelow:
      case Sides::kRefusesAbove: {
        const bool below_refused = t.sides == Sides::kRefusesBelow;
        EXPECT_EQ(refuses(*e, lo), below_refused) << what;
        EXPECT_EQ(refuses(*e, hi), !below_refused) << what;
        break;
      }
    }
    table.check(sweep.key(), sweep.digest());
  }
  table.expect_all_checked("threshold ");
}

}  // namespace
