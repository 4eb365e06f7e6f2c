// TIFF files through libtiff. RGB, RGBA, grey and grey with alpha of 8 or 16 bits a sample, in
// strips or tiles, are read into the pixel buffer by the loops below; every other layout
// libtiff knows (palettes, YCbCr, CMYK, ...) goes through its RGBA reader. Written: 8-bit RGB,
// or RGBA with unassociated alpha when the picture has any, deflate-compressed with the
// horizontal predictor.
//
// Metadata: the ICC profile, XMP, IPTC and the resolution have tags of their own. Of EXIF, the
// orientation and the picture's text tags (tools/exif.h) are the first directory's own tags,
// and EXIF's own directory and the GPS directory are directories of the file, which libtiff
// writes as custom directories; they are read back from the file's bytes, so that every value
// comes back exactly as stored. TIFF keeps no EXIF thumbnail (a second picture in a TIFF file is
// a page).
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/codecs.h"
#include "tools/exif.h"
#include "tools/metadata.h"

namespace fxtool::codec {
namespace {

// libtiff's I/O through a stdio stream the caller owns (a file, or bytes in memory), and, when
// asked for, the whole stream read into memory as the file's map.
struct Stream {
  FILE* file;
  std::vector<uint8_t> bytes;  // empty: not mapped
};
FILE* file_of(thandle_t h) { return static_cast<Stream*>(h)->file; }

tmsize_t stream_read(thandle_t h, void* buf, tmsize_t n) {
  return static_cast<tmsize_t>(std::fread(buf, 1, static_cast<size_t>(n), file_of(h)));
}
tmsize_t stream_write(thandle_t h, void* buf, tmsize_t n) {
  return static_cast<tmsize_t>(std::fwrite(buf, 1, static_cast<size_t>(n), file_of(h)));
}
toff_t stream_seek(thandle_t h, toff_t offset, int whence) {
  FILE* f = file_of(h);
  if (fseeko(f, static_cast<off_t>(offset), whence) != 0) return static_cast<toff_t>(-1);
  return static_cast<toff_t>(ftello(f));
}
int stream_close(thandle_t) { return 0; }
toff_t stream_size(thandle_t h) {
  FILE* f = file_of(h);
  const off_t here = ftello(f);
  fseeko(f, 0, SEEK_END);
  const off_t end = ftello(f);
  fseeko(f, here, SEEK_SET);
  return static_cast<toff_t>(end);
}
int stream_map(thandle_t h, void** base, toff_t* size) {
  Stream& s = *static_cast<Stream*>(h);
  if (s.bytes.empty()) return 0;
  *base = s.bytes.data();
  *size = s.bytes.size();
  return 1;
}
void no_unmap(thandle_t, void*, toff_t) {}

// The whole stream, when it holds at most `limit` bytes (empty otherwise), leaving it at its
// start, where libtiff reads the header.
std::vector<uint8_t> read_whole(FILE* f, uint64_t limit) {
  std::vector<uint8_t> bytes;
  const off_t size = fseeko(f, 0, SEEK_END) == 0 ? ftello(f) : -1;
  if (fseeko(f, 0, SEEK_SET) != 0 || size <= 0 || static_cast<uint64_t>(size) > limit) {
    return bytes;
  }
  bytes.resize(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  fseeko(f, 0, SEEK_SET);
  return bytes;
}

// The last error libtiff reports for this file, kept per file (batches run in threads): the
// call that failed reports last, after any complaint it could get over.
int keep_error(TIFF*, void* user, const char*, const char* format, va_list args) {
  char buf[200];
  std::vsnprintf(buf, sizeof buf, format, args);
  *static_cast<std::string*>(user) = buf;
  return 1;
}
int ignore_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

class Tiff {
 public:
  // map_limit: a stream of at most this many bytes is read into memory and mapped.
  Tiff(FILE* file, const char* mode, uint64_t map_limit = 0) : stream_{file, {}} {
    if (map_limit > 0) stream_.bytes = read_whole(file, map_limit);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options, keep_error, &reason);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignore_warning, nullptr);
    tif = TIFFClientOpenExt("image", mode, &stream_, stream_read, stream_write, stream_seek,
                            stream_close, stream_size, stream_map, no_unmap, options);
    TIFFOpenOptionsFree(options);
  }
  ~Tiff() {
    if (tif != nullptr) TIFFClose(tif);
  }
  Tiff(const Tiff&) = delete;
  Tiff& operator=(const Tiff&) = delete;

