// JPEG files through libjpeg-turbo, decoded straight into the pixel buffer (its B, G, R, A
// output) and encoded straight out of it (its B, G, R, X input); EXIF and XMP in APP1 markers,
// the ICC profile in APP2 markers, IPTC in an APP13 Photoshop block, the resolution in JFIF's
// APP0. CMYK and YCCK files are decoded to CMYK and turned into RGB as the TIFF reader does.
//
// libjpeg reports errors by longjmp: as in png.cpp, the worker that may jump keeps only
// trivially destructible locals, and the state lives in an object owned by its caller.
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h uses FILE and size_t without including their headers.
#include <jerror.h>
#include <jpeglib.h>

#include "tools/codecs.h"
#include "tools/exif.h"
#include "tools/metadata.h"

namespace fxtool::codec {
namespace {

constexpr char kExifHeader[] = "Exif\0";                       // with its terminator: 6 bytes
constexpr char kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";  // with its terminator: 29 bytes
constexpr char kPhotoshopHeader[] = "Photoshop 3.0";           // with its terminator: 14 bytes
constexpr size_t kMarkerMax = 65533;                           // bytes of data one marker holds
constexpr int kThumbnailQuality = 85;
// Rows handed to libjpeg per call: enough for a whole MCU row, so that it does not buffer them.
constexpr int32_t kRowBatch = 16;

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char reason[JMSG_LENGTH_MAX + 100];
};

// "damaged JPEG: ...", or for a file that ends early, which libjpeg would otherwise decode to
// grey rows with only a warning, "truncated JPEG: ...".
void jpeg_fail(j_common_ptr c) {
  auto* e = reinterpret_cast<JpegError*>(c->err);
  if (c->err->msg_code == JWRN_JPEG_EOF) {
    std::snprintf(e->reason, sizeof e->reason, "truncated JPEG: the file ends before its picture");
  } else {
    char message[JMSG_LENGTH_MAX];
    (*c->err->format_message)(c, message);
    std::snprintf(e->reason, sizeof e->reason, "%s JPEG: %s",
                  c->is_decompressor ? "damaged" : "cannot encode", message);
  }
  std::longjmp(e->jump, 1);
}

// Other warnings (stray bytes between markers) leave a usable image and are ignored.
void jpeg_warn(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(c);
}

// Refuses a file whose scans would take too long to decode, from libjpeg's progress monitor,
// which it calls at least once per scan while it reads a multi-scan file.
struct ScanLimit {
  jpeg_progress_mgr mgr;
  int64_t max_scans = 0;  // for this picture's size
};

void check_scans(j_common_ptr c) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(c);
  const auto* limit = reinterpret_cast<const ScanLimit*>(c->progress);
  if (d->input_scan_number <= limit->max_scans) return;
  auto* e = reinterpret_cast<JpegError*>(c->err);
  std::snprintf(e->reason, sizeof e->reason,
                "too many scans: a progressive JPEG of %llu pixels may have at most %lld, this "
                "one has more (it would take minutes to decode)",
                static_cast<unsigned long long>(d->image_width) * d->image_height,
                static_cast<long long>(limit->max_scans));
  std::longjmp(e->jump, 1);
}

void init_jpeg_error(JpegError& e) {
  jpeg_std_error(&e.mgr);
  e.mgr.error_exit = jpeg_fail;
  e.mgr.emit_message = jpeg_warn;
  e.reason[0] = '\0';
}

bool starts_with(const jpeg_saved_marker_ptr m, const char* header, size_t n) {
  return m->data_length >= n && std::memcmp(m->data, header, n) == 0;
}

struct JpegReader {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  ScanLimit scans{};
  Image* out = nullptr;
  const ReadOptions* options = nullptr;
  JOCTET* icc = nullptr;  // malloc'd by libjpeg
  unsigned int icc_size = 0;

  ~JpegReader() {
    jpeg_destroy_decompress(&cinfo);
    std::free(icc);
  }
};

void jpeg_metadata(JpegReader& r, Metadata& m);

