#include "ams/platform_main/platform_main.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "ams/platform_main/application_launch.h"
#include "ams/platform_main/midlet_instance.h"
#include "ams/kdwp/kdwp_agent.h"
#include "ams/rms/rk_file.h"
#include "graphics/font/gfx_font.h"
#include "graphics/screen/napp_display.h"
#include "interp/engine/interpreter.h"
#include "interp/precheck/precheck_method.h"
#include "vm/startup/vm_startup.h"
#include "ams/platform_main/standby_screen.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace {

constexpr std::int32_t kVmThreadPriority = 3;
constexpr std::int32_t kKillRepeatMilliseconds = 100;

// One platform runs at a time; its key handler is a plain function, so its state is here.
struct PlatformState {
  std::atomic<PsaiEventId> wakeup{-1};
  std::atomic<bool> powerKeyReleased{false};
  std::atomic<bool> vmEnded{false};
  std::atomic<std::int32_t> lastExitCode{kNoApplicationRun};
  std::atomic<std::int32_t> finishedRuns{0};
};
PlatformState state;

// The MIDlet running in the VM host's instance, if any; keys from the GUI thread reach it.
std::mutex midletMutex;
MidletInstance* runningMidlet = nullptr;

void wake() {
  PsaiEventId event = state.wakeup;
  if (event >= 0) PsaiEventSet(event);
}

// GUI thread, through the virtual-platform thread's key filter.
std::int32_t onKey(std::int32_t keyCode, std::int32_t flags) {
  if (keyCode == kPowerKeyCode) {
    if (!(flags & kPlatformKeyPressed)) {
      state.powerKeyReleased = true;
      wake();
    }
    return 0;
  }
  std::lock_guard<std::mutex> lock(midletMutex);
  if (runningMidlet) runningMidlet->Key(keyCode, flags);
  return 0;
}

bool endsWith(const std::string& text, const char* suffix) {
  std::size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

std::int32_t vmThreadMain(std::uintptr_t argument) {
  auto* launch = reinterpret_cast<ApplicationLaunch*>(argument);
  std::int32_t code = RunApplication(*launch);
  state.lastExitCode = code;
  ++state.finishedRuns;
  state.vmEnded = true;
  wake();
  return code;
}

void consoleLine(const std::string& text) {
  std::string line = text + "\n";
  PsaiGetGuiServices().consoleAppend(line.data(), line.size());
}

std::string resolveDescriptor(const std::string& given) {
  if (given.empty()) return PsaiGetGuiServices().programFolder() + kDefaultApplicationDescriptor;
  if (given[0] == '/') return given;
  return PsaiGetGuiServices().programFolder() + given;
}

// Waits for the next key or VM event: 0 woken, 1 timed out, negative when the wait failed.
std::int32_t waitForWakeup(std::int32_t milliseconds = PSAI_WAIT_FOREVER) {
  PsaiEventId event = state.wakeup;
  PsaiResult result = PsaiEventWait(event, milliseconds);
  if (result == PSAI_OK) PsaiEventReset(event);
  return result;
}

// The MIDlet's VM thread has ended: its result is the run's exit code.
void endMidlet(std::unique_ptr<MidletInstance>* midlet) {
  {
    std::lock_guard<std::mutex> lock(midletMutex);
    runningMidlet = nullptr;
  }
  (*midlet)->Finish();
  state.lastExitCode = (*midlet)->ExitCode();
  ++state.finishedRuns;
  midlet->reset();
}

std::string exitText(std::int32_t code) {
  return code == kLaunchFailed ? std::string("LAUNCH FAILED") : "EXIT CODE " + std::to_string(code);
}

}  // namespace

PlatformArguments ParsePlatformArguments(std::int32_t argc, char** argv) {
  PlatformArguments parsed;
  for (std::int32_t i = 0; i < argc; ++i) {
    std::string argument = argv[i] ? argv[i] : "";
    if (argument == "-direct") {
      parsed.direct = true;
      if (i + 1 < argc && argv[i + 1] && endsWith(argv[i + 1], ".jad")) parsed.descriptor = argv[++i];
    } else if (argument == "-shutdown") {
      parsed.shutdown = true;
    } else {
      parsed.serviceArguments.push_back(argument);
    }
  }
  return parsed;
}

