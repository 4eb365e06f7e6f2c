// The chain language's edges, from one table: each chain as a shell passes it to the tool (words
// split at spaces) and as the other hosts take it (one string, split_words), with what it parses
// to. Both forms must agree unless the row says how they differ (a comma glued to a word stands
// apart only in one string).
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/chain.h"
#include "catalog/params.h"

namespace {

// Options of a host, as the tool has them: a flag, and an option with a value.
class ToolHost : public fxcat::ChainHost {
 public:
  bool option(size_t, fxcat::Option& opt, fxcat::Words& words, std::string& error) override {
    if (opt.word == "--strip") return true;
    if (opt.word != "--out-dir") return false;
    if (!words.take_value(opt)) error = "--out-dir needs a value";
    return true;
  }
};

std::vector<std::string> shell_words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// "brightness level=13 | contrast rect=1,2,3,4 files=[in.png]", or "error: ...".
std::string outcome(const std::vector<std::string>& words, bool host) {
  ToolHost tool;
  std::vector<fxcat::Step> steps;
  std::string err = fxcat::parse_chain(words, host ? &tool : nullptr, steps);
  // "$" stands for the word on how steps are separated.
  const std::string hint = " (steps are separated by a lone ',')";
  if (const size_t at = err.find(hint); at != std::string::npos) {
    err = err.substr(0, at) + "$" + err.substr(at + hint.size());
  }
  if (!err.empty()) return "error: " + err;
  std::string s;
  for (const fxcat::Step& step : steps) {
    s += std::string(s.empty() ? "" : " | ") + step.effect->name;
    for (size_t k = 0; k < step.effect->param_count(); ++k) {
      const fxcat::Param& p = step.effect->params[k];
      if (step.settings.given[k]) {
        s += std::string(" ") + p.name + "=" + fxcat::format_value(p, step.settings.values[k]);
      }
    }
    const auto shape = [&](const char* name, const fxcat::Shape& r) {
      s += std::string(" ") + name + "=" + std::to_string(r.a) + "," + std::to_string(r.b) + "," +
           std::to_string(r.c) + "," + std::to_string(r.d);
    };
    if (step.selection.has_rect) shape("rect", step.selection.rect);
    if (step.selection.has_ellipse) shape("ellipse", step.selection.ellipse);
    if (!step.mask_path.empty()) s += " mask=" + step.mask_path;
    if (!step.positional.empty()) s += " files=";
    for (const std::string& f : step.positional) s += "[" + f + "]";
  }
  return s;
}

struct Row {
  const char* chain;
  const char* parsed;      // as one string, and as words unless `words` says otherwise
  const char* words = "";  // as words, where a glued comma makes them differ
  bool host = false;       // with the tool's options (--strip, --out-dir DIR)
};

const Row kRows[] = {
    // Empty chains, and separators leading, trailing and doubled.
    {"", "error: no effect given"},
    {",", "error: step 1 is empty$"},
    {", brightness", "error: step 1 is empty$"},
    {",brightness", "error: step 1 is empty$", "error: unknown effect ',brightness'$"},
    {"brightness ,", "error: step 2 is empty$"},
    {"brightness --level 13 ,", "error: step 2 is empty$"},
    {"brightness --strip ,", "error: step 2 is empty$", "", true},
    {"brightness,", "error: step 2 is empty$", "error: unknown effect 'brightness,'$"},
    {"brightness --level 13,", "error: step 2 is empty$",
     "error: --level needs a whole number, not '13,'$"},
    {"brightness , , contrast", "error: step 2 is empty$"},
    {"brightness ,, contrast", "error: step 2 is empty$", "error: ',,' does not separate steps$"},
    {"brightness --level 13, contrast", "brightness level=13 | contrast",
     "error: --level needs a whole number, not '13,'$"},
    {"brightness --level 13 ,contrast", "brightness level=13 | contrast",
     "brightness level=13 files=[,contrast]"},
    // Options before and after the effect's name; files among them.
    {"--level 13 brightness", "error: a step begins with an effect name, not --level"},
    {"brightness , --level 3 contrast",
     "error: step 2: a step begins with an effect name, not --level"},
    {"--strip brightness --level=13", "brightness level=13", "", true},
    {"brightness --level 13 --out-dir d in.png --strip", "brightness level=13 files=[in.png]", "",
     true},
    {"brightness in.png --level 13 out.png", "brightness level=13 files=[in.png][out.png]"},
    {"brightness --level 13 , contrast --level=12 , vintage --ellipse 3,2,2,1 a b",
     "brightness level=13 | contrast level=12 | vintage ellipse=3,2,2,1 files=[a][b]"},
    {"mirror --axis vertical --mode keep-top --row 1 , twirl --fast on --angle -90",
     "mirror row=1 mode=keep-top axis=vertical | twirl angle=-90 fast=on"},
    {"brightness -- --level , x", "brightness files=[--level][,][x]"},
    // "=" forms.
    {"brightness --level=13", "brightness level=13"},
    {"brightness --level=,", "error: step 1 (brightness): --level needs a whole number, not ''",
     "error: --level needs a whole number, not ','$"},
    {"contrast --rect=-1,2,3,4", "contrast rect=-1,2,3,4"},
    {"sepia --mask=--odd.png", "sepia mask=--odd.png"},
    {"sepia --mask=", "error: --mask needs a file"},
    {"brightness --=3", "error: brightness has no parameter -- (it takes --level)"},
    // A missing value: at the end, before a separator, before the next option.
    {"brightness --level", "error: --level needs a value"},
    {"brightness --level , contrast", "error: step 1 (brightness): --level needs a value"},
    {"brightness --level --rect 1,2,3,4", "error: --level needs a value"},
    {"sepia --mask --rect 1,1,2,2", "error: --mask needs a value"},
    {"brightness --out-dir", "error: --out-dir needs a value", "", true},
    {"brightness --out-dir --strip", "error: --out-dir needs a value", "", true},
    // Unknown options, named before any value is looked for.
    {"brightness --bogus 3", "error: brightness has no parameter --bogus (it takes --level)"},
    {"invert --strip", "error: invert has no parameter --strip (it takes no parameters)"},
    {"brightness -x", "error: unknown option -x"},
    {"contrast --rect 1,2,3,4 --rect 1,2,3,4", "error: --rect is given twice"},
    // Separators that are not ours.
    {"brightness + contrast", "error: '+' does not separate steps$"},
    {"brightness -> contrast", "error: '->' does not separate steps$"},
    // Values: one sign at most, ranges, labels of the step that fails.
    {"brightness --level +13", "brightness level=13"},
    {"brightness --level +-13", "error: --level needs a whole number, not '+-13'"},
    {"gamma --gamma +-1", "error: --gamma needs a number, not '+-1'"},
    {"contrast --rect 1,+-2,3,4",
     "error: --rect needs X,Y,W,H (four whole numbers), not '1,+-2,3,4'"},
    {"brightness , contrast --level 42",
     "error: step 2 (contrast): --level 42 is out of range 0..20"},
    {"brightness , sparkle", "error: step 2: unknown effect 'sparkle'"},
};

TEST(ChainGrammar, EveryRowAsOneStringAndAsWords) {
  for (const Row& row : kRows) {
    EXPECT_EQ(outcome(fxcat::split_words(row.chain), row.host), row.parsed) << row.chain;
    const std::string words = *row.words == '\0' ? row.parsed : row.words;
    EXPECT_EQ(outcome(shell_words(row.chain), row.host), words) << row.chain << " (words)";
  }
}

// Every number an effect takes, at both ends of its range on a 23 x 17 picture and one step past
// each (the ranges of positions and sizes are the picture's).
TEST(ChainGrammar, EveryParameterTakesBothEndsOfItsRangeAndNothingPast) {
  for (const fxcat::Effect& e : fxcat::effects()) {
    for (size_t k = 0; k < e.param_count(); ++k) {
      const fxcat::Param& p = e.params[k];
      if (p.kind == fxcat::Kind::kChoice) continue;
      const fxcat::Range r = fxcat::range_for(p, 23, 17);
      const double step = p.kind == fxcat::Kind::kInteger ? 1 : (r.max - r.min) / 64;
      for (const double v : {r.min, r.max, r.min - step, r.max + step}) {
        fxcat::Settings settings;
        fxcat::Values values;
        const std::string text = p.kind == fxcat::Kind::kInteger
                                     ? std::to_string(static_cast<int64_t>(v))
                                     : std::to_string(v);
        std::string err = fxcat::set_param(e, p.name, text, settings);
        if (err.empty()) err = fxcat::resolve(e, settings, 23, 17, values);
        EXPECT_EQ(err.empty(), v >= r.min && v <= r.max)
            << e.name << " --" << p.name << " " << text;
      }
    }
  }
}

}  // namespace
