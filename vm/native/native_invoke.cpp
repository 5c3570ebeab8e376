// Native method invocation (see native_invoke.h).
#include "vm/native/native_invoke.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/rom/name_table.h"
#include "vm/native/native_arguments.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// One activation of invokeNativeMethod, on the C++ stack. The parameter base is a
// derived root for the length of the call, so a collection that moves the thread's
// stack chunk moves it too.
struct NativeCall {
  MethodRecord* method;
  std::uint32_t* base;  // parameter 0
  VmThread* thread;
  NativeCall* outer;
  std::uint32_t dispatched;  // a throwable handed over by nativeThrow and friends
  std::uint32_t resultWords[2];
  std::uint32_t resultCount;
  bool inNative;
  bool ownsStack;
  bool isStatic;
};

VM_BSS NativeCall* activeCall;
// Parameter 0 of a cleanup callback run by the collector (no native method runs then).
VM_BSS std::uint32_t* cleanupSlot;

// Copies of the pending exception's texts: a native may hand in a stack buffer, and
// the texts are read only after it has returned.
struct PendingTexts {
  char className[256];
  char message[kVmMessageBufferSize];
};
VM_BSS PendingTexts pendingTexts;

bool isStaticMethod(const MethodRecord* m) { return m->accessFlags & ACC_STATIC; }

// First argument word: the receiver of an instance native, else the first argument.
std::uint32_t* firstArgument(const NativeCall* call) { return call->base + (call->isStatic ? 1 : 0); }

std::uint32_t* baseFromSp(const MethodRecord* m, std::uint32_t* sp) {
  return sp - m->argumentWords + (isStaticMethod(m) ? 0 : 1);
}

// The stack chunk that holds the operand stack of the current frame, or null when the
// stack is not a heap block (no thread).
std::uint32_t* currentChunk() {
  if (vmRegisters.fp) return fromVmWord<std::uint32_t>(vmRegisters.fp->chunk);
  VmThread* thread = currentThread();
  return thread && thread->firstChunk ? fromVmWord<std::uint32_t>(thread->firstChunk) : nullptr;
}

[[noreturn]] void raisePendingNativeException(NativeCall* call) {
  VmThread* thread = currentThread();
  const char* className = thread->pendingClass();
  const char* message = thread->pendingMessage();
  thread->setPending(nullptr, nullptr);
  // The caller must not see stale words where the result would have been.
  std::uint32_t* first = firstArgument(call);
  for (int i = 0; i < 2; ++i) {
    if (first + i <= vmRegisters.sp) first[i] = 0;
  }
  if (message) throwWithMessage(className, message);
  throwByClassName(className);
}

// Takes the throwable handed over during the call, if any.
std::uint32_t takeDispatched(NativeCall* call) {
  std::uint32_t thrown = call->dispatched;
  call->dispatched = 0;
  return thrown;
}

}  // namespace

void failNativeNotFound(MethodRecord* method) {
  // The arguments are the caller's no more: the run ends here.
  vmRegisters.sp -= method->argumentWords;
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
  // A native called from inside another native (VM code, tests) gets a pin table of
  // its own; the outer one is back when it returns.
  NativePinTable outerPins;
  bool nested = activeCall != nullptr;
  if (nested) outerPins = omNativeIF_pinTable();
  omNativeIF_resetPinTable();

  NativeCall call{};
  call.method = method;
  call.isStatic = isStaticMethod(method);
  call.base = baseFromSp(method, vmRegisters.sp);
  call.thread = currentThread();
  call.outer = activeCall;
  call.inNative = true;

  std::uint32_t rootMark = temporaryRootsCount();
  if (std::uint32_t* chunk = currentChunk()) pushTemporaryRootTriple(reinterpret_cast<void**>(&call.base), chunk);
  pushTemporaryRootWord(&call.dispatched);
  activeCall = &call;

  // Whatever way the native leaves, its pins and buffers go and the call record with them.
  struct Epilogue {
    NativeCall* call;
    std::uint32_t rootMark;
    bool nested;
    NativePinTable* outerPins;
    ~Epilogue() {
      omNativeIF_releasePinTable();
      if (nested) omNativeIF_pinTable() = *outerPins;
      activeCall = call->outer;
      setTemporaryRootsCount(rootMark);
    }
  } epilogue{&call, rootMark, nested, &outerPins};

  omNativeIF_setArgumentCount(method->argumentWords - (call.isStatic ? 0 : 1));
  std::uint32_t* entrySp = vmRegisters.sp;
  FrameHeader* callerFrame = vmRegisters.fp;
  reinterpret_cast<NativeFunction>(static_cast<std::uintptr_t>(method->code))();

  if (std::uint32_t thrown = takeDispatched(&call)) {
    call.inNative = false;
    throwThrowable(thrown);
  }
  if (!call.inNative) return;  // the native ran the epilogue itself and left the stack as it wants

  std::uint32_t* first = firstArgument(&call);
  VmThread* now = currentThread();
  if (now == call.thread && vmRegisters.fp != callerFrame) {
    // The native pushed frames (a constructor, class initialisers): its result stays in
    // place below them; they run next and restore the caller's stack when they return.
    for (std::uint32_t i = 0; i < call.resultCount; ++i) first[i] = call.resultWords[i];
    call.inNative = false;
    return;
  }
  if (now != call.thread) {
    // The native suspended its thread: the registers it saved still count the arguments.
    if (call.thread) {
      for (std::uint32_t i = 0; i < call.resultCount; ++i) first[i] = call.resultWords[i];
      call.thread->savedSp = toVmWord(first - 1 + call.resultCount);
    }
    call.inNative = false;
    return;
  }
  if (now && now->pendingClass()) {
    // The exception replaces any result: the argument words are cleared where they lie.
    finishNativeCall();
  }
  if (call.ownsStack || vmRegisters.sp != entrySp) {
    for (std::uint32_t i = 0; i < call.resultCount; ++i) *++vmRegisters.sp = call.resultWords[i];
  } else {
    for (std::uint32_t i = 0; i < call.resultCount; ++i) first[i] = call.resultWords[i];
    vmRegisters.sp = first - 1 + call.resultCount;
  }
  finishNativeCall();
}

