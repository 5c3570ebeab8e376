// The debugger agent seam (see debugger_agent.h).
#include "vm/execution/debugger_agent.h"

#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {

static_assert(sizeof(ThreadDebugState) <= sizeof(VmThread::debugWords));

namespace {

VmDebuggerAgent ignoringAgent;
VmDebuggerAgent* installedAgent = nullptr;
VM_BSS bool debuggerAttached;

}  // namespace

ThreadDebugState& debugStateOf(VmThread* thread) { return *reinterpret_cast<ThreadDebugState*>(thread->debugWords); }

void setVmDebuggerAgent(VmDebuggerAgent* agent) { installedAgent = agent; }
VmDebuggerAgent& vmDebuggerAgent() { return installedAgent ? *installedAgent : ignoringAgent; }

bool vmDebuggerAttached() { return debuggerAttached; }
void setVmDebuggerAttached(bool attached) { debuggerAttached = attached; }

}  // namespace quor
