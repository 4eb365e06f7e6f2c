// A library that falls into the trap check_neon_confined.py guards against: an inline function
// emitted, auto-vectorised, by an object compiled for NEON, and plain code calling it because the
// linker kept that copy. The check must name it.
#include <cstddef>
#include <cstdint>

#ifdef PROBE_KERNEL
__attribute__((noinline)) inline void add_one(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(p[i] + 1);
}
namespace pfx::neon {
void kernel(uint8_t* p, size_t n) { add_one(p, n); }
}  // namespace pfx::neon
#else
void add_one(uint8_t* p, size_t n);  // the kernel object's copy
void plain(uint8_t* p, size_t n) { add_one(p, n); }
#endif