void finishNativeCall() {
  NativeCall* call = activeCall;
  if (call) call->inNative = false;
  VmThread* thread = currentThread();
  if (!thread || !thread->pendingClass()) return;
  // Only the caller's own exception: another thread's pending one is thrown when it
  // is switched to.
  if (call && thread == call->thread) raisePendingNativeException(call);
}

void enterNativeFrame() {
  NativeCall* call = activeCall;
  if (!call) return;
  call->base = baseFromSp(call->method, vmRegisters.sp);
  call->inNative = true;
}

bool nativeCallActive() { return activeCall && activeCall->inNative; }
MethodRecord* currentNativeMethod() { return activeCall ? activeCall->method : nullptr; }
bool currentNativeIsStatic() { return activeCall && activeCall->isStatic; }
std::uint32_t* nativeParameterBase() { return activeCall ? activeCall->base : cleanupSlot; }
void setNativeCleanupSlot(std::uint32_t* slot) { cleanupSlot = slot; }
std::uint32_t nativeDeclaredArgumentWords() {
  return activeCall ? activeCall->method->argumentWords - (activeCall->isStatic ? 0 : 1) : 0;
}

void setPendingNativeException(const char* className, const char* message) {
  VmThread* thread = currentThread();
  if (!thread || !className) return;
  std::snprintf(pendingTexts.className, sizeof pendingTexts.className, "%s", className);
  if (message) std::snprintf(pendingTexts.message, sizeof pendingTexts.message, "%s", message);
  thread->setPending(pendingTexts.className, message ? pendingTexts.message : nullptr);
}

void dispatchFromNative(std::uint32_t throwable) {
  if (!throwable) return;
  if (!activeCall) throwThrowable(throwable);
  if (!activeCall->dispatched) activeCall->dispatched = throwable;
}

void nativeTakesOperandStack() {
  if (activeCall) activeCall->ownsStack = true;
}

namespace {

// The running call; a native body run outside invokeNativeMethod ends the run instead of
// reading a stale stack.
NativeCall* runningCall() {
  if (!activeCall) vmInternalError("native arguments or result outside a native call");
  return activeCall;
}

}  // namespace

std::uint32_t* checkedArgumentWords(std::int64_t first, std::uint32_t count, const char* reader, std::int32_t asked) {
  NativeCall* call = activeCall;
  if (!call) {
    // A cleanup callback: parameter 0 is the object being reclaimed, nothing else.
    if (!cleanupSlot) vmInternalError("native arguments or result outside a native call");
    if (first != 0 || count != 1) vmFatalErrorf("%s: parameter %d of a cleanup callback\n", reader, asked);
    return cleanupSlot;
  }
  std::uint32_t words = call->method->argumentWords;
  if (first < 0 || first + count > words) {
    char className[256];
    std::uint32_t length = 0;
    const char* name = keyToName(call->method->nameKey(), &length);
    vmFatalErrorf("%s: parameter %d lies outside the %u argument words of native %s::%.*s\n", reader, asked, words,
                  getClassNameBuffer(call->method->clazz.get(), className, sizeof className),
                  static_cast<int>(length), name ? name : "?");
  }
  return firstArgument(call) + first;
}

std::uint32_t nativeParameter(std::uint32_t index) {
  runningCall();
  return *checkedArgumentWords(index, 1, "nativeParameter", static_cast<std::int32_t>(index));
}
std::int32_t nativeIntParameter(std::uint32_t index) { return static_cast<std::int32_t>(nativeParameter(index)); }
std::int64_t nativeLongParameter(std::uint32_t index) {
  runningCall();
  const std::uint32_t* words = checkedArgumentWords(index, 2, "nativeLongParameter", static_cast<std::int32_t>(index));
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(words[1]) << 32) | words[0]);
}
JavaObject* nativeObjectParameter(std::uint32_t index) { return fromVmWord<JavaObject>(nativeParameter(index)); }

void pushIntResult(std::int32_t value) {
  NativeCall* call = runningCall();
  call->resultWords[0] = static_cast<std::uint32_t>(value);
  call->resultCount = 1;
}
void pushLongResult(std::int64_t value) {
  pushLongResult(static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32));
}
void pushLongResult(std::uint32_t low, std::uint32_t high) {
  NativeCall* call = runningCall();
  call->resultWords[0] = low;
  call->resultWords[1] = high;
  call->resultCount = 2;
}
void pushObjectResult(const void* object) {
  NativeCall* call = runningCall();
  call->resultWords[0] = object ? toVmWord(object) : 0;
  call->resultCount = 1;
}

double popDoubleArgument() {
  nativeTakesOperandStack();
  std::uint64_t bits = (static_cast<std::uint64_t>(vmRegisters.sp[0]) << 32) | vmRegisters.sp[-1];
  vmRegisters.sp -= 2;
  return std::bit_cast<double>(bits);
}

NativeFunction lookupExtraNative(ClassRecord* clazz, const char* methodName) {
  getClassNameBuffer(clazz, vmMessageBuffer, sizeof vmMessageBuffer);
  return omNativeIF_lookupNative(vmMessageBuffer, methodName);
}

}  // namespace quor
