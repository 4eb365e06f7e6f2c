// Twirl: rotates the image inside a circle around a centre by an angle that is largest at the
// centre and falls linearly to zero at the rim, so straight lines become spirals. Each pixel
// inside the circle samples the source at the same distance from the centre (read from the
// square-root tables) but at the turned angle (FATAN2 plus the twist, then the quarter-wave
// sine table).
//
// The distance D = radius * rho has 19 fraction bits, so it passes 2^31 above radius 4095, and
// the offsets T built from it pass 2^32 at any useful radius; both are 64-bit.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "frame/dispatch.h"
#include "frame/table.h"
#include "photofx.h"
#include "warp/const_math.h"
#include "warp/warp.h"

namespace {

// 256 * sqrt(u) rounded to nearest, in integers: that is the nearest integer to sqrt(n) with
// n = 65536 u. With r = isqrt(n), sqrt(n) > r + 1/2 exactly when n > r^2 + r (as
// (r + 1/2)^2 = r^2 + r + 1/4), and no square root of an integer is ever a half, so there are
// no ties to settle.
constexpr int32_t root_entry(uint32_t u) {
  const uint64_t n = uint64_t{u} << 16;
  const uint64_t r = pfx::isqrt(n);
  return static_cast<int32_t>(n - r * r > r ? r + 1 : r);
}

constexpr int32_t step1_entry(uint32_t j) { return root_entry(j); }
constexpr int32_t step2_entry(uint32_t j) { return root_entry(4 * (j + 32)); }
constexpr int32_t step3_entry(uint32_t j) { return root_entry(8 * (j + 256)); }
constexpr int32_t step4_entry(uint32_t j) { return root_entry(64 * j); }

// Compilers cap the work of one constant evaluation (clang at about a million steps), and the
// 65536 roots of SQRT_STEP_4 take more than that in a single initialiser. So they are computed
// in blocks of 4096, each a constant of its own and well within the cap, and the table's
// initialiser only gathers them.
struct RootBlock {
  int32_t root[4096];
};

template <uint32_t Block>
constexpr RootBlock kRootBlock = [] {
  RootBlock b{};
  for (uint32_t i = 0; i < 4096; ++i) b.root[i] = step4_entry(Block * 4096 + i);
  return b;
}();

constexpr const RootBlock* kRootBlocks[16] = {
    &kRootBlock<0>,  &kRootBlock<1>,  &kRootBlock<2>,  &kRootBlock<3>,
    &kRootBlock<4>,  &kRootBlock<5>,  &kRootBlock<6>,  &kRootBlock<7>,
    &kRootBlock<8>,  &kRootBlock<9>,  &kRootBlock<10>, &kRootBlock<11>,
    &kRootBlock<12>, &kRootBlock<13>, &kRootBlock<14>, &kRootBlock<15>};

constexpr int32_t step4_gathered(uint32_t j) { return kRootBlocks[j >> 12]->root[j & 4095]; }

// 32768 sin(2 pi k / 16384), k = 0..4096 (a quarter wave).
constexpr int32_t sin_entry(int32_t k) {
  using namespace pfx::const_math;
  return round_settled(sin_of(kPi * k / 8192.0) * 32768.0);
}

}  // namespace

extern "C" {

constinit const int32_t SQRT_STEP_1[128] = {PFX_TABLE_128(step1_entry, 0u)};
constinit const int32_t SQRT_STEP_2[480] = {
    PFX_TABLE_256(step2_entry, 0u), PFX_TABLE_128(step2_entry, 256u),
    PFX_TABLE_64(step2_entry, 384u), PFX_TABLE_32(step2_entry, 448u)};
constinit const int32_t SQRT_STEP_3[768] = {PFX_TABLE_512(step3_entry, 0u),
                                            PFX_TABLE_256(step3_entry, 512u)};
constinit const int32_t SQRT_STEP_4[65536] = {PFX_TABLE_65536(step4_gathered, 0u)};
constinit const int32_t SIN[4097] = {PFX_TABLE_4096(sin_entry, 0), sin_entry(4096)};

}  // extern "C"

namespace {

constexpr uint32_t sin_cos_entry(int32_t r) {
  return static_cast<uint32_t>(sin_entry(r)) | static_cast<uint32_t>(sin_entry(4096 - r)) << 16;
}

}  // namespace

namespace pfx {

constinit const uint32_t kSinCos[4096] = {PFX_TABLE_4096(sin_cos_entry, 0)};

}  // namespace pfx

#if PFX_TWIRL_STRETCHES

namespace {

// The sine of step k (16384 to the turn) with its sign, as sin_cos below has it.
constexpr int32_t sine_turn(int32_t k) {
  const int32_t j = k & 16383;
  if (j <= 4096) return sin_entry(j);
  if (j <= 8191) return sin_entry(8192 - j);
  if (j <= 12288) return -sin_entry(j - 8192);
  return -sin_entry(16384 - j);
}

// Entry 2k the sine of step k, entry 2k + 1 its cosine, the sine a quarter turn on.
constexpr int32_t sin_cos_turn_entry(int32_t e) { return sine_turn((e >> 1) + (e & 1) * 4096); }

}  // namespace

namespace pfx {

// Aligned to its pairs: the NEON kernels form a pair's address with three low bits to clear.
alignas(8) constinit const int32_t kSinCosTurn[32768] = {PFX_TABLE_32768(sin_cos_turn_entry, 0)};

}  // namespace pfx

#endif

namespace pfx {
namespace {

constexpr int64_t kRhoOne = int64_t{1} << 19;  // rho at the rim
constexpr int64_t kOffsetOne = int64_t{1} << 25;

// rho = sqrt(u / 2^22) with 19 fraction bits, u < 2^22, from the table whose step suits u.
inline int64_t rho_of(int64_t u) {
  if (u <= 127) return SQRT_STEP_1[u];
  if ((u >> 2) <= 511) return SQRT_STEP_2[(u >> 2) - 32];
  if ((u >> 3) <= 1023) return SQRT_STEP_3[(u >> 3) - 256];
  return SQRT_STEP_4[u >> 6];
}

struct SinCos {
  int32_t s, c;
};

// Sine and cosine of sine index k (16384 to the turn) from the quarter wave.
inline SinCos sin_cos(int64_t k) {
  if (k <= 4096) return {SIN[k], SIN[4096 - k]};
  if (k <= 8191) return {SIN[8192 - k], -SIN[k - 4096]};
  if (k <= 12288) return {-SIN[k - 8192], -SIN[12288 - k]};
  return {-SIN[16384 - k], SIN[k - 12288]};
}

// Source coordinate and weight (25 fraction bits) at distance D along an axis whose sine or
// cosine is v. T weighs the bytes of D as 128 : 1 : 1 rather than 128 : 1/2 : 1/512, which puts
// the sampled point up to about 0.37 pixel farther out than d * v; that is part of the look.
struct AxisOffset {
  int64_t coord, weight;
};
constexpr AxisOffset offset_along(int64_t centre, int64_t D, int32_t v) {
  const int64_t magnitude = v < 0 ? -int64_t{v} : v;
  const int64_t T = magnitude * (128 * (D >> 16) + ((D >> 8) & 255) + (D & 255));
  const int64_t I = T >> 25, F = T & (kOffsetOne - 1);
  if (v >= 0) return {centre + I, F};
  return {centre - I - 1, kOffsetOne - F};
}

// The rule for one pixel, in 64-bit arithmetic: the whole story for radii above 4095, and the
// pixels nearest the centre (where the square root comes from the fine tables) otherwise.
struct Twirl {
  int64_t cx, cy, radius, rr;
  int64_t inv_rr;  // reciprocal of rr scaled by 2^(22 + inv_shift)
  int32_t inv_shift;
  int64_t turn;    // |angle|
  bool clockwise;  // angle < 0 (on screen, with y pointing down)