  TIFF* tif = nullptr;
  std::string reason;

 private:
  Stream stream_;
};

std::string failed(const char* what, const Tiff& t) {
  return std::string(what) + (t.reason.empty() ? "the file is damaged or truncated" : t.reason);
}

constexpr const char* kDamaged = "damaged TIFF: ";
constexpr const char* kCannotEncode = "cannot encode TIFF: ";

// RGBA rows as libtiff's RGBA reader gives them (associated alpha) back to plain alpha.
void unassociate(Image& image) {
  for (uint32_t& p : image.pixels) {
    const uint32_t a = p >> 24;
    if (a == 0xFF || a == 0) continue;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t c = std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a);
      out |= c << shift;
    }
    p = out;
  }
}

// A sample of 8 or 16 bits scaled to 8: v 255 / 65535 rounded, as the PNG reader does.
inline uint32_t to8(uint32_t v, bool sixteen) { return sixteen ? (v * 255 + 32767) / 65535 : v; }

// One row of contiguous samples into pixel words. Associated (premultiplied) colours are made
// plain at the file's precision, c 255 / a rounded, then the alpha is scaled: so 8 and 16 bits
// and plain alpha agree with the PNG reader wherever the file's precision allows.
template <typename T>
void convert_row(const T* s, uint32_t* dst, size_t n, uint16_t samples, bool alpha,
                 bool associated) {
  constexpr bool kSixteen = sizeof(T) == 2;
  constexpr uint32_t kMax = kSixteen ? 65535 : 255;
  const uint16_t colours = alpha ? samples - 1 : samples;
  for (size_t x = 0; x < n; ++x, s += samples) {
    const uint32_t a = alpha ? s[colours] : kMax;
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = s[colours == 1 ? 0 : k];
      c[k] = !associated || a == kMax ? to8(v, kSixteen)
             : a == 0                 ? 0
                                      : std::min<uint32_t>(255, (v * 255 + a / 2) / a);
    }
    dst[x] = to8(a, kSixteen) << 24 | c[0] << 16 | c[1] << 8 | c[2];
  }
}

struct Layout {
  uint16_t bits = 8, samples = 0;
  bool alpha = false, associated = false;
};

void convert(const uint8_t* s, uint32_t* dst, size_t n, const Layout& l) {
  if (l.bits == 16) {
    convert_row(reinterpret_cast<const uint16_t*>(s), dst, n, l.samples, l.alpha, l.associated);
  } else if (l.samples == 3) {
    rgb_to_words(s, dst, n);
  } else if (l.samples == 4 && l.alpha && !l.associated) {
    rgba_to_words(s, dst, n);
  } else {
    convert_row(s, dst, n, l.samples, l.alpha, l.associated);
  }
}

// Bytes of tile buffers above which a file is taken for damaged.
constexpr uint64_t kMaxTileBytes = uint64_t{1} << 28;

