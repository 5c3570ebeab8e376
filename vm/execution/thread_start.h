// Starting Java threads: the main thread's bootstrap through a runCustomCode frame,
// a started thread's first frame, and debugger suspension.
#pragma once

#include "vm/execution/threads.h"

namespace quor {

// Creates the main thread ("Thread-0", priority 5) and its bootstrap frame, then makes
// sure the main class is initialised; main itself is entered by the bootstrap callback.
VmThread* initThreading(ClassRecord* mainClass, JavaArray* args);
// Builds t's first frame for run method m on receiver without running it.
void prepareThreadRun(VmThread* thread, MethodRecord* method, JavaObject* receiver);

// Debugger suspensions nest: each resume takes back one; a release takes back them all.
void debugSuspendThread(VmThread* thread);
void debugResumeThread(VmThread* thread);
void debugReleaseThread(VmThread* thread);

}  // namespace quor
