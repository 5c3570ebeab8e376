// What one application run needs around the VM host: the interpreter loop, the
// pre-check rewriter and the debugger agent installed, and the VM's console, alerts and
// uncaught-exception reports routed to the emulator's console for the run's lifetime.
#pragma once

class VmRunEnvironment {
 public:
  VmRunEnvironment();
  ~VmRunEnvironment();
  VmRunEnvironment(const VmRunEnvironment&) = delete;
  VmRunEnvironment& operator=(const VmRunEnvironment&) = delete;
};
