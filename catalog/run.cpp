// The gate, the run and the preview sessions.
#include "catalog/run.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "catalog/params.h"
#include "catalog/texture.h"
#include "photofx.h"

namespace fxcat {
namespace {

namespace cat = pfx::catalog;

// ---- Module-wide state ----------------------------------------------------------------------

// One lock per kind of module-wide state (State::kNone needs none), and the session whose
// workspace the library holds (0: none, or one a run outside the sessions left or released).
struct StateGuard {
  std::mutex lock;
  uint64_t session = 0;
};

StateGuard& state_guard(State state) {
  static StateGuard guards[3];
  return guards[static_cast<size_t>(state)];
}

uint64_t new_session_id() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// ---- From a step to the library's arguments -------------------------------------------------

// The arguments of export `x` for the step at `values`: each parameter in its slot, the mask and
// bounds where the export takes a selection, whole-image mode where it does not.
cat::Args arguments(const Export& x, const Prepared& p, const Values& values, const uint32_t* src,
                    uint32_t* dst) {
  cat::Args a;
  a.src = src;
  a.dst = dst;
  a.width = p.width;
  a.height = p.height;
  if (p.selected && cat::takes_mask(x.shape)) {
    a.mask = p.selection.mask.data();
    a.bounds = p.selection.box;
  } else {
    a.bounds = {1, 0, 1, 0};
  }
  // The warps work inside a window: the selection's box, or the whole image.
  if (x.shape == cat::Shape::kWarp) {
    a.bounds = p.selected ? p.selection.box : Bounds{0, p.width - 1, 0, p.height - 1};
  }
  const Effect& e = *p.effect;
  int32_t column = 0, row = 0;
  size_t level = 0;
  for (size_t k = 0; k < e.param_count(); ++k) {
    const int32_t v = static_cast<int32_t>(values[k]);  // ranges are checked: exact
    switch (slot_of(e.params[k])) {
      case Slot::kLevel:
        a.level[level++] = v;
        break;
      case Slot::kCx:
        a.cx = v;
        break;
      case Slot::kCy:
        a.cy = v;
        break;
      case Slot::kRadius:
        a.radius = v;
        break;
      case Slot::kFast:
        a.fast = static_cast<uint32_t>(v);
        break;
      case Slot::kCentre:
        a.centre = v;
        break;
      case Slot::kHalfHeight:
        a.half_height = v;
        break;
      case Slot::kReal:
        a.real = values[k];
        break;
      case Slot::kColumn:
        column = v;
        break;
      case Slot::kRow:
        row = v;
        break;
    }
  }
  // The mirror line is a column or a row, as the axis (the second level) says.
  a.pos = a.level[1] == MIRROR_HORIZONTAL ? column : row;
  a.out_width = p.out_width;
  a.out_height = p.out_height;
  return a;
}

std::string call(const Export& x, const Prepared& p, const Values& values, const uint32_t* src,
                 uint32_t* dst) {
  cat::Args a = arguments(x, p, values, src, dst);
  // The textured old photo mixes in a texture of the picture's size: the catalogue's own paper.
  Pixels paper;
  if (x.shape == cat::Shape::kTextureFull || x.shape == cat::Shape::kTexturePartial) {
    paper = paper_texture(p.width, p.height);
    a.texture = paper.data();
  }
  return result_code(x.call(a));
}

// The export a step without stages runs: the partial one under a selection.
const Export& export_of(const Prepared& p) {
  const Effect& e = *p.effect;
  return (p.selected && e.partial) || !e.full ? *e.partial : *e.full;
}

// The mirror's output size: the library names it, the host allocates it, the library fills it.
std::string mirror_size(const Prepared& p, int32_t& out_width, int32_t& out_height) {
  const cat::Args a = arguments(p.effect->main(), p, p.values, nullptr, nullptr);
  const int32_t mode = a.level[0], axis = a.level[1];
  // The library would refuse a side that does not belong to the axis when it runs; say so
  // before anything is allocated for it.
  const bool keeps_column_side = mode == MIRROR_KEEP_LEFT || mode == MIRROR_KEEP_RIGHT;
  if (keeps_column_side != (axis == MIRROR_HORIZONTAL)) {
    return "the library refused the arguments (keep-left and keep-right go with --axis "
           "horizontal, keep-top and keep-bottom with --axis vertical)";
  }
  out_width = getMirrorOutwidth(p.width, a.pos, mode, axis);
  out_height = getMirrorOutheight(p.height, a.pos, mode, axis);
  if (int64_t{out_width} * out_height > kMaxPixels) return "the mirrored image would be too large";
  return {};
}

// Exports that write only some pixels start from the source in dst (the brushes edit it there).
void start_from_source(const Prepared& p, const Export& x, const uint32_t* src, uint32_t* dst) {
  const bool leaves_pixels =
      cat::edits_in_place(x.shape) || (p.selected && x.has(cat::kSelectedOnly));
  if (leaves_pixels && src != dst && !p.effect->resizes()) {
    std::memcpy(dst, src, static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  }
}

// Effects that edit whole images only get their unselected pixels back from the source.
void keep_unselected(const Prepared& p, const uint32_t* src, uint32_t* dst) {
  if (!p.selected || p.effect->selects() != Selects::kKeep) return;
  const uint8_t* m = p.selection.mask.data();
  for (size_t i = 0; i < p.selection.mask.size(); ++i) {
    if (m[i] == 0) dst[i] = src[i];
  }
}

}  // namespace

std::string result_code(int64_t code) {
  switch (code) {
    case cat::kNoCode:
    case PHOTOFX_SUCCESS:
      return {};
    case PHOTOFX_OUT_OF_MEMORY:
      return "the library ran out of memory";
    case PHOTOFX_INVALID_ARGUMENT:
      return "the library refused the arguments";
    default:
      return "the library returned the unknown code " + std::to_string(code);
  }
}

// ---- The gate -------------------------------------------------------------------------------

std::string prepare(const Step& step, int32_t width, int32_t height, Prepared& out) {
  const Effect& e = *step.effect;
  out.effect = &e;
  out.width = out.out_width = width;
  out.height = out.out_height = height;
  out.refused_by_effect = false;
  const auto refused = [&](std::string why) {
    out.refused_by_effect = true;
    return why;
  };
  if (std::string err = selection_refusal(step); !err.empty()) return err;
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) {
    return "the image has no pixels or too many";
  }
  if (std::string err = resolve(e, step.settings, width, height, out.values); !err.empty()) {
    return err;
  }
  out.selected = step.selection.any();
  out.selection = {};
  if (out.selected) {
    if (std::string err = make_selection(step.selection, width, height, out.selection);
        !err.empty()) {
      return err;
    }
  }
  if (e.refuse != nullptr) {
    if (const char* why = e.refuse(out.values); why != nullptr) return refused(why);
  }
  if (e.resizes()) {
    if (std::string err = mirror_size(out, out.out_width, out.out_height); !err.empty()) {
      return refused(err);
    }
  }
  out.apart = e.resizes() || !e.in_place() || (out.selected && e.selects() == Selects::kKeep);
  return {};
}

// ---- Running --------------------------------------------------------------------------------

std::string run(const Prepared& p, const uint32_t* src, uint32_t* dst) {
  const Effect& e = *p.effect;
  if (src == dst && p.apart) {
    return std::string(e.name) + " needs an output buffer apart from its input";
  }
  const Export& x = e.has_stages() ? *e.stages.preview : export_of(p);
  start_from_source(p, x, src, dst);
  std::string err;
  {
    std::unique_lock<std::mutex> lock;
    if (e.state() != State::kNone) {
      StateGuard& guard = state_guard(e.state());
      lock = std::unique_lock(guard.lock);
      guard.session = 0;  // whatever the run leaves is no session's workspace
    }
    if (e.has_stages()) {
      err = call(*e.stages.begin, p, p.values, src, nullptr);
      if (err.empty()) err = call(x, p, p.values, src, dst);
      call(*e.stages.end, p, p.values, nullptr, nullptr);
    } else {
      err = call(x, p, p.values, src, dst);
    }
  }
  if (!err.empty()) return err;
  keep_unselected(p, src, dst);
  return {};
}

namespace {

// run_chain's steps; with `src`, the first step reads it and writes `pixels`, which need not hold
// a copy of it first.
std::string chain(std::span<const Step> steps, const uint32_t* src, Pixels& pixels, int32_t& width,
                  int32_t& height) {
  Prepared p;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string label = step_label(steps, i);
    // The effect's and the library's refusals name the effect even in a chain of one.
    const std::string effect_label =
        label.empty() ? std::string(steps[i].effect->name) + ": " : label;
    if (std::string err = prepare(steps[i], width, height, p); !err.empty()) {
      return (p.refused_by_effect ? effect_label : label) + err;
    }
    const size_t out = static_cast<size_t>(p.out_width) * static_cast<size_t>(p.out_height);
    if (i == 0 && src != nullptr) {
      pixels.resize(out);
      if (std::string err = run(p, src, pixels.data()); !err.empty()) return effect_label + err;
    } else if (!p.apart) {
      if (std::string err = run(p, pixels.data(), pixels.data()); !err.empty()) {
        return effect_label + err;
      }
      continue;
    } else {
      Pixels apart(out);
      if (std::string err = run(p, pixels.data(), apart.data()); !err.empty()) {
        return effect_label + err;
      }
      pixels.swap(apart);
    }
    width = p.out_width;
    height = p.out_height;
  }
  if (steps.empty() && src != nullptr) {
    pixels.assign(src, src + static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  return {};
}

}  // namespace

std::string run_chain(std::span<const Step> steps, Pixels& pixels, int32_t& width,
                      int32_t& height) {
  return chain(steps, nullptr, pixels, width, height);
}

std::string run_chain(std::span<const Step> steps, const uint32_t* src, Pixels& pixels,
                      int32_t& width, int32_t& height) {
  return chain(steps, src, pixels, width, height);
}

// ---- Sessions -------------------------------------------------------------------------------

std::string Session::begin(const Prepared& step, const uint32_t* src) {
  end();
  const Effect& e = *step.effect;
  if (!e.has_stages()) return std::string(e.name) + " has no preview stages";
  StateGuard& guard = state_guard(e.state());
  const std::lock_guard lock(guard.lock);
  if (std::string err = call(*e.stages.begin, step, step.values, src, nullptr); !err.empty()) {
    call(*e.stages.end, step, step.values, nullptr, nullptr);
    guard.session = 0;
    return err;
  }
  step_ = step;
  src_ = src;
  id_ = new_session_id();
  guard.session = id_;
  return {};
}

std::string Session::preview(const Values& values, uint32_t* dst) const {
  const Effect* e = step_.effect;
  if (e == nullptr) return "no preview session has begun";
  // The workspace composites from the picture at every position: it must stay as it is.
  if (dst == src_) return std::string(e->name) + ": a preview needs its own buffer";
  start_from_source(step_, *e->stages.preview, src_, dst);
  {
    StateGuard& guard = state_guard(e->state());
    const std::lock_guard lock(guard.lock);
    if (guard.session != id_) {
      // Another session or a run took the workspace since: build ours again.
      guard.session = 0;
      if (std::string err = call(*e->stages.begin, step_, values, src_, nullptr); !err.empty()) {
        call(*e->stages.end, step_, values, nullptr, nullptr);
        return err;
      }
      guard.session = id_;
    }
    if (std::string err = call(*e->stages.preview, step_, values, src_, dst); !err.empty()) {
      return err;
    }
  }
  keep_unselected(step_, src_, dst);
  return {};
}

void Session::end() {
  const Effect* e = step_.effect;
  if (e == nullptr) return;
  {
    StateGuard& guard = state_guard(e->state());
    const std::lock_guard lock(guard.lock);
    if (guard.session == id_) {
      call(*e->stages.end, step_, step_.values, nullptr, nullptr);
      guard.session = 0;
    }
  }
  step_ = {};
  src_ = nullptr;
}

}  // namespace fxcat
