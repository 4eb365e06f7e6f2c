// The catalogue as JSON.
#include "catalog/json.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "catalog/effects.h"
#include "catalog/params.h"

namespace fxcat {
namespace {

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string number(double v) {
  char buf[32];
  // %.10g keeps ten significant digits and switches to exponent form for very large or small
  // values. For example, 0.1 prints as "0.1" and 1e-12 as "1e-12", both valid JSON numbers.
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

const char* boolean(bool b) { return b ? "true" : "false"; }

std::string param_json(const Param& p, int32_t width, int32_t height) {
  std::string j = "{\"name\":" + quoted(p.name) + ",\"help\":" + quoted(p.help) +
                  ",\"kind\":" + quoted(kind_name(p.kind)) +
                  ",\"extent\":" + quoted(extent_name(p.extent)) +
                  ",\"describe\":" + quoted(describe(p));
  if (p.kind == Kind::kChoice) {
    j += ",\"choices\":[";
    for (int32_t i = 0; i < p.choice_count; ++i) {
      if (i > 0) j += ',';
      j += quoted(p.choices[i].label);
    }
    // A choice's default is stored as an index into its choices, so the label printed is the one
    // at that index.
    return j + "],\"default\":" + quoted(p.choices[static_cast<int32_t>(p.def)].label) + "}";
  }
  // Without a picture size, a parameter measured against the picture has no numeric range to give,
  // so it gets a null default and no min or max.
  if (p.extent != Extent::kNone && (width <= 0 || height <= 0)) return j + ",\"default\":null}";
  const Range r = range_for(p, width, height);
  return j + ",\"min\":" + number(r.min) + ",\"max\":" + number(r.max) +
         ",\"default\":" + number(r.def) + "}";
}

}  // namespace

std::string catalogue_json(int32_t width, int32_t height) {
  std::string j = "{\"max_pixels\":" + number(double(kMaxPixels)) + ",\"effects\":[";
  bool first = true;
  for (const Effect& e : effects()) {
    // The first effect gets no leading comma; every later one does.
    j += first ? "" : ",";
    first = false;
    j += "{\"name\":" + quoted(e.name) + ",\"family\":" + quoted(e.family) +
         ",\"summary\":" + quoted(e.summary) + ",\"selects\":" + quoted(selects_name(e.selects())) +
         ",\"state\":" + boolean(e.state() != State::kNone) +
         ",\"in_place\":" + boolean(e.in_place() && !e.resizes()) +
         ",\"preview\":" + quoted(preview_step(e)) +
         ",\"stage\":" + boolean(is_preview_of_another(e)) + ",\"params\":[";
    for (size_t k = 0; k < e.param_count(); ++k) {
      if (k > 0) j += ',';
      j += param_json(e.params[k], width, height);
    }
    j += "]}";
  }
  return j + "]}";
}

}  // namespace fxcat
