// Native method invocation (see native_invoke.h).
#include "vm/native_invoke.h"

#include <cstdio>

#include "vm/frames.h"
#include "vm/name_table.h"
#include "vm/threads.h"
#include "vm/vm_fatal.h"

namespace quor {

namespace {

// Native-width: the base lies on a thread stack chunk, but only the running native uses it.
std::uint32_t* parameterBase = nullptr;
std::uint32_t resultWords[2];
std::uint32_t resultCount = 0;

}  // namespace

void failNativeNotFound(MethodRecord* method) {
  char className[256];
  std::uint32_t length = 0;
  const char* name = keyToName(method->nameKey(), &length);
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "Native method '%s::%.*s' not found",
                getClassNameBuffer(method->clazz.get(), className, sizeof className), static_cast<int>(length),
                name ? name : "?");
  vmFatalError(vmMessageBuffer);
}

void invokeNativeMethod(MethodRecord* method) {
  if (!(method->accessFlags & METHOD_NATIVE_BOUND) || !method->code) failNativeNotFound(method);
  std::uint32_t* savedBase = parameterBase;
  std::uint32_t* base = vmRegisters.sp - method->argumentWords + 1;
  parameterBase = base;
  resultCount = 0;
  struct Restore {
    std::uint32_t* saved;
    ~Restore() { parameterBase = saved; }
  } restore{savedBase};
  VmThread* caller = currentThread();
  FrameHeader* callerFrame = vmRegisters.fp;
  reinterpret_cast<NativeFunction>(static_cast<std::uintptr_t>(method->code))();
  for (std::uint32_t i = 0; i < resultCount; ++i) base[i] = resultWords[i];
  // A native that pushed frames (a constructor, class initialisers) left its result in
  // place below them; they run next and restore the caller's stack when they return.
  if (vmRegisters.fp != callerFrame && currentThread() == caller) return;
  if (currentThread() != caller) {
    // The native suspended its thread: the registers it saved still count the arguments.
    if (caller) caller->savedSp = toVmWord(base - 1 + resultCount);
    return;
  }
  vmRegisters.sp = base - 1 + resultCount;
}

std::uint32_t nativeParameter(std::uint32_t index) { return parameterBase[index]; }
std::int32_t nativeIntParameter(std::uint32_t index) { return static_cast<std::int32_t>(parameterBase[index]); }
std::int64_t nativeLongParameter(std::uint32_t index) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(parameterBase[index + 1]) << 32) | parameterBase[index]);
}
JavaObject* nativeObjectParameter(std::uint32_t index) { return fromVmWord<JavaObject>(parameterBase[index]); }

void pushIntResult(std::int32_t value) {
  resultWords[0] = static_cast<std::uint32_t>(value);
  resultCount = 1;
}
void pushLongResult(std::int64_t value) {
  resultWords[0] = static_cast<std::uint32_t>(value);
  resultWords[1] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32);
  resultCount = 2;
}
void pushObjectResult(const void* object) {
  resultWords[0] = object ? toVmWord(object) : 0;
  resultCount = 1;
}

}  // namespace quor
