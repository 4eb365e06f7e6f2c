// The NEON side of the frame: eight pixels at a time as three planes of channel bytes, and the
// loop that runs a kernel's block over a Run. Included by the *_neon.cpp files only, which every
// ARM build compiles with NEON; every rule written here has a portable twin it is tested against
// bit for bit.
//
// On 32-bit ARM the rest of the library runs on cores without NEON, so a kernel file defines
// nothing outside pfx::neon, and what it calls from the shared headers must not end up as the
// library's one copy of an inline function: CMakeLists.txt links the kernel objects last, and
// tests/check_neon_confined.py fails the build's tests when any function outside pfx::neon holds
// a NEON instruction.
//
// Conventions of the rules: a channel plane is a uint8x8_t of eight values 0..255; wider
// intermediate values live in int16x8_t lanes, whose arithmetic wraps like the unsigned words it
// is, and each rule states the ranges that keep its true values inside its lanes.
#pragma once

#if !defined(__ARM_NEON)
#error "frame/neon.h is for NEON builds"
#endif

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "frame/kernel.h"
#include "frame/schedule.h"

namespace pfx::neon {

// Eight pixels' colour channels, one d register each. Blocks of eight keep a rule's working
// values within the sixteen q registers; with sixteen pixels GCC spills them.
struct Rgb8 {
  uint8x8_t r, g, b;
};

// Runs block(Rgb8&) over the run in blocks of eight pixels and returns how many pixels it did;
// alpha passes through. With a mask, each pixel takes the block's result where its mask byte is
// 1 and its source value elsewhere.
template <class Block>
inline size_t run_blocks(const Run& run, const Block& block) {
  // Locals, so that the stores through dst cannot make the compiler read the run again; the
  // loops count by pointer, which leaves one compare and branch per block.
  const size_t n = run.n & ~size_t{7};
  const uint8_t* src = reinterpret_cast<const uint8_t*>(run.src);
  const uint8_t* const end = src + 4 * n;
  const uint8_t* mask = run.mask;
  uint8_t* dst = reinterpret_cast<uint8_t*>(run.dst);
  if (mask == nullptr) {
    for (; src != end; src += 32, dst += 32) {
      uint8x8x4_t px = vld4_u8(src);  // val[0] blue, [1] green, [2] red, [3] alpha
      Rgb8 c{px.val[2], px.val[1], px.val[0]};
      block(c);
      px.val[2] = c.r;
      px.val[1] = c.g;
      px.val[0] = c.b;
      vst4_u8(dst, px);
    }
    return n;
  }
  const uint8x8_t one = vdup_n_u8(1);
  for (; src != end; src += 32, dst += 32, mask += 8) {
    uint8x8x4_t px = vld4_u8(src);
    Rgb8 c{px.val[2], px.val[1], px.val[0]};
    block(c);
    const uint8x8_t selected = vceq_u8(vld1_u8(mask), one);
    px.val[2] = vbsl_u8(selected, c.r, px.val[2]);
    px.val[1] = vbsl_u8(selected, c.g, px.val[1]);
    px.val[0] = vbsl_u8(selected, c.b, px.val[0]);
    vst4_u8(dst, px);
  }
  return n;
}

// As run_blocks, sixteen pixels a step as two blocks of eight where the target's schedule has
// registers for both (schedule::kSixteenPixelBlocks): the load, the store, the loop's compare and
// the moves that line the planes up for the store then serve twice the pixels. Masked runs and
// the last block of eight go to run_blocks.
template <class Block>
inline size_t run_wide_blocks(const Run& run, const Block& block) {
  if (!schedule::kSixteenPixelBlocks || run.mask != nullptr) return run_blocks(run, block);
  const size_t n = run.n & ~size_t{15};
  const uint8_t* src = reinterpret_cast<const uint8_t*>(run.src);
  const uint8_t* const end = src + 4 * n;
  uint8_t* dst = reinterpret_cast<uint8_t*>(run.dst);
  for (; src != end; src += 64, dst += 64) {
    uint8x16x4_t px = vld4q_u8(src);
    Rgb8 lo{vget_low_u8(px.val[2]), vget_low_u8(px.val[1]), vget_low_u8(px.val[0])};
    Rgb8 hi{vget_high_u8(px.val[2]), vget_high_u8(px.val[1]), vget_high_u8(px.val[0])};
    block(lo);
    block(hi);
    px.val[2] = vcombine_u8(lo.r, hi.r);
    px.val[1] = vcombine_u8(lo.g, hi.g);
    px.val[0] = vcombine_u8(lo.b, hi.b);
    vst4q_u8(dst, px);
  }
  return n + run_blocks(Run{run.src + n, nullptr, run.dst + n, run.n - n}, block);
}

// Runs block(px, other) -> Rgb8 over the run in blocks of eight pixels, px and other the vld4
// planes (blue, green, red, alpha) of the run's source and of a second image beside it, and
// returns how many pixels it did; alpha comes from the source. With a mask, only the pixels whose
// mask byte is 1 are written: the others keep what the destination held.
template <class Block>
inline size_t run_pair_blocks(const Run& run, const uint32_t* other, const Block& block) {
  const size_t n = run.n & ~size_t{7};
  const uint8_t* src = reinterpret_cast<const uint8_t*>(run.src);
  const uint8_t* const end = src + 4 * n;
  const uint8_t* second = reinterpret_cast<const uint8_t*>(other);
  const uint8_t* mask = run.mask;
  uint8_t* dst = reinterpret_cast<uint8_t*>(run.dst);
  if (mask == nullptr) {
    for (; src != end; src += 32, second += 32, dst += 32) {
      uint8x8x4_t px = vld4_u8(src);
      const Rgb8 c = block(px, vld4_u8(second));
      px.val[2] = c.r;
      px.val[1] = c.g;
      px.val[0] = c.b;
      vst4_u8(dst, px);
    }
    return n;
  }
  const uint8x8_t one = vdup_n_u8(1);
  for (; src != end; src += 32, second += 32, dst += 32, mask += 8) {
    const uint8x8x4_t px = vld4_u8(src);
    const Rgb8 c = block(px, vld4_u8(second));
    const uint8x8_t selected = vceq_u8(vld1_u8(mask), one);
    uint8x8x4_t out = vld4_u8(dst);
    out.val[3] = vbsl_u8(selected, px.val[3], out.val[3]);
    out.val[2] = vbsl_u8(selected, c.r, out.val[2]);
    out.val[1] = vbsl_u8(selected, c.g, out.val[1]);
    out.val[0] = vbsl_u8(selected, c.b, out.val[0]);
    vst4_u8(dst, out);
  }
  return n;
}

// A channel widened to signed 16-bit lanes, and back with the clamp to 0..255.
inline int16x8_t widen(uint8x8_t v) { return vreinterpretq_s16_u16(vmovl_u8(v)); }
inline uint8x8_t clamped(int16x8_t v) { return vqmovun_s16(v); }

// Four 16-bit constants in one d register, for the multiplies by lane: GCC keeps such a
// register in the loop, where it reloads the scalar of a multiply by an immediate every time.
inline int16x4_t constants(int16_t a, int16_t b, int16_t c, int16_t d) {
  const int16_t v[4] = {a, b, c, d};
  return vld1_s16(v);
}

// A 256-entry byte table laid out for look_up().
struct LookupTable {
  uint8_t bytes[256];
};

#if defined(__aarch64__)

// AArch64's table instructions take 64 entries from four q registers, so the table is held in
// its plain order, a quarter to each four registers, for the whole of a look-up.
constexpr LookupTable lookup_table(const uint8_t (&t)[256]) {
  LookupTable out{};
  for (int32_t i = 0; i < 256; ++i) out.bytes[i] = t[i];
  return out;
}

// table[idx] for n bytes of in (n a multiple of 32) into out, which may be in: the first quarter
// looked up by the index itself, each other quarter by the index with its two top bits flipped to
// the quarter's (an index of another quarter then falls outside 0..63 and leaves the result).
// kGroups is the 32-bit form's step; here the whole table stays in registers whatever it is.
template <int kGroups = 4>
inline void look_up(const LookupTable& table, const uint8_t* in, uint8_t* out, size_t n) {
  const uint8x16x4_t q0 = vld1q_u8_x4(table.bytes), q1 = vld1q_u8_x4(table.bytes + 64),
                     q2 = vld1q_u8_x4(table.bytes + 128), q3 = vld1q_u8_x4(table.bytes + 192);
  const uint8x16_t flip1 = vdupq_n_u8(64), flip2 = vdupq_n_u8(128), flip3 = vdupq_n_u8(192);
  for (size_t k = 0; k < n; k += 32) {
    const uint8x16x2_t idx = vld1q_u8_x2(in + k);
    uint8x16x2_t res;
    for (int32_t j = 0; j < 2; ++j) {
      const uint8x16_t x = idx.val[j];
      uint8x16_t r = vqtbl4q_u8(q0, x);
      r = vqtbx4q_u8(r, q1, veorq_u8(x, flip1));
      r = vqtbx4q_u8(r, q2, veorq_u8(x, flip2));
      res.val[j] = vqtbx4q_u8(r, q3, veorq_u8(x, flip3));
    }
    vst1q_u8_x2(out + k, res);
  }
}

// table[c] for the red, green and blue bytes of n pixels (n a multiple of 8) in place, alpha kept:
// sixteen pixels a step as channel planes, each plane four table reads as look_up() makes them.
// For a per-channel rule that ends a fused chain, over the run the chain has just written.
inline void look_up_colour(const LookupTable& table, uint32_t* pixels, size_t n) {
  const uint8x16x4_t q0 = vld1q_u8_x4(table.bytes), q1 = vld1q_u8_x4(table.bytes + 64),
                     q2 = vld1q_u8_x4(table.bytes + 128), q3 = vld1q_u8_x4(table.bytes + 192);
  const uint8x16_t flip1 = vdupq_n_u8(64), flip2 = vdupq_n_u8(128), flip3 = vdupq_n_u8(192);
  const auto look = [&](uint8x16_t x) {
    const uint8x16_t r = vqtbx4q_u8(vqtbl4q_u8(q0, x), q1, veorq_u8(x, flip1));
    return vqtbx4q_u8(vqtbx4q_u8(r, q2, veorq_u8(x, flip2)), q3, veorq_u8(x, flip3));
  };
  uint8_t* p = reinterpret_cast<uint8_t*>(pixels);
  uint8_t* const end = p + 4 * (n & ~size_t{15});
  for (; p != end; p += 64) {
    uint8x16x4_t px = vld4q_u8(p);
    for (int32_t j = 0; j < 3; ++j) px.val[j] = look(px.val[j]);
    vst4q_u8(p, px);
  }
  if ((n & 8) != 0) {
    uint8x8x4_t px = vld4_u8(p);
    for (int32_t j = 0; j < 3; ++j)
      px.val[j] = vget_low_u8(look(vcombine_u8(px.val[j], px.val[j])));
    vst4_u8(p, px);
  }
}

// table[x] for three planes of sixteen bytes, the table read a quarter at a time into four
// registers: each quarter looked up by the index less the quarter's start, which leaves the
// result where the index falls outside it. Two tables around a chain would hold all thirty-two
// registers, so the reads stay in the loop (the empty asm keeps GCC from hoisting them): four
// loads of 64 bytes a step.
inline void look_up_planes(const LookupTable& table, uint8x16_t& a, uint8x16_t& b, uint8x16_t& c) {
  const uint8_t* t = table.bytes;
  asm volatile("" : "+r"(t));
  const uint8x16_t quarter = vdupq_n_u8(64);
  uint8x16x4_t q = vld1q_u8_x4(t);
  uint8x16_t ra = vqtbl4q_u8(q, a), rb = vqtbl4q_u8(q, b), rc = vqtbl4q_u8(q, c);
  for (int32_t k = 1; k < 4; ++k) {
    q = vld1q_u8_x4(t + 64 * k);
    a = vsubq_u8(a, quarter);
    b = vsubq_u8(b, quarter);
    c = vsubq_u8(c, quarter);
    ra = vqtbx4q_u8(ra, q, a);
    rb = vqtbx4q_u8(rb, q, b);
    rc = vqtbx4q_u8(rc, q, c);
  }
  a = ra;
  b = rb;
  c = rc;
}

// n pixels (a multiple of 8) in place, alpha kept: each channel looked up in `before`, block
// (Rgb8&) on each half of eight, each channel looked up in `after`. For a chain whose first and
// last rules act on each channel alone, over the run an earlier pass has just written: sixteen
// pixels a step, where the tables' reads take sixteen bytes at a time.
template <class Block>
inline void between_tables(const LookupTable& before, const Block& block, const LookupTable& after,
                           uint32_t* pixels, size_t n) {
  uint8_t* p = reinterpret_cast<uint8_t*>(pixels);
  uint8_t* const end = p + 4 * (n & ~size_t{15});
  for (; p != end; p += 64) {
    // The planes apart from the load's tuple, which GCC would otherwise keep on the stack.
    const uint8x16x4_t in = vld4q_u8(p);  // val[0] blue, [1] green, [2] red, [3] alpha
    uint8x16_t r = in.val[2], g = in.val[1], b = in.val[0];
    const uint8x16_t alpha = in.val[3];
    look_up_planes(before, r, g, b);
    Rgb8 lo{vget_low_u8(r), vget_low_u8(g), vget_low_u8(b)};
    Rgb8 hi{vget_high_u8(r), vget_high_u8(g), vget_high_u8(b)};
    block(lo);
    block(hi);
    r = vcombine_u8(lo.r, hi.r);
    g = vcombine_u8(lo.g, hi.g);
    b = vcombine_u8(lo.b, hi.b);
    look_up_planes(after, r, g, b);
    vst4q_u8(p, uint8x16x4_t{{b, g, r, alpha}});
  }
  if ((n & 8) != 0) {
    uint8x8x4_t px = vld4_u8(p);
    uint8x16_t r = vcombine_u8(px.val[2], px.val[2]), g = vcombine_u8(px.val[1], px.val[1]),
               b = vcombine_u8(px.val[0], px.val[0]);
    look_up_planes(before, r, g, b);
    Rgb8 c{vget_low_u8(r), vget_low_u8(g), vget_low_u8(b)};
    block(c);
    r = vcombine_u8(c.r, c.r);
    g = vcombine_u8(c.g, c.g);
    b = vcombine_u8(c.b, c.b);
    look_up_planes(after, r, g, b);
    px.val[2] = vget_low_u8(r);
    px.val[1] = vget_low_u8(g);
    px.val[0] = vget_low_u8(b);
    vst4_u8(p, px);
  }
}

#else

// 32-bit ARM's table instructions take 32 entries from four d registers: in each 32-entry
// segment the byte at 4i + j holds entry 8j + i, so that one vld4 puts the segment's entries in
// order into four registers without moving them about.
constexpr LookupTable lookup_table(const uint8_t (&t)[256]) {
  LookupTable out{};
  for (int32_t segment = 0; segment < 256; segment += 32) {
    for (int32_t i = 0; i < 8; ++i) {
      for (int32_t j = 0; j < 4; ++j) out.bytes[segment + 4 * i + j] = t[segment + 8 * j + i];
    }
  }
  return out;
}

// Groups of eight bytes of in looked up into out: eight segments of 32 entries, each looked up
// by the index less the segment's start (an index outside a segment leaves the result as it
// was). The groups share each segment's load; eight of them (64 bytes) take 16 of the 32 d
// registers beside the segment's four.
template <int kGroups>
inline void look_up_step(const LookupTable& table, const uint8_t* in, uint8_t* out) {
  const uint8x8_t segment = vdup_n_u8(32);
  uint8x8_t idx[kGroups];
  for (int32_t j = 0; j < kGroups; j += 2) {
    const uint8x16_t pair = vld1q_u8(in + 8 * j);
    idx[j] = vget_low_u8(pair);
    idx[j + 1] = vget_high_u8(pair);
  }
  uint8x8x4_t s = vld4_u8(table.bytes);
  uint8x8_t res[kGroups];
  for (int32_t j = 0; j < kGroups; ++j) res[j] = vtbl4_u8(s, idx[j]);
  for (int32_t part = 1; part < 8; ++part) {
    s = vld4_u8(table.bytes + 32 * part);
    for (int32_t j = 0; j < kGroups; ++j) {
      idx[j] = vsub_u8(idx[j], segment);
      // Left to itself GCC computes all eight offsets of every index at once and spills them.
      asm("" : "+w"(idx[j]));
      res[j] = vtbx4_u8(res[j], s, idx[j]);
    }
  }
  for (int32_t j = 0; j < kGroups; j += 2) vst1q_u8(out + 8 * j, vcombine_u8(res[j], res[j + 1]));
}

// table[idx] for n bytes of in (n a multiple of 32) into out, which may be in, kGroups * 8 bytes
// a step (4 or 8) and 32 for a last odd half. Eight groups share each segment's load among 64
// bytes, which pays where little else is live (the channel tables: gamma 12.7 -> 11.5
// instructions a pixel); beside the vintage kernel's other values they spill (31.7 -> 43).
template <int kGroups = 4>
inline void look_up(const LookupTable& table, const uint8_t* in, uint8_t* out, size_t n) {
  size_t k = 0;
  for (; k + 8 * kGroups <= n; k += 8 * kGroups) look_up_step<kGroups>(table, in + k, out + k);
  if (k < n) look_up_step<4>(table, in + k, out + k);
}

// Declared only, for kernels whose schedule leaves it out here (frame/schedule/armv7.h,
// kChainContrastTable): eight table reads a byte cost more than the rules' arithmetic.
void look_up_colour(const LookupTable& table, uint32_t* pixels, size_t n);
template <class Block>
void between_tables(const LookupTable& before, const Block& block, const LookupTable& after,
                    uint32_t* pixels, size_t n);

#endif

// A chain of rules on Rgb8, applied in order, as one block.
template <class... Rules>
struct Chain {
  explicit Chain(const Rules&... rules) : rules_{rules...} {}
  void operator()(Rgb8& c) const { apply(c, std::index_sequence_for<Rules...>{}); }

 private:
  template <size_t... I>
  void apply(Rgb8& c, std::index_sequence<I...>) const {
    ((std::get<I>(rules_)(c)), ...);
  }
  std::tuple<Rules...> rules_;
};

}  // namespace pfx::neon
