// The check of host handles at the native boundary (see handle_parameters.h).
#include "vm/native/handle_parameters.h"

#include <cstdio>

#include "vm/execution/exceptions.h"
#include "vm/native/native_invoke.h"

namespace quor {

namespace {

[[noreturn]] void refuse(const HostHandleKind& kind) {
  // A kind name too long for these 96 bytes is cut short by snprintf, which still ends the message
  // with a NUL.
  char message[96];
  std::snprintf(message, sizeof message, "not a live %s", kind.name);
  throwWithMessage("java/lang/IllegalArgumentException", message);
}

}  // namespace

void* nativeLiveHandle(const HostHandleKind& kind, std::int32_t handle) {
  // refuse does not return, so a caller that gets a pointer back from here has no null case to
  // handle.
  if (void* object = hostHandleObject(kind, handle)) return object;
  refuse(kind);
}

void* nativeHandleParameter(const HostHandleKind& kind, std::uint32_t index) {
  std::int32_t handle = nativeIntParameter(index);
  // 0 has to be sorted out before the check, because nativeLiveHandle throws for it.
  return handle == 0 ? nullptr : nativeLiveHandle(kind, handle);
}

void* nativeLiveHandleParameter(const HostHandleKind& kind, std::uint32_t index) {
  return nativeLiveHandle(kind, nativeIntParameter(index));
}

}  // namespace quor
