// photofx._photofx: the effect catalogue over numpy arrays, the native half of the Python package.
//
// photofx/__init__.py makes one Python function per catalogue entry; each calls run() with the
// entry's index and its parameters in the entry's order. Every argument is checked before a
// pixel is written, and the pixel work runs with the GIL released. Effects that use the library's
// module-wide state are serialised by the catalogue's locks, taken without the GIL; this module
// keeps no lock of its own. Batches read and write files through the tool's image and metadata
// layer, so that their files are the tool's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/chain.h"
#include "catalog/effects.h"
#include "catalog/json.h"
#include "catalog/params.h"
#include "catalog/run.h"
#include "catalog/selection.h"
#include "catalog/texture.h"
#include "photofx.h"
#include "tools/image.h"
#include "tools/metadata.h"

namespace py = pybind11;

namespace {

using fxcat::Effect;
using fxcat::Kind;
using fxcat::Param;
using fxcat::Pixels;
using fxcat::SelectionRequest;
using fxcat::Values;

// ---- Messages -------------------------------------------------------------------------------

std::string py_name(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c == '-') c = '_';
  }
  return s;
}

std::string type_name(py::handle h) { return Py_TYPE(h.ptr())->tp_name; }

std::string repr_of(py::handle h) { return py::repr(h).cast<std::string>(); }

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

[[noreturn]] void type_error(const std::string& message) { throw py::type_error(message); }
[[noreturn]] void value_error(const std::string& message) { throw py::value_error(message); }

// The catalogue words its messages for the command line ("--high must be above --low");
// Python callers wrote high=.
std::string as_keyword(std::string message) {
  for (size_t at = message.find("--"); at != std::string::npos; at = message.find("--", at)) {
    message.erase(at, 2);
    for (size_t i = at; i < message.size() &&
                        (std::isalnum(static_cast<unsigned char>(message[i])) || message[i] == '-');
         ++i) {
      if (message[i] == '-') message[i] = '_';
    }
  }
  return message;
}

// A failure of the library or the catalogue, raised as Python would.
[[noreturn]] void failed(const std::string& fn, const std::string& err) {
  if (err.find("out of memory") != std::string::npos) throw std::bad_alloc();
  value_error(fn + ": " + as_keyword(err));
}

// ---- Pictures -------------------------------------------------------------------------------

enum class Layout { kBgra, kRgba };

Layout layout_arg(const std::string& fn, py::handle layout) {
  if (layout.is_none()) return Layout::kBgra;
  if (py::isinstance<py::str>(layout)) {
    const std::string s = layout.cast<std::string>();
    if (s == "bgra") return Layout::kBgra;
    if (s == "rgba") return Layout::kRgba;
  }
  value_error(fn + ": layout must be 'bgra' or 'rgba', not " + repr_of(layout));
}

// A picture given as an array. The array is held, so the memory stays while the GIL is released.
struct Picture {
  py::array array;
  int32_t width = 0, height = 0;
  bool bytes = false;  // uint8 (H, W, 4) rather than uint32 (H, W)
  void* data = nullptr;

  size_t size() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
  uint32_t* words() const { return static_cast<uint32_t*>(data); }
  const char* begin() const { return static_cast<const char*>(data); }
  const char* end() const { return begin() + size() * 4; }
};

std::string shape_of(const py::array& a) {
  std::string s = "(";
  for (py::ssize_t i = 0; i < a.ndim(); ++i) {
    s += (i == 0 ? "" : ", ") + std::to_string(a.shape(i));
  }
  return s + (a.ndim() == 1 ? ",)" : ")");
}

std::string shape_text(int32_t width, int32_t height, bool bytes) {
  return "(" + std::to_string(height) + ", " + std::to_string(width) + (bytes ? ", 4)" : ")");
}

// "a uint8 ...", "an int32 ...": every message that names a kind of array takes its article
// from here. (The u of uint is read as in "unit".)
std::string with_article(const std::string& noun) {
  const char c = noun.empty() ? ' ' : static_cast<char>(std::tolower(noun[0]));
  return (c == 'a' || c == 'e' || c == 'i' || c == 'o' ? "an " : "a ") + noun;
}

// "an int32 array of shape (2, 3)"
std::string described(const py::array& a) {
  return with_article(py::str(a.dtype()).cast<std::string>() + " array of shape " + shape_of(a));
}