  Twirl(int32_t cx_, int32_t cy_, int32_t radius_, int32_t angle)
      : cx(cx_),
        cy(cy_),
        radius(radius_),
        rr(int64_t{radius_} * radius_),
        inv_rr(0),
        inv_shift(8),
        turn(angle < 0 ? -int64_t{angle} : angle),
        clockwise(angle < 0) {
    // Up to radius 4095 the reciprocal is 2^30 / rr, which keeps 6 or more significant bits.
    // Beyond that it would run out (at radius 32769 it is 0 and the whole disc would sample the
    // centre), so larger circles take it with 32 more bits. Both forms agree where rr is a
    // power of two, and d2 * inv_rr stays below 2^62 because d2 < rr.
    if (radius_ <= 4095) {
      inv_rr = (int64_t{1} << 30) / rr;
    } else {
      inv_rr = (int64_t{1} << 62) / rr;
      inv_shift = 40;
    }
  }

  bool operator()(int32_t x, int32_t y, SourcePoint& p) const {
    const int64_t dx = x - cx, dy = y - cy;
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 >= rr) return false;
    const int64_t rho = rho_of((d2 * inv_rr) >> inv_shift);
    const int64_t D = radius * rho;
    // Offsets within the image fit 32 bits (the image has at most kMaxPixels pixels).
    const int64_t theta = fatan2(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    const int64_t twist = (kRhoOne - rho) * turn;
    const int64_t full = kAngle360;
    const int64_t turned = (clockwise ? theta + full - twist : theta + twist) % full;
    const SinCos sc = sin_cos((turned / 360) >> 5);
    const AxisOffset ox = offset_along(cx, D, sc.s), oy = offset_along(cy, D, sc.c);
    p.x = ox.coord;
    p.y = oy.coord;
    p.fx = static_cast<uint32_t>(ox.weight >> 14);
    p.fy = static_cast<uint32_t>(oy.weight >> 14);
    return true;
  }
};

// Radii up to 4095 keep every quantity of the rule below 2^32, so the pixels away from the centre
// take the same steps on 32-bit words, with the two divisions of a pixel replaced: 2^29 / hi of
// the arctangent read from kInverse29, and the sine index (turned / 360) >> 5 written as the
// single division by the constant 11520, which the compiler turns into a multiply. That leaves
// straight-line code over a run of pixels, which vectorises (table reads become gathers).
//
// The offset T = S * (128 h + m + l) of the rule reaches 2^37, but only T >> 14 (which holds
// the whole pixels I = T >> 25 and the weight bits) and whether T's low 14 bits are zero are
// needed. With A = S h < 2^30 and B = S (m + l) < 2^24, T = 128 A + B, and
//   T >> 14 = (A + (B >> 7)) >> 7
// exactly (the bits of B below 7 cannot carry into bit 14), while T's low 14 bits are those of
// the wrapped 32-bit sum (A << 7) + B.

// The source points of the pixels at column offsets dx0 + step * i (i < n) from the centre on
// the row dy below it, none of them in the disc where u < 8192, handed to
// point(i, sx, sy, fx, fy). Always inlined, so that the x86-64 copies of the run vectorise it
// with the blend.
template <class Point>
__attribute__((always_inline)) inline void twirl_points(const TwirlRun& run, int32_t dy,
                                                        int32_t dx0, int32_t step, int32_t n,
                                                        Point&& point) {
  const int32_t cx = run.cx, cy = run.cy;
  const uint32_t radius = run.radius, inv_rr = run.inv_rr, turn = run.turn;
  const bool clockwise = run.clockwise;
  const uint32_t ax = static_cast<uint32_t>(dy < 0 ? -dy : dy);  // |b| of FATAN2(dx, dy)
  const uint32_t dy2 = ax * ax;
  const bool below = dy > 0;
  // theta + twist, or theta + 360 degrees - twist when clockwise, as one wrapping sum: the true
  // value lies in 0 ... 720 degrees, so the word holds it exactly.
  const uint32_t start = clockwise ? kAngle360 : 0, signed_turn = clockwise ? 0u - turn : turn;
  // Coordinate and bilinear weight along one axis from the magnitude and sign of its sine or
  // cosine; see above for the split of T.
  const auto axis = [](int32_t centre, uint32_t h, uint32_t ml, uint32_t mag, bool neg,
                       int32_t& coord, uint32_t& f) {
    const uint32_t a = mag * h, b = mag * ml;
    const uint32_t t14 = (a + (b >> 7)) >> 7;
    const int32_t whole = static_cast<int32_t>(t14 >> 11);
    const uint32_t part = t14 & 2047;
    const bool exact = (((a << 7) + b) & 16383) == 0;
    coord = neg ? centre - whole - 1 : centre + whole;
    f = neg ? 2048 - part - (exact ? 0 : 1) : part;
  };
  PFX_NO_ALIAS_LOOP
  for (int32_t i = 0; i < n; ++i) {
    const int32_t dx = dx0 + step * i;
    const uint32_t ay = static_cast<uint32_t>(dx < 0 ? -dx : dx);
    const uint32_t d2 = ay * ay + dy2;
    const uint32_t rho = static_cast<uint32_t>(SQRT_STEP_4[((d2 * inv_rr) >> 8) >> 6]);
    const uint32_t D = radius * rho;
    // FATAN2(dx, dy); the centre, where both are 0, is never here.
    const bool steep = ay > ax;
    const uint32_t lo = steep ? ax : ay, hi = steep ? ay : ax;
    const uint32_t index = (lo * kInverse29[hi]) >> 18;
    const uint32_t tab = static_cast<uint32_t>(ATAN[index & 2047]);
    const uint32_t t0 = index == 2048 ? kAngle45 : tab;
    const uint32_t t = steep ? kAngle90 - t0 : t0;
    // The quadrants as base + t or base - t: (0, +), (360, -) below the centre, (180, -),
    // (180, +) above it.
    const bool right = dx >= 0;
    const uint32_t base = below ? (right ? 0 : kAngle360) : kAngle180;
    const uint32_t theta = below == right ? base + t : base - t;
    // theta (up to a full turn here) plus the twist lies in 0 ... 720 degrees, and a full turn
    // is 16384 steps of 11520 exactly, so reducing the step index modulo 16384 is the same as
    // reducing the angle modulo 360 degrees first.
    const uint32_t sum = theta + start + ((uint32_t{1} << 19) - rho) * signed_turn;
    const uint32_t k = (sum / 11520) & 16383;  // ((sum mod 360 degrees) / 360) >> 5
    static_assert(kAngle360 == 16384u * 11520u);
    // Quarter q of the turn and the step r within it: the sine and cosine are SIN[r] and
    // SIN[4096 - r], swapped in odd quarters, with signs + + , + - , - - , - + .
    const uint32_t q = k >> 12, r = k & 4095;
    const uint32_t pair = kSinCos[r], near = pair & 0xFFFF, far = pair >> 16;
    const uint32_t s = (q & 1) != 0 ? far : near, c = (q & 1) != 0 ? near : far;
    const bool s_neg = q >= 2 && s != 0, c_neg = (q == 1 || q == 2) && c != 0;
    const uint32_t h = D >> 16, ml = ((D >> 8) & 255) + (D & 255);
    int32_t sx = 0, sy = 0;
    uint32_t fx = 0, fy = 0;
    axis(cx, h, ml, s, s_neg, sx, fx);
    axis(cy, h, ml, c, c_neg, sy, fy);
    point(i, sx, sy, fx, fy);
  }
}

#if PFX_TWIRL_STRETCHES

// On ARM the run is split at dx = -|dy|, 0 and |dy|, so that the choices twirl_points makes per
// pixel (left or right of the centre, whether |dx| passes |dy|: the arctangent's steep half) are
// made once per stretch of the row. Within a stretch the angle is k0 + t0 or k0 - t0 for the
// table's t0, and on the flat stretches the arctangent's index |dx| 2^29 / |dy| >> 18 grows by
// a constant step. At |dx| = |dy| the index can reach 2048, which kAtanTo45 covers, so the
// columns there join the flat stretches.
//
// The offsets are taken with signed sines and floored: where the rule has a negative sine and a
// whole offset it gives the pixel one further left with a whole weight toward this one, which
// blends to the same value, the clamp at the edges included.
template <bool Steep, bool Plus, class Point>
__attribute__((always_inline)) inline void stretch_points(const TwirlRun& run,
                                                          const TwirlStretch& st, int32_t n,
                                                          Point&& point) {
  const int32_t cx = run.cx, cy = run.cy;
  const uint32_t radius = run.radius, inv_rr = run.inv_rr, ax = st.ax, dy2 = ax * ax;
  const uint32_t signed_turn = run.clockwise ? 0u - run.turn : run.turn, k0 = st.k0;
  const uint32_t inverse = kInverse29[ax];
  int32_t ay = st.ay;
  const int32_t ay_step = st.ay_step;
  uint32_t spread = static_cast<uint32_t>(ay) * inverse;  // the flat index << 18
  const uint32_t spread_step = static_cast<uint32_t>(ay_step) * inverse;
  for (int32_t i = 0; i < n; ++i, ay += ay_step) {
    const uint32_t uy = static_cast<uint32_t>(ay);
    const uint32_t rho = static_cast<uint32_t>(SQRT_STEP_4[((uy * uy + dy2) * inv_rr) >> 14]);
    const uint32_t D = radius * rho;
    uint32_t index = 0;
    if constexpr (Steep) {
      index = (ax * kInverse29[uy]) >> 18;
    } else {
      index = spread >> 18;
      spread += spread_step;
    }
    const uint32_t t0 = static_cast<uint32_t>(kAtanTo45[index]);
    const uint32_t sum = (Plus ? k0 + t0 : k0 - t0) - rho * signed_turn;
    const uint32_t k = (sum / 11520) & 16383;
    const int32_t s = kSinCosTurn[2 * k], c = kSinCosTurn[2 * k + 1];
    const int32_t h = static_cast<int32_t>(D >> 16);
    const int32_t ml = static_cast<int32_t>(((D >> 8) & 255) + (D & 255));
    const int32_t tx = (s * h + ((s * ml) >> 7)) >> 7, ty = (c * h + ((c * ml) >> 7)) >> 7;
    point(i, cx + (tx >> 11), cy + (ty >> 11), static_cast<uint32_t>(tx & 2047),
          static_cast<uint32_t>(ty & 2047));
  }
}

// f.template operator()<Steep, Plus>() for the stretch's kind.
template <class F>
void with_kind(const TwirlStretch& st, F&& f) {
  if (st.steep) {
    st.plus ? f.template operator()<true, true>() : f.template operator()<true, false>();
  } else {
    st.plus ? f.template operator()<false, true>() : f.template operator()<false, false>();
  }
}

// The stretch of the row dy below the centre that starts at column offset dx and moves by step
// (step > 0 right of the centre, where dx >= 0): steep when |dx| > |dy|.
TwirlStretch stretch_at(const TwirlRun& run, int32_t dy, bool steep, bool right, int32_t dx,
                        int32_t step) {
  const bool below = dy > 0;
  const uint32_t start = run.clockwise ? kAngle360 : 0;
  const uint32_t signed_turn = run.clockwise ? 0u - run.turn : run.turn;
  // theta as twirl_points has it, for the arctangent's t0.
  const auto theta = [&](uint32_t t0) {
    const uint32_t t = steep ? kAngle90 - t0 : t0;
    const uint32_t base = below ? (right ? 0 : kAngle360) : kAngle180;
    return below == right ? base + t : base - t;
  };
  return {static_cast<uint32_t>(dy < 0 ? -dy : dy),
          dx < 0 ? -dx : dx,
          right ? step : -step,
          theta(0) + start + (uint32_t{1} << 19) * signed_turn,
          steep,
          theta(1) - theta(0) == 1};
}

// Splits the run into stretches: visit(stretch, from, to) for each.
template <class Visit>
void twirl_stretches(const TwirlRun& run, int32_t dy, int32_t dx0, int32_t step, int32_t n,
                     Visit&& visit) {
  const int32_t a = dy < 0 ? -dy : dy;
  // First index from `from` on whose column is at least x, at most n.
  const auto first = [&](int32_t x, int32_t from) {
    const int32_t i = x <= dx0 ? 0 : (x - dx0 + step - 1) / step;
    return i < from ? from : (i > n ? n : i);
  };
  // [0, i1) dx < -|dy|, [i1, i2) -|dy| <= dx < 0, [i2, i3) 0 <= dx <= |dy|, [i3, n) dx > |dy|
  // (at dy = 0 the flat ones could hold only the centre, which no run has).
  const int32_t i1 = first(-a, 0), i2 = first(0, i1), i3 = first(a + 1, i2);
  const auto stretch = [&](bool steep, bool right, int32_t from, int32_t to) {
    if (from < to) visit(stretch_at(run, dy, steep, right, dx0 + step * from, step), from, to);
  };
  stretch(true, false, 0, i1);
  stretch(false, false, i1, i2);
  stretch(false, true, i2, i3);
  stretch(true, true, i3, n);
}

#endif

#if defined(__arm__)

#if defined(__ARM_FEATURE_DSP) && defined(__ARM_FEATURE_SIMD32) && !defined(__thumb__)
#define PFX_TWIRL_PAIRS_ASM 1
#else
#define PFX_TWIRL_PAIRS_ASM 0
#endif

#if PFX_TWIRL_PAIRS_ASM

// (sum / 11520) & 16383 as bits 13 ... 26 of the high word of sum kTurnStep. kTurnStep is
// 2^45 / 11520 rounded up, too large by e = kTurnStep 11520 - 2^45, so sum kTurnStep / 2^45
// exceeds sum / 11520 by sum e / (11520 2^45): while sum e < 2^45 that is under 1 / 11520,
// which cannot carry the quotient past its floor. The sums lie below two full turns.
constexpr uint32_t kTurnStep = static_cast<uint32_t>(((uint64_t{1} << 45) + 11519) / 11520);
static_assert(uint64_t{2} * kAngle360 * (uint64_t{kTurnStep} * 11520 - (uint64_t{1} << 45)) <
              (uint64_t{1} << 45));

// What the pair loop reads: the first twenty words are copied below the stack pointer, where the
// loop finds them at fixed offsets from sp (mostly two at a time, by doubleword reads), so that
// no register holds their address; the last four start in registers.
struct PairsBlock {
  uint32_t dy2, inv_rr;
  uint32_t roots, flat_or_ax;   // SQRT_STEP_4; kInverse29[|dy|] on flat stretches, |dy| on steep
  uint32_t atan, inverse;       // kAtanTo45, kInverse29
  uint32_t radius, turn;        // turn signed: the twist is rho turn taken away
  uint32_t k0, k0_diff;         // the right pixel's k0, and the left one's less it
  uint32_t turn_step, sin_cos;  // kTurnStep, kSinCosTurn
  uint32_t left_plus_right;     // the left pixel's address is this less the right one's
  uint32_t end;                 // the right pixels' end
  int32_t cx, cy;               // for the clamp's test and the clamped reads
  int32_t last_column, last_row;
  uint32_t src, unused;
  uint32_t centre, row_bytes, m, right;
};
static_assert(sizeof(void*) == 4 && offsetof(PairsBlock, centre) == 80);

// clang-format off
// The loop's registers: r12 m, lr the right pixel's address (moved on as it is stored), r11 the
// row's bytes, r10 the centre's pixel; r0 ... r9 work, the blend's neighbours in r6/r7 and
// r8/r9. The pair's sums leave its first part as r3 (right) and r5 (left), the offsets' scale
// 128 W as r4.
//
// The arctangent's index: flat, m kInverse29[|dy|] >> 18; steep, |dy| kInverse29[m] >> 18.
#define PFX_TWIRL_FLAT_INDEX      \
  "mul r1, r12, r3\n\t"           \
  "lsr r1, r1, #18\n\t"           \
  "ldrd r6, r7, [sp, #16]\n\t"    \
  "ldr r1, [r6, r1, lsl #2]\n\t"
#define PFX_TWIRL_STEEP_INDEX     \
  "ldrd r6, r7, [sp, #16]\n\t"    \
  "ldr r1, [r7, r12, lsl #2]\n\t" \
  "mul r1, r3, r1\n\t"            \
  "lsr r1, r1, #18\n\t"           \
  "ldr r1, [r6, r1, lsl #2]\n\t"

// The source point of the pixel whose angle sum is in SUM, with 128 W in r4: the sine and
// cosine of step (SUM / 11520) & 16383, each axis's offset s W = 128 (128 h + m + l) s as a 64-bit
// product, whose high word is the whole pixels (x in r1, y in r3) and whose top 11 bits of the
// low word are the weight (r0, r2).
#define PFX_TWIRL_POINT(SUM)          \
  "ldrd r0, r1, [sp, #40]\n\t"        \
  "umull r2, r6, r0, " SUM "\n\t"     \
  "ubfx r6, r6, #13, #14\n\t"         \
  "add r6, r1, r6, lsl #3\n\t"        \
  "ldrd r6, r7, [r6]\n\t"             \
  "smull r0, r1, r6, r4\n\t"          \
  "smull r2, r3, r7, r4\n\t"
// The top-left neighbour's address from the centre's into r1, gx | fx << 16 into r0, fy into r2.
#define PFX_TWIRL_ADDRESS_WEIGHTS     \
  "add r1, r10, r1, lsl #2\n\t"       \
  "mla r1, r3, r11, r1\n\t"           \
  "lsr r0, r0, #21\n\t"               \
  "rsb r3, r0, #2048\n\t"             \
  "orr r0, r3, r0, lsl #16\n\t"       \
  "lsr r2, r2, #21\n\t"
#define PFX_TWIRL_READS               \
  "ldrd r6, r7, [r1]\n\t"             \
  "ldrd r8, r9, [r1, r11]\n\t"
// Where the clamp may matter: sx and sy into r6 and r7, and to CLAMP unless both pairs of
// neighbours lie inside the image (0 <= sx < width - 1, 0 <= sy < height - 1).
#define PFX_TWIRL_TESTED_READS(CLAMP)  \
  "ldrd r6, r7, [sp, #56]\n\t"         \
  "add r6, r6, r1\n\t"                 \
  "add r7, r7, r3\n\t"                 \
  PFX_TWIRL_ADDRESS_WEIGHTS            \
  "ldrd r8, r9, [sp, #64]\n\t"         \
  "cmp r6, r8\n\t"                     \
  "cmplo r7, r9\n\t"                   \
  "bhs " CLAMP "\n\t"                  \
  PFX_TWIRL_READS
// The four neighbours of (r6, r7), each coordinate held to the image (r8 and r9 its last column
// and row), into r6 ... r9 as PFX_TWIRL_READS has them, then back to BACK.
#define PFX_TWIRL_CLAMPED_READS(BACK) \
  "add r1, r6, #1\n\t"                \
  "add r3, r7, #1\n\t"                \
  "bic r6, r6, r6, asr #31\n\t"       \
  "cmp r6, r8\n\t"                    \
  "movgt r6, r8\n\t"                  \
  "bic r1, r1, r1, asr #31\n\t"       \
  "cmp r1, r8\n\t"                    \
  "movgt r1, r8\n\t"                  \
  "bic r7, r7, r7, asr #31\n\t"       \
  "cmp r7, r9\n\t"                    \
  "movgt r7, r9\n\t"                  \
  "bic r3, r3, r3, asr #31\n\t"       \
  "cmp r3, r9\n\t"                    \
  "movgt r3, r9\n\t"                  \
  "ldr r8, [sp, #72]\n\t"             \
  "mla r7, r7, r11, r8\n\t"           \
  "mla r3, r3, r11, r8\n\t"           \
  "ldr r8, [r3, r6, lsl #2]\n\t"      \
  "ldr r9, [r3, r1, lsl #2]\n\t"      \
  "ldr r6, [r7, r6, lsl #2]\n\t"      \
  "ldr r7, [r7, r1, lsl #2]\n\t"      \
  "b " BACK "\n\t"

// blend_scalar of the four neighbours in r6 ... r9 into r6, as warp.h has it: each row's pair
// packed by halves (blue and green, red and alpha) and a channel of both zero-extended, its
// horizontal sum one smuad with the weights in r0, the vertical one a multiply by gy and a
// multiply-add by fy (r2).
#define PFX_TWIRL_BLEND             \
  "pkhbt r3, r6, r7, lsl #16\n\t"   \
  "pkhtb r7, r7, r6, asr #16\n\t"   \
  "uxtb16 r6, r3\n\t"               \
  "uxtb16 r3, r3, ror #8\n\t"       \
  "uxtb16 r7, r7\n\t"               \
  "smuad r6, r6, r0\n\t"            \
  "smuad r3, r3, r0\n\t"            \
  "smuad r7, r7, r0\n\t"            \
  "rsb r1, r2, #2048\n\t"           \
  "mul r6, r6, r1\n\t"              \
  "mul r3, r3, r1\n\t"              \
  "mul r7, r7, r1\n\t"              \
  "pkhbt r1, r8, r9, lsl #16\n\t"   \
  "pkhtb r9, r9, r8, asr #16\n\t"   \
  "uxtb16 r8, r1\n\t"               \
  "smuad r8, r8, r0\n\t"            \
  "mla r6, r8, r2, r6\n\t"          \
  "uxtb16 r8, r1, ror #8\n\t"       \
  "smuad r8, r8, r0\n\t"            \
  "mla r3, r8, r2, r3\n\t"          \
  "uxtb16 r8, r9\n\t"               \
  "smuad r8, r8, r0\n\t"            \
  "mla r7, r8, r2, r7\n\t"          \
  "lsr r6, r6, #22\n\t"             \
  "lsr r3, r3, #22\n\t"             \
  "orr r6, r6, r3, lsl #8\n\t"      \
  "lsr r7, r7, #22\n\t"             \
  "orr r6, r6, r7, lsl #16\n\t"     \
  "orr r6, r6, #0xFF000000\n\t"

// The loop, its first part the pair's shared values: d2 inv_rr and rho, the arctangent's t0
// (INDEX), D = radius rho and from it 128 W, and the sums k0 - rho turn +- t0 (RIGHT_T0 and
// LEFT_T0: add or sub). RIGHT and LEFT take each pixel from its point to its blend's
// neighbours; TAIL follows the loop.
#define PFX_TWIRL_PAIRS_LOOP(INDEX, RIGHT_T0, LEFT_T0, RIGHT, LEFT, TAIL) \
  "sub sp, sp, #80\n\t"                                    \
  "ldm r0!, {r1-r7}\n\t"                                   \
  "stm sp, {r1-r7}\n\t"                                    \
  "add r8, sp, #28\n\t"                                    \
  "ldm r0!, {r1-r7}\n\t"                                   \
  "stm r8, {r1-r7}\n\t"                                    \
  "add r8, sp, #56\n\t"                                    \
  "ldm r0!, {r1-r6}\n\t"                                   \
  "stm r8, {r1-r6}\n\t"                                    \
  "ldm r0, {r10, r11, r12, lr}\n"                          \
  "1:\n\t"                                                 \
  "ldrd r0, r1, [sp]\n\t"                                  \
  "mla r0, r12, r12, r0\n\t"                               \
  "mul r0, r1, r0\n\t"                                     \
  "ldrd r2, r3, [sp, #8]\n\t"                              \
  "lsr r0, r0, #14\n\t"                                    \
  "ldr r0, [r2, r0, lsl #2]\n\t"                           \
  INDEX                                                    \
  "add r12, r12, %[step]\n\t"                              \
  "ldrd r2, r3, [sp, #24]\n\t"                             \
  "mul r2, r0, r2\n\t"                                     \
  "ldrd r4, r5, [sp, #32]\n\t"                             \
  "mls r4, r0, r3, r4\n\t"                                 \
  "add r5, r4, r5\n\t"                                     \
  RIGHT_T0 " r3, r4, r1\n\t"                               \
  LEFT_T0 " r5, r5, r1\n\t"                                \
  "ubfx r0, r2, #8, #8\n\t"                                \
  "uxtab r0, r0, r2\n\t"                                   \
  "lsr r2, r2, #16\n\t"                                    \
  "add r2, r0, r2, lsl #7\n\t"                             \
  "lsl r4, r2, #7\n\t"                                     \
  PFX_TWIRL_POINT("r3") RIGHT PFX_TWIRL_BLEND              \
  "str r6, [lr], #4\n\t"                                   \
  PFX_TWIRL_POINT("r5") LEFT PFX_TWIRL_BLEND               \
  "ldrd r0, r1, [sp, #48]\n\t"                             \
  "str r6, [r0, -lr]\n\t"                                  \
  "cmp lr, r1\n\t"                                         \
  "bne 1b\n\t"                                             \
  TAIL                                                     \
  "add sp, sp, #80\n\t"

#define PFX_TWIRL_INSIDE PFX_TWIRL_ADDRESS_WEIGHTS PFX_TWIRL_READS
#define PFX_TWIRL_TESTED_TAIL \
  "b 9f\n"                    \
  "2:\n\t" PFX_TWIRL_CLAMPED_READS("3b") "4:\n\t" PFX_TWIRL_CLAMPED_READS("5b") "9:\n\t"
// clang-format on

// The loop over a stretch's pairs for twirl_pairs: Inside, every source's neighbours known to
// lie inside the image; otherwise each point tested and, where a pair of its neighbours falls
// outside, read with the clamp.
template <bool Steep, bool Plus, bool Inside, int32_t Step>
void pairs_asm(const PairsBlock& block) {
  register const PairsBlock* at asm("r0") = &block;
#define PFX_TWIRL_PAIRS_ASM_STATEMENT(INDEX, RIGHT_T0, LEFT_T0)                                  \
  if constexpr (Inside) {                                                                        \
    asm volatile(                                                                                \
        PFX_TWIRL_PAIRS_LOOP(INDEX, RIGHT_T0, LEFT_T0, PFX_TWIRL_INSIDE, PFX_TWIRL_INSIDE, "")   \
        : "+r"(at)                                                                               \
        : [step] "I"(Step)                                                                       \
        : "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "lr", "cc", \
          "memory");                                                                             \
  } else {                                                                                       \
    asm volatile(                                                                                \
        PFX_TWIRL_PAIRS_LOOP(INDEX, RIGHT_T0, LEFT_T0, PFX_TWIRL_TESTED_READS("2f") "3:\n\t",    \
                             PFX_TWIRL_TESTED_READS("4f") "5:\n\t", PFX_TWIRL_TESTED_TAIL)       \
        : "+r"(at)                                                                               \
        : [step] "I"(Step)                                                                       \
        : "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "lr", "cc", \
          "memory");                                                                             \
  }
  if constexpr (Steep && Plus) {
    PFX_TWIRL_PAIRS_ASM_STATEMENT(PFX_TWIRL_STEEP_INDEX, "add", "sub")
  } else if constexpr (Steep) {
    PFX_TWIRL_PAIRS_ASM_STATEMENT(PFX_TWIRL_STEEP_INDEX, "sub", "add")
  } else if constexpr (Plus) {
    PFX_TWIRL_PAIRS_ASM_STATEMENT(PFX_TWIRL_FLAT_INDEX, "add", "sub")
  } else {
    PFX_TWIRL_PAIRS_ASM_STATEMENT(PFX_TWIRL_FLAT_INDEX, "sub", "add")
  }
#undef PFX_TWIRL_PAIRS_ASM_STATEMENT
}

#undef PFX_TWIRL_FLAT_INDEX
#undef PFX_TWIRL_STEEP_INDEX
#undef PFX_TWIRL_POINT
#undef PFX_TWIRL_ADDRESS_WEIGHTS
#undef PFX_TWIRL_READS
#undef PFX_TWIRL_TESTED_READS
#undef PFX_TWIRL_CLAMPED_READS
#undef PFX_TWIRL_BLEND
#undef PFX_TWIRL_PAIRS_LOOP
#undef PFX_TWIRL_INSIDE
#undef PFX_TWIRL_TESTED_TAIL

#endif

// On a 32-bit ARM core without NEON, one pixel at a time through the scalar blend, with the
// points as stretch_points has them. The pixels at column offsets -m and m on a row share d2,
// so the square root, the twist and the arctangent's t0 (one stretch's angle adds it, the
// mirror's takes it away), and are taken in pairs; on the flat stretches d2 inv_rr (whose top
// bits index the square root, below 2^30 at every pixel, so the wrapping sums are exact) moves on
// by its differences instead of being multiplied out.
//
// The pairs of a stretch right of the centre (m = st.ay, st.ay + st.ay_step, ...) and its mirror,
// whose angle's constant part is k0_left; the right pixels are stored up from right, the left
// ones down from left_end. Inside: every source point's neighbours are known to lie inside the
// image (twirl_sides), so the blend skips the clamp. In ARM state the loop is the assembly above
// (pairs_asm), which keeps in registers the values GCC spills.
template <bool Steep, bool Plus, bool Inside>
void twirl_pairs(const TwirlRun& run, const TwirlStretch& st, uint32_t k0_left, const uint32_t* src,
                 int32_t pairs, uint32_t* left_end, uint32_t* right) {
  const int32_t width = run.width, height = run.height, cx = run.cx, cy = run.cy;
  const uint32_t radius = run.radius, inv_rr = run.inv_rr, ax = st.ax;
  const uint32_t signed_turn = run.clockwise ? 0u - run.turn : run.turn, k0 = st.k0;
  const uint32_t inverse = kInverse29[ax];
  const auto m0 = static_cast<uint32_t>(st.ay), m_step = static_cast<uint32_t>(st.ay_step);
  const uint32_t dy2 = ax * ax;
  const uint32_t* const centre =
      src + (static_cast<size_t>(cy) * static_cast<size_t>(width) + static_cast<size_t>(cx));
#if PFX_TWIRL_PAIRS_ASM
  const auto word = [](const void* at) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at));
  };
  const PairsBlock block{dy2,
                         inv_rr,
                         word(SQRT_STEP_4),
                         Steep ? ax : inverse,
                         word(kAtanTo45),
                         word(kInverse29),
                         radius,
                         signed_turn,
                         k0,
                         k0_left - k0,
                         kTurnStep,
                         word(kSinCosTurn),
                         word(left_end) + word(right),
                         word(right + pairs),
                         cx,
                         cy,
                         width - 1,
                         height - 1,
                         word(src),
                         0,
                         word(centre),
                         static_cast<uint32_t>(width) * 4,
                         m0,
                         word(right)};
  if (m_step == 1) {
    pairs_asm<Steep, Plus, Inside, 1>(block);
  } else {
    pairs_asm<Steep, Plus, Inside, 2>(block);
  }
