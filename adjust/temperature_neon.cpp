// The NEON kernel of temperature: its rule's NEON twin (adjust/rules_neon.h) over the run.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>

#include "adjust/kernels.h"
#include "adjust/rules_neon.h"
#include "frame/neon.h"

namespace pfx::neon {

size_t kernel(const Run& run, const Temperature& rule) {
  return TemperatureNeon::fits(rule) ? run_wide_blocks(run, TemperatureNeon(rule)) : 0;
}

}  // namespace pfx::neon

#endif