// An argument as messages name it: an array by its dtype and shape, anything else by its type,
// as Python's own messages do ("must be str, not int").
std::string described(py::handle obj) {
  if (py::isinstance<py::array>(obj)) return described(py::reinterpret_borrow<py::array>(obj));
  return type_name(obj);
}

constexpr const char* kNative =
    "a uint32 array (H, W) of 0xAARRGGBB words or a uint8 array (H, W, 4) of B, G, R, A bytes";
constexpr const char* kRgba = "a uint8 array (H, W, 4) of R, G, B, A bytes (layout='rgba')";

// The way out for pictures of three channels, which the library cannot take.
constexpr const char* kNoAlpha =
    ". It has no alpha: photofx.from_pil(PIL.Image.fromarray(img)) converts R, G, B bytes, or "
    "add an opaque alpha with np.dstack((img, np.full(img.shape[:2], 255, np.uint8))) and pass "
    "layout='rgba' if the bytes are R, G, B";

// An image argument; `fn` and `arg` name it in messages ("brightness: img").
Picture picture_arg(const std::string& fn, const char* arg, py::handle obj, Layout layout) {
  const auto what = [&] { return fn + ": " + arg; };
  const char* expected = layout == Layout::kRgba ? kRgba : kNative;
  if (!py::isinstance<py::array>(obj)) {
    const bool pil = py::hasattr(obj, "getbands") && py::hasattr(obj, "tobytes");
    type_error(what() + " must be " + expected + ", not " + type_name(obj) +
               (pil ? " (photofx.from_pil converts a PIL image)" : ""));
  }
  auto a = py::reinterpret_borrow<py::array>(obj);
  const bool u32 = py::isinstance<py::array_t<uint32_t>>(a) && layout == Layout::kBgra;
  const bool u8 = py::isinstance<py::array_t<uint8_t>>(a);
  if (!u32 && !u8) type_error(what() + " must be " + expected + ", not " + described(a));
  if (u32 ? a.ndim() != 2 : (a.ndim() != 3 || a.shape(2) != 4)) {
    const bool three = u8 && a.ndim() == 3 && a.shape(2) == 3;
    value_error(what() + " must be " + expected + ", not " + described(a) +
                (three ? kNoAlpha : ""));
  }
  if (!(a.flags() & py::array::c_style)) {
    value_error(what() + " must be C-contiguous (np.ascontiguousarray makes a contiguous copy)");
  }
  if (a.shape(0) < 1 || a.shape(1) < 1 || a.shape(0) > INT32_MAX || a.shape(1) > INT32_MAX ||
      a.shape(0) * a.shape(1) > fxcat::kMaxPixels) {
    value_error(what() + " must have between 1 and " + std::to_string(fxcat::kMaxPixels) +
                " pixels, not " + shape_of(a));
  }
  Picture p;
  p.array = a;
  p.height = static_cast<int32_t>(a.shape(0));
  p.width = static_cast<int32_t>(a.shape(1));
  p.bytes = !u32;
  p.data = const_cast<void*>(a.data());
  // The library reads whole words; only conversions read bytes.
  if (layout == Layout::kBgra && reinterpret_cast<uintptr_t>(p.data) % alignof(uint32_t) != 0) {
    value_error(what() + " must be aligned to 4 bytes (np.ascontiguousarray makes a copy that is)");
  }
  return p;
}

Picture new_picture(int32_t width, int32_t height, bool bytes) {
  Picture p;
  if (bytes) {
    p.array = py::array_t<uint8_t>({py::ssize_t{height}, py::ssize_t{width}, py::ssize_t{4}});
  } else {
    p.array = py::array_t<uint32_t>({py::ssize_t{height}, py::ssize_t{width}});
  }
  p.width = width;
  p.height = height;
  p.bytes = bytes;
  p.data = p.array.mutable_data();
  return p;
}

// The destination: `out` when given (of the result's form exactly), else a new array.
Picture destination(const std::string& fn, py::handle out, Layout layout, bool bytes, int32_t width,
                    int32_t height) {
  if (out.is_none()) return new_picture(width, height, bytes);
  Picture p = picture_arg(fn, "out", out, layout);
  if (p.bytes != bytes || p.width != width || p.height != height) {
    value_error(fn + ": out must be " +
                with_article(std::string(bytes ? "uint8" : "uint32") + " array of shape " +
                             shape_text(width, height, bytes)) +
                " like the result, not " + described(p.array));
  }
  if (!p.array.writeable()) value_error(fn + ": out must be writeable");
  return p;
}

