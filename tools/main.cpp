// photofx: the library's effects on PNG, JPEG, WebP and TIFF files.
//
//   photofx list                                  every effect with its parameters
//   photofx apply STEP [, STEP]... [options] IN OUT   a chain of effects on a file (apply.cpp)
//   photofx gallery [IN] [-o DIR]                 every effect on one photograph
//
// Exit status: 0 when everything was done, 1 when a file could not be read, processed or
// written (the other files of the run are still done), 2 for a bad command line. Every problem
// is one line on stderr; no output file is ever left half-written.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/chain.h"
#include "catalog/effects.h"
#include "catalog/params.h"
#include "photofx.h"
#include "tools/cli.h"
#include "tools/gallery.h"
#include "tools/image.h"
#include "tools/sample.h"

namespace fxtool {

// Adjacent literals join into one string, so nothing in this text depends on run-time values. help
// prints it to stdout, and run prints it to stderr when no command is given.
std::string usage_text() {
  return "usage:\n"
         "  photofx list                  every effect, its parameters and their ranges\n"
         "  photofx help [EFFECT]         this text, or one effect explained\n"
         "  photofx help apply            apply's options in full\n"
         "  photofx apply STEP [, STEP]... [options] IN OUT\n"
         "  photofx apply STEP [, STEP]... [options] --out-dir DIR IN...\n"
         "  photofx apply STEP [, STEP]... [options] --in-place IN...\n"
         "  photofx gallery [IN] [-o DIR] [--only EFFECT,...]\n"
         "  photofx --version\n"
         "\n"
         "A STEP is an effect with its parameters (--level 13 or --level=13) and its\n"
         "selection. Steps are separated by a lone ',' and run in order on the decoded\n"
         "picture, which is encoded once at the end:\n"
         "  photofx apply brightness --level 13 , contrast --level 12 ,\n"
         "                vintage --ellipse 300,200,120,80 in.jpg out.jpg\n"
         "\n"
         "Files: PNG, JPEG, WebP or TIFF, read by content, written by the extension of\n"
         "OUT; '-' is standard input or output. The photograph's metadata is kept. An\n"
         "existing OUT is replaced only with -y, and an input only with --in-place.\n"
         "\n"
         "gallery: one PNG per effect setting, contact-sheet.png and index.html in DIR\n"
         "(default: gallery); without IN, the bundled sample photograph.\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read, processed or written,\n"
         "2 a bad command line.\n";
}

// It is built at run time because the default quality comes from fxcat::kDefaultQuality, so the
// text always follows that constant.
std::string apply_help_text() {
  const std::string quality = std::to_string(fxcat::kDefaultQuality);
  return "usage:\n"
         "  photofx apply STEP [, STEP]... [options] IN OUT\n"
         "  photofx apply STEP [, STEP]... [options] --out-dir DIR IN...\n"
         "  photofx apply STEP [, STEP]... [options] --in-place IN...\n"
         "\n"
         "A STEP is an effect with its parameters and its selection; steps are separated\n"
         "by a lone ','. photofx list shows the effects, photofx help EFFECT one of them.\n"
         "\n"
         "selection (a pixel is edited when every option given selects it; none: all):\n"
         "  --rect X,Y,W,H         columns X..X+W-1, rows Y..Y+H-1\n"
         "  --ellipse CX,CY,RX,RY  centre and radii in pixels, edge included\n"
         "  --mask FILE            an image of the same size: grey 128 or more selects\n"
         "                         (grey = (77 R + 150 G + 29 B) / 256 x alpha / 255)\n"
         "\n"
         "files: PNG, JPEG, WebP or TIFF, read by content, written by the extension of\n"
         "OUT (.png, .jpg, .jpeg, .webp, .tif, .tiff). IN '-' is standard input, OUT '-'\n"
         "standard output (with --format).\n"
         "  -y, --overwrite        replace an existing OUT (never an input)\n"
         "  --in-place             write each IN over itself, in its own format\n"
         "  --quality N            JPEG and lossy WebP quality, 1..100 (" +
         quality +
         ")\n"
         "  --lossless             lossless WebP\n"
         "  --subsampling S        JPEG chroma: 4:2:0 (default), 4:2:2 or 4:4:4\n"
         "  --progressive          progressive JPEG\n"
         "  --background RRGGBB    JPEG has no alpha: blend over this colour (ffffff)\n"
         "  --max-pixels N         refuse larger pictures unread: 250M by default;\n"
         "                         N may end in k, M or G (50M: 50 million)\n"
         "\n"
         "metadata (copied to the output where its format has a place for it):\n"
         "  --keep LIST            keep only these: exif, gps, thumbnail, icc, xmp,\n"
         "                         iptc, or all (default) or none; gps and thumbnail\n"
         "                         need exif. An orientation other than 1 stays.\n"
         "  --strip                keep none of it (--keep none)\n"
         "  --auto-orient          turn the picture upright by its EXIF orientation first\n"
         "\n"
         "batches:\n"
         "  --out-dir DIR          write each IN to DIR under its own name\n"
         "  --format EXT           ... with this extension (png, jpg, webp, tif, ...)\n"
         "  -j N, --jobs N         files at once (default: one per core)\n"
         "  --progress             show progress even when stderr is not a terminal\n";
}

// Every diagnostic goes through here, as one stderr line prefixed with the program's name.
void say(const std::string& message) { std::fprintf(stderr, "photofx: %s\n", message.c_str()); }

// Reports the message and returns kUsage, so each parser can stop with a single return
// usage_error(...).
int usage_error(const std::string& message) {
  say(message);
  return kUsage;
}

// Only '/' separates: "dir/a.jpg" gives "a.jpg", "a.jpg" comes back unchanged and "dir/" gives an
// empty name.
std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns empty on success, else the reason prefixed with the path. An existing directory raises
// no error, so a rerun into the same directory works; the is_directory check refuses a path that
// is still not a directory afterwards.
std::string make_directory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return dir + ": cannot create the directory: " + ec.message();
  if (!std::filesystem::is_directory(dir, ec)) return dir + ": not a directory";
  return {};
}