#else
  uint32_t p = (m0 * m0 + ax * ax) * inv_rr;
  uint32_t dp = (2 * m0 * m_step + m_step * m_step) * inv_rr;
  const uint32_t ddp = 2 * m_step * m_step * inv_rr;
  uint32_t spread = m0 * inverse;  // the flat index << 18
  const uint32_t spread_step = m_step * inverse;
  uint32_t m = m0;
  // The twirled pixel whose angle, less the arctangent's t0, is k - twist.
  const auto twirled = [&](uint32_t sum, uint32_t D) {
    const uint32_t k = (sum / 11520) & 16383;
    int32_t s = 0, c = 0;
    // From the pair's own address: the indexed form makes the compiler form that address as well.
    read_two(kSinCosTurn + 2 * k, 0, s, c);
    const int32_t h = static_cast<int32_t>(D >> 16);
    const int32_t ml = static_cast<int32_t>(((D >> 8) & 255) + (D & 255));
    const int32_t tx = (s * h + ((s * ml) >> 7)) >> 7, ty = (c * h + ((c * ml) >> 7)) >> 7;
    const auto fx = static_cast<uint32_t>(tx & 2047), fy = static_cast<uint32_t>(ty & 2047);
    // Inside, the address is the centre's moved by the offsets: neither the centre's coordinates
    // nor the image's bounds stay live in the loop.
    if constexpr (Inside) {
      return blend_at(centre + ((ty >> 11) * width + (tx >> 11)), static_cast<uint32_t>(width), fx,
                      fy);
    }
    return sample_scalar(src, width, height, cx + (tx >> 11), cy + (ty >> 11), fx, fy);
  };
  for (uint32_t* const end = right + pairs; right != end; ++right) {
    uint32_t sq = 0;
    if constexpr (Steep) {
      // m moves on here anyway, so d2 inv_rr is two multiplies from it, cheaper than keeping
      // the differences.
      sq = (m * m + dy2) * inv_rr;
    } else {
      sq = p;
      p += dp;
      dp += ddp;
    }
    const uint32_t rho = static_cast<uint32_t>(SQRT_STEP_4[sq >> 14]);
    uint32_t index = 0;
    if constexpr (Steep) {
      index = (ax * kInverse29[m]) >> 18;
      m += m_step;
    } else {
      index = spread >> 18;
      spread += spread_step;
    }
    const uint32_t t0 = static_cast<uint32_t>(kAtanTo45[index]);
    const uint32_t twist = rho * signed_turn, D = radius * rho;
    *right = twirled((Plus ? k0 + t0 : k0 - t0) - twist, D);
    *--left_end = twirled((Plus ? k0_left - t0 : k0_left + t0) - twist, D);
  }
