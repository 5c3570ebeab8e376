// What the VM reports to the debugger agent while a debugger is attached (the VM was
// started with -debugger), and what the debugger-aware interpreter asks of it. The agent
// installs its implementation with setVmDebuggerAgent; until then reports go to an agent
// that ignores them.
#pragma once

#include <cstdint>

namespace quor {

struct ClassRecord;
struct FrameHeader;
struct VmThread;

// The debugger's words of a VmThread (its debugWords): kept by the agent, read by the
// debugger-aware interpreter. Zero in a new thread.
struct ThreadDebugState {
  std::uint32_t eventQueue;          // index + 1 of the first queued event, 0 for none
  std::uint32_t stepping;            // a step request is active on the thread
  std::uint32_t resumeAtBreakpoint;  // run coveredOpcode instead of the byte at ip, once
  std::uint32_t coveredOpcode;
  std::uint32_t stepSize;            // 0 instruction, 1 line
  std::uint32_t stepDepth;           // 0 into, 1 over, 2 out
  std::uint32_t startFrame;          // the frame the step began in
  std::int32_t startOffset;
  std::int32_t targetOffset;         // from the debugger; -1 unknown
  std::int32_t furtherTargets[2];
  std::uint32_t leftApplication;     // the step returned into library code: it ends at the next application instruction
};
ThreadDebugState& debugStateOf(VmThread* thread);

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

  // Runs at most one debugger command, waiting up to timeout ms (-1: forever).
  virtual void processCommands(std::int32_t timeoutMs) {}
  // The current thread met the breakpoint opcode at ip.
  virtual void handleBreakpoint(VmThread* thread) {}
  // Before an instruction of a stepping thread; true when the step ended there and the
  // thread has left the processor.
  virtual bool checkSingleStep(VmThread* thread) { return false; }
  // A covered instruction rewrote itself (quickening): opcode now stands under the
  // breakpoint at site.
  virtual void storeCoveredOpcode(std::uint8_t* site, std::uint8_t opcode) {}
  // One unit of console output for the debugger; false when it was not sent.
  virtual bool sendPrintChar(std::uint32_t value) { return false; }
  // The current instruction has thrown, before the exception is dispatched: true when the
  // agent has set the thread back to run it again instead (an instruction the pre-check
  // fused from several, run again as those, so that an exception the debugger is to hear
  // of comes from the one that raises it). The exception is then dropped.
  virtual bool rerunsThrowingInstruction(std::uint32_t throwable) { return false; }
  // A thrown exception about to be dispatched: the throwing frame and ip, the catching
  // frame (null when uncaught) and the handler offset.
  virtual void reportException(std::uint32_t throwable, FrameHeader* frame, const std::uint8_t* ip,
                               FrameHeader* catchFrame, std::uint32_t catchOffset) {}
};

void setVmDebuggerAgent(VmDebuggerAgent* agent);  // null: the agent that ignores reports
VmDebuggerAgent& vmDebuggerAgent();

// The debugger flag of the running VM.
bool vmDebuggerAttached();
void setVmDebuggerAttached(bool attached);

}  // namespace quor