// R and B change places: B, G, R, A bytes to R, G, B, A and back. Unaligned arrays are fine.
void swap_red_blue(const void* from, void* to, size_t pixels) {
  const auto* s = static_cast<const unsigned char*>(from);
  auto* d = static_cast<unsigned char*>(to);
  for (size_t i = 0; i < pixels; ++i, s += 4, d += 4) {
    uint32_t w;
    std::memcpy(&w, s, 4);
    w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
    std::memcpy(d, &w, 4);
  }
}

// ---- Parameters and selections --------------------------------------------------------------

bool is_off_on(const Param& p) {
  return p.kind == Kind::kChoice && p.choice_count == 2 &&
         p.choices[0].label == std::string_view("off") &&
         p.choices[1].label == std::string_view("on");
}

std::string labels_of(const Param& p) {
  std::string s;
  for (int32_t i = 0; i < p.choice_count; ++i) {
    s += std::string(i == 0 ? "'" : ", '") + p.choices[i].label + "'";
  }
  return s;
}

// An int from anything Python treats as one (numpy integers too), but not a bool or a float.
bool integer_of(py::handle v, int64_t& out, bool& overflow) {
  if (py::isinstance<py::bool_>(v) || !PyIndex_Check(v.ptr())) return false;
  const py::object i = py::reinterpret_steal<py::object>(PyNumber_Index(v.ptr()));
  if (!i) throw py::error_already_set();
  int over = 0;
  const long long x = PyLong_AsLongLongAndOverflow(i.ptr(), &over);
  overflow = over != 0;
  out = overflow ? 0 : x;
  return true;
}

// Parameter k from its Python value, checked against its range for this image. None: the
// default, which `resolve` fills in.
void value_arg(const std::string& fn, const Effect& e, size_t k, py::handle v, int32_t width,
               int32_t height, fxcat::Settings& settings) {
  if (v.is_none()) return;
  const Param& p = e.params[k];
  const auto name = [&] { return fn + ": " + py_name(p.name); };
  double x = 0;
  if (p.kind == Kind::kChoice) {
    int32_t i = -1;
    if (is_off_on(p) && py::isinstance<py::bool_>(v)) {
      i = v.cast<bool>() ? 1 : 0;
    } else if (py::isinstance<py::str>(v)) {
      const std::string label = v.cast<std::string>();
      for (int32_t j = 0; j < p.choice_count; ++j) {
        if (label == p.choices[j].label) i = j;
      }
      if (i < 0) value_error(name() + " must be one of " + labels_of(p) + ", not " + repr_of(v));
    } else {
      type_error(name() + " must be " +
                 (is_off_on(p) ? "True or False" : "one of " + labels_of(p)) + ", not " +
                 type_name(v));
    }
    x = p.choices[i].value;
  } else {
    const fxcat::Range r = fxcat::range_for(p, width, height);
    bool overflow = false;
    int64_t n = 0;
    if (p.kind == Kind::kInteger) {
      if (!integer_of(v, n, overflow)) type_error(name() + " must be an int, not " + type_name(v));
      x = static_cast<double>(n);
    } else {
      if (py::isinstance<py::bool_>(v) || py::isinstance<py::str>(v) || !PyNumber_Check(v.ptr())) {
        type_error(name() + " must be a number, not " + type_name(v));
      }
      x = PyFloat_AsDouble(v.ptr());
      if (x == -1.0 && PyErr_Occurred()) throw py::error_already_set();
      overflow = !std::isfinite(x);
    }
    if (overflow || x < r.min || x > r.max) {
      value_error(
          name() + "=" + repr_of(v) + " is out of range " + number(r.min) + ".." + number(r.max) +
          (p.extent == fxcat::Extent::kNone
               ? ""
               : " for a " + std::to_string(width) + " x " + std::to_string(height) + " image"));
    }
  }
  settings.given[k] = true;
  settings.values[k] = x;
}

fxcat::Settings settings_arg(const std::string& fn, const Effect& e, const py::tuple& given,
                             int32_t width, int32_t height) {
  if (given.size() != e.param_count()) {
    type_error(fn + " takes " + std::to_string(e.param_count()) + " parameters, not " +
               std::to_string(given.size()));
  }
  fxcat::Settings settings;
  for (size_t k = 0; k < e.param_count(); ++k) {
    value_arg(fn, e, k, given[k], width, height, settings);
  }
  return settings;
}

