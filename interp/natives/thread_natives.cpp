// Thread natives: the current thread, yielding, starting, liveness, sleeping,
// interrupts and priorities.
#include <cstdint>

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/rom/name_table.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/rom_image.h"
#include "vm/execution/thread_start.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"

using namespace quor;

namespace {

constexpr std::uint32_t kThreadPriorityField = 0, kThreadRecordField = 1;  // priority, threadQ
constexpr std::int32_t kMinPriority = 1, kMaxPriority = 10;

VmThread* vmThreadOf(JavaObject* javaThread) { return fromVmWord<VmThread>(javaThread->fields[kThreadRecordField]); }

VmThread* getOrCreateVmThread(JavaObject* javaThread) {
  VmThread* thread = vmThreadOf(javaThread);
  return thread ? thread : createVmThread(javaThread);
}

// Raises the InterruptedException an interrupt left for the current thread.
void throwPendingInterrupt() {
  setInterruptedPending();
  VmThread* self = currentThread();
  const char* pending = self->pendingClass();
  self->setPending(nullptr, nullptr);
  throwByClassName(pending);
}

}  // namespace

extern "C" void Java_java_lang_Thread_currentThread() {
  pushObjectResult(fromVmWord<JavaObject>(currentThread()->javaThread));
}

extern "C" void Java_java_lang_Thread_yield() {
  requestYield();
  vmRegisters.timeslice = 0;
}

extern "C" void Java_java_lang_Thread_start0() {
  JavaObject* self = nativeObjectParameter(0);
  // The thread record and its stack are allocated while self is held.
  TemporaryRootsScope scope;
  pushTemporaryRoot(&self);
  // A priority set before start made the record already; only a second start is refused.
  VmThread* existing = vmThreadOf(self);
  if (existing && existing->state != THREAD_NEW) throwByClassName("java/lang/IllegalThreadStateException");
  ClassRecord* threadClass = fromVmWord<ClassRecord>(wellKnownClasses()->thread);
  MethodRecord* declared = lookupMethodByKey(threadClass, wellKnownClasses()->runNameType, threadClass);
  MethodRecord* run = declared ? lookupOverridingMethod(self->clazz.get(), declared) : nullptr;
  if (!run) throwByClassName("java/lang/IllegalThreadStateException");
  VmThread* thread = existing ? existing : createVmThread(self);
  prepareThreadRun(thread, run, self);
  // The run method's receiver: local 0 of the bottom frame, the first word of the first chunk.
  chunkData(fromVmWord<std::uint32_t>(thread->firstChunk))[0] = toVmWord(self);
  markThreadStarted(thread);
  resumeThread(thread);
}

extern "C" void Java_java_lang_Thread_isAlive() {
  auto* thread = fromVmWord<VmThread>(nativeObjectParameter(0)->fields[kThreadRecordField]);
  pushIntResult(thread && isVmThreadAlive(thread) ? 1 : 0);
}

namespace {

void wakeSleeper(VmThread* thread) { resumeThread(thread); }

}  // namespace

extern "C" void Java_java_lang_Thread_sleep0() {
  std::int64_t millis = nativeLongParameter(0);
  if (millis < 0) throwByClassName("java/lang/IllegalArgumentException");
  VmThread* thread = currentThread();
  if (thread->interrupted) throwPendingInterrupt();
  if (millis == 0) {
    vmRegisters.timeslice = 0;
    return;
  }
  addThreadTimer(thread, millis, wakeSleeper);
  suspendCurrentThread();
}

extern "C" void Java_java_lang_Thread_activeCount() { pushIntResult(static_cast<std::int32_t>(countRunnableThreads())); }

extern "C" void Java_java_lang_Thread_interrupt0() {
  VmThread* thread = vmThreadOf(nativeObjectParameter(0));
  // An unstarted or ended thread has nothing to interrupt.
  if (!thread || thread->state == THREAD_NEW || thread->state == THREAD_DEAD) return;
  interruptThread(thread);
}

extern "C" void Java_java_lang_Thread_setPriority0() {
  JavaObject* self = nativeObjectParameter(0);
  std::int32_t priority = nativeIntParameter(1);
  if (priority < kMinPriority) priority = kMinPriority;
  if (priority > kMaxPriority) priority = kMaxPriority;
  self->fields[kThreadPriorityField] = static_cast<std::uint32_t>(priority);
  VmThread* thread = getOrCreateVmThread(self);
  thread->timeSlice = kDefaultTimeSlice * static_cast<std::uint32_t>(priority);
}
