// The handset's platform main: the porting layer, the VM product and the platform
// services in their fixed order, the platform options, the host input ring, and the
// standby loop that starts the application manager on the release of the select key
// (13) and powers off on the release of the power key (19).
//
// The emulator installs NAppPlatformMain, which runs on the virtual-platform thread.
// Arguments: "-direct [path.jad]" queues a select key so the manager starts at once and
// runs that descriptor (without one the bundled apps/hello/hello.jad beside the program,
// and where none is bundled the user is asked for one), "-shutdown" closes the emulator
// after power-off, and "-D" name=value adds a property. In standby 67 toggles the layout
// and "standing by" moves once a second. Key and pointer events reach the loop through
// the input ring (100 records, under its own lock).
#pragma once

#include <cstdint>
#include <string>

struct NAppInputRecord {
  std::int32_t kind;  // 0 key, 2 pointer
  std::int32_t code;
  std::int32_t value;
};

// Install with SetVirtualPlatformMain; the vector holds no program name.
std::int32_t NAppPlatformMain(std::int32_t argc, char** argv);
std::int32_t NAppStartServices();
void NAppStopServices();

std::int32_t NAppInputRingPut(std::int32_t kind, std::int32_t code, std::int32_t value);
bool NAppInputRingGet(NAppInputRecord* record);

using NAppKeyEventHandler = void (*)(void* context, std::int32_t code, std::int32_t state);
using NAppMouseEventHandler = void (*)(void* context, std::int32_t code, std::int32_t position);
void NAppSystemRegisterKeyEventHandler(NAppKeyEventHandler handler, void* context);
void NAppSystemUnregisterKeyEventHandler(void* context);
void NAppSystemRegisterMouseEventHandler(NAppMouseEventHandler handler, void* context);
void NAppSystemUnregisterMouseEventHandler(void* context);

// 1 when the argument is a "-D" option (registered or not), else 0.
std::int32_t NAppAddPropertyOption(const char* argument);
void NAppFreePropertyOptions();

// The platform's arguments and options for the manager.
std::int32_t NAppPlatformArgc();
char** NAppPlatformArgv();
// A direct launch waits (its path may be empty when the file dialog was cancelled).
bool NAppPlatformDirectRequested();
std::string NAppPlatformDirectPath();
void NAppPlatformForgetDirectPath();
bool NAppPlatformShutdownOption();
void NAppPlatformRequestPowerOff();
// The manager's thread has ended: the standby loop takes over again.
void NAppPlatformForgetManager(std::int32_t managerThread);

// A push waits: the standby loop starts the manager when none runs.
void NAppPlatformRequestManagerStart();

// Tests: how many times the standby loop has begun (its input handlers are in by then).
std::int32_t NAppPlatformStandbyStarts();

// The descriptor that "-direct" runs when no path follows it, relative to the program folder.
constexpr const char* kDefaultApplicationDescriptor = "apps/hello/hello.jad";

// The platform argument (a "vmsetting.txt" option) that makes every record-store commit
// survive a power cut, at the price of one disk sync per commit.
constexpr const char* kRecordStoreSyncOption = "-rmssync";
