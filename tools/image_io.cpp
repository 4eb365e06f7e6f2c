// Image files in and out: the format told by content or by name, and files written under a
// temporary name. The codecs themselves are in png.cpp, jpeg.cpp, webp.cpp and tiff.cpp; the size
// limit and what else they share in codecs.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tools/codecs.h"
#include "tools/image.h"
#include "tools/metadata.h"

namespace fxtool {
namespace {

std::string errno_text(int err) { return std::strerror(err); }
// Failures to write: the cause first, then what it stopped.
std::string write_error(int err) { return errno_text(err) + " (not written)"; }

constexpr const char* kUnknownFormat =
    "unknown image format (use .png, .jpg, .jpeg, .webp, .tif or .tiff)";
// ---- Files written under a temporary name --------------------------------------------------

// Permissions of a new file as open() would give them under the current umask.
mode_t new_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// ".NAME.XXXXXX" beside the target: hidden, in the same directory so the final rename cannot
// cross file systems. Removed again unless committed.
class TempFile {
 public:
  explicit TempFile(std::string target) : target_(std::move(target)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temp_.empty() && !committed_) unlink(temp_.c_str());
  }

  std::string open() {
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return write_error(errno);
    temp_ = name;
    if (fchmod(fd, new_file_mode()) != 0 || (file_ = fdopen(fd, "w+b")) == nullptr) {
      const int err = errno;
      close(fd);
      return write_error(err);
    }
    return {};
  }

  FILE* file() const { return file_; }

  // Renames the file into place; without `replace`, only when nothing is there (checked by
  // the rename itself, so that a file made meanwhile is not lost either).
  std::string commit(bool replace = true) {
    bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    int err = errno;
    if (std::fclose(file_) != 0 && ok) {
      ok = false;
      err = errno;
    }
    file_ = nullptr;
    if (!ok) return write_error(err);
    const int moved =
        replace ? std::rename(temp_.c_str(), target_.c_str())
                : renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (moved != 0) return errno == EEXIST ? std::string(kExistsMessage) : write_error(errno);
    committed_ = true;
    return {};
  }

 private:
  std::string target_;
  std::string temp_;
  FILE* file_ = nullptr;
  bool committed_ = false;
};

// ---- Dispatch ---------------------------------------------------------------------------------

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

std::string read_any(FILE* file, Image& out, const ReadOptions& options) {
  unsigned char magic[12] = {};
  const size_t n = std::fread(magic, 1, sizeof magic, file);
  if (std::ferror(file)) return errno_text(errno);
  std::rewind(file);
  if (options.metadata != nullptr) *options.metadata = Metadata{};
  static constexpr unsigned char kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::string err = "not a PNG, JPEG, WebP or TIFF image";
  if (n >= 8 && std::memcmp(magic, kPngMagic, 8) == 0) {
    err = codec::read_png(file, out, options);
  } else if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
    err = codec::read_jpeg(file, out, options);
  } else if (n >= 12 && std::memcmp(magic, "RIFF", 4) == 0 &&
             std::memcmp(magic + 8, "WEBP", 4) == 0) {
    err = codec::read_webp(file, out, options);
  } else if (n >= 4 &&
             (std::memcmp(magic, "II*\0", 4) == 0 || std::memcmp(magic, "MM\0*", 4) == 0 ||
              std::memcmp(magic, "II+\0", 4) == 0 || std::memcmp(magic, "MM\0+", 4) == 0)) {
    err = codec::read_tiff(file, out, options);
  }
  if (!err.empty()) {
    out = Image{};
    if (options.metadata != nullptr) *options.metadata = Metadata{};
  }
  return err;
}

