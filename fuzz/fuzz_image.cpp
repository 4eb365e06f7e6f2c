// Fuzz target: the tool's image files. The input is a file's bytes (PNG, JPEG, WebP, TIFF or
// anything else), read as the tool reads it, with its metadata and under a pixel limit small
// enough that a file declaring a huge picture is refused before anything is allocated for it.
//
// Checked for every input: a refusal leaves no pixels and no metadata; a picture read has the
// size it says and no more pixels than the limit, the same pixels with and without its metadata,
// and is refused one pixel below its own size; its EXIF orientation turns it upright and back;
// the EXIF reader and writer agree on the orientation and text tags. Then the picture is written
// again in a format picked by the input (each of the tool's five encodings, with or without its
// metadata, turned upright or not, as `photofx apply` does), and that file must read back: the
// same size, the same pixels where the encoding is lossless, and the metadata the format keeps.
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "tools/exif.h"
#include "tools/image.h"

namespace {

using fxtool::FileFormat;
using fxtool::Image;
using fxtool::Metadata;

// Pictures up to this many pixels are read; larger ones are refused from their headers.
constexpr int64_t kMaxPixels = 1 << 14;

// The bytes JPEG's APP1 marker holds after its "Exif\0\0" and XMP headers.
constexpr size_t kJpegExifMax = 65533 - 6, kJpegXmpMax = 65533 - 29;

uint64_t hash(const uint8_t* data, size_t size) {
  uint64_t h = 14695981039346656037u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211u;
  return h;
}

// A directory of our own for the files written back, removed at exit.
const std::string& scratch_dir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string d =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz_image.XXXXXX";
    FUZZ_CHECK(mkdtemp(d.data()) != nullptr);
    return d;
  }();
  return dir;
}

const char* const kExtensions[] = {"png", "tif", "webp", "jpg", "webp"};

void remove_scratch() {
  for (const char* ext : kExtensions) unlink((scratch_dir() + "/again." + ext).c_str());
  rmdir(scratch_dir().c_str());
}

// What EXIF says and what the block made from it says back.
void check_exif(std::string_view exif) {
  const int32_t orientation = fxtool::exif_orientation(exif);
  FUZZ_CHECK(orientation >= 0 && orientation <= 8);
  const fxtool::TextTags text = fxtool::exif_text_tags(exif);
  for (const auto& [tag, value] : text) {
    FUZZ_CHECK(!value.empty() && value.find('\0') == std::string::npos);
  }
  const std::string made = fxtool::make_exif(orientation, text);
  FUZZ_CHECK(fxtool::exif_orientation(made) == orientation);
  FUZZ_CHECK(fxtool::exif_text_tags(made) == text);
  std::string turned(exif);
  if (fxtool::set_exif_orientation(turned, 1)) {
    FUZZ_CHECK(orientation != 0 && fxtool::exif_orientation(turned) == 1);
    FUZZ_CHECK(turned.size() == exif.size() && fxtool::exif_text_tags(turned) == text);
  } else {
    FUZZ_CHECK(orientation == 0 && turned == exif);
  }
}

// Turning upright and back with the opposite turn gives the picture as stored.
void check_orientation(const Image& stored, int32_t orientation) {
  Image img = stored;
  fxtool::orient_upright(img, orientation);
  const bool turned = orientation >= 5 && orientation <= 8;
  FUZZ_CHECK(img.width == (turned ? stored.height : stored.width));
  FUZZ_CHECK(img.height == (turned ? stored.width : stored.height));
  FUZZ_CHECK(img.pixels.size() == stored.pixels.size());
  fxtool::orient_upright(img, orientation == 6 ? 8 : orientation == 8 ? 6 : orientation);
  FUZZ_CHECK(img.width == stored.width && img.height == stored.height);
  FUZZ_CHECK(img.pixels == stored.pixels);
}

// Orientation 0 (none) and 1 (as stored) say the same.
int32_t upright_or(int32_t orientation) { return orientation == 0 ? 1 : orientation; }

// The metadata a file of `format` gives back after `m` was written into it.
Metadata kept(FileFormat format, const Metadata& m) {
  Metadata k = m;
  switch (format) {
    case FileFormat::kPng:
      // eXIf holds a TIFF header's byte order first; iTXt's text ends at its first NUL.
      if (k.exif.size() < 2 || (k.exif.compare(0, 2, "II") != 0 && k.exif.compare(0, 2, "MM") != 0))
        k.exif.clear();
      k.xmp.resize(std::min(k.xmp.size(), k.xmp.find('\0')));
      break;
    case FileFormat::kJpeg:
      if (k.exif.size() > kJpegExifMax) k.exif.clear();
      if (k.xmp.size() > kJpegXmpMax) k.xmp.clear();
      break;
    case FileFormat::kWebp:
      if (k.exif.compare(0, 6, std::string("Exif\0\0", 6)) == 0) k.exif.erase(0, 6);
      break;
    case FileFormat::kTiff: {
      // The orientation and text tags, as tags of the file's own.
      const int32_t o = fxtool::exif_orientation(m.exif);
      const fxtool::TextTags text = fxtool::exif_text_tags(m.exif);
      k.exif = fxtool::make_exif(o > 1 || !text.empty() ? o : 0, text);
      break;
    }
    case FileFormat::kUnknown:
      break;
  }
  return k;
}

