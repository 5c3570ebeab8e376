// Class initialisation (see class_init.h).
#include "vm/execution/class_init.h"
#include "vm/classfile/class_restriction.h"
#include "vm/classfile/verifier.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "vm/execution/class_lookup.h"
#include "vm/execution/frames.h"
#include "vm/memory/heap.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Runs class initialisation without nesting native calls: ensureClassInitialized pushes a frame
// whose three operands hold the step function, the class and a state number, and runClassInitSteps
// does one stretch of work each time the frame is run. Before anything that can block or push
// another frame, it stores the state in which to go on and returns. The monitor of the class
// guards the claim in initThread, and waiting threads are woken once the status is final. An
// exception that unwinds into the frame goes to classInitFailed, which finds the throwable in the
// operand that held the function.
enum InitOperand { OPERAND_FUNCTION = 0, OPERAND_CLASS = 1, OPERAND_STATE = 2 };

JavaObject* classObject(ClassRecord* clazz) { return reinterpret_cast<JavaObject*>(clazz); }
// With the two tag bits clear, the word is 0 or a bare identity hash, so no lock state is stored
// in it.
bool neverLocked(ClassRecord* clazz) { return (clazz->monitor & 3) == 0; }
std::uint32_t clinitKey() { return wellKnownClasses()->clinitNameType; }

void leaveMonitor(ClassRecord* clazz) { exitMonitor(classObject(clazz), nullptr); }

// Status and initThread are final before the notify, so a thread woken in state 2 sees a ready
// class and leaves. The frame is popped last.
void finish(ClassRecord* clazz, bool holdsMonitor) {
  clazz->initThread = 0;
  clazz->status = CLASS_READY;
  if (holdsMonitor) {
    notifyMonitor(classObject(clazz), true);
    leaveMonitor(clazz);
  }
  popMethodFrame();
}

}  // namespace

void ensureClassInitialized(ClassRecord* clazz) {
  // A class this thread is initialising passed the check when its initialisation began;
  // every static call of its own initialiser comes back here, and need not pay it again.
  bool initialisingHere = clazz->initThread && clazz->initThread == toVmWord(currentThread());
  if (!initialisingHere) checkRestrictedClass(clazz);
  if (clazz->status == CLASS_ERROR) throwByClassName("java/lang/NoClassDefFoundError");
  if (clazz->status == CLASS_READY) return;
  // Classes loaded from class files are verified once, before their first initialisation;
  // an application that passed the host's pre-check skips the method checks.
  if (clazz->status < CLASS_VERIFIED) verifyLoadedClass(clazz, getPrecheckSwitch() != 0);
  ClassRecord* super = clazz->superclass.get();
  // Shortcut without a frame: with no initialiser to run and no superclass left to prepare, the
  // class is ready at once.
  if ((!super || super->status == CLASS_READY) && !findStaticMethod(clazz, clinitKey())) {
    clazz->status = CLASS_READY;
    return;
  }
  if (initialisingHere) return;
  // Pushing the frame can throw. The class is then marked as failed before the throwable goes on,
  // so later uses report an error instead of trying again.
  std::uint32_t thrown = catchVmThrow([&] { pushMethodFrame(runCustomCodeMethod()); });
  if (thrown) {
    clazz->status = CLASS_ERROR;
    throwThrowable(thrown);
  }
  std::uint32_t* operand = vmRegisters.fp->operands();
  operand[OPERAND_FUNCTION] = toVmWord(reinterpret_cast<const void*>(&runClassInitSteps));
  operand[OPERAND_CLASS] = toVmWord(clazz);
  operand[OPERAND_STATE] = 1;
  // Leaves the stack top on the state word, the last of the three operands.
  vmRegisters.sp = operand + OPERAND_STATE;
}

