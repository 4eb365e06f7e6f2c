// The photofx command-line tool, run as a user runs it, on small generated images: every effect
// through `apply` against the library called directly, whole and under a selection, every way of
// selecting, several inputs with --out-dir, the errors users meet, `list` and the gallery.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "photofx.h"
#include "support/files.h"
#include "support/images.h"
#include "catalog/chain.h"
#include "catalog/run.h"
#include "catalog/params.h"
#include "catalog/selection.h"
#include "catalog/texture.h"
#include "tools/exif.h"
#include "tools/image.h"
#include "tools/metadata.h"

namespace {

using fxtool::Image;
using pfx::test::entries;
using pfx::test::Ran;
using pfx::test::TempDir;

constexpr int32_t kWidth = 23, kHeight = 17;  // odd sizes, so no row or column is special

using Fill = void (*)(const uint32_t*, uint32_t*, int32_t, int32_t);
using Selected = std::function<bool(int32_t, int32_t)>;

Image photo(int32_t w, int32_t h, uint64_t seed) {
  Image img;
  img.width = w;
  img.height = h;
  const pfx::test::Pixels px = pfx::test::random_image(w, h, seed);
  img.pixels.assign(px.begin(), px.end());
  return img;
}

Image decoded(const std::string& path) {
  Image img;
  EXPECT_EQ(fxtool::read_image(path, img), "") << path;
  return img;
}

// The library's result for a call that fills its second buffer (a copy of the source) from the
// first; brushes edit the second in place.
Image lib(const Image& src,
          const std::function<void(const uint32_t*, uint32_t*, int32_t, int32_t)>& fill) {
  Image out = src;
  fill(src.pixels.data(), out.pixels.data(), src.width, src.height);
  return out;
}

// `full` where `selected` says so and the source elsewhere: what any selection must give.
Image where(const Image& src, const Image& full, const Selected& selected) {
  Image out = src;
  for (int32_t y = 0; y < src.height; ++y) {
    for (int32_t x = 0; x < src.width; ++x) {
      if (selected(x, y)) out.at(x, y) = full.at(x, y);
    }
  }
  return out;
}

Image brightness(const Image& src, int32_t level) {
  return lib(src, [&](auto s, auto d, auto w, auto h) { controlBrightness(s, d, w, h, level); });
}

// `--rect 3,2,9,6` selects columns 3..11 and rows 2..7: as a mask, and as partial-variant bounds.
constexpr const char* kRect = "3,2,9,6";
bool in_rect(int32_t x, int32_t y) { return x >= 3 && x <= 11 && y >= 2 && y <= 7; }
std::vector<uint8_t> rect_mask() {
  std::vector<uint8_t> mask(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) mask[static_cast<size_t>(y * kWidth + x)] = in_rect(x, y);
  }
  return mask;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find('\n', pos);
    out.push_back(text.substr(pos, end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

class Tool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fxtool::write_image(in, src), ""); }

  Ran tool(const std::vector<std::string>& args) {
    return pfx::test::run_program(PHOTOFX_TOOL, args, logs);
  }

  // Runs `apply ARGS... in out` and returns the picture written.
  Image apply(std::vector<std::string> args) {
    args.insert(args.begin(), {"apply", "-y"});
    args.insert(args.end(), {in, out});
    const Ran ran = tool(args);
    EXPECT_EQ(ran.status, 0) << ::testing::PrintToString(args) << ": " << ran.err;
    EXPECT_EQ(ran.err, "");
    return decoded(out);
  }

  TempDir dir, logs;
  std::string in = dir / "in.png";
  std::string out = dir / "out.png";
  Image src = photo(kWidth, kHeight, 11);
};

