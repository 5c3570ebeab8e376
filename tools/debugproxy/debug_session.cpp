// One debugging session (see debug_session.h).
#include "tools/debugproxy/debug_session.h"

#include <cstdio>

#include "tools/debugproxy/agent_events.h"
#include "tools/debugproxy/command_router.h"
#include "vmhost/kdwp/kdwp_socket.h"

namespace quor::debugproxy {

namespace {

void say(const std::string& text) { std::fprintf(stderr, "quor_debug_proxy: %s\n", text.c_str()); }

// The debugger's commands until it leaves, disposes of the VM, or the VM ends.
void serveDebugger(CommandContext& context, WireLink& debugger) {
  omKdwpInStream command;
  while (!context.disposed && debugger.receive(&command)) {
    if (command.header().isReply()) continue;  // the proxy's events want no reply
    if (!debugger.send(answerDebuggerCommand(context, command))) break;
  }
}

}  // namespace

int runDebugSession(const SessionOptions& options) {
  // The VM may be started beside the proxy: it is given this long from now to listen.
  auto agentDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAgentConnectSeconds);
  std::uint16_t port = 0;
  int listener = listenOnLoopback(options.listenPort, &port);
  if (listener < 0) {
    say("cannot listen on 127.0.0.1:" + std::to_string(options.listenPort));
    return 1;
  }
  say("listening for a debugger on 127.0.0.1:" + std::to_string(port));
  std::unique_ptr<WireLink> debugger = acceptDebugger(listener, std::chrono::seconds(kAttachSeconds));
  // One debugger a session: nobody else may attach once one has.
  omKdwpSocket_close(listener);
  if (!debugger) {
    say("no debugger attached");
    return 1;
  }
  // The debugger's handshake is answered once the VM is reached: a debugger whose VM
  // cannot be had hears so from the closed link, not from a session that never starts.
  std::string agentName = options.agentHost + ":" + std::to_string(options.agentPort);
  std::string why;
  std::unique_ptr<WireLink> agentLink =
      connectAgent(options.agentHost, options.agentPort, agentDeadline, &why, [&](const std::string& first) {
        say("the VM at " + agentName + " does not answer (" + first + "); trying until " +
            std::to_string(kAgentConnectSeconds) + " s after the start");
      });
  if (!agentLink) {
    say("cannot reach the VM at " + agentName + ": " + why + "; the debugger's link is closed unanswered");
    return 1;
  }
  if (!answerDebugger(*debugger)) {
    say("the debugger left before the session began");
    return 1;
  }
  say("a debugger is attached to the VM at " + agentName);
  ClassFiles files(options.classPath);
  AgentChannel agent(std::move(agentLink));
  Debuggee vm(agent, files);
  AgentEvents events(vm, *debugger);
  agent.start([&](omKdwpInStream& c) { events.handle(c); },
              [&] {
                events.reportDeathOnce();
                // The reply to the debugger's last command (a resume the VM ended after)
                // still goes out; the session then ends at the debugger's next read.
                debugger->stopReading("the link to the VM has ended: " + agent.error());
              },
              [&] { debugger->close("the debugger did not take the VM's events"); });
  CommandContext context{vm, options.classPath};
  serveDebugger(context, *debugger);
  // Without the proxy the agent lets the VM run on (it resumes every thread).
  agent.close();
  agent.join();
  say(context.disposed ? "the debugger let the VM go" : "the session has ended (" + debugger->error() + ")");
  return 0;
}

}  // namespace quor::debugproxy
