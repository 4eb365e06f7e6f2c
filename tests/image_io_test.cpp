// The command-line tool's image files: lossless round trips to the bit, the PNG and TIFF layouts
// a mask or a photograph may come in (those the libraries read only with the reader's help too),
// alpha in lossy formats, EXIF orientations, files too large to decode, and failures that leave
// nothing behind. The tool's own tests run the messages users see and the metadata of a phone's
// photograph.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/images.h"
#include "tools/exif.h"
#include "tools/image.h"
#include "tools/metadata.h"

namespace {

using namespace std::string_literals;
using fxtool::Image;
using fxtool::Pixels;
using pfx::test::TempDir;

Image random_image(int32_t w, int32_t h, uint64_t seed, uint32_t alpha_bits = 0) {
  Image img;
  img.width = w;
  img.height = h;
  const pfx::test::Pixels px = pfx::test::random_image(w, h, seed);
  img.pixels.assign(px.begin(), px.end());
  for (uint32_t& p : img.pixels) p |= alpha_bits;
  return img;
}

Image read_back(const std::string& path) {
  Image img;
  EXPECT_EQ(fxtool::read_image(path, img), "") << path;
  return img;
}

// Writes a PNG of any colour type and depth straight through libpng, so the reader meets
// layouts the tool itself never writes: `h` rows of `data` (16-bit samples in this machine's
// order), with an extra chunk before the pixels when one is given.
void write_raw_png(const std::string& path, int32_t w, int32_t h, int colour_type, int depth,
                   const void* data, png_unknown_chunk* chunk = nullptr) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (chunk != nullptr) {
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_unknown_chunks(png, info, chunk, 1);
  }
  png_write_info(png, info);
  if (depth == 16) png_set_swap(png);
  const size_t row = png_get_rowbytes(png, info);
  for (int32_t y = 0; y < h; ++y) {
    png_write_row(png, static_cast<const uint8_t*>(data) + size_t(y) * row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Translucent pictures keep their alpha; opaque ones are written without an alpha channel and
// must come back opaque. Lossless WebP keeps the colour under transparent pixels too.
TEST(ImageFiles, LosslessRoundTripsKeepEveryBitWithAndWithoutAlpha) {
  TempDir dir;
  for (const char* name : {"a.png", "a.tif", "a.webp"}) {
    for (uint32_t alpha : {0u, 0xFF000000u}) {
      const Image img = random_image(37, 19, 1 + alpha, alpha);
      ASSERT_EQ(fxtool::write_image(dir / name, img, {.lossless = true}), "");
      const Image back = read_back(dir / name);
      EXPECT_EQ(back.width, 37);
      // Against a fresh copy: the encoders are handed the picture's own words.
      EXPECT_EQ(back.pixels, random_image(37, 19, 1 + alpha, alpha).pixels) << name << alpha;
    }
  }
}

// The crop was cut from the same photograph by a separate decoder: the reader's channel order
// and alpha are checked against it, not against the tool's own writer.
TEST(ImageFiles, PngDecodesToTheSamePixelsAsTheRawCrop) {
  const Image photo = read_back(PHOTOFX_ASSET_DIR "/coffee.png");
  ASSERT_EQ(photo.width, 600);
  ASSERT_EQ(photo.height, 400);
  const std::string raw = pfx::test::read_file(PHOTOFX_TEST_DATA_DIR "/coffee_64x48.argb");
  ASSERT_EQ(raw.size(), 64u * 48u * 4u);
  for (size_t i = 0; i < 64 * 48; ++i) {
    uint32_t word = 0;
    for (size_t b = 0; b < 4; ++b) word |= uint32_t{uint8_t(raw[4 * i + b])} << (8 * b);
    ASSERT_EQ(photo.at(240 + int32_t(i % 64), 120 + int32_t(i / 64)), word) << i;
  }
}

TEST(ImageFiles, GreyAndSixteenBitPngsBecomeEightBitArgb) {
  TempDir dir;
  const uint8_t grey[] = {0, 128, 255}, grey_alpha[] = {200, 10, 50, 255};
  const uint16_t rgb16[] = {0x12FF, 0xAB00, 0x0180};
  write_raw_png(dir / "grey.png", 3, 1, PNG_COLOR_TYPE_GRAY, 8, grey);
  write_raw_png(dir / "grey-alpha.png", 2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, grey_alpha);
  write_raw_png(dir / "rgb16.png", 1, 1, PNG_COLOR_TYPE_RGB, 16, rgb16);
  EXPECT_EQ(read_back(dir / "grey.png").pixels,
            (fxtool::Pixels{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}));
  EXPECT_EQ(read_back(dir / "grey-alpha.png").pixels, (fxtool::Pixels{0x0AC8C8C8u, 0xFF323232u}));
  // 16 bits to the nearest 8-bit value: 0x12FF is 18.9 x 257, 0x0180 is 1.49 x 257.
  EXPECT_EQ(read_back(dir / "rgb16.png").pixels, (fxtool::Pixels{0xFF13AA01u}));
}

// Truncated files of every kind fail rather than decode to partly grey pictures.
TEST(ImageFiles, DirectoriesAndTruncatedFilesAreReportedNotDecoded) {
  TempDir dir;
  Image img;
  EXPECT_EQ(fxtool::read_image(dir.path().string(), img), "Is a directory");
  for (const char* name : {"whole.png", "whole.jpg", "whole.webp", "whole.tif"}) {
    ASSERT_EQ(fxtool::write_image(dir / name, random_image(64, 64, 3)), "");
    const std::string bytes = pfx::test::read_file(dir / name);
    pfx::test::write_file(dir / "cut", bytes.substr(0, bytes.size() / 2));
    const std::string err = fxtool::read_image(dir / "cut", img);
    EXPECT_NE(err.find("truncated"), std::string::npos) << name << ": " << err;
    EXPECT_TRUE(img.pixels.empty());
  }
}

// Files are written under a temporary name and renamed into place: a failed rename leaves no
// temporary file behind, and an existing file is replaced whole.
TEST(ImageFiles, FailedWritesLeaveNoFileBehindAndGoodOnesReplaceWhole) {
  TempDir dir;
  const Image img = random_image(5, 3, 5);
  std::filesystem::create_directory(dir / "taken.png");
  EXPECT_EQ(fxtool::write_image(dir / "taken.png", img), "Is a directory (not written)");
  pfx::test::write_file(dir / "a.png", std::string(100000, 'x'));
  EXPECT_EQ(fxtool::write_image(dir / "a.png", img, {.replace = false}), "exists already");
  EXPECT_EQ(pfx::test::read_file(dir / "a.png"), std::string(100000, 'x'));
  ASSERT_EQ(fxtool::write_image(dir / "a.png", img), "");
  EXPECT_EQ(read_back(dir / "a.png").pixels, img.pixels);
  EXPECT_EQ(pfx::test::entries(dir.path()), (std::set<std::string>{"a.png", "taken.png"}));
}

// A TIFF through libtiff of one strip or of 16 x 16 tiles; samples as given (16 bits: this
// machine's order), interleaved or, with `planes`, one plane after another. Palette pictures
// get entry 1 = 0x123456.
void write_raw_tiff(const std::string& path, int32_t w, int32_t h, uint16_t photometric,
                    uint16_t samples, uint16_t bits, uint16_t extra, const void* data,
                    bool tiled = false, bool planes = false) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
  if (extra != 0) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  if (photometric == PHOTOMETRIC_PALETTE) {  // entry 1 is 0x123456, the others black
    std::vector<uint16_t> r(256, 0), g(256, 0), b(256, 0);
    r[1] = 0x1200, g[1] = 0x3400, b[1] = 0x5600;
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  const size_t pixel = size_t(planes ? 1 : samples) * bits / 8;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    std::vector<uint8_t> tile(16 * 16 * pixel);
    for (uint16_t plane = 0; plane < (planes ? samples : 1); ++plane) {
      const uint8_t* first = bytes + size_t(plane) * size_t(w) * size_t(h) * pixel;
      for (int32_t y0 = 0; y0 < h; y0 += 16) {
        for (int32_t x0 = 0; x0 < w; x0 += 16) {
          std::fill(tile.begin(), tile.end(), 0);
          for (int32_t y = y0; y < std::min(h, y0 + 16); ++y) {
            std::memcpy(&tile[size_t(y - y0) * 16 * pixel],
                        first + (size_t(y) * size_t(w) + size_t(x0)) * pixel,
                        size_t(std::min(16, w - x0)) * pixel);
          }
          TIFFWriteTile(t, tile.data(), uint32_t(x0), uint32_t(y0), 0, plane);
        }
      }
    }
  } else {
    for (int32_t y = 0; y < h; ++y) {
      TIFFWriteScanline(t, const_cast<uint8_t*>(bytes + size_t(y) * size_t(w) * pixel), uint32_t(y),
                        0);
    }
  }
  TIFFClose(t);
}

// TIFF layouts other than the tool's own, written through libtiff: grey, grey with alpha,
// RGBA with premultiplied alpha (made plain again), 16-bit (rounded to 8) and palette pictures
// (both through libtiff's RGBA reader, red first in its words).
TEST(ImageFiles, TiffLayoutsBecomeEightBitArgb) {
  TempDir dir;
  const auto write = [&](const char* name, uint16_t photometric, uint16_t samples, uint16_t bits,
                         uint16_t extra, std::vector<uint8_t> row) {
    write_raw_tiff(dir / name, 2, 1, photometric, samples, bits, extra, row.data());
  };
  write("grey.tif", PHOTOMETRIC_MINISBLACK, 1, 8, 0, {0x10, 0xF0});
  write("grey-alpha.tif", PHOTOMETRIC_MINISBLACK, 2, 8, EXTRASAMPLE_UNASSALPHA, {9, 0x80, 7, 0});
  write("premultiplied.tif", PHOTOMETRIC_RGB, 4, 8, EXTRASAMPLE_ASSOCALPHA,
        {0x40, 0x20, 0x10, 0x80, 1, 2, 3, 0xFF});
  write("rgb16.tif", PHOTOMETRIC_RGB, 3, 16, 0, {0, 0x12, 0, 0xAB, 0xFF, 0x01, 1, 2, 3, 4, 5, 6});
  write("palette.tif", PHOTOMETRIC_PALETTE, 1, 8, 0, {1, 0});
  const std::pair<const char*, Pixels> cases[] = {
      {"grey.tif", {0xFF101010u, 0xFFF0F0F0u}},
      {"grey-alpha.tif", {0x80090909u, 0x00070707u}},
      {"premultiplied.tif", {0x80804020u, 0xFF010203u}},
      {"rgb16.tif", {0xFF12AA02u, 0xFF020406u}},
      {"palette.tif", {0xFF123456u, 0xFF000000u}},
  };
  for (const auto& [name, pixels] : cases) EXPECT_EQ(read_back(dir / name).pixels, pixels) << name;
}

// Each EXIF orientation turned upright, on a 3 x 2 picture numbered row by row: the upright
// rows as they should read. A block that ends inside its directory has no orientation.
TEST(ImageFiles, EachExifOrientationTurnsUpright) {
  const std::vector<Pixels> upright = {{0, 1, 2, 3, 4, 5}, {2, 1, 0, 5, 4, 3}, {5, 4, 3, 2, 1, 0},
                                       {3, 4, 5, 0, 1, 2}, {0, 3, 1, 4, 2, 5}, {3, 0, 4, 1, 5, 2},
                                       {5, 2, 4, 1, 3, 0}, {2, 5, 1, 4, 0, 3}};
  for (int32_t orientation = 1; orientation <= 8; ++orientation) {
    Image img;
    img.resize(3, 2);
    for (uint32_t i = 0; i < 6; ++i) img.pixels[i] = i;
    std::string exif = fxtool::make_exif(4, {{271, "maker"}});
    ASSERT_TRUE(fxtool::set_exif_orientation(exif, orientation));
    ASSERT_EQ(fxtool::exif_orientation(exif), orientation);
    fxtool::orient_upright(img, orientation);
    EXPECT_EQ(img.width, orientation <= 4 ? 3 : 2) << orientation;
    EXPECT_EQ(img.pixels, upright[size_t(orientation - 1)]) << orientation;
  }
  const std::string exif = fxtool::make_exif(6, {{271, "maker"}});
  EXPECT_EQ(fxtool::exif_text_tags(exif), (fxtool::TextTags{{271, "maker"}}));
  EXPECT_EQ(fxtool::exif_orientation(exif.substr(0, 20)), 0);
  EXPECT_TRUE(fxtool::exif_text_tags(exif.substr(0, 40)).empty());
}

// A small file that declares a huge picture is refused from its header, before the pixels are
// allocated (a lower --max-pixels refuses smaller pictures the same way: the tool's refusals).
TEST(ImageFiles, PicturesAboveThePixelLimitAreRefusedUnread) {
  TempDir dir;
  FILE* f = std::fopen((dir / "bomb.png").c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_compression_level(png, 0);  // stored: the row reaches the file at once
  png_set_IHDR(png, info, 20000, 20000, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::vector<uint8_t> row(60000, 0);
  png_write_row(png, row.data());  // one row of pixels, and not another
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  Image img;
  EXPECT_EQ(fxtool::read_image(dir / "bomb.png", img),
            "image too large: 20000x20000 is 400000000 pixels, more than --max-pixels 250000000 "
            "allows");
  EXPECT_TRUE(img.pixels.empty());
}

TEST(ImageFiles, FormatFollowsTheExtensionInAnyCase) {
  using F = fxtool::FileFormat;
  const std::pair<const char*, F> cases[] = {{"a.PNG", F::kPng},   {"dir.jpg/a.Jpeg", F::kJpeg},
                                             {"a.jpg", F::kJpeg},  {"a.WebP", F::kWebp},
                                             {"a.tif", F::kTiff},  {"a.TIFF", F::kTiff},
                                             {"png", F::kUnknown}, {"a.png.bak", F::kUnknown}};
  for (const auto& [name, format] : cases) EXPECT_EQ(fxtool::format_of_name(name), format) << name;
}

// ---- Files the tool never writes, made here through the image libraries themselves ----------

// A JPEG through libjpeg: `components` bytes a pixel in `space` (RGB or CMYK), stored as
// `stored` (RGB as YCbCr, CMYK as CMYK or YCCK), with an Adobe marker or not, and a scan script.
struct JpegLayout {
  int components = 3;
  J_COLOR_SPACE space = JCS_RGB, stored = JCS_YCbCr;
  bool adobe = true;
  std::vector<jpeg_scan_info> scans;  // empty: baseline
  bool simple_progression = false;
};

void write_raw_jpeg(const std::string& path, int32_t w, int32_t h, const std::vector<uint8_t>& px,
                    const JpegLayout& layout) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = layout.components;
  c.in_color_space = layout.space;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, layout.stored);
  jpeg_set_quality(&c, 100, TRUE);
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  }
  c.write_Adobe_marker = layout.adobe ? TRUE : FALSE;
  if (layout.simple_progression) jpeg_simple_progression(&c);
  if (!layout.scans.empty()) {
    c.scan_info = layout.scans.data();
    c.num_scans = int(layout.scans.size());
  }
  jpeg_start_compress(&c, TRUE);
  for (int32_t y = 0; y < h; ++y) {
    JSAMPROW row = const_cast<uint8_t*>(&px[size_t(y) * size_t(w) * size_t(layout.components)]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// A scan script that sends every coefficient of every component on its own, one bit at a time:
// 3 x (11 + 63 x 11) = 2112 scans, each nearly empty, each a pass over the whole picture.
std::vector<jpeg_scan_info> bit_by_bit_scans() {
  std::vector<jpeg_scan_info> scans;
  for (int comp = 0; comp < 3; ++comp) {
    for (int band = 0; band < 64; ++band) {
      for (int bit = 10; bit >= 0; --bit) {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = comp;
        s.Ss = s.Se = band;
        s.Ah = bit == 10 ? 0 : bit + 1;
        s.Al = bit;
        scans.push_back(s);
      }
    }
  }
  return scans;
}

// Files that must be refused, each with the cause said first: decoding bombs, files cut short
// or damaged, and an animated PNG (whose first frame alone would lose the others).
TEST(ImageFiles, HostileFilesAreRefusedWithTheirCause) {
  TempDir dir;
  const Image img = random_image(64, 48, 8, 0xFF000000u);
  std::vector<uint8_t> rgb(64 * 48 * 3);
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    for (size_t k = 0; k < 3; ++k) rgb[3 * i + k] = uint8_t(img.pixels[i] >> (16 - 8 * k));
  }
  write_raw_jpeg(dir / "bomb.jpg", 64, 48, rgb, {.scans = bit_by_bit_scans()});
  write_raw_jpeg(dir / "progressive.jpg", 64, 48, rgb, {.scans = {}, .simple_progression = true});
  // One uncompressed strip whose offset (a StripOffsets entry of one LONG) points past the end.
  write_raw_tiff(dir / "strip.tif", 16, 16, PHOTOMETRIC_RGB, 3, 8, 0, rgb.data());
  std::string tiff = pfx::test::read_file(dir / "strip.tif");
  const size_t entry = tiff.find(std::string("\x11\x01\x04\x00\x01\x00\x00\x00", 8));
  ASSERT_NE(entry, std::string::npos);
  tiff.replace(entry + 8, 4, "\xF0\xFF\xFF\x0F", 4);
  pfx::test::write_file(dir / "damaged.tif", tiff);
  uint8_t frames[8] = {0, 0, 0, 2, 0, 0, 0, 0}, pixel = 7;
  png_unknown_chunk actl{{'a', 'c', 'T', 'L', 0}, frames, 8, PNG_HAVE_IHDR};
  write_raw_png(dir / "animated.png", 1, 1, PNG_COLOR_TYPE_GRAY, 8, &pixel, &actl);
  const int64_t pixels = 64 * 48;
#define kScans "too many scans: a progressive JPEG of 3072 pixels may have at most "
  const struct {
    const char* name;
    fxtool::ReadOptions options;
    const char* message;  // "": read
  } cases[] = {
      {"bomb.jpg", {}, kScans "1000,"},
      {"bomb.jpg", {.max_scans = 2112}, ""},
      {"bomb.jpg", {.max_scans = 5000, .max_scan_pixels = pixels * 2111}, kScans "2111,"},
      {"progressive.jpg", {.max_scans = 10}, ""},  // libjpeg's own progression: 10 scans
      {"progressive.jpg", {.max_scans = 9}, kScans "9,"},
      {"bomb.jpg", {.max_scan_pixels = pixels * 5}, kScans "12,"},  // the fewest ever allowed
      {"damaged.tif", {}, "damaged TIFF: "},
      {"animated.png", {}, "animated PNG: only still pictures are read"},
  };
#undef kScans
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.options.max_scans));
    Image out;
    const std::string err = fxtool::read_image(dir / c.name, out, c.options);
    if (c.message[0] == '\0') {
      EXPECT_EQ(err, "");
      EXPECT_EQ(out.width, 64);
    } else {
      EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;  // the cause first
      EXPECT_TRUE(out.pixels.empty());
    }
  }
}

