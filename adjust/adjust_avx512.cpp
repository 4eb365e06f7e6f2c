// The adjustments' AVX-512 kernels (adjust/adjust_x86.h), thirty-two pixels a block.
#if defined(__x86_64__)  // compiled for AVX-512 there (CMakeLists.txt)

#include "adjust/adjust_x86.h"

#include "adjust/kernels.h"

namespace pfx::avx512 {

PFX_DEFINE_ADJUSTMENT_KERNELS(__m512i)

}  // namespace pfx::avx512

#endif