std::string read_rows(TIFF* tif, Image& out, const Layout& l) {
  const size_t n = static_cast<size_t>(out.width);
  const size_t pixel = size_t(l.samples) * l.bits / 8;
  if (!TIFFIsTiled(tif)) {
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
    if (row.size() < n * pixel) return "unexpected row size";
    for (int32_t y = 0; y < out.height; ++y) {
      if (TIFFReadScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) return "bad row";
      convert(row.data(), out.row(y), n, l);
    }
    return {};
  }
  uint32_t tw = 0, th = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
  const uint64_t tile = uint64_t{tw} * th * pixel;
  if (tw == 0 || th == 0 || tile > kMaxTileBytes || uint64_t(TIFFTileSize64(tif)) != tile ||
      uint64_t{th} * n * pixel > kMaxTileBytes) {
    return "unexpected tile size";
  }
  // A band of tiles across the picture, then its rows.
  std::vector<uint8_t> buf(static_cast<size_t>(tile)), band(size_t(th) * n * pixel);
  for (uint32_t y0 = 0; y0 < uint32_t(out.height); y0 += th) {
    for (uint32_t x0 = 0; x0 < n; x0 += tw) {
      if (TIFFReadTile(tif, buf.data(), x0, y0, 0, 0) < 0) return "bad tile";
      const size_t w = std::min<size_t>(tw, n - x0);
      for (uint32_t r = 0; r < th; ++r) {
        std::memcpy(&band[(r * n + x0) * pixel], &buf[size_t(r) * tw * pixel], w * pixel);
      }
    }
    for (uint32_t r = 0; r < th && y0 + r < uint32_t(out.height); ++r) {
      convert(&band[r * n * pixel], out.row(int32_t(y0 + r)), n, l);
    }
  }
  return {};
}

// ---- A directory read from the file's bytes ----------------------------------------------------

// Values longer than this are left out (no EXIF value is nearly as long; maker notes are some
// tens of kilobytes).
constexpr uint32_t kMaxValueBytes = 1 << 20;
constexpr uint16_t kMaxEntries = 1000;

