// The NEON kernels of the twirl's source points, with the bits of twirl_points and
// stretch_points (twirl.cpp).
#if defined(__arm__) || defined(__aarch64__)  // compiled for NEON there (CMakeLists.txt)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "photofx.h"
#include "warp/sampling_neon.h"
#include "warp/warp.h"

namespace pfx::neon {

namespace {

// One axis of the twirl's offset, as twirl_points has it: T >> 14 = (a + (b >> 7)) >> 7 from
// a = mag h and b = mag ml, exact when T's low 14 bits, those of (a << 7) + b, are zero.
inline void twirl_axis(int32x4_t centre, uint32x4_t h, uint32x4_t ml, uint32x4_t mag,
                       uint32x4_t neg, int32_t* coord, uint32_t* weight) {
  const uint32x4_t a = vmulq_u32(mag, h), b = vmulq_u32(mag, ml);
  const uint32x4_t t14 = vshrq_n_u32(vsraq_n_u32(a, b, 7), 7);
  const int32x4_t whole = vreinterpretq_s32_u32(vshrq_n_u32(t14, 11));
  const uint32x4_t part = vandq_u32(t14, vdupq_n_u32(2047));
  const uint32x4_t inexact =
      vtstq_u32(vaddq_u32(vshlq_n_u32(a, 7), b), vdupq_n_u32(16383));  // all ones: inexact
  // neg: centre - whole - 1 and 2048 - part - (inexact ? 1 : 0); else centre + whole and part.
  const int32x4_t down = vsubq_s32(vsubq_s32(centre, whole), vdupq_n_s32(1));
  vst1q_s32(coord, vbslq_s32(neg, down, vaddq_s32(centre, whole)));
  const uint32x4_t flipped = vaddq_u32(vsubq_u32(vdupq_n_u32(2048), part), inexact);
  vst1q_u32(weight, vbslq_u32(neg, flipped, part));
}

// The signed sine and cosine of each lane's angle, as stretch_points has them: the
// sum k0 + t0 (Plus) or k0 - t0, less rho times the signed turn, its step sum / 11520 modulo
// 16384 (the division as in twirl_points below), and one 64-bit read of kSinCosTurn per lane,
// parted.
template <bool Plus>
inline int32x4x2_t stretch_sin_cos(uint32x4_t k0, uint32x4_t t0, uint32x4_t rho,
                                   uint32_t signed_turn) {
  const uint32x4_t sum =
      vmlsq_n_u32(Plus ? vaddq_u32(k0, t0) : vsubq_u32(k0, t0), rho, signed_turn);
  const int32x4_t product = vqdmulhq_s32(vreinterpretq_s32_u32(sum), vdupq_n_s32(1527099484));
  if constexpr (kVectorAddresses) {
    // The entries' addresses, kSinCosTurn + 8 k for k = (product >> 13) modulo 16384: the shift
    // left drops the bits above k, the shift-and-add places it, and the bits below the pair are
    // cleared after (the table's address is a multiple of 8).
    const uint32x4_t high = vshlq_n_u32(vreinterpretq_u32_s32(product), 5);
    const uint32x4_t at = vsraq_n_u32(vdupq_n_u32(address_of(kSinCosTurn)), high, 15);
    const FourPairs p = read_pairs(vbicq_u32(at, vdupq_n_u32(7)));
    const auto lanes = [](uint32x2_t v) { return vreinterpret_s32_u32(v); };
    return vuzpq_s32(vcombine_s32(lanes(p.pair[0]), lanes(p.pair[1])),
                     vcombine_s32(lanes(p.pair[2]), lanes(p.pair[3])));
  } else {
    const uint32x4_t k =
        vandq_u32(vshrq_n_u32(vreinterpretq_u32_s32(product), 13), vdupq_n_u32(16383));
    const auto pair = [](uint32_t lane) { return vld1_s32(kSinCosTurn + 2 * lane); };
    return vuzpq_s32(vcombine_s32(pair(vgetq_lane_u32(k, 0)), pair(vgetq_lane_u32(k, 1))),
                     vcombine_s32(pair(vgetq_lane_u32(k, 2)), pair(vgetq_lane_u32(k, 3))));
  }
}

// 4 M for the offsets' M = 128 (D >> 16) + (D & 255) + (D >> 8 & 255): the pairwise sums of
// D's bytes hold the last two in the low half of each lane, which the shift left by 18 keeps
// alone, so that the shift right by 16 leaves them times 4. A signed sine or cosine v times
// 2^15, by 4 M, doubled, is T 2^18 (T = v M, the offset of stretch_points), whose high word is
// T >> 14.
inline int32x4_t spread_m4(uint32x4_t D) {
  const uint32x4_t pairs = vreinterpretq_u32_u16(vpaddlq_u8(vreinterpretq_u8_u32(D)));
  const uint32x4_t high = vshlq_n_u32(vshrq_n_u32(D, 16), 9);
  return vreinterpretq_s32_u32(vsraq_n_u32(high, vshlq_n_u32(pairs, 18), 16));
}

// The twirled pixels of a stretch (twirl.cpp's stretch_points, then sample4), four at a time;
// the last group computes all four lanes and keeps those in the stretch. With Held the tables'
// indices are held to the tables, for those lanes past the stretch.
template <bool Steep, bool Plus>
void stretch_kind(const TwirlRun& run, const TwirlStretch& st, const uint32_t* src, int32_t n,
                  uint32_t* out) {
  const int32_t lanes[4] = {0, 1, 2, 3};
  int32x4_t ay = vmlaq_n_s32(vdupq_n_s32(st.ay), vld1q_s32(lanes), st.ay_step);
  const int32x4_t advance = vdupq_n_s32(4 * st.ay_step);
  const uint32x4_t dy2 = vdupq_n_u32(st.ax * st.ax);
  const uint32_t inverse = kInverse29[st.ax];
  uint32x4_t spread = vmulq_n_u32(vreinterpretq_u32_s32(ay), inverse);  // the flat index << 18
  const uint32x4_t spread_advance = vdupq_n_u32(static_cast<uint32_t>(4 * st.ay_step) * inverse);
  const uint32_t signed_turn = run.clockwise ? 0u - run.turn : run.turn;
  const uint32x4_t k0 = vdupq_n_u32(st.k0);
  const int32x4_t cx = vdupq_n_s32(run.cx), cy = vdupq_n_s32(run.cy);
  // Copies, since the stores to out could otherwise change them for all the compiler knows.
  const int32_t width = run.width, height = run.height;
  const uint32_t radius = run.radius, inv_rr = run.inv_rr, ax = st.ax;
  const auto group = [&]<bool Held>() {
    const uint32x4_t uy = vreinterpretq_u32_s32(ay);
    uint32x4_t root = vshrq_n_u32(vmulq_n_u32(vmlaq_u32(dy2, uy, uy), inv_rr), 14);
    if constexpr (Held) root = vminq_u32(root, vdupq_n_u32(65535));
    const uint32x4_t rho = gather4(SQRT_STEP_4, root);
    const uint32x4_t D = vmulq_n_u32(rho, radius);
    uint32x4_t index;
    if constexpr (Steep) {
      const uint32x4_t hi = Held ? vminq_u32(uy, vdupq_n_u32(4095)) : uy;
      index = vshrq_n_u32(vmulq_n_u32(gather4(kInverse29, hi), ax), 18);
    } else {
      index = vshrq_n_u32(spread, 18);
    }
    if constexpr (Held) index = vminq_u32(index, vdupq_n_u32(2048));
    const uint32x4_t t0 = gather4(kAtanTo45, index);
    const int32x4x2_t sc = stretch_sin_cos<Plus>(k0, t0, rho, signed_turn);
    // Each axis: t = T >> 14, coordinate centre + (t >> 11), weight t & 2047.
    const int32x4_t m4 = spread_m4(D);
    const int32x4_t tx = vqdmulhq_s32(vshlq_n_s32(sc.val[0], 15), m4);
    const int32x4_t ty = vqdmulhq_s32(vshlq_n_s32(sc.val[1], 15), m4);
    const uint32x4_t part = vdupq_n_u32(2047);
    ay = vaddq_s32(ay, advance);
    spread = vaddq_u32(spread, spread_advance);
    return sample4(src, width, height, vsraq_n_s32(cx, tx, 11), vsraq_n_s32(cy, ty, 11),
                   vandq_u32(vreinterpretq_u32_s32(tx), part),
                   vandq_u32(vreinterpretq_u32_s32(ty), part));
  };
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) vst1q_u32(out + i, group.template operator()<false>());
  if (i < n) {
    uint32_t last[4];
    vst1q_u32(last, group.template operator()<true>());
    for (int32_t l = 0; i + l < n; ++l) out[i + l] = last[l];
  }
}

// One axis of a stretch's offset from the signed sine or cosine v, floored as
// stretch_points has it: t = T >> 14, coordinate centre + (t >> 11), weight t & 2047.
inline void stretch_axis(int32x4_t centre, int32x4_t m4, int32x4_t v, int32_t* coord,
                         uint32_t* weight) {
  const int32x4_t t = vqdmulhq_s32(vshlq_n_s32(v, 15), m4);
  vst1q_s32(coord, vsraq_n_s32(centre, t, 11));
  vst1q_u32(weight, vandq_u32(vreinterpretq_u32_s32(t), vdupq_n_u32(2047)));
}

template <bool Steep, bool Plus>
size_t stretch_points_kind(const TwirlRun& run, const TwirlStretch& st, int32_t n,
                           PointChunk& out) {
  const size_t m = n > 0 ? static_cast<size_t>(n) & ~size_t{3} : 0;
  const int32_t lanes[4] = {0, 1, 2, 3};
  int32x4_t ay = vmlaq_n_s32(vdupq_n_s32(st.ay), vld1q_s32(lanes), st.ay_step);
  const int32x4_t advance = vdupq_n_s32(4 * st.ay_step);
  const uint32x4_t dy2 = vdupq_n_u32(st.ax * st.ax);
  const uint32_t inverse = kInverse29[st.ax];
  uint32x4_t spread = vmulq_n_u32(vreinterpretq_u32_s32(ay), inverse);  // the flat index << 18
  const uint32x4_t spread_advance = vdupq_n_u32(static_cast<uint32_t>(4 * st.ay_step) * inverse);
  const uint32_t signed_turn = run.clockwise ? 0u - run.turn : run.turn;
  const uint32x4_t k0 = vdupq_n_u32(st.k0);
  const int32x4_t cx = vdupq_n_s32(run.cx), cy = vdupq_n_s32(run.cy);
  // Copies, since the stores to out could otherwise change them for all the compiler knows.
  const uint32_t radius = run.radius, inv_rr = run.inv_rr, ax = st.ax;
  for (size_t i = 0; i < m; i += 4, ay = vaddq_s32(ay, advance)) {
    const uint32x4_t uy = vreinterpretq_u32_s32(ay);
    const uint32x4_t u = vmulq_n_u32(vmlaq_u32(dy2, uy, uy), inv_rr);
    const uint32x4_t rho = gather4_shifted<14>(SQRT_STEP_4, u);
    const uint32x4_t D = vmulq_n_u32(rho, radius);
    uint32x4_t index18;  // the arctangent's index << 18
    if constexpr (Steep) {
      index18 = vmulq_n_u32(gather4(kInverse29, uy), ax);
    } else {
      index18 = spread;
      spread = vaddq_u32(spread, spread_advance);
    }
    const uint32x4_t t0 = gather4_shifted<18>(kAtanTo45, index18);
    const int32x4x2_t sc = stretch_sin_cos<Plus>(k0, t0, rho, signed_turn);
    const int32x4_t m4 = spread_m4(D);
    stretch_axis(cx, m4, sc.val[0], out.sx + i, out.fx + i);
    stretch_axis(cy, m4, sc.val[1], out.sy + i, out.fy + i);
  }
  return m;
}

}  // namespace

