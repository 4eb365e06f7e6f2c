// Reading and editing EXIF blocks, and turning pixels upright. Every offset read from a block
// is checked against its size before it is used: the blocks come from untrusted files.
#include "tools/exif.h"

#include <algorithm>
#include <cstring>

namespace fxtool {
namespace {

constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5;
constexpr uint16_t kExifPointer = 0x8769, kGpsPointer = 0x8825, kInteropPointer = 0xA005;
constexpr uint16_t kWidthTag = 0x100, kHeightTag = 0x101;
constexpr uint16_t kPixelX = 0xA002, kPixelY = 0xA003;
constexpr uint16_t kThumbnailOffset = 0x201, kThumbnailLength = 0x202;
constexpr uint16_t kXResolution = 282, kYResolution = 283, kResolutionUnit = 296;
constexpr size_t kEntrySize = 12;
// More entries than any directory of a real file has; a count above it is damage.
constexpr uint16_t kMaxEntries = 1000;

struct Dir {
  size_t at = 0;  // offset of the entry count; 0: no directory
  uint16_t count = 0;
  explicit operator bool() const { return at != 0; }
  size_t entry(size_t i) const { return at + 2 + i * kEntrySize; }
  size_t next() const { return entry(count); }  // the next-directory offset
};

class Block {
 public:
  // False when `exif` does not start with a TIFF header.
  bool open(std::string_view exif) {
    d_ = exif;
    if (d_.size() < 8) return false;
    if (d_.substr(0, 4) == std::string_view("II*\0", 4)) {
      le_ = true;
    } else if (d_.substr(0, 4) == std::string_view("MM\0*", 4)) {
      le_ = false;
    } else {
      return false;
    }
    return true;
  }

  bool fits(uint64_t offset, uint64_t n) const {
    return offset <= d_.size() && n <= d_.size() - offset;
  }
  bool little_endian() const { return le_; }

  uint16_t u16(size_t at) const {
    const auto b0 = static_cast<uint8_t>(d_[at]), b1 = static_cast<uint8_t>(d_[at + 1]);
    return static_cast<uint16_t>(le_ ? b0 | b1 << 8 : b0 << 8 | b1);
  }
  uint32_t u32(size_t at) const {
    const uint32_t a = u16(at), b = u16(at + 2);
    return le_ ? a | b << 16 : a << 16 | b;
  }

  // The directory at `offset`, when its entries fit in the block (offsets below 8 would point
  // into the header).
  Dir dir(uint64_t offset) const {
    if (offset < 8 || !fits(offset, 2)) return {};
    const uint16_t count = u16(offset);
    if (count > kMaxEntries || !fits(offset + 2, uint64_t{count} * kEntrySize)) return {};
    return {static_cast<size_t>(offset), count};
  }
  Dir ifd0() const { return dir(u32(4)); }
  Dir ifd1() const {
    const Dir d0 = ifd0();
    return d0 && fits(d0.next(), 4) ? dir(u32(d0.next())) : Dir{};
  }
  // The directory an entry of `parent` points to.
  Dir sub(const Dir& parent, uint16_t tag) const {
    const size_t at = entry(parent, tag);
    if (at == 0 || (u16(at + 2) != kLong && u16(at + 2) != 13) || u32(at + 4) != 1) return {};
    return dir(u32(at + 8));
  }

  // The offset of `tag`'s entry in `d`, or 0 when there is none.
  size_t entry(const Dir& d, uint16_t tag) const {
    if (!d) return 0;
    for (size_t i = 0; i < d.count; ++i) {
      if (u16(d.entry(i)) == tag) return d.entry(i);
    }
    return 0;
  }

  // Where an entry's value lies and how long it is; false when it does not fit the block.
  bool value(size_t at, size_t& offset, size_t& size) const {
    const uint64_t n = uint64_t{u32(at + 4)} * exif_type_size(u16(at + 2));
    if (n == 0 && exif_type_size(u16(at + 2)) == 0) return false;
    offset = n <= 4 ? at + 8 : u32(at + 8);
    if (!fits(offset, n)) return false;
    size = static_cast<size_t>(n);
    return true;
  }

