// One debugging session: a debugger attached through the proxy to one VM run, from the
// debugger's handshake to the end of either side. The debugger's commands are answered in
// order on the calling thread; the agent's events reach the debugger from the agent
// channel's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quor::debugproxy {

struct SessionOptions {
  std::string agentHost;
  std::uint16_t agentPort = 0;
  std::uint16_t listenPort = 0;
  std::vector<std::string> classPath;  // the class library last
};

// Seconds to wait for the debugger to attach (as long as the VM waits for its debugger)
// and for the VM's agent to accept the proxy.
constexpr int kAttachSeconds = 6000;
constexpr int kAgentConnectSeconds = 60;

// Runs the session; the process's exit status (0 once the session has ended normally).
int runDebugSession(const SessionOptions& options);

}  // namespace quor::debugproxy
