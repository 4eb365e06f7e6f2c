// Contrast: the step table against its rule. (Every level and one past each end are digests of
// the levels sweep; levels held far outside the slider are pinned by the thresholds table.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "adjust/contrast.h"

namespace {

TEST(Contrast, StepTableIsTheTenthRoundedAwayFromZero) {
  for (int32_t c = 0; c < 256; ++c) {
    const double exact = (c - 128) / 10.0;
    const int32_t expected = static_cast<int32_t>(c < 128 ? std::floor(exact) : std::ceil(exact));
    EXPECT_EQ(pfx::kContrastStep[c], expected) << c;
  }
}

}  // namespace