void runClassInitSteps(CustomCodeFrameRef* ref) {
  if (ref) {
    classInitFailed(ref);
    return;
  }
  std::uint32_t* operand = vmRegisters.fp->operands();
  auto* clazz = fromVmWord<ClassRecord>(operand[OPERAND_CLASS]);
  std::uint32_t me = toVmWord(currentThread());
  bool holds = false;
  switch (operand[OPERAND_STATE]) {
    case 1:
      // A class that is neither locked nor claimed needs no monitor, which spares the usual
      // uncontended case the cost of locking.
      if (!(neverLocked(clazz) && !clazz->initThread)) {
        if (enterMonitor(classObject(clazz)) == MONITOR_WAIT) {
          // When the frame runs again in state 2, the monitor has been granted, which is why that
          // case starts with holds set.
          operand[OPERAND_STATE] = 2;
          return;
        }
        holds = true;
      }
      goto decision;
    case 2:
      holds = true;
      if (clazz->initThread && clazz->initThread != me) {
        waitOnMonitor(classObject(clazz), 0);
        operand[OPERAND_STATE] = 2;
        return;
      }
    decision:
      // Also leaves on CLASS_ERROR without throwing: the caller repeats its instruction, and
      // ensureClassInitialized throws there.
      if (clazz->initThread == me || clazz->status == CLASS_READY || clazz->status == CLASS_ERROR) {
        if (holds) leaveMonitor(clazz);
        popMethodFrame();
        return;
      }
      if (holds && clazz->initThread) {
        waitOnMonitor(classObject(clazz), 0);
        operand[OPERAND_STATE] = 2;
        return;
      }
      clazz->initThread = me;
      // Released before the superclass and the initialiser run. The claim in initThread is enough
      // to keep others out, and they can take the monitor to wait.
      if (holds) leaveMonitor(clazz);
      holds = false;
      [[fallthrough]];
    case 3:
      if (!clazz->isInterface() && clazz->superclass && clazz->superclass->status != CLASS_READY) {
        // Stored before the call, which may push a frame or throw. Even if the superclass is ready
        // at once, this step returns and goes on in state 4 when the frame runs again.
        operand[OPERAND_STATE] = 4;
        ensureClassInitialized(clazz->superclass.get());
        return;
      }
      [[fallthrough]];
    case 4:
      if (MethodRecord* clinit = findStaticMethod(clazz, clinitKey())) {
        operand[OPERAND_STATE] = 5;
        pushMethodFrame(clinit);
        return;
      }
      [[fallthrough]];
    case 5:
      // If the word still shows no lock, no thread can be waiting, since waiting requires the
      // monitor; the notify is then left out.
      if (!neverLocked(clazz)) {
        if (enterMonitor(classObject(clazz)) == MONITOR_WAIT) {
          operand[OPERAND_STATE] = 6;
          return;
        }
        holds = true;
      }
      finish(clazz, holds);
      return;
    case 6:
      finish(clazz, true);
      return;
    default:
      vmInternalError("Static class initializer failed");
  }
}

void classInitFailed(CustomCodeFrameRef* ref) {
  std::uint32_t* operand = ref->slot;
  std::uint32_t state = operand[OPERAND_STATE];
  // An exception is expected only in these states; in any other the VM ends.
  if (state != 1 && state != 4 && state != 5) vmInternalError("Static class initializer failed");
  auto* clazz = fromVmWord<ClassRecord>(operand[OPERAND_CLASS]);
  // Set before the notify below, so that woken threads find the failure and no claim.
  clazz->status = CLASS_ERROR;
  clazz->initThread = 0;
  auto* throwable = fromVmWord<JavaObject>(operand[OPERAND_FUNCTION]);
  ClassRecord* error = fromVmWord<ClassRecord>(wellKnownClasses()->error);
  // An Error passes unchanged. Any other throwable is replaced by a java/lang/Error whose text
  // names its class and, if it has one, its message.
  if (!isAssignableClass(throwable->clazz.get(), error)) {
    // A long message is cut to the message buffer rather than overflowing it.
    char name[256];
    std::string text = std::string("Static initializer: ") + getClassNameBuffer(throwable->clazz.get(), name, sizeof name);
    if (JavaString* message = throwableMessage(throwable)) {
      text += ": ";
      for (std::int32_t i = 0; i < message->count; ++i) text.push_back(static_cast<char>(message->value->chars()[message->offset + i]));
    }
    if (text.size() > kVmMessageBufferSize - 1) text.resize(kVmMessageBufferSize - 1);
    operand[OPERAND_FUNCTION] = toVmWord(newThrowableWithMessage("java/lang/Error", text.c_str()));
  }
  JavaObject* lock = classObject(clazz);
  if ((lock->monitor & 3) == kInflated) {
    MonitorRecord* record = getMonitorRecord(lock);
    if (!record->owner || record->owner == toVmWord(currentThread())) {
      enterMonitor(lock);
      notifyMonitor(lock, true);
      leaveMonitor(clazz);
    }
  }
}

void initCoreClasses() {
  resetRomStatics();
  ClassRecord* outOfMemory = getClass("java/lang/OutOfMemoryError");
  // The instance is only allocated; no constructor runs here. Until this store,
  // throwOutOfMemoryError has nothing to throw.
  vmPreallocatedOutOfMemoryError = toVmWord(allocInstance(outOfMemory));
}

void resetRomClassStates() {
  purgeRuntimeTableEntries();
  NameTable* table = vmClassTable();
  for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
    for (auto* c = fromVmWord<ClassRecord>(table->buckets[b]); c; c = c->next.get()) {
      if (c->monitor & 3) clearObjectLock(classObject(c));
      if (c->isArray()) continue;
      // Written only where a run changed them: a store of the same value would still
      // make the page of the record the process's own copy.
      if (c->initThread) c->initThread = 0;
      // Back at CLASS_VERIFIED, a class runs its initialiser again in the next run but skips
      // verification; one flagged CLASS_NO_INIT is ready from the start.
      auto initial = (c->accessFlags & CLASS_NO_INIT) ? CLASS_READY : CLASS_VERIFIED;
      if (c->status != initial) c->status = initial;
    }
  }
}

}  // namespace quor
