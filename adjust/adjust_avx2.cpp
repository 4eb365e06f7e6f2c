// The adjustments' AVX2 kernels (adjust/adjust_x86.h), sixteen pixels a block.
#if defined(__x86_64__)  // compiled for AVX2 there (CMakeLists.txt)

#include "adjust/adjust_x86.h"

#include "adjust/kernels.h"

namespace pfx::avx2 {

PFX_DEFINE_ADJUSTMENT_KERNELS(__m256i)

}  // namespace pfx::avx2

#endif
