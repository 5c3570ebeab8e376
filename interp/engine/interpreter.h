// The bytecode interpreter: runs the current thread's frames and switches green
// threads at the reschedule point until no Java thread is left.
#pragma once

namespace quor {

// Runs until every Java thread has ended; the run's end with an exit code leaves
// through the exit frame instead.
// With a debugger attached it runs interpretDebug instead.
void interpret();
// The debugger-aware loop: one instruction at a time, breakpoints, single steps and the
// debugger's commands at every reschedule point.
void interpretDebug();

}  // namespace quor