// CMYK and YCCK JPEGs, in the plain form and the inverted one Adobe writes (with its marker),
// come out as a CMYK TIFF of the same inks does through libtiff's own conversion.
TEST(ImageFiles, CmykJpegsReadAsCmykTiffs) {
  TempDir dir;
  constexpr int32_t w = 64, h = 32;  // flat 16 x 16 blocks, which JPEG keeps exactly at 100
  std::vector<uint8_t> inks(size_t(w) * h * 4), inverted(inks.size());
  pfx::test::Rng rng(4);
  std::vector<uint8_t> block(4 * 8);
  for (uint8_t& b : block) b = uint8_t(rng.word());
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      for (int k = 0; k < 4; ++k) {
        const size_t i = (size_t(y) * w + size_t(x)) * 4 + size_t(k);
        inks[i] = block[size_t((y / 16) * 4 + x / 16) * 4 + size_t(k)];
        inverted[i] = uint8_t(255 - inks[i]);
      }
    }
  }
  write_raw_tiff(dir / "cmyk.tif", w, h, PHOTOMETRIC_SEPARATED, 4, 8, 0, inks.data());
  write_raw_jpeg(dir / "plain.jpg", w, h, inks, {4, JCS_CMYK, JCS_CMYK, false, {}, false});
  write_raw_jpeg(dir / "adobe.jpg", w, h, inverted, {4, JCS_CMYK, JCS_CMYK, true, {}, false});
  write_raw_jpeg(dir / "ycck.jpg", w, h, inverted, {4, JCS_CMYK, JCS_YCCK, true, {}, false});
  const Image tiff = read_back(dir / "cmyk.tif");
  ASSERT_EQ(tiff.pixels.size(), size_t(w) * h);
  for (const char* name : {"plain.jpg", "adobe.jpg", "ycck.jpg"}) {
    const Image jpeg = read_back(dir / name);
    ASSERT_EQ(jpeg.pixels.size(), tiff.pixels.size()) << name;
    int worst = 0;
    for (size_t i = 0; i < jpeg.pixels.size(); ++i) {
      for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(int(jpeg.pixels[i] >> shift & 255) -
                                         int(tiff.pixels[i] >> shift & 255)));
      }
    }
    // YCCK goes through YCbCr, which rounds: one step at most.
    EXPECT_LE(worst, name[0] == 'y' ? 1 : 0) << name;
  }
}

