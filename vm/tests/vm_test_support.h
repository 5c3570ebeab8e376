// Shared helpers of the VM core tests: a fresh heap per test, captured ALERT lines,
// and the data-section reset a VM restart performs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vm/memory/heap.h"
#include "vm/memory/heap_area.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor::test {

inline std::string& capturedAlerts() {
  static std::string alerts;
  return alerts;
}

inline void captureAlert(const char* line) { capturedAlerts() += line; }

// The pristine copy of "vmdata" is taken on the first query, before any test runs.
inline bool takePristineCopy() {
  std::int32_t count = 0;
  return RkSectionGetInfoR2(&count) != nullptr;
}
[[maybe_unused]] static const bool pristineTaken = takePristineCopy();

// What the host does before every VM run.
inline void resetVmDataSections() { omVm_resetDataSections(); }

inline void startFreshHeap(std::uint32_t bytes) {
  setHeapAreaProvider(nullptr);
  setRequestedHeapSize(bytes);
  initHeap();
}

}  // namespace quor::test

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/execution/threads.h"

namespace quor::test {

// A started VM without an interpreter: fresh sections and heap, ROM statics, the
// preallocated OutOfMemoryError and one running thread with an empty stack.
inline VmThread* startVmWithOneThread() {
  resetVmDataSections();
  startFreshHeap(512 * 1024);
  resetRomStatics();
  resetThreading();
  resetMonitorFreeList();
  resetIdentityHashSeed();
  vmPreallocatedOutOfMemoryError = toVmWord(allocInstance(getClass("java/lang/OutOfMemoryError")));
  VmThread* thread = createVmThread(allocInstance(getClass("java/lang/Thread")));
  markThreadStarted(thread);
  thread->state = THREAD_RUNNABLE;
  setCurrentThread(thread);
  resetToThreadBottom(0);
  return thread;
}

// Another started thread, suspended (not on the run queue).
inline VmThread* newSuspendedThread() {
  VmThread* thread = createVmThread(allocInstance(getClass("java/lang/Thread")));
  markThreadStarted(thread);
  return thread;
}

// A method of the given class with its own frame shape, in permanent space.
inline MethodRecord* fakeMethod(const char* className, std::uint16_t locals, std::uint16_t args, std::uint16_t stack,
                                std::uint32_t codeBytes = 16) {
  auto* m = reinterpret_cast<MethodRecord*>(allocPermanent(sizeof(MethodRecord) / 4));
  m->frameSize = locals;
  m->argumentWords = args;
  m->maxStack = stack;
  m->codeLength = static_cast<std::uint16_t>(codeBytes);
  m->code = toVmWord(allocPermanent((codeBytes + 3) / 4));
  m->clazz.set(getClass(className));
  m->nameTypeKey = nameAndTypeKeyOf("fake", "()V");
  return m;
}

inline ClassRecord* romClass(const char* name) { return getClass(name); }

inline std::string classNameOf(std::uint32_t object) {
  char name[128];
  return getClassNameBuffer(fromVmWord<JavaObject>(object)->clazz.get(), name, sizeof name);
}

}  // namespace quor::test