#endif
}

// One pixel at a time along a stretch, for the pixels without a mirror in the run.
template <bool Steep, bool Plus>
void twirl_stretch(const TwirlRun& run, const TwirlStretch& st, const uint32_t* src, int32_t n,
                   uint32_t* out) {
  const int32_t width = run.width, height = run.height;
  stretch_points<Steep, Plus>(run, st, n,
                              [&](int32_t i, int32_t sx, int32_t sy, uint32_t fx, uint32_t fy) {
                                out[i] = sample_scalar(src, width, height, sx, sy, fx, fy);
                              });
}

void twirl_singles(const TwirlRun& run, const uint32_t* src, int32_t dy, int32_t dx0, int32_t step,
                   int32_t n, uint32_t* out) {
  twirl_stretches(run, dy, dx0, step, n, [&](const TwirlStretch& st, int32_t from, int32_t to) {
    with_kind(st, [&]<bool Steep, bool Plus>() {
      twirl_stretch<Steep, Plus>(run, st, src, to - from, out + from);
    });
  });
}

// The pixels at column offsets ldx0 + step * i (i < ln), all left of the centre, and
// rdx0 + step * i (i < rn), all right of it, into lout and rout: those whose mirror is among the
// others in pairs, flat (m <= |dy|) and then steep, the rest one at a time.
void twirl_sides(const TwirlRun& run, const uint32_t* src, int32_t dy, int32_t step, int32_t ldx0,
                 int32_t ln, uint32_t* lout, int32_t rdx0, int32_t rn, uint32_t* rout) {
  // The offsets' magnitudes m that both sides have: lo ... hi.
  const int32_t lo_left = -(ldx0 + step * (ln - 1)), lo = lo_left > rdx0 ? lo_left : rdx0;
  const int32_t hi_right = rdx0 + step * (rn - 1), hi = -ldx0 < hi_right ? -ldx0 : hi_right;
  if (ln == 0 || rn == 0 || lo > hi) {
    twirl_singles(run, src, dy, ldx0, step, ln, lout);
    twirl_singles(run, src, dy, rdx0, step, rn, rout);
    return;
  }
  const int32_t pairs = (hi - lo) / step + 1;
  // Left: [0, l_end - pairs) farther out, [l_end, ln) nearer in; right: [0, r_from) nearer in,
  // [r_from + pairs, rn) farther out.
  const int32_t l_end = (-lo - ldx0) / step + 1, r_from = (lo - rdx0) / step;
  twirl_singles(run, src, dy, ldx0, step, l_end - pairs, lout);
  twirl_singles(run, src, dy, ldx0 + step * l_end, step, ln - l_end, lout + l_end);
  twirl_singles(run, src, dy, rdx0, step, r_from, rout);
  const int32_t r_rest = r_from + pairs;
  twirl_singles(run, src, dy, rdx0 + step * r_rest, step, rn - r_rest, rout + r_rest);
  const auto ax = static_cast<uint32_t>(dy < 0 ? -dy : dy), m0 = static_cast<uint32_t>(lo);
  // Pairs [0, flat) have m <= |dy|.
  const uint32_t flat_max = m0 > ax ? 0 : (ax - m0) / static_cast<uint32_t>(step) + 1;
  const int32_t flat =
      flat_max < static_cast<uint32_t>(pairs) ? static_cast<int32_t>(flat_max) : pairs;
  // Pairs [0, inside) lie within `reach` of the centre, and so do their sources' neighbours. A
  // pixel at distance d samples at most D / 2^19 + 1/2 away along each axis (T <= 2^15 (D / 512 +
  // 510) / 2^25), floored, and rho exceeds 2^19 d / radius by at most half a step, so D / 2^19
  // by at most radius / 2^20 < 1/256: the neighbours lie within d + 1.51 of the centre on either
  // side, inside the image while d is at most two short of the nearest edge.
  const int32_t reach =
      std::min({run.cx, run.cy, run.width - 1 - run.cx, run.height - 1 - run.cy}) - 2;
  int32_t inside = 0;
  if (reach >= 0 && ax <= static_cast<uint32_t>(reach)) {
    const auto m_max = static_cast<uint32_t>(
        isqrt(uint64_t{static_cast<uint32_t>(reach)} * static_cast<uint32_t>(reach) - ax * ax));
    const uint32_t n_in = m_max < m0 ? 0 : (m_max - m0) / static_cast<uint32_t>(step) + 1;
    inside = n_in < static_cast<uint32_t>(pairs) ? static_cast<int32_t>(n_in) : pairs;
  }
  const auto kind = [&](bool steep, bool within, int32_t done, int32_t to) {
    if (done >= to) return;
    const int32_t m = lo + step * done;
    const TwirlStretch st = stretch_at(run, dy, steep, true, m, step);
    const uint32_t k0_left = stretch_at(run, dy, steep, false, -m, step).k0;
    with_kind(st, [&]<bool Steep, bool Plus>() {
      const auto pairs_of =
          within ? twirl_pairs<Steep, Plus, true> : twirl_pairs<Steep, Plus, false>;
      pairs_of(run, st, k0_left, src, to - done, lout + (l_end - done), rout + (r_from + done));
    });
  };
  const int32_t a = std::min(flat, inside), b = std::max(flat, inside);
  kind(false, true, 0, a);
  kind(false, false, a, flat);
  kind(true, true, flat, b);
  kind(true, false, b, pairs);
}

