// Thread start (see thread_start.h).
#include "vm/execution/thread_start.h"

#include <cstring>

#include "vm/execution/class_init.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Instance word indexes into a java/lang/Thread object; they must agree with that class's field
// layout, where word 1 is the link that createVmThread sets.
constexpr std::uint32_t kThreadPriorityField = 0, kThreadNameField = 3;

// sp addresses the top word in use, so a push steps first and stores second.
void pushOperand(std::uint32_t word) { *++vmRegisters.sp = word; }

std::uint32_t customCallbackWord(CustomCodeCallback callback) {
  return toVmWord(reinterpret_cast<const void*>(callback));
}

// The bootstrap frame's callback: enters main once the main class is initialised.
void startMain(CustomCodeFrameRef* ref) {
  if (ref) return;  // an exception unwinds past: nothing to do here
  std::uint32_t* operand = vmRegisters.fp->operands();
  // Operand 0 is the callback word; initThreading pushed the class and then the arguments after
  // it, so the indexes here follow its push order.
  auto* mainClass = fromVmWord<ClassRecord>(operand[1]);
  std::uint32_t args = operand[2];
  MethodRecord* main = findStaticMethod(mainClass, wellKnownClasses()->mainNameType);
  if (!main) {
    vmLogAlert("Class does not contain 'main' function");
    terminateCurrentThread();
    return;
  }
  // Both operands are in locals by now, because main's frame is built from the bottom of the
  // stack, where the bootstrap frame lies.
  resetToThreadBottom(main->argumentWords);
  pushMethodFrame(main);
  vmRegisters.lp[0] = args;
  if (main->accessFlags & ACC_SYNCHRONIZED) {
    // A static synchronized method locks its class, so the class record itself serves as the
    // monitor object.
    vmRegisters.fp->syncObject = toVmWord(mainClass);
    enterMonitor(reinterpret_cast<JavaObject*>(mainClass));
  } else {
    vmRegisters.fp->syncObject = KILLTHREAD;
  }
}

// Above a synchronized run method: takes the receiver's monitor when the thread first runs.
void enterRunMonitor(CustomCodeFrameRef* ref) {
  if (ref) return;
  auto* receiver = fromVmWord<JavaObject>(vmRegisters.fp->operands()[1]);
  // The receiver is read before the pop discards its operand slot; after the pop, run's own frame
  // is on top when the monitor is entered.
  popMethodFrame();
  enterMonitor(receiver);
}

}  // namespace

VmThread* initThreading(ClassRecord* mainClass, JavaArray* args) {
  resetThreading();
  resetMonitorFreeList();
  TemporaryRootsScope scope;
  // The calls below allocate, so args and the Thread object are rooted by the address of the
  // local, not by value.
  pushTemporaryRoot(&args);
  JavaObject* javaThread = allocInstance(getClass("java/lang/Thread"));
  pushTemporaryRoot(&javaThread);
  // This is the Java-level Thread.NORM_PRIORITY; dispatching uses the separate priority that
  // createVmThread puts in the schedule word.
  javaThread->fields[kThreadPriorityField] = 5;
  const char* name = "Thread-0";
  javaThread->fields[kThreadNameField] = toVmWord(utf8ToCharArray(name, 8, nullptr, false));
  VmThread* thread = createVmThread(javaThread);
  setMainThread(thread);
  markThreadStarted(thread);
  // markThreadStarted left the state suspended. It is set directly because resumeThread would also
  // put the thread in the run queue, and this one becomes current.
  thread->state = THREAD_RUNNABLE;
  setCurrentThread(thread);
  vmRegisters.timeslice = static_cast<std::int32_t>(kDefaultTimeSlice);
  resetToThreadBottom(0);
  pushMethodFrame(runCustomCodeMethod());
  pushOperand(customCallbackWord(startMain));
  vmRegisters.fp->syncObject = KILLTHREAD;
  pushOperand(toVmWord(mainClass));
  pushOperand(args ? toVmWord(args) : 0);
  // Comes last, so that frames pushed for the static initialiser lie above a complete bootstrap
  // frame and startMain gets control after them.
  ensureClassInitialized(mainClass);
  return thread;
}

// Frames can only be built through vmRegisters, so the running thread's registers are saved, lent
// to the new thread and loaded back at the end. With no running thread there is nothing to
// restore.
void prepareThreadRun(VmThread* thread, MethodRecord* method, JavaObject* receiver) {
  VmThread* previous = currentThread();
  if (previous) saveThreadRegisters(previous);
  TemporaryRootsScope scope;
  pushTemporaryRoot(&receiver);
  setCurrentThread(thread);
  resetToThreadBottom(method->argumentWords);
  bool rewritable = !(method->accessFlags & (ACC_NATIVE | ACC_ABSTRACT | METHOD_PRECHECKED));
  if (rewritable && !isRomClass(method->clazz.get())) method->accessFlags |= METHOD_PRECHECKED;
  pushMethodFrame(method);
  if (method->accessFlags & ACC_SYNCHRONIZED) {
    vmRegisters.fp->syncObject = toVmWord(receiver);
    // The new thread is not running yet and cannot block on a contended lock, so the locking is
    // left to a frame on top of run's.
    pushMethodFrame(runCustomCodeMethod());
    pushOperand(customCallbackWord(enterRunMonitor));
    pushOperand(toVmWord(receiver));
  } else {
    vmRegisters.fp->syncObject = KILLTHREAD;
  }
  saveThreadRegisters(thread);
  setCurrentThread(previous);
  if (previous) loadThreadRegisters(previous);
}

void debugSuspendThread(VmThread* thread) {
  if (thread == currentThread()) {
    if (!(thread->state & THREAD_SUSPENDED)) {
      saveThreadRegisters(thread);
      vmRegisters.timeslice = 0;
    }
    // With no current thread, the next SwitchThread picks another one and does not queue this one
    // again.
    setCurrentThread(nullptr);
  } else if (!(thread->state & (THREAD_SUSPENDED | THREAD_DEAD))) {
    removeFromRunQueue(thread);
  }
  thread->state |= THREAD_DEBUG_SUSPENDED;
  ++thread->debugSuspendCount;
}

void debugResumeThread(VmThread* thread) {
  if (!(thread->state & THREAD_DEBUG_SUSPENDED)) return;
  std::uint32_t& count = thread->debugSuspendCount;
  if (count > 0) --count;
  if (count > 0) return;
  thread->state &= ~THREAD_DEBUG_SUSPENDED;
  if (!(thread->state & (THREAD_SUSPENDED | THREAD_NEW))) {
    // resumeThread accepts only suspended threads. A runnable thread under the debugger has state
    // 0x42; clearing 0x40 leaves 2, this makes it 6, and resumeThread then sets 2 and queues it.
    thread->state |= THREAD_SUSPENDED;
    resumeThread(thread);
  }
}

void debugReleaseThread(VmThread* thread) {
  if (!(thread->state & THREAD_DEBUG_SUSPENDED)) return;
  // Collapses the nesting so that a single resume reaches zero: a count of 3 becomes 1, then 0.
  thread->debugSuspendCount = 1;
  debugResumeThread(thread);
}

}  // namespace quor