  // A number held by an entry of one SHORT or LONG, or of one RATIONAL (as a fraction).
  bool number(size_t at, double& out) const {
    if (at == 0 || u32(at + 4) != 1) return false;
    const uint16_t type = u16(at + 2);
    if (type == kShort) return out = u16(at + 8), true;
    if (type == kLong) return out = u32(at + 8), true;
    size_t offset = 0, size = 0;
    if (type != kRational || !value(at, offset, size)) return false;
    const uint32_t den = u32(offset + 4);
    if (den == 0) return false;
    out = static_cast<double>(u32(offset)) / den;
    return true;
  }

  // Every byte the directory and its values take: [start, end) ranges.
  void extent(const Dir& d, std::vector<std::pair<size_t, size_t>>& out) const {
    if (!d) return;
    out.emplace_back(d.at, std::min(d.next() + 4, d_.size()));
    for (size_t i = 0; i < d.count; ++i) {
      size_t offset = 0, size = 0;
      if (value(d.entry(i), offset, size) && size > 4) out.emplace_back(offset, offset + size);
    }
  }

  std::string_view bytes(size_t at, size_t n) const { return d_.substr(at, n); }

 private:
  std::string_view d_;
  bool le_ = true;
};

// Writes in the byte order of the block being edited.
class Writer {
 public:
  Writer(std::string& s, bool le) : s_(s), le_(le) {}
  void u16(size_t at, uint16_t v) {
    s_[at + (le_ ? 0 : 1)] = static_cast<char>(v & 0xFF);
    s_[at + (le_ ? 1 : 0)] = static_cast<char>(v >> 8);
  }
  void u32(size_t at, uint32_t v) {
    u16(at + (le_ ? 0 : 2), static_cast<uint16_t>(v & 0xFFFF));
    u16(at + (le_ ? 2 : 0), static_cast<uint16_t>(v >> 16));
  }
  void zero(size_t from, size_t to) {
    to = std::min(to, s_.size());
    if (from < to)
      std::fill(s_.begin() + static_cast<ptrdiff_t>(from), s_.begin() + static_cast<ptrdiff_t>(to),
                '\0');
  }