void write_back(const Image& stored, const Metadata& metadata, uint64_t h) {
  const size_t kind = h % 5;  // PNG, TIFF, lossless WebP, JPEG, lossy WebP
  const bool strip = (h >> 8) % 4 == 0, upright = (h >> 12) % 2 == 0;
  const std::string path = scratch_dir() + "/again." + kExtensions[kind];
  const FileFormat format = fxtool::format_of_name(path);
  Image img = stored;
  Metadata m = metadata;
  if (upright) {
    const int32_t o = fxtool::exif_orientation(m.exif);
    fxtool::orient_upright(img, o);
    if (o > 1) fxtool::set_exif_orientation(m.exif, 1);
  }
  const fxtool::WriteOptions options{.quality = static_cast<int>(1 + (h >> 16) % 100),
                                     .lossless = kind == 2,
                                     .metadata = strip ? nullptr : &m};
  FUZZ_CHECK(fxtool::write_image(path, img, options).empty());

  Image again;
  Metadata back;
  FUZZ_CHECK(
      fxtool::read_image(path, again, {.max_pixels = kMaxPixels, .metadata = &back}).empty());
  FUZZ_CHECK(again.width == img.width && again.height == img.height);
  if (kind <= 2) FUZZ_CHECK(again.pixels == img.pixels);
  if (format == FileFormat::kJpeg) {
    for (uint32_t p : again.pixels) FUZZ_CHECK(p >> 24 == 0xFF);
  }
  if (strip) {
    FUZZ_CHECK(back.empty());
    return;
  }
  const Metadata want = kept(format, m);
  FUZZ_CHECK(back.exif == want.exif);
  FUZZ_CHECK(back.xmp == want.xmp);
  // libpng leaves out a profile it finds malformed, or one of another colour space.
  FUZZ_CHECK(back.icc == want.icc || (format == FileFormat::kPng && back.icc.empty()));
  FUZZ_CHECK(upright_or(fxtool::exif_orientation(back.exif)) ==
             upright_or(fxtool::exif_orientation(want.exif)));
}

// PNG chunks with their CRCs made right: a mutated EXIF, ICC or text chunk then reaches the
// reader rather than being dropped by libpng for its checksum.
std::string with_png_crcs(const uint8_t* data, size_t size) {
  std::string png(reinterpret_cast<const char*>(data), size);
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(png.data()) + at;
    const size_t length = size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3];
    if (length > png.size() - at - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, p + 4, static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch_dir();
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A TIFF file is laid out as an EXIF block is: its first directory's tags read either way.
  check_exif(std::string_view(reinterpret_cast<const char*>(data), size));

  // Most PNG inputs with their checksums right, some as they come.
  const uint64_t h = hash(data, size);
  std::string fixed;
  if (size > 8 && std::memcmp(data, "\x89PNG", 4) == 0 && h % 8 != 0) {
    fixed = with_png_crcs(data, size);
    data = reinterpret_cast<const uint8_t*>(fixed.data());
  }

  Image img;
  Metadata metadata;
  const std::string err =
      fxtool::decode_image(data, size, img, {.max_pixels = kMaxPixels, .metadata = &metadata});
  if (!err.empty()) {
    FUZZ_CHECK(img.width == 0 && img.height == 0 && img.pixels.empty() && metadata.empty());
    return 0;
  }
  const int64_t n = int64_t{img.width} * img.height;
  FUZZ_CHECK(img.width > 0 && img.height > 0 && n <= kMaxPixels);
  FUZZ_CHECK(img.pixels.size() == static_cast<size_t>(n));

  Image plain;
  FUZZ_CHECK(fxtool::decode_image(data, size, plain, {.max_pixels = n}).empty());
  FUZZ_CHECK(plain.width == img.width && plain.height == img.height && plain.pixels == img.pixels);
  Image refused;
  const std::string too_large = fxtool::decode_image(data, size, refused, {.max_pixels = n - 1});
  FUZZ_CHECK(too_large.rfind("image too large", 0) == 0 && refused.pixels.empty());

  check_exif(metadata.exif);
  check_orientation(img, fxtool::exif_orientation(metadata.exif));
  write_back(img, metadata, h);
  return 0;
}