// 16-bit RGBA TIFF against the same samples as a 16-bit PNG: with plain alpha, the same pixels
// (every sample to its nearest 8-bit value); premultiplied, the same within what the file's
// precision allows. Strips and tiles alike. Alphas sweep every level, the small ones most.
TEST(ImageFiles, SixteenBitTiffAlphaAgreesWithSixteenBitPng) {
  TempDir dir;
  constexpr int32_t w = 256, h = 80;
  std::vector<uint16_t> plain(size_t(w) * h * 4), premultiplied(plain.size());
  pfx::test::Rng rng(9);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    // Rows 0..15: alpha 0..4095; the rest: any alpha.
    const uint32_t a = i < 16 * w ? uint32_t(i) : uint32_t(rng.word() >> 16);
    for (size_t k = 0; k < 3; ++k) {
      plain[4 * i + k] = uint16_t(rng.word() >> 16);
      premultiplied[4 * i + k] = uint16_t((plain[4 * i + k] * a + 32767) / 65535);
    }
    plain[4 * i + 3] = premultiplied[4 * i + 3] = uint16_t(a);
  }
  write_raw_png(dir / "a.png", w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16, plain.data());
  const Image png = read_back(dir / "a.png");
  for (bool tiled : {false, true}) {
    write_raw_tiff(dir / "plain.tif", w, h, PHOTOMETRIC_RGB, 4, 16, EXTRASAMPLE_UNASSALPHA,
                   plain.data(), tiled);
    write_raw_tiff(dir / "pre.tif", w, h, PHOTOMETRIC_RGB, 4, 16, EXTRASAMPLE_ASSOCALPHA,
                   premultiplied.data(), tiled);
    EXPECT_EQ(read_back(dir / "plain.tif").pixels, png.pixels) << tiled;
    const Image pre = read_back(dir / "pre.tif");
    ASSERT_EQ(pre.pixels.size(), png.pixels.size());
    for (size_t i = 0; i < png.pixels.size(); ++i) {
      const uint32_t a = plain[4 * i + 3];
      ASSERT_EQ(pre.pixels[i] >> 24, png.pixels[i] >> 24) << i;
      if (a == 0) continue;
      // Premultiplying rounded each colour to within 1/2 of a 16-bit step of alpha's scale.
      const int allowed = 1 + int(128 / a);
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = int(pre.pixels[i] >> shift & 255) - int(png.pixels[i] >> shift & 255);
        ASSERT_LE(std::abs(d), allowed)
            << "pixel " << i << " alpha " << a << (tiled ? " tiled" : "");
      }
    }
  }
  // Every 16-bit level to its nearest 8-bit one, in both readers.
  std::vector<uint16_t> levels(size_t(65536) * 4);
  for (uint32_t v = 0; v < 65536; ++v) {
    for (size_t k = 0; k < 4; ++k) levels[4 * v + k] = uint16_t(k == 3 ? 65535 - v : v);
  }
  write_raw_png(dir / "levels.png", 256, 256, PNG_COLOR_TYPE_RGB_ALPHA, 16, levels.data());
  write_raw_tiff(dir / "levels.tif", 256, 256, PHOTOMETRIC_RGB, 4, 16, EXTRASAMPLE_UNASSALPHA,
                 levels.data());
  const Image from_png = read_back(dir / "levels.png");
  EXPECT_EQ(read_back(dir / "levels.tif").pixels, from_png.pixels);
  for (uint32_t v = 0; v < 65536; ++v) {
    const auto nearest = [](uint32_t x) { return uint32_t(std::lround(x * 255.0 / 65535.0)); };
    ASSERT_EQ(from_png.pixels[v], nearest(65535 - v) << 24 | nearest(v) * 0x010101u) << v;
  }
}

