// The catalogue: one row per effect the hosts offer. See catalog/effects.h for what each field
// means; the table is checked when it is compiled (names, ranges, defaults, and that each
// parameter lands on an argument its export takes).
#include "catalog/effects.h"

#include <cstring>
#include <string>
#include <string_view>

#include "photofx.h"

namespace fxcat {
namespace {

namespace cat = pfx::catalog;

// ---- What the export table already says -----------------------------------------------------

// An export's row, found when this table is compiled: a name the export table lacks does not
// compile.
consteval ExportRef ex(std::string_view name) {
  // Runs only at compile time, so the row is picked out of cat::kExports while the table is built;
  // ExportRef wraps that row, and every later check reads the export's shape and levels through
  // it.
  return ExportRef(cat::kExports[cat::index_of(name)]);
}

// A setting that is one of the library's levels takes the level's name, range and neutral value
// from the export's row.
consteval const cat::Level& library_level(std::string_view exported, std::string_view name) {
  // Walks the export's levels in the order the export table lists them, and the first level that
  // matches both name and termination wins.
  for (const cat::Level& l : ex(exported)->levels) {
    // Param keeps a C string: the table's names are literals, so one ends where it does.
    if (l.name == name && l.name.data()[l.name.size()] == '\0') return l;
  }
  // A throw reached during constant evaluation cannot yield a constant, so a misspelt level name
  // stops the build at the row that asked for it instead of producing a parameter.
  throw "the export has no level of that name";
}

// Builds an integer parameter from the library's level: its name, its lo..hi range and its neutral
// value as the default, so the host's range cannot drift from the library's.
consteval Param level(std::string_view exported, std::string_view name, const char* help) {
  const cat::Level& l = library_level(exported, name);
  // The Param stores l.name.data() as a plain C string, which is why library_level only accepts
  // names that end in '\0' right after their last character.
  return integer(l.name.data(), l.lo, l.hi, l.neutral, help);
}

// The same range with the host's own default, where a neutral value would show nothing (a
// brush of strength 0) or the library has none (a hue).
consteval Param level(std::string_view exported, std::string_view name, int32_t def,
                      const char* help) {
  // Same lookup as the overload above, so the range still comes from the library.
  const cat::Level& l = library_level(exported, name);
  // The default replaces the neutral value. A default outside lo..hi is not refused here but by
  // param_ok below, which fails the static_assert at the end of the file (blur's 4 must lie in
  // applyBlur's range).
  return integer(l.name.data(), l.lo, l.hi, def, help);
}

// ---- Shared parameters ----------------------------------------------------------------------

constexpr Choice kOffOn[] = {{"off", 0}, {"on", 1}};

// Labels a user writes after --mode, each mapped to the library's constant. The parameter's
// default (0 in the mirror row) is an index into this array, so it stands for "keep-left".
constexpr Choice kMirrorModes[] = {{"keep-left", MIRROR_KEEP_LEFT},
                                   {"keep-right", MIRROR_KEEP_RIGHT},
                                   {"keep-top", MIRROR_KEEP_TOP},
                                   {"keep-bottom", MIRROR_KEEP_BOTTOM}};
// Default index 0 is "horizontal", which mirrors across --column; --row only matters with
// "vertical".
constexpr Choice kMirrorAxes[] = {{"horizontal", MIRROR_HORIZONTAL}, {"vertical", MIRROR_VERTICAL}};

// The four auto-adjust parameters, in the order fx_set_hdr takes them. A run sets them from its
// values and puts back what it found (the export table's thunk does), so that every picture of a
// gallery starts from the library's values rather than the previous picture's.
constexpr Param kThreshold =
    level("fx_set_hdr", "threshold", "bright share (percent) at which weight2 replaces weight1");
// These four Params are shared by downlight and auto-adjust. Because binds requires the level
// parameters to be the export's first levels by name and in order, this order must also match
// applyDownlight's and applyAutoAdjust's levels, not only fx_set_hdr's.
constexpr Param kCutOff =
    level("fx_set_hdr", "cutoff", "lightness (percent) the brightest tone is mapped to");
// Its name and range are read from fx_set_hdr's row, like the other three.
constexpr Param kWeight1 =
    level("fx_set_hdr", "weight1", "evenness of the tone curve for most images");
// The last of the four, so it must be the fourth level of each export that takes them.
constexpr Param kWeight2 =
    level("fx_set_hdr", "weight2", "the same for images that are mostly bright");

// Label to value for the curves' --channel; the rows' default 0 is the first entry, "all".
constexpr Choice kChannels[] = {{"all", 0}, {"red", 1}, {"green", 2}, {"blue", 3}};

// Input and output levels write nothing when high is not above low; the hosts say so rather
// than hand back the picture unchanged.
const char* low_not_below_high(const Values& v) {
  // Values are indexed in the order of the effect's params: 0 is channel, 1 is low, 2 is high in
  // both levels rows. For example, low=40,high=40 returns the message and low=40,high=215 returns
  // nullptr, which lets the step run.
  return v[2] <= v[1] ? "--high must be above --low" : nullptr;
}

// The blur preview's workspace: the picture and the selection scaled down once, then a blur of
// the small copy and a compositing pass per level.
constexpr Stages kBlurPreview{ex("fx_Init_blur"), ex("fx_make_blur_preview"),
                              ex("fx_destroy_blur")};

// The tilt-shift preview's workspace: the picture scaled down once, then a band per position.
constexpr Stages kTiltShiftPreview{ex("initTiltShift"), ex("makeTiltShift"),
                                   ex("destroyTiltShift")};

// clang-format off
constexpr Effect kEffects[] = {
    // ---- Tone and colour adjustments --------------------------------------------------------
    {.name = "brightness",
     .family = "adjust",
     .summary = "lighter or darker: moves the luma and keeps the colour",
     .params = {level("controlBrightness", "level", "slider position; 10 keeps the luma, "
                      "though the YCbCr round trip still moves most colours a step")},
     .full = ex("controlBrightness"),
     .partial = ex("controlBrightnessPartial"),
     .gallery = "level=0;level=5;level=15;level=20"},
    {.name = "contrast",
     .family = "adjust",
     .summary = "pushes each channel away from mid grey, or draws it toward it below 10",
     .params = {level("controlContrast", "level",
                      "slider position; 10 leaves the image as it is")},
     .full = ex("controlContrast"),
     .partial = ex("controlContrastPartial"),
     .gallery = "level=0;level=5;level=15;level=20"},
    {.name = "saturation",
     .family = "adjust",
     .summary = "more or less colourful: 0 is grey, 20 about doubles each colour's distance from it",
     .params = {level("controlSaturation", "level",
                      "slider position; 10 leaves the image as it is")},
     .full = ex("controlSaturation"),
     .partial = ex("controlSaturationPartial"),
     .gallery = "level=0;level=5;level=15;level=20"},
    {.name = "temperature",
     .family = "adjust",
     .summary = "warmer above 10 (more red, less blue), cooler below",
     .params = {level("controlTemperature", "level", "slider position; 10 shifts no chroma, "
                      "though the YCbCr round trip still moves most colours a step")},
     .full = ex("controlTemperature"),
     .partial = ex("controlTemperaturePartial"),
     .gallery = "level=0;level=5;level=15;level=20"},
    {.name = "exposure",
     .family = "adjust",
     .summary = "each channel times level / 10: 0 is black, 20 doubles",
     .params = {level("controlExposure", "level",
                      "slider position; 10 leaves the image as it is")},
     .full = ex("controlExposure"),
     .partial = ex("controlExposurePartial"),
     .gallery = "level=5;level=15;level=20"},
    {.name = "hue",
     .family = "adjust",
     .summary = "turns every colour round the colour wheel, 18 degrees per step",
     .params = {level("controlHue", "level",
                      "slider position; 10 leaves the image as it is")},
     .full = ex("controlHue"),
     .partial = ex("controlHuePartial"),
     .gallery = "level=0;level=5;level=15"},
    {.name = "faded-colour",
     .family = "adjust",
     .summary = "blends toward a washed-out, warm-tinted copy",
     .params = {level("controlFadedColour", "level", "percent faded; 0 leaves the image as it is")},
     .full = ex("controlFadedColour"),
     .partial = ex("controlFadedColourPartial"),
     .gallery = "level=25;level=50;level=100"},
    {.name = "invert",
     .family = "adjust",
     .summary = "the negative: each colour channel becomes 255 minus itself",
     .params = {},
     .full = ex("applyInvert"),
     .partial = ex("applyInvertPartial"),
     .gallery = ""},
    {.name = "channel-gains",
     .family = "adjust",
     .summary = "a slider per channel: a step adds 6 to its channel and takes 3 from the others",
     .params = {level("controlAdjustRGB", "red", "red slider; 10 moves no channel"),
                level("controlAdjustRGB", "green", "green slider; 10 moves no channel"),
                level("controlAdjustRGB", "blue", "blue slider; 10 moves no channel")},
     .full = ex("controlAdjustRGB"),
     .partial = ex("AdjustRGB"),
     .gallery = "red=20;green=20;blue=20;red=14,green=12,blue=4"},
    {.name = "colour-tone",
     .family = "adjust",
     .summary = "repaints the picture in one hue at low saturation",
     .params = {level("fx_change_colortone", "hue", 30,
                      "the hue in degrees: 0 red, 120 green, 240 blue")},
     .full = ex("fx_change_colortone"),
     .gallery = "hue=30;hue=200"},
    {.name = "lighten",
     .family = "adjust",
     .summary = "brush: lightens a disc, most at its centre; the disc becomes opaque",
     .params = {column("cx", 500, "the disc's centre column"),
                row("cy", 500, "the disc's centre row"),
                level("rubLighten", "strength", 64, "how much the centre's channels rise"),
                length("radius", 1, 250, "the disc's radius in pixels")},
     .full = ex("rubLighten"),
     .gallery = ";strength=255"},
    {.name = "darken",
     .family = "adjust",
     .summary = "brush: darkens a disc, most at its centre; the disc becomes opaque",
     .params = {column("cx", 500, "the disc's centre column"),
                row("cy", 500, "the disc's centre row"),
                level("rubDarken", "strength", 64, "how much the centre's channels fall"),
                length("radius", 1, 250, "the disc's radius in pixels")},
     .full = ex("rubDarken"),
     .gallery = ";strength=255"},

    // ---- Blur ---------------------------------------------------------------------------------
    {.name = "blur",
     .family = "blur",
     .summary = "soft blur of the selection, or of everything, on a scaled-down copy",
     .params = {level("applyBlur", "level", 4,
                      "blur width: 0..7 use 1..8 taps, 8 the widest (9 taps)")},
     .partial = ex("applyBlur"),
     .gallery = "level=0;level=4;level=8"},
    {.name = "blur-preview",
     .family = "blur",
     .summary = "the same blur through a preview session, as an editor's slider runs it",
     .params = {level("fx_make_blur_preview", "level", 4,
                      "blur width: 0..7 use 1..8 taps, 8 the widest (9 taps)")},
     .stages = kBlurPreview,
     .gallery = "level=4"},
    {.name = "tilt-shift",
     .family = "blur",
     .summary = "a sharp horizontal band, the picture blurring away above and below it",
     .params = {row("centre", 500, "the row in the middle of the sharp band"),
                rows("half-height", 125, "rows kept sharp on each side of the centre")},
     .full = ex("applyTiltShift"),
     .gallery = ""},
    {.name = "tilt-shift-preview",
     .family = "blur",
     .summary = "the same tilt-shift through a preview session",
     .params = {row("centre", 500, "the row in the middle of the sharp band"),
                rows("half-height", 125, "rows kept sharp on each side of the centre")},
     .stages = kTiltShiftPreview,
     .gallery = ""},

    // ---- Retouching -----------------------------------------------------------------------------
    {.name = "sharpen",
     .family = "retouch",
     .summary = "crisper vertical edges: each pixel pushed away from its left and right neighbours",
     .params = {},
     // The partial variant takes a level it does not use; the full one has no entry point.
     .full = ex("fx_apply_sharpen_all"),
     .partial = ex("applySharpen"),
     .gallery = ""},
    {.name = "pixelize",
     .family = "retouch",
     .summary = "a mosaic of square blocks, each the colour of its top-left pixel",
     .params = {level("applyPixelize", "shift", 3,
                      "blocks of 2^shift pixels a side; 0 changes nothing")},
     .full = ex("applyPixelize"),
     .gallery = "shift=3;shift=5"},
    {.name = "pixelize-brush",
     .family = "retouch",
     .summary = "brush: the same mosaic inside a disc, on the grid of the whole picture",
     .params = {level("rubPixelize", "shift", 4,
                      "blocks of 2^shift pixels a side; 0 changes nothing"),
                column("cx", 500, "the disc's centre column"),
                row("cy", 500, "the disc's centre row"),
                length("radius", 0, 250, "the disc's radius in pixels")},
     .full = ex("rubPixelize"),
     .gallery = ""},
    {.name = "red-eye",
     .family = "retouch",
     .summary = "takes the red out of strongly red pixels inside a square",
     .params = {column("cx", 500, "the square's centre column"),
                row("cy", 500, "the square's centre row"),
                length("radius", 0, 250, "half the square's side in pixels")},
     .full = ex("removeRedeye"),
     .gallery = ""},

    // ---- Tone curves ----------------------------------------------------------------------------
    {.name = "gamma",
     .family = "curves",
     .summary = "mid-tones lighter above 1, darker below; black and white stay",
     .params = {choice("channel", kChannels, 0, "the colour channel the curve changes"),
                real("gamma", 0.1, 10, 1, "the curve's power is 1 / gamma; 1 changes nothing")},
     .full = ex("control_gamma"),
     .gallery = "gamma=0.6;gamma=1.8;channel=blue,gamma=2.5"},
    {.name = "input-levels",
     .family = "curves",
     .summary = "stretches low..high over the whole range: more contrast, the ends clipped",
     .params = {choice("channel", kChannels, 0, "the colour channel the curve changes"),
                level("changeHistogramByInput", "low", "the value that becomes 0"),
                level("changeHistogramByInput", "high", "the value that becomes 255; above low")},
     .full = ex("changeHistogramByInput"),
     .refuse = low_not_below_high,
     .gallery = "low=40,high=215"},
    {.name = "output-levels",
     .family = "curves",
     .summary = "squeezes the whole range into low..high: less contrast",
     .params = {choice("channel", kChannels, 0, "the colour channel the curve changes"),
                level("changeHistogramByOutput", "low", "what 0 becomes"),
                level("changeHistogramByOutput", "high", "what 255 becomes; above low")},
     .full = ex("changeHistogramByOutput"),
     .refuse = low_not_below_high,
     .gallery = "low=40,high=215"},

    // ---- Looks ----------------------------------------------------------------------------------
    {.name = "greyscale",
     .family = "looks",
     .summary = "grey from the mean of the channels, lighter above 10 and darker below",
     .params = {level("controlGreyscale", "level",
                      "slider position; 10 keeps the grey's brightness")},
     .full = ex("controlGreyscale"),
     .partial = ex("controlGreyscalePartial"),
     .gallery = "level=5;level=10;level=15"},
    {.name = "sepia",
     .family = "looks",
     .summary = "warm brown tones: red lifted and blue lowered, most in the mid-tones",
     .params = {},
     .full = ex("fx_apply_sepia"),
     .partial = ex("fx_apply_sepia_partial"),
     .gallery = ""},
    {.name = "vignette",
     .family = "looks",
     .summary = "darkens toward the borders: to 9/16 at their middles, about 1/8 in the corners",
     .params = {},
     .full = ex("fx_apply_vignette"),
     .gallery = ""},
    {.name = "vignette-preview",
     .family = "looks",
     .summary = "the table-based vignette for previews: steeper, about 0 in the corners",
     .params = {},
     .full = ex("fx_apply_vignette_prev"),
     .gallery = ""},
    {.name = "vintage",
     .family = "looks",
     .summary = "faded warm film: tone curves, brightness and contrast, then a vignette",
     .params = {},
     .full = ex("applyVintage"),
     .partial = ex("applyVintagePartial"),
     .gallery = ""},
    {.name = "vintage-preview",
     .family = "looks",
     .summary = "a one-pass stand-in for the vintage look, for previews",
     .params = {},
     .full = ex("fx_apply_vintage_prev"),
     .gallery = ""},
    {.name = "old-photo",
     .family = "looks",
     .summary = "sepia with flattened contrast and a vignette",
     .params = {},
     .full = ex("applyOldPhoto"),
     .partial = ex("applyOldPhotoPartial"),
     .gallery = ""},
    {.name = "old-photo-texture",
     .family = "looks",
     .summary = "a warm tone with a quarter of a paper texture mixed in",
     .params = {},
     .full = ex("fx_apply_oldphoto_texture"),
     .partial = ex("fx_apply_oldphoto_texture_partial"),
     .gallery = ""},
    {.name = "pop-art",
     .family = "looks",
     .summary = "four half-size copies, each posterised in its own colours",
     .params = {},
     .full = ex("applyPopArt"),
     .gallery = ""},
    {.name = "pop-art-preview",
     .family = "looks",
     .summary = "four half-size copies, each turned to its own hue, for previews",
     .params = {},
     .full = ex("fx_apply_popart_prev"),
     .gallery = ""},
    {.name = "soft-glow",
     .family = "looks",
     .summary = "a slight blur, bright tones lifted and dark ones lowered",
     .params = {level("applySoftglow", "level", 50, "strength of the tone curve; 0 only blurs")},
     .full = ex("applySoftglow"),
     .partial = ex("applySoftglowPartial"),
     .gallery = "level=50;level=100"},
    {.name = "retro",
     .family = "looks",
     .summary = "preset: faded, slightly bright and desaturated",
     .params = {},
     .full = ex("applyRetro"),
     .partial = ex("applyRetroPartial"),
     .gallery = ""},
    {.name = "sunshine",
     .family = "looks",
     .summary = "preset: warm and golden, blue held back",
     .params = {},
     .full = ex("applySunshine"),
     .partial = ex("applySunshinePartial"),
     .gallery = ""},
    {.name = "downlight",
     .family = "looks",
     .summary = "preset: faded and auto-adjusted, soft and dim; takes auto adjust's parameters",
     .params = {kThreshold, kCutOff, kWeight1, kWeight2},
     .full = ex("applyDownlight"),
     .partial = ex("applyDownlightPartial"),
     .gallery = ""},
    {.name = "bluewash",
     .family = "looks",
     .summary = "preset: cool and blue, a little more contrast",
     .params = {},
     .full = ex("applyBluewash"),
     .partial = ex("applyBluewashPartial"),
     .gallery = ""},
    {.name = "nostalgia",
     .family = "looks",
     .summary = "preset: faded, bright and warm",
     .params = {},
     .full = ex("applyNostalgia"),
     .partial = ex("applyNostalgiaPartial"),
     .gallery = ""},
    {.name = "yellow-glow",
     .family = "looks",
     .summary = "preset: faded and strongly yellow, with lifted contrast",
     .params = {},
     .full = ex("applyYellowglow"),
     .partial = ex("applyYellowglowPartial"),
     .gallery = ""},

    // ---- Warps ----------------------------------------------------------------------------------
    {.name = "mirror",
     .family = "warp",
     .summary = "keeps one side of a column or row and adds its reflection; changes the size",
     .params = {column("column", 500, "the mirror column, with --axis horizontal"),
                row("row", 500, "the mirror row, with --axis vertical"),
                choice("mode", kMirrorModes, 0, "the side kept: left or right of the column, "
                       "top or bottom of the row"),
                choice("axis", kMirrorAxes, 0, "reflect across a column or a row")},
     .full = ex("runMirror"),
     .gallery = "mode=keep-left;mode=keep-bottom,axis=vertical"},
    {.name = "sphericity",
     .family = "warp",
     .summary = "bulges (level above 0) or pinches (below 0) a circle of about 1.4 x radius",
     .params = {column("cx", 500, "the circle's centre column"),
                row("cy", 500, "the circle's centre row"),
                length("radius", 1, 250, "the nominal radius in pixels"),
                level("runSphericity", "level", 60, "strength: above 0 bulges, below 0 pinches"),
                choice("fast", kOffOn, 0, "on: every second pixel, filled in 2 x 2 blocks")},
     .full = ex("runSphericity"),
     .gallery = "level=100;level=-100"},
    {.name = "twirl",
     .family = "warp",
     .summary = "turns a circle by an angle that is largest at its centre and fades to its rim",
     .params = {column("cx", 500, "the circle's centre column"),
                row("cy", 500, "the circle's centre row"),
                length("radius", 1, 400, "the circle's radius in pixels"),
                level("runTwirl", "angle", 90,
                      "degrees at the centre; below 0 turns the other way"),
                choice("fast", kOffOn, 0, "on: every second pixel, filled in 2 x 2 blocks")},
     .full = ex("runTwirl"),
     .gallery = "angle=90;angle=-270,fast=on"},

    // ---- Automatic adjustment -------------------------------------------------------------------
    {.name = "auto-adjust",
     .family = "auto",
     .summary = "tone mapping from the picture's histogram (contrast 12 under 150 pixels a side)",
     .params = {kThreshold, kCutOff, kWeight1, kWeight2},
     .full = ex("applyAutoAdjust"),
     .gallery = ";cutoff=85,weight1=4000"},
};
// clang-format on

// ---- Checks on the table, made by the compiler ----------------------------------------------

constexpr bool same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  // Equal only when both strings end at the same place: "level" against "levels" stops at a's '\0'
  // facing 's' and gives false.
  return *a == *b;
}

// Lower-case words joined by '-', as command-line names are written.
constexpr bool is_option_name(const char* s) {
  // An empty name or one that begins with '-' is refused before the loop, so a name can never read
  // as another option.
  if (*s == '\0' || *s == '-') return false;
  // Holds the previous character, so the loop can see "--" inside a name and the final check can
  // see a trailing dash.
  char last = '\0';
  // `last` is updated after each character, so it ends the loop holding the final character of the
  // name.
  for (; *s != '\0'; last = *s++) {
    // Only lower-case ASCII letters, digits and '-' are allowed; "Level" or "half_height" fail
    // here.
    const bool ok = (*s >= 'a' && *s <= 'z') || (*s >= '0' && *s <= '9') || *s == '-';
    // Two dashes in a row fail, as in "keep--left", while "half-height" passes.
    if (!ok || (*s == '-' && last == '-')) return false;
  }
  // The string is known to be non-empty, so `last` is a real character; "radius-" fails here.
  return last != '-';
}

// The compile-time test of one parameter, called by effect_ok for each parameter in its list.
constexpr bool param_ok(const Param& p) {
  // The help text must be present and non-empty, since hosts print it next to the option.
  if (!is_option_name(p.name) || p.help == nullptr || p.help[0] == '\0') return false;
  // A parameter may not share its name with any entry of kHostOptions, so parse_chain cannot
  // mistake a host option for a parameter of the step, or the other way round.
  for (const char* r : kHostOptions) {
    if (same(p.name, r)) return false;
  }
  // Each kind has its own rules, and a kind with no case falls through to false.
  switch (p.kind) {
    case Kind::kChoice:
      // A choice has no extent, must have at least one label, and its default is a whole index
      // inside the list: kMirrorModes with default 0 passes, a default of 4 would not.
      return p.extent == Extent::kNone && p.choices != nullptr && p.choice_count > 0 &&
             p.def >= 0 && p.def < p.choice_count && static_cast<int32_t>(p.def) == p.def;
    case Kind::kReal:
      // The only check for a real parameter is that the default lies inside the range; gamma's 1
      // lies in 0.1..10.
      return p.extent == Extent::kNone && p.min <= p.def && p.def <= p.max;
    case Kind::kInteger:
      // Casting to int32_t and comparing catches a bound or default that has a fraction or does
      // not fit in 32 bits.
      if (p.min != static_cast<int32_t>(p.min) || p.max != static_cast<int32_t>(p.max) ||
          p.def != static_cast<int32_t>(p.def)) {
        return false;
      }
      // Without an extent, an integer is held to min <= def <= max, which is also what catches a
      // host default given to level() that lies outside the library's range.
      if (p.extent == Extent::kNone) return p.min <= p.def && p.def <= p.max;
      // With an extent, the default must lie in 0..1000, which holds for the 500 of column("cx",
      // 500); the bounds are tested in the same expression.
      return p.def >= 0 && p.def <= 1000 && p.min >= 0 && p.max <= 0;
  }
  // Reached only for a kind value with no case above, and it makes that parameter fail.
  return false;
}

// Whether an export of this shape reads the argument the slot fills.
constexpr bool reads(cat::Shape shape, Slot slot) {
  using S = cat::Shape;
  // Maps a parameter's slot to the export shapes whose call takes that argument. A slot the shape
  // ignores would make the parameter do nothing, so binds refuses it.
  switch (slot) {
    case Slot::kLevel:
    case Slot::kReal:
      // Levels and reals are accepted for every shape; binds then checks levels by name against
      // the export's own list.
      return true;
    case Slot::kCx:
    case Slot::kCy:
    case Slot::kRadius:
      // A centre and radius are read by brushes, dabs and warps only.
      return shape == S::kBrush || shape == S::kDab || shape == S::kWarp;
    case Slot::kFast:
      // Only warps read the fast flag, as --fast in sphericity and twirl.
      return shape == S::kWarp;
    case Slot::kCentre:
    case Slot::kHalfHeight:
      // The band's centre and half-height belong to the tilt shape alone.
      return shape == S::kTilt;
    case Slot::kColumn:
    case Slot::kRow:
      // The mirror line's column and row belong to the mirror shape alone.
      return shape == S::kMirror;
  }
  // Reached only for a slot value with no case above, and it refuses the parameter.
  return false;
}

// The parameters land on arguments the export reads, and the levels among them are the export's
// first levels, by name and in order (a level left out is 0).
constexpr bool binds(const Effect& e, const Export& x) {
  // Counts the level parameters matched so far, and so also gives the index of the export level
  // the next one must match.
  size_t level = 0;
  for (size_t k = 0; k < e.param_count(); ++k) {
    // slot_of decides which argument of the export call the parameter fills.
    const Slot slot = slot_of(e.params[k]);
    if (!reads(x.shape, slot)) return false;
    // A parameter in another slot does not take up one of the export's levels, so levels can be
    // mixed with other parameters in the list.
    if (slot != Slot::kLevel) continue;
    // The n-th level parameter must carry the name of the export's n-th level. An export with more
    // levels than the effect names is allowed, since those left out are passed as 0.
    if (level >= x.levels.size() || x.levels[level].name != e.params[k].name) return false;
    ++level;
  }
  return true;
}

// The compile-time test of one row; first_bad_entry calls it for every row of kEffects.
constexpr bool effect_ok(const Effect& e) {
  // The summary may be empty but not null, and the family follows the same naming rule as option
  // names.
  if (!is_option_name(e.name) || !is_option_name(e.family) || e.summary == nullptr) return false;
  // A row runs in exactly one way: through stages, with no full or partial export, or without
  // stages, with at least one of full and partial.
  const bool runs = e.has_stages() ? !e.full && !e.partial : e.full || e.partial;
  // main() is the export the row runs by; its shape must read every parameter and its levels must
  // line up by name.
  if (!runs || !binds(e, e.main())) return false;
  // A partial export must bind the same parameters and must have a shape that takes a mask, since
  // it is what runs under a selection.
  if (e.partial && (!binds(e, *e.partial) || !cat::takes_mask(e.partial->shape))) return false;
  const size_t n = e.param_count();
  // Every slot after the counted ones must have a null name, so no parameter is hidden past a gap
  // where param_count would never reach it.
  for (size_t i = n; i < kMaxParams; ++i) {
    if (e.params[i].name != nullptr) return false;  // no gaps in the list
  }
  for (size_t i = 0; i < n; ++i) {
    // Each parameter must pass param_ok.
    if (!param_ok(e.params[i])) return false;
    for (size_t j = 0; j < i; ++j) {
      // Names must be unique within a row, since a repeated --name could not tell the two apart.
      if (same(e.params[i].name, e.params[j].name)) return false;
    }
  }
  return true;
}

// Index of the first entry with a bad name, parameter, range, default or export, or of one that
// repeats an earlier name; -1 when all are sound. The compiler shows the index when the check
// fails.
constexpr int first_bad_entry() {
  // Checks every row in table order and returns at the first failure, so only one index is
  // reported per build.
  for (size_t i = 0; i < std::size(kEffects); ++i) {
    if (!effect_ok(kEffects[i])) return static_cast<int>(i);
    for (size_t j = 0; j < i; ++j) {
      // Effect names must be unique across the whole table, since find_effect returns only the
      // first match.
      if (same(kEffects[i].name, kEffects[j].name)) return static_cast<int>(i);
    }
  }
  // All rows passed; the static_assert below compares against this value.
  return -1;
}

// The check runs in constant evaluation, so a bad row stops the build instead of showing up when a
// host runs.
static_assert(first_bad_entry() == -1, "see the entry at this index of kEffects");

}  // namespace