void jpeg_decode(JpegReader& r, FILE* file) {
  jpeg_create_decompress(&r.cinfo);
  jpeg_stdio_src(&r.cinfo, file);
  if (r.options->metadata != nullptr) {
    jpeg_save_markers(&r.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&r.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(&r.cinfo, JPEG_APP0 + 13, 0xFFFF);
  }
  jpeg_read_header(&r.cinfo, TRUE);
  const uint64_t pixels = uint64_t{r.cinfo.image_width} * r.cinfo.image_height;
  if (refuse_size(r.err.reason, sizeof r.err.reason, r.cinfo.image_width, r.cinfo.image_height,
                  r.options->max_pixels)) {
    std::longjmp(r.err.jump, 1);
  }
  r.scans.max_scans = std::min<int64_t>(
      r.options->max_scans,
      std::max<int64_t>(kMinScans, r.options->max_scan_pixels /
                                       static_cast<int64_t>(std::max<uint64_t>(1, pixels))));
  r.scans.mgr.progress_monitor = check_scans;
  r.cinfo.progress = &r.scans.mgr;
  // The saved markers live only until the decompression ends.
  if (r.options->metadata != nullptr) {
    jpeg_metadata(r, *r.options->metadata);
    jpeg_read_icc_profile(&r.cinfo, &r.icc, &r.icc_size);
  }
  // Grey and colour files straight into pixel words; CMYK (and YCCK, which libjpeg turns into
  // CMYK) as 4 bytes a pixel too, converted in place.
  const bool cmyk = r.cinfo.jpeg_color_space == JCS_CMYK || r.cinfo.jpeg_color_space == JCS_YCCK;
  r.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&r.cinfo);
  const int32_t height = static_cast<int32_t>(r.cinfo.output_height);
  const int32_t width = static_cast<int32_t>(r.cinfo.output_width);
  r.out->resize(width, height);
  JSAMPROW rows[kRowBatch];
  while (r.cinfo.output_scanline < r.cinfo.output_height) {
    const int32_t y = static_cast<int32_t>(r.cinfo.output_scanline);
    const int32_t n = std::min(kRowBatch, height - y);
    for (int32_t i = 0; i < n; ++i) rows[i] = reinterpret_cast<JSAMPROW>(r.out->row(y + i));
    const auto got =
        static_cast<int32_t>(jpeg_read_scanlines(&r.cinfo, rows, static_cast<JDIMENSION>(n)));
    // Adobe's files (those with its APP14 marker) store CMYK inverted.
    if (cmyk) cmyk_to_words(r.out->row(y), size_t(width) * size_t(got), r.cinfo.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&r.cinfo);
}

void jpeg_metadata(JpegReader& r, Metadata& m) {
  std::string photoshop;
  for (jpeg_saved_marker_ptr p = r.cinfo.marker_list; p != nullptr; p = p->next) {
    const char* data = reinterpret_cast<const char*>(p->data);
    if (p->marker == JPEG_APP0 + 13) {
      // Photoshop's resources, sometimes spread over several markers.
      if (starts_with(p, kPhotoshopHeader, sizeof kPhotoshopHeader)) {
        photoshop.append(data + sizeof kPhotoshopHeader, p->data_length - sizeof kPhotoshopHeader);
      }
      continue;
    }
    if (p->marker != JPEG_APP0 + 1) continue;
    if (m.exif.empty() && starts_with(p, kExifHeader, sizeof kExifHeader)) {
      m.exif.assign(data + sizeof kExifHeader, p->data_length - sizeof kExifHeader);
      // Some writers put the header in twice (or more); the WebP reader takes them off too, so
      // that a picture's orientation does not change with its container.
      while (m.exif.compare(0, sizeof kExifHeader, kExifHeader, sizeof kExifHeader) == 0) {
        m.exif.erase(0, sizeof kExifHeader);
      }
    } else if (m.xmp.empty() && starts_with(p, kXmpHeader, sizeof kXmpHeader)) {
      m.xmp.assign(data + sizeof kXmpHeader, p->data_length - sizeof kXmpHeader);
    }
  }
  m.iptc = iptc_from_resources(photoshop);
  // JFIF's density: in dots per inch or centimetre, or (unit 0) the pixels' aspect alone, which
  // says something only when it is not square.
  const jpeg_decompress_struct& c = r.cinfo;
  if (c.saw_JFIF_marker && c.X_density > 0 && c.Y_density > 0 &&
      (c.density_unit != 0 || c.X_density != c.Y_density)) {
    m.resolution = {double(c.X_density), double(c.Y_density),
                    c.density_unit == 1   ? Resolution::Unit::kInch
                    : c.density_unit == 2 ? Resolution::Unit::kCentimetre
                                          : Resolution::Unit::kNone};
  } else {
    m.resolution = exif_resolution(m.exif);
  }
}

struct JpegWriter {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  const Image* image = nullptr;
  const WriteOptions* options = nullptr;
  const std::string* exif = nullptr;  // the EXIF block as it is written
  std::vector<uint32_t> flat;         // translucent rows blended over the background
  unsigned char* memory = nullptr;    // jpeg_mem_dest's buffer, malloc'd by libjpeg
  unsigned long memory_size = 0;

  ~JpegWriter() {
    jpeg_destroy_compress(&cinfo);
    std::free(memory);
  }
};

void write_marker(j_compress_ptr cinfo, const char* header, size_t header_size,
                  const std::string& data, int marker = JPEG_APP0 + 1) {
  if (data.size() + header_size > kMarkerMax) return;  // more than one marker holds: left out
  jpeg_write_m_header(cinfo, marker, static_cast<unsigned>(header_size + data.size()));
  for (size_t i = 0; i < header_size; ++i) jpeg_write_m_byte(cinfo, header[i]);
  for (char c : data) jpeg_write_m_byte(cinfo, static_cast<unsigned char>(c));
}

// JFIF's density from a resolution: whole dots per inch or centimetre up to 65535, or for an
// aspect ratio alone the smallest whole numbers near it.
void set_density(jpeg_compress_struct& c, const Resolution& r) {
  if (!r.known()) return;
  double x = r.x, y = r.y;
  if (r.unit == Resolution::Unit::kNone) {
    const double scale = 1000 / std::max(x, y);
    x *= scale, y *= scale;
  }
  c.density_unit = r.unit == Resolution::Unit::kInch         ? 1
                   : r.unit == Resolution::Unit::kCentimetre ? 2
                                                             : 0;
  c.X_density = static_cast<UINT16>(std::clamp(std::lround(x), 1L, 65535L));
  c.Y_density = static_cast<UINT16>(std::clamp(std::lround(y), 1L, 65535L));
}

void jpeg_start(JpegWriter& w, const Image& img, int quality, Subsampling subsampling) {
  jpeg_create_compress(&w.cinfo);
  w.cinfo.image_width = static_cast<JDIMENSION>(img.width);
  w.cinfo.image_height = static_cast<JDIMENSION>(img.height);
  w.cinfo.input_components = 4;
  w.cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&w.cinfo);
  jpeg_set_quality(&w.cinfo, quality, TRUE);
  jpeg_component_info& luma = w.cinfo.comp_info[0];
  luma.h_samp_factor = subsampling == Subsampling::k444 ? 1 : 2;
  luma.v_samp_factor = subsampling == Subsampling::k420 ? 2 : 1;
}

