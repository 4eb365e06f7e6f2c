// The chain language's edges, from one table: each chain as a shell passes it to the tool (words
// split at spaces) and as the other hosts take it (one string, split_words), with what it parses
// to. Both forms must agree unless the row says how they differ (a comma glued to a word stands
// apart only in one string).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/chain.h"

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
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    const size_t end = std::min(text.find(' ', i), text.size());
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return words;
}

// "brightness level=13 | contrast rect=1,2,3,4 files=[in.png]", or "error: ...".
std::string outcome(const std::vector<std::string>& words, bool host) {
  ToolHost tool;
  std::vector<fxcat::Step> steps;
  const std::string err = fxcat::parse_chain(words, host ? &tool : nullptr, steps);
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

constexpr const char* kSep = " (steps are separated by a lone ',')";

struct Row {
  const char* chain;
  std::string parsed;   // as one string, and as words unless `words` says otherwise
  std::string words{};  // as words, where a glued comma makes them differ
  bool host = false;    // with the tool's options (--strip, --out-dir DIR)
};

const Row kRows[] = {
    // Empty chains, and separators leading, trailing and doubled.
    {"", "error: no effect given"},
    {"   ", "error: no effect given"},
    {",", std::string("error: step 1 is empty") + kSep},
    {", brightness", std::string("error: step 1 is empty") + kSep},
    {",brightness", std::string("error: step 1 is empty") + kSep,
     std::string("error: unknown effect ',brightness'") + kSep},
    {"brightness ,", std::string("error: step 2 is empty") + kSep},
    {"brightness --level 13 ,", std::string("error: step 2 is empty") + kSep},
    {"brightness in.png out.png ,", std::string("error: step 2 is empty") + kSep},
    {"brightness --strip ,", std::string("error: step 2 is empty") + kSep, "", true},
    {"brightness , contrast ,", std::string("error: step 3 is empty") + kSep},
    {"brightness,", std::string("error: step 2 is empty") + kSep,
     std::string("error: unknown effect 'brightness,'") + kSep},
    {"brightness --level 13,", std::string("error: step 2 is empty") + kSep,
     std::string("error: --level needs a whole number, not '13,'") + kSep},
    {"brightness --level 13,,", std::string("error: step 2 is empty") + kSep,
     std::string("error: --level needs a whole number, not '13,,'") + kSep},
    {"brightness , , contrast", std::string("error: step 2 is empty") + kSep},
    {"brightness ,, contrast", std::string("error: step 2 is empty") + kSep,
     std::string("error: ',,' does not separate steps") + kSep},
    {"brightness --level 13, contrast", "brightness level=13 | contrast",
     std::string("error: --level needs a whole number, not '13,'") + kSep},
    {"brightness --level 13 ,contrast", "brightness level=13 | contrast",
     "brightness level=13 files=[,contrast]"},
    // Options before and after the effect's name; files among them.
    {"brightness --level 13", "brightness level=13"},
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
    {"brightness --level=", "error: --level needs a whole number, not ''"},
    {"brightness --level=13=4", "error: --level needs a whole number, not '13=4'"},
    {"brightness --level=,", "error: step 1 (brightness): --level needs a whole number, not ''",
     std::string("error: --level needs a whole number, not ','") + kSep},
    {"contrast --rect=-1,2,3,4", "contrast rect=-1,2,3,4"},
    {"sepia --mask=--odd.png", "sepia mask=--odd.png"},
    {"sepia --mask=", "error: --mask needs a file"},
    {"brightness --=3", "error: brightness has no parameter -- (it takes --level)"},
    // A missing value: at the end, before a separator, before the next option.
    {"brightness --level", "error: --level needs a value"},
    {"brightness --level , contrast", "error: step 1 (brightness): --level needs a value"},
    {"brightness --level --rect 1,2,3,4", "error: --level needs a value"},
    {"sepia --mask --rect 1,1,2,2", "error: --mask needs a value"},
    {"contrast --rect", "error: --rect needs a value"},
    {"brightness --out-dir", "error: --out-dir needs a value", "", true},
    {"brightness --out-dir --strip", "error: --out-dir needs a value", "", true},
    // Unknown options, named before any value is looked for.
    {"brightness --bogus 3", "error: brightness has no parameter --bogus (it takes --level)"},
    {"invert --strip", "error: invert has no parameter --strip (it takes no parameters)"},
    {"brightness --Level 3", "error: brightness has no parameter --Level (it takes --level)"},
    {"brightness -x", "error: unknown option -x"},
    {"brightness -level 3", "error: unknown option -level"},
    {"brightness --level 1 --level 2", "error: --level is given twice"},
    {"contrast --rect 1,2,3,4 --rect 1,2,3,4", "error: --rect is given twice"},
    // Separators that are not ours.
    {"brightness + contrast", std::string("error: '+' does not separate steps") + kSep},
    {"brightness -> contrast", std::string("error: '->' does not separate steps") + kSep},
    {"brightness ; contrast", std::string("error: ';' does not separate steps") + kSep},
    // Values: one sign at most, ranges, labels of the step that fails.
    {"brightness --level +13", "brightness level=13"},
    {"brightness --level +-13", "error: --level needs a whole number, not '+-13'"},
    {"gamma --gamma +-1", "error: --gamma needs a number, not '+-1'"},
    {"contrast --rect 1,+-2,3,4",
     "error: --rect needs X,Y,W,H (four whole numbers), not '1,+-2,3,4'"},
    {"brightness --level 21", "error: --level 21 is out of range 0..20"},
    {"brightness , contrast --level 42",
     "error: step 2 (contrast): --level 42 is out of range 0..20"},
    {"brightness , sparkle", "error: step 2: unknown effect 'sparkle'"},
};

TEST(ChainGrammar, EveryRowAsOneStringAndAsWords) {
  for (const Row& row : kRows) {
    EXPECT_EQ(outcome(fxcat::split_words(row.chain), row.host), row.parsed) << row.chain;
    const std::string& words = row.words.empty() ? row.parsed : row.words;
    EXPECT_EQ(outcome(shell_words(row.chain), row.host), words) << row.chain << " (words)";
  }
}

// Commas at either end of a word stand apart, each a separator, so that the words joined by
// spaces split into the same words again; commas inside a word stay.
TEST(ChainGrammar, SplitWordsSeparatesEveryCommaAtAWordsEnds) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {" a\t--rect 1,2,3,4 ,b", {"a", "--rect", "1,2,3,4", ",", "b"}},
      {"a,, ,,,b", {"a", ",", ",", ",", ",", ",", "b"}},
      {",,", {",", ","}},
      {"a ,b, c", {"a", ",", "b", ",", "c"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> words = fxcat::split_words(c.text);
    EXPECT_EQ(words, c.words) << c.text;
    std::string joined;
    for (const std::string& w : words) joined += w + " ";
    EXPECT_EQ(fxcat::split_words(joined), words) << c.text;
  }
}

}  // namespace
