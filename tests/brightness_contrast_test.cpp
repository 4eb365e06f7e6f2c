// Contrast: the step table against its rule. (Every level and one past each end are digests of
// the levels sweep; levels held far outside the slider are pinned by the thresholds table.)
// Brightness and temperature: their per-call chroma tables against the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "adjust/contrast.h"
#include "adjust/ycbcr_tables.h"
#include "photofx.h"

namespace {

TEST(Contrast, StepTableIsTheTenthRoundedAwayFromZero) {
  for (int32_t c = 0; c < 256; ++c) {
    const double exact = (c - 128) / 10.0;
    const int32_t expected = static_cast<int32_t>(c < 128 ? std::floor(exact) : std::ceil(exact));
    EXPECT_EQ(pfx::kContrastStep[c], expected) << c;
  }
}

// Every chroma byte of both tables is reached (channel steps of 3 hit each Cb and Cr), at the
// slider's ends, both sides of the centre and the levels past which every pixel is pinned.
TEST(ChromaTables, GiveTheRulesPixels) {
  for (const int32_t level : {INT32_MIN, -990, 0, 9, 11, 12, 14, 20, 1010, INT32_MAX}) {
    const pfx::Brightness brightness(level);
    const pfx::Temperature temperature(level);
    const pfx::ChromaTables b(brightness), t(temperature);
    for (int32_t r = 0; r < 256; r += 3) {
      for (int32_t g = 0; g < 256; g += 3) {
        for (int32_t bl = 0; bl < 256; bl += 3) {
          const pfx::Rgb c{r, g, bl};
          const pfx::Rgb want = brightness(c), got = b(c);
          const pfx::Rgb want_t = temperature(c), got_t = t(c);
          ASSERT_TRUE(want.r == got.r && want.g == got.g && want.b == got.b &&
                      want_t.r == got_t.r && want_t.g == got_t.g && want_t.b == got_t.b)
              << "level " << level << " rgb " << c.r << " " << c.g << " " << c.b;
        }
      }
    }
  }
}

}  // namespace