// Hands every row to libjpeg, translucent ones blended over the background first (opaque rows
// go as they are: libjpeg reads the rows it is given and never writes them).
void jpeg_rows(JpegWriter& w, const Image& img, uint32_t background) {
  JSAMPROW rows[kRowBatch];
  while (w.cinfo.next_scanline < w.cinfo.image_height) {
    const int32_t y = static_cast<int32_t>(w.cinfo.next_scanline);
    const int32_t n = std::min(kRowBatch, img.height - y);
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t* row = img.row(y + i);
      uint32_t all = 0xFF000000u;
      for (int32_t x = 0; x < img.width; ++x) all &= row[x];
      if (all != 0xFF000000u) {
        if (w.flat.size() < size_t(kRowBatch) * size_t(img.width)) {
          w.flat.resize(size_t(kRowBatch) * size_t(img.width));
        }
        uint32_t* flat = w.flat.data() + size_t(i) * size_t(img.width);
        flatten_words(row, flat, static_cast<size_t>(img.width), background);
        row = flat;
      }
      rows[i] = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(row));
    }
    jpeg_write_scanlines(&w.cinfo, rows, static_cast<JDIMENSION>(n));
  }
  jpeg_finish_compress(&w.cinfo);
}

void jpeg_encode(JpegWriter& w, FILE* file) {
  const Image& img = *w.image;
  const WriteOptions& o = *w.options;
  jpeg_start(w, img, o.quality, o.subsampling);
  jpeg_stdio_dest(&w.cinfo, file);
  if (o.progressive) jpeg_simple_progression(&w.cinfo);
  if (o.metadata != nullptr) set_density(w.cinfo, o.metadata->resolution);
  jpeg_start_compress(&w.cinfo, TRUE);
  if (const Metadata* m = o.metadata; m != nullptr) {
    if (!m->exif.empty()) write_marker(&w.cinfo, kExifHeader, sizeof kExifHeader, *w.exif);
    if (!m->icc.empty()) {
      jpeg_write_icc_profile(&w.cinfo, reinterpret_cast<const JOCTET*>(m->icc.data()),
                             static_cast<unsigned>(m->icc.size()));
    }
    if (!m->xmp.empty()) write_marker(&w.cinfo, kXmpHeader, sizeof kXmpHeader, m->xmp);
    if (!m->iptc.empty()) {
      write_marker(&w.cinfo, kPhotoshopHeader, sizeof kPhotoshopHeader,
                   resources_from_iptc(m->iptc), JPEG_APP0 + 13);
    }
  }
  jpeg_rows(w, img, o.background);
}

