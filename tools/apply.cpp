// `photofx apply`: a chain of effects on one file, or on many with --out-dir, on every core.
//
// Each file is read, turned upright if asked, run through the chain on its decoded pixels and
// encoded once. Files are independent, so a batch runs them on -j threads; effects that use the
// library's module-wide state are serialised by the catalogue, and every file's bytes are the
// same whatever the number of threads.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/chain.h"
#include "catalog/run.h"
#include "tools/cli.h"
#include "tools/exif.h"
#include "tools/image.h"
#include "tools/metadata.h"

namespace fxtool {
namespace {

using fxcat::Step;

// A mask file, read once for every input, as the bytes a selection takes (the catalogue's
// mask_of_picture says which pixels it selects).
struct MaskFile {
  // Both stay 0 until read_mask succeeds; the selection built in apply points at `bytes` and takes
  // these as its size.
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

// Reads the mask under the same pixel limit as the inputs. Returns "PATH: reason" on failure,
// leaving `out` untouched, or "" when `out` holds the mask.
std::string read_mask(const std::string& path, int64_t max_pixels, MaskFile& out) {
  Image m;
  if (std::string err = read_image(path, m, {.max_pixels = max_pixels}); !err.empty()) {
    return path + ": " + err;
  }
  out.width = m.width;
  out.height = m.height;
  out.bytes = fxcat::mask_of_picture(m.pixels.data(), m.width, m.height);
  return {};
}

// The whole text must be one base-10 number inside [min, max]: "12x" fails because from_chars
// stops before the x, "" and " 12" fail as invalid, and too many digits fail as out of range.
// `out` is written only on success.
bool parse_whole(const std::string& text, int64_t min, int64_t max, int64_t& out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  out = v;
  return true;
}

// A count of pixels: 250000000, or with a suffix k, M or G (thousands, millions, billions),
// 50M or 1.5M.
bool parse_pixels(const std::string& text, int64_t& out) {
  // text.back() is undefined on an empty string, so this check has to come first.
  if (text.empty()) return false;
  int64_t scale = 1;
  std::string number = text;
  switch (text.back()) {
    case 'k':
    case 'K':
      scale = 1'000;
      break;
    case 'm':
    case 'M':
      scale = 1'000'000;
      break;
    case 'g':
    case 'G':
      scale = 1'000'000'000;
      break;
    default:
      break;
  }
  // The suffix is dropped only when it was one of the six letters; "50M" leaves "50" at scale
  // 1,000,000.
  if (scale != 1) number.pop_back();
  // With no dot, substr(0, npos) is the whole string, so the integer part is everything.
  const size_t dot = number.find('.');
  int64_t whole = 0, fraction = 0, fraction_scale = 1;
  if (!parse_whole(number.substr(0, dot), 0, kMaxPixels, whole)) return false;
  if (dot != std::string::npos) {
    const std::string digits = number.substr(dot + 1);
    // A fraction needs a suffix, since a bare count is whole pixels. At most 9 digits keep
    // fraction_scale within 10^9, and a minimum of 0 rejects a sign after the dot.
    if (digits.empty() || digits.size() > 9 || scale == 1 ||
        !parse_whole(digits, 0, 999'999'999, fraction)) {
      return false;
    }
    // fraction_scale is 10 to the number of fraction digits: "1.5M" gives fraction 5 over 10.
    for (size_t i = 0; i < digits.size(); ++i) fraction_scale *= 10;
  }
  // whole <= kMaxPixels / scale means whole * scale cannot overflow. fraction * scale stays below
  // 10^9 * 10^9, which int64 holds.
  if (whole > kMaxPixels / scale) return false;
  // The fraction part rounds down: "1.5M" is 1,000,000 + 5 * 1,000,000 / 10 = 1,500,000, and
  // "1.0005k" is 1000 + 5000 / 10000 = 1000.
  out = whole * scale + fraction * scale / fraction_scale;
  return true;
}

// JPEG's chroma subsampling as people write it: 4:2:0 or 420.
bool parse_subsampling(std::string text, Subsampling& out) {
  // Every colon is removed wherever it stands, so "4:2:0" and "420" compare alike.
  std::erase(text, ':');
  // The comma expression stores the value and then returns true.
  if (text == "420") return out = Subsampling::k420, true;
  if (text == "422") return out = Subsampling::k422, true;
  if (text == "444") return out = Subsampling::k444, true;
  return false;
}

// A colour: RRGGBB in hex (with or without '#'), white or black.
bool parse_colour(std::string text, uint32_t& out) {
  // The names are matched exactly, in lower case, before any hex parsing.
  if (text == "white") return out = 0xFFFFFF, true;
  if (text == "black") return out = 0, true;
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  // Exactly six hex digits after an optional '#': "FFF" and "0xFFFFFF" fail. Six digits never
  // exceed 0xFFFFFF, so v fits the RRGGBB form.
  if (text.size() != 6 || ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

// The options of `apply` that are the tool's rather than a step's.
class ApplyOptions : public fxcat::ChainHost {
 public:
  // Stored as given; empty means not given. `format` is a bare extension such as "png".
  std::string out_dir, format;
  int64_t jobs = 0;     // 0: the number of cores
  int64_t quality = 0;  // 0: the default
  // Left at the default unless --max-pixels parses.
  int64_t max_pixels = kDefaultMaxPixels;
  Keep keep;
  Subsampling subsampling = Subsampling::k420;
  // White by default.
  uint32_t background = 0xFFFFFF;
  // Each flag is set at most once by option(); a second time records an error.
  bool progress = false, help = false, lossless = false, strip = false, auto_orient = false,
       overwrite = false, in_place = false, progressive = false;

  // Only valued options are recorded, under their long name; -j and --jobs are both recorded as
  // "jobs".
  bool given(const char* name) const { return seen_.count(name) != 0; }

  // Returns false for words that are not the tool's own. Returns true when it claims the word,
  // with `error` set when the word or its value is wrong.
  bool option(size_t, fxcat::Option& opt, fxcat::Words& words, std::string& error) override {
    const std::string& w = opt.word;
    // rfind at position 0 tests only the prefix.
    const bool long_form = w.rfind("--", 0) == 0;
    // The assignment yields true, so help claims the word.
    if (opt.name == "help" || w == "-h") return help = true;
    // Flags take no value. A long option with a value attached falls through and is then refused,
    // because kValued does not name it.
    if ((long_form && !opt.has_value) || w == "-y") {
      // -y maps to overwrite. An unknown name gives nullptr and falls through to the valued
      // options.
      bool* flag = opt.name == "progress"                 ? &progress
                   : opt.name == "lossless"               ? &lossless
                   : opt.name == "strip"                  ? &strip
                   : opt.name == "auto-orient"            ? &auto_orient
                   : opt.name == "overwrite" || w == "-y" ? &overwrite
                   : opt.name == "in-place"               ? &in_place
                   : opt.name == "progressive"            ? &progressive
                                                          : nullptr;
      if (flag != nullptr) {
        // A repeated flag still claims its word, so the error is what gets reported.
        if (*flag) error = w + " is given twice";
        *flag = true;
        return true;
      }
    }
    // -j4 as well as -j 4.
    if (!long_form && w.size() > 2 && w.rfind("-j", 0) == 0) {
      opt.name.assign(1, 'j');
      opt.value.assign(w, 2);
      opt.has_value = true;
    }
    const bool is_jobs = (long_form && opt.name == "jobs") || (!long_form && opt.name == "j");
    // Short options other than -j are not the tool's.
    if (!long_form && !is_jobs) return false;
    static const std::set<std::string> kValued = {
        "out-dir", "format", "quality", "max-pixels", "keep", "subsampling", "background"};
    if (!is_jobs && kValued.count(opt.name) == 0) return false;
    // This is the spelling messages use: "--quality", or "-j" for either short form.
    const std::string shown = long_form ? "--" + opt.name : w.substr(0, 2);
    // A valued option with no value is still claimed, with an error.
    if (!words.take_value(opt)) {
      error = shown + " needs a value";
      return true;
    }
    // Duplicates are detected by name, so "-j 2 --jobs 3" is "given twice".
    if (!seen_.insert(is_jobs ? "jobs" : opt.name).second) {
      error = shown + " is given twice";
    } else if (opt.name == "out-dir") {
      out_dir = opt.value;
      if (out_dir.empty()) error = "--out-dir needs a directory";
    } else if (opt.name == "format") {
      format = opt.value;
      // format_of_name takes a file name, hence the dot: "png" is looked up as ".png".
      if (format_of_name("." + format) == FileFormat::kUnknown) {
        error = "--format must be png, jpg, jpeg, webp, tif or tiff, not '" + format + "'";
      }
    } else if (is_jobs) {
      // Accepts 1..1024; jobs stays 0, meaning the core count, unless -j is given.
      if (!parse_whole(opt.value, 1, 1024, jobs)) {
        error = shown + " needs a number of files at once, 1..1024, not '" + opt.value + "'";
      }
    } else if (opt.name == "quality") {
      if (!parse_whole(opt.value, 1, 100, quality)) {
        error = "--quality needs a whole number 1..100, not '" + opt.value + "'";
      }
    } else if (opt.name == "keep") {
      // parse_keep returns its own message, or "".
      error = parse_keep(opt.value, keep);
    } else if (opt.name == "subsampling") {
      if (!parse_subsampling(opt.value, subsampling)) {
        error = "--subsampling must be 4:4:4, 4:2:2 or 4:2:0, not '" + opt.value + "'";
      }
    } else if (opt.name == "background") {
      if (!parse_colour(opt.value, background)) {
        error =
            "--background needs a colour as RRGGBB in hex, white or black, not '" + opt.value + "'";
      }
    } else if (!parse_pixels(opt.value, max_pixels) || max_pixels < 1) {
      error = "--max-pixels needs a number of pixels 1.." + std::to_string(kMaxPixels) +
              " (what the library can address), such as 50000000 or 50M, not '" + opt.value + "'";
    }
    return true;
  }

  std::string effects_hint() const override { return " (photofx list shows them)"; }

 private:
  // Names of valued options already seen, as recorded by given().
  std::set<std::string> seen_;
};

// "-" as a file: standard input or output.
constexpr const char* kStandard = "-";

// Either path may be kStandard.
struct Job {
  std::string in, out;
  std::string failure;  // set before the run: the job is not done, and this is said
};

// The names used in messages, with "-" spelled out.
std::string shown_in(const Job& job) { return job.in == kStandard ? "standard input" : job.in; }
std::string shown_out(const Job& job) { return job.out == kStandard ? "standard output" : job.out; }

// Built once in apply and only read by every worker thread.
struct Settings {
  // Points into apply's vector, which outlives the batch.
  const std::vector<Step>* steps;
  int64_t max_pixels;
  // `replace` lets the writer replace an existing output; it is set for -y and --in-place.
  bool auto_orient, replace;
  Keep keep;
  FileFormat standard_format;  // of standard output
  // A template that each job copies before adding its own metadata and replace flag.
  WriteOptions write;
};

// Reads one input, runs the chain and writes the output. Returns the reason for failure,
// naming the file it concerns.
std::string process(const Settings& s, const Job& job) {
  // A job marked in advance, such as an existing output without -y, is reported without reading
  // its input.
  if (!job.failure.empty()) return job.failure;
  Image img;
  Metadata metadata;
  const ReadOptions read{.max_pixels = s.max_pixels, .metadata = &metadata};
  const std::string err =
      job.in == kStandard ? read_image(stdin, img, read) : read_image(job.in, img, read);
  if (!err.empty()) return shown_in(job) + ": " + err;
  // Orientation is applied before the chain, so the effects work on the upright picture.
  if (s.auto_orient) auto_orient(img, metadata);
  // The chain rewrites img.pixels in place at img.width by img.height.
  if (std::string e = fxcat::run_chain(*s.steps, img.pixels, img.width, img.height); !e.empty()) {
    return shown_in(job) + ": " + e;
  }
  // Runs after the chain, against the final image and the background JPEG flattening uses.
  prepare_metadata(metadata, img, s.keep, s.write.background);
  // Copied so the per-file metadata pointer never touches the shared Settings.
  WriteOptions write = s.write;
  write.metadata = &metadata;
  write.replace = s.replace;
  std::string e = job.out == kStandard ? write_image(stdout, s.standard_format, img, write)
                                       : write_image(job.out, img, write);
  // The writer's exists message is matched exactly and given the -y hint.
  if (e == kExistsMessage) e += ": not replaced without -y";
  if (!e.empty()) return shown_out(job) + ": " + e;
  return {};
}

// Progress of a batch on stderr: a bar redrawn in place on a terminal, a line per file
// elsewhere (with --progress), nothing otherwise. Messages about failures go through it so that
// they never land in the middle of the bar.
class Progress {
 public:
  enum class Mode { kQuiet, kLines, kBar };

  // The rate shown is measured from construction.
  Progress(Mode mode, size_t total)
      : mode_(mode), total_(total), start_(std::chrono::steady_clock::now()) {}

  // Only line mode announces each file; index + 1 counts from 1.
  void started(size_t index, const Job& job) {
    if (mode_ != Mode::kLines) return;
    const std::lock_guard lock(mutex_);
    std::fprintf(stderr, "photofx: [%zu/%zu] %s -> %s\n", index + 1, total_, job.in.c_str(),
                 job.out.c_str());
  }

  // Counts and printing share one lock, so lines from several threads never interleave. In bar
  // mode, "\r\033[K" erases the bar first so the message gets a clean line; the bar is then
  // redrawn below it.
  void finished(const std::string& error) {
    const std::lock_guard lock(mutex_);
    ++done_;
    if (!error.empty()) {
      ++failed_;
      if (mode_ == Mode::kBar) std::fputs("\r\033[K", stderr);
      say(error);
    }
    if (mode_ == Mode::kBar) draw();
  }

  // Ends the bar's line so later output starts on a fresh line.
  void end() {
    if (mode_ == Mode::kBar) std::fputc('\n', stderr);
  }

 private:
  // "photofx: [==========          ] 12/40 done, 1 failed, 3.2 files/s", under 80 columns.
  void draw() {
    constexpr size_t kWidth = 20;
    // total_ of 0 draws a full bar instead of dividing by zero; 12 done of 40 fills 12 * 20 / 40 =
    // 6 cells.
    const size_t filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stderr, "\r\033[Kphotofx: [%s%s] %zu/%zu done, %zu failed, %.1f files/s",
                 std::string(filled, '=').c_str(), std::string(kWidth - filled, ' ').c_str(), done_,
                 total_, failed_, seconds > 0 ? double(done_) / seconds : 0.0);
    // The bar never ends in a newline, so it is flushed by hand.
    std::fflush(stderr);
  }

  Mode mode_;
  size_t total_, done_ = 0, failed_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
};

// Runs every job on `threads` threads; returns the number that failed.
size_t run_batch(const Settings& s, const std::vector<Job>& jobs, size_t threads,
                 Progress& progress) {
  // fetch_add hands out each index exactly once, so no two threads take the same job.
  std::atomic<size_t> next{0}, failed{0};
  const auto work = [&] {
    // Each thread keeps taking jobs until the index passes the end.
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      progress.started(i, jobs[i]);
      std::string err;
      // Exceptions become a message for that file, so one bad file ends neither its thread nor the
      // batch.
      try {
        err = process(s, jobs[i]);
      } catch (const std::bad_alloc&) {
        err = shown_in(jobs[i]) + ": out of memory";
      } catch (const std::exception& e) {
        err = shown_in(jobs[i]) + ": " + e.what();
      }
      if (!err.empty()) ++failed;
      progress.finished(err);
    }
  };
  std::vector<std::thread> pool;
  // Starts threads - 1 extra threads, because the calling thread works too; 0 or 1 starts none.
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // Called after every join, so the closing newline follows the last redraw.
  progress.end();
  return failed;
}

// Replaces the last extension: "a.b.jpg" gives "a.b.png", "photo" gives "photo.png", and
// ".profile" gives ".profile.png", since a leading dot is not an extension.
std::string with_extension(const std::string& name, const std::string& ext) {
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + "." + ext;
}

}  // namespace

namespace {

// The same file (hard links and symbolic links included), when both exist.
bool same_file(const std::string& a, const std::string& b) {
  // stat follows symbolic links, and device plus inode identify a file, so links compare as their
  // targets. It is false when either path is missing.
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool exists(const std::string& path) {
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The jobs of the command line's files: IN OUT, --out-dir DIR IN..., or --in-place IN...
// Returns a usage error, or "".
std::string make_jobs(const ApplyOptions& o, const std::vector<std::string>& files,
                      std::vector<Job>& jobs) {
  // Each file is its own output, which rules out a directory, a format or standard input.
  if (o.in_place) {
    if (!o.out_dir.empty()) return "--in-place writes each input over itself: no --out-dir";
    if (!o.format.empty()) return "--in-place keeps each file's format: no --format";
    if (files.empty()) return "apply --in-place needs one or more inputs";
    for (const std::string& f : files) {
      if (f == kStandard) return "--in-place cannot write standard input back";
      // The output format comes from the name, so an unknown extension is refused here and not
      // after decoding.
      if (format_of_name(f) == FileFormat::kUnknown) {
        return f +
               ": --in-place writes a file in the format its name says, and photofx "
               "writes .png, .jpg, .jpeg, .webp, .tif and .tiff";
      }
      // Compared as files, so "a.jpg" and "./a.jpg" are one input.
      for (const Job& j : jobs) {
        if (same_file(j.in, f)) return f + " is given twice (as " + j.in + ")";
      }
      jobs.push_back({f, f, {}});
    }
    return {};
  }
  // Without --out-dir, exactly two files: IN and OUT.
  if (o.out_dir.empty()) {
    if (files.size() != 2) {
      for (const std::string& f : files) {
        // An effect name that is no existing file most likely means a missing ',' between steps.
        if (fxcat::find_effect(f) != nullptr && access(f.c_str(), F_OK) != 0) {
          return "'" + f + "' is an effect: steps are separated by a lone ','";
        }
      }
      return "apply needs IN and OUT, or --out-dir DIR and one or more inputs, or --in-place "
             "and one or more inputs";
    }
    if (files[1] == kStandard && o.format.empty()) {
      return "writing to standard output needs --format (png, jpg, webp or tif)";
    }
    if (files[1] != kStandard && !o.format.empty()) {
      return "--format goes with --out-dir or with '-' (standard output); OUT's name gives its "
             "format";
    }
    jobs.push_back({files[0], files[1], {}});
    return {};
  }
  // Each input goes to DIR/its base name, with the extension replaced when --format is given.
  if (files.empty()) return "apply --out-dir needs one or more inputs";
  std::set<std::string> seen;
  for (const std::string& in : files) {
    if (in == kStandard) return "standard input has no name to be written under in --out-dir";
    std::string name = base_name(in);
    if (!o.format.empty()) name = with_extension(name, o.format);
    const std::string out = o.out_dir + "/" + name;
    // Paths are compared as strings: "a/x.jpg" and "b/x.jpg" both become DIR/x.jpg and are
    // refused.
    if (!seen.insert(out).second) return "two inputs would both be written to " + out;
    jobs.push_back({in, out, {}});
  }
  return {};
}

}  // namespace

int apply(std::span<const std::string> words) {
  if (words.empty()) return usage_error("apply needs an effect (photofx list shows them)");
  ApplyOptions options;
  std::vector<Step> steps;
  const std::string err = fxcat::parse_chain(words, &options, steps);
  // Help comes before the parse error, so --help works on an otherwise faulty line; with one step
  // it describes that effect.
  if (options.help) {
    if (steps.size() == 1) return help_effect(*steps[0].effect);
    std::fputs(apply_help_text().c_str(), stdout);
    return kDone;
  }
  if (!err.empty()) return usage_error(err);

  // File names come with the last step.
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    // Only the last step may carry positional words, because they are the files.
    if (!steps[i].positional.empty()) {
      return usage_error(fxcat::step_label(steps, i) + "unexpected '" + steps[i].positional[0] +
                         "' (the files come after the last step)");
    }
  }
  std::vector<Job> jobs;
  if (std::string e = make_jobs(options, steps.back().positional, jobs); !e.empty()) {
    return usage_error(e);
  }
  // Matters only for a "-" output; kUnknown otherwise.
  const FileFormat standard_format =
      options.format.empty() ? FileFormat::kUnknown : format_of_name("." + options.format);
  bool any_webp = false, any_lossy = false, any_jpeg = false;
  for (const Job& job : jobs) {
    const FileFormat f = job.out == kStandard ? standard_format : format_of_name(job.out);
    if (f == FileFormat::kUnknown) {
      return usage_error(job.out +
                         ": unknown image format (use .png, .jpg, .jpeg, .webp, .tif or .tiff)");
    }
    any_webp = any_webp || f == FileFormat::kWebp;
    any_jpeg = any_jpeg || f == FileFormat::kJpeg;
    // Lossy outputs are JPEG, and WebP without --lossless.
    any_lossy =
        any_lossy || f == FileFormat::kJpeg || (f == FileFormat::kWebp && !options.lossless);
  }
  // An option that would affect none of the outputs is a usage error, not silently ignored.
  if (options.lossless && !any_webp) return usage_error("--lossless is for WebP outputs");
  if (options.quality != 0 && !any_lossy) {
    return usage_error("--quality is for JPEG and lossy WebP outputs");
  }
  for (const char* jpeg_only : {"subsampling", "background"}) {
    if (options.given(jpeg_only) && !any_jpeg) {
      return usage_error(std::string("--") + jpeg_only + " is for JPEG outputs");
    }
  }
  if (options.progressive && !any_jpeg) return usage_error("--progressive is for JPEG outputs");
  if (options.strip && options.given("keep")) {
    return usage_error("--strip leaves everything out and --keep says what stays: give one");
  }
  // Only the two-file form can write to standard output, so one job is enough to check.
  if (jobs.size() == 1 && jobs[0].out == kStandard && isatty(STDOUT_FILENO) != 0) {
    return usage_error("standard output is a terminal: send it to a file or a program");
  }

  // Nothing the user did not name as an output is written over: not an input (unless in place),
  // not a mask, and not an existing file without -y.
  std::vector<std::string> inputs;
  // Masks count as inputs, so a mask is never written over.
  for (const Job& job : jobs) inputs.push_back(job.in);
  for (const Step& step : steps) {
    if (!step.mask_path.empty()) inputs.push_back(step.mask_path);
  }
  for (Job& job : jobs) {
    // Missing outputs and standard output cannot clash with anything.
    if (job.out == kStandard || !exists(job.out)) continue;
    for (const std::string& in : inputs) {
      // An output that is an input is refused, except each --in-place file's own input.
      if (in == kStandard || !same_file(in, job.out) || (options.in_place && in == job.in)) {
        continue;
      }
      return usage_error(job.out + " is " + (in == job.out ? "an input" : "the input " + in) +
                         ": apply does not write over its inputs (--in-place edits them on "
                         "purpose)");
    }
    // An existing output without -y fails only its own job, at run time, so the other files still
    // run.
    if (!options.overwrite && !options.in_place) {
      job.failure = job.out + ": " + kExistsMessage + ": not replaced without -y";
      if (jobs.size() == 1) {
        job.failure +=
            " (if the shell made IN and OUT of a pattern such as *.jpg, use "
            "--out-dir DIR or --in-place)";
      }
    }
  }

  // Masks are read once, for every input.
  std::vector<MaskFile> masks(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].mask_path.empty()) continue;
    // A mask that cannot be read fails the whole command before any file is touched.
    if (std::string e = read_mask(steps[i].mask_path, options.max_pixels, masks[i]); !e.empty()) {
      say(e);
      return kFailed;
    }
    // The selection points into masks[i].bytes, so `masks` must not be resized or dropped until
    // run_batch returns.
    steps[i].selection.mask = {.bytes = masks[i].bytes.data(),
                               .width = masks[i].width,
                               .height = masks[i].height,
                               .name = steps[i].mask_path};
  }
  // Made before any thread writes into it.
  if (!options.out_dir.empty()) {
    if (std::string e = make_directory(options.out_dir); !e.empty()) {
      say(e);
      return kFailed;
    }
  }

