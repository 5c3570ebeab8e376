// Containers and objects over the host's memory hooks. Allocation failure throws
// std::bad_alloc inside the engine; every entry point that may allocate turns it into
// M3G_OUT_OF_MEMORY before returning to the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "m3g/m3g_engine.h"

namespace m3g {

// Memory tags: only names of the owner's kind for the host.
constexpr std::int32_t kTagContainer = 300;

inline void* hostAllocOrThrow(std::int32_t tag, std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
  void* block = m3gHostAlloc(tag, static_cast<std::int32_t>(size));
  if (!block) throw std::bad_alloc();
  return block;
}

template <class T>
struct HostAllocator {
  using value_type = T;
  HostAllocator() = default;
  template <class U>
  HostAllocator(const HostAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::int32_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(hostAllocOrThrow(kTagContainer, n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) { m3gHostFree(p); }
  template <class U>
  bool operator==(const HostAllocator<U>&) const {
    return true;
  }
};

template <class T>
using HVec = std::vector<T, HostAllocator<T>>;

// Runs an engine operation, answering M3G_OUT_OF_MEMORY when the host ran out.
template <class F>
std::int32_t guarded(F&& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return M3G_OUT_OF_MEMORY;
  }
}

inline void setError(std::int32_t* out, std::int32_t code) {
  if (out) *out = code;
}

}  // namespace m3g