// rect= or ellipse=: four whole numbers, checked by the catalogue's own rules.
void shape_arg(const std::string& fn, const char* option, py::handle v, bool& has,
               fxcat::Shape& shape) {
  if (v.is_none()) return;
  const std::string name = fn + ": " + option;
  const char* what = option[0] == 'r' ? "(x, y, width, height)" : "(cx, cy, rx, ry)";
  if (!py::isinstance<py::sequence>(v) || py::isinstance<py::str>(v) || py::len(v) != 4) {
    type_error(name + " must be four ints " + what + ", not " + repr_of(v));
  }
  std::string text;
  for (size_t i = 0; i < 4; ++i) {
    int64_t n = 0;
    bool overflow = false;
    const py::object item = py::reinterpret_borrow<py::sequence>(v)[i];
    if (!integer_of(item, n, overflow)) {
      type_error(name + " must be four ints " + what + ", not " + repr_of(v));
    }
    if (overflow || n < INT32_MIN || n > INT32_MAX) {
      value_error(name + "=" + repr_of(v) + " is out of range");
    }
    text += (i == 0 ? "" : ",") + std::to_string(n);
  }
  const std::string err =
      option[0] == 'r' ? fxcat::parse_rect(text, shape) : fxcat::parse_ellipse(text, shape);
  if (!err.empty()) value_error(name + "=" + repr_of(v) + ": " + as_keyword(err));
  has = true;
}

// The selection arguments, into `request`.
void selection_arg(const std::string& fn, py::handle mask, py::handle rect, py::handle ellipse,
                   int32_t width, int32_t height, SelectionRequest& request) {
  shape_arg(fn, "rect", rect, request.has_rect, request.rect);
  shape_arg(fn, "ellipse", ellipse, request.has_ellipse, request.ellipse);
  if (mask.is_none()) return;
  const std::string name = fn + ": mask";
  if (!py::isinstance<py::array_t<bool>>(mask) && !py::isinstance<py::array_t<uint8_t>>(mask)) {
    type_error(name + " must be a bool or uint8 array of the image's shape, not " +
               described(mask));
  }
  auto m = py::reinterpret_borrow<py::array>(mask);
  if (m.ndim() != 2 || m.shape(0) != height || m.shape(1) != width) {
    value_error(name + " must have the image's shape " + shape_text(width, height, false) +
                ", not " + shape_of(m));
  }
  if (!(m.flags() & py::array::c_style)) {
    value_error(name + " must be C-contiguous (np.ascontiguousarray makes a contiguous copy)");
  }
  request.mask = {.bytes = static_cast<const uint8_t*>(m.data()),
                  .width = width,
                  .height = height,
                  .name = "mask"};
}

// ---- Running --------------------------------------------------------------------------------

const Effect& effect_at(size_t index) {
  const auto all = fxcat::effects();
  if (index >= all.size()) throw py::index_error("no effect " + std::to_string(index));
  return all[index];
}

// The Python names of the effects, made once: messages begin with them.
const std::string& name_at(size_t index) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Effect& e : fxcat::effects()) v.push_back(py_name(e.name));
    return v;
  }();
  return names[index];
}

// Runs the prepared step from `in` into `out` (same memory or apart). Without the GIL.
std::string run_on(const fxcat::Prepared& step, const Picture& in, const Picture& out,
                   Layout layout) {
  if (layout == Layout::kBgra) return fxcat::run(step, in.words(), out.words());
  // R, G, B, A: one conversion in and one out, through pixels of the library's own order.
  Pixels src(in.size());
  swap_red_blue(in.data, src.data(), in.size());
  Pixels apart;
  uint32_t* dst = src.data();
  if (step.apart) {
    apart.resize(out.size());
    dst = apart.data();
  }
  std::string err = fxcat::run(step, src.data(), dst);
  if (err.empty()) swap_red_blue(dst, out.data, out.size());
  return err;
}

// The catalogue's gate for a step on `in`; without the GIL when there is a selection to make,
// which takes a pass over the picture.
fxcat::Prepared prepared(const std::string& fn, const fxcat::Step& step, const Picture& in) {
  fxcat::Prepared p;
  std::string err;
  if (step.selection.any()) {
    const py::gil_scoped_release unlocked;
    err = fxcat::prepare(step, in.width, in.height, p);
  } else {
    err = fxcat::prepare(step, in.width, in.height, p);
  }
  if (!err.empty()) failed(fn, err);
  return p;
}