// A run anywhere on the row: its sides through twirl_sides, the centre's column alone.
void twirl_run(const TwirlRun& run, const uint32_t* src, int32_t dy, int32_t dx0, int32_t step,
               int32_t n, uint32_t* out) {
  // [0, left) left of the centre; from the centre's column on the offsets start at `from`.
  const int32_t left = dx0 >= 0 ? 0 : ((step - 1 - dx0) / step < n ? (step - 1 - dx0) / step : n);
  const int32_t from = dx0 + step * left;
  const int32_t right = from == 0 && left < n ? left + 1 : left;
  twirl_singles(run, src, dy, from, step, right - left, out + left);
  twirl_sides(run, src, dy, step, dx0, left, out, dx0 + step * right, n - right, out + right);
}

#else

// Twirled values of those pixels: each point blended at once, in a loop the compiler vectorises
// (on x86-64 in the copy of the path in force).
void twirl_run_loop(const TwirlRun& run, const uint32_t* __restrict src, int32_t dy, int32_t dx0,
                    int32_t step, int32_t n, uint32_t* __restrict out) {
  const int32_t width = run.width, height = run.height;
  twirl_points(run, dy, dx0, step, n,
               [&](int32_t i, int32_t sx, int32_t sy, uint32_t fx, uint32_t fy) {
                 out[i] = sample_pairs(src, width, height, sx, sy, fx, fy);
               });
}