// Runs `work`, which libjpeg may leave by longjmp: false when it did. Nothing but `work`
// (whose own locals are trivially destructible) lives in this frame across the jump.
template <typename Work>
bool guarded(JpegError& err, const Work& work) {
  if (setjmp(err.jump)) return false;
  work();
  return true;
}

}  // namespace

std::string read_jpeg(FILE* file, Image& out, const ReadOptions& options) {
  JpegReader r;
  r.cinfo.err = &r.err.mgr;
  init_jpeg_error(r.err);
  r.out = &out;
  r.options = &options;
  if (!guarded(r.err, [&] { jpeg_decode(r, file); })) return r.err.reason;
  if (options.metadata != nullptr && r.icc != nullptr) {
    options.metadata->icc.assign(reinterpret_cast<const char*>(r.icc), r.icc_size);
  }
  return {};
}

std::string write_jpeg(FILE* file, const Image& image, const WriteOptions& options) {
  JpegWriter w;
  w.cinfo.err = &w.err.mgr;
  init_jpeg_error(w.err);
  w.image = &image;
  w.options = &options;
  // An EXIF block one marker cannot hold loses its thumbnail first.
  std::string exif = options.metadata != nullptr ? options.metadata->exif : std::string();
  if (exif.size() + sizeof kExifHeader > kMarkerMax) set_exif_thumbnail(exif, {});
  w.exif = &exif;
  if (!guarded(w.err, [&] { jpeg_encode(w, file); })) return w.err.reason;
  return {};
}

std::string encode_thumbnail(const Image& thumbnail, std::string& out) {
  JpegWriter w;
  w.cinfo.err = &w.err.mgr;
  init_jpeg_error(w.err);
  const bool done = guarded(w.err, [&] {
    jpeg_start(w, thumbnail, kThumbnailQuality, Subsampling::k420);
    jpeg_mem_dest(&w.cinfo, &w.memory, &w.memory_size);
    w.cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&w.cinfo, TRUE);
    jpeg_rows(w, thumbnail, 0xFFFFFF);
  });
  if (!done) return w.err.reason;
  out.assign(reinterpret_cast<const char*>(w.memory), w.memory_size);
  return {};
}

std::string jpeg_version() {
#ifdef LIBJPEG_TURBO_VERSION
#define PHOTOFX_STRINGIFY2(x) #x
#define PHOTOFX_STRINGIFY(x) PHOTOFX_STRINGIFY2(x)
  return "libjpeg-turbo " PHOTOFX_STRINGIFY(LIBJPEG_TURBO_VERSION);
#else
  return "libjpeg " + std::to_string(JPEG_LIB_VERSION);
#endif
}

}  // namespace fxtool::codec
