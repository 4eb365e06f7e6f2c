// The web editor's view of the library: a handful of C functions its worker calls through the
// wasm module (web/worker.js). The editor never calls an effect directly; it writes steps in
// the command-line tool's chain syntax and runs them here, so what the page does is what its
// history says, and the history can be pasted after `photofx apply`.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/chain.h"
#include "catalog/json.h"
#include "catalog/params.h"
#include "catalog/run.h"

namespace {

// ---- Running steps ------------------------------------------------------------------------------

// The page has no options of its own: every word of a step is the effect's.
class NoHostOptions : public fxcat::ChainHost {
 public:
  bool option(size_t, fxcat::Option&, fxcat::Words&, std::string&) override { return false; }
};

std::string g_text;  // the last answer in words: the catalogue, or what went wrong
fxcat::Pixels g_out;
int32_t g_out_width = 0, g_out_height = 0;

bool fits(int32_t width, int32_t height) {
  return width > 0 && height > 0 && int64_t{width} * height <= fxcat::kMaxPixels;
}

// The steps of `text` for a width x height picture, --mask naming `mask`.
std::string parse(const char* text, int32_t width, int32_t height, const uint8_t* mask,
                  std::vector<fxcat::Step>& steps) {
  const std::vector<std::string> words = fxcat::split_words(text);
  NoHostOptions host;
  if (std::string err = fxcat::parse_chain(words, &host, steps); !err.empty()) return err;
  for (size_t i = 0; i < steps.size(); ++i) {
    fxcat::Step& s = steps[i];
    if (!s.positional.empty()) {
      return fxcat::step_label(steps, i) + "unexpected '" + s.positional[0] + "'";
    }
    if (s.mask_path.empty()) continue;
    // --mask names the page's painted selection: the one mask the page handed over, which the
    // page replays with the steps that name it.
    if (mask == nullptr) return fxcat::step_label(steps, i) + "no mask was given for --mask";
    s.selection.mask = {.bytes = mask, .width = width, .height = height, .name = s.mask_path};
  }
  return {};
}

std::string run(const char* text, const uint32_t* pixels, int32_t width, int32_t height,
                const uint8_t* mask) {
  if (!fits(width, height)) return "the image has no pixels or too many";
  if (pixels == nullptr) return "no pixels were given";
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The picture the module holds already (pfxw_input) runs where it is: a second copy of a large
  // photograph would stay in the module's memory, which never shrinks.
  const auto at = reinterpret_cast<uintptr_t>(pixels);
  const auto own = reinterpret_cast<uintptr_t>(g_out.data());
  const bool held = at == own && n == g_out.size();
  if (!held && at >= own && at < own + g_out.size() * sizeof(uint32_t)) {
    return "the pixels given lie in the module's own picture but are not it";
  }
  std::vector<fxcat::Step> steps;
  if (std::string err = parse(text, width, height, mask, steps); !err.empty()) return err;
  g_out_width = width;
  g_out_height = height;
  if (held) return fxcat::run_chain(steps, g_out, g_out_width, g_out_height);
  return fxcat::run_chain(steps, pixels, g_out, g_out_width, g_out_height);
}

// ---- Slider drags -------------------------------------------------------------------------------

// While a slider is dragged the worker previews one step at many values on one picture (its
// working copy). The drag keeps that picture, and for effects with stages (the blur and tilt-shift
// previews) the library's workspace built from it: made at the first move, made again only when
// the effect or the selection changes, so every other move runs the preview stage alone.
//
// The workspace is module-wide and this module has one thread: every other entry point ends the
// drag before it does anything, so nothing runs between a drag's begin and end but its previews.
struct Drag {
  fxcat::Pixels pixels;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> brush;  // the painted selection; empty: none was given
  fxcat::Session session;
  fxcat::SelectionRequest selection;  // what the session was begun with
};
Drag g_drag;

void end_drag() {
  g_drag.session.end();
  fxcat::Pixels().swap(g_drag.pixels);
  std::vector<uint8_t>().swap(g_drag.brush);
  g_drag.width = g_drag.height = 0;
}

bool same_shape(const fxcat::Shape& a, const fxcat::Shape& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

bool same_selection(const fxcat::SelectionRequest& a, const fxcat::SelectionRequest& b) {
  return a.has_rect == b.has_rect && (!a.has_rect || same_shape(a.rect, b.rect)) &&
         a.has_ellipse == b.has_ellipse && (!a.has_ellipse || same_shape(a.ellipse, b.ellipse)) &&
         (a.mask.bytes == nullptr) == (b.mask.bytes == nullptr);
}

std::string drag_preview(const char* text) {
  const int32_t width = g_drag.width, height = g_drag.height;
  if (g_drag.pixels.empty()) return "no drag has begun";
  std::vector<fxcat::Step> steps;
  const uint8_t* brush = g_drag.brush.empty() ? nullptr : g_drag.brush.data();
  if (std::string err = parse(text, width, height, brush, steps); !err.empty()) return err;
  const fxcat::Effect& effect = *steps[0].effect;
  if (steps.size() != 1 || !effect.has_stages()) {
    g_drag.session.end();
    // The drag's picture is read where it lies: a copy of it first would be one more pass over
    // the display copy per move.
    g_out_width = width;
    g_out_height = height;
    return fxcat::run_chain(steps, g_drag.pixels.data(), g_out, g_out_width, g_out_height);
  }
  const fxcat::Step& step = steps[0];
  fxcat::Values values;
  if (g_drag.session.effect() == &effect && same_selection(g_drag.selection, step.selection)) {
    // The session holds the picture and the selection: a move needs only its values.
    if (std::string err = fxcat::resolve(effect, step.settings, width, height, values);
        !err.empty()) {
      return err;
    }
  } else {
    fxcat::Prepared prepared;
    if (std::string err = fxcat::prepare(step, width, height, prepared); !err.empty()) return err;
    if (std::string err = g_drag.session.begin(prepared, g_drag.pixels.data()); !err.empty()) {
      return err;
    }
    g_drag.selection = step.selection;
    values = prepared.values;
  }
  g_out.resize(g_drag.pixels.size());
  g_out_width = width;
  g_out_height = height;
  return g_drag.session.preview(values, g_out.data());
}

}  // namespace

extern "C" {

// The catalogue for an image of this size, as JSON.
EMSCRIPTEN_KEEPALIVE const char* pfxw_catalogue(int32_t width, int32_t height) {
  end_drag();
  g_text = fxcat::catalogue_json(width, height);
  return g_text.c_str();
}

// Runs the steps of `text` (the chain syntax) on a copy of `pixels`, or on the picture itself
// when `pixels` is pfxw_input's; `mask` (width x height bytes, non-zero where selected, or null)
// is the selection a step's --mask names. Returns 1 when the steps ran (pfxw_out_* then describe
// the result), 0 when not (pfxw_error says why).
EMSCRIPTEN_KEEPALIVE int32_t pfxw_run(const char* text, const uint32_t* pixels, int32_t width,
                                      int32_t height, const uint8_t* mask) {
  // (Out of memory aborts the module: exceptions are off. The worker then starts a new one.)
  end_drag();
  g_text = run(text, pixels, width, height, mask);
  if (!g_text.empty()) {
    fxcat::Pixels().swap(g_out);
    g_out_width = g_out_height = 0;
  }
  return g_text.empty() ? 1 : 0;
}

// Room in the module for a width x height picture, for the caller to write its pixels into and
// hand to pfxw_run, which then runs the steps on it in place. Null when the size is unusable.
EMSCRIPTEN_KEEPALIVE uint32_t* pfxw_input(int32_t width, int32_t height) {
  end_drag();
  if (!fits(width, height)) {
    g_text = "the image has no pixels or too many";
    return nullptr;
  }
  g_out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  g_out_width = width;
  g_out_height = height;
  return g_out.data();
}

// Begins a slider drag on a copy of `pixels`; `mask` (or null) is the selection a step's --mask
// names, as for pfxw_run. Any drag before it ends. Returns 1, or 0 when the size is unusable.
EMSCRIPTEN_KEEPALIVE int32_t pfxw_drag_begin(const uint32_t* pixels, int32_t width, int32_t height,
                                             const uint8_t* mask) {
  end_drag();
  if (!fits(width, height)) {
    g_text = "the image has no pixels or too many";
    return 0;
  }
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  g_drag.pixels.assign(pixels, pixels + n);
  if (mask != nullptr) g_drag.brush.assign(mask, mask + n);
  g_drag.width = width;
  g_drag.height = height;
  return 1;
}

// One position of the dragged slider: the step `text` on the drag's picture. Answers as pfxw_run.
EMSCRIPTEN_KEEPALIVE int32_t pfxw_drag_preview(const char* text) {
  g_text = drag_preview(text);
  if (!g_text.empty()) {
    fxcat::Pixels().swap(g_out);
    g_out_width = g_out_height = 0;
  }
  return g_text.empty() ? 1 : 0;
}

// Ends the drag: the workspace and the drag's picture are given back.
EMSCRIPTEN_KEEPALIVE void pfxw_drag_end() { end_drag(); }

EMSCRIPTEN_KEEPALIVE const char* pfxw_error() { return g_text.c_str(); }
EMSCRIPTEN_KEEPALIVE const uint32_t* pfxw_out_pixels() { return g_out.data(); }
EMSCRIPTEN_KEEPALIVE int32_t pfxw_out_width() { return g_out_width; }
EMSCRIPTEN_KEEPALIVE int32_t pfxw_out_height() { return g_out_height; }

// Turns the result into a canvas's byte order (R, G, B, A per pixel) in place, so the page can
// hand the bytes to its canvas as they come: a per-pixel swap in JavaScript costs the slider more
// than most previews take to compute. Returns the result's address, as pfxw_out_pixels.
EMSCRIPTEN_KEEPALIVE const uint8_t* pfxw_out_canvas() {
  // 0xAARRGGBB words lie in memory as B, G, R, A: red and blue change places.
  for (uint32_t& p : g_out) p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
  return reinterpret_cast<const uint8_t*>(g_out.data());
}

// Box-filters the result by a whole `scale` into its display copy, floor(width / scale) x
// floor(height / scale): each channel of a pixel is the mean of its scale x scale block, rounded
// down (columns and rows past the last whole block are left out). Made where the result lies: a
// large result copied out to be reduced would cost more than the reduction. In place, since each
// block lies at or after the pixel it becomes.
EMSCRIPTEN_KEEPALIVE void pfxw_out_reduce(int32_t scale) {
  // A block's row is summed two channels to a word, in 16-bit lanes: at most 255 x scale each,
  // which fits (the largest picture the module holds is reduced by 17 at most).
  if (scale <= 1 || scale > 256) return;
  const size_t width = static_cast<size_t>(g_out_width);
  const size_t w = width / static_cast<size_t>(scale);
  const size_t h = static_cast<size_t>(g_out_height / scale);
  const auto s = static_cast<size_t>(scale);
  const uint32_t n = static_cast<uint32_t>(scale) * static_cast<uint32_t>(scale);
  uint32_t* px = g_out.data();
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      uint32_t a = 0, r = 0, g = 0, b = 0;
      for (size_t dy = 0; dy < s; ++dy) {
        const uint32_t* block = px + (y * s + dy) * width + x * s;
        uint32_t rb = 0, ag = 0;
        for (size_t dx = 0; dx < s; ++dx) {
          rb += block[dx] & 0x00ff00ffu;
          ag += (block[dx] >> 8) & 0x00ff00ffu;
        }
        a += ag >> 16;
        r += rb >> 16;
        g += ag & 0xffffu;
        b += rb & 0xffffu;
      }
      px[y * w + x] = (a / n) << 24 | (r / n) << 16 | (g / n) << 8 | b / n;
    }
  }
  g_out.resize(w * h);
  g_out_width = static_cast<int32_t>(w);
  g_out_height = static_cast<int32_t>(h);
}

// Gives the result's memory back (a 12-megapixel result holds 48 MB).
EMSCRIPTEN_KEEPALIVE void pfxw_release() {
  fxcat::Pixels().swap(g_out);
  g_out_width = g_out_height = 0;
}

}  // extern "C"