size_t twirl_stretch(const TwirlRun& run, const TwirlStretch& st, const uint32_t* src, int32_t n,
                     uint32_t* out) {
  if (st.steep) {
    st.plus ? stretch_kind<true, true>(run, st, src, n, out)
            : stretch_kind<true, false>(run, st, src, n, out);
  } else {
    st.plus ? stretch_kind<false, true>(run, st, src, n, out)
            : stretch_kind<false, false>(run, st, src, n, out);
  }
  return static_cast<size_t>(n);
}

size_t twirl_stretch_points(const TwirlRun& run, const TwirlStretch& st, int32_t n,
                            PointChunk& out) {
  if (st.steep) {
    return st.plus ? stretch_points_kind<true, true>(run, st, n, out)
                   : stretch_points_kind<true, false>(run, st, n, out);
  }
  return st.plus ? stretch_points_kind<false, true>(run, st, n, out)
                 : stretch_points_kind<false, false>(run, st, n, out);
}

size_t twirl_points(const TwirlRun& run, int32_t dy, int32_t dx0, int32_t step, int32_t n,
                    PointChunk& out) {
  const size_t m = n > 0 ? static_cast<size_t>(n) & ~size_t{3} : 0;
  const int32_t lanes[4] = {0, 1, 2, 3};
  int32x4_t dx = vmlaq_n_s32(vdupq_n_s32(dx0), vld1q_s32(lanes), step);
  const int32x4_t advance = vdupq_n_s32(4 * step);
  const uint32_t ax = static_cast<uint32_t>(dy < 0 ? -dy : dy);  // |b| of FATAN2(dx, dy)
  const uint32x4_t vax = vdupq_n_u32(ax), dy2 = vdupq_n_u32(ax * ax);
  const bool below = dy > 0;
  const uint32_t start = run.clockwise ? kAngle360 : 0;
  const uint32_t signed_turn = run.clockwise ? 0u - run.turn : run.turn;
  const int32x4_t cx = vdupq_n_s32(run.cx), cy = vdupq_n_s32(run.cy);
  for (size_t i = 0; i < m; i += 4, dx = vaddq_s32(dx, advance)) {
    const uint32x4_t ay = vreinterpretq_u32_s32(vabsq_s32(dx));
    const uint32x4_t d2 = vmlaq_u32(dy2, ay, ay);
    const uint32x4_t rho = gather4(SQRT_STEP_4, vshrq_n_u32(vmulq_n_u32(d2, run.inv_rr), 14));
    const uint32x4_t D = vmulq_n_u32(rho, run.radius);
    // FATAN2(dx, dy); the centre is never here.
    const uint32x4_t steep = vcgtq_u32(ay, vax);
    const uint32x4_t lo = vbslq_u32(steep, vax, ay), hi = vbslq_u32(steep, ay, vax);
    const uint32x4_t index = vshrq_n_u32(vmulq_u32(lo, gather4(kInverse29, hi)), 18);
    const uint32x4_t tab = gather4(ATAN, vandq_u32(index, vdupq_n_u32(2047)));
    const uint32x4_t t0 =
        vbslq_u32(vceqq_u32(index, vdupq_n_u32(2048)), vdupq_n_u32(kAngle45), tab);
    const uint32x4_t t = vbslq_u32(steep, vsubq_u32(vdupq_n_u32(kAngle90), t0), t0);
    // Quadrants as base + t or base - t: (0, +), (360, -) below the centre, (180, -), (180, +)
    // above it.
    const uint32x4_t right = vcgeq_s32(dx, vdupq_n_s32(0));
    const uint32x4_t base =
        below ? vbslq_u32(right, vdupq_n_u32(0), vdupq_n_u32(kAngle360)) : vdupq_n_u32(kAngle180);
    const uint32x4_t plus = below ? right : vmvnq_u32(right);
    const uint32x4_t theta = vbslq_u32(plus, vaddq_u32(base, t), vsubq_u32(base, t));
    // theta + twist in 0 .. 720 degrees (below 2^29); divided by 11520 with the doubling high
    // multiply by ceil(2^44 / 11520) = 1527099484 (excess 11264, so sum x 11264 < 2^44 keeps it
    // exact), the product shifted by 31 and then 13.
    const uint32x4_t sum = vmlaq_n_u32(vaddq_u32(theta, vdupq_n_u32(start)),
                                       vsubq_u32(vdupq_n_u32(uint32_t{1} << 19), rho), signed_turn);
    const uint32x4_t quotient = vshrq_n_u32(
        vreinterpretq_u32_s32(vqdmulhq_s32(vreinterpretq_s32_u32(sum), vdupq_n_s32(1527099484))),
        13);
    const uint32x4_t k = vandq_u32(quotient, vdupq_n_u32(16383));
    const uint32x4_t q = vshrq_n_u32(k, 12), r = vandq_u32(k, vdupq_n_u32(4095));
    const uint32x4_t pair = gather4(kSinCos, r);
    const uint32x4_t near = vandq_u32(pair, vdupq_n_u32(0xFFFF)), far = vshrq_n_u32(pair, 16);
    const uint32x4_t odd = vtstq_u32(q, vdupq_n_u32(1));
    const uint32x4_t sv = vbslq_u32(odd, far, near), cv = vbslq_u32(odd, near, far);
    const uint32x4_t s_neg = vandq_u32(vcgeq_u32(q, vdupq_n_u32(2)), vtstq_u32(sv, sv));
    const uint32x4_t c_quarter =
        vorrq_u32(vceqq_u32(q, vdupq_n_u32(1)), vceqq_u32(q, vdupq_n_u32(2)));
    const uint32x4_t c_neg = vandq_u32(c_quarter, vtstq_u32(cv, cv));
    const uint32x4_t h = vshrq_n_u32(D, 16);
    const uint32x4_t ml =
        vaddq_u32(vandq_u32(vshrq_n_u32(D, 8), vdupq_n_u32(255)), vandq_u32(D, vdupq_n_u32(255)));
    twirl_axis(cx, h, ml, sv, s_neg, out.sx + i, out.fx + i);
    twirl_axis(cy, h, ml, cv, c_neg, out.sy + i, out.fy + i);
  }
  return m;
}

}  // namespace pfx::neon

#endif
