// The NEON kernel of contrast: its rule's NEON twin (adjust/rules_neon.h) over the run.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>

#include "adjust/kernels.h"
#include "adjust/rules_neon.h"
#include "frame/neon.h"

namespace pfx::neon {

size_t kernel(const Run& run, const Contrast& rule) {
  if (ContrastNeon<true>::fits(rule)) return run_blocks(run, ContrastNeon<true>(rule));
  if (ContrastNeon<false>::fits(rule)) return run_blocks(run, ContrastNeon<false>(rule));
  return 0;
}

}  // namespace pfx::neon

#endif
