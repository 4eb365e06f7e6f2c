// Metadata from the input file to the edited picture's output.
#include "tools/metadata.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tools/codecs.h"
#include "tools/exif.h"

namespace fxtool {
namespace {

// The caller guarantees two bytes at at. Each char passes through uint8_t, so a byte such as 0x80
// is not sign-extended.
uint32_t be16(std::string_view s, size_t at) {
  return uint32_t{static_cast<uint8_t>(s[at])} << 8 | static_cast<uint8_t>(s[at + 1]);
}
uint32_t be32(std::string_view s, size_t at) { return be16(s, at) << 16 | be16(s, at + 2); }

// Appends the low bytes of v, most significant first: append_be(s, 0x0404, 2) adds 0x04 0x04.
void append_be(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i) & 0xFF);
}

constexpr uint32_t kIptcResource = 0x0404;

}  // namespace

// Starts from none, and each word adds its part. all turns everything on and none adds nothing, so
// "none,exif" keeps EXIF only. out is written only on success, and the empty word in "exif," is
// unknown.
std::string parse_keep(std::string_view list, Keep& out) {
  Keep keep = Keep::none();
  if (list.empty()) return std::string("--keep needs a list: ") + kKeepWords + ", all or none";
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    if (word == "all") {
      keep = Keep{};
    } else if (word == "none") {
    } else if (word == "exif") {
      keep.exif = true;
    } else if (word == "gps") {
      keep.gps = true;
    } else if (word == "thumbnail") {
      keep.thumbnail = true;
    } else if (word == "icc") {
      keep.icc = true;
    } else if (word == "xmp") {
      keep.xmp = true;
    } else if (word == "iptc") {
      keep.iptc = true;
    } else {
      return "--keep does not know '" + std::string(word) + "' (it takes " + kKeepWords +
             ", all or none, separated by commas)";
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  if ((keep.gps || keep.thumbnail) && !keep.exif) {
    return std::string("--keep ") + (keep.gps ? "gps" : "thumbnail") +
           " needs exif too: it is kept inside the EXIF block";
  }
  out = keep;
  return {};
}

// Orientation 1 or below leaves everything as read. Otherwise the pixels are turned first and the
// tag is then set to 1, so a viewer does not turn the picture again.
void auto_orient(Image& image, Metadata& metadata) {
  const int32_t orientation = exif_orientation(metadata.exif);
  if (orientation <= 1) return;
  orient_upright(image, orientation);
  set_exif_orientation(metadata.exif, 1);
  // A quarter turn swaps the print resolution, in EXIF's own copy too (WebP's only one).
  if (orientation >= 5) std::swap(metadata.resolution.x, metadata.resolution.y);
  if (orientation >= 5) swap_exif_resolution(metadata.exif);
}

// A profile shorter than its 128-byte header, an empty one included, is not RGB.
bool icc_is_rgb(std::string_view icc) { return icc.size() >= 128 && icc.substr(16, 4) == "RGB "; }

// The box is 160 x 120 for landscape and square pictures and 120 x 160 for portrait ones. For 400
// x 399, the fitted width gives th 160, which is too tall, so th = 120 and tw = (48000 + 199) /
// 399 = 120. A 50 x 30 picture stays 50 x 30.
Image thumbnail_of(const Image& image, uint32_t background) {
  const int64_t w = image.width, h = image.height;
  const bool landscape = w >= h;
  const int64_t box_w = landscape ? kThumbnailLong : kThumbnailShort;
  const int64_t box_h = landscape ? kThumbnailShort : kThumbnailLong;
  // The largest size of the picture's aspect within the box, never larger than the picture.
  int64_t tw = std::min(w, box_w), th = std::max<int64_t>(1, (h * tw + w / 2) / w);
  if (th > std::min(h, box_h)) {
    th = std::min(h, box_h);
    tw = std::max<int64_t>(1, (w * th + h / 2) / h);
  }
  Image thumb;
  thumb.resize(static_cast<int32_t>(tw), static_cast<int32_t>(th));
  std::vector<uint64_t> sums(static_cast<size_t>(tw) * 3);
  // Each source x maps to thumbnail column x * tw / w, and columns counts the source columns each
  // thumbnail column covers. Since tw never exceeds w and th never exceeds h, every block has at
  // least one pixel, so n is never zero.
  std::vector<int64_t> column(static_cast<size_t>(w)), columns(static_cast<size_t>(tw), 0);
  for (int64_t x = 0; x < w; ++x) ++columns[size_t(column[size_t(x)] = x * tw / w)];
  const uint32_t bg[3] = {background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF};
  for (int64_t ty = 0; ty < th; ++ty) {
    const int64_t y0 = ty * h / th, y1 = (ty + 1) * h / th;
    std::fill(sums.begin(), sums.end(), 0);
    for (int64_t y = y0; y < y1; ++y) {
      const uint32_t* row = image.row(static_cast<int32_t>(y));
      for (int64_t x = 0; x < w; ++x) {
        const uint32_t p = row[x], a = p >> 24;
        uint64_t* s = &sums[size_t(column[size_t(x)]) * 3];
        for (int c = 0; c < 3; ++c) {
          const uint32_t v = p >> (16 - 8 * c) & 0xFF;
          // Each pixel is blended over the background, with rounding, before averaging: alpha 0
          // contributes the background, alpha 255 the pixel itself.
          s[c] += (v * a + bg[c] * (255 - a) + 127) / 255;
        }
      }
    }
    uint32_t* out = thumb.row(static_cast<int32_t>(ty));
    for (int64_t tx = 0; tx < tw; ++tx) {
      const uint64_t n = uint64_t((y1 - y0) * columns[size_t(tx)]);
      uint32_t p = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        p |= static_cast<uint32_t>((sums[size_t(tx) * 3 + size_t(c)] + n / 2) / n) << (16 - 8 * c);
      }
      out[tx] = p;
    }
  }
  return thumb;
}

