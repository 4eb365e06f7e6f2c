// The catalogue as JSON: the one form in which the hosts hand it on (the editor's page, the
// Python package), with the same fields for all:
//
//   {"max_pixels": N, "effects": [{"name", "family", "summary",
//     "selects": "mask" | "keep" | "nothing", "state": module-wide state, "in_place",
//     "preview": preview_step, "stage": another effect's preview stage,
//     "params": [{"name", "help", "kind": "int" | "real" | "choice",
//                 "extent": "none" | "width" | "height" | "longer", "describe",
//                 "choices" (choices only), "default", "min", "max" (numbers only)}]}]}
//
// A choice's default is its label. With a picture's size, ranges and defaults that depend on the
// picture are worked out for it; without one (0 x 0) such a parameter has no min or max and a
// null default.
#pragma once

#include <cstdint>
#include <string>

namespace fxcat {

std::string catalogue_json(int32_t width = 0, int32_t height = 0);

}  // namespace fxcat
