// The tables of the preset chains' runs of rules on each channel alone (contrast, exposure, faded
// colour, the gains): one byte table per channel of every value 0..255, made from the rules
// themselves, at compile time for the VBMI kernels and per call for the scalar chains of 32-bit
// ARM.
#pragma once

#include <array>
#include <cstdint>

#include "frame/pixel.h"

namespace pfx {

using ChannelBytes = std::array<std::array<uint8_t, 256>, 3>;

// The tables of rules applied in turn.
template <class... Rules>
constexpr ChannelBytes channel_bytes(const Rules&... rules) {
  ChannelBytes t{};
  for (int32_t v = 0; v < 256; ++v) {
    Rgb c{v, v, v};
    ((c = rules(c)), ...);
    t[0][v] = static_cast<uint8_t>(c.r);
    t[1][v] = static_cast<uint8_t>(c.g);
    t[2][v] = static_cast<uint8_t>(c.b);
  }
  return t;
}

}  // namespace pfx
