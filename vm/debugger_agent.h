// What the VM reports to the debugger agent while a debugger is attached (the VM was
// started with -debugger). The agent installs its implementation with
// setVmDebuggerAgent; until then reports go to an agent that ignores them.
#pragma once

#include <cstdint>

namespace quor {

struct ClassRecord;
struct VmThread;

class VmDebuggerAgent {
 public:
  virtual ~VmDebuggerAgent() = default;
  // Start-up, after the main thread exists: listen on the port and wait for the debugger.
  virtual void start(std::int32_t port, bool suspend) {}
  virtual void sendVmStart() {}
  virtual void reportLoadedClasses() {}
  // A class has been linked (class prepare), on the current thread (null before threads exist).
  virtual void classPrepared(ClassRecord* clazz, VmThread* current) {}
  virtual void threadStarted(VmThread* thread) {}
  virtual void threadEnded(VmThread* thread) {}
  // The thread leaves the processor: report the events queued on it.
  virtual void processThreadEvents(VmThread* thread) {}
  // VM end: the death report, then the connection closes and breakpoints are cleared.
  virtual void sendVmDeath() {}
  virtual void shutdown() {}
};

void setVmDebuggerAgent(VmDebuggerAgent* agent);  // null: the agent that ignores reports
VmDebuggerAgent& vmDebuggerAgent();

// The debugger flag of the running VM.
bool vmDebuggerAttached();
void setVmDebuggerAttached(bool attached);

}  // namespace quor