bool ends_with_ci(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

FileFormat format_of_name(const std::string& path) {
  if (ends_with_ci(path, ".png")) return FileFormat::kPng;
  if (ends_with_ci(path, ".jpg") || ends_with_ci(path, ".jpeg")) return FileFormat::kJpeg;
  if (ends_with_ci(path, ".webp")) return FileFormat::kWebp;
  if (ends_with_ci(path, ".tif") || ends_with_ci(path, ".tiff")) return FileFormat::kTiff;
  return FileFormat::kUnknown;
}

namespace {

// Writes the whole file to `file`, in `format`, with only the metadata the output can show
// right: a profile for another colour space than RGB would misdescribe the output's colours.
std::string write_any(FILE* file, FileFormat format, const Image& image,
                      const WriteOptions& options) {
  if (image.width <= 0 || image.height <= 0 || int64_t{image.width} * image.height > kMaxPixels ||
      image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    return "image too large";
  }
  Metadata fitted;
  WriteOptions o = options;
  if (o.metadata != nullptr && !o.metadata->icc.empty() && !icc_is_rgb(o.metadata->icc)) {
    fitted = *o.metadata;
    fitted.icc.clear();
    o.metadata = &fitted;
  }
  std::string err;
  switch (format) {
    case FileFormat::kPng:
      err = codec::write_png(file, image, o);
      break;
    case FileFormat::kJpeg:
      err = codec::write_jpeg(file, image, o);
      break;
    case FileFormat::kWebp:
      err = codec::write_webp(file, image, o);
      break;
    case FileFormat::kTiff:
      err = codec::write_tiff(file, image, o);
      break;
    case FileFormat::kUnknown:
      err = kUnknownFormat;
      break;
  }
  return err;
}

}  // namespace

std::string read_image(const std::string& path, Image& out, const ReadOptions& options) {
  const FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return errno_text(errno);
  return read_any(file.get(), out, options);
}

std::string decode_image(const unsigned char* data, size_t size, Image& out,
                         const ReadOptions& options) {
  const FilePtr file(fmemopen(const_cast<unsigned char*>(data), size, "rb"));
  if (!file) return errno_text(errno);
  return read_any(file.get(), out, options);
}

std::string read_image(FILE* stream, Image& out, const ReadOptions& options) {
  // The readers seek (TIFF) and read twice (the format's magic): the stream is read whole
  // first. It is compressed, so much smaller than the picture.
  std::string bytes;
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, stream)) > 0;) bytes.append(buf, n);
  if (std::ferror(stream)) return errno_text(errno);
  if (bytes.empty()) return "the input is empty";
  return decode_image(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out,
                      options);
}

std::string write_image(const std::string& path, const Image& image, const WriteOptions& options) {
  const FileFormat format = format_of_name(path);
  if (format == FileFormat::kUnknown) return kUnknownFormat;
  TempFile out(path);
  if (std::string err = out.open(); !err.empty()) return err;
  if (std::string err = write_any(out.file(), format, image, options); !err.empty()) return err;
  return out.commit(options.replace);
}

std::string write_image(FILE* stream, FileFormat format, const Image& image,
                        const WriteOptions& options) {
  // Written to a file first (TIFF reads back what it writes), then copied.
  const FilePtr file(std::tmpfile());
  if (!file) return write_error(errno);
  if (std::string err = write_any(file.get(), format, image, options); !err.empty()) return err;
  if (std::fflush(file.get()) != 0) return write_error(errno);
  std::rewind(file.get());
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, file.get())) > 0;) {
    if (std::fwrite(buf, 1, n, stream) != n) return write_error(errno);
  }
  if (std::fflush(stream) != 0 || std::ferror(stream)) return write_error(errno);
  return {};
}

std::string write_text(const std::string& path, const std::string& text) {
  TempFile out(path);
  if (std::string err = out.open(); !err.empty()) return err;
  std::fwrite(text.data(), 1, text.size(), out.file());
  return out.commit();
}

std::string codec_versions() {
  return codec::png_version() + ", " + codec::jpeg_version() + ", " + codec::webp_version() + ", " +
         codec::tiff_version();
}

}  // namespace fxtool
