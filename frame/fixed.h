// 16.16 fixed point as the per-pixel rules use it: the integer-only conversions, inline. The
// exported fixed-point functions and their error word are fixmath/'s.
#pragma once

#include <cstdint>

namespace pfx {

constexpr int32_t kFixOne = 65536;

// x << 16 in a 32-bit word; bits shifted out are lost.
constexpr int32_t itofix(int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) << 16); }

// Largest integer not above x (an arithmetic shift rounds toward minus infinity).
constexpr int32_t fixfloor(int32_t x) { return x >> 16; }

// Nearest integer, halves toward plus infinity: the floor plus the first fraction bit.
constexpr int32_t fixtoi(int32_t x) { return (x >> 16) + ((x >> 15) & 1); }

}  // namespace pfx
