// A masked region cut into spans by its mask: long runs of selected pixels, which are edited
// as a whole image is (no mask read per pixel, the full variant's kernel), long runs of
// unselected ones, which are copied, and the stretches between, which the mask picks pixel by
// pixel. A brush or a lasso selects solid areas, so most of a region falls in long runs, and
// the copies between the selected runs of consecutive rows (the columns beside the region, the
// rows above and below it) join into one copy each.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pfx {

// Which mask bytes select a pixel: exactly 1 (the adjustments' partial variants) or any byte
// but 0 (the blur's compositing).
enum class Picks { kOne, kNonzero };

// A run of at least this many pixels, selected or not, is edited without the mask or copied;
// shorter ones stay with the pixels around them under the mask, where a call per run would
// cost more than the mask's select.
constexpr size_t kPlainRun = 64;

// The mask's lines of the row this many rows down are asked for as a row starts: its scan
// is the first to touch them, and its loads, with little work between them, otherwise wait
// for memory at each row's start (brightness partial at 12 MP 1.34x -> 1.23x its full variant).
constexpr int32_t kMaskRowsAhead = 4;

namespace spans_detail {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

inline uint64_t load8(const uint8_t* m) {
  uint64_t v;
  std::memcpy(&v, m, 8);
  return v;
}

// The high bit of each byte of v that is 0, and possibly of bytes above such a byte (a borrow
// runs upward), so the lowest set bit always marks the first byte that is 0.
constexpr uint64_t zero_bytes(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

// Bit set in some byte of the result where the byte of v is (selected) or is not (!selected)
// selected; the lowest set bit marks the first such byte. The mask's bytes are read in memory
// order into the word's bytes from the lowest up, which every target of the library does.
template <Picks P>
constexpr uint64_t marks(uint64_t v, bool selected) {
  if constexpr (P == Picks::kOne) {
    const uint64_t x = v ^ kOnes;
    return selected ? zero_bytes(x) : x;
  } else {
    return selected ? v : zero_bytes(v);
  }
}

template <Picks P>
constexpr bool is_selected(uint8_t b) {
  return P == Picks::kOne ? b == 1 : b != 0;
}

}  // namespace spans_detail

// The first index in [i, end) whose mask byte is (selected) or is not (!selected) selected, or
// end: eight bytes at a time.
template <Picks P>
inline size_t find_mask(const uint8_t* mask, size_t i, size_t end, bool selected) {
#if defined(__SSE2__)
  // 32 bytes a step where the baseline has byte compares: the scan reads every byte of the
  // region's selected runs, and eight at a time it cost a sixth of brightness partial.
  const __m128i key = _mm_set1_epi8(P == Picks::kOne ? 1 : 0);
  const bool want_equal = (P == Picks::kOne) == selected;
  for (; i + 32 <= end; i += 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i + 16));
    const uint32_t equal = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, key))) |
                           static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, key))) << 16;
    const uint32_t hits = want_equal ? equal : ~equal;
    if (hits != 0) return i + static_cast<size_t>(std::countr_zero(hits));
  }
#endif
  for (; i + 8 <= end; i += 8) {
    const uint64_t m = spans_detail::marks<P>(spans_detail::load8(mask + i), selected);
    if (m != 0) return i + static_cast<size_t>(std::countr_zero(m)) / 8;
  }
  for (; i < end; ++i) {
    if (spans_detail::is_selected<P>(mask[i]) == selected) return i;
  }
  return end;
}

// Walks the rows top to bottom of the clipped, non-empty rectangle r of an image `width`
// pixels wide and n pixels in all, and hands every pixel index of [0, n) to exactly one call,
// in increasing order:
//   copy(begin, end): pixels that keep their source value (outside r, or unselected);
//   row(y, at):       before the first edit of row y, whose first pixel has index at;
//   edit(begin, end, masked): pixels of one row to edit, each selected pixel of them (masked:
//                     some are not, and the mask must pick) or all of them (!masked).
template <Picks P, class Box, class Copy, class Row, class Edit>
void for_each_span(const uint8_t* mask, size_t width, size_t n, const Box& r, const Copy& copy,
                   const Row& row, const Edit& edit) {
  size_t written = 0;
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * width;
    const size_t end = at + static_cast<size_t>(r.right) + 1;
    if (r.bottom - y >= kMaskRowsAhead) {
      const size_t ahead = static_cast<size_t>(kMaskRowsAhead) * width;
      for (size_t k = at + ahead + static_cast<size_t>(r.left); k < end + ahead; k += 64) {
        __builtin_prefetch(mask + k);
      }
    }
    size_t i = find_mask<P>(mask, at + static_cast<size_t>(r.left), end, true);
    if (i == end) continue;
    copy(written, i);
    row(y, at);
    // Invariant: mask[i] is selected; [mixed, i) is left for the mask to pick.
    size_t mixed = i;
    for (;;) {
      const size_t e = find_mask<P>(mask, i, end, false);
      if (e - i >= kPlainRun) {
        if (mixed < i) edit(mixed, i, true);
        edit(i, e, false);
        mixed = e;
      }
      const size_t next = find_mask<P>(mask, e, end, true);
      if (next == end) {
        if (mixed < e) edit(mixed, e, true);
        written = e;
        break;
      }
      if (next - e >= kPlainRun) {
        if (mixed < e) edit(mixed, e, true);
        copy(e, next);
        mixed = next;
      }
      i = next;
    }
  }
  copy(written, n);
}

}  // namespace pfx
