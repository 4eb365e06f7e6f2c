// Hand-written vector kernels beside the portable rules.
//
// A kernel does an effect's work on a run of pixels with the instructions of one CPU family and
// must give exactly the pixels its portable rule gives; the frames (frame/frame.h) call it first
// and let the rule finish what it left, so a kernel may stop short (it works in blocks, or the
// arguments fall outside the ranges it is written for). Kernels live in their family's *_neon.cpp
// or *_avx2.cpp file and run only on their paths (simd_path(), PHOTOFX_SIMD=portable turns them
// off).
//
// Every ARM build carries them. On AArch64 NEON is part of the architecture; on 32-bit ARM only
// the *_neon.cpp files are compiled for NEON and the rest of the library for VFPv3-D16, so one
// library runs on cores with and without NEON and takes the kernels where the CPU has them
// (frame/simd_path.cpp). Elsewhere PFX_NEON_KERNEL declares a stub that does nothing, so the
// entry points name their kernels without conditionals and the compiler drops the call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/simd_path.h"

namespace pfx {

// The pixels a kernel works on. With a mask, a pixel whose mask byte is exactly 1 is edited and
// every other pixel gets its source value; without one (mask null) every pixel is edited.
struct Run {
  const uint32_t* src;
  const uint8_t* mask;
  uint32_t* dst;
  size_t n;
};

// A kernel: edits a prefix of the run and returns its length (0: leaves it all to the rule).
struct NoKernel {
  size_t operator()(const Run&) const { return 0; }
};

#if defined(__arm__) || defined(__aarch64__)
#define PFX_NEON_KERNELS 1
#endif

// True when the NEON kernels run: an ARM build, on the NEON path.
inline bool neon_kernels() {
#ifdef PFX_NEON_KERNELS
  return simd_path() == SimdPath::kNeon;
#else
  return false;
#endif
}

}  // namespace pfx

#ifdef PFX_NEON_KERNELS
#define PFX_NEON_KERNEL(...) __VA_ARGS__;
#else
#define PFX_NEON_KERNEL(...) \
  inline __VA_ARGS__ { return 0; }
#endif

// x86-64 kernels in AVX2 (*_avx2.cpp, the only files compiled for it), taken on the AVX2 and
// AVX-512 paths, and in AVX-512 (*_avx512.cpp), taken on the AVX-512 path. Elsewhere
// PFX_AVX2_KERNEL and PFX_AVX512_KERNEL declare stubs like PFX_NEON_KERNEL's.
#if defined(__x86_64__) && defined(__GNUC__)
#define PFX_AVX2_KERNELS 1
#define PFX_AVX2_KERNEL(...) __VA_ARGS__;
#define PFX_AVX512_KERNEL(...) __VA_ARGS__;
#else
#define PFX_AVX2_KERNEL(...) \
  inline __VA_ARGS__ { return 0; }
#define PFX_AVX512_KERNEL(...) \
  inline __VA_ARGS__ { return 0; }
#endif

namespace pfx {

inline bool avx2_kernels() {
#ifdef PFX_AVX2_KERNELS
  const SimdPath path = simd_path();
  return path == SimdPath::kAvx2 || avx512_path(path);
#else
  return false;
#endif
}

// True when the build's hand-written kernels run: NEON on ARM, AVX2 on x86-64.
inline bool vector_kernels() { return neon_kernels() || avx2_kernels(); }

// The x86-64 kernel of the path in force, out of an AVX2 one and an AVX-512 one.
template <size_t (*Avx2)(const Run&), size_t (*Avx512)(const Run&)>
inline size_t x86_kernel(const Run& run) {
  return avx512_path(simd_path()) ? Avx512(run) : Avx2(run);
}

// The same with a third, AVX-512 kernel that permutes bytes (AVX-512 VBMI), taken on that path.
template <size_t (*Avx2)(const Run&), size_t (*Avx512)(const Run&), size_t (*Vbmi)(const Run&)>
inline size_t x86_kernel_permuting(const Run& run) {
  const SimdPath path = simd_path();
  if (path == SimdPath::kAvx512Vbmi) return Vbmi(run);
  return path == SimdPath::kAvx512 ? Avx512(run) : Avx2(run);
}

// The kernel of the build's family out of a NEON one and an x86-64 one (the other is a stub).
template <class Neon, class Avx2>
constexpr auto either_kernel(Neon neon_kernel, Avx2 avx2_kernel) {
  return [=](const auto&... args) -> size_t {
#ifdef PFX_NEON_KERNELS
    (void)avx2_kernel;
    return neon_kernel(args...);
#else
    (void)neon_kernel;
    return avx2_kernel(args...);
#endif
  };
}

}  // namespace pfx
