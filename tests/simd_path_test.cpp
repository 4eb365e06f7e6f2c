// Which instruction-set path the library starts on, and that its NEON kernels really run on the
// NEON path: the sweeps hold every path to the portable one, which a path that does nothing of
// its own would pass as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "frame/simd_path.h"
#include "looks/kernels.h"
#include "support/images.h"

namespace {

// The path the library chose on its own (PHOTOFX_SIMD, or the widest the machine has), before
// any test forces one.
const pfx::SimdPath g_starting_path = pfx::simd_path();

// A run that knows its machine says which path the library must start on
// (PHOTOFX_EXPECT_SIMD): NEON on AArch64 and on an ARMv7 core with NEON, the portable code on
// one without, the portable code wherever PHOTOFX_SIMD=portable asks for it.
TEST(StartingPath, IsTheOneTheRunExpects) {
  const char* want = std::getenv("PHOTOFX_EXPECT_SIMD");
  if (want == nullptr) GTEST_SKIP() << "PHOTOFX_EXPECT_SIMD is not set";
  EXPECT_STREQ(pfx::simd_path_name(g_starting_path), want);
}

// On the NEON path the kernels do the work, and on the portable path they are left alone.
TEST(StartingPath, NeonPathRunsTheKernels) {
  pfx::SimdPath paths[8];
  const int n = pfx::available_simd_paths(paths);
  if (std::find(paths, paths + n, pfx::SimdPath::kNeon) == paths + n) {
    GTEST_SKIP() << "no NEON on this machine";
  }
  const pfx::test::Pixels src = pfx::test::random_image(64, 1, 5);
  pfx::test::Pixels dst(src.size());
  pfx::force_simd_path(pfx::SimdPath::kNeon);
  EXPECT_TRUE(pfx::neon_kernels());
  EXPECT_EQ(pfx::neon::sepia(pfx::Run{src.data(), nullptr, dst.data(), src.size()}), src.size());
  pfx::force_simd_path(pfx::SimdPath::kPortable);
  EXPECT_FALSE(pfx::neon_kernels());
  pfx::force_simd_path(pfx::best_simd_path());
}

}  // namespace
