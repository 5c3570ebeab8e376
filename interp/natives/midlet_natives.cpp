// The minimal MIDlet runtime: a MIDlet that has ended ends the run.
#include "vm/vm_fatal.h"

extern "C" void Java_javax_microedition_midlet_MIDlet_notifyDestroyed0() { quor::exitVmWithCode(0); }
