// The AVX2 side of the frame: sixteen pixels at a time as three planes of 16-bit channel lanes,
// and the loop that runs a kernel's block over a Run. Included by the *_avx2.cpp files only,
// which alone are compiled for AVX2; every rule written here has a portable twin it is tested
// against bit for bit.
//
// As with the NEON kernels, a kernel file defines nothing outside pfx::avx2 and its anonymous
// namespaces, and CMakeLists.txt links it last, so that no inline function of a shared header
// ends up as the library's one copy compiled for AVX2.
//
// Conventions of the rules: a channel plane holds sixteen values 0..255 in 16-bit lanes, in an
// order of pixels of its own (the one the packing instructions leave) that no rule depends on;
// wider intermediate values wrap in those lanes or live in 32-bit ones, and each rule states the
// ranges that keep its true values inside them.
#pragma once

#if !defined(__AVX2__)
#error "frame/avx2.h is for the AVX2 kernels"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "frame/kernel.h"

namespace pfx::avx2 {

// Sixteen pixels' colour channels.
struct Rgb16 {
  __m256i r, g, b;
};

namespace detail {

// One channel of two vectors of eight pixels, as sixteen 16-bit lanes.
template <int Shift>
inline __m256i plane(__m256i lo, __m256i hi) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  return _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(lo, Shift), byte),
                             _mm256_and_si256(_mm256_srli_epi32(hi, Shift), byte));
}

// The inverse of plane() for eight pixels (High: the second vector's), with alpha from p.
template <bool High>
inline __m256i packed(__m256i p, const Rgb16& c) {
  const __m256i zero = _mm256_setzero_si256();
  const auto widen = [&](__m256i v) {
    return High ? _mm256_unpackhi_epi16(v, zero) : _mm256_unpacklo_epi16(v, zero);
  };
  const __m256i rg =
      _mm256_or_si256(_mm256_slli_epi32(widen(c.r), 16), _mm256_slli_epi32(widen(c.g), 8));
  const __m256i alpha = _mm256_and_si256(p, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
  return _mm256_or_si256(_mm256_or_si256(rg, widen(c.b)), alpha);
}

}  // namespace detail

// Runs block(Rgb16&) over the run in blocks of sixteen pixels and returns how many pixels it did;
// alpha passes through. With a mask, each pixel takes the block's result where its mask byte is
// 1 and its source value elsewhere.
template <class Block>
inline size_t run_blocks(const Run& run, const Block& block) {
  const size_t n = run.n & ~size_t{15};
  const uint32_t* const src = run.src;
  const uint8_t* const mask = run.mask;
  uint32_t* const dst = run.dst;
  for (size_t i = 0; i < n; i += 16) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    Rgb16 c{detail::plane<16>(lo, hi), detail::plane<8>(lo, hi), detail::plane<0>(lo, hi)};
    block(c);
    __m256i out_lo = detail::packed<false>(lo, c), out_hi = detail::packed<true>(hi, c);
    if (mask != nullptr) {
      const __m128i selected = _mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), _mm_set1_epi8(1));
      out_lo = _mm256_blendv_epi8(lo, out_lo, _mm256_cvtepi8_epi32(selected));
      out_hi = _mm256_blendv_epi8(hi, out_hi, _mm256_cvtepi8_epi32(_mm_srli_si128(selected, 8)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out_lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), out_hi);
  }
  return n;
}

// A channel held to 0..255.
inline __m256i clamped(__m256i v) {
  return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

// A chain of rules on Rgb16, applied in order, as one block.
template <class... Rules>
struct Chain {
  explicit Chain(const Rules&... rules) : rules_{rules...} {}
  void operator()(Rgb16& c) const { apply(c, std::index_sequence_for<Rules...>{}); }

 private:
  template <size_t... I>
  void apply(Rgb16& c, std::index_sequence<I...>) const {
    ((std::get<I>(rules_)(c)), ...);
  }
  std::tuple<Rules...> rules_;
};

}  // namespace pfx::avx2