// A view of the static table, so it stays valid for the whole program; its order is the table's
// order.
std::span<const Effect> effects() { return kEffects; }

// Linear search for the exact name, comparing string_view to C string; it returns nullptr when no
// row has that name, and unknown effects are reported from that null.
const Effect* find_effect(std::string_view name) {
  for (const Effect& e : kEffects) {
    if (name == e.name) return &e;
  }
  return nullptr;
}

// Gives the chain step a host can run as a quicker preview of the effect, or "" when there is
// none. blur gives "blur-preview", vignette gives "vignette-preview", and sphericity, with no
// sibling row, gives "sphericity --fast on".
std::string preview_step(const Effect& effect) {
  const size_t n = effect.param_count();
  // The sibling is looked up by appending "-preview" to the name, so tilt-shift finds
  // tilt-shift-preview.
  const Effect* p = find_effect(std::string(effect.name) + "-preview");
  // The counts must match before the loop, because it indexes both parameter lists with the same
  // k.
  if (p != nullptr && p->param_count() == n) {
    bool same = true;
    for (size_t k = 0; k < n; ++k)
      same = same && std::strcmp(effect.params[k].name, p->params[k].name) == 0;
    // Returns the sibling's bare name, with no options attached.
    if (same) return p->name;
  }
  // Without a matching sibling, an effect with a fast choice can preview itself with that choice
  // switched on.
  for (size_t k = 0; k < n; ++k) {
    const Param& q = effect.params[k];
    // The parameter must be called "fast" and must be a choice; a numeric parameter of that name
    // would not count.
    if (std::strcmp(q.name, "fast") != 0 || q.kind != Kind::kChoice) continue;
    for (int32_t i = 0; i < q.choice_count; ++i) {
      // The label "on" has to exist in that parameter's choices, which kOffOn provides.
      if (std::strcmp(q.choices[i].label, "on") == 0)
        return std::string(effect.name) + " --fast on";
    }
  }
  // The empty string means no preview, and it never equals a row's name.
  return {};
}

// Tells whether this row serves as some other row's preview, by running preview_step for every
// row. Each call does another find_effect, so the cost grows with the square of the table's size.
bool is_preview_of_another(const Effect& effect) {
  for (const Effect& other : kEffects) {
    // Only an exact name match counts, so the "--fast on" results never make an effect the preview
    // of another; &other != &effect keeps a row from being counted as its own preview.
    if (&other != &effect && preview_step(other) == effect.name) return true;
  }
  return false;
}

}  // namespace fxcat
