// One VM run: the command line, start-up in its fixed order, the interpreter, and
// shutdown; the exit code the host receives.
#pragma once

#include <cstdint>

namespace quor {

// Exit codes of a run.
constexpr int kExitNormal = 0;
constexpr int kExitStartupBeforeMain = 1;
constexpr int kExitStartupAfterMain = 128;
constexpr int kExitBadCommandLine = -1;

constexpr std::uint32_t kDefaultHeapBytes = 262144;
constexpr std::uint32_t kMinHeapBytes = 32768;
constexpr std::uint32_t kMaxHeapOptionBytes = 67108864;

// The options of the last parse (back to their defaults at every parse).
struct VmOptions {
  std::uint32_t heapBytes;
  bool debugger;
  bool suspend;
  std::int32_t port;
  const char* classPath;
  bool restrictClass;
};
const VmOptions& vmOptions();

// The interpreter lives above the VM core; its loop is registered before a run.
using InterpreterLoop = void (*)();
void setInterpreterLoop(InterpreterLoop loop);

// Entry 0 is the program name. Returns startVm's result, or -1 for a bad command line.
int parseVmCommandLine(int argc, char** argv);
int startVm(int argc, char** argv);
int runJavaVm(int argc, char** argv);
void shutdownVm();

// "Uncaught exception <class>: <message>." through the report sink.
void reportUncaughtException(std::uint32_t throwable);

}  // namespace quor
