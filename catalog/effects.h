// The effect catalogue: every effect the hosts offer (the photofx tool, the Python module, the
// web editor), described once.
//
// Each effect is one row of the table in catalog/effects.cpp: its name, its family, a one-line
// summary, its parameters (name, kind, range, default, help), the library exports it runs (rows
// of the export table, catalog/exports.h) and the settings a gallery shows. Everything else
// follows from those exports: how the effect takes a selection, the module-wide state it locks,
// whether it may run in place, whether it changes the picture's size, and how its parameters
// become the exports' arguments (catalog/run.cpp). Nothing here reads or writes pixels or files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "catalog/exports.h"
#include "frame/frame.h"

namespace fxcat {

using pfx::catalog::Bounds;
using pfx::catalog::Export;

// The library's own limit on the pixels of a picture.
using pfx::kMaxPixels;

// The most pixels a host accepts from a file or an upload unless told otherwise: above every
// camera's and phone's photograph (the largest sensors give 200 megapixels), below what a few
// hostile files (a small PNG can declare 20000 x 20000) could make a service allocate. 4 bytes a
// pixel: 1 GB at most for one picture.
constexpr int64_t kDefaultMaxPixels = 250'000'000;

// The quality JPEG and lossy WebP files are written at unless the caller says otherwise. Hosts
// that write files (the tool, the Python batch) share it: their outputs are the same pixels only
// with the same encoder settings.
constexpr int32_t kDefaultQuality = 92;

// Options the hosts keep for themselves; no effect parameter may take one of these names (the
// catalogue checks its table against them when it is compiled).
inline constexpr const char* kHostOptions[] = {
    "mask",     "rect",        "ellipse",     "out-dir",     "progress",   "help", "jobs",
    "j",        "quality",     "strip",       "auto-orient", "max-pixels", "only", "o",
    "version",  "lossless",    "format",      "h",           "keep",       "y",    "overwrite",
    "in-place", "subsampling", "progressive", "background"};

// How an effect confines itself to a selection.
enum class Selects : uint8_t {
  kMask,     // the library has a partial variant: it gets the mask and bounds
  kKeep,     // the library edits whole images only: the unselected pixels are put back
  kNothing,  // the effect changes the image's size: a selection is refused
};

// Module-wide library state an effect uses. Effects with the same state must never run at the
// same time in one process; the catalogue takes a lock per state (catalog/run.h), so hosts with
// threads need do nothing more.
enum class State : uint8_t {
  kNone,
  kBlurWorkspace,  // the preview workspace shared by the blur and tilt-shift previews
  kAutoAdjust,     // auto adjust's four parameters, read by auto adjust and downlight
};

// What an integer parameter's range is measured against. Positions and lengths depend on the
// image: their range ends at the image's width, height or longer side, and their default is a
// fraction of it in thousandths (500 is the middle).
enum class Extent : uint8_t { kNone, kWidth, kHeight, kLonger };

enum class Kind : uint8_t { kInteger, kReal, kChoice };

// One named value of a choice parameter, e.g. {"horizontal", MIRROR_HORIZONTAL}.
struct Choice {
  const char* label;
  int32_t value;
};

struct Param {
  const char* name = nullptr;  // option name without the dashes; null ends the list
  const char* help = "";
  Kind kind = Kind::kInteger;
  Extent extent = Extent::kNone;
  // kInteger and kReal without extent: the range and default as they stand. With an extent:
  // min as it stands, max added to the extent (-1: up to the last column or row), def in
  // thousandths of the extent. kChoice: def is the index of the default choice.
  double min = 0;
  double max = 0;
  double def = 0;
  const Choice* choices = nullptr;
  int32_t choice_count = 0;
};

constexpr size_t kMaxParams = 6;
// Parameter values in the entry's order: numbers as they are, choices as their library value.
using Values = std::array<double, kMaxParams>;

// Where a parameter goes among an export's arguments (pfx::catalog::Args), told by its name:
// the brushes' and warps' placement, the tilt-shift band, the mirror line, control_gamma's real;
// every other parameter is the export's next level.
enum class Slot : uint8_t {
  kLevel,
  kCx,
  kCy,
  kRadius,
  kFast,
  kCentre,
  kHalfHeight,
  kReal,
  kColumn,
  kRow
};

constexpr Slot slot_of(const Param& p) {
  if (p.kind == Kind::kReal) return Slot::kReal;
  constexpr std::pair<std::string_view, Slot> kNamed[] = {
      {"cx", Slot::kCx},         {"cy", Slot::kCy},         {"radius", Slot::kRadius},
      {"fast", Slot::kFast},     {"centre", Slot::kCentre}, {"half-height", Slot::kHalfHeight},
      {"column", Slot::kColumn}, {"row", Slot::kRow}};
  for (const auto& [name, slot] : kNamed) {
    if (name == p.name) return slot;
  }
  return Slot::kLevel;
}

// A row of the export table, or none. Whether there is one is a flag of its own, so that the
// compiler checks the table in every build: under the sanitizers, comparing an address with null
// is no constant expression.
class ExportRef {
 public:
  constexpr ExportRef() = default;
  constexpr explicit ExportRef(const Export& row) : row_(&row), set_(true) {}
  constexpr explicit operator bool() const { return set_; }
  constexpr const Export& operator*() const { return *row_; }
  constexpr const Export* operator->() const { return row_; }

