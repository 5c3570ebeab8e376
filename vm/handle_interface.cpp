// Handle-style native interface (see handle_interface.h).
#include "vm/handle_interface.h"

#include <cstring>

#include "vm/temporary_roots.h"

namespace quor {

std::uint32_t omHandleIF_getHandleMark() { return temporaryRootsCount(); }

// Drops the roots declared since the mark was taken, so nested scopes must release in reverse
// order.
void omHandleIF_releaseHandles(std::uint32_t mark) { setTemporaryRootsCount(mark); }

void omHandleIF_declareHandle(OmHandle handle) {
  *handle = nullptr;
  // The variable is already null here, so a collection never meets an uninitialised address.
  pushTemporaryRootVariable(handle);
}

std::int32_t omHandleIF_getVersion() { return kHandleInterfaceVersion; }

void omHandleIF_getObjectClass(OmHandle object, OmHandle out) {
  auto* o = static_cast<JavaObject*>(*object);
  *out = o ? o->clazz.get() : nullptr;
}

std::int32_t omHandleIF_getStringLength(OmHandle string) {
  auto* s = static_cast<JavaString*>(*string);
  return s ? s->count : -1;
}

void omHandleIF_getStringRegion(OmHandle string, std::int32_t start, std::int32_t n, std::uint16_t* destination) {
  auto* s = static_cast<JavaString*>(*string);
  // The sum is taken in 64 bits: a start of 2147483647 with n = 1 would wrap in 32 and pass the
  // test.
  if (!s || start < 0 || n < 1 || static_cast<std::int64_t>(start) + n > s->count) return;
  // The String's text begins at offset within its char array; each unit takes two bytes.
  std::memcpy(destination, s->value->chars() + s->offset + start, static_cast<std::size_t>(n) * 2);
}

std::int32_t omHandleIF_getArrayLength(OmHandle array) {
  auto* a = static_cast<JavaArray*>(*array);
  return a ? static_cast<std::int32_t>(a->length) : -1;
}

}  // namespace quor