// JPEG has no alpha: translucent pixels are blended over the background, so the colour hidden
// under transparent ones never shows. Lossy WebP keeps the alpha, and the colour where it shows.
TEST(ImageFiles, AlphaGoingToJpegIsBlendedOverTheBackground) {
  TempDir dir;
  Image img;
  img.resize(48, 32);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 48; ++x) img.at(x, y) = uint32_t(x / 16 * 0x7F) << 24 | 0xFF0000u;
  }
  for (const auto& [name, background] :
       {std::pair{"a.jpg", 0xFFFFFFu}, {"b.jpg", 0x204080u}, {"a.webp", 0u}}) {
    const bool webp = name[2] == 'w';
    ASSERT_EQ(
        fxtool::write_image(
            dir / name, img,
            {.quality = 100, .subsampling = fxtool::Subsampling::k444, .background = background}),
        "");
    const Image back = read_back(dir / name);
    for (int32_t x = 0; x < 48; ++x) {
      if (x % 16 < 4 || x % 16 > 11) continue;  // lossy formats ring between the alphas
      const uint32_t a = uint32_t(x / 16 * 0x7F), p = back.at(x, 16);
      EXPECT_EQ(p >> 24, webp ? a : 0xFFu) << name << " " << x;
      for (int shift = 0; shift < 24 && (!webp || a != 0); shift += 8) {
        const uint32_t c = 0xFF0000u >> shift & 255, b = background >> shift & 255;
        EXPECT_NEAR(double(p >> shift & 255), webp ? c : (c * a + b * (255 - a)) / 255.0, 3)
            << name << " " << x;
      }
    }
  }
}

