// Building selections from their shapes.
#include "catalog/selection.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace fxcat {
namespace {

// Four comma-separated whole numbers.
bool parse_four(std::string_view text, int32_t (&out)[4]) {
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',');
    // Each of the first three items must end at a comma and the fourth must not, so "1,2,3" fails
    // at the third item and "1,2,3,4,5" fails at the fourth.
    if ((comma == std::string_view::npos) != (i == 3)) return false;
    std::string_view item = text.substr(0, comma);
    // One sign at most: "+3" and "-3", not "+-3" or "++3".
    const bool plus = !item.empty() && item.front() == '+';
    if (plus) item.remove_prefix(1);
    // A lone minus is left for from_chars to read; an empty item, a doubled plus or a plus before
    // a minus is refused here.
    if (item.empty() || item.front() == '+' || (plus && item.front() == '-')) return false;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), out[i]);
    // The whole item must be digits, and a value beyond int32_t makes from_chars report an error,
    // so "12x" and "99999999999" both fail.
    if (ec != std::errc() || end != item.data() + item.size()) return false;
    if (i < 3) text.remove_prefix(comma + 1);
  }
  return true;
}

std::string shape_text(const char* option, const Shape& s) {
  return std::string(option) + " " + std::to_string(s.a) + "," + std::to_string(s.b) + "," +
         std::to_string(s.c) + "," + std::to_string(s.d);
}

std::string image_size(int32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// Radii are kept small enough that the inside test below is exact in 64-bit arithmetic.
constexpr int32_t kMaxRadius = 32767;

}  // namespace

std::vector<uint8_t> mask_of_picture(const uint32_t* pixels, int32_t width, int32_t height) {
  // grey * alpha against 128 * 255 rather than a division: exact, and 8 + 8 bits fit easily.
  constexpr uint32_t kThreshold = 128;
  // A non-positive size gives an empty mask and reads no pixels.
  const size_t n =
      width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  std::vector<uint8_t> selected(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels[i];
    // The weights sum to 256, so grey stays in 0..255: white gives (256 * 255) >> 8 = 255.
    const uint32_t grey =
        (77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8;
    // Grey 128 at alpha 255 gives 32640, exactly the threshold, so it is selected; grey 255 at
    // alpha 127 gives 32385 and is not.
    selected[i] = grey * (p >> 24) >= kThreshold * 255 ? 1 : 0;
  }
  return selected;
}

std::string parse_rect(std::string_view text, Shape& out) {
  int32_t v[4];
  if (!parse_four(text, v)) {
    return "--rect needs X,Y,W,H (four whole numbers), not '" + std::string(text) + "'";
  }
  // A width and height of at least 1 keep the last column and row at or after the first.
  if (v[2] < 1 || v[3] < 1) return "--rect width and height must be at least 1";
  out = {v[0], v[1], v[2], v[3]};
  return {};
}

std::string parse_ellipse(std::string_view text, Shape& out) {
  int32_t v[4];
  if (!parse_four(text, v)) {
    return "--ellipse needs CX,CY,RX,RY (four whole numbers), not '" + std::string(text) + "'";
  }
  if (v[2] < 1 || v[3] < 1 || v[2] > kMaxRadius || v[3] > kMaxRadius) {
    return "--ellipse radii must lie in 1.." + std::to_string(kMaxRadius);
  }
  out = {v[0], v[1], v[2], v[3]};
  return {};
}

std::string make_selection(const SelectionRequest& request, int32_t width, int32_t height,
                           Selection& out) {
  // The product is taken in 64 bits and checked against kMaxPixels before n is formed in size_t.
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) {
    return "the image has no pixels or too many";
  }
  const size_t w = static_cast<size_t>(width);
  const size_t n = w * static_cast<size_t>(height);

  if (request.mask.bytes != nullptr) {
    const MaskRef& m = request.mask;
    if (m.width != width || m.height != height) {
      return "the mask " + m.name + " is " + image_size(m.width, m.height) + " but the image is " +
             image_size(width, height);
    }
    out.mask.resize(n);
    // Any non-zero byte becomes 1, the only value the kernels' blends treat as selected.
    for (size_t i = 0; i < n; ++i) out.mask[i] = m.bytes[i] != 0 ? 1 : 0;
  } else {
    // Without a mask every pixel starts selected; the shapes below only clear pixels, so they
    // intersect.
    out.mask.assign(n, 1);
  }

  if (request.has_rect) {
    const Shape& s = request.rect;
    // The far edge is worked out in 64 bits, where a + c cannot overflow; "10,20,5,3" covers
    // columns 10..14 and rows 20..22.
    const int64_t x0 = s.a, y0 = s.b, x1 = int64_t{s.a} + s.c - 1, y1 = int64_t{s.b} + s.d - 1;
    // Only a rectangle wholly outside is refused; one that overlaps is clipped by the loop below.
    if (x1 < 0 || y1 < 0 || x0 >= width || y0 >= height) {
      return shape_text("--rect", s) + " lies outside the " + image_size(width, height) + " image";
    }
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (x < x0 || x > x1 || y < y0 || y > y1) out.mask[size_t(y) * w + size_t(x)] = 0;
      }
    }
  }

  if (request.has_ellipse) {
    const Shape& s = request.ellipse;
    const int64_t rx = s.c, ry = s.d;
    // The ellipse's bounding box is tested, so an ellipse that only partly covers the image is
    // accepted and clipped.
    if (int64_t{s.a} + rx < 0 || int64_t{s.b} + ry < 0 || int64_t{s.a} - rx >= width ||
        int64_t{s.b} - ry >= height) {
      return shape_text("--ellipse", s) + " lies outside the " + image_size(width, height) +
             " image";
    }
    // Inside when (dx/rx)^2 + (dy/ry)^2 <= 1, multiplied out; |dx| <= rx and |dy| <= ry are
    // tested first, which keeps every product below 2^61.
    const int64_t limit = rx * rx * ry * ry;
    for (int32_t y = 0; y < height; ++y) {
      const int64_t dy = int64_t{y} - s.b;
      for (int32_t x = 0; x < width; ++x) {
        const int64_t dx = int64_t{x} - s.a;
        // With centre 0,0, rx 2 and ry 1, pixel (2,0) gives 4 <= limit 4 and is inside; (1,1)
        // gives 1 + 4 = 5 and is outside.
        const bool inside = dx >= -rx && dx <= rx && dy >= -ry && dy <= ry &&
                            dx * dx * ry * ry + dy * dy * rx * rx <= limit;
        if (!inside) out.mask[size_t(y) * w + size_t(x)] = 0;
      }
    }
  }

  // The box starts inverted so that the first selected pixel sets all four edges.
  Bounds box{width, -1, height, -1};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (out.mask[size_t(y) * w + size_t(x)] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  // Nothing selected: bounds around the whole image keep the library in masked mode, where the
  // all-zero mask edits nothing (bounds with left > right would edit everything).
  if (box.left > box.right) box = {0, width - 1, 0, height - 1};
  out.box = box;
  return {};
}

}  // namespace fxcat