// Without EXIF, an orientation above 1 survives in a new block from make_exif; otherwise no EXIF
// remains. With EXIF kept, the thumbnail is set to a fresh JPEG of the result. It is set to an
// empty string when the thumbnail is not kept, the source had none, or encoding fails.
void prepare_metadata(Metadata& m, const Image& result, const Keep& keep, uint32_t background) {
  if (!keep.exif) {
    const int32_t orientation = exif_orientation(m.exif);
    m.exif = orientation > 1 ? make_exif(orientation, {}) : std::string();
  } else if (!m.exif.empty()) {
    if (!keep.gps) drop_exif_gps(m.exif);
    set_exif_dimensions(m.exif, static_cast<uint32_t>(result.width),
                        static_cast<uint32_t>(result.height));
    std::string jpeg;
    if (keep.thumbnail && !exif_thumbnail(m.exif).empty()) {
      // A thumbnail that cannot be made is left out rather than left stale.
      if (!codec::encode_thumbnail(thumbnail_of(result, background), jpeg).empty()) jpeg.clear();
    }
    set_exif_thumbnail(m.exif, jpeg);
  }
  if (!keep.icc || !icc_is_rgb(m.icc)) m.icc.clear();
  if (!keep.xmp) m.xmp.clear();
  if (!keep.iptc) m.iptc.clear();
}

// The walk stops at the first block lacking "8BIM" or 12 bytes. The data of every IPTC resource is
// appended in order. The name is padded to even: length 0 takes 2 bytes, length 3 takes 4.
std::string iptc_from_resources(std::string_view r) {
  // Each resource: "8BIM", its id, a name (a length byte, padded to an even size), the data's
  // size and the data (padded to an even size).
  std::string iptc;
  size_t at = 0;
  while (at + 12 <= r.size() && r.substr(at, 4) == "8BIM") {
    const uint32_t id = be16(r, at + 4);
    const size_t name = static_cast<uint8_t>(r[at + 6]);
    const size_t size_at = at + 6 + ((name + 2) & ~size_t{1});
    // A resource running past the end stops the walk and keeps what was gathered. r.size() - data
    // cannot wrap here, since size_at + 4 fits.
    if (size_at + 4 > r.size()) break;
    const size_t size = be32(r, size_at), data = size_at + 4;
    if (size > r.size() - data) break;
    if (id == kIptcResource) iptc.append(r.substr(data, size));
    at = data + ((size + 1) & ~size_t{1});
  }
  return iptc;
}

// Builds one resource: "8BIM", the IPTC id, a zero name length with its pad byte, the 32-bit size,
// then the data padded to even.
std::string resources_from_iptc(std::string_view iptc) {
  std::string r = "8BIM";
  append_be(r, kIptcResource, 2);
  append_be(r, 0, 2);  // an empty name, padded
  append_be(r, static_cast<uint32_t>(iptc.size()), 4);
  r.append(iptc);
  if (iptc.size() % 2 != 0) r += '\0';
  return r;
}

// The size is at bytes 3 and 4. A value such as 0x8004 means the next 4 bytes hold the size. More
// than 4 such bytes, a truncated record or a missing 0x1C ends the scan.
std::string_view iptc_records(std::string_view iptc) {
  // Each record: 0x1C, record and dataset numbers, a 2-byte size (or, with the top bit set, the
  // number of bytes of a longer size that follows) and the data.
  size_t at = 0;
  while (at + 5 <= iptc.size() && iptc[at] == 0x1C) {
    size_t size = be16(iptc, at + 3), data = at + 5;
    if (size & 0x8000) {
      const size_t n = size & 0x7FFF;
      if (n > 4 || data + n > iptc.size()) break;
      size = 0;
      for (size_t i = 0; i < n; ++i) size = size << 8 | static_cast<uint8_t>(iptc[data + i]);
      data += n;
    }
    if (size > iptc.size() - data) break;
    at = data + size;
  }
  return iptc.substr(0, at);
}

}  // namespace fxtool
