// AVX-512 kernels of the preset chains (looks/preset_x86.h), thirty-two pixels a block, and their
// copies for CPUs that permute bytes across a whole register (AVX-512 VBMI).
#if defined(__x86_64__)  // compiled for AVX-512 there (CMakeLists.txt)

#include "looks/preset_x86.h"

#include "frame/pixel.h"
#include "looks/channel_tables.h"
#include "looks/kernels.h"

namespace pfx::avx512 {

size_t retro(const Run& run) { return x86::retro<__m512i>(run); }
size_t sunshine(const Run& run) { return x86::sunshine<__m512i>(run); }
size_t bluewash(const Run& run) { return x86::bluewash<__m512i>(run); }
size_t nostalgia(const Run& run) { return x86::nostalgia<__m512i>(run); }
size_t yellowglow(const Run& run) { return x86::yellowglow<__m512i>(run); }
size_t downlight_tail(const Run& run) { return x86::downlight_tail<__m512i>(run); }

}  // namespace pfx::avx512

// With byte permutes a run of rules on each channel alone (contrast, exposure, faded colour, the
// gains) is one look-up of a 256-entry byte table per channel, a few instructions where the
// arithmetic takes 36 to 50, and the block's channels are taken out of the pixels and put back
// by one or two permutes each. Only the functions below are compiled for VBMI (by their target
// attribute, the kernels flattened so that everything they call is compiled into them), since
// the file's other code runs on AVX-512 CPUs without it.
namespace pfx::vbmi {
namespace {

#define PFX_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The even bytes of a plane: the low byte of each 16-bit lane, where its value 0..255 lies.
constexpr __mmask64 kLowBytes = 0x5555555555555555ull;

template <class V>
class Tables {
 public:
  PFX_VBMI explicit Tables(const ChannelBytes& t) {
    for (int k = 0; k < 3; ++k) {
      for (int q = 0; q < 4; ++q) t_[k][q] = _mm512_loadu_si512(t[k].data() + 64 * q);
    }
  }

  PFX_VBMI void operator()(x86::Planes<V>& c) const {
    c = {look_up(t_[0], c.r), look_up(t_[1], c.g), look_up(t_[2], c.b)};
  }

 private:
  // Each lane's value looked up by its low seven bits in the half of the table its top bit
  // picks; the high bytes (0) stay 0.
  PFX_VBMI static V look_up(const V (&t)[4], V v) {
    const V low = _mm512_maskz_permutex2var_epi8(kLowBytes, t[0], v, t[1]);
    const V high = _mm512_permutex2var_epi8(t[2], v, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
  }

  V t_[3][4];
};

// The byte indexes of the permutes, over two vectors of pixels (lo: bytes 0..63, hi: 64..127).
template <class V>
struct Indexes {
  V red, green, blue;  // plane lane j from byte 4j + 2, 4j + 1, 4j
  V bg_lo, ra_lo;      // pixel i of lo: blue and green from the planes' lane i; red, and alpha
  V bg_hi, ra_hi;      // the same for hi, from lanes 16 + i
};

template <class V>
PFX_VBMI Indexes<V> indexes() {
  alignas(64) uint8_t t[7][64];
  for (int b = 0; b < 64; ++b) {
    const int lane = b / 2, pixel = b / 4, byte = b % 4;
    for (int k = 0; k < 3; ++k) t[k][b] = static_cast<uint8_t>(4 * lane + 2 - k);
    for (int h = 0; h < 2; ++h) {
      const int at = 2 * (16 * h + pixel);  // the pixel's lane, as a byte of a plane
      // bg: blue (the first operand) into byte 0, green (the second, +64) into byte 1; ra: red
      // into byte 2, and into byte 3 the pixel's own alpha (the second operand).
      t[3 + 2 * h][b] = static_cast<uint8_t>(byte == 1 ? 64 + at : at);
      t[4 + 2 * h][b] = static_cast<uint8_t>(byte == 3 ? 64 + b : at);
    }
  }
  const auto v = [&](int k) { return _mm512_load_si512(t[k]); };
  return {v(0), v(1), v(2), v(3), v(4), v(5), v(6)};
}

// run_blocks of frame/x86_lanes.h, with the planes taken out and put back by permutes, three or
// two blocks at a time where the schedule says so.
template <class V>
struct Permuted {
  const Indexes<V>& ix;

