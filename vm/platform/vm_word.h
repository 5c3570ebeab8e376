// The one checked conversion between host pointers and the VM's 32-bit words.
//
// The VM keeps 32-bit record layouts: every address stored in a VM word must lie
// below 2 GB. Such addresses come only from the low arena (low_arena.h) or from the
// main program's own code and static data (the program is linked non-PIE). Never
// convert the address of new/malloc/stack/container memory or of a shared library:
// toVmWord aborts on an address that does not fit. A Java int never carries an
// address: a host object that Java holds is named by a host handle (host_handles.h).
#pragma once

#include <cstdint>

namespace quor {

[[noreturn]] void vmWordOverflow(const void* address);

constexpr std::uintptr_t kVmWordAddressLimit = 0x80000000u;

inline std::uint32_t toVmWord(const void* address) {
  auto value = reinterpret_cast<std::uintptr_t>(address);
  if (value >= kVmWordAddressLimit) vmWordOverflow(address);
  return static_cast<std::uint32_t>(value);
}

template <typename T>
inline T* fromVmWord(std::uint32_t word) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(word));
}

}  // namespace quor