void twirl_run(const TwirlRun& run, const uint32_t* src, int32_t dy, int32_t dx0, int32_t step,
               int32_t n, uint32_t* out) {
  vector_paths([&] { twirl_run_loop(run, src, dy, dx0, step, n, out); });
}

#endif

// The same through the NEON sampler, the points in chunks (first by the NEON kernel, the rest
// here).
void twirl_run_neon(const TwirlRun& run, const uint32_t* src, int32_t dy, int32_t dx0, int32_t step,
                    int32_t n, uint32_t* out) {
#if PFX_TWIRL_STRETCHES
  // Stretch by stretch (see twirl_stretches): on AArch64 points and blend in one kernel, on
  // 32-bit ARM the points in chunks and then the blend, and the few points the kernel leaves
  // here.
  twirl_stretches(run, dy, dx0, step, n, [&](const TwirlStretch& st, int32_t from, int32_t to) {
#if defined(__aarch64__)
    neon::twirl_stretch(run, st, src, to - from, out + from);
#else
    sample_in_chunks(src, run.width, run.height, to - from, out + from,
                     [&](int32_t at, int32_t m, PointChunk& chunk) {
                       TwirlStretch part = st;
                       part.ay += part.ay_step * at;
                       const int32_t done =
                           static_cast<int32_t>(neon::twirl_stretch_points(run, part, m, chunk));
                       part.ay += part.ay_step * done;
                       with_kind(part, [&]<bool Steep, bool Plus>() {
                         stretch_points<Steep, Plus>(run, part, m - done, ChunkSink{chunk, done});
                       });
                     });
#endif
  });
#else
  sample_in_chunks(
      src, run.width, run.height, n, out, [&](int32_t at, int32_t m, PointChunk& chunk) {
        const int32_t from = dx0 + step * at;
        const int32_t done =
            static_cast<int32_t>(neon::twirl_points(run, dy, from, step, m, chunk));
        twirl_points(run, dy, from + step * done, step, m - done, ChunkSink{chunk, done});
      });
#endif
}

