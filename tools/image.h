// Images as the command-line tool holds them, and their files: PNG, JPEG, WebP and TIFF through
// libpng, libjpeg, libwebp and libtiff, with the photograph's metadata (EXIF, ICC profile, XMP).
// Every function reports a failure as a one-line reason (empty string: success), so the caller
// can print it after the file name and carry on with the next file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/effects.h"
#include "catalog/pixels.h"

namespace fxtool {

using fxcat::kMaxPixels;
using fxcat::Pixels;

// Pixels as the library takes them: 0xAARRGGBB words, row after row, no gap between rows.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  Pixels pixels;

  // New pixels are left as they are: whoever resizes is about to write every one of them.
  void resize(int32_t w, int32_t h) {
    width = w;
    height = h;
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  }
  uint32_t& at(int32_t x, int32_t y) {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  uint32_t at(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  uint32_t* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * size_t(width); }
  const uint32_t* row(int32_t y) const {
    return pixels.data() + static_cast<size_t>(y) * size_t(width);
  }
};

// The print size: dots per inch or per centimetre, or only the pixels' aspect ratio (kNone).
struct Resolution {
  enum class Unit : uint8_t { kNone, kInch, kCentimetre };
  double x = 0, y = 0;  // 0: not known
  Unit unit = Unit::kNone;

  bool known() const { return x > 0 && y > 0; }
  bool operator==(const Resolution&) const = default;
};

// What a photograph carries besides its pixels, as the bytes of each block (empty: none). The
// EXIF block starts with its TIFF header ("II*\0" or "MM\0*"), whatever container it came in;
// the IPTC block is the IPTC-IIM records themselves (JPEG wraps them in a Photoshop resource).
struct Metadata {
  std::string exif, icc, xmp, iptc;
  Resolution resolution;

  bool empty() const { return exif.empty() && icc.empty() && xmp.empty() && iptc.empty(); }
};

enum class FileFormat { kUnknown, kPng, kJpeg, kWebp, kTiff };

// Output format chosen by the file name's extension (.png, .jpg, .jpeg, .webp, .tif, .tiff, any
// case).
FileFormat format_of_name(const std::string& path);

// Images above this many pixels are refused before they are decoded (see catalog/effects.h).
constexpr int64_t kDefaultMaxPixels = fxcat::kDefaultMaxPixels;

// A progressive JPEG is decoded scan by scan, each scan a pass over the whole picture: a small
// file with thousands of nearly empty scans would take minutes. Files with more scans than
// this, or more scans times pixels (but always 12 scans, whatever the size), are refused as
// soon as the scan that crosses the line is met: at 16 megapixels, after 125 scans and about
// half a second. Encoders write about 10 scans (libjpeg's progression) and at most a few dozen.
constexpr int64_t kDefaultMaxScans = 1000;
constexpr int64_t kDefaultMaxScanPixels = 2'000'000'000;
constexpr int64_t kMinScans = 12;

struct ReadOptions {
  int64_t max_pixels = kDefaultMaxPixels;
  Metadata* metadata = nullptr;  // filled when not null
  int64_t max_scans = kDefaultMaxScans;
  int64_t max_scan_pixels = kDefaultMaxScanPixels;
};

// Reads a PNG, JPEG, WebP or TIFF file, told apart by its first bytes, whatever its name. Grey,
// palette and 16-bit images come out as 8-bit ARGB; images without alpha come out opaque. The
// pixels are as stored: an EXIF orientation is reported in the metadata, not applied.
std::string read_image(const std::string& path, Image& out, const ReadOptions& options = {});

// The same from bytes in memory (the bundled sample photograph).
std::string decode_image(const unsigned char* data, size_t size, Image& out,
                         const ReadOptions& options = {});

// The same from a stream read to its end (standard input).
std::string read_image(FILE* stream, Image& out, const ReadOptions& options = {});

// JPEG's chroma subsampling: the colour planes at half width and height (4:2:0), half width
// (4:2:2) or full size (4:4:4).
enum class Subsampling { k420, k422, k444 };

struct WriteOptions {
  int quality = fxcat::kDefaultQuality;  // JPEG and lossy WebP, 1..100
  bool lossless = false;                 // WebP
  const Metadata* metadata = nullptr;
  Subsampling subsampling = Subsampling::k420;  // JPEG
  bool progressive = false;                     // JPEG
  // JPEG has no alpha: translucent pixels are blended over this colour (0xRRGGBB).
  uint32_t background = 0xFFFFFF;
  // false: an existing file is left alone and the write fails (the file is still written
  // under a temporary name first, and only linked into place when nothing is there).
  bool replace = true;
};

// Writes by the extension of `path`. PNG, lossless WebP and TIFF keep alpha (an image that is
// opaque everywhere is written without an alpha channel); JPEG has none and blends translucent
// pixels over the background; lossy WebP keeps it approximately. Metadata goes where the format has
// room for it. The file is written under a temporary name in the same directory and renamed into
// place only when it is complete, so a failure never leaves a half-written file behind or spoils an
// existing one.
std::string write_image(const std::string& path, const Image& image,
                        const WriteOptions& options = {});

// Writes to a stream (standard output) in `format`.
std::string write_image(FILE* stream, FileFormat format, const Image& image,
                        const WriteOptions& options = {});

// The message write_image gives when `replace` is false and the file exists.
constexpr const char* kExistsMessage = "exists already";

// Writes any bytes the same way (the gallery's index page).
std::string write_text(const std::string& path, const std::string& text);

// "libpng 1.6.39, libjpeg-turbo 2.1.5, ...": the codecs the tool was built with.
std::string codec_versions();

}  // namespace fxtool
