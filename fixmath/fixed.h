// 16.16 fixed point for the library's own code: the integer-only conversions (frame/fixed.h),
// plus the per-thread error word that the exported functions record range and domain errors in.
#pragma once

#include <cstdint>

#include "frame/fixed.h"

namespace pfx {

// Values stored in the error word: ERANGE and EDOM as Linux numbers them.
constexpr int32_t kFixRangeError = 34;
constexpr int32_t kFixDomainError = 33;

// The error word of the calling thread: 0 until a fixed-point function meets an error. Each
// thread has its own, so threads never race on it.
int32_t& fix_error_word();

}  // namespace pfx