  // --strip keeps nothing, and a quality of 0 takes the catalogue's default.
  const Settings settings{
      .steps = &steps,
      .max_pixels = options.max_pixels,
      .auto_orient = options.auto_orient,
      .replace = options.overwrite || options.in_place,
      .keep = options.strip ? Keep::none() : options.keep,
      .standard_format = standard_format,
      .write = {.quality = options.quality != 0 ? static_cast<int>(options.quality)
                                                : fxcat::kDefaultQuality,
                .lossless = options.lossless,
                .subsampling = options.subsampling,
                .progressive = options.progressive,
                .background = options.background}};
  // The bar needs a terminal: with --out-dir it is the default there, elsewhere --progress gives
  // lines and otherwise nothing is printed.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const Progress::Mode mode = terminal && (options.progress || !options.out_dir.empty())
                                  ? Progress::Mode::kBar
                              : options.progress ? Progress::Mode::kLines
                                                 : Progress::Mode::kQuiet;
  Progress progress(mode, jobs.size());
  // hardware_concurrency may report 0, hence at least 1.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // No more threads than jobs: 3 files on 8 cores use 3 threads, while -j 16 with 40 files uses
  // 16.
  const size_t threads =
      std::min(jobs.size(), options.jobs != 0 ? static_cast<size_t>(options.jobs) : cores);
  // The exit is kDone only when no file failed.
  return run_batch(settings, jobs, threads, progress) == 0 ? kDone : kFailed;
}

}  // namespace fxtool
