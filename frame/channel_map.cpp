// The pixel loop of the per-call channel tables. A table read per channel does not vectorise
// well (as gathers it is slower than scalar loads), so the scalar loop stays the portable
// version; where the CPU can permute bytes across a whole 64-byte register, a 256-entry byte
// table fits in four registers and sixteen pixels are looked up in a handful of instructions,
// which leaves the loop as fast as a copy of the image.
#include "frame/channel_map.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/simd_path.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(PHOTOFX_NO_CLONES)
#include <immintrin.h>
#define PFX_BYTE_PERMUTES 1
#endif

namespace pfx {
namespace {

void map_channels_scalar(const ChannelMap& map, const uint32_t* src, uint32_t* dst, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = map(src[i]);
}

#ifdef PFX_BYTE_PERMUTES

#define PFX_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// One channel's 256-byte table as two 128-entry halves; each half is two registers, looked up
// by the low seven bits of every byte (vpermi2b).
struct ByteTable {
  __m512i low0, low1, high0, high1;
};

PFX_VBMI inline ByteTable load_table(const uint8_t* t) {
  return {_mm512_loadu_si512(t), _mm512_loadu_si512(t + 64), _mm512_loadu_si512(t + 128),
          _mm512_loadu_si512(t + 192)};
}

// Every byte of `x` looked up in `t`: the low half's entry where the byte's top bit is clear,
// the high half's where it is set.
PFX_VBMI inline __m512i look_up(const ByteTable& t, __m512i x, __mmask64 top_bit) {
  const __m512i low = _mm512_permutex2var_epi8(t.low0, x, t.low1);
  const __m512i high = _mm512_permutex2var_epi8(t.high0, x, t.high1);
  return _mm512_mask_blend_epi8(top_bit, low, high);
}

// Byte positions within each little-endian pixel word: blue 0, green 1, red 2, alpha 3.
constexpr __mmask64 kBlue = 0x1111111111111111ull, kGreen = kBlue << 1, kRed = kBlue << 2;

// The lookups of sixteen pixels: with three tables, or with one where all three channels have
// the same curve (contrast, exposure), which saves two thirds of the permutes.
struct ThreeTables {
  ByteTable blue, green, red;
  PFX_VBMI __m512i operator()(__m512i x) const {
    const __mmask64 top = _mm512_movepi8_mask(x);
    __m512i out = _mm512_mask_mov_epi8(x, kBlue, look_up(blue, x, top));
    out = _mm512_mask_mov_epi8(out, kGreen, look_up(green, x, top));
    return _mm512_mask_mov_epi8(out, kRed, look_up(red, x, top));
  }
};
struct OneTable {
  ByteTable all;
  PFX_VBMI __m512i operator()(__m512i x) const {
    return _mm512_mask_mov_epi8(x, kBlue | kGreen | kRed, look_up(all, x, _mm512_movepi8_mask(x)));
  }
};

// The run in steps of sixteen pixels, the last step by masked loads and stores (which touch no
// byte outside the run); with a mask, the pixels whose mask byte is not 1 keep their source value.
template <class Tables>
PFX_VBMI void permute_run(const Run& run, const Tables& tables) {
  const uint32_t* const src = run.src;
  const uint8_t* const mask = run.mask;
  uint32_t* const dst = run.dst;
  const __m128i one = _mm_set1_epi8(1);
  size_t i = 0;
  if (mask == nullptr) {
    for (; i + 16 <= run.n; i += 16)
      _mm512_storeu_si512(dst + i, tables(_mm512_loadu_si512(src + i)));
  } else {
    // The mask is a third stream beside the pixels, read in short runs (a row of the region
    // each) that the hardware prefetchers pick up late, so the lines of all three are asked for
    // a few blocks ahead, within the run: exposure partial at 12 MP 6.5-7.2 -> 5.3-5.6 ms,
    // 1.28-1.37x -> 1.10-1.12x its full variant; contrast partial 4.9-5.1 -> 4.8 ms (medians of
    // calls interleaved with the build before).
    constexpr size_t kAhead = 256;
    for (; i + 16 <= run.n; i += 16) {
      if (i + kAhead < run.n) {
        __builtin_prefetch(src + i + kAhead);
        __builtin_prefetch(mask + i + kAhead);
        __builtin_prefetch(dst + i + kAhead, 1);
      }
      const __m512i x = _mm512_loadu_si512(src + i);
      const __mmask16 selected =
          _mm_cmpeq_epi8_mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), one);
      _mm512_storeu_si512(dst + i, _mm512_mask_mov_epi32(x, selected, tables(x)));
    }
  }
  if (i == run.n) return;
  const __mmask16 in = static_cast<__mmask16>((1u << (run.n - i)) - 1);
  const __m512i x = _mm512_maskz_loadu_epi32(in, src + i);
  __mmask16 selected = in;
  if (mask != nullptr) {
    selected = _mm_mask_cmpeq_epi8_mask(in, _mm_maskz_loadu_epi8(in, mask + i), one);
  }
  _mm512_mask_storeu_epi32(dst + i, in, _mm512_mask_mov_epi32(x, selected, tables(x)));
}

PFX_VBMI void permute_channels_vbmi(const Run& run, const ChannelBytes& bytes) {
  if (bytes.one_curve) {
    permute_run(run, OneTable{load_table(bytes.blue)});
  } else {
    permute_run(
        run, ThreeTables{load_table(bytes.blue), load_table(bytes.green), load_table(bytes.red)});
  }
}

// The path of a CPU that has them; the other paths look pixels up one at a time, or work the
// rule out per pixel (frame/schedule/x86_64.h).
bool has_byte_permutes() { return simd_path() == SimdPath::kAvx512Vbmi; }

#endif

}  // namespace

#if defined(__x86_64__)
bool schedule::byte_permutes() { return byte_permute_path(); }
#endif

// The comparison runs after the copy, not inside it, so that the copy stays a vector loop: a
// partial look made in chunks builds these tables once a chunk.
ChannelBytes::ChannelBytes(const ChannelMap& map) : blue{}, green{}, red{}, one_curve(false) {
  for (size_t c = 0; c < 256; ++c) {
    blue[c] = static_cast<uint8_t>(map.blue[c]);
    green[c] = static_cast<uint8_t>(map.green[c] >> 8);
    red[c] = static_cast<uint8_t>(map.red[c] >> 16);
  }
  one_curve =
      std::memcmp(blue, green, sizeof blue) == 0 && std::memcmp(blue, red, sizeof blue) == 0;
}

bool byte_permute_path() {
#ifdef PFX_BYTE_PERMUTES
  return has_byte_permutes();
#else
  return false;
#endif
}

size_t permute_channels(const Run& run, const ChannelBytes& bytes) {
#ifdef PFX_BYTE_PERMUTES
  if (has_byte_permutes()) {
    permute_channels_vbmi(run, bytes);
    return run.n;
  }
#endif
  (void)run;
  (void)bytes;
  return 0;
}

void map_channels(const ChannelMap& map, const uint32_t* src, uint32_t* dst, size_t n) {
#ifdef PFX_BYTE_PERMUTES
  if (has_byte_permutes()) {
    permute_channels_vbmi(Run{src, nullptr, dst, n}, ChannelBytes(map));
    return;
  }
#endif
  map_channels_scalar(map, src, dst, n);
}

}  // namespace pfx
