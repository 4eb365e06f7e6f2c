// Pixel storage for the hosts' pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace fxcat {

namespace detail {
// Memory for a large picture in huge pages where the system offers them (see pixels.cpp).
void* allocate_pixels(size_t bytes);
void free_pixels(void* p, size_t bytes) noexcept;
}  // namespace detail

// Pixel storage that is not zeroed when it grows: every buffer a host allocates for an image is
// about to be overwritten by a decoder or an effect, and zeroing a large photograph first costs
// as much as a simple effect. Large buffers come in huge pages, which spares the first touch of
// a photograph tens of thousands of page faults.
template <class T>
struct NoInit : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = NoInit<U>;
  };
  NoInit() = default;
  template <class U>
  NoInit(const NoInit<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(detail::allocate_pixels(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { detail::free_pixels(p, n * sizeof(T)); }
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
using Pixels = std::vector<uint32_t, NoInit<uint32_t>>;

}  // namespace fxcat
