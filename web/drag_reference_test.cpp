// What web/drag_test.mjs holds the editor's module to: one step of the chain syntax run straight
// through the catalogue, with none of the module's bookkeeping. An effect with stages runs in a
// fxcat::Session begun when the test says a new one begins (a new picture, brush or selection);
// any other effect through fxcat::run on a fresh copy of the picture.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/chain.h"
#include "catalog/run.h"

namespace {

std::string g_error;
fxcat::Pixels g_picture;  // the session's picture, kept as long as the session is
fxcat::Session g_session;
std::vector<uint32_t> g_out;
int32_t g_out_width = 0, g_out_height = 0;

std::string step(const char* text, const uint32_t* pixels, int32_t width, int32_t height,
                 const uint8_t* mask, bool begin) {
  std::vector<fxcat::Step> steps;
  if (std::string err = fxcat::parse_chain(fxcat::split_words(text), nullptr, steps);
      !err.empty()) {
    return err;
  }
  if (steps.size() != 1) return "one step, please";
  fxcat::Step& step = steps[0];
  if (!step.mask_path.empty()) step.selection.mask = {mask, width, height, step.mask_path};
  fxcat::Prepared p;
  if (std::string err = fxcat::prepare(step, width, height, p); !err.empty()) return err;
  g_out.assign(static_cast<size_t>(p.out_width) * static_cast<size_t>(p.out_height), 0);
  g_out_width = p.out_width;
  g_out_height = p.out_height;
  if (!step.effect->has_stages()) {
    g_session.end();
    return fxcat::run(p, pixels, g_out.data());
  }
  if (begin) {
    g_session.end();
    g_picture.assign(pixels, pixels + g_out.size());
    if (std::string err = g_session.begin(p, g_picture.data()); !err.empty()) return err;
  }
  return g_session.preview(p.values, g_out.data());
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
