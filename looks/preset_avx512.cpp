// AVX-512 kernels of the preset chains (looks/preset_x86.h), thirty-two pixels a block.
#if defined(__x86_64__)  // compiled for AVX-512 there (CMakeLists.txt)

#include "looks/preset_x86.h"

#include "looks/kernels.h"

namespace pfx::avx512 {

size_t retro(const Run& run) { return x86::retro<__m512i>(run); }
size_t sunshine(const Run& run) { return x86::sunshine<__m512i>(run); }
size_t bluewash(const Run& run) { return x86::bluewash<__m512i>(run); }
size_t nostalgia(const Run& run) { return x86::nostalgia<__m512i>(run); }
size_t yellowglow(const Run& run) { return x86::yellowglow<__m512i>(run); }
size_t downlight_tail(const Run& run) { return x86::downlight_tail<__m512i>(run); }

}  // namespace pfx::avx512

#endif
