// The x86-64 side of the frame: pixels as three planes of 16-bit channel lanes in AVX2 vectors
// (sixteen pixels a block) or AVX-512 ones (thirty-two), the few lane operations the rules use,
// named once for both widths, and the loop that runs a kernel's block over a Run. Included by the
// *_avx2.cpp and *_avx512.cpp files only, which alone are compiled for those instruction sets;
// every rule written here has a portable twin it is tested against bit for bit.
//
// As with the NEON kernels, CMakeLists.txt links those files last (the AVX2 ones first), so that
// no inline function of a shared header ends up as the library's one copy compiled for them.
// Every function here takes or makes vectors of one width, so the two widths' copies have names
// of their own; an AVX-512 file uses only the 512-bit ones.
//
// Conventions of the rules: a channel plane holds values 0..255 in 16-bit lanes, in an order of
// pixels of its own (the one the packing instructions leave within each 128-bit lane) that no
// rule depends on; wider intermediate values wrap in those lanes or live in 32-bit ones, and
// each rule states the ranges that keep its true values inside them.
#pragma once

#if !defined(__AVX2__)
#error "frame/x86_lanes.h is for the AVX2 and AVX-512 kernels"
#endif

// GCC 12 takes the deliberately undefined vector of the AVX-512 shift intrinsics for an
// uninitialised one once they are inlined.
#if defined(__AVX512F__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "frame/kernel.h"
#include "frame/schedule.h"

