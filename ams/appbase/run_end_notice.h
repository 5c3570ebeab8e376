// What the manager tells the user on the handset when a run has ended by itself for a
// reason the application's developer must fix: a class of the handset's internal
// packages that the application referred to, or a MIDlet that failed to start (its
// startApp or its constructor threw).
#pragma once

// Shows the notice of the run that has just ended in an OK dialog and writes it to the
// VM console beside the VM's own report, once; nothing when the run has none.
void NAppShowRunEndNotice();
