// Fuzz target: the tool's image files. The input is a file's bytes (PNG, JPEG, WebP, TIFF or
// anything else), read as the tool reads it, with its metadata and under a pixel limit small
// enough that a file declaring a huge picture is refused before anything is allocated for it.
//
// Checked for every input: a refusal leaves no pixels and no metadata; a picture read has the
// size it says and no more pixels than the limit, the same pixels with and without its metadata,
// and is refused one pixel below its own size; the EXIF reader and writer agree on the
// orientation and text tags. Then the picture is written again in a format picked by the input
// (each of the tool's five encodings, its metadata kept in part and brought up to date, turned
// upright or not, as `photofx apply` does), and that file must read back: the same size, the
// same pixels where the encoding is lossless, the orientation and text tags, nothing the writer
// was told to leave out; and what it gave back, written and read once more, comes back the same.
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
#include "tools/metadata.h"

namespace {

using fxtool::FileFormat;
using fxtool::Image;
using fxtool::Metadata;

// Pictures up to this many pixels are read; larger ones are refused from their headers.
constexpr int64_t kMaxPixels = 1 << 14;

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

const char* const kExtensions[] = {"png", "tif", "lossless.webp", "jpg", "webp"};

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
}

// Orientation 0 (none) and 1 (as stored) say the same.
int32_t upright_or(int32_t orientation) { return orientation == 0 ? 1 : orientation; }

// Writes `img` with `m` to `path` and reads it back.
void write_and_read(const std::string& path, const Image& img, const Metadata& m, uint64_t h,
                    Image& again, Metadata& back) {
  const fxtool::WriteOptions options{.quality = static_cast<int>(1 + (h >> 16) % 100),
                                     .lossless = path.ends_with("lossless.webp"),
                                     .metadata = &m};
  FUZZ_CHECK(fxtool::write_image(path, img, options).empty());
  FUZZ_CHECK(
      fxtool::read_image(path, again, {.max_pixels = kMaxPixels, .metadata = &back}).empty());
  FUZZ_CHECK(again.width == img.width && again.height == img.height);
}

// As `photofx apply` writes a picture it has read: turned upright or not, its metadata kept in
// part (picked by the input) and brought up to date, in one of the five encodings.
void write_back(const Image& stored, const Metadata& metadata, uint64_t h) {
  const size_t kind = h % 5;
  const std::string path = scratch_dir() + "/again." + kExtensions[kind];
  const FileFormat format = fxtool::format_of_name(path);
  fxtool::Keep keep;
  if ((h >> 8) % 4 == 0) keep = fxtool::Keep::none();
  if ((h >> 10) % 4 == 0) keep.gps = keep.thumbnail = keep.icc = keep.xmp = keep.iptc = false;
  Image img = stored;
  Metadata m = metadata;
  if ((h >> 12) % 2 == 0) fxtool::auto_orient(img, m);
  const int32_t orientation = upright_or(fxtool::exif_orientation(m.exif));
  const fxtool::TextTags text = fxtool::exif_text_tags(m.exif);
  fxtool::prepare_metadata(m, img, keep);

  Image again;
  Metadata back;
  write_and_read(path, img, m, h, again, back);
  const bool lossless = kind <= 2;
  if (lossless) FUZZ_CHECK(again.pixels == img.pixels);
  if (format == FileFormat::kJpeg) {
    for (uint32_t p : again.pixels) FUZZ_CHECK(p >> 24 == 0xFF);
  }
  // The orientation always stays (the picture would show on its side without it), the text
  // tags with EXIF, unless the block is more than a JPEG marker holds.
  if (m.exif.size() < 60000) {
    FUZZ_CHECK(upright_or(fxtool::exif_orientation(back.exif)) == orientation);
    if (keep.exif) FUZZ_CHECK(fxtool::exif_text_tags(back.exif) == text);
  }
  if (!keep.icc) FUZZ_CHECK(back.icc.empty());
  if (!keep.xmp) FUZZ_CHECK(back.xmp.empty());
  if (!keep.iptc) FUZZ_CHECK(back.iptc.empty());

  // What a file gave back, written again as it is, comes back the same.
  Image twice;
  Metadata same;
  write_and_read(path, again, back, h, twice, same);
  if (lossless) FUZZ_CHECK(twice.pixels == again.pixels);
  FUZZ_CHECK(same.exif == back.exif && same.icc == back.icc && same.xmp == back.xmp);
  FUZZ_CHECK(same.iptc == back.iptc && same.resolution == back.resolution);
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
  write_back(img, metadata, h);
  return 0;
}