py::object run(size_t index, py::handle img, const py::tuple& params, py::handle mask,
               py::handle rect, py::handle ellipse, py::handle out, py::handle layout_arg_) {
  const Effect& e = effect_at(index);
  const std::string& fn = name_at(index);
  const Layout layout = layout_arg(fn, layout_arg_);
  const Picture in = picture_arg(fn, "img", img, layout);
  fxcat::Step step;
  step.effect = &e;
  step.settings = settings_arg(fn, e, params, in.width, in.height);
  selection_arg(fn, mask, rect, ellipse, in.width, in.height, step.selection);
  const fxcat::Prepared p = prepared(fn, step, in);
  const Picture dst = destination(fn, out, layout, in.bytes, p.out_width, p.out_height);
  const bool same = dst.data == in.data && dst.size() == in.size();
  if (!same && dst.begin() < in.end() && in.begin() < dst.end()) {
    value_error(fn + ": out overlaps img; pass img itself to edit in place, or separate memory");
  }
  if (same && layout == Layout::kBgra && p.apart) {
    value_error(fn + ": out must not be img: " + fn + " needs its input intact while it writes" +
                (e.in_place() && !e.resizes() ? " under a selection" : ""));
  }
  std::string err;
  {
    // Released even for a tiny picture: handing the GIL over costs well under a microsecond
    // (measured), and another thread may wait for a state lock meanwhile.
    const py::gil_scoped_release unlocked;
    err = run_on(p, in, dst, layout);
  }
  if (!err.empty()) failed(fn, err);
  return dst.array;
}

// ---- Preview sessions -----------------------------------------------------------------------

// The blur and tilt-shift previews: the catalogue's session, begun on the image and selection
// given, then a preview per slider move.
class Session {
 public:
  Session(size_t index, py::handle img, py::handle mask, py::handle rect, py::handle ellipse)
      : e_(&effect_at(index)), fn_(name_at(index)) {
    if (!e_->has_stages()) value_error(fn_ + " has no preview session");
    in_ = picture_arg(fn_, "img", img, Layout::kBgra);
    // The workspace is built from the picture alone; the values are the first preview's.
    fxcat::Step step;
    step.effect = e_;
    selection_arg(fn_, mask, rect, ellipse, in_.width, in_.height, step.selection);
    const fxcat::Prepared p = prepared(fn_, step, in_);
    std::string err;
    {
      const py::gil_scoped_release unlocked;
      err = session_.begin(p, in_.words());
    }
    if (!err.empty()) failed(fn_, err);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  py::object preview(const py::tuple& params, py::handle out) {
    if (closed_) value_error(fn_ + ": the session is closed");
    Values values;
    const fxcat::Settings settings = settings_arg(fn_, *e_, params, in_.width, in_.height);
    if (std::string err = fxcat::resolve(*e_, settings, in_.width, in_.height, values);
        !err.empty()) {
      failed(fn_, err);
    }
    const Picture dst = destination(fn_, out, Layout::kBgra, in_.bytes, in_.width, in_.height);
    if (dst.begin() < in_.end() && in_.begin() < dst.end()) {
      value_error(fn_ + ": out must not share memory with the session's image");
    }
    std::string err;
    {
      const Previewing counted(*this);
      const py::gil_scoped_release unlocked;
      err = session_.preview(values, dst.words());
    }
    if (!err.empty()) failed(fn_, err);
    return dst.array;
  }

  // Keeps the GIL (it may run while the interpreter shuts down): the catalogue's locks are held
  // only by threads that have let the GIL go and do not take it back first, so this wait ends.
  void close() {
    closed_ = true;
    if (previewing_ == 0) session_.end();
  }

  bool closed() const { return closed_; }

 private:
  // Previews in progress, counted under the GIL: a close() meanwhile leaves the end to the last
  // of them, which comes back to it with the GIL.
  struct Previewing {
    explicit Previewing(Session& s) : s(s) { ++s.previewing_; }
    ~Previewing() {
      if (--s.previewing_ == 0 && s.closed_) s.session_.end();
    }
    Previewing(const Previewing&) = delete;
    Previewing& operator=(const Previewing&) = delete;
    Session& s;
  };

  const Effect* e_;
  std::string fn_;
  Picture in_;  // held, so the picture the session works from stays
  fxcat::Session session_;
  int previewing_ = 0;
  bool closed_ = false;
};

// ---- Chains, for batches --------------------------------------------------------------------

std::vector<fxcat::Step> chain_of(const std::vector<std::string>& words) {
  std::vector<fxcat::Step> steps;
  if (std::string err = fxcat::parse_chain(words, nullptr, steps); !err.empty()) value_error(err);
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i].positional.empty()) {
      value_error(fxcat::step_label(steps, i) + "unexpected '" + steps[i].positional[0] +
                  "' (the files are batch's inputs)");
    }
  }
  return steps;
}

