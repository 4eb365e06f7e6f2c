// The four bytes of a 32-bit word as lanes: a halving add and saturating adds and subtractions
// per byte. ARM cores have them as single instructions from ARMv6 on, NEON or not (the core's
// own 32-bit SIMD, not the vector unit), so a rule written with them costs a scalar ARMv7 build
// a few instructions for all three channels at once; elsewhere the same results come from plain
// code.
#pragma once

#include <cstdint>

#if defined(__ARM_FEATURE_SIMD32)
#include <arm_acle.h>
#endif

namespace pfx::bytes {

// floor((a + b) / 2) in each byte.
inline uint32_t halving_add(uint32_t a, uint32_t b) {
#if defined(__ARM_FEATURE_SIMD32)
  return __uhadd8(a, b);
#else
  return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1);
#endif
}

// min(a + b, 255) in each byte.
inline uint32_t saturating_add(uint32_t a, uint32_t b) {
#if defined(__ARM_FEATURE_SIMD32)
  return __uqadd8(a, b);
#else
  const uint32_t low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
  const uint32_t sum = low ^ ((a ^ b) & 0x80808080u);
  // A byte carries out where both top bits are set, or one is and the low bits carried into it.
  const uint32_t carry = ((a & b) | ((a | b) & low)) & 0x80808080u;
  return sum | ((carry >> 7) * 0xFFu);
#endif
}

// max(a - b, 0) in each byte.
inline uint32_t saturating_sub(uint32_t a, uint32_t b) {
#if defined(__ARM_FEATURE_SIMD32)
  return __uqsub8(a, b);
#else
  // a - b = ~(~a + b) per byte; it borrows exactly where ~a + b carries.
  return ~saturating_add(~a, b);
#endif
}

}  // namespace pfx::bytes