namespace {

using fxcat::Effect;
using fxcat::Param;
using fxcat::Selects;

// A lone "-" is not an option but a positional word, so '-' stays usable as a file name; anything
// longer that starts with '-' counts as an option.
bool is_option(const std::string& s) { return s.size() > 1 && s[0] == '-'; }

// `text` in lines of at most `width` columns, broken at spaces; lines after the first are
// indented by `indent`.
std::string wrap(std::string_view text, size_t width, size_t indent, size_t column = 0) {
  // column counts the characters already on the current line, and first is where the text starts,
  // so the first word gets neither a space nor a break. Example: wrap("a bb ccc", 6, 2) writes "a
  // bb" (column 4); ccc would reach 8 > 6, so the result is "a bb\n  ccc".
  std::string out;
  const size_t first = column;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // A word wider than the width is still placed, alone on its line, never split.
    if (column > first && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (column > first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return out;
}

int version() {
  std::printf("photofx %s (the command-line tool)\n", PHOTOFX_TOOL_VERSION);
  std::printf("libphotofx %d.%d.%d\n", PHOTOFX_VERSION_MAJOR, PHOTOFX_VERSION_MINOR,
              PHOTOFX_VERSION_PATCH);
  std::printf("%s\n", codec_versions().c_str());
  return kDone;
}

// ---- list and help ----------------------------------------------------------------------------

std::string param_list(const Effect& e) {
  // Parameters are joined by two spaces, each as --name followed by fxcat::describe's text; an
  // effect without any shows "(no parameters)".
  std::string s;
  for (size_t k = 0; k < e.param_count(); ++k) {
    s += std::string(k == 0 ? "" : "  ") + "--" + e.params[k].name + " " +
         fxcat::describe(e.params[k]);
  }
  return s.empty() ? "(no parameters)" : s;
}

int list_effects() {
  // The first pass finds the longest name and family, so %-*s pads every row to the same columns;
  // printf takes those widths as int, hence the casts.
  size_t name_width = 0, family_width = 0;
  for (const Effect& e : fxcat::effects()) {
    name_width = std::max(name_width, std::string_view(e.name).size());
    family_width = std::max(family_width, std::string_view(e.family).size());
  }
  for (const Effect& e : fxcat::effects()) {
    std::printf("%-*s  %-*s  %s  - %s\n", static_cast<int>(name_width), e.name,
                static_cast<int>(family_width), e.family, param_list(e).c_str(), e.summary);
  }
  std::printf("\nW, H: the image's width and height; L: its longer side.\n");
  return kDone;
}

// With no word, this prints the general usage. With one word, apply gets its own text, the other
// command names get the general usage, and an effect gets its page. Command names are matched
// first, so they win over an effect of the same name; more than one word is a usage error.
int help(fxcat::Words& args) {
  if (args.done()) {
    std::fputs(usage_text().c_str(), stdout);
    return kDone;
  }
  const std::string name = args.next();
  if (!args.done()) return usage_error("help takes one command or effect");
  if (name == "apply") {
    std::fputs(apply_help_text().c_str(), stdout);
    return kDone;
  }
  if (name == "list" || name == "gallery" || name == "help") {
    std::fputs(usage_text().c_str(), stdout);
    return kDone;
  }
  const Effect* e = fxcat::find_effect(name);
  if (e == nullptr) {
    return usage_error("'" + name +
                       "' is neither an effect nor a command (photofx list shows the effects)");
  }
  return help_effect(*e);
}

// ---- gallery ----------------------------------------------------------------------------------

int gallery(fxcat::Words& args) {
  // An empty input means the bundled sample. Any non-option word is the input, and a second one is
  // refused.
  std::string input, dir = "gallery", only;
  bool have_dir = false, have_only = false;
  while (!args.done()) {
    const std::string text = args.next();
    if (!is_option(text)) {
      if (!input.empty()) return usage_error("gallery takes one input photograph");
      input = text;
      continue;
    }
    fxcat::Option opt = fxcat::split_option(text);
    // This is checked before the option is validated, so --help or -h ends parsing with the usage
    // and the done status.
    if (opt.name == "help" || text == "-h") {
      std::fputs(usage_text().c_str(), stdout);
      return kDone;
    }
    // -o and --out-dir set the same thing. have binds to that setting's flag, so each setting can
    // be given once in either spelling.
    const bool is_dir = text == "-o" || opt.name == "out-dir";
    if (!is_dir && opt.name != "only") return usage_error("unknown option " + text);
    // An empty value counts as missing, so --only= is a usage error rather than an empty effect
    // list.
    if (!args.take_value(opt) || opt.value.empty()) return usage_error(text + " needs a value");
    bool& have = is_dir ? have_dir : have_only;
    if (have) return usage_error(text + " is given twice");
    have = true;
    (is_dir ? dir : only) = opt.value;
  }

  // Without --only, every effect in catalog order. With it, the names are split at commas and kept
  // in the order given, duplicates included. The first unknown name stops the command before any
  // photograph is read.
  std::vector<const Effect*> chosen;
  if (only.empty()) {
    for (const Effect& e : fxcat::effects()) chosen.push_back(&e);
  } else {
    std::string_view rest = only;
    while (true) {
      const size_t comma = rest.find(',');
      const std::string name(rest.substr(0, comma));
      const Effect* e = fxcat::find_effect(name);
      if (e == nullptr) return usage_error("unknown effect '" + name + "' in --only");
      chosen.push_back(e);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }

  // The label passed to make_gallery and printed at the end is the sample's name or the input's
  // name without its directories.
  Image photo;
  const std::string source = input.empty() ? kSampleName : base_name(input);
  const std::string err = input.empty()
                              ? decode_image(sample_photo_data(), sample_photo_size(), photo)
                              : read_image(input, photo);
  if (!err.empty()) {
    say((input.empty() ? std::string("the bundled ") + kSampleName : input) + ": " + err);
    return kFailed;
  }
  // The directory is made only after the effect list and the photograph are good, so a bad name or
  // input leaves no new directory behind.
  if (std::string e = make_directory(dir); !e.empty()) {
    say(e);
    return kFailed;
  }
  int32_t pictures = 0;
  if (std::string e = make_gallery(photo, source, dir, chosen, pictures); !e.empty()) {
    say(e);
    return kFailed;
  }
  std::printf("photofx: gallery of %d pictures of %s written to %s (open %s/index.html)\n",
              static_cast<int>(pictures), source.c_str(), dir.c_str(), dir.c_str());
  return kDone;
}

// With no command, the usage goes to stderr as a command-line error. apply parses the copied words
// itself; the other commands read them through args. list and version refuse extra words.
int run(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage_text().c_str(), stderr);
    return kUsage;
  }
  const std::string command = argv[1];
  const std::vector<std::string> words(argv + 2, argv + argc);
  fxcat::Words args(words);
  if (command == "list")
    return args.done() ? list_effects() : usage_error("list takes no arguments");
  if (command == "apply") return apply(words);
  if (command == "gallery") return gallery(args);
  if (command == "help" || command == "--help" || command == "-h") return help(args);
  if (command == "--version" || command == "version") {
    return args.done() ? version() : usage_error(command + " takes no arguments");
  }
  return usage_error("unknown command '" + command + "'");
}

}  // namespace

// Writes the effect's page to stdout, wrapped at 80 columns: a title, how the selection works, a
// note on shared state, one line per parameter and the gallery's settings.
int help_effect(const fxcat::Effect& e) {
  constexpr size_t kColumns = 80;
  std::printf("%s\n",
              wrap(std::string(e.name) + " (" + e.family + "): " + e.summary, kColumns, 2).c_str());
  const char* how = "";
  // For a Selects value not listed here, how stays empty and the line reads just "selection: ".
  switch (e.selects()) {
    case Selects::kMask:
      how = "edited by the library's partial variant";
      break;
    case Selects::kKeep:
      how = "the whole picture is edited, then only the selected pixels are kept";
      break;
    case Selects::kNothing:
      how = "none (the effect changes the picture's size)";
      break;
  }
  std::printf("%s\n", wrap(std::string("selection: ") + how, kColumns, 2).c_str());
  if (e.state() != fxcat::State::kNone) {
    std::printf("%s\n", wrap("uses the library's module-wide state: never runs at the same time "
                             "as another effect that does",
                             kColumns, 2)
                            .c_str());
  }
  // "  --name RANGE" then the help, indented under it when the two do not fit on one line.
  for (size_t k = 0; k < e.param_count(); ++k) {
    const Param& p = e.params[k];
    // A head of up to 39 characters is padded to column 40, so a 39-character head gets one space.
    // A head of 40 or more ends its line, and the help starts at column 40 on the next line.
    std::string head = std::string("  --") + p.name + " " + fxcat::describe(p);
    constexpr size_t kHelpColumn = 40;
    if (head.size() + 1 > kHelpColumn) {
      head += "\n" + std::string(kHelpColumn, ' ');
    } else {
      head += std::string(kHelpColumn - head.size(), ' ');
    }
    // wrap starts counting at column 40 and indents continuation lines by 40, so the help stays in
    // one column.
    std::printf("%s%s\n", head.c_str(), wrap(p.help, kColumns, kHelpColumn, kHelpColumn).c_str());
  }
  // The gallery's settings, when it shows the effect at any (not only at its defaults).
  if (e.gallery != nullptr && e.gallery[0] != '\0')
    std::printf("%s\n", wrap(std::string("gallery: ") + e.gallery, kColumns, 2).c_str());
  return kDone;
}

}  // namespace fxtool

// Any exception escaping run becomes one stderr line and the failure status. bad_alloc must be
// caught first because it is also a std::exception, whose what() text would otherwise replace "out
// of memory".
int main(int argc, char** argv) {
  try {
    return fxtool::run(argc, argv);
  } catch (const std::bad_alloc&) {
    fxtool::say("out of memory");
  } catch (const std::exception& e) {
    fxtool::say(e.what());
  }
  return fxtool::kFailed;
}