// The entries of the directory at `offset` of a classic TIFF file; only `only` when it is not
// 0. Values come in this machine's byte order, or as stored when `raw`.
std::vector<ExifEntry> read_directory(TIFF* tif, FILE* file, uint64_t offset, uint16_t only = 0,
                                      bool raw = false) {
  std::vector<ExifEntry> entries;
  const bool swap = TIFFIsByteSwapped(tif) != 0;
  const auto u16 = [&](const uint8_t* p) {
    return static_cast<uint16_t>(swap ? p[0] << 8 | p[1] : p[0] | p[1] << 8);
  };
  const auto u32 = [&](const uint8_t* p) {
    const uint32_t a = u16(p), b = u16(p + 2);
    return swap ? a << 16 | b : a | b << 16;
  };
  uint8_t count_bytes[2];
  if (TIFFIsBigTIFF(tif) || offset == 0 || fseeko(file, off_t(offset), SEEK_SET) != 0 ||
      std::fread(count_bytes, 1, 2, file) != 2) {
    return entries;
  }
  const uint16_t count = std::min(u16(count_bytes), kMaxEntries);
  std::vector<uint8_t> table(size_t(count) * 12);
  if (std::fread(table.data(), 1, table.size(), file) != table.size()) return entries;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = &table[size_t(i) * 12];
    ExifEntry entry{u16(e), u16(e + 2), u32(e + 4), {}};
    const uint64_t size = uint64_t{entry.count} * exif_type_size(entry.type);
    if ((only != 0 && entry.tag != only) || exif_type_size(entry.type) == 0 ||
        size > kMaxValueBytes) {
      continue;
    }
    entry.value.resize(static_cast<size_t>(size));
    if (size <= 4) {
      std::memcpy(entry.value.data(), e + 8, size);
    } else if (fseeko(file, off_t(u32(e + 8)), SEEK_SET) != 0 ||
               std::fread(entry.value.data(), 1, size, file) != size) {
      continue;
    }
    const uint32_t unit = entry.type == 5 || entry.type == 10 ? 4 : exif_type_size(entry.type);
    if (swap && !raw && unit > 1) {
      for (size_t k = 0; k + unit <= entry.value.size(); k += unit) {
        std::reverse(entry.value.begin() + ptrdiff_t(k), entry.value.begin() + ptrdiff_t(k + unit));
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

uint64_t sub_directory(TIFF* tif, uint32_t tag) {
  uint64_t offset = 0;
  return TIFFGetField(tif, tag, &offset) != 0 ? offset : 0;
}

// ---- EXIF entries through libtiff's typed fields -------------------------------------------

// The i-th value of an entry (little-endian bytes) as a number.
double number(const ExifEntry& e, size_t i) {
  const char* p = e.value.data() + i * exif_type_size(e.type);
  const auto get = [&](auto v) {
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  switch (e.type) {
    case 1:
    case 7:
      return get(uint8_t{});
    case 6:
      return get(int8_t{});
    case 3:
      return get(uint16_t{});
    case 8:
      return get(int16_t{});
    case 4:
    case 13:
      return get(uint32_t{});
    case 9:
      return get(int32_t{});
    case 11:
      return get(float{});
    case 12:
      return get(double{});
    case 5: {
      uint32_t v[2];
      std::memcpy(v, p, 8);
      return v[1] == 0 ? 0 : double(v[0]) / v[1];
    }
    case 10: {
      int32_t v[2];
      std::memcpy(v, p, 8);
      return v[1] == 0 ? 0 : double(v[0]) / v[1];
    }
    default:
      return 0;
  }
}

// The values of `e` in the form libtiff keeps `f`'s (its storage size, or float and double for
// fractions).
std::vector<uint8_t> storage(const ExifEntry& e, const TIFFField* f) {
  const TIFFDataType type = TIFFFieldDataType(f);
  const int size = TIFFFieldSetGetSize(f);
  std::vector<uint8_t> out(size_t(e.count) * size_t(size));
  const bool bytes = exif_type_size(e.type) == 1;
  for (size_t i = 0; i < e.count; ++i) {
    uint8_t* p = &out[i * size_t(size)];
    const double v = number(e, i);
    const auto put = [&](auto x) { std::memcpy(p, &x, sizeof x); };
    if (bytes && size == 1) {
      *p = static_cast<uint8_t>(e.value[i]);
    } else if (type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT ||
               type == TIFF_DOUBLE) {
      size == 8 ? put(v) : put(static_cast<float>(v));
    } else if (size == 1) {
      put(static_cast<uint8_t>(static_cast<int64_t>(v)));
    } else if (size == 2) {
      put(static_cast<uint16_t>(static_cast<int64_t>(v)));
    } else if (size == 4) {
      put(static_cast<uint32_t>(static_cast<int64_t>(v)));
    } else {
      put(static_cast<uint64_t>(v));
    }
  }
  return out;
}

// Tags libtiff does not know are added as fields of the entry's own type.
const char kUnknownTag[] = "photofx-unknown";

void set_field(TIFF* tif, const ExifEntry& e) {
  const TIFFField* f = TIFFFindField(tif, e.tag, TIFF_ANY);
  if (f == nullptr) {
    const TIFFFieldInfo info{e.tag,
                             TIFF_VARIABLE2,
                             TIFF_VARIABLE2,
                             static_cast<TIFFDataType>(e.type),
                             FIELD_CUSTOM,
                             1,
                             1,
                             const_cast<char*>(kUnknownTag)};
    if (TIFFMergeFieldInfo(tif, &info, 1) != 0) return;
    f = TIFFFindField(tif, e.tag, TIFF_ANY);
    if (f == nullptr) return;
  }
  if (e.count == 0) return;
  if (TIFFFieldDataType(f) == TIFF_ASCII) {
    const std::string text(e.value.data(), strnlen(e.value.data(), e.value.size()));
    // A tag libtiff knows takes the string alone; one merged above takes its count first (given
    // the string alone, libtiff would read the pointer as the count).
    if (TIFFFieldPassCount(f) == 0) {
      TIFFSetField(tif, e.tag, text.c_str());
    } else if (TIFFFieldWriteCount(f) == TIFF_VARIABLE2) {
      TIFFSetField(tif, e.tag, static_cast<uint32_t>(text.size() + 1), text.c_str());
    } else if (text.size() < 0xFFFF) {
      TIFFSetField(tif, e.tag, static_cast<int>(text.size() + 1), text.c_str());
    }
    return;
  }
  const int wanted = TIFFFieldWriteCount(f);
  if (wanted > 0 && uint32_t(wanted) != e.count) return;  // libtiff would not take it
  std::vector<uint8_t> values = storage(e, f);
  if (TIFFFieldPassCount(f) != 0) {
    if (wanted == TIFF_VARIABLE2) {
      TIFFSetField(tif, e.tag, e.count, values.data());
    } else if (e.count <= 0xFFFF) {
      TIFFSetField(tif, e.tag, static_cast<int>(e.count), values.data());
    }
  } else if (e.count > 1) {
    TIFFSetField(tif, e.tag, values.data());
  } else {
    // One value, passed as C passes it to a variadic function.
    const TIFFDataType type = TIFFFieldDataType(f);
    if (type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT ||
        type == TIFF_DOUBLE) {
      TIFFSetField(tif, e.tag, number(e, 0));
    } else if (type == TIFF_LONG || type == TIFF_SLONG || type == TIFF_IFD) {
      uint32_t v = 0;
      std::memcpy(&v, values.data(), 4);
      TIFFSetField(tif, e.tag, v);
    } else if (type == TIFF_SHORT || type == TIFF_SSHORT) {
      uint16_t v = 0;
      std::memcpy(&v, values.data(), 2);
      TIFFSetField(tif, e.tag, static_cast<int>(v));
    } else if (TIFFFieldSetGetSize(f) == 1) {
      TIFFSetField(tif, e.tag, static_cast<int>(values[0]));
    }
  }
}

// libtiff keeps most fractions as floats and writes back an approximation (1/250 becomes
// 8589935/2147483648): each fraction of the directory just written at `offset` gets the
// entry's own numerator and denominator again, in place.
void restore_fractions(FILE* file, uint64_t offset, const std::vector<ExifEntry>& entries) {
  uint8_t count[2];
  if (fseeko(file, off_t(offset), SEEK_SET) != 0 || std::fread(count, 1, 2, file) != 2) return;
  std::vector<uint8_t> table(size_t(count[0] | count[1] << 8) * 12);  // our files: little-endian
  if (std::fread(table.data(), 1, table.size(), file) != table.size()) return;
  for (size_t i = 0; i < table.size(); i += 12) {
    const uint8_t* e = &table[i];
    const uint16_t tag = uint16_t(e[0] | e[1] << 8), type = uint16_t(e[2] | e[3] << 8);
    uint32_t n = 0, at = 0;
    std::memcpy(&n, e + 4, 4);
    std::memcpy(&at, e + 8, 4);
    if (type != 5 && type != 10) continue;
    for (const ExifEntry& src : entries) {
      if (src.tag == tag && src.type == type && src.count == n && fseeko(file, at, SEEK_SET) == 0) {
        std::fwrite(src.value.data(), 1, src.value.size(), file);
      }
    }
  }
  fseeko(file, 0, SEEK_END);
}

// Writes one of EXIF's directories as a custom directory; its offset, or 0 when none.
uint64_t write_directory(TIFF* tif, FILE* file, const std::vector<ExifEntry>& entries, bool gps) {
  if (entries.empty()) return 0;
  if ((gps ? TIFFCreateGPSDirectory(tif) : TIFFCreateEXIFDirectory(tif)) != 0) return 0;
  for (const ExifEntry& e : entries) set_field(tif, e);
  uint64_t offset = 0;
  const bool written = TIFFWriteCustomDirectory(tif, &offset) != 0;
  // Its values, which creating the next directory does not free.
  TIFFFreeDirectory(tif);
  if (!written) return 0;
  restore_fractions(file, offset, entries);
  return offset;
}

std::string tag_bytes(TIFF* tif, uint32_t tag) {
  uint32_t count = 0;
  const void* data = nullptr;
  if (TIFFGetField(tif, tag, &count, &data) == 0 || data == nullptr) return {};
  return std::string(static_cast<const char*>(data), count);
}

void read_metadata(TIFF* tif, FILE* file, Metadata& m) {
  m.icc = tag_bytes(tif, TIFFTAG_ICCPROFILE);
  m.xmp = tag_bytes(tif, TIFFTAG_XMLPACKET);
  uint16_t orientation = 0;
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
  TextTags text;
  for (uint16_t tag : kTextTags) {
    const char* value = nullptr;
    if (TIFFGetField(tif, tag, &value) != 0 && value != nullptr && *value != '\0') {
      text.emplace_back(tag, value);
    }
  }
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) != 0 &&
      TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) != 0 && x > 0 && y > 0) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    m.resolution = {x, y,
                    unit == RESUNIT_CENTIMETER ? Resolution::Unit::kCentimetre
                    : unit == RESUNIT_NONE     ? Resolution::Unit::kNone
                                               : Resolution::Unit::kInch};
  }
  // IPTC as the file stores it, whatever type the tag was given (libtiff expects LONGs).
  const uint64_t here = TIFFCurrentDirOffset(tif);
  for (ExifEntry& e : read_directory(tif, file, here, TIFFTAG_RICHTIFFIPTC, true)) {
    m.iptc = iptc_records(e.value);
  }
  ExifDirectories dirs;
  dirs.exif = read_directory(tif, file, sub_directory(tif, TIFFTAG_EXIFIFD));
  dirs.gps = read_directory(tif, file, sub_directory(tif, TIFFTAG_GPSIFD));
  // Orientation 1 with nothing else is no information: no block is made for it.
  const bool any = orientation > 1 || !text.empty() || !dirs.exif.empty() || !dirs.gps.empty();
  dirs.ifd0 = exif_directories(make_exif(any ? orientation : 0, text)).ifd0;
  m.exif = make_exif(dirs);
}

}  // namespace

