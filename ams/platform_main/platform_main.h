// The platform main function until the application manager exists. It starts the
// porting layer, shows a standby screen and, when its arguments hold "-direct",
// launches one application at once: the descriptor named after "-direct" (a path
// ending in ".jad"), or the bundled default application when none is named. The
// application runs in one VM on its own PSAI thread, its console output going to the
// emulator's console. The platform stays on after the application has ended, until
// the power key (19) is released; a VM still running then is asked to end first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The descriptor launched by "-direct" without a path, relative to the program folder.
constexpr const char* kDefaultApplicationDescriptor = "apps/hello/hello.jad";
constexpr std::int32_t kPowerKeyCode = 19;

// What the platform's argument vector asks for.
struct PlatformArguments {
  bool direct = false;
  std::string descriptor;  // the path after "-direct"; empty means the default application
  bool shutdown = false;
  std::vector<std::string> serviceArguments;  // everything else, for the platform services
};
PlatformArguments ParsePlatformArguments(std::int32_t argc, char** argv);

// Install with SetVirtualPlatformMain; the vector holds no program name.
std::int32_t NAppPlatformMain(std::int32_t argc, char** argv);

// For tests and the GUI: the exit code of the last application run, or
// kNoApplicationRun before the first; and how many runs have ended since the program began.
constexpr std::int32_t kNoApplicationRun = 0x7FFFFFFF;
std::int32_t PlatformMainLastExitCode();
std::int32_t PlatformMainFinishedRuns();
