// The memory of a com/quor/opgl/Buffer as the Java object holds it in _nativeBuffer: an
// opaque host handle (vm/platform/host_handles.h) of this kind that names the heap buffer
// until the buffer gives it back, so that a stale or forged int names no memory.
#pragma once

#include <cstdint>

#include "vm/platform/host_handles.h"

inline const quor::HostHandleKind kGlBufferMemoryKind{"buffer memory", true};  // in the VM heap

// The memory a handle names; null for 0 and anything but a live handle of the kind.
inline std::uint8_t* glBufferMemory(std::int32_t handle) {
  return quor::hostHandleAs<std::uint8_t>(kGlBufferMemoryKind, handle);
}
