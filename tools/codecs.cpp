// What the codecs share besides the row conversions of codecs.h: the size a picture may have
// and whether it needs its alpha. Kept apart from image_io.cpp, which sits above the codecs.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/codecs.h"

namespace fxtool {
namespace codec {

std::string check_size(uint64_t width, uint64_t height, int64_t max_pixels) {
  if (width == 0 || height == 0) return "the image has no pixels";
  const uint64_t n = width * height;  // both below 2^32: exact
  const uint64_t limit = static_cast<uint64_t>(std::min<int64_t>(max_pixels, kMaxPixels));
  if (n <= limit) return {};
  return "image too large: " + std::to_string(width) + "x" + std::to_string(height) + " is " +
         std::to_string(n) + " pixels, more than " +
         (max_pixels <= kMaxPixels ? "--max-pixels " + std::to_string(max_pixels) + " allows"
                                   : "the library can address");
}

bool refuse_size(char* reason, size_t size, uint64_t width, uint64_t height, int64_t max_pixels) {
  const std::string refusal = check_size(width, height, max_pixels);
  std::snprintf(reason, size, "%s", refusal.c_str());
  return !refusal.empty();
}

bool is_opaque(const Image& image) {
  for (int32_t y = 0; y < image.height; ++y) {
    // A whole row at a time, without an early exit inside it, so that the loop vectorises.
    const uint32_t* p = image.row(y);
    uint32_t all = 0xFF000000u;
    for (int32_t x = 0; x < image.width; ++x) all &= p[x];
    if (all != 0xFF000000u) return false;
  }
  return true;
}

}  // namespace codec
}  // namespace fxtool
