// The bytecode interpreter: runs the current thread's frames and switches green
// threads at the reschedule point until no Java thread is left.
#pragma once

namespace quor {

// Runs until every Java thread has ended; the run's end with an exit code leaves
// through the exit frame instead.
void interpret();

}  // namespace quor