 private:
  const Export* row_ = nullptr;
  bool set_ = false;
};

// An effect whose library calls keep a workspace between previews (the blur and tilt-shift
// previews): begin builds it from the picture and selection, preview draws one set of values from
// the same picture into dst, end releases it. Run alone, the effect is the three in a row; an
// editor's slider runs begin once per drag and preview per move (Session, catalog/run.h).
struct Stages {
  ExportRef begin, preview, end;
};

struct Effect {
  const char* name;
  const char* family;
  const char* summary;
  std::array<Param, kMaxParams> params;
  // The exports the effect runs: the whole-image call, and the call under a selection (either may
  // be missing), or the stages of a preview.
  ExportRef full = {};
  ExportRef partial = {};
  Stages stages = {};
  // Values within the ranges that the library would still do nothing with: the refusal, or null.
  const char* (*refuse)(const Values&) = nullptr;
  // Settings a gallery shows, one picture each, separated by ';'. Each is a comma-separated
  // list of NAME=VALUE overriding the defaults; an empty item is the defaults. Null: not shown.
  const char* gallery = nullptr;

  constexpr size_t param_count() const {
    size_t n = 0;
    while (n < kMaxParams && params[n].name != nullptr) ++n;
    return n;
  }

  constexpr bool has_stages() const { return static_cast<bool>(stages.begin); }

  // The export that takes the parameters: the preview stage, or the whole-image call (the partial
  // one when there is no other).
  constexpr const Export& main() const {
    return has_stages() ? *stages.preview : full ? *full : *partial;
  }

  constexpr Selects selects() const {
    const bool masked = static_cast<bool>(partial) ||
                        (has_stages() && pfx::catalog::takes_mask(stages.begin->shape));
    if (masked) return Selects::kMask;
    return resizes() ? Selects::kNothing : Selects::kKeep;
  }

  constexpr State state() const {
    const uint16_t needs =
        main().needs | (has_stages() ? stages.begin->needs : 0) | (partial ? partial->needs : 0);
    if ((needs & pfx::catalog::kWorkspace) != 0) return State::kBlurWorkspace;
    if ((needs & pfx::catalog::kAutoParameters) != 0) return State::kAutoAdjust;
    return State::kNone;
  }

  // Only the mirror changes the picture's size: the library names the output's, which the host
  // allocates.
  constexpr bool resizes() const { return main().shape == pfx::catalog::Shape::kMirror; }

  // The effect gives the same pixels with its source as its destination (checked by the tool's
  // tests for every effect that says so). Hosts then need only one image in memory.
  constexpr bool in_place() const { return !pfx::catalog::reads_as_it_writes(main().shape); }
};

// The catalogue, in the order lists and galleries show it.
std::span<const Effect> effects();
const Effect* find_effect(std::string_view name);

// What an editor's slider runs while it moves, as the start of a step in the chain syntax: the
// entry NAME-preview when the table has one with the same parameters (the blur and tilt-shift
// workspaces, the vignette, vintage and pop-art previews), or the effect with "--fast on" (the
// warps). Empty: the effect itself serves.
std::string preview_step(const Effect& effect);

// Whether `effect` is another entry's preview stage (blur-preview for blur): an editor lists the
// effect and runs the stage for it while a slider moves.
bool is_preview_of_another(const Effect& effect);

// ---- Parameter constructors for the table ---------------------------------------------------

// A slider or other integer setting with a fixed range.
constexpr Param integer(const char* name, int32_t min, int32_t max, int32_t def, const char* help) {
  return {.name = name, .help = help, .min = double(min), .max = double(max), .def = double(def)};
}

constexpr Param real(const char* name, double min, double max, double def, const char* help) {
  return {.name = name, .help = help, .kind = Kind::kReal, .min = min, .max = max, .def = def};
}

// A column of the image (0 .. width - 1); the default is `permille` thousandths of the width.
constexpr Param column(const char* name, int32_t permille, const char* help) {
  return {.name = name, .help = help, .extent = Extent::kWidth, .max = -1, .def = double(permille)};
}

// A row of the image (0 .. height - 1).
constexpr Param row(const char* name, int32_t permille, const char* help) {
  return {
      .name = name, .help = help, .extent = Extent::kHeight, .max = -1, .def = double(permille)};
}

// A number of rows, 0 .. height.
constexpr Param rows(const char* name, int32_t permille, const char* help) {
  return {.name = name, .help = help, .extent = Extent::kHeight, .def = double(permille)};
}

// A length in pixels, min .. the image's longer side.
constexpr Param length(const char* name, int32_t min, int32_t permille, const char* help) {
  return {.name = name,
          .help = help,
          .extent = Extent::kLonger,
          .min = double(min),
          .def = double(permille)};
}

template <size_t N>
constexpr Param choice(const char* name, const Choice (&choices)[N], int32_t def_index,
                       const char* help) {
  return {.name = name,
          .help = help,
          .kind = Kind::kChoice,
          .def = double(def_index),
          .choices = choices,
          .choice_count = static_cast<int32_t>(N)};
}

}  // namespace fxcat
