// Class initialisation as a resumable state machine in a runCustomCode pseudo-frame,
// the start-up of the core classes and the reset of class states at VM end.
#pragma once

#include "vm/execution/exceptions.h"
#include "vm/rom/vm_records.h"

namespace quor {

// Returns when the class is ready (or being initialised by this thread); otherwise
// pushes the initialisation frame: the caller re-executes its instruction afterwards.
void ensureClassInitialized(ClassRecord* clazz);
// The step function: ref is null when the interpreter runs the frame, the frame's
// handle when an exception unwinds into it.
void runClassInitSteps(CustomCodeFrameRef* ref);
void classInitFailed(CustomCodeFrameRef* ref);

void initCoreClasses();
void resetRomClassStates();

}  // namespace quor