// The mask file each step names, or None.
py::list mask_paths(const std::vector<std::string>& words) {
  py::list paths;
  for (const fxcat::Step& step : chain_of(words)) {
    paths.append(step.mask_path.empty() ? py::object(py::none()) : py::str(step.mask_path));
  }
  return paths;
}

// ---- Files, for batches ---------------------------------------------------------------------

// How one file is read, edited and written: the tool's defaults unless the caller says.
struct FileOptions {
  int64_t max_pixels = fxcat::kDefaultMaxPixels;
  fxtool::Keep keep;
  bool auto_orient = false;
};

// Why a file of a batch failed: the file, and the reason (options named as Python callers give
// them, the chain's in its own words).
struct FileFailure {
  std::string path, reason;
  int open_errno = 0;    // the file did not open: raised as Python's own error for it
  bool writing = false;  // the output could not be written
};

// Whether `path` opens for reading; else what stopped it. Without the GIL.
bool opens(const std::string& path, FileFailure& failure) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    failure = {.path = path, .reason = std::strerror(errno), .open_errno = errno};
    return false;
  }
  std::fclose(f);
  return true;
}

// Reads `input`, runs the steps on its pixels in place, and writes `output` with the metadata
// the tool would keep, as `photofx apply` does with each file: the picture is in memory once
// (twice only for a step that changes the size or cannot run in place). False, and why, when
// something failed. Without the GIL.
bool edit(std::vector<fxcat::Step>& steps, const std::vector<std::string>& masks,
          const std::string& input, const std::string& output, const FileOptions& o,
          FileFailure& failure) {
  const auto fail = [&](const std::string& path, std::string reason) {
    failure = {.path = path, .reason = std::move(reason)};
    return false;
  };
  std::vector<std::vector<uint8_t>> mask_bytes(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].mask_path.empty()) continue;
    fxtool::Image m;
    if (!opens(masks[i], failure)) return false;
    if (std::string err = fxtool::read_image(masks[i], m, {.max_pixels = o.max_pixels});
        !err.empty()) {
      return fail(masks[i], as_keyword(err));  // (--max-pixels was max_pixels=)
    }
    mask_bytes[i] = fxcat::mask_of_picture(m.pixels.data(), m.width, m.height);
    steps[i].selection.mask = {
        .bytes = mask_bytes[i].data(), .width = m.width, .height = m.height, .name = masks[i]};
  }
  fxtool::Image img;
  fxtool::Metadata metadata;
  if (!opens(input, failure)) return false;
  if (std::string err =
          fxtool::read_image(input, img, {.max_pixels = o.max_pixels, .metadata = &metadata});
      !err.empty()) {
    return fail(input, as_keyword(err));
  }
  if (o.auto_orient) fxtool::auto_orient(img, metadata);
  // The chain's messages stay in the chain's own words (--level).
  if (std::string err = fxcat::run_chain(steps, img.pixels, img.width, img.height); !err.empty()) {
    return fail(input, err);
  }
  fxtool::prepare_metadata(metadata, img, o.keep);
  if (std::string err = fxtool::write_image(output, img, {.metadata = &metadata}); !err.empty()) {
    fail(output, err);
    failure.writing = true;
    return false;
  }
  return true;
}

fxtool::Keep keep_arg(const std::string& list) {
  fxtool::Keep keep;
  if (std::string err = fxtool::parse_keep(list, keep); !err.empty()) value_error(as_keyword(err));
  return keep;
}

