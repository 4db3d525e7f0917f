#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace plenvu {

// Leaves new elements uninitialised instead of zeroing them, so that a
// full-size bitmap or plane its writer fills anyway is not first cleared by
// one thread. Plain pixel structs are left alone even where their members
// have default values: their storage holds them as it is.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    if constexpr (!(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>))
      ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

}  // namespace plenvu
