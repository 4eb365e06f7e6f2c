// Parsing and checking effect parameters.
#include "catalog/params.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>

namespace fxcat {
namespace {

std::string format_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// One sign at most: "+3" and "-3", not "+-3" or "++3".
bool drop_plus(std::string_view& text) {
  // Returns false for "", "+", "++3" and "+-3"; "+7" is turned into "7". A lone leading '-' is
  // left for the number parser to read.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  return !text.empty() && text.front() != '+' && !(plus && text.front() == '-');
}

bool parse_integer(std::string_view text, double& out) {
  if (!drop_plus(text)) return false;
  int64_t v = 0;
  // The value is read as 64 bits so that anything outside int32 can be rejected by the check below
  // rather than failing inside from_chars. Trailing characters, as in "3x" or "3.0", leave end
  // short of the text's end and are refused.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<double>(v);
  return true;
}

bool parse_real(std::string_view text, double& out) {
  if (!drop_plus(text)) return false;
  // Plain decimal notation only: no white space, hex, "inf" or "nan". strtod converts, since
  // not every C++ library reads a double with from_chars (emscripten's does not).
  if (text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
  // strtod needs a null-terminated string, and a string_view's data is not guaranteed to have one.
  const std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // isfinite refuses an overflowing value such as "1e999", which strtod returns as infinity.
  if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

const char* extent_symbol(Extent e) {
  switch (e) {
    case Extent::kWidth:
      return "W";
    case Extent::kHeight:
      return "H";
    case Extent::kLonger:
      return "L";
    case Extent::kNone:
      break;
  }
  return "";
}

// `permille` thousandths of the extent, as a short fraction: "W/2", "3W/4", "0", "L".
std::string fraction_of(const char* symbol, int32_t permille) {
  if (permille == 0) return "0";
  // Reduces the thousandths: 750 has gcd 250 with 1000, giving "3W/4"; 500 gives "W/2"; 1000 gives
  // num 1, den 1, so just "W".
  const int32_t g = std::gcd(permille, 1000);
  const int32_t num = permille / g, den = 1000 / g;
  std::string s = num == 1 ? symbol : std::to_string(num) + symbol;
  if (den != 1) s.append("/").append(std::to_string(den));
  return s;
}

std::string out_of_range(const Param& p, double v, const Range& r) {
  return "--" + std::string(p.name) + " " + format_number(v) + " is out of range " +
         format_number(r.min) + ".." + format_number(r.max);
}

std::string names_of(const Effect& effect) {
  const size_t n = effect.param_count();
  if (n == 0) return "it takes no parameters";
  std::string s = "it takes";
  for (size_t i = 0; i < n; ++i) s += std::string(i == 0 ? " --" : ", --") + effect.params[i].name;
  return s;
}

}  // namespace

Range range_for(const Param& p, int32_t width, int32_t height) {
  // For a choice, the range runs over indices 0..count-1, and def is itself an index.
  if (p.kind == Kind::kChoice) return {0, double(p.choice_count - 1), p.def};
  if (p.extent == Extent::kNone) return {p.min, p.max, p.def};
  const int32_t e = p.extent == Extent::kWidth    ? width
                    : p.extent == Extent::kHeight ? height
                                                  : std::max(width, height);
  // For an extent parameter, p.max is an offset added to the extent and p.def is thousandths of
  // it. Take width 800, p.min 0, p.max -1 and p.def 500: this gives max 799 and def floor(400) =
  // 400. The upper bound for clamp is raised to min so that clamp stays valid when a small picture
  // makes max fall below min.
  const double max = double(e) + p.max;
  const double def = std::floor(double(e) * p.def / 1000.0);
  return {p.min, max, std::clamp(def, p.min, std::max(p.min, max))};
}

std::string set_param(const Effect& effect, std::string_view name, std::string_view text,
                      Settings& settings) {
  const size_t n = effect.param_count();
  size_t k = 0;
  while (k < n && name != effect.params[k].name) ++k;
  if (k == n) {
    return std::string(effect.name) + " has no parameter --" + std::string(name) + " (" +
           names_of(effect) + ")";
  }
  const Param& p = effect.params[k];
  const std::string option = "--" + std::string(name);
  // A second value for the same parameter is an error rather than an override.
  if (settings.given[k]) return option + " is given twice";
  double v = 0;
  switch (p.kind) {
    case Kind::kChoice: {
      int32_t i = 0;
      while (i < p.choice_count && text != p.choices[i].label) ++i;
      if (i == p.choice_count) {
        std::string labels;
        for (int32_t j = 0; j < p.choice_count; ++j) {
          labels += std::string(j == 0 ? "" : ", ") + p.choices[j].label;
        }
        return option + " must be one of " + labels + ", not '" + std::string(text) + "'";
      }
      v = p.choices[i].value;
      break;
    }
    case Kind::kReal:
      if (!parse_real(text, v)) return option + " needs a number, not '" + std::string(text) + "'";
      if (v < p.min || v > p.max) return out_of_range(p, v, range_for(p, 0, 0));
      break;
    case Kind::kInteger:
      if (!parse_integer(text, v)) {
        return option + " needs a whole number, not '" + std::string(text) + "'";
      }
      // Integers measured against the picture cannot be checked yet. resolve checks them once the
      // size is known.
      if (p.extent == Extent::kNone && (v < p.min || v > p.max)) {
        return out_of_range(p, v, range_for(p, 0, 0));
      }
      break;
  }
  // given is set only after the value passes, so a rejected value leaves the slot unset.
  settings.given[k] = true;
  settings.values[k] = v;
  return {};
}

std::string parse_settings(const Effect& effect, std::string_view list, Settings& settings) {
  while (!list.empty()) {
    // Items are split at commas and handled in order, and the first error stops the loop. Earlier
    // items stay set in settings. An empty item, as in "a=1,,b=2", has no '=' and is refused,
    // while a trailing comma simply ends the loop.
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) return std::string("'").append(item) + "' is not NAME=VALUE";
    if (std::string err = set_param(effect, item.substr(0, eq), item.substr(eq + 1), settings);
        !err.empty()) {
      return err;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return {};
}

std::string resolve(const Effect& effect, const Settings& settings, int32_t width, int32_t height,
                    Values& out) {
  // Resetting out leaves every slot beyond the effect's parameters at zero.
  out = Values{};
  for (size_t k = 0; k < effect.param_count(); ++k) {
    const Param& p = effect.params[k];
    const Range r = range_for(p, width, height);
    if (!settings.given[k]) {
      // A choice's default index is turned into that choice's value. A number's default comes from
      // range_for, so it is already worked out for this picture size.
      out[k] = p.kind == Kind::kChoice ? p.choices[static_cast<int32_t>(p.def)].value : r.def;
      continue;
    }
    const double v = settings.values[k];
    // Only integer extent parameters are range-checked here, since set_param checked the others.
    // The message adds the image size.
    if (p.kind == Kind::kInteger && p.extent != Extent::kNone && (v < r.min || v > r.max)) {
      return out_of_range(p, v, r) + " for a " + std::to_string(width) + "x" +
             std::to_string(height) + " image";
    }
    out[k] = v;
  }
  return {};
}

std::string describe(const Param& p) {
  if (p.kind == Kind::kChoice) {
    std::string s;
    for (int32_t i = 0; i < p.choice_count; ++i)
      s += std::string(i == 0 ? "" : "|") + p.choices[i].label;
    return s + " (" + p.choices[static_cast<int32_t>(p.def)].label + ")";
  }
  if (p.extent == Extent::kNone) {
    return format_number(p.min) + ".." + format_number(p.max) + " (" + format_number(p.def) + ")";
  }
  // Take min 0, max offset -1, def 500 and extent width: this gives "0..W-1 (W/2)". A '+' is added
  // only for a positive offset, because format_number already prints the '-', and an offset of 0
  // shows just "W".
  const char* e = extent_symbol(p.extent);
  std::string max = e;
  if (p.max > 0) max += '+';
  if (p.max != 0) max += format_number(p.max);
  return format_number(p.min) + ".." + max + " (" + fraction_of(e, static_cast<int32_t>(p.def)) +
         ")";
}

std::string format_value(const Param& p, double value) {
  if (p.kind == Kind::kChoice) {
    for (int32_t i = 0; i < p.choice_count; ++i) {
      // A value matching none of the choices, or a non-choice parameter, falls through to plain
      // number formatting.
      if (p.choices[i].value == value) return p.choices[i].label;
    }
  }
  return format_number(value);
}

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::kInteger:
      // kInteger, and any value outside the listed enumerators, ends up as "int" after the switch.
      break;
    case Kind::kReal:
      return "real";
    case Kind::kChoice:
      return "choice";
  }
  return "int";
}

const char* extent_name(Extent e) {
  switch (e) {
    case Extent::kWidth:
      return "width";
    case Extent::kHeight:
      return "height";
    case Extent::kLonger:
      return "longer";
    case Extent::kNone:
      break;
  }
  return "none";
}

const char* selects_name(Selects s) {
  switch (s) {
    case Selects::kMask:
      return "mask";
    case Selects::kKeep:
      return "keep";
    case Selects::kNothing:
      break;
  }
  return "nothing";
}

}  // namespace fxcat