// One file of a batch. `masks` holds the file each step's --mask names, resolved by the caller,
// or None. Raises ValueError naming the file that failed, Python's own OSError for a file that
// does not open, and OSError for an output that cannot be written.
void edit_file(const std::vector<std::string>& words, const std::string& input,
               const std::string& output, const std::vector<std::optional<std::string>>& masks,
               int64_t max_pixels, const std::string& keep, bool auto_orient) {
  std::vector<fxcat::Step> steps = chain_of(words);
  if (masks.size() != steps.size()) value_error("edit_file: one mask or None per step");
  std::vector<std::string> mask_files(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].mask_path.empty()) continue;
    if (!masks[i]) {
      value_error(fxcat::step_label(steps, i) + "--mask " + steps[i].mask_path + " was not read");
    }
    mask_files[i] = *masks[i];
  }
  if (max_pixels < 1)
    value_error("max_pixels must be at least 1, not " + std::to_string(max_pixels));
  if (fxtool::format_of_name(output) == fxtool::FileFormat::kUnknown) {
    value_error(output + ": unknown image format (use .png, .jpg, .jpeg, .webp, .tif or .tiff)");
  }
  const FileOptions options{
      .max_pixels = max_pixels, .keep = keep_arg(keep), .auto_orient = auto_orient};
  FileFailure failure;
  bool done = false;
  {
    const py::gil_scoped_release unlocked;
    done = edit(steps, mask_files, input, output, options, failure);
  }
  if (done) return;
  if (failure.open_errno != 0) {
    errno = failure.open_errno;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, failure.path.c_str());
    throw py::error_already_set();
  }
  if (failure.reason.find("out of memory") != std::string::npos) throw std::bad_alloc();
  const std::string message = failure.path + ": " + failure.reason;
  if (!failure.writing) value_error(message);
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

}  // namespace

const std::string kSwap = "swap_red_blue";

PYBIND11_MODULE(_photofx, m) {
  m.doc() = "The native half of photofx: the effect catalogue over numpy arrays.";
  m.attr("MAX_PIXELS") = fxcat::kDefaultMaxPixels;
  m.attr("QUALITY") = fxcat::kDefaultQuality;
  m.attr("LIBRARY_MAX_PIXELS") = fxcat::kMaxPixels;
  m.def(
      "catalog_json", [] { return fxcat::catalogue_json(); },
      "Every effect with its parameters, as JSON: the form the web editor reads too.");
  m.def("run", &run,
        "Runs catalogue entry `index`: (index, img, params, mask, rect, ellipse, out, layout).");
  m.def(
      "check_chain", [](const std::vector<std::string>& words) { return chain_of(words).size(); },
      "Parses a chain of steps; raises ValueError for a bad one. Returns the number of steps.");
  m.def(
      "paper_texture",
      [](int32_t width, int32_t height) {
        if (width < 1 || height < 1 || int64_t{width} * height > fxcat::kMaxPixels) {
          value_error("paper_texture: no pixels or too many");
        }
        const Pixels paper = fxcat::paper_texture(width, height);
        return py::array_t<uint32_t>({py::ssize_t{height}, py::ssize_t{width}}, paper.data());
      },
      "The paper old_photo_texture mixes in, for a picture of this size.");
  m.def("edit_file", &edit_file,
        "Reads a file, runs a chain of steps on it and writes the result with the metadata the "
        "tool keeps: (words, input, output, masks, max_pixels, keep, auto_orient).");
  m.def(
      "check_keep", [](const std::string& list) { keep_arg(list); },
      "Raises ValueError unless the list of what to keep is one the tool's --keep takes.");
  m.def(
      "described", [](py::handle obj) { return described(obj); },
      "An argument as the messages name it: 'an int32 array of shape (2, 3)', or its type.");
  m.def("split_words", &fxcat::split_words,
        "Splits a chain written as one string into its words, as the catalogue reads it.");
  m.def("mask_paths", &mask_paths, "The mask file each step of a chain names, or None.");
  m.def(
      "swap_red_blue",
      [](py::handle src, py::handle out) {
        const Picture s = picture_arg(kSwap, "src", src, Layout::kRgba);
        const Picture d = picture_arg(kSwap, "out", out, Layout::kRgba);
        if (d.size() != s.size() || !d.array.writeable()) {
          value_error("swap_red_blue: out must be a writeable array of src's shape");
        }
        const py::gil_scoped_release unlocked;
        swap_red_blue(s.data, d.data, s.size());
      },
      "Copies a uint8 (H, W, 4) picture with bytes 0 and 2 of each pixel swapped (out may be "
      "src).");
  py::class_<Session>(m, "Session")
      .def(py::init<size_t, py::handle, py::handle, py::handle, py::handle>())
      .def("preview", &Session::preview)
      .def("close", &Session::close)
      .def_property_readonly("closed", &Session::closed);
}
