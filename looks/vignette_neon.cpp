// NEON kernels of the two vignettes.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "frame/neon.h"
#include "looks/kernels.h"
#include "looks/vignette.h"
#include "looks/vignette_neon.h"

namespace pfx::neon {
namespace {

constexpr auto kUnchanged = [](int32_t, uint8x16_t v) { return v; };

}  // namespace

size_t vignette(const Run& run, const DividedVignette& v, int32_t x0, uint32_t base) {
  return weighted<20, 4>(run, v, 7 * v.kx(), x0, base, kUnchanged);
}

size_t vignette_preview(const Run& run, const PreviewVignette& v, int32_t x0, uint32_t base) {
  return weighted<22, 1>(run, v, v.kx(), x0, base, kUnchanged);
}

}  // namespace pfx::neon

#endif