  PFX_VBMI x86::Planes<V> planes(V lo, V hi) const {
    return {_mm512_maskz_permutex2var_epi8(kLowBytes, lo, ix.red, hi),
            _mm512_maskz_permutex2var_epi8(kLowBytes, lo, ix.green, hi),
            _mm512_maskz_permutex2var_epi8(kLowBytes, lo, ix.blue, hi)};
  }

  PFX_VBMI void store(const Run& run, size_t i, V lo, V hi, const x86::Planes<V>& c) const {
    constexpr size_t kHalf = 16;
    constexpr __mmask64 kRedAlpha = 0xCCCCCCCCCCCCCCCCull;
    V out_lo = _mm512_mask_blend_epi8(kRedAlpha, _mm512_permutex2var_epi8(c.b, ix.bg_lo, c.g),
                                      _mm512_permutex2var_epi8(c.r, ix.ra_lo, lo));
    V out_hi = _mm512_mask_blend_epi8(kRedAlpha, _mm512_permutex2var_epi8(c.b, ix.bg_hi, c.g),
                                      _mm512_permutex2var_epi8(c.r, ix.ra_hi, hi));
    if (run.mask != nullptr) x86::select(run.mask + i, lo, hi, out_lo, out_hi);
    _mm512_storeu_si512(run.dst + i, out_lo);
    _mm512_storeu_si512(run.dst + i + kHalf, out_hi);
  }
};

template <class V, class Block>
PFX_VBMI size_t run_permuted(const Run& run, const Block& block) {
  constexpr size_t kHalf = 16, kBlock = 32;
  const Indexes<V> ix = indexes<V>();
  const Permuted<V> p{ix};
  const size_t n = run.n - run.n % kBlock;
  size_t i = 0;
  for (; schedule::kPermutedBlocksInThrees && i + 3 * kBlock <= n; i += 3 * kBlock) {
    const V lo = _mm512_loadu_si512(run.src + i), hi = _mm512_loadu_si512(run.src + i + kHalf);
    const V lo2 = _mm512_loadu_si512(run.src + i + kBlock);
    const V hi2 = _mm512_loadu_si512(run.src + i + kBlock + kHalf);
    const V lo3 = _mm512_loadu_si512(run.src + i + 2 * kBlock);
    const V hi3 = _mm512_loadu_si512(run.src + i + 2 * kBlock + kHalf);
    x86::Planes<V> c = p.planes(lo, hi), c2 = p.planes(lo2, hi2), c3 = p.planes(lo3, hi3);
    block(c, c2, c3);
    p.store(run, i, lo, hi, c);
    p.store(run, i + kBlock, lo2, hi2, c2);
    p.store(run, i + 2 * kBlock, lo3, hi3, c3);
  }
  for (; schedule::kChainBlocksInPairs && i + 2 * kBlock <= n; i += 2 * kBlock) {
    const V lo = _mm512_loadu_si512(run.src + i), hi = _mm512_loadu_si512(run.src + i + kHalf);
    const V lo2 = _mm512_loadu_si512(run.src + i + kBlock);
    const V hi2 = _mm512_loadu_si512(run.src + i + kBlock + kHalf);
    x86::Planes<V> c = p.planes(lo, hi), c2 = p.planes(lo2, hi2);
    block(c, c2);
    p.store(run, i, lo, hi, c);
    p.store(run, i + kBlock, lo2, hi2, c2);
  }
  for (; i < n; i += kBlock) {
    const V lo = _mm512_loadu_si512(run.src + i), hi = _mm512_loadu_si512(run.src + i + kHalf);
    x86::Planes<V> c = p.planes(lo, hi);
    block(c);
    p.store(run, i, lo, hi, c);
  }
  return n;
}

// The chains of looks/preset_chains.cpp, each run of rules on single channels as one table.
template <class V>
PFX_VBMI size_t retro_chain(const Run& run) {
  static constexpr ChannelBytes kFade = channel_bytes(Fade(50));
  static constexpr ChannelBytes kContrast9 = channel_bytes(Contrast(9));
  static constexpr ChannelBytes kContrast12 = channel_bytes(Contrast(12));
  return run_permuted<V>(
      run, x86::Chain(x86::saturation<V, 5>(), x86::brightness<V, 12>(), Tables<V>(kFade),
                      x86::saturation<V, 7>(), Tables<V>(kContrast9), x86::brightness<V, 11>(),
                      Tables<V>(kContrast12)));
}

template <class V>
PFX_VBMI size_t sunshine_chain(const Run& run) {
  static constexpr ChannelBytes kFirst = channel_bytes(Contrast(11));
  static constexpr ChannelBytes kLast = channel_bytes(Gains(11, 12, 8), Contrast(11));
  return run_permuted<V>(
      run, x86::Chain(Tables<V>(kFirst), x86::temperature<V, 14>(), Tables<V>(kLast)));
}

template <class V>
PFX_VBMI size_t bluewash_chain(const Run& run) {
  static constexpr ChannelBytes kFirst = channel_bytes(Contrast(12));
  static constexpr ChannelBytes kLast = channel_bytes(Exposure(11), Gains(10, 9, 11));
  return run_permuted<V>(run, x86::Chain(Tables<V>(kFirst), x86::saturation<V, 7>(),
                                         x86::temperature<V, 6>(), Tables<V>(kLast)));
}

template <class V>
PFX_VBMI size_t nostalgia_chain(const Run& run) {
  static constexpr ChannelBytes kMiddle = channel_bytes(Fade(50), Exposure(11));
  return run_permuted<V>(run, x86::Chain(x86::brightness<V, 12>(), Tables<V>(kMiddle),
                                         x86::saturation<V, 7>(), x86::temperature<V, 13>()));
}

template <class V>
PFX_VBMI size_t yellowglow_chain(const Run& run) {
  static constexpr ChannelBytes kFade = channel_bytes(Fade(50));
  static constexpr ChannelBytes kExposure = channel_bytes(Exposure(13));
  static constexpr ChannelBytes kLast = channel_bytes(Gains(13, 14, 9), Contrast(13));
  return run_permuted<V>(
      run, x86::Chain(Tables<V>(kFade), x86::temperature<V, 12>(), Tables<V>(kExposure),
                      x86::saturation<V, 8>(), Tables<V>(kLast)));
}

template <class V>
PFX_VBMI size_t downlight_tail_chain(const Run& run) {
  static constexpr ChannelBytes kFirst = channel_bytes(Contrast(9));
  static constexpr ChannelBytes kLast = channel_bytes(Gains(9, 9, 9), Exposure(13));
  return run_permuted<V>(run,
                         x86::Chain(Tables<V>(kFirst), x86::saturation<V, 7>(), Tables<V>(kLast)));
}

}  // namespace

#define PFX_VBMI_KERNEL(name)                                                                   \
  __attribute__((target("avx512f,avx512bw,avx512vbmi"), flatten)) size_t name(const Run& run) { \
    return name##_chain<__m512i>(run);                                                          \
  }
PFX_VBMI_KERNEL(retro)
PFX_VBMI_KERNEL(sunshine)
PFX_VBMI_KERNEL(bluewash)
PFX_VBMI_KERNEL(nostalgia)
PFX_VBMI_KERNEL(yellowglow)
PFX_VBMI_KERNEL(downlight_tail)
#undef PFX_VBMI_KERNEL

#undef PFX_VBMI

}  // namespace pfx::vbmi

#endif