// First index i >= 0 with x0 + step * i >= x, for step 1 or 2.
int64_t first_at_or_after(int64_t x0, int32_t step, int64_t x) {
  return x <= x0 ? 0 : (x - x0 + step - 1) / step;
}

}  // namespace
}  // namespace pfx

extern "C" {

int32_t fx_twirl(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height, int32_t cx,
                 int32_t cy, int32_t radius, int32_t angle, int32_t left, int32_t right,
                 int32_t top, int32_t bottom, uint32_t fast) {
  if (!pfx::warp_args_ok(src, dst, width, height, cx, cy)) return PHOTOFX_INVALID_ARGUMENT;
  if (radius < 1 || angle < -360 || angle > 360) return PHOTOFX_INVALID_ARGUMENT;
  if (angle == 0) {
    pfx::copy_image(src, dst, pfx::pixel_count(width, height));
    return PHOTOFX_SUCCESS;
  }
  const pfx::Twirl rule(cx, cy, radius, angle);
  const pfx::Rect window{left, right, top, bottom};
  // Pixels strictly inside the circle are warped.
  const uint64_t limit = static_cast<uint64_t>(rule.rr) - 1;
  const auto each = pfx::sample_each(src, width, height, rule);
  if (radius > 4095 || width < 2) {
    pfx::warp_circle(src, dst, width, height, window, fast != 0, cx, cy, limit, each);
    return PHOTOFX_SUCCESS;
  }
  const pfx::TwirlRun run{width,
                          height,
                          cx,
                          cy,
                          static_cast<uint32_t>(radius),
                          static_cast<uint32_t>(rule.inv_rr),
                          static_cast<uint32_t>(rule.turn),
                          rule.clockwise};
  // The disc u < 8192, where the square root comes from the finer tables, is d2 < near.
  const int64_t near = ((int64_t{1} << 21) + rule.inv_rr - 1) / rule.inv_rr;
  const auto samples = [&](int32_t y, int32_t x0, int32_t step, int32_t n, uint32_t* out) {
    const int64_t dy = int64_t{y} - cy;
    int64_t a = n, b = n;  // samples a ... b - 1 lie in the disc
    if (dy * dy < near) {
      const int64_t half =
          static_cast<int64_t>(pfx::isqrt(static_cast<uint64_t>(near - 1 - dy * dy)));
      a = pfx::first_at_or_after(x0, step, int64_t{cx} - half);
      b = pfx::first_at_or_after(x0, step, int64_t{cx} + half + 1);
      if (a > n) a = n;
      if (b > n) b = n;
    }
    const int32_t ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
    const int32_t dx0 = x0 - cx, dy32 = static_cast<int32_t>(dy);
    each(y, x0 + step * ia, step, ib - ia, out + ia);
#if defined(__arm__)
    // Without NEON the two sides of the disc pair up (twirl_sides).
    if (!pfx::neon_kernels() && ia < n) {
      pfx::twirl_sides(run, src, dy32, step, dx0, ia, out, dx0 + step * ib, n - ib, out + ib);
      return;
    }
#endif
    const auto runs = pfx::neon_kernels() ? pfx::twirl_run_neon : pfx::twirl_run;
    runs(run, src, dy32, dx0, step, ia, out);
    runs(run, src, dy32, dx0 + step * ib, step, n - ib, out + ib);
  };
  pfx::warp_circle(src, dst, width, height, window, fast != 0, cx, cy, limit, samples);
  return PHOTOFX_SUCCESS;
}

}  // extern "C"
