// How the loops run on the target being built: one schedule per target, in frame/schedule/.
//
// The rules of the effect families are the algorithm and are the same everywhere. Where two
// forms of a loop give the same bits (a rule worked out per pixel or looked up in per-call
// tables, a chain of passes fused into one or run one by one), the target's schedule picks the
// one that measured faster there (bench/, and the instruction counts of bench/arm-cost). Each
// schedule defines the same names in pfx::schedule; the compiler refuses a target that lacks one.
// How a loop is compiled for the vector units of the target is frame/dispatch.h's business, and
// which hand-written kernels run is decided at run time (frame/simd_path.h).
#pragma once

#if defined(__x86_64__)
#include "frame/schedule/x86_64.h"
#elif defined(__aarch64__)
#include "frame/schedule/aarch64.h"
#elif defined(__arm__)
#include "frame/schedule/armv7.h"
#elif defined(__wasm__)
#include "frame/schedule/wasm.h"
#else
#include "frame/schedule/portable.h"
#endif

// GCC evaluates pow in constant expressions, so tables made from it (the vintage look's curves)
// are in the library's data; clang (the WebAssembly and fuzzing builds) does not, and makes them
// once when the library is loaded. A fact of the compiler rather than of the target.
#if defined(__clang__)
#define PFX_POW_CONSTEXPR const
#else
#define PFX_POW_CONSTEXPR constexpr
#endif
