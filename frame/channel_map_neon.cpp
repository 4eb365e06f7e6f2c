// The NEON kernel of the channel tables: the channels as planes of up to 64 pixels, each looked
// up by the table instructions (frame/neon.h), a loop per channel that is not the identity
// (channel selectors leave the others alone).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "frame/channel_map.h"
#include "frame/neon.h"

namespace pfx::neon {

size_t look_up_channels(const Run& run, const ChannelMap& map) {
  LookupTable tables[3];
  bool identity[3] = {true, true, true};
  const uint32_t* words[3] = {map.red, map.green, map.blue};
  for (int32_t k = 0; k < 3; ++k) {
    uint8_t bytes[256];
    for (int32_t c = 0; c < 256; ++c) {
      bytes[c] = static_cast<uint8_t>(words[k][c] >> (16 - 8 * k));
      identity[k] = identity[k] && bytes[c] == c;
    }
    tables[k] = lookup_table(bytes);
  }
  constexpr size_t kChunk = 64;
  const size_t n = run.n & ~size_t{31};
  alignas(16) uint8_t plane[3][kChunk];
  for (size_t i = 0; i < n;) {
    const size_t m = n - i < kChunk ? n - i : kChunk;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(run.src + i);
    uint8_t* dst = reinterpret_cast<uint8_t*>(run.dst + i);
    for (size_t j = 0; j < m; j += 16) {
      const uint8x16x4_t px = vld4q_u8(src + 4 * j);
      for (int32_t c = 0; c < 3; ++c) vst1q_u8(plane[c] + j, px.val[2 - c]);
    }
    for (int32_t c = 0; c < 3; ++c) {
      if (!identity[c]) look_up<8>(tables[c], plane[c], plane[c], m);
    }
    for (size_t j = 0; j < m; j += 16) {
      uint8x16x4_t px = vld4q_u8(src + 4 * j);
      for (int32_t c = 0; c < 3; ++c) px.val[2 - c] = vld1q_u8(plane[c] + j);
      vst4q_u8(dst + 4 * j, px);
    }
    i += m;
  }
  return n;
}

}  // namespace pfx::neon

#endif
