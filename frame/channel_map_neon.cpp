// The NEON kernel of the channel tables: the channels as planes of up to 64 pixels, each looked
// up by the table instructions (frame/neon.h), a loop per channel that is not the identity
// (channel selectors leave the others alone).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <cstddef>
#include <cstdint>

#include "frame/channel_map.h"
#include "frame/neon.h"

namespace pfx::neon {

#if defined(__arm__)
namespace {

// One 32-pixel step of look_up_one_table(): the planes of pixels 0..15 in q0..q3 and of 16..31
// in q11..q14 as vld4 leaves them, the indexes less the current segment's start in q4..q9, 32 in
// q10 and the table's 32-entry segment in d28..d31, read once for all 96 bytes. Segment 0 looks
// the planes up in place (vtbl), each later one writes only the bytes whose index falls inside it
// (vtbx). The segment's registers are where the second half's alpha lands, so that alpha is
// loaded again into the dead indexes before the stores and moved to its place: 157 instructions.
#define PFX_LOOK_UP(op, i0, i1, i2, i3, i4, i5, j0, j1, j2, j3, j4, j5)                         \
  op " d0, {d28-d31}, " #i0 "\n\t" op " d1, {d28-d31}, " #i1 "\n\t" op " d2, {d28-d31}, " #i2   \
     "\n\t" op " d3, {d28-d31}, " #i3 "\n\t" op " d4, {d28-d31}, " #i4 "\n\t" op                \
     " d5, {d28-d31}, " #i5 "\n\t" op " d22, {d28-d31}, " #j0 "\n\t" op " d23, {d28-d31}, " #j1 \
     "\n\t" op " d24, {d28-d31}, " #j2 "\n\t" op " d25, {d28-d31}, " #j3 "\n\t" op              \
     " d26, {d28-d31}, " #j4 "\n\t" op " d27, {d28-d31}, " #j5 "\n\t"
#define PFX_BY_INDEXES(op) PFX_LOOK_UP(op, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19)
#define PFX_INDEXES_DOWN                                                  \
  "vsub.i8 q4, q4, q10\n\tvsub.i8 q5, q5, q10\n\tvsub.i8 q6, q6, q10\n\t" \
  "vsub.i8 q7, q7, q10\n\tvsub.i8 q8, q8, q10\n\tvsub.i8 q9, q9, q10\n\t"
#define PFX_SEGMENT \
  PFX_INDEXES_DOWN "vld1.8 {d28-d31}, [%[table]:128]!\n\t" PFX_BY_INDEXES("vtbx.8")
#define PFX_STEP \
  "vld4.8 {d0, d2, d4, d6}, [%[in]]!\n\t"                                                      \
  "vld4.8 {d1, d3, d5, d7}, [%[in]]!\n\t"                                                      \
  "vld4.8 {d22, d24, d26, d28}, [%[in]]!\n\t"                                                  \
  "vld4.8 {d23, d25, d27, d29}, [%[in]]!\n\t"                                                  \
  "vld1.8 {d28-d31}, [%[table]:128]!\n\t"                                                      \
  "vsub.i8 q4, q0, q10\n\tvsub.i8 q5, q1, q10\n\tvsub.i8 q6, q2, q10\n\t"                      \
  "vsub.i8 q7, q11, q10\n\tvsub.i8 q8, q12, q10\n\tvsub.i8 q9, q13, q10\n\t" PFX_LOOK_UP(      \
      "vtbl.8", d0, d1, d2, d3, d4, d5, d22, d23, d24, d25, d26, d27)                          \
      "vld1.8 {d28-d31}, [%[table]:128]!\n\t" PFX_BY_INDEXES("vtbx.8") PFX_SEGMENT PFX_SEGMENT \
          PFX_SEGMENT PFX_SEGMENT PFX_SEGMENT PFX_INDEXES_DOWN                                 \
  "vld1.8 {d28-d31}, [%[table]:128], %[rewind]\n\t" PFX_BY_INDEXES("vtbx.8")                   \
  "vld4.8 {d8, d10, d12, d14}, [%[alpha]]!\n\t"                                                \
  "vld4.8 {d9, d11, d13, d15}, [%[alpha]], %[alpha_step]\n\t"                                  \
  "vmov q14, q7\n\t"                                                                           \
  "vst4.8 {d0, d2, d4, d6}, [%[out]]!\n\t"                                                     \
  "vst4.8 {d1, d3, d5, d7}, [%[out]]!\n\t"                                                     \
  "vst4.8 {d22, d24, d26, d28}, [%[out]]!\n\t"                                                 \
  "vst4.8 {d23, d25, d27, d29}, [%[out]]!\n\t"

// True where red, green and blue have the same table.
bool one_curve(const ChannelMap& map) {
  uint32_t differ = 0;
  for (int32_t c = 0; c < 256; ++c) {
    differ |= (map.red[c] >> 16 ^ map.blue[c]) | (map.green[c] >> 8 ^ map.blue[c]);
  }
  return differ == 0;
}

// One 256-byte table (16-byte aligned) for red, green and blue of n pixels (n a multiple of 32),
// src to dst (the same buffer or apart: each step reads all it needs before it stores), alpha
// kept. In assembly, since the plan takes all 32 d registers, which GCC does not manage; two
// steps a loop (an odd count enters at the second).
void look_up_one_table(const uint8_t* table, const uint32_t* src, uint32_t* dst, size_t n) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(src);
  const uint8_t* alpha = in + 64;
  uint8_t* out = reinterpret_cast<uint8_t*>(dst);
  const uint32_t steps = static_cast<uint32_t>(n / 32), odd = steps & 1u;
  uint32_t pairs = (steps + 1) / 2;
  const int32_t alpha_step = 96, rewind = -224;
  asm volatile(
      "vmov.i8 q10, #32\n\t"
      "cmp %[odd], #0\n\t"
      "bne 2f\n\t"
      "1:\n\t" PFX_STEP "2:\n\t" PFX_STEP
      "subs %[pairs], %[pairs], #1\n\t"
      "bne 1b\n\t"
      :
      [in] "+r"(in), [alpha] "+r"(alpha), [out] "+r"(out), [table] "+r"(table), [pairs] "+r"(pairs)
      : [alpha_step] "r"(alpha_step), [rewind] "r"(rewind), [odd] "r"(odd)
      : "cc", "memory", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11",
        "d12", "d13", "d14", "d15", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24",
        "d25", "d26", "d27", "d28", "d29", "d30", "d31");
}
#undef PFX_STEP
#undef PFX_SEGMENT
#undef PFX_INDEXES_DOWN
#undef PFX_BY_INDEXES
#undef PFX_LOOK_UP

}  // namespace
#endif

size_t look_up_channels(const Run& run, const ChannelMap& map) {
  alignas(16) uint8_t bytes[3][256];
  for (int32_t c = 0; c < 256; ++c) {
    bytes[0][c] = static_cast<uint8_t>(map.red[c] >> 16);
    bytes[1][c] = static_cast<uint8_t>(map.green[c] >> 8);
    bytes[2][c] = static_cast<uint8_t>(map.blue[c]);
  }
  const size_t n = run.n & ~size_t{31};
#if defined(__arm__)
  // One curve on all three channels (gamma and levels on every channel) in one pass.
  if (n != 0 && one_curve(map)) {
    look_up_one_table(bytes[0], run.src, run.dst, n);
    return n;
  }
#endif
  LookupTable tables[3];
  bool identity[3] = {true, true, true};
  for (int32_t k = 0; k < 3; ++k) {
    for (int32_t c = 0; c < 256; ++c) identity[k] = identity[k] && bytes[k][c] == c;
    tables[k] = lookup_table(bytes[k]);
  }
  constexpr size_t kChunk = 64;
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
