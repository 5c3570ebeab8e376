// The debugger-aware interpreter loop (see interpreter.h). A thread that is not stepping
// runs in the plain loop, which carries no debugger checks and leaves only at a breakpoint
// opcode; a stepping thread, a breakpoint and the instruction a breakpoint covers run one
// instruction at a time through the same handlers, the time slice counting single
// instructions then. A thread starts stepping only while it is off the processor (the
// debugger's commands are run at reschedule points and while events hold the VM), so the
// choice is made each time the thread comes back.
//
// Before each single instruction it asks the agent about a pending single step; the
// breakpoint opcode 0xca hands the thread to the agent, and the covered instruction runs
// with its opcode put back for that one instruction (what the instruction left there, its
// quick form, becomes the covered opcode, and 0xca returns). Breakpoints only start an
// instruction; two at one place share the patch. Every reschedule point reports the
// thread's queued events and polls one debugger command.
#include "interp/engine/engine.h"
#include "interp/engine/interpreter.h"
#include "vm/rom/opcodes.h"
#include "interp/float/host_float.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/threads.h"

namespace quor {

namespace engine {
namespace {

void pollDebugger() { vmDebuggerAgent().processCommands(0); }

// While the instruction a breakpoint covers runs, the breakpoint steps aside; whatever
// the instruction left in its place (its quick form) becomes the covered opcode.
class CoveredInstruction {
 public:
  CoveredInstruction(std::uint8_t* site, std::uint8_t opcode) : site_(site) { *site_ = opcode; }
  ~CoveredInstruction() {
    vmDebuggerAgent().storeCoveredOpcode(site_, *site_);
    *site_ = OP_BREAKPOINT;
  }
  CoveredInstruction(const CoveredInstruction&) = delete;
  CoveredInstruction& operator=(const CoveredInstruction&) = delete;

 private:
  std::uint8_t* site_;
};

void executeDebugInstruction() {
  VmThread* thread = currentThread();
  ThreadDebugState& debug = debugStateOf(thread);
  std::uint8_t* site = R.ip;
  std::uint8_t opcode = *site;
  bool covered = false;
  if (debug.resumeAtBreakpoint) {
    debug.resumeAtBreakpoint = 0;
    opcode = static_cast<std::uint8_t>(debug.coveredOpcode);
    covered = opcode != OP_BREAKPOINT;
  }
  VmDebuggerAgent& agent = vmDebuggerAgent();
  if (debug.stepping && agent.checkSingleStep(thread)) {
    // Stopped before this instruction: it runs as fetched once the thread resumes.
    if (opcode != OP_BREAKPOINT) {
      debug.resumeAtBreakpoint = 1;
      debug.coveredOpcode = opcode;
    }
    return;
  }
  if (opcode == OP_BREAKPOINT) {
    if (debug.eventQueue) {
      // Queued events go first; the breakpoint is met again afterwards.
      agent.processThreadEvents(thread);
      R.timeslice = 0;
      return;
    }
    agent.handleBreakpoint(thread);
    R.timeslice = 0;
    return;
  }
  --R.timeslice;
  if (covered && *site == OP_BREAKPOINT) {
    CoveredInstruction running(site, opcode);
    executeInstruction();
    return;
  }
  executeInstruction();
}

// Whether the current thread's next instruction must run on its own.
bool singleInstructionDue() {
  const ThreadDebugState& debug = debugStateOf(currentThread());
  return debug.stepping || debug.resumeAtBreakpoint || *R.ip == OP_BREAKPOINT;
}

void runDebugSlice() {
  while (currentThread() && R.timeslice > 0) {
    if (singleInstructionDue()) {
      executeDebugInstruction();
    } else {
      executeUntilBreakpoint();
    }
  }
}

}  // namespace
}  // namespace engine

using namespace engine;

void interpretDebug() {
  for (;;) {
    restoreIeeeFloatMode();
    if (!currentThread() || R.timeslice <= 0) {
      if (VmThread* thread = currentThread(); thread && debugStateOf(thread).eventQueue) {
        vmDebuggerAgent().processThreadEvents(thread);
      }
      if (!reachRunnableThread(pollDebugger)) return;
      continue;
    }
    runDispatchingExceptions(runDebugSlice);
  }
}

}  // namespace quor
