// One VM run: the command line, start-up in its fixed order, the interpreter, and
// shutdown; the exit code the host receives.
//
// parseVmCommandLine -> startVm -> runJavaVm -> shutdownVm. runJavaVm runs inside the exit
// frame (VmExit leaves a run with destructors run and no lock held) and one outer catch
// frame, and runs the interpreter loop the launcher registered with setInterpreterLoop, so
// quor_vm has no link dependency on the interpreter. What a run asks of its host is VmHost
// (below); what it reports to a debugger is VmDebuggerAgent (vm/execution/debugger_agent.h);
// both default to doing nothing. The host's kill request (omVm_requestKill; vmrun maps
// SIGTERM and SIGINT to it) ends the run with -11 at the next time-slice end. Fatal errors
// print "ALERT: ..." and exit 127; a ClassFormatError ends the run the same way, never the
// process.
#pragma once

#include <cstdint>

#include "vm/memory/heap_area.h"  // kDefaultHeapBytes

namespace quor {

// Exit codes of a run.
constexpr int kExitNormal = 0;
constexpr int kExitStartupBeforeMain = 1;
constexpr int kExitStartupAfterMain = 128;
constexpr int kExitBadCommandLine = -1;
constexpr int kExitKilled = -11;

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

// What a run asks of the VM host (the application manager). The default host is the
// developer launcher's: an ordinary run that is neither an application nor a test-kit
// run, with an unchecked application (the verifier runs) and no modules of its own.
class VmHost {
 public:
  virtual ~VmHost() = default;
  virtual std::int32_t vmId() { return 0; }
  virtual bool isApplicationRun() { return false; }
  virtual bool isTestKitRun() { return false; }
  // A run that only verifies the application's classes, and the host's wish to stop it.
  virtual bool isVerificationRun() { return false; }
  virtual bool isAbortRequested() { return false; }
  // The run's status for the host: -2 when a class could not be loaded or verified.
  virtual void setExitStatus(std::int32_t status) {}
  // The pre-check result stored for the application: 0 validated, -1 invalid, -2 or
  // -3 not validated.
  virtual std::int32_t precheckValidateApplication(std::int32_t vmId) { return -2; }
  // The module initialisers and the platform's connection schemes.
  virtual void initializeModules() {}
  // VM event 1 and every module's started callback.
  virtual void runStarted() {}
  virtual void setModulesStarted(bool started) {}
  virtual void updateTimeBase() {}
};
void setVmHost(VmHost* host);  // null: the default host
VmHost& vmHost();

// The interpreter lives above the VM core; its loop is registered before a run.
using InterpreterLoop = void (*)();
void setInterpreterLoop(InterpreterLoop loop);

// Entry 0 is the program name. Returns startVm's result, or -1 for a bad command line.
int parseVmCommandLine(int argc, char** argv);
int startVm(int argc, char** argv);
int runJavaVm(int argc, char** argv);
// Ends a run: cleanup callbacks, finalizers and module stops. Returns the exit code of a
// fatal error one of them raised, else 0.
int shutdownVm();
// Loads and verifies every class of "/app.jar" and "/tck.jar" on the class path; a
// class that fails ends the run (127).
void verifyApplicationClasses();

}  // namespace quor
