// What the manager tells the user on the handset when a run has ended by itself for a
// reason the application's developer must fix: today, a class of the handset's internal
// packages that the application referred to.
#pragma once

// Shows the notice of the run that has just ended in an OK dialog and writes it to the
// VM console beside the VM's own alert, once; nothing when the run has none.
void NAppShowRunEndNotice();
