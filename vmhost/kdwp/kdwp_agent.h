// The KDWP debugger agent: with -debugger the VM listens for one debugger connection
// (TCP, 127.0.0.1 unless the host names another address), answers the JDWP command sets
// the agent implements, reports events, sets breakpoints and steps. Everything runs on
// the VM thread. The host installs the agent once; it acts only in runs with -debugger.
//
// It listens at -port (2800), accepts within 6,000 s and runs commands until the handshake
// (set 128 command 1) or a resume; when nobody connects the run goes on without a debugger.
// Once connected it listens no more (a second debugger is refused); when the link breaks,
// every suspension the debugger made is taken back and the run goes on. The host's kill ends a run waiting for its debugger with -11. An unknown command set or
// command ends the run with exit 0 after a log line. Object ids are odd (a weak pointer
// list that is a global root), the ids of classes, requests and event records even.
#pragma once

#include <cstdint>

namespace quor {

// Installs the agent behind the VM's debugger seams (vm/execution/debugger_agent.h, the inline
// caches' and stack maps' breakpoint hooks).
void installKdwpAgent();
// The address the agent listens on ("127.0.0.1" unless set; dotted IPv4).
void setKdwpListenAddress(const char* address);
// While it waits for the debugger the agent says so ("waiting for a debugger on ADDRESS:PORT")
// on stderr and to this sink as well (the emulator's console); null: stderr only.
using KdwpNoticeSink = void (*)(const char* line);
void setKdwpNoticeSink(KdwpNoticeSink sink);

// Agent operations the VM host and natives use.
std::int32_t omKdwp_start();
void omKdwp_processCommands(std::int32_t timeoutMs);
void omKdwp_waitForResume();
void omKdwp_disconnect();
bool omKdwp_isConnected();
std::int32_t omKdwp_sendPrintChar(std::uint32_t value);
// Registered hidden packages (the list starts empty at every VM start): with flag set a
// prefix hides its classes outright; with it clear it hides classes no built-in rule decides.
void omKdwp_setHiddenPackages(const char* const* prefixes, std::uint32_t count, bool flag);
void omKdwp_addHiddenPackages(const char* const* prefixes, std::uint32_t count, bool flag);

}  // namespace quor