// Each effect whole, then under a rectangle: the library's full variant, and that result inside
// the rectangle only (partial variants, or the tool keeping the unselected pixels itself).
TEST_F(Tool, EveryEffectMatchesTheLibraryWholeAndUnderASelection) {
  struct Case {
    std::vector<std::string> args;
    Fill full;
  };
  const Case cases[] = {
      {{"brightness", "--level", "3"}, [](auto... a) { controlBrightness(a..., 3); }},
      {{"contrast", "--level", "17"}, [](auto... a) { controlContrast(a..., 17); }},
      {{"saturation", "--level", "16"}, [](auto... a) { controlSaturation(a..., 16); }},
      {{"temperature", "--level", "4"}, [](auto... a) { controlTemperature(a..., 4); }},
      {{"exposure", "--level", "13"}, [](auto... a) { controlExposure(a..., 13); }},
      {{"hue", "--level", "3"}, [](auto... a) { controlHue(a..., 3); }},
      {{"faded-colour", "--level", "60"}, [](auto... a) { controlFadedColour(a..., 60); }},
      {{"invert"}, [](auto... a) { applyInvert(a...); }},
      {{"channel-gains", "--red", "15", "--green", "3", "--blue", "12"},
       [](auto... a) { controlAdjustRGB(a..., 15, 3, 12); }},
      {{"colour-tone", "--hue", "200"}, [](auto... a) { fx_change_colortone(a..., 200); }},
      {{"lighten", "--cx", "5", "--cy", "6", "--strength", "80", "--radius", "7"},
       [](auto, auto d, auto w, auto h) { rubLighten(d, 5, 6, w, h, 80, 7); }},
      // Brush defaults: the middle of the picture, a quarter of its longer side.
      {{"darken"}, [](auto, auto d, auto w, auto h) { rubDarken(d, 11, 8, w, h, 64, 5); }},
      {{"pixelize-brush"}, [](auto, auto d, auto w, auto h) { rubPixelize(d, w, h, 4, 11, 8, 5); }},
      {{"red-eye"}, [](auto, auto d, auto w, auto h) { removeRedeye(d, w, h, 11, 8, 5); }},
      {{"pixelize", "--shift", "2"}, [](auto... a) { applyPixelize(a..., 2); }},
      {{"tilt-shift", "--centre", "6", "--half-height", "1"},
       [](auto... a) { applyTiltShift(a..., 6, 1); }},
      {{"tilt-shift-preview", "--centre", "12"},
       [](auto s, auto d, auto w, auto h) {
         initTiltShift(s, w, h);
         makeTiltShift(s, d, w, h, 12, 2);
         destroyTiltShift();
       }},
      {{"sharpen"}, [](auto... a) { fx_apply_sharpen_all(a...); }},
      {{"gamma", "--channel", "green", "--gamma", "0.45"},
       [](auto... a) { control_gamma(a..., 2, 0.45); }},
      {{"input-levels", "--channel", "red", "--low", "30", "--high", "200"},
       [](auto... a) { changeHistogramByInput(a..., 1, 30, 200); }},
      {{"output-levels", "--low", "40", "--high", "215"},
       [](auto... a) { changeHistogramByOutput(a..., 0, 40, 215); }},
      {{"greyscale", "--level", "14"}, [](auto... a) { controlGreyscale(a..., 14); }},
      {{"sepia"}, [](auto... a) { fx_apply_sepia(a...); }},
      {{"vignette"}, [](auto... a) { fx_apply_vignette(a...); }},
      {{"vignette-preview"}, [](auto... a) { fx_apply_vignette_prev(a...); }},
      {{"vintage"}, [](auto... a) { applyVintage(a...); }},
      {{"vintage-preview"}, [](auto... a) { fx_apply_vintage_prev(a...); }},
      {{"old-photo"}, [](auto... a) { applyOldPhoto(a...); }},
      {{"old-photo-texture"},
       [](auto s, auto d, auto w, auto h) {
         fx_apply_oldphoto_texture(s, d, fxcat::paper_texture(w, h).data(), w, h);
       }},
      {{"pop-art"}, [](auto... a) { applyPopArt(a...); }},
      {{"pop-art-preview"}, [](auto... a) { fx_apply_popart_prev(a...); }},
      {{"soft-glow", "--level", "80"}, [](auto... a) { applySoftglow(a..., 80); }},
      {{"retro"}, [](auto... a) { applyRetro(a...); }},
      {{"sunshine"}, [](auto... a) { applySunshine(a...); }},
      {{"downlight"}, [](auto... a) { applyDownlight(a...); }},
      {{"bluewash"}, [](auto... a) { applyBluewash(a...); }},
      {{"nostalgia"}, [](auto... a) { applyNostalgia(a...); }},
      {{"yellow-glow"}, [](auto... a) { applyYellowglow(a...); }},
      {{"auto-adjust"}, [](auto... a) { applyAutoAdjust(a...); }},
      {{"twirl", "--cx", "12", "--cy", "8", "--radius", "9", "--angle", "200"},
       [](auto... a) { runTwirl(a..., 12, 8, 9, 200, 0, 22, 0, 16, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Image full = lib(src, c.full);
    EXPECT_NE(full.pixels, src.pixels) << "changes nothing";
    EXPECT_EQ(apply(c.args).pixels, full.pixels);
    std::vector<std::string> selected = c.args;
    selected.insert(selected.end(), {"--rect", kRect});
    EXPECT_EQ(apply(selected).pixels, where(src, full, in_rect).pixels);
  }
}

// Where a selection does more than cut out the whole-image result: a masked blur draws on the
// selected pixels only, the blur preview builds its workspace from the mask, the warps take the
// selection's box as their window (fast mode's blocks start at its corner; those the library
// fills one past it are not selected and keep the source), and mirror makes the picture the size
// the library names for it.
TEST_F(Tool, SelectionsReachTheLibraryAsMaskBoundsAndWindow) {
  const std::vector<uint8_t> mask = rect_mask();
  const uint8_t* m = mask.data();
  EXPECT_EQ(apply({"blur", "--level", "8", "--rect", kRect}).pixels,
            lib(src, [&](auto s, auto d, auto w, auto h) {
              applyBlur(s, m, d, w, h, 8, 3, 11, 2, 7);
            }).pixels);
  EXPECT_EQ(apply({"blur", "--level", "5"}).pixels, lib(src, [&](auto s, auto d, auto w, auto h) {
                                                      applyBlur(s, nullptr, d, w, h, 5, 1, 0, 1, 0);
                                                    }).pixels);
  EXPECT_EQ(apply({"blur-preview", "--level", "2", "--rect", kRect}).pixels,
            lib(src, [&](auto s, auto d, auto w, auto h) {
              fx_Init_blur(s, m, w, h, 3, 11, 2, 7);
              fx_make_blur_preview(s, m, d, w, h, 2);
              fx_destroy_blur();
            }).pixels);
  const Image warped = lib(src, [](auto s, auto d, auto w, auto h) {
    runSphericity(s, d, w, h, 8, 9, 6, -70, 2, 16, 3, 14, 1);
  });
  const auto in_box = [](int32_t x, int32_t y) { return x >= 2 && x <= 16 && y >= 3 && y <= 14; };
  EXPECT_EQ(apply({"sphericity", "--cx", "8", "--cy", "9", "--radius", "6", "--level", "-70",
                   "--fast", "on", "--rect", "2,3,15,12"})
                .pixels,
            where(src, warped, in_box).pixels);

  const auto mirrored = [&](int32_t pos, int32_t mode, int32_t axis) {
    Image o;
    o.resize(getMirrorOutwidth(kWidth, pos, mode, axis),
             getMirrorOutheight(kHeight, pos, mode, axis));
    runMirror(src.pixels.data(), kWidth, kHeight, o.pixels.data(), o.width, o.height, pos, mode,
              axis);
    return o.pixels;
  };
  EXPECT_EQ(apply({"mirror", "--mode", "keep-right", "--column", "5"}).pixels,
            mirrored(5, MIRROR_KEEP_RIGHT, MIRROR_HORIZONTAL));
  EXPECT_EQ(apply({"mirror", "--axis", "vertical", "--mode", "keep-top", "--row", "3"}).pixels,
            mirrored(3, MIRROR_KEEP_TOP, MIRROR_VERTICAL));
}

// Rectangles clipped to the image, ellipses with their edge, mask files (grey 128 and up selects;
// with alpha, grey times alpha from 128 * 255), all of them together, and a selection of nothing,
// which must not reach the library as bounds around nothing (its whole-image mode).
TEST_F(Tool, EachWayOfSelectingPicksItsPixels) {
  const auto mask_file = [&](const std::string& name, auto word) {
    Image m;
    m.resize(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) m.at(x, y) = word(x, y);
    }
    EXPECT_EQ(fxtool::write_image(dir / name, m), "");
    return dir / name;
  };
  static constexpr uint32_t kGrey[4] = {0, 127, 128, 255};
  const std::string grey = mask_file(
      "grey.png", [](int32_t x, int32_t) { return 0xFF000000u | kGrey[x % 4] * 0x010101u; });
  const std::string alpha = mask_file(
      "alpha.png", [](int32_t x, int32_t) { return x % 2 == 0 ? 0x80FFFFFFu : 0x7FFFFFFFu; });
  const std::string top =
      mask_file("top.png", [](int32_t, int32_t y) { return y < 9 ? 0xFFFFFFFFu : 0xFF000000u; });
  const std::string black = mask_file("black.png", [](int32_t, int32_t) { return 0xFF000000u; });
  const auto ellipse = [](int32_t x, int32_t y) {
    const double dx = (x - 10) / 4.0, dy = (y - 8) / 3.0;
    return dx * dx + dy * dy <= 1.0;
  };
  const struct {
    std::vector<std::string> args;
    Selected selected;
  } cases[] = {
      {{"--rect", "3,2,5,4"},
       [](int32_t x, int32_t y) { return x >= 3 && x <= 7 && y >= 2 && y <= 5; }},
      {{"--rect", "-4,10,10,100"}, [](int32_t x, int32_t y) { return x <= 5 && y >= 10; }},
      {{"--ellipse", "10,8,4,3"}, ellipse},
      {{"--mask", grey}, [](int32_t x, int32_t) { return x % 4 >= 2; }},
      {{"--mask", alpha}, [](int32_t x, int32_t) { return x % 2 == 0; }},
      {{"--mask", top, "--rect", "4,4,40,40", "--ellipse", "4,4,8,8"},
       [](int32_t x, int32_t y) {
         return y < 9 && x >= 4 && y >= 4 && (x - 4) * (x - 4) + (y - 4) * (y - 4) <= 64;
       }},
      {{"--mask", black}, [](int32_t, int32_t) { return false; }},
  };
  const Image full = brightness(src, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args{"brightness", "--level", "20"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(apply(args).pixels, where(src, full, c.selected).pixels);
  }
}

TEST_F(Tool, OutDirWritesEachInputUnderItsNameAndGoesOnAfterAFailure) {
  const Image other = photo(kWidth, kHeight, 12);
  ASSERT_EQ(fxtool::write_image(dir / "b.png", other), "");
  const std::string done = dir / "done", missing = dir / "missing.png";
  const Ran ran = tool({"apply", "brightness", "--level", "7", "--progress", "-j", "1", "--out-dir",
                        done, in, missing, dir / "b.png"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(decoded(done + "/in.png").pixels, brightness(src, 7).pixels);
  EXPECT_EQ(decoded(done + "/b.png").pixels, brightness(other, 7).pixels);
  EXPECT_EQ(entries(done), (std::set<std::string>{"in.png", "b.png"}));
  const std::vector<std::string> expected = {
      "photofx: [1/3] " + in + " -> " + done + "/in.png",
      "photofx: [2/3] " + missing + " -> " + done + "/missing.png",
      "photofx: " + missing + ": No such file or directory",
      "photofx: [3/3] " + dir / "b.png" + " -> " + done + "/b.png"};
  EXPECT_EQ(lines(ran.err), expected);
  // Without --progress, and with stderr not a terminal, a clean run says nothing.
  const Ran quiet = tool({"apply", "contrast", "--out-dir", dir / "quiet", in, dir / "b.png"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

// A refused run exits 2 for a bad command line and 1 for an unusable file or a picture the
// settings do not fit, says why on one line, and leaves every file as it was (an existing output
// included). The chain language's own refusals are chain_grammar_test's: a few stand for them.
TEST_F(Tool, RefusedRunsSayWhyOnOneLineAndWriteNothing) {
  pfx::test::write_file(out, "the previous result");
  pfx::test::write_file(dir / "b.png", "the second photograph");
  pfx::test::write_file(dir / "text.png", "not an image at all");
  const std::string png = pfx::test::read_file(in);
  pfx::test::write_file(dir / "cut.png", png.substr(0, png.size() / 2));
  ASSERT_EQ(fxtool::write_image(dir / "small.png", photo(5, 5, 13)), "");
  ASSERT_EQ(fxtool::write_image(dir / "big.png", photo(30, 20, 14)), "");
  // Words of each command line; IN, OUT and D/ stand for the input, the output and the
  // directory they are in.
  const struct {
    int status;
    const char* words;
    const char* message;
  } cases[] = {
      {2, "apply sparkle IN OUT", "unknown effect 'sparkle'"},
      {2, "apply brightness --rect 1,2,3 IN OUT", "--rect needs X,Y,W,H"},
      {2, "apply brightness --ellipse 5,5,0,3 IN OUT", "--ellipse radii"},
      {2, "apply brightness IN D/out.gif", "unknown image format"},
      {2, "apply brightness IN", "apply needs IN and OUT"},
      {2, "apply", "apply needs an effect"},
      {2, "frobnicate", "unknown command 'frobnicate'"},
      {2, "apply brightness --out-dir D/o IN D/x/in.png", "two inputs would both be written to"},
      {2, "gallery --only brightness,sparkle -o D/g", "unknown effect 'sparkle' in --only"},
      {2, "apply twirl --fast yes IN OUT", "--fast must be one of off, on, not 'yes'"},
      {2, "apply mirror --rect 1,1,4,4 IN OUT",
       "mirror takes no selection (it changes the image's size)"},
      {1, "apply brightness D/missing.png OUT", "missing.png: No such file or directory"},
      {1, "apply brightness D/text.png OUT", "text.png: not a PNG, JPEG, WebP or TIFF image"},
      {1, "apply brightness D/cut.png OUT", "cut.png: truncated PNG: the file ends"},
      {1, "apply brightness --max-pixels 390 IN OUT",
       "23x17 is 391 pixels, more than --max-pixels"},
      {2, "apply brightness --level 3 contrast IN OUT", "'contrast' is an effect: steps are"},
      {2, "apply brightness IN , contrast OUT", "step 1 (brightness): unexpected"},
      {2, "apply invert , mirror --rect 1,1,4,4 IN OUT", "step 2 (mirror): mirror takes no"},
      {1, "apply invert , mirror --mode keep-top IN OUT", "step 2 (mirror): the library refused"},
      {2, "apply brightness --quality 101 IN D/out.jpg", "--quality needs a whole number 1..100"},
      {2, "apply brightness -j 0 --out-dir D/o IN", "-j needs a number of files at once"},
      {1, "apply brightness --mask D/small.png IN OUT", "is 5x5 but the image is 23x17"},
      // The mask file is held to --max-pixels as the picture is.
      {1, "apply brightness --max-pixels 400 --mask D/big.png IN OUT",
       "big.png: image too large: 30x20 is 600 pixels, more than --max-pixels 400"},
      {1, "apply brightness --rect 23,0,5,5 IN OUT",
       "--rect 23,0,5,5 lies outside the 23x17 image"},
      {1, "apply brightness --ellipse -3,5,2,2 IN OUT",
       "--ellipse -3,5,2,2 lies outside the 23x17"},
      // Positions are checked against each picture, so they fail per file.
      {1, "apply lighten --cx 23 IN OUT", "--cx 23 is out of range 0..22 for a 23x17 image"},
      {1, "apply input-levels --low 90 --high 90 IN OUT",
       "input-levels: --high must be above --low"},
      // The library refuses a mirror whose side does not belong to its axis.
      {1, "apply mirror --mode keep-top IN OUT", "keep-top and keep-bottom with --axis vertical"},
      {1, "apply brightness IN D/no-dir/out.png",
       "out.png: No such file or directory (not written)"},
      {1, "gallery D/missing.png -o D/g", "missing.png: No such file or directory"},
      // Nothing is written over without being asked: not the second of two photographs a
      // pattern gave (without -y), not an input or a mask (not even with -y).
      {1, "apply sepia IN D/b.png", "b.png: exists already: not replaced without -y (if the shell"},
      {2, "apply sepia -y IN IN", "in.png is an input: apply does not write over its inputs"},
      {2, "apply sepia --out-dir D IN", "in.png is an input: apply does not write over its inputs"},
      {2, "apply sepia -y --mask D/b.png IN D/b.png", "b.png is an input: apply does not"},
      {2, "apply sepia --in-place --out-dir D/o IN", "--in-place writes each input over itself"},
      {2, "apply sepia --in-place D/in.gif", "in.gif: --in-place writes a file in the format"},
      {2, "apply sepia IN -", "writing to standard output needs --format"},
      {2, "apply sepia --format png IN OUT", "--format goes with --out-dir or with '-'"},
      {2, "apply sepia --strip --keep icc IN OUT", "--strip leaves everything out and --keep"},
      {2, "apply sepia --keep gps IN OUT", "--keep gps needs exif too"},
      {2, "apply sepia --keep exif,faces IN OUT", "--keep does not know 'faces'"},
      {2, "apply sepia --subsampling 4:1:1 IN D/o.jpg", "--subsampling must be 4:4:4"},
      {2, "apply sepia --background pink IN D/o.jpg", "--background needs a colour"},
      {2, "apply sepia --max-pixels 50X IN OUT", "such as 50000000 or 50M, not '50X'"},
      {1, "apply sepia --max-pixels 0.39k IN OUT", "391 pixels, more than --max-pixels 390"},
      {2, "help sparkle", "'sparkle' is neither an effect nor a command"},
  };
  const std::set<std::string> before = entries(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    std::vector<std::string> args;
    std::istringstream words(c.words);
    for (std::string w; words >> w;) {
      args.push_back(w == "IN"               ? in
                     : w == "OUT"            ? out
                     : w == "D"              ? dir.path().string()
                     : w.rfind("D/", 0) == 0 ? dir / w.substr(2)
                                             : w);
    }
    // OUT exists: -y lets each refusal show, and shows that a refused run spoils no output.
    if (args[0] == "apply" && args.back() == out) args.insert(args.begin() + 1, "-y");
    const Ran ran = tool(args);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.rfind("photofx: ", 0), 0u) << ran.err;
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line: " << ran.err;
    EXPECT_EQ(entries(dir.path()), before) << "a file was left behind";
    EXPECT_EQ(pfx::test::read_file(out), "the previous result");
    EXPECT_EQ(pfx::test::read_file(dir / "b.png"), "the second photograph");
  }
}

// The effect names `photofx list` prints: the first word of each line before the blank one.
std::vector<std::string> listed_effects(const Ran& ran) {
  std::vector<std::string> names;
  for (const std::string& line : lines(ran.out)) {
    if (line.empty()) break;
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

// A chain runs its steps in order on the decoded pixels, each with its own parameters and
// selection, and selections after a change of size are measured on the new picture: the
// library called step by step, with no encoding in between.
TEST_F(Tool, AChainIsTheLibraryCalledStepByStep) {
  const Image got = apply(
      {"brightness", "--level",   "13",      ",",        "contrast",  "--level=12", "--rect", kRect,
       ",",          "mirror",    "--axis",  "vertical", "--mode",    "keep-top",   "--row",  "9",
       ",",          "greyscale", "--level", "4",        "--ellipse", "10,15,6,4"});
  const Image step1 = brightness(src, 13);
  const Image step2 =
      where(step1, lib(step1, [](auto... a) { controlContrast(a..., 12); }), in_rect);
  Image step3;
  step3.resize(kWidth, 20);  // rows 0..9 and their reflection
  ASSERT_EQ(runMirror(step2.pixels.data(), kWidth, kHeight, step3.pixels.data(), kWidth, 20, 9,
                      MIRROR_KEEP_TOP, MIRROR_VERTICAL),
            PHOTOFX_SUCCESS);
  const Image grey = lib(step3, [](auto... a) { controlGreyscale(a..., 4); });
  const Image step4 = where(step3, grey, [](int32_t x, int32_t y) {
    return (x - 10) * (x - 10) * 16 + (y - 15) * (y - 15) * 36 <= 576;
  });
  EXPECT_EQ(got.height, 20);
  EXPECT_EQ(got.pixels, step4.pixels);
}

// Files on several threads come out as the bytes one thread writes, even when every file's
// chain uses the library's module-wide state (auto adjust's parameters, the blur workspace).
// Pictures under 150 pixels a side never read the parameters, hence the size.
TEST_F(Tool, ParallelBatchesWriteTheBytesOfASerialOne) {
  std::vector<std::string> inputs;
  for (const char* name : {"a.png", "b.jpg", "c.webp", "d.tif", "e.png", "f.jpg", "g.tif"}) {
    inputs.push_back(dir / name);
    ASSERT_EQ(fxtool::write_image(inputs.back(), photo(160, 150, inputs.size())), "");
  }
  for (const char* jobs : {"1", "4"}) {
    std::vector<std::string> args{"apply", "auto-adjust",  "--cutoff",  "60",
                                  ",",     "downlight",    "--weight1", "4000",
                                  ",",     "blur-preview", ",",         "tilt-shift-preview",
                                  "-j",    jobs,           "--out-dir", dir / jobs};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const Ran ran = tool(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
  }
  for (const std::string& in_path : inputs) {
    const std::string name = in_path.substr(in_path.rfind('/'));
    EXPECT_EQ(pfx::test::read_file(dir / "4" + name), pfx::test::read_file(dir / "1" + name))
        << name;
  }
}

// An ICC profile for pictures of `space` ("RGB ", "GRAY", "CMYK") as libpng checks them: a header
// and one tag, whose data does not compress to almost nothing (libpng refuses profiles that do).
std::string icc_profile(const std::string& space = "RGB ") {
  std::string p(512, '\0');
  const auto be32 = [&](size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) p[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  be32(0, 512);
  be32(8, 0x02100000u);
  p.replace(12, 12, "mntr" + space + "XYZ ");
  p.replace(36, 4, "acsp");
  be32(68, 0xF6D6u);  // the D50 white point
  be32(72, 0x10000u);
  be32(76, 0xD32Du);
  be32(128, 1);  // the tag: its signature, offset and size, then its data
  p.replace(132, 4, "desc");
  be32(136, 144);
  be32(140, 512 - 144);
  for (size_t i = 144; i < 512; ++i) p[i] = static_cast<char>(i * 37 % 251);
  return p;
}

// A camera's photograph: a JPEG with a multi-picture (MPF) block, to which exiftool adds what
// cameras write: a big-endian EXIF block with the model, orientation 6 (turn the picture 90
// degrees clockwise to view it), camera settings and stale pixel dimensions, a GPS position, a
// thumbnail, an RGB profile, XMP, IPTC and a print resolution of 300 dpi. Made for every test.
class Photo : public Tool {
 protected:
  void SetUp() override {
    Tool::SetUp();
    ASSERT_EQ(fxtool::write_image(photo, src), "");
    std::string bytes = pfx::test::read_file(photo);
    const std::string mpf(
        "MPF\0II*\0\x08\0\0\0\x02\0\0\xB0\x07\0\x04\0\0\0"
        "0100\x01\xB0\x04\0\x01\0\0\0\x01\0\0\0\0\0\0\0",
        42);
    bytes.insert(2, std::string("\xFF\xE2\0", 3) + char(mpf.size() + 2) + mpf);
    pfx::test::write_file(photo, bytes);
    ASSERT_EQ(fxtool::write_image(dir / "thumb.jpg", ::photo(16, 12, 77)), "");
    pfx::test::write_file(dir / "rgb.icc", icc_profile());
    const Ran ran = exiftool({"-q",
                              "-overwrite_original",
                              "-ExifByteOrder=MM",
                              "-Model=Pix",
                              "-Orientation#=6",
                              "-ICC_Profile<=" + dir / "rgb.icc",
                              "-Make=Pix",
                              "-ExposureTime=1/250",
                              "-ExifImageWidth=4000",
                              "-ExifImageHeight=3000",
                              "-GPSLatitude=51.5",
                              "-GPSLatitudeRef=N",
                              "-IPTC:Keywords=coffee",
                              "-XMP:Title=hello",
                              "-XResolution=300",
                              "-YResolution=300",
                              "-ResolutionUnit=inches",
                              "-JFIF:ResolutionUnit=inches",
                              "-JFIF:XResolution=300",
                              "-JFIF:YResolution=300",
                              "-ThumbnailImage<=" + dir / "thumb.jpg",
                              photo});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Tags tags = read_tags(photo);
    ASSERT_EQ(tags.count("MPF0:MPFVersion"), 1u) << "the photograph has its MPF block";
    ASSERT_EQ(tags.at("IFD0:Orientation"), "6");
  }

  using Tags = std::map<std::string, std::string>;

  Ran exiftool(const std::vector<std::string>& args, const std::string& input = {}) {
    return pfx::test::run_program(PHOTOFX_EXIFTOOL, args, logs, input);
  }

  // Every tag exiftool reads in the file, as "-Group:Name=value" lines, numbers as numbers.
  Tags read_tags(const std::string& path) {
    const Ran ran = exiftool({"-args", "-G1", "-n", "-a", path});
    EXPECT_EQ(ran.status, 0) << ran.err;
    Tags tags;
    for (const std::string& line : lines(ran.out)) {
      const size_t eq = line.find('=');
      if (line.size() > 1 && eq != std::string::npos)
        tags.emplace(line.substr(1, eq - 1), line.substr(eq + 1));
    }
    return tags;
  }

  // The picture the tool should have edited: the photograph as read, upright if asked.
  Image source(bool upright) {
    Image img = decoded(photo);
    if (upright) fxtool::orient_upright(img, 6);
    return img;
  }

  std::string photo = dir / "photo.jpg";
};

// What the file must say of each kind of metadata, for each output format and --keep, upright
// or not, read back by exiftool. Formats keep what they have a place for: IPTC goes into JPEG and
// TIFF only, the EXIF thumbnail into all but TIFF, the resolution into all (WebP's inside EXIF).
// The MPF block never survives; the thumbnail shows the output, turned as it is; EXIF's pixel
// dimensions are the output's.
TEST_F(Photo, EachFormatKeepsWhatItHasAPlaceForAndWhatIsAskedFor) {
  const std::string formats[] = {"jpg", "png", "webp", "tif"};
  const struct {
    const char* keep;  // "": the default, all
    bool exif, gps, thumbnail, icc, xmp, iptc;
  } keeps[] = {{"", true, true, true, true, true, true},
               {"none", false, false, false, false, false, false},
               {"exif,icc", true, false, false, true, false, false},
               {"exif,gps,thumbnail", true, true, true, false, false, false},
               {"xmp,iptc", false, false, false, false, true, true}};
  for (size_t f = 0; f < std::size(formats); ++f) {
    for (size_t k = 0; k < std::size(keeps); ++k) {
      const auto& keep = keeps[k];
      const bool upright = (f + k) % 2 == 1;  // each format and each --keep both ways
      const std::string& format = formats[f];
      SCOPED_TRACE(format + " --keep " + keep.keep + (upright ? " --auto-orient" : ""));
      const std::string result = dir / ("out." + format);
      std::vector<std::string> args{"apply", "-y", "invert", photo, result};
      if (keep.keep[0] != '\0') args.insert(args.begin() + 2, {"--keep", keep.keep});
      if (upright) args.insert(args.begin() + 2, "--auto-orient");
      const Ran ran = tool(args);
      ASSERT_EQ(ran.status, 0) << ran.err;
      const Tags tags = read_tags(result);
      const auto has = [&](const std::string& tag) { return tags.count(tag) != 0; };
      const auto value = [&](const std::string& tag) { return has(tag) ? tags.at(tag) : "(none)"; };
      const bool tif = format == "tif", webp = format == "webp";
      // Pixels stored sideways keep their orientation whatever is kept.
      EXPECT_EQ(value("IFD0:Orientation"), upright ? (keep.exif ? "1" : "(none)") : "6");
      EXPECT_EQ(value("IFD0:Model"), keep.exif ? "Pix" : "(none)");
      EXPECT_EQ(value("ExifIFD:ExposureTime"), keep.exif ? "0.004" : "(none)");
      const Image out = decoded(result);
      EXPECT_EQ(value("ExifIFD:ExifImageWidth"), keep.exif ? std::to_string(out.width) : "(none)");
      EXPECT_EQ(value("ExifIFD:ExifImageHeight"),
                keep.exif ? std::to_string(out.height) : "(none)");
      EXPECT_EQ(value("GPS:GPSLatitude"), keep.gps ? "51.5" : "(none)");
      EXPECT_EQ(value("ICC-header:ColorSpaceData"), keep.icc ? "RGB" : "(none)");
      EXPECT_EQ(value("XMP-x:XMPToolkit") != "(none)" || has("XMP-dc:Title"), keep.xmp);
      EXPECT_EQ(value("IPTC:Keywords"),
                keep.iptc && (tif || format == "jpg") ? "coffee" : "(none)");
      const std::string resolution = format == "jpg"   ? "JFIF:XResolution"
                                     : format == "png" ? "PNG-pHYs:PixelsPerUnitX"
                                                       : "IFD0:XResolution";
      EXPECT_EQ(value(resolution), webp && !keep.exif ? "(none)"
                                   : format == "png"  ? "11811"
                                                      : "300");
      for (const auto& [tag, v] : tags) EXPECT_NE(tag.rfind("MPF", 0), 0u) << tag;
      // The thumbnail: made from the output, so turned as it is, and showing the inverted picture.
      const bool thumbnail = keep.thumbnail && !tif;
      ASSERT_EQ(has("IFD1:ThumbnailLength"), thumbnail);
      if (!thumbnail) continue;
      const Ran bytes = exiftool({"-b", "-ThumbnailImage", result});
      Image thumb;
      ASSERT_EQ(fxtool::decode_image(reinterpret_cast<const unsigned char*>(bytes.out.data()),
                                     bytes.out.size(), thumb),
                "");
      const Image expected = fxtool::thumbnail_of(out, 0xFFFFFF);
      ASSERT_EQ(thumb.width, expected.width);
      ASSERT_EQ(thumb.height, expected.height);
      EXPECT_EQ(thumb.width, upright ? kHeight : kWidth);
      double error = 0;
      for (size_t i = 0; i < thumb.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
          error += std::abs(int(thumb.pixels[i] >> shift & 255) -
                            int(expected.pixels[i] >> shift & 255));
        }
      }
      EXPECT_LT(error / double(thumb.pixels.size() * 3), 12) << "the thumbnail shows the output";
    }
  }
}

// A photograph stored in each of the eight orientations, with a print resolution twice as fine
// across as down and a profile of RGB, grey or CMYK, turned upright into two formats each (every
// format meets turned and unturned pictures): the pixels
// turn, every resolution the file holds (JFIF's, PNG's, EXIF's) turns with them, and a profile
// of another colour space than RGB is left out of the RGB output.
TEST_F(Photo, AutoOrientTurnsResolutionAndKeepsOnlyAnRgbProfile) {
  const std::string spaces[] = {"RGB ", "GRAY", "CMYK"}, formats[] = {"jpg", "png", "webp", "tif"};
  for (int32_t o = 1; o <= 8; ++o) {
    const std::string& space = spaces[size_t(o) % 3];
    const std::string variant = dir / (std::to_string(o) + ".jpg");
    pfx::test::write_file(dir / "p.icc", icc_profile(space));
    ASSERT_EQ(exiftool({"-q", "-o", variant, "-Orientation#=" + std::to_string(o),
                        "-XResolution=300", "-YResolution=150", "-JFIF:XResolution=300",
                        "-JFIF:YResolution=150", "-ICC_Profile<=" + dir / "p.icc", photo})
                  .status,
              0);
    Image upright = decoded(variant);
    fxtool::orient_upright(upright, o);
    for (const std::string& format : {formats[o % 4], formats[(o + 1) % 4]}) {
      SCOPED_TRACE(format + " orientation " + std::to_string(o) + " " + space);
      const std::string result = dir / ("out." + format);
      const Ran ran = tool({"apply", "-y", "--auto-orient", "invert", variant, result});
      ASSERT_EQ(ran.status, 0) << ran.err;
      const Image out = decoded(result);
      EXPECT_EQ(out.width, upright.width);
      if (format == "png") {
        EXPECT_EQ(out.pixels, lib(upright, [](auto... a) { applyInvert(a...); }).pixels);
      }
      const Tags tags = read_tags(result);
      EXPECT_EQ(tags.at("IFD0:Orientation"), "1");
      EXPECT_EQ(tags.count("ICC-header:ColorSpaceData"), space == "RGB " ? 1u : 0u);
      int held = 0;
      for (const std::string tag : {"JFIF:", "IFD0:", "PNG-pHYs:PixelsPerUnit"}) {
        const bool png = tag[0] == 'P';
        const std::string x = tag + (png ? "X" : "XResolution"),
                          y = tag + (png ? "Y" : "YResolution");
        if (tags.count(x) == 0) continue;
        ++held;
        EXPECT_EQ(std::stod(tags.at(x)) > std::stod(tags.at(y)), o < 5) << x;
      }
      EXPECT_GE(held, format == "jpg" || format == "png" ? 2 : 1);
    }
  }
}

// Pairwise combinations of the tool's options, since two options that each work alone may fail
// together: every pair of values of any two options that the tool accepts together appears in
// some run, generated from one table, and every pair it refuses is refused with status 2. Each
// run's pixels are the library's (the catalogue's chain on the decoded picture, encoded alike
// for lossy formats), its metadata as exiftool reads it.
TEST_F(Photo, OptionsWorkInEveryPairwiseCombination) {
  enum Factor {
    kFormat,
    kKeep,
    kOrient,
    kDest,
    kJobs,
    kQuality,
    kLossless,
    kSelect,
    kMaxPixels,
    kSubsampling,
    kProgressive,
    kInput,
    kExisting,
    kFactors
  };
  // Each factor's values as words on the command line ("" adds nothing).
  const std::vector<std::vector<std::string>> values = {
      {"png", "jpg", "webp", "tif"},
      {"", "--strip", "--keep icc,xmp"},
      {"", "--auto-orient"},
      {"file", "out-dir", "stdout", "in-place"},
      {"", "-j 1", "-j 2"},
      {"", "--quality 70"},
      {"", "--lossless"},
      {"", "--rect 2,3,9,8", "--ellipse 8,7,6,5", "--mask"},
      {"", "--max-pixels 1k", "--max-pixels 300"},
      {"", "--subsampling 4:4:4", "--subsampling 4:2:2"},
      {"", "--progressive"},
      {"file", "stdin"},
      {"none", "exists -y", "exists"}};
  using Row = std::array<size_t, kFactors>;
  enum class Verdict { kRuns, kRefused, kMoot };  // kMoot: the row does not make sense here
  const auto verdict = [&](const Row& r) {
    const std::string& format = values[kFormat][r[kFormat]];
    const std::string& dest = values[kDest][r[kDest]];
    const bool jpg = format == "jpg", webp = format == "webp", lossless = r[kLossless] != 0;
    if (r[kExisting] != 0 && (dest == "stdout" || dest == "in-place")) return Verdict::kMoot;
    if ((lossless && !webp) || (r[kQuality] != 0 && !jpg && !(webp && !lossless)) ||
        ((r[kSubsampling] != 0 || r[kProgressive] != 0) && !jpg) ||
        (r[kInput] == 1 && (dest == "out-dir" || dest == "in-place"))) {
      return Verdict::kRefused;
    }
    return Verdict::kRuns;
  };
  const auto pairs_of = [&](const Row& r) {
    std::vector<std::array<size_t, 4>> out;
    for (size_t a = 0; a < kFactors; ++a) {
      for (size_t b = a + 1; b < kFactors; ++b) out.push_back({a, r[a], b, r[b]});
    }
    return out;
  };
  // Pairs some running row has; pairs only refused rows have.
  std::set<std::array<size_t, 4>> runnable, refused;
  pfx::test::Rng rng(2024);
  const auto random_row = [&] {
    Row r;
    for (size_t f = 0; f < kFactors; ++f) r[f] = rng.next() % values[f].size();
    return r;
  };
  for (int i = 0; i < 20000; ++i) {
    const Row r = random_row();
    for (const auto& p : pairs_of(r)) (verdict(r) == Verdict::kRuns ? runnable : refused).insert(p);
  }
  for (const auto& p : runnable) refused.erase(p);
  // Greedy: of many random running rows, the one that covers most pairs not yet covered.
  std::vector<Row> rows;
  for (std::set<std::array<size_t, 4>> left = runnable; !left.empty();) {
    Row best{};
    size_t best_count = 0;
    for (int i = 0; i < 300; ++i) {
      const Row r = random_row();
      if (verdict(r) != Verdict::kRuns) continue;
      size_t n = 0;
      for (const auto& p : pairs_of(r)) n += left.count(p);
      if (n > best_count) best = r, best_count = n;
    }
    if (best_count == 0) continue;
    for (const auto& p : pairs_of(best)) left.erase(p);
    rows.push_back(best);
  }
  EXPECT_LT(rows.size(), 40u);
  // Refused pairs: each in a row of defaults that the pair itself makes refused (either of its
  // values alone would run), with one more option where the pair needs it (--quality with
  // --lossless needs a WebP output); otherwise the defaults and the pair.
  const auto refused_for = [&](const Row& r, const std::array<size_t, 4>& p) {
    Row a = r, b = r;
    a[p[0]] = 0;
    b[p[2]] = 0;
    return verdict(r) == Verdict::kRefused && (p[1] == 0 || verdict(a) == Verdict::kRuns) &&
           (p[3] == 0 || verdict(b) == Verdict::kRuns);
  };
  std::vector<Row> refusals;
  for (const auto& p : refused) {
    Row r{};
    r[p[0]] = p[1];
    r[p[2]] = p[3];
    for (size_t f = 0; f < kFactors && !refused_for(r, p); ++f) {
      for (size_t v = 1; v < values[f].size() && f != p[0] && f != p[2]; ++v) {
        Row s = r;
        s[f] = v;
        if (refused_for(s, p)) r = s;
      }
    }
    if (verdict(r) == Verdict::kRefused) refusals.push_back(r);
  }
  EXPECT_GE(refusals.size(), 8u);

  const Image stored = decoded(photo);
  size_t number = 0;
  const auto run = [&](const Row& r, bool refused_row) {
    const std::string& format = values[kFormat][r[kFormat]];
    const std::string& dest = values[kDest][r[kDest]];
    const bool upright = r[kOrient] != 0;
    const std::string run_dir = dir / ("run" + std::to_string(number++));
    std::filesystem::create_directory(run_dir);
    std::string trace;
    for (size_t f = 0; f < kFactors; ++f) trace += "[" + values[f][r[f]] + "]";
    SCOPED_TRACE(trace);
    // Inputs: the photograph, and with --out-dir a second copy of it.
    const std::string input = run_dir + "/a.jpg", second = run_dir + "/b.jpg";
    std::filesystem::copy_file(photo, input);
    std::vector<std::string> args{"apply", "invert"};
    for (size_t f : {kKeep, kOrient, kJobs, kQuality, kLossless, kSelect, kMaxPixels, kSubsampling,
                     kProgressive}) {
      std::istringstream words(values[f][r[f]]);
      for (std::string w; words >> w;) args.push_back(w);
      if (f != kSelect || r[kSelect] != 3) continue;
      // A mask of the upright picture's size: its left half.
      Image mask;
      mask.resize(upright ? kHeight : kWidth, upright ? kWidth : kHeight);
      for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
          mask.at(x, y) = x < mask.width / 2 ? 0xFFFFFFFFu : 0xFF000000u;
        }
      }
      ASSERT_EQ(fxtool::write_image(run_dir + "/mask.png", mask), "");
      args.push_back(run_dir + "/mask.png");
    }
    std::vector<std::string> outputs;
    const std::string in_word = r[kInput] == 1 ? "-" : input;
    if (dest == "file") {
      outputs = {run_dir + "/out." + format};
      args.insert(args.end(), {in_word, outputs[0]});
    } else if (dest == "out-dir") {
      std::filesystem::copy_file(photo, second);
      args.insert(args.end(), {"--out-dir", run_dir + "/o", "--format", format, in_word, second});
      outputs = {run_dir + "/o/a." + format, run_dir + "/o/b." + format};
      std::filesystem::create_directory(run_dir + "/o");
    } else if (dest == "stdout") {
      args.insert(args.end(), {"--format", format, in_word, "-"});
      outputs = {run_dir + "/stdout." + format};
    } else {
      std::filesystem::rename(input, run_dir + "/a." + format);
      args.insert(args.end(), {"--in-place", r[kInput] == 1 ? "-" : run_dir + "/a." + format});
      outputs = {run_dir + "/a." + format};
    }
    if (r[kExisting] != 0) pfx::test::write_file(outputs[0], "an earlier result");
    if (r[kExisting] == 1) args.insert(args.begin() + 1, "-y");
    const Ran ran = pfx::test::run_program(PHOTOFX_TOOL, args, logs, r[kInput] == 1 ? photo : "");
    if (refused_row) {
      EXPECT_EQ(ran.status, 2) << ran.err;
      if (dest != "in-place") {
        for (const std::string& o : outputs) EXPECT_FALSE(std::filesystem::exists(o)) << o;
      }
      return;
    }
    if (dest == "stdout") pfx::test::write_file(outputs[0], ran.out);
    const bool too_large = r[kMaxPixels] == 2, kept_earlier = r[kExisting] == 2;
    if (too_large || kept_earlier) {
      EXPECT_EQ(ran.status, 1) << ran.err;
      // Either refusal may come first when both apply.
      EXPECT_TRUE((too_large && ran.err.find("image too large") != std::string::npos) ||
                  (kept_earlier && ran.err.find("exists already") != std::string::npos))
          << ran.err;
      if (r[kExisting] != 0) {
        EXPECT_EQ(pfx::test::read_file(outputs[0]), "an earlier result");
      }
      if (dest == "in-place") {
        EXPECT_EQ(pfx::test::read_file(outputs[0]), pfx::test::read_file(photo));
      }
      if (dest != "out-dir" || too_large) return;
      outputs.erase(outputs.begin());  // b is still written
    } else {
      ASSERT_EQ(ran.status, 0) << ran.err;
    }
    // The library's result: the catalogue's chain on the decoded picture.
    Image expected = source(upright);
    std::vector<fxcat::Step> steps;
    std::vector<std::string> step_words{"invert"};
    if (r[kSelect] == 1 || r[kSelect] == 2) {
      std::istringstream words(values[kSelect][r[kSelect]]);
      for (std::string w; words >> w;) step_words.push_back(w);
    }
    ASSERT_EQ(fxcat::parse_chain(step_words, nullptr, steps), "");
    ASSERT_EQ(fxcat::run_chain(steps, expected.pixels, expected.width, expected.height), "");
    if (r[kSelect] == 3) {
      const Image whole = lib(source(upright), [](auto... a) { applyInvert(a...); });
      expected =
          where(source(upright), whole, [&](int32_t x, int32_t) { return x < expected.width / 2; });
    }
    const bool lossy = format == "jpg" || (format == "webp" && r[kLossless] == 0);
    if (lossy) {
      // Encoded in-process with the same settings: the same encoder gives the same pixels.
      fxtool::WriteOptions o;
      if (r[kQuality] != 0) o.quality = 70;
      if (r[kSubsampling] != 0)
        o.subsampling =
            r[kSubsampling] == 1 ? fxtool::Subsampling::k444 : fxtool::Subsampling::k422;
      o.progressive = r[kProgressive] != 0;
      ASSERT_EQ(fxtool::write_image(run_dir + "/expected." + format, expected, o), "");
      expected = decoded(run_dir + "/expected." + format);
    }
    for (const std::string& output : outputs) {
      SCOPED_TRACE(output);
      EXPECT_EQ(decoded(output).pixels, expected.pixels);
      const Tags tags = read_tags(output);
      const auto value = [&](const std::string& tag) {
        return tags.count(tag) ? tags.at(tag) : "(none)";
      };
      const bool all = r[kKeep] == 0;
      EXPECT_EQ(value("IFD0:Orientation"), upright ? (all ? "1" : "(none)") : "6");
      EXPECT_EQ(value("GPS:GPSLatitude"), all ? "51.5" : "(none)");
      EXPECT_EQ(value("ICC-header:ColorSpaceData"), r[kKeep] != 1 ? "RGB" : "(none)");
      if (format == "jpg") {
        EXPECT_EQ(value("File:EncodingProcess"), r[kProgressive] != 0 ? "2" : "0");
        EXPECT_EQ(value("File:YCbCrSubSampling"), r[kSubsampling] == 1   ? "1 1"
                                                  : r[kSubsampling] == 2 ? "2 1"
                                                                         : "2 2");
      }
    }
  };
  for (const Row& r : rows) run(r, false);
  for (const Row& r : refusals) run(r, true);
}

// The gallery shows every effect `list` names at least once, each picture as `apply` would make
// it at the settings in its name, next to the original, a contact sheet and an index.
TEST_F(Tool, ListAndGalleryShowEveryEffect) {
  const Ran list = tool({"list"});
  ASSERT_EQ(list.status, 0);
  const std::vector<std::string> all = lines(list.out);
  const auto contrast = std::find_if(all.begin(), all.end(), [](const std::string& line) {
    return line.rfind("contrast ", 0) == 0;
  });
  ASSERT_NE(contrast, all.end()) << list.out;
  EXPECT_NE(contrast->find(" adjust "), std::string::npos) << *contrast;
  EXPECT_NE(contrast->find(" --level 0..20 (10) "), std::string::npos) << *contrast;

  const Ran ran = tool({"gallery", in, "-o", dir / "g"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find(dir / "g"), std::string::npos) << "says where it was written";
  EXPECT_EQ(decoded(dir / "g/original.png").pixels, src.pixels);
  EXPECT_EQ(decoded(dir / "g/brightness-level-0.png").pixels, brightness(src, 0).pixels);
  EXPECT_EQ(decoded(dir / "g/soft-glow-level-50.png").pixels,
            lib(src, [](auto... a) { applySoftglow(a..., 50); }).pixels);
  const std::string html = pfx::test::read_file(dir / "g/index.html");
  std::set<std::string> files{"contact-sheet.png", "index.html"}, shown;
  const std::string tag = "<img src=\"";
  for (size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1)) {
    const size_t start = at + tag.size();
    const std::string file = html.substr(start, html.find('"', start) - start);
    EXPECT_GT(decoded(dir / ("g/" + file)).width, 0) << file;
    files.insert(file);
    const size_t name = html.find("<figcaption><b>", start) + 15;
    shown.insert(html.substr(name, html.find("</b>", name) - name));
  }
  const std::vector<std::string> names = listed_effects(list);
  EXPECT_GE(names.size(), 40u);
  for (const std::string& name : names) {
    EXPECT_EQ(shown.count(name), 1u) << name << " is missing from the gallery";
  }
  EXPECT_EQ(entries(dir / "g"), files);
  // The contact sheet: tiles side by side, with captions drawn in the title colour.
  const Image sheet = decoded(dir / "g/contact-sheet.png");
  EXPECT_GE(sheet.width, 6 * 192);
  EXPECT_GT(std::count(sheet.pixels.begin(), sheet.pixels.end(), 0xFFE8E8E8u), 200);

  // Without an input the gallery shows the bundled photograph.
  const Ran bundled = tool({"gallery", "--only", "contrast", "-o", dir / "b"});
  ASSERT_EQ(bundled.status, 0) << bundled.err;
  EXPECT_NE(bundled.out.find("coffee.png"), std::string::npos);
  EXPECT_EQ(decoded(dir / "b/original.png").pixels,
            decoded(PHOTOFX_ASSET_DIR "/coffee.png").pixels);
  EXPECT_EQ(decoded(dir / "b/contrast-level-20.png").width, 600);
  EXPECT_FALSE(std::filesystem::exists(dir / "b/brightness-level-0.png"));
}

// Help fits a terminal of 80 columns; --version names the library and the image libraries.
TEST_F(Tool, HelpFitsEightyColumnsAndVersionNamesTheLibraries) {
  std::vector<std::vector<std::string>> runs{{"help"}, {"help", "apply"}, {"apply", "--help"}};
  for (const std::string& name : listed_effects(tool({"list"}))) runs.push_back({"help", name});
  for (const auto& args : runs) {
    const Ran ran = tool(args);
    EXPECT_EQ(ran.status, 0);
    for (const std::string& line : lines(ran.out)) {
      EXPECT_LE(line.size(), 80u) << line;
      EXPECT_NE(line, "gallery:") << "an empty line of gallery settings";
    }
    if (args[0] == "apply" || (args.size() > 1 && args[1] == "apply")) {
      for (const char* option : {"--keep", "--in-place", "-y", "--subsampling", "--background"}) {
        EXPECT_NE(ran.out.find(option), std::string::npos) << option;
      }
    }
  }
  const Ran version = tool({"--version"});
  EXPECT_EQ(version.status, 0);
  const std::string library = "libphotofx " + std::to_string(PHOTOFX_VERSION_MAJOR) + "." +
                              std::to_string(PHOTOFX_VERSION_MINOR) + ".";
  for (const std::string& name : {library, std::string("libjpeg"), std::string("libtiff")}) {
    EXPECT_NE(version.out.find(name), std::string::npos) << version.out;
  }
}

// Auto adjust's parameters are module-wide, and the gallery runs every picture in one process:
// a tuned auto adjust must not carry over into the downlight picture after it. Pictures under
// 150 pixels a side never read the parameters, hence the larger input.
TEST_F(Tool, AutoAdjustParametersReachTheLibraryAndStayWithTheirPicture) {
  const Image big = photo(160, 150, 21);
  ASSERT_EQ(fxtool::write_image(in, big), "");
  const auto tuned = [](int32_t cutoff, int32_t weight1, Fill fill, const Image& img) {
    fx_set_hdr(70, cutoff, weight1, 5120);
    Image result = lib(img, fill);
    fx_set_hdr(70, 100, 1000, 5120);
    return result;
  };
  const Ran ran = tool({"gallery", in, "-o", dir / "g", "--only", "auto-adjust,downlight"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const Fill adjust = [](auto... a) { applyAutoAdjust(a...); };
  const Image plain = lib(big, adjust);
  ASSERT_NE(tuned(85, 4000, adjust, big).pixels, plain.pixels);
  EXPECT_EQ(decoded(dir / "g/auto-adjust.png").pixels, plain.pixels);
  EXPECT_EQ(decoded(dir / "g/auto-adjust-cutoff-85-weight1-4000.png").pixels,
            tuned(85, 4000, adjust, big).pixels);
  EXPECT_EQ(decoded(dir / "g/downlight.png").pixels,
            lib(big, [](auto... a) { applyDownlight(a...); }).pixels);

  ASSERT_EQ(
      tool({"apply", "downlight", "--cutoff", "60", "--rect", "20,10,100,120", in, out}).status, 0);
  const Image expected = tuned(
      60, 1000,
      [](auto s, auto d, auto w, auto h) {
        std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
        for (int32_t y = 10; y < 130; ++y) std::fill_n(mask.begin() + y * w + 20, 100, uint8_t{1});
        applyDownlightPartial(s, mask.data(), d, w, h, 20, 119, 10, 129);
      },
      big);
  EXPECT_EQ(decoded(out).pixels, expected.pixels);
}

// Hosts run an effect in place whenever the gate allows, to hold one picture in memory: for
// every effect that says it may, at every gallery setting, whole and under a selection, one
// buffer must give what two give.
TEST(Catalog, EffectsThatRunInPlaceGiveWhatTwoBuffersGive) {
  const Image src = photo(kWidth, kHeight, 31);
  fxcat::SelectionRequest whole, rect;
  rect.has_rect = true;
  rect.rect = {3, 2, 9, 6};
  for (const fxcat::Effect& e : fxcat::effects()) {
    if (!e.in_place() || e.gallery == nullptr) continue;
    for (std::string_view items = e.gallery;;) {
      const std::string item(items.substr(0, items.find(';')));
      SCOPED_TRACE(std::string(e.name) + " " + item);
      fxcat::Step step;
      step.effect = &e;
      ASSERT_EQ(fxcat::parse_settings(e, item, step.settings), "");
      for (const fxcat::SelectionRequest* s : {&whole, &rect}) {
        step.selection = *s;
        fxcat::Prepared p;
        ASSERT_EQ(fxcat::prepare(step, kWidth, kHeight, p), "");
        if (p.apart) continue;
        Image two = src, one = src;
        ASSERT_EQ(fxcat::run(p, src.pixels.data(), two.pixels.data()), "");
        ASSERT_EQ(fxcat::run(p, one.pixels.data(), one.pixels.data()), "");
        EXPECT_EQ(one.pixels, two.pixels) << (s == &rect ? "under a selection" : "whole");
      }
      if (items.find(';') == std::string_view::npos) break;
      items.remove_prefix(items.find(';') + 1);
    }
  }
}

// An editor's slider drag builds an effect's workspace once and previews every move from it
// (on a picture reduced 4 times, so the workspace is a scaled copy): each preview, at levels up
// and down the range, whole and under a selection, is what a run of the effect alone gives, also
// when another session's previews and runs of the effect take the workspace in between, and a
// preview into the picture it works from is refused.
TEST(Catalog, SessionPreviewsGiveWhatEachRunGives) {
  constexpr int32_t w = 900, h = 40;
  const Image src = photo(w, h, 5), flipped = photo(w, h, 6);
  fxcat::SelectionRequest whole, ellipse;
  ellipse.has_ellipse = true;
  ellipse.ellipse = {400, 20, 300, 15};
  for (const fxcat::Effect& e : fxcat::effects()) {
    if (!e.has_stages()) continue;
    fxcat::Step step;
    step.effect = &e;
    fxcat::Prepared p, elsewhere;
    ASSERT_EQ(fxcat::prepare(step, w, h, elsewhere), "");
    const fxcat::Range r = fxcat::range_for(e.params[0], w, h);
    const auto at = [&](int32_t k) { return r.min + std::floor((r.max - r.min) * k / 3); };
    for (const fxcat::SelectionRequest* s : {&whole, &ellipse}) {
      step.selection = *s;
      ASSERT_EQ(fxcat::prepare(step, w, h, p), "");
      std::vector<Image> alone;
      for (int32_t k : {3, 0, 2, 1, 3}) {
        p.values[0] = at(k);
        alone.push_back(src);
        ASSERT_EQ(fxcat::run(p, src.pixels.data(), alone.back().pixels.data()), "");
      }
      fxcat::Session session, other;
      ASSERT_EQ(session.begin(p, src.pixels.data()), "") << e.name;
      ASSERT_EQ(other.begin(elsewhere, flipped.pixels.data()), "");
      size_t i = 0;
      for (int32_t k : {3, 0, 2, 1, 3}) {
        p.values[0] = at(k);
        Image moved = src, spare = src;
        ASSERT_EQ(session.preview(p.values, moved.pixels.data()), "");
        EXPECT_EQ(moved.pixels, alone[i++].pixels)
            << e.name << " at " << p.values[0] << (s == &ellipse ? " in" : "");
        // The workspace changes hands: the next preview builds it again.
        if (k % 2 == 0) {
          ASSERT_EQ(other.preview(p.values, spare.pixels.data()), "");
        } else {
          ASSERT_EQ(fxcat::run(p, src.pixels.data(), spare.pixels.data()), "");
        }
      }
      EXPECT_NE(session.preview(p.values, const_cast<uint32_t*>(src.pixels.data())), "");
    }
  }
}

}  // namespace
