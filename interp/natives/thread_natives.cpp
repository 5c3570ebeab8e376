// Thread natives: the current thread, yielding, starting and liveness.
#include <cstdint>

#include "vm/class_lookup.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/name_table.h"
#include "vm/native_invoke.h"
#include "vm/rom_image.h"
#include "vm/thread_start.h"
#include "vm/threads.h"

using namespace quor;

namespace {

constexpr std::uint32_t kThreadRecordField = 1;  // threadQ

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
  if (self->fields[kThreadRecordField]) throwByClassName("java/lang/IllegalThreadStateException");
  ClassRecord* threadClass = fromVmWord<ClassRecord>(wellKnownClasses()->thread);
  MethodRecord* declared = lookupMethodByKey(threadClass, wellKnownClasses()->runNameType, threadClass);
  MethodRecord* run = declared ? lookupOverridingMethod(self->clazz.get(), declared) : nullptr;
  if (!run) throwByClassName("java/lang/IllegalThreadStateException");
  VmThread* thread = createVmThread(self);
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
  VmThread* thread = currentThread();
  addThreadTimer(thread, nativeLongParameter(0), wakeSleeper);
  suspendCurrentThread();
}
