// The agent's own commands, as the debugger's side answers them: composite events passed
// on to the debugger (class-prepare events teach the proxy the class's name; an exception
// thrown or caught in a class the debugger cannot see is placed at the nearest frame it
// can), and the step questions answered from the line tables.
#pragma once

#include <atomic>
#include <cstdint>

#include "tools/debugproxy/debuggee.h"
#include "tools/debugproxy/wire_link.h"

namespace quor::debugproxy {

class AgentEvents {
 public:
  AgentEvents(Debuggee& vm, WireLink& debugger) : vm_(vm), debugger_(debugger) {}

  // One command of the agent (the handler of AgentChannel::start).
  void handle(omKdwpInStream& command);
  // Tells the debugger the VM has ended, unless the agent did (a VM death event).
  void reportDeathOnce();

 private:
  void passEvents(omKdwpInStream& composite);
  void answerStepQuestion(omKdwpInStream& question);
  bool placeException(omKdwpInStream& in, omKdwpOutStream& out);
  void sendToDebugger(const omKdwpOutStream& event);

  Debuggee& vm_;
  WireLink& debugger_;
  std::atomic<std::uint32_t> nextEventId_{1};
  std::atomic<bool> deathReported_{false};
};

}  // namespace quor::debugproxy
