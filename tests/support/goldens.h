// Tables of digests in tests/data, one line "digest key" per call or sweep. The results are bit
// exact, so one file holds on every platform: the ARM builds under qemu and wasm under node check
// their paths against the values the x86-64 build wrote. Digests are never regenerated to make a
// failure go away; PHOTOFX_PRINT_GOLDENS=1 prints the lines of a new row instead of checking.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "support/images.h"

namespace pfx::test {

// Everything a call produced (pixels, bytes, codes, values) in one 64-bit FNV-1a digest.
class Digest {
 public:
  void add(const Pixels& px) { add(px.data(), px.size()); }
  void add(const uint32_t* px, size_t n) {
    mix(static_cast<uint64_t>(n));
    mix(hash_pixels(px, n));
  }
  // Bytes as words of one byte each.
  void add_bytes(const uint8_t* b, size_t n) { add(Pixels(b, b + n)); }
  void add(int64_t value) { mix(static_cast<uint64_t>(value)); }
  uint64_t value() const { return h_; }

 private:
  void mix(uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) {
      h_ ^= (v >> shift) & 0xFFu;
      h_ *= 0x100000001B3ull;
    }
  }
  uint64_t h_ = 0xCBF29CE484222325ull;
};

class GoldenTable {
 public:
  explicit GoldenTable(const std::string& file) : file_(file) {
    const char* print = std::getenv("PHOTOFX_PRINT_GOLDENS");
    printing_ = print != nullptr && *print != '\0' && *print != '0';
    std::ifstream f(std::string(PHOTOFX_TEST_DATA_DIR) + "/" + file);
    std::string line;
    while (std::getline(f, line)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t space = line.find(' ');
      lines_[line.substr(space + 1)] = std::stoull(line.substr(0, space), nullptr, 16);
    }
  }

  bool printing() const { return printing_; }

  void check(const std::string& key, uint64_t digest) {
    checked_.insert(key);
    if (printing_) {
      std::printf("%016llx %s\n", static_cast<unsigned long long>(digest), key.c_str());
      return;
    }
    const auto it = lines_.find(key);
    if (it == lines_.end()) {
      ADD_FAILURE() << "no line for " << key << " in tests/data/" << file_;
    } else {
      EXPECT_EQ(digest, it->second) << "digest of " << key;
    }
  }

  // Every line whose key starts with `prefix` belongs to something checked.
  void expect_all_checked(const std::string& prefix) const {
    if (printing_) return;
    EXPECT_FALSE(lines_.empty()) << "missing tests/data/" << file_;
    for (const auto& [key, digest] : lines_) {
      if (key.compare(0, prefix.size(), prefix) != 0) continue;
      EXPECT_TRUE(checked_.count(key) != 0) << "line of nothing checked: " << key;
    }
  }

 private:
  std::string file_;
  bool printing_ = false;
  std::map<std::string, uint64_t> lines_;
  std::set<std::string> checked_;
};

}  // namespace pfx::test
