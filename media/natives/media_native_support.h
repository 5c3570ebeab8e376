// What the media natives share: handlers and function tables as the ints Java holds,
// byte arrays pinned for the length of one call, and 64-bit microsecond results from two
// halves.
//
// Java holds a handler and each function table as a host handle: a handler as the kind
// kMediaHandler, a table as the kind of its own struct, so that no table is ever called as
// another. A native checks its handle parameter once, through the helpers below: 0 means
// none where the native answers for none (HandlerParameter, TableParameter), and is
// refused where it needs one (LiveHandler, LiveTable); a forged or stale int always throws
// IllegalArgumentException.
#pragma once

#include <cstdint>

#include "media/registry/media_registry.h"
#include "vm/memory/pinning.h"
#include "vm/native/handle_parameters.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/host_handles.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_records.h"

namespace quor::media_natives {

inline const HostHandleKind kMediaHandler{"media handler"};

// The kind of the function tables of type T.
template <typename T>
const HostHandleKind& TableKind() {
  static const HostHandleKind kind{"media function table"};
  return kind;
}

// The int by which Java holds a handler (0 for none).
inline std::int32_t HandlerReference(const MediaHandler* handler) { return hostHandleFor(kMediaHandler, handler); }

// The handler that an int parameter names; null for 0.
inline const MediaHandler* HandlerParameter(std::uint32_t index) {
  return static_cast<const MediaHandler*>(nativeHandleParameter(kMediaHandler, index));
}

// The handler of a native that needs one.
inline const MediaHandler* LiveHandler(std::uint32_t index) {
  return static_cast<const MediaHandler*>(nativeLiveHandleParameter(kMediaHandler, index));
}

// The bytes of a pinned byte array for the length of one call (none for null).
class PinnedBytes {
 public:
  explicit PinnedBytes(std::uint32_t word) : array_(fromVmWord<JavaArray>(word)) {
    if (array_ && objectLock(array_) != 0) array_ = nullptr;
  }
  ~PinnedBytes() {
    if (array_) objectUnlock(array_);
  }
  PinnedBytes(const PinnedBytes&) = delete;
  PinnedBytes& operator=(const PinnedBytes&) = delete;
  const std::uint8_t* data() const { return array_ ? reinterpret_cast<const std::uint8_t*>(getByteArrayData(array_)) : nullptr; }
  std::int32_t length() const { return array_ ? getByteArrayLength(array_) : 0; }

 private:
  JavaArray* array_;
};

// The function table of the list's control of that type, NULL when it lists none.
inline const void* FindTypedControl(const MediaTypedControlList* list, std::int32_t type) {
  if (!list || !list->controls) return nullptr;
  for (std::int32_t i = 0; i < list->count; ++i)
    if (list->controls[i].type == type) return list->controls[i].functions;
  return nullptr;
}

// The function table of a handler's typed control, NULL when it lists none of that type.
inline const void* FindTypedControl(const MediaHandler* h, std::int32_t type) {
  return h && h->extension ? FindTypedControl(h->extension->typed, type) : nullptr;
}

// The function table of type T that an int parameter names; null for 0.
template <typename T>
const T* TableParameter(std::uint32_t index) {
  return static_cast<const T*>(nativeHandleParameter(TableKind<T>(), index));
}

// The function table of a native that needs one.
template <typename T>
const T* LiveTable(std::uint32_t index) {
  return static_cast<const T*>(nativeLiveHandleParameter(TableKind<T>(), index));
}

// The int by which Java holds a function table of type T (0 for none).
template <typename T>
std::int32_t TableReference(const void* table) {
  return hostHandleFor(TableKind<T>(), table);
}

// A typed control's nativeGetFuncID (handler): its table of type T, 0 for none.
template <typename T>
void PushTypedTable(std::int32_t type) {
  pushIntResult(TableReference<T>(FindTypedControl(HandlerParameter(0), type)));
}

// A new int[] of the values as the result (nothing pushed when it threw).
inline void PushIntArray(const std::int32_t* values, std::int32_t count) {
  if (JavaArray* array = nativeNewIntArray(values, count)) pushObjectResult(array);
}

inline void PushMicros(std::int32_t result, std::int32_t high, std::int32_t low) {
  if (result < 0) return pushLongResult(-1);
  pushLongResult(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
}

}  // namespace quor::media_natives