// Metadata through every format and back: EXIF's own and GPS directories (to and from TIFF's
// custom directories, every value as stored, a tag libtiff does not know included), IPTC where
// the format has a place for it, the resolution, and only profiles of RGB pictures.
TEST(ImageFiles, MetadataComesBackFromEveryFormat) {
  TempDir dir;
  const auto entry = [](uint16_t tag, uint16_t type, uint32_t count, std::vector<uint32_t> words,
                        std::string text = {}) {
    fxtool::ExifEntry e{tag, type, count, std::move(text)};
    for (uint32_t w : words) {
      const uint32_t size = type == 3 ? 2 : 4;
      for (uint32_t b = 0; b < size; ++b) e.value += char(w >> (8 * b) & 0xFF);
    }
    return e;
  };
  fxtool::ExifDirectories dirs;
  dirs.ifd0 = {entry(274, 3, 1, {1})};
  dirs.exif = {entry(0x829A, 5, 1, {1, 250}), entry(0x829D, 5, 1, {28, 10}),
               entry(0x8827, 3, 1, {100}), entry(0x9003, 2, 20, {}, "2024:05:06 07:08:09\0"s),
               entry(0xC000, 4, 2, {7, 70000})};
  dirs.gps = {entry(1, 2, 2, {}, "N\0"s), entry(2, 5, 3, {51, 1, 30, 1, 1234, 100})};
  std::string icc(128, '\0');
  icc.replace(16, 4, "RGB ");
  const std::string iptc(
      "\x1C\x02\x19\x00\x06"
      "coffee",
      11);
  const fxtool::Metadata m{fxtool::make_exif(dirs),
                           icc,
                           "<x:xmpmeta/>",
                           iptc,
                           {300, 300, fxtool::Resolution::Unit::kInch}};
  const Image img = random_image(9, 7, 3, 0xFF000000u);
  for (const char* name : {"a.jpg", "a.png", "a.webp", "a.tif"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(fxtool::write_image(dir / name, img, {.metadata = &m}), "");
    fxtool::Metadata back;
    Image scratch;
    ASSERT_EQ(fxtool::read_image(dir / name, scratch, {.metadata = &back}), "");
    const fxtool::ExifDirectories got = fxtool::exif_directories(back.exif);
    const auto same = [](const std::vector<fxtool::ExifEntry>& a,
                         const std::vector<fxtool::ExifEntry>& b) {
      if (a.size() != b.size()) return false;
      for (const fxtool::ExifEntry& e : a) {
        if (std::none_of(b.begin(), b.end(), [&](const fxtool::ExifEntry& f) {
              return e.tag == f.tag && e.type == f.type && e.count == f.count && e.value == f.value;
            })) {
          return false;
        }
      }
      return true;
    };
    EXPECT_TRUE(same(got.exif, dirs.exif));
    EXPECT_TRUE(same(got.gps, dirs.gps));
    const bool png = name[2] == 'p', webp = name[2] == 'w';
    EXPECT_EQ(back.icc, png ? "" : icc);  // libpng checks a profile's tags: this one has none
    EXPECT_EQ(back.xmp, m.xmp);
    EXPECT_EQ(back.iptc, png || webp ? "" : iptc);
    EXPECT_EQ(back.resolution, webp ? fxtool::Resolution{} : m.resolution);
    // A grey or CMYK profile does not describe the RGB pixels written: the writers leave it
    // out, and so does preparing the metadata for an output.
    for (const char* space : {"GRAY", "CMYK"}) {
      fxtool::Metadata other = m, prepared;
      other.icc.replace(16, 4, space);
      fxtool::prepare_metadata(prepared = other, img, fxtool::Keep{});
      EXPECT_EQ(prepared.icc, "") << space;
      ASSERT_EQ(fxtool::write_image(dir / name, img, {.metadata = &other}), "");
      ASSERT_EQ(fxtool::read_image(dir / name, scratch, {.metadata = &back}), "");
      EXPECT_EQ(back.icc, "") << space;
    }
  }
}

// A 20 x 18 RGB picture in 16 x 16 uncompressed tiles, one plane per channel: a layout libtiff's
// RGBA reader reads only from a mapped file, so the reader must help it, from a file and from
// memory alike.
TEST(ImageLayouts, UncompressedTiffTilesInPlanesReadFromFilesAndFromMemory) {
  TempDir dir;
  constexpr int32_t kW = 20, kH = 18;
  Image want;
  want.resize(kW, kH);
  std::vector<uint8_t> planes(size_t(kW) * kH * 3);
  for (uint32_t i = 0; i < uint32_t(kW * kH); ++i) {
    const uint32_t x = i % kW, y = i / kW;
    want.pixels[i] = 0xFF000000u | (x * 13 & 0xFF) << 16 | (y * 29 & 0xFF) << 8 | (x ^ y);
    for (uint32_t k = 0; k < 3; ++k)
      planes[k * kW * kH + i] = uint8_t(want.pixels[i] >> (16 - 8 * k));
  }
  write_raw_tiff(dir / "tiled.tif", kW, kH, PHOTOMETRIC_RGB, 3, 8, 0, planes.data(), true, true);
  const std::string bytes = pfx::test::read_file(dir / "tiled.tif");
  Image from_memory;
  ASSERT_EQ(fxtool::decode_image(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                 from_memory),
            "");
  EXPECT_EQ(read_back(dir / "tiled.tif").pixels, want.pixels);
  EXPECT_EQ(from_memory.pixels, want.pixels);
}

// PNG chunks that declare more than the file holds (libpng allocates what they declare).
TEST(ImageLayouts, PngChunksLongerThanTheFileAreRefused) {
  TempDir dir;
  Image img;
  img.resize(3, 2);
  for (uint32_t& p : img.pixels) p = 0xFF336699u;
  ASSERT_EQ(fxtool::write_image(dir / "a.png", img), "");
  const std::string png = pfx::test::read_file(dir / "a.png");
  const size_t iend = png.size() - 12;
  // A text chunk before IEND declaring `length` bytes, of which the file holds 4 and a CRC.
  const auto with_text = [&](uint32_t length) {
    std::string head;
    for (int shift = 24; shift >= 0; shift -= 8) head += char(length >> shift);
    return png.substr(0, iend) + head + "tEXt" + std::string("a\0bc", 4) + "CRC!" +
           png.substr(iend);
  };
  // The file holds 28 bytes from the chunk's start: 12 around its data, 16 of data at most.
  const std::string ours = "truncated PNG: the file ends inside a chunk";
  const struct {
    uint32_t length;
    bool read, refused_first;
  } cases[] = {{4, true, false}, {16, false, false}, {17, false, true}, {0x7FFFFFF0u, false, true}};
  for (const auto& c : cases) {
    const std::string file = with_text(c.length);
    Image out;
    const std::string err =
        fxtool::decode_image(reinterpret_cast<const unsigned char*>(file.data()), file.size(), out);
    EXPECT_EQ(err.empty(), c.read) << c.length << ": " << err;
    EXPECT_EQ(err == ours, c.refused_first) << c.length << ": " << err;
  }
}

}  // namespace