 private:
  std::string& s_;
  bool le_;
};

// Sets an entry of one SHORT or LONG to `v`, as a LONG when a SHORT cannot hold it.
void set_count(const Block& b, Writer& w, size_t at, uint32_t v) {
  if (at == 0 || b.u32(at + 4) != 1) return;
  const uint16_t type = b.u16(at + 2);
  if (type != kShort && type != kLong) return;
  if (type == kShort && v <= 0xFFFF) {
    w.u16(at + 8, static_cast<uint16_t>(v));
    w.u16(at + 10, 0);
    return;
  }
  w.u16(at + 2, kLong);
  w.u32(at + 8, v);
}

// Entries of a directory with their values in little-endian order.
std::vector<ExifEntry> entries_of(const Block& b, const Dir& d,
                                  std::initializer_list<uint16_t> skip) {
  std::vector<ExifEntry> out;
  if (!d) return out;
  for (size_t i = 0; i < d.count; ++i) {
    const size_t at = d.entry(i);
    ExifEntry e{b.u16(at), b.u16(at + 2), b.u32(at + 4), {}};
    size_t offset = 0, size = 0;
    if (std::find(skip.begin(), skip.end(), e.tag) != skip.end() || !b.value(at, offset, size)) {
      continue;
    }
    e.value.assign(b.bytes(offset, size));
    const uint32_t unit = e.type == kRational || e.type == 10 ? 4 : exif_type_size(e.type);
    if (!b.little_endian() && unit > 1) {
      for (size_t k = 0; k + unit <= e.value.size(); k += unit) {
        std::reverse(e.value.begin() + static_cast<ptrdiff_t>(k),
                     e.value.begin() + static_cast<ptrdiff_t>(k + unit));
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, static_cast<uint16_t>(v & 0xFFFF));
  put16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

// Appends a little-endian directory of `entries` (sorted here) with their values after it;
// returns its offset.
size_t append_dir(std::string& out, std::vector<ExifEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
  if (out.size() % 2 != 0) out += '\0';
  const size_t at = out.size();
  out.resize(at + 2 + entries.size() * kEntrySize + 4, '\0');
  put16(out, at, static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ExifEntry& e = entries[i];
    const size_t entry = at + 2 + i * kEntrySize;
    put16(out, entry, e.tag);
    put16(out, entry + 2, e.type);
    put32(out, entry + 4, e.count);
    if (e.value.size() <= 4) {
      std::memcpy(out.data() + entry + 8, e.value.data(), e.value.size());
    } else {
      if (out.size() % 2 != 0) out += '\0';  // values start on even offsets
      put32(out, entry + 8, static_cast<uint32_t>(out.size()));
      out += e.value;
    }
  }
  return at;  // the next-directory offset stays 0
}

ExifEntry long_entry(uint16_t tag, uint32_t v) {
  std::string bytes(4, '\0');
  put32(bytes, 0, v);
  return {tag, kLong, 1, bytes};
}

}  // namespace

uint32_t exif_type_size(uint16_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
      return 2;  // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;  // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12:
      return 8;  // RATIONAL, SRATIONAL, DOUBLE
    default:
      return 0;
  }
}

int32_t exif_orientation(std::string_view exif) {
  Block b;
  if (!b.open(exif)) return 0;
  const size_t at = b.entry(b.ifd0(), kOrientationTag);
  if (at == 0 || b.u16(at + 2) != kShort || b.u32(at + 4) != 1) return 0;
  const uint16_t v = b.u16(at + 8);
  return v >= 1 && v <= 8 ? v : 0;
}

bool set_exif_orientation(std::string& exif, int32_t orientation) {
  Block b;
  if (!b.open(exif) || exif_orientation(exif) == 0) return false;
  Writer(exif, b.little_endian())
      .u16(b.entry(b.ifd0(), kOrientationTag) + 8, static_cast<uint16_t>(orientation));
  return true;
}

bool swap_exif_resolution(std::string& exif) {
  Block b;
  if (!b.open(exif)) return false;
  const Dir d = b.ifd0();
  const size_t x = b.entry(d, kXResolution), y = b.entry(d, kYResolution);
  if (x == 0 || y == 0 || b.bytes(x + 2, 6) != b.bytes(y + 2, 6)) return false;
  // Same type and count: swapping the value fields (the values, or their offsets) swaps them.
  std::swap_ranges(exif.begin() + long(x) + 8, exif.begin() + long(x) + 12,
                   exif.begin() + long(y) + 8);
  return true;
}

TextTags exif_text_tags(std::string_view exif) {
  TextTags tags;
  Block b;
  if (!b.open(exif)) return tags;
  const Dir d = b.ifd0();
  for (uint16_t tag : kTextTags) {
    const size_t at = b.entry(d, tag);
    size_t offset = 0, size = 0;
    if (at == 0 || b.u16(at + 2) != kAscii || !b.value(at, offset, size) || size == 0) continue;
    std::string_view text = b.bytes(offset, size);
    text = text.substr(0, text.find('\0'));  // the count includes the terminator
    if (!text.empty()) tags.emplace_back(tag, std::string(text));
  }
  return tags;
}

Resolution exif_resolution(std::string_view exif) {
  Resolution r;
  Block b;
  if (!b.open(exif)) return r;
  const Dir d = b.ifd0();
  double x = 0, y = 0, unit = 2;  // inches unless said otherwise
  if (!b.number(b.entry(d, kXResolution), x) || !b.number(b.entry(d, kYResolution), y) || x <= 0 ||
      y <= 0) {
    return r;
  }
  b.number(b.entry(d, kResolutionUnit), unit);
  r.x = x;
  r.y = y;
  r.unit = unit == 3   ? Resolution::Unit::kCentimetre
           : unit == 1 ? Resolution::Unit::kNone
                       : Resolution::Unit::kInch;
  return r;
}

ExifDirectories exif_directories(std::string_view exif) {
  ExifDirectories dirs;
  Block b;
  if (!b.open(exif)) return dirs;
  const Dir d0 = b.ifd0();
  dirs.ifd0 = entries_of(b, d0, {kExifPointer, kGpsPointer});
  dirs.exif = entries_of(b, b.sub(d0, kExifPointer), {kInteropPointer});
  dirs.gps = entries_of(b, b.sub(d0, kGpsPointer), {});
  return dirs;
}

std::string make_exif(const ExifDirectories& dirs) {
  if (dirs.ifd0.empty() && dirs.exif.empty() && dirs.gps.empty()) return {};
  std::string out(8, '\0');
  std::memcpy(out.data(), "II*\0", 4);
  std::vector<ExifEntry> ifd0 = dirs.ifd0;
  if (!dirs.exif.empty()) {
    ifd0.push_back(long_entry(kExifPointer, static_cast<uint32_t>(append_dir(out, dirs.exif))));
  }
  if (!dirs.gps.empty()) {
    ifd0.push_back(long_entry(kGpsPointer, static_cast<uint32_t>(append_dir(out, dirs.gps))));
  }
  put32(out, 4, static_cast<uint32_t>(append_dir(out, std::move(ifd0))));
  return out;
}

std::string make_exif(int32_t orientation, const TextTags& text) {
  ExifDirectories dirs;
  if (orientation >= 1 && orientation <= 8) {
    std::string v(2, '\0');
    put16(v, 0, static_cast<uint16_t>(orientation));
    dirs.ifd0.push_back({kOrientationTag, kShort, 1, v});
  }
  for (const auto& [tag, value] : text) {
    if (!value.empty()) {
      dirs.ifd0.push_back({tag, kAscii, static_cast<uint32_t>(value.size() + 1), value + '\0'});
    }
  }
  return make_exif(dirs);
}

bool set_exif_dimensions(std::string& exif, uint32_t width, uint32_t height) {
  Block b;
  if (!b.open(exif)) return false;
  const Dir d0 = b.ifd0();
  if (!d0) return false;
  Writer w(exif, b.little_endian());
  const Dir e = b.sub(d0, kExifPointer);
  set_count(b, w, b.entry(e, kPixelX), width);
  set_count(b, w, b.entry(e, kPixelY), height);
  set_count(b, w, b.entry(d0, kWidthTag), width);
  set_count(b, w, b.entry(d0, kHeightTag), height);
  return true;
}

bool exif_has_gps(std::string_view exif) {
  Block b;
  return b.open(exif) && b.entry(b.ifd0(), kGpsPointer) != 0;
}

std::string_view exif_thumbnail(std::string_view exif) {
  Block b;
  if (!b.open(exif)) return {};
  const Dir d1 = b.ifd1();
  const size_t offset = b.entry(d1, kThumbnailOffset), length = b.entry(d1, kThumbnailLength);
  if (offset == 0 || length == 0) return {};
  const uint32_t at = b.u32(offset + 8), n = b.u32(length + 8);
  if (n == 0 || !b.fits(at, n)) return {};
  return b.bytes(at, n);
}

void drop_exif_gps(std::string& exif) {
  Block b;
  if (!b.open(exif)) return;
  const Dir d0 = b.ifd0();
  const size_t at = b.entry(d0, kGpsPointer);
  if (at == 0) return;
  Writer w(exif, b.little_endian());
  std::vector<std::pair<size_t, size_t>> gps;
  b.extent(b.sub(d0, kGpsPointer), gps);
  for (const auto& [from, to] : gps) w.zero(from, to);
  // The entries after it, and the next-directory offset, move up by one entry.
  const size_t end = std::min(d0.next() + 4, exif.size());
  std::memmove(exif.data() + at, exif.data() + at + kEntrySize, end - at - kEntrySize);
  w.zero(end - kEntrySize, end);
  w.u16(d0.at, static_cast<uint16_t>(d0.count - 1));
}

void set_exif_thumbnail(std::string& exif, std::string_view jpeg) {
  Block b;
  if (!b.open(exif)) return;
  const Dir d0 = b.ifd0();
  if (!d0 || !b.fits(d0.next(), 4)) return;
  const bool le = b.little_endian();
  // Where the block's other directories and values lie.
  std::vector<std::pair<size_t, size_t>> used{{0, 8}};
  b.extent(d0, used);
  const Dir e = b.sub(d0, kExifPointer);
  b.extent(e, used);
  b.extent(b.sub(e, kInteropPointer), used);
  b.extent(b.sub(d0, kGpsPointer), used);
  // In a malformed block IFD0's link to IFD1 may lie inside another value: the block is left
  // as it is rather than have that value overwritten.
  const size_t link = d0.next();
  for (size_t i = 0; i < used.size(); ++i) {
    if (i != 1 && used[i].first < link + 4 && link < used[i].second) return;  // 1: IFD0 itself
  }
  if (const Dir d1 = b.ifd1()) {
    size_t used_end = 0;
    for (const auto& r : used) used_end = std::max(used_end, r.second);
    const std::string_view old = exif_thumbnail(exif);
    const size_t old_at = old.empty() ? exif.size() : size_t(old.data() - exif.data());
    if (d1.at >= used_end && old_at >= used_end) {
      exif.resize(used_end);
    } else {
      // Only bytes nothing else uses: in a malformed block IFD1 or the thumbnail may overlap
      // the other directories' values, which must stay as they are.
      std::sort(used.begin(), used.end());
      Writer w(exif, le);
      const auto zero_unused = [&](size_t from, size_t to) {
        for (const auto& [in_use, end] : used) {
          if (in_use >= to) break;
          if (end <= from) continue;
          if (in_use > from) w.zero(from, in_use);
          from = std::max(from, end);
        }
        if (from < to) w.zero(from, to);
      };
      std::vector<std::pair<size_t, size_t>> thumb;
      b.extent(d1, thumb);
      for (const auto& [from, to] : thumb) zero_unused(from, to);
      zero_unused(old_at, old_at + old.size());
    }
  }
  Writer(exif, le).u32(d0.next(), 0);
  if (jpeg.empty()) return;
  // IFD1: compression JPEG, 72 dots per inch, where the thumbnail is and how long.
  constexpr size_t kCount = 6;
  if (exif.size() % 2 != 0) exif += '\0';
  const size_t at = exif.size(), rational = at + 2 + kCount * kEntrySize + 4;
  const size_t data = rational + 8;
  if (data + jpeg.size() > UINT32_MAX) return;
  exif.resize(data, '\0');
  Writer w(exif, le);
  w.u16(at, kCount);
  const struct {
    uint16_t tag, type;
    uint32_t value;
  } entries[kCount] = {{0x103, kShort, 6},
                       {kXResolution, kRational, uint32_t(rational)},
                       {kYResolution, kRational, uint32_t(rational)},
                       {kResolutionUnit, kShort, 2},
                       {kThumbnailOffset, kLong, uint32_t(data)},
                       {kThumbnailLength, kLong, uint32_t(jpeg.size())}};
  for (size_t i = 0; i < kCount; ++i) {
    const size_t e = at + 2 + i * kEntrySize;
    w.u16(e, entries[i].tag);
    w.u16(e + 2, entries[i].type);
    w.u32(e + 4, 1);
    if (entries[i].type == kShort) {
      w.u16(e + 8, static_cast<uint16_t>(entries[i].value));
    } else {
      w.u32(e + 8, entries[i].value);
    }
  }
  w.u32(rational, 72);
  w.u32(rational + 4, 1);
  exif.append(jpeg);
  Writer(exif, le).u32(d0.next(), static_cast<uint32_t>(at));
}

void orient_upright(Image& image, int32_t orientation) {
  const int32_t w = image.width, h = image.height;
  if (orientation < 2 || orientation > 8 || w <= 0 || h <= 0) return;
  if (orientation <= 4) {
    // Flips: in place, a row (2), the whole picture (3) or the order of the rows (4).
    if (orientation == 3) {
      std::reverse(image.pixels.begin(), image.pixels.end());
    } else if (orientation == 2) {
      for (int32_t y = 0; y < h; ++y) std::reverse(image.row(y), image.row(y) + w);
    } else {
      for (int32_t y = 0; y < h / 2; ++y)
        std::swap_ranges(image.row(y), image.row(y) + w, image.row(h - 1 - y));
    }
    return;
  }
  // Rotations and diagonal mirrors: the upright picture is h wide and w high, and its pixel
  // (x, y) is the stored one at (sx, sy) below. Done in tiles, so that the columns read from
  // the stored picture stay in the cache.
  Image upright;
  upright.resize(h, w);
  constexpr int32_t kTile = 64;
  for (int32_t y0 = 0; y0 < w; y0 += kTile) {
    for (int32_t x0 = 0; x0 < h; x0 += kTile) {
      for (int32_t y = y0; y < std::min(w, y0 + kTile); ++y) {
        uint32_t* out = upright.row(y);
        for (int32_t x = x0; x < std::min(h, x0 + kTile); ++x) {
          int32_t sx = y, sy = x;                // 5: mirrored across the main diagonal
          if (orientation == 6) sy = h - 1 - x;  // turned 90 degrees clockwise to view
          if (orientation == 7) sx = w - 1 - y, sy = h - 1 - x;
          if (orientation == 8) sx = w - 1 - y;  // turned 90 degrees anticlockwise to view
          out[x] = image.at(sx, sy);
        }
      }
    }
  }
  image = std::move(upright);
}

}  // namespace fxtool
