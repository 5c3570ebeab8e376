// The host handles that natives take from Java ints (vm/platform/host_handles.h): the one
// check a native makes, once, before it uses the object. A refusal throws
// IllegalArgumentException "not a live " and the kind's name, so a forged, stale or
// wrong-kind int never reaches the object it claims to name.
#pragma once

#include <cstdint>

#include "vm/platform/host_handles.h"

namespace quor {

// The object that the handle names, refusing 0 too.
void* nativeLiveHandle(const HostHandleKind& kind, std::int32_t handle);

// The object that the running native's int parameter names; null for 0, which means none.
void* nativeHandleParameter(const HostHandleKind& kind, std::uint32_t index);

// The same where the native needs an object: 0 is refused too.
void* nativeLiveHandleParameter(const HostHandleKind& kind, std::uint32_t index);

}  // namespace quor
