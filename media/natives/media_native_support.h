// What the media natives share: handler references from Java ints, byte arrays pinned
// for the length of one call, and 64-bit microsecond results from two halves.
#pragma once

#include <cstdint>

#include "media/registry/media_registry.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_records.h"

namespace quor::media_natives {

inline const MediaHandler* HandlerParameter(std::uint32_t index) {
  std::int32_t reference = nativeIntParameter(index);
  return reference ? fromJavaInt<const MediaHandler>(reference) : nullptr;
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

// A function table the Java side holds as an int (0 for none).
template <typename T>
const T* TableParameter(std::uint32_t index) {
  std::int32_t reference = nativeIntParameter(index);
  return reference ? fromJavaInt<const T>(reference) : nullptr;
}

// The int by which the Java side holds a function table (0 for none).
inline std::int32_t TableReference(const void* table) { return table ? toJavaInt(table) : 0; }

// A typed control's nativeGetFuncID (handler): the table of that type, 0 for none.
inline void PushTypedTable(std::int32_t type) {
  pushIntResult(TableReference(FindTypedControl(HandlerParameter(0), type)));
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
