// Object.wait and notify over the VM's monitors.
#include <cstdint>

#include "vm/execution/exceptions.h"
#include "vm/execution/monitors.h"
#include "vm/native/native_invoke.h"
#include "vm/execution/threads.h"

using namespace quor;

extern "C" void Java_java_lang_Object_notify() { notifyMonitor(nativeObjectParameter(0), false); }
extern "C" void Java_java_lang_Object_notifyAll() { notifyMonitor(nativeObjectParameter(0), true); }

extern "C" void Java_java_lang_Object_wait0() {
  VmThread* self = currentThread();
  if (waitOnMonitor(nativeObjectParameter(0), nativeLongParameter(1)) == MONITOR_ERROR) {
    // An interrupt already pending ends the wait at once with its exception.
    const char* pending = self->pendingClass();
    self->setPending(nullptr, nullptr);
    throwByClassName(pending ? pending : "java/lang/InterruptedException");
  }
}