namespace pfx::x86 {

// ---- Lane operations, 256 bits ----------------------------------------------------------------

inline __m256i load(const uint32_t* p, __m256i) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m256i add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
inline __m256i sub16(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
inline __m256i add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline __m256i mullo16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
inline __m256i mulhiu16(__m256i a, __m256i b) { return _mm256_mulhi_epu16(a, b); }
inline __m256i madd16(__m256i a, __m256i b) { return _mm256_madd_epi16(a, b); }
// Unsigned bytes of a by signed bytes of b, each pair's sum in a 16-bit lane (held at +-32767).
inline __m256i maddubs16(__m256i a, __m256i b) { return _mm256_maddubs_epi16(a, b); }
inline __m256i mulu32(__m256i a, __m256i b) { return _mm256_mul_epu32(a, b); }
template <int N>
inline __m256i srli16(__m256i a) {
  return _mm256_srli_epi16(a, N);
}
template <int N>
inline __m256i srai16(__m256i a) {
  return _mm256_srai_epi16(a, N);
}
template <int N>
inline __m256i slli16(__m256i a) {
  return _mm256_slli_epi16(a, N);
}
template <int N>
inline __m256i srli32(__m256i a) {
  return _mm256_srli_epi32(a, N);
}
template <int N>
inline __m256i srai32(__m256i a) {
  return _mm256_srai_epi32(a, N);
}
template <int N>
inline __m256i slli32(__m256i a) {
  return _mm256_slli_epi32(a, N);
}
template <int N>
inline __m256i srli64(__m256i a) {
  return _mm256_srli_epi64(a, N);
}
inline __m256i unpacklo16(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
inline __m256i unpackhi16(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }
inline __m256i packs32(__m256i a, __m256i b) { return _mm256_packs_epi32(a, b); }
inline __m256i packus32(__m256i a, __m256i b) { return _mm256_packus_epi32(a, b); }
inline __m256i min16(__m256i a, __m256i b) { return _mm256_min_epi16(a, b); }
inline __m256i max16(__m256i a, __m256i b) { return _mm256_max_epi16(a, b); }
inline __m256i minu16(__m256i a, __m256i b) { return _mm256_min_epu16(a, b); }
inline __m256i addsu16(__m256i a, __m256i b) { return _mm256_adds_epu16(a, b); }
inline __m256i abs16(__m256i a) { return _mm256_abs_epi16(a); }
inline __m256i and_(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
inline __m256i or_(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
// -1 where a > b, else 0.
inline __m256i cmpgt16(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
// -x where s < 0, else x; only for an x that is 0 wherever s is.
inline __m256i negate_where_negative(__m256i x, __m256i s) { return _mm256_sign_epi16(x, s); }
// The even 32-bit lanes of a, the odd ones of b.
inline __m256i even_odd32(__m256i a, __m256i b) { return _mm256_blend_epi32(a, b, 0xAA); }

// The block's results where the mask byte is 1, the source pixels elsewhere.
inline void select(const uint8_t* mask, __m256i lo, __m256i hi, __m256i& out_lo, __m256i& out_hi) {
  const __m128i selected =
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)), _mm_set1_epi8(1));
  out_lo = _mm256_blendv_epi8(lo, out_lo, _mm256_cvtepi8_epi32(selected));
  out_hi = _mm256_blendv_epi8(hi, out_hi, _mm256_cvtepi8_epi32(_mm_srli_si128(selected, 8)));
}

// A constant in every lane, hidden from the optimiser: left to itself GCC turns a multiply by a
// constant into shifts and adds, several instructions where one would do.
template <class V>
inline V splat16(int32_t v);
template <>
inline __m256i splat16<__m256i>(int32_t v) {
  __m256i x = _mm256_set1_epi16(static_cast<int16_t>(v));
  asm("" : "+v"(x));
  return x;
}
template <class V>
inline V splat32(int32_t v);
template <>
inline __m256i splat32<__m256i>(int32_t v) {
  return _mm256_set1_epi32(v);
}

// ---- Lane operations, 512 bits ----------------------------------------------------------------

#if defined(__AVX512BW__)

inline __m512i load(const uint32_t* p, __m512i) { return _mm512_loadu_si512(p); }
inline void store(uint32_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
inline __m512i add16(__m512i a, __m512i b) { return _mm512_add_epi16(a, b); }
inline __m512i sub16(__m512i a, __m512i b) { return _mm512_sub_epi16(a, b); }
inline __m512i add32(__m512i a, __m512i b) { return _mm512_add_epi32(a, b); }
inline __m512i mullo16(__m512i a, __m512i b) { return _mm512_mullo_epi16(a, b); }
inline __m512i mulhiu16(__m512i a, __m512i b) { return _mm512_mulhi_epu16(a, b); }
inline __m512i madd16(__m512i a, __m512i b) { return _mm512_madd_epi16(a, b); }
inline __m512i maddubs16(__m512i a, __m512i b) { return _mm512_maddubs_epi16(a, b); }
inline __m512i mulu32(__m512i a, __m512i b) { return _mm512_mul_epu32(a, b); }
template <int N>
inline __m512i srli16(__m512i a) {
  return _mm512_srli_epi16(a, N);
}
template <int N>
inline __m512i srai16(__m512i a) {
  return _mm512_srai_epi16(a, N);
}
template <int N>
inline __m512i slli16(__m512i a) {
  return _mm512_slli_epi16(a, N);
}
template <int N>
inline __m512i srli32(__m512i a) {
  return _mm512_srli_epi32(a, N);
}
template <int N>
inline __m512i srai32(__m512i a) {
  return _mm512_srai_epi32(a, N);
}
template <int N>
inline __m512i slli32(__m512i a) {
  return _mm512_slli_epi32(a, N);
}
template <int N>
inline __m512i srli64(__m512i a) {
  return _mm512_srli_epi64(a, N);
}
inline __m512i unpacklo16(__m512i a, __m512i b) { return _mm512_unpacklo_epi16(a, b); }
inline __m512i unpackhi16(__m512i a, __m512i b) { return _mm512_unpackhi_epi16(a, b); }
inline __m512i packs32(__m512i a, __m512i b) { return _mm512_packs_epi32(a, b); }
inline __m512i packus32(__m512i a, __m512i b) { return _mm512_packus_epi32(a, b); }
inline __m512i min16(__m512i a, __m512i b) { return _mm512_min_epi16(a, b); }
inline __m512i max16(__m512i a, __m512i b) { return _mm512_max_epi16(a, b); }
inline __m512i minu16(__m512i a, __m512i b) { return _mm512_min_epu16(a, b); }
inline __m512i addsu16(__m512i a, __m512i b) { return _mm512_adds_epu16(a, b); }
inline __m512i abs16(__m512i a) { return _mm512_abs_epi16(a); }
inline __m512i and_(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
inline __m512i or_(__m512i a, __m512i b) { return _mm512_or_si512(a, b); }
inline __m512i cmpgt16(__m512i a, __m512i b) {
  return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b));
}
inline __m512i negate_where_negative(__m512i x, __m512i s) {
  return _mm512_mask_sub_epi16(x, _mm512_cmplt_epi16_mask(s, _mm512_setzero_si512()),
                               _mm512_setzero_si512(), x);
}
inline __m512i even_odd32(__m512i a, __m512i b) { return _mm512_mask_blend_epi32(0xAAAA, a, b); }

inline void select(const uint8_t* mask, __m512i lo, __m512i hi, __m512i& out_lo, __m512i& out_hi) {
  const __mmask32 selected = _mm256_cmpeq_epi8_mask(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask)), _mm256_set1_epi8(1));
  out_lo = _mm512_mask_blend_epi32(static_cast<__mmask16>(selected), lo, out_lo);
  out_hi = _mm512_mask_blend_epi32(static_cast<__mmask16>(selected >> 16), hi, out_hi);
}

template <>
inline __m512i splat16<__m512i>(int32_t v) {
  __m512i x = _mm512_set1_epi16(static_cast<int16_t>(v));
  asm("" : "+v"(x));
  return x;
}
template <>
inline __m512i splat32<__m512i>(int32_t v) {
  return _mm512_set1_epi32(v);
}

#endif

// ---- Planes -------------------------------------------------------------------------------------

// A block's colour channels.
template <class V>
struct Planes {
  V r, g, b;
};

// A channel held to 0..255.
template <class V>
inline V clamped(V v) {
  return min16(max16(v, V{}), splat16<V>(255));
}

// One channel of two vectors of pixels, as 16-bit lanes.
template <int Shift, class V>
inline V plane(V lo, V hi) {
  const V byte = splat32<V>(0xFF);
  return packus32(and_(srli32<Shift>(lo), byte), and_(srli32<Shift>(hi), byte));
}

// The inverse of plane() for one vector of pixels (High: the second one's), with alpha from p.
template <bool High, class V>
inline V packed(V p, const Planes<V>& c) {
  const auto widen = [](V v) { return High ? unpackhi16(v, V{}) : unpacklo16(v, V{}); };
  const V rg = or_(slli32<16>(widen(c.r)), slli32<8>(widen(c.g)));
  return or_(or_(rg, widen(c.b)), and_(p, splat32<V>(static_cast<int32_t>(0xFF000000u))));
}

// Runs block(Planes<V>&) over the run in blocks of two vectors of pixels and returns how many
// pixels it did; alpha passes through. With a mask, each pixel takes the block's result where its
// mask byte is 1 and its source value elsewhere. Where the schedule says so, two blocks go at a
// time, block(c, c2) applying each rule to one and then the other (Chain).
template <class V, class Block>
inline size_t run_blocks(const Run& run, const Block& block) {
  constexpr size_t kHalf = sizeof(V) / 4, kBlock = 2 * kHalf;
  const size_t n = run.n - run.n % kBlock;
  const uint32_t* const src = run.src;
  const uint8_t* const mask = run.mask;
  uint32_t* const dst = run.dst;
  const auto planes = [](V lo, V hi) {
    return Planes<V>{plane<16>(lo, hi), plane<8>(lo, hi), plane<0>(lo, hi)};
  };
  const auto put = [&](size_t i, V lo, V hi, const Planes<V>& c) {
    V out_lo = packed<false>(lo, c), out_hi = packed<true>(hi, c);
    if (mask != nullptr) select(mask + i, lo, hi, out_lo, out_hi);
    store(dst + i, out_lo);
    store(dst + i + kHalf, out_hi);
  };
  size_t i = 0;
  if constexpr (schedule::kChainBlocksInPairs) {
    for (; i + 2 * kBlock <= n; i += 2 * kBlock) {
      const V lo = load(src + i, V{}), hi = load(src + i + kHalf, V{});
      const V lo2 = load(src + i + kBlock, V{}), hi2 = load(src + i + kBlock + kHalf, V{});
      Planes<V> c = planes(lo, hi), c2 = planes(lo2, hi2);
      block(c, c2);
      put(i, lo, hi, c);
      put(i + kBlock, lo2, hi2, c2);
    }
  }
  for (; i < n; i += kBlock) {
    const V lo = load(src + i, V{}), hi = load(src + i + kHalf, V{});
    Planes<V> c = planes(lo, hi);
    block(c);
    put(i, lo, hi, c);
  }
  return n;
}

// A chain of rules on planes, applied in order, as one block.
template <class... Rules>
struct Chain {
  explicit Chain(const Rules&... rules) : rules_{rules...} {}
  template <class V>
  void operator()(Planes<V>& c) const {
    apply(c, std::index_sequence_for<Rules...>{});
  }
  // Two or three blocks, each rule on one and then the next, so that their instructions
  // interleave.
  template <class V>
  void operator()(Planes<V>& c, Planes<V>& c2) const {
    apply(c, c2, std::index_sequence_for<Rules...>{});
  }
  template <class V>
  void operator()(Planes<V>& c, Planes<V>& c2, Planes<V>& c3) const {
    apply(c, c2, c3, std::index_sequence_for<Rules...>{});
  }

 private:
  template <class V, size_t... I>
  void apply(Planes<V>& c, std::index_sequence<I...>) const {
    ((std::get<I>(rules_)(c)), ...);
  }
  template <class V, size_t... I>
  void apply(Planes<V>& c, Planes<V>& c2, std::index_sequence<I...>) const {
    ((std::get<I>(rules_)(c), std::get<I>(rules_)(c2)), ...);
  }
  template <class V, size_t... I>
  void apply(Planes<V>& c, Planes<V>& c2, Planes<V>& c3, std::index_sequence<I...>) const {
    ((std::get<I>(rules_)(c), std::get<I>(rules_)(c2), std::get<I>(rules_)(c3)), ...);
  }
  std::tuple<Rules...> rules_;
};

}  // namespace pfx::x86
