// What web/drag_test.mjs holds the editor's module to: one step of the chain syntax run straight
// through the catalogue, with none of the module's bookkeeping. An effect with stages runs in a
// fxcat::Session begun when the test says a new one begins (a new picture, brush or selection);
// any other effect through fxcat::run_effect on a fresh copy of the picture.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/chain.h"
#include "catalog/effects.h"
#include "catalog/params.h"
#include "catalog/selection.h"

namespace {

std::string g_error;
fxcat::Pixels g_picture;  // the session's picture, kept as long as the session is
fxcat::Session g_session;
std::vector<uint32_t> g_out;
int32_t g_out_width = 0, g_out_height = 0;

struct Parsed {
  const fxcat::Effect* effect = nullptr;
  fxcat::Values values{};
  fxcat::Selection selection;
  bool selected = false;
};

std::string parse(const char* text, int32_t width, int32_t height, const uint8_t* mask,
                  Parsed& out) {
  std::vector<fxcat::Step> steps;
  if (std::string err = fxcat::parse_chain(fxcat::split_words(text), nullptr, steps);
      !err.empty()) {
    return err;
  }
  if (steps.size() != 1) return "one step, please";
  fxcat::Step& step = steps[0];
  if (!step.mask_path.empty()) step.selection.mask = {mask, width, height, step.mask_path};
  out.effect = step.effect;
  if (std::string err = fxcat::resolve(*step.effect, step.settings, width, height, out.values);
      !err.empty()) {
    return err;
  }
  out.selected = step.selection.any();
  if (!out.selected) return {};
  return fxcat::make_selection(step.selection, width, height, out.selection);
}

std::string step(const char* text, const uint32_t* pixels, int32_t width, int32_t height,
                 const uint8_t* mask, bool begin) {
  Parsed p;
  if (std::string err = parse(text, width, height, mask, p); !err.empty()) return err;
  const fxcat::Selection* selection = p.selected ? &p.selection : nullptr;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (p.effect->stages != nullptr) {
    if (begin) {
      g_session.end();
      g_picture.assign(pixels, pixels + n);
      if (std::string err =
              g_session.begin(*p.effect, p.values, g_picture.data(), width, height, selection);
          !err.empty()) {
        return err;
      }
    }
    g_out.assign(n, 0);
    g_out_width = width;
    g_out_height = height;
    return g_session.preview(p.values, g_out.data());
  }
  g_session.end();
  if (std::string err =
          fxcat::output_size(*p.effect, p.values, width, height, g_out_width, g_out_height);
      !err.empty()) {
    return err;
  }
  g_out.assign(static_cast<size_t>(g_out_width) * static_cast<size_t>(g_out_height), 0);
  return fxcat::run_effect(*p.effect, p.values, pixels, width, height, g_out.data(), selection);
}

}  // namespace

extern "C" {

// The step `text` on `pixels` (mask: the bytes --mask names, or null). `begin` 1: a new session
// for an effect with stages; 0: the next preview of the session begun last. 1 when it ran.
EMSCRIPTEN_KEEPALIVE int32_t ref_step(const char* text, const uint32_t* pixels, int32_t width,
                                      int32_t height, const uint8_t* mask, int32_t begin) {
  g_error = step(text, pixels, width, height, mask, begin != 0);
  return g_error.empty() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* ref_error() { return g_error.c_str(); }
EMSCRIPTEN_KEEPALIVE const uint32_t* ref_out_pixels() { return g_out.data(); }
EMSCRIPTEN_KEEPALIVE int32_t ref_out_width() { return g_out_width; }
EMSCRIPTEN_KEEPALIVE int32_t ref_out_height() { return g_out_height; }

}  // extern "C"