// Whether the first directory lies past the end of the file: a file cut short (libtiff writes
// the directory after the pixels).
bool cut_before_directory(FILE* file) {
  uint8_t h[8];
  if (fseeko(file, 0, SEEK_SET) != 0 || std::fread(h, 1, 8, file) != 8) return false;
  const uint32_t at = h[0] == 'I' ? uint32_t(h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24)
                                  : uint32_t(uint32_t(h[4]) << 24 | h[5] << 16 | h[6] << 8 | h[7]);
  return h[2] != 43 && h[3] != 43 && fseeko(file, 0, SEEK_END) == 0 && at >= uint64_t(ftello(file));
}

std::string read_tiff(FILE* file, Image& out, const ReadOptions& options) {
  Tiff t(file, "r");
  if (t.tif == nullptr) {
    if (cut_before_directory(file)) return "truncated TIFF: the file ends before its directory";
    return failed(kDamaged, t);
  }
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &height);
  if (std::string err = check_size(width, height, options.max_pixels); !err.empty()) return err;
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(t.tif, TIFFTAG_PHOTOMETRIC, &photometric);
  uint16_t extra_count = 0;
  const uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
  const uint16_t colours = photometric == PHOTOMETRIC_RGB ? 3 : 1;
  const bool alpha = extra_count == 1 && samples == colours + 1 && extra != nullptr &&
                     (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
  const bool plain = (bits == 8 || bits == 16) && (planar == PLANARCONFIG_CONTIG || samples == 1) &&
                     (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK) &&
                     (samples == colours || alpha);
  out.resize(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (plain) {
    const Layout layout{bits, samples, alpha, alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA};
    if (std::string err = read_rows(t.tif, out, layout); !err.empty()) {
      return failed(kDamaged, t);
    }
  } else {
    // libtiff 4.5's RGBA reader refuses the uncompressed tiles of a file it has not mapped
    // ("Invalid tile byte count"): such a file is opened again, mapped from memory, when it
    // holds no more than 16 bytes a pixel (more than any layout takes) and a megabyte.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_COMPRESSION, &compression);
    std::optional<Tiff> mapped;
    if (TIFFIsTiled(t.tif) && compression == COMPRESSION_NONE) {
      mapped.emplace(file, "r", uint64_t{width} * height * 16 + (1 << 20));
      if (mapped->tif == nullptr) return failed(kDamaged, *mapped);
    }
    const Tiff& rgba = mapped ? *mapped : t;
    // Rows as stored (the file's orientation is metadata, as for the other formats), R in the
    // low byte: swapped into pixel words afterwards.
    uint16_t stored = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(rgba.tif, TIFFTAG_ORIENTATION, &stored);
    if (TIFFReadRGBAImageOriented(rgba.tif, width, height, out.pixels.data(), stored, 1) == 0) {
      return failed(kDamaged, rgba);
    }
    for (uint32_t& p : out.pixels) {
      p = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
    }
    unassociate(out);
  }
  if (options.metadata != nullptr) read_metadata(t.tif, file, *options.metadata);
  return {};
}

std::string write_tiff(FILE* file, const Image& image, const WriteOptions& options) {
  Tiff t(file, "w");
  if (t.tif == nullptr) return failed(kCannotEncode, t);
  const bool alpha = !is_opaque(image);
  const uint16_t samples = alpha ? 4 : 3;
  TIFF* tif = t.tif;
  // EXIF's directories first, each written as it is made; then the picture's directory, which
  // points at them.
  uint64_t exif_at = 0, gps_at = 0;
  if (const Metadata* m = options.metadata; m != nullptr && !m->exif.empty()) {
    const ExifDirectories dirs = exif_directories(m->exif);
    exif_at = write_directory(tif, file, dirs.exif, false);
    gps_at = write_directory(tif, file, dirs.gps, true);
    // Back to a picture's directory after any custom one, written or not (one none of whose
    // entries libtiff takes is not written, and the picture's tags would go into it).
    if (!dirs.exif.empty() || !dirs.gps.empty()) TIFFCreateDirectory(tif);
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (alpha) {
    const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  if (const Metadata* m = options.metadata; m != nullptr) {
    if (!m->icc.empty()) {
      TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(m->icc.size()), m->icc.data());
    }
    if (!m->xmp.empty()) {
      TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(m->xmp.size()), m->xmp.data());
    }
    if (const int32_t o = exif_orientation(m->exif); o != 0) {
      TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<uint16_t>(o));
    }
    for (const auto& [tag, value] : exif_text_tags(m->exif)) TIFFSetField(tif, tag, value.c_str());
    if (exif_at != 0) TIFFSetField(tif, TIFFTAG_EXIFIFD, exif_at);
    if (gps_at != 0) TIFFSetField(tif, TIFFTAG_GPSIFD, gps_at);
    if (const Resolution& r = m->resolution; r.known()) {
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, r.x);
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, r.y);
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT,
                   r.unit == Resolution::Unit::kInch         ? RESUNIT_INCH
                   : r.unit == Resolution::Unit::kCentimetre ? RESUNIT_CENTIMETER
                                                             : RESUNIT_NONE);
    }
    if (!m->iptc.empty()) {
      // Bytes, or (as libtiff once had it) 4-byte words: the records, padded.
      const TIFFField* f = TIFFFindField(tif, TIFFTAG_RICHTIFFIPTC, TIFF_ANY);
      const bool words = f != nullptr && TIFFFieldDataType(f) == TIFF_LONG;
      std::vector<uint32_t> padded((m->iptc.size() + 3) / 4, 0);
      std::memcpy(padded.data(), m->iptc.data(), m->iptc.size());
      TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC,
                   static_cast<uint32_t>(words ? padded.size() : m->iptc.size()), padded.data());
    }
  }
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * samples);
  for (int32_t y = 0; y < image.height; ++y) {
    if (alpha) {
      words_to_rgba(image.row(y), row.data(), static_cast<size_t>(image.width));
    } else {
      words_to_rgb(image.row(y), row.data(), static_cast<size_t>(image.width));
    }
    if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
      return failed(kCannotEncode, t);
    }
  }
  if (TIFFFlush(tif) == 0) return failed(kCannotEncode, t);
  return {};
}

std::string tiff_version() {
  // "LIBTIFF, Version 4.5.0\n..." : the number only.
  std::string v = TIFFGetVersion();
  const size_t at = v.find("Version ");
  if (at != std::string::npos) v = v.substr(at + 8);
  return "libtiff " + v.substr(0, v.find_first_of("\r\n"));
}

}  // namespace fxtool::codec
