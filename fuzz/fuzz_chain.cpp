// Fuzz target: the chain language, as the Python package and the web editor take it (one string)
// and as the tool takes it (words).
//
// The input is the chain's text. It is split into words, and the words joined by spaces must
// split into the same words and parse into the same steps: the string a page shows and the
// command line a shell makes of it are one chain. A chain parsed has one step more than it has
// separators, each with an effect. It then runs on a picture of a few pixels (its size and
// colours picked by the input), and either fails with a message or gives the size the steps'
// own sizes say, with as many pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/chain.h"
#include "catalog/run.h"
#include "fuzz/check.h"

namespace {

using fxcat::Step;

std::string join(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

template <typename Four>
std::string fields(const Four& f) {
  return std::to_string(f.a) + "," + std::to_string(f.b) + "," + std::to_string(f.c) + "," +
         std::to_string(f.d);
}

// Everything a parse gave, as text, to compare two parses.
std::string describe(const std::string& err, const std::vector<Step>& steps) {
  std::string s = err;
  for (const Step& step : steps) {
    s += "|" + std::string(step.effect->name);
    for (size_t k = 0; k < step.effect->param_count(); ++k) {
      if (step.settings.given[k]) s += " " + std::to_string(step.settings.values[k]);
    }
    const fxcat::SelectionRequest& r = step.selection;
    // Each field on its own: the fields are whatever the text said, so a sum may overflow.
    if (r.has_rect) s += " r" + fields(r.rect);
    if (r.has_ellipse) s += " e" + fields(r.ellipse);
    s += " m" + step.mask_path;
    for (const std::string& p : step.positional) s += " p" + p;
  }
  return s;
}

std::string parse(const std::vector<std::string>& words, std::vector<Step>& steps) {
  const std::string err = fxcat::parse_chain(words, nullptr, steps);
  FUZZ_CHECK(!err.empty() || !steps.empty());
  size_t separators = 0;
  for (const std::string& w : words) {
    if (w == "--") break;
    separators += w == fxcat::kStepSeparator;
  }
  if (err.empty()) FUZZ_CHECK(steps.size() == separators + 1);
  for (const Step& s : steps) FUZZ_CHECK(s.effect != nullptr);
  return describe(err, steps);
}

// The size the gate gives each step, step after step; false where a step is refused.
bool expected_size(const std::vector<Step>& steps, int32_t& width, int32_t& height) {
  fxcat::Prepared p;
  for (const Step& s : steps) {
    if (!fxcat::prepare(s, width, height, p).empty()) return false;
    width = p.out_width, height = p.out_height;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = fxcat::split_words(text);
  for (const std::string& w : words) FUZZ_CHECK(!w.empty());
  FUZZ_CHECK(fxcat::split_words(join(words)) == words);

  std::vector<Step> steps, again;
  const std::string parsed = parse(words, steps);
  FUZZ_CHECK(parse(fxcat::split_words(join(words)), again) == parsed);
  if (steps.empty() || steps.size() > 8) return 0;

  // A picture of 1..8 x 1..8 pixels: the positions a chain names are in range or refused, and
  // no chain of eight steps (mirrors double a side) runs longer than a few milliseconds.
  const uint64_t h = std::hash<std::string_view>{}(text);
  int32_t width = static_cast<int32_t>(1 + h % 8), height = static_cast<int32_t>(1 + (h >> 3) % 8);
  fxcat::Pixels pixels(static_cast<size_t>(width * height));
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint32_t>((h >> (i % 32)) * 0x9E3779B1u + i * 0x01010101u);
  }
  // --mask names one the host brings, of the picture's size (the web page's painted one).
  std::vector<uint8_t> mask(pixels.size());
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>((h >> (i % 64)) & 1);
  for (Step& s : steps) {
    if (!s.mask_path.empty()) s.selection.mask = {mask.data(), width, height, s.mask_path};
  }
  int32_t want_width = width, want_height = height;
  const bool sizes = expected_size(steps, want_width, want_height);
  const std::string err = fxcat::run_chain(steps, pixels, width, height);
  FUZZ_CHECK(pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height));
  if (err.empty()) {
    FUZZ_CHECK(sizes && width == want_width && height == want_height);
  } else {
    FUZZ_CHECK(err.size() > 2);
  }
  return 0;
}
