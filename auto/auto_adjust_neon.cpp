// NEON kernels of auto adjust: the lightness levels of the histogram and the mapping by the gain
// table, each exactly as the plain loops of auto_adjust.cpp.
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "auto/auto_adjust.h"
#include "auto/kernels.h"

namespace pfx::neon {
namespace {

// Lumas of four pixels (luma_of), and their channels for the caller.
struct Lumas {
  uint32x4_t luma, r, g, b;
};

struct LumaWeights {
  uint32x4_t byte = vdupq_n_u32(0xFF), r = vdupq_n_u32(218), g = vdupq_n_u32(732),
             b = vdupq_n_u32(74);
};

inline Lumas lumas_of(uint32x4_t p, const LumaWeights& w) {
  const uint32x4_t b = vandq_u32(p, w.byte);
  const uint32x4_t g = vandq_u32(vshrq_n_u32(p, 8), w.byte);
  const uint32x4_t r = vandq_u32(vshrq_n_u32(p, 16), w.byte);
  uint32x4_t luma = vmulq_u32(r, w.r);
  luma = vmlaq_u32(luma, g, w.g);
  luma = vmlaq_u32(luma, b, w.b);
  return {luma, r, g, b};
}

// level_of for four lumas: (luma << 10) / 255 is (luma x 0x80808081) >> 39 - 10 (exact for
// every luma), and the rest follows the rule; the levels come out in 16-bit lanes.
inline uint16x4_t levels_of(uint32x4_t luma) {
  const uint32x2_t magic = vdup_n_u32(0x80808081u);
  const uint32x2_t lo = vshrn_n_u64(vmull_u32(vget_low_u32(luma), magic), 29);
  const uint32x2_t hi = vshrn_n_u64(vmull_u32(vget_high_u32(luma), magic), 29);
  return vmovn_u32(vshrq_n_u32(vmulq_n_u32(vcombine_u32(lo, hi), 100), 20));
}

// Four table entries into one vector; one pair of words per d register.
inline uint32x4_t gather(const uint32_t* table, uint32x4_t index) {
  const uint64_t a = table[vgetq_lane_u32(index, 0)], b = table[vgetq_lane_u32(index, 1)];
  const uint64_t c = table[vgetq_lane_u32(index, 2)], d = table[vgetq_lane_u32(index, 3)];
  return vcombine_u32(vcreate_u32(a | b << 32), vcreate_u32(c | d << 32));
}

}  // namespace

size_t count_levels(const uint32_t* src, size_t n, uint32_t count[kLightnessLevels],
                    uint32_t* pairs) {
  // The levels of two neighbouring pixels make one index into a histogram of level pairs: one
  // increment for two pixels. The pairs' row and column sums give the levels' counts.
  constexpr uint32_t kL = kLightnessLevels;
  for (uint32_t i = 0; i < kL * kL; ++i) pairs[i] = 0;
  constexpr size_t kBlock = 512;
  uint16_t index[kBlock / 2];
  const size_t whole = n & ~size_t{7};
  const uint16x4_t wr = vdup_n_u16(218), wg = vdup_n_u16(732), wb = vdup_n_u16(74);
  for (size_t start = 0; start < whole; start += kBlock) {
    const size_t m = whole - start < kBlock ? whole - start : kBlock;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(src + start);
    for (size_t i = 0; i < m; i += 8) {
      const uint8x8x4_t px = vld4_u8(in + 4 * i);  // blue, green, red, alpha planes
      const uint16x8_t r = vmovl_u8(px.val[2]), g = vmovl_u8(px.val[1]), b = vmovl_u8(px.val[0]);
      uint32x4_t lo = vmull_u16(vget_low_u16(r), wr);
      lo = vmlal_u16(lo, vget_low_u16(g), wg);
      lo = vmlal_u16(lo, vget_low_u16(b), wb);
      uint32x4_t hi = vmull_u16(vget_high_u16(r), wr);
      hi = vmlal_u16(hi, vget_high_u16(g), wg);
      hi = vmlal_u16(hi, vget_high_u16(b), wb);
      // Lane k of the words holds the levels of pixels 2k (low half) and 2k + 1.
      const uint32x4_t both = vreinterpretq_u32_u16(vcombine_u16(levels_of(lo), levels_of(hi)));
      const uint16x4_t first = vmovn_u32(both), second = vshrn_n_u32(both, 16);
      vst1_u16(index + i / 2, vmla_n_u16(second, first, kL));
    }
    for (size_t i = 0; i < m / 2; i += 4) {
      ++pairs[index[i]];
      ++pairs[index[i + 1]];
      ++pairs[index[i + 2]];
      ++pairs[index[i + 3]];
    }
  }
  for (uint32_t a = 0; a < kL; ++a) {
    const uint32_t* row = pairs + a * kL;
    uint32_t sum = 0;
    for (uint32_t b = 0; b < kL; ++b) {
      sum += row[b];
      count[b] += row[b];
    }
    count[a] += sum;
  }
  return whole;
}

size_t map_by_table(const uint32_t* src, uint32_t* dst, size_t n, const uint32_t* gain) {
  const size_t whole = n & ~size_t{3};
  const LumaWeights w;
  const uint32x4_t limit = vdupq_n_u32(kLargestLuma);
  const uint32x4_t alpha = vdupq_n_u32(0xFF000000u);
  for (size_t i = 0; i < whole; i += 4) {
    const uint32x4_t p = vld1q_u32(src + i);
    const Lumas c = lumas_of(p, w);
    const uint32x4_t top = vmaxq_u32(vmaxq_u32(c.r, c.g), c.b);
    const uint32x4_t g = gather(gain, c.luma);
    const uint32x4_t limited = gather(kFullScaleGain, top);
    const uint32x4_t k = vbslq_u32(vcgtq_u32(vmulq_u32(top, g), limit), limited, g);
    const uint32x4_t r = vshrq_n_u32(vmulq_u32(c.r, k), 10);
    const uint32x4_t gg = vshrq_n_u32(vmulq_u32(c.g, k), 10);
    const uint32x4_t b = vshrq_n_u32(vmulq_u32(c.b, k), 10);
    const uint32x4_t rgb = vsliq_n_u32(vsliq_n_u32(b, gg, 8), r, 16);
    vst1q_u32(dst + i, vorrq_u32(rgb, vandq_u32(p, alpha)));
  }
  return whole;
}

}  // namespace pfx::neon

#endif