std::int32_t PlatformMainLastExitCode() { return state.lastExitCode; }
std::int32_t PlatformMainFinishedRuns() { return state.finishedRuns; }

std::int32_t NAppPlatformMain(std::int32_t argc, char** argv) {
  if (RkPlatformInitialize() < 0) return -1;
  RkFileInitialize();  // the record-store quota from the handset setting, no file open
  // The system fonts first: the display start and the soft-key bar measure with them.
  GfxFontEngineInstall();
  GfxSystemFontsCreate();
  NAppDisplayStart();
  PlatformArguments arguments = ParsePlatformArguments(argc, argv);
  if (arguments.shutdown) GetVirtualPlatformHost().CloseAfterPowerOff();
  state.powerKeyReleased = false;
  state.vmEnded = false;
  state.wakeup = PsaiEventCreate();
  PsaiKeySetHandler(&onKey);

  ApplicationLaunch launch;
  PsaiThreadId vm = -1;
  std::unique_ptr<MidletInstance> midlet;
  std::unique_ptr<VmConsoleRouting> routing;
  if (arguments.direct) {
    std::string descriptor = resolveDescriptor(arguments.descriptor);
    std::string error;
    if (!ReadApplicationDescriptor(descriptor, &launch, &error)) {
      consoleLine("Error: " + error);
      DrawStandbyScreen("STANDBY", "LAUNCH FAILED", "POWER KEY: OFF");
    } else {
      DrawStandbyScreen("RUNNING", launch.name, "POWER KEY: OFF");
      if (IsMidletLaunch(launch)) {
        routing = std::make_unique<VmConsoleRouting>();
        quor::setInterpreterLoop(quor::interpret);
        quor::installPrecheckRewriter();
        quor::installKdwpAgent();
        midlet = std::make_unique<MidletInstance>([] {
          state.vmEnded = true;
          wake();
        });
        if (!midlet->Start(launch)) {
          midlet.reset();
          state.lastExitCode = kLaunchFailed;
          ++state.finishedRuns;
          DrawStandbyScreen("STANDBY", "LAUNCH FAILED", "POWER KEY: OFF");
        } else {
          std::lock_guard<std::mutex> lock(midletMutex);
          runningMidlet = midlet.get();
        }
      } else if ((vm = PsaiThreadCreate(&vmThreadMain, reinterpret_cast<std::uintptr_t>(&launch), kVmThreadPriority,
                                        0)) < 0 ||
                 PsaiThreadStart(vm) < 0) {
        consoleLine("Error: no thread for the VM");
        if (vm >= 0) PsaiThreadDelete(vm);
        vm = -1;
        DrawStandbyScreen("STANDBY", "LAUNCH FAILED", "POWER KEY: OFF");
      }
    }
  } else {
    DrawStandbyScreen("STANDBY", "", "POWER KEY: OFF");
  }

  // The standby loop: an ended application leaves the handset on; the power key ends it.
  bool waiting = state.wakeup >= 0;
  while (waiting && !state.powerKeyReleased) {
    if (midlet && state.vmEnded) {
      endMidlet(&midlet);
      DrawStandbyScreen("STANDBY", (launch.name) + " ENDED", exitText(state.lastExitCode));
      continue;
    }
    if (vm >= 0 && state.vmEnded) {
      PsaiThreadDelete(vm);
      vm = -1;
      DrawStandbyScreen("STANDBY", (launch.name) + " ENDED",
                        exitText(state.lastExitCode));
      continue;
    }
    waiting = waitForWakeup() >= 0;
  }
  // A VM that is still running must end before the platform does: its data and
  // threads are the platform's.
  if (midlet) {
    while (!midlet->Ended()) {
      midlet->Kill();
      if (waitForWakeup(kKillRepeatMilliseconds) < 0) break;
    }
    endMidlet(&midlet);
  }
  routing.reset();
  if (vm >= 0) {
    // Asked again until it ends: a request that came before the VM started is lost.
    while (!state.vmEnded) {
      RequestApplicationKill();
      if (waitForWakeup(kKillRepeatMilliseconds) < 0) break;
    }
    PsaiThreadDelete(vm);
  }
  PsaiKeySetHandler(nullptr);
  NAppDisplayStop();
  PsaiEventId event = state.wakeup.exchange(-1);
  if (event >= 0) PsaiEventDelete(event);
  if (RkPlatformFinalize() < 0) return -1;
  return 0;
}
