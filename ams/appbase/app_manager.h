// The application manager: its thread, the menu (Install, OTA Install, Uninstall,
// Setting, Launch, END), the direct launch of a descriptor given on the command line,
// and the run of one application in the VM host's instance, served through the
// manager's mailbox (keys, pointer events, VM events, push and quit requests).
//
// The manager runs on its own PSAI thread, one application at a time. During a run the
// select key (13), the end key (19: "Quit?"), the rotate key (67) and the suspend,
// resume, stop and kill keys (116-120) are the manager's; pointer events and every
// other key go to the VM. Each launch loads the application's "<name>_chk" pre-check
// verdict for the VM and applies its _NxclAppDB settings.
#pragma once

#include <cstdint>
#include <string>

struct NAppMidletRecord;

struct NAppAmsInfo;
// None when a manager exists already.
NAppAmsInfo* NAppAmsCreateThread();
std::int32_t NAppAmsInit(NAppAmsInfo* info);
std::int32_t NAppAmsStartThread(NAppAmsInfo* info, std::int32_t argc, char** argv);
std::int32_t NAppAmsStop(NAppAmsInfo* info);

// Manager states for the GUI.
constexpr std::int32_t kAmsStateBusy = 0, kAmsStateChecking = 2, kAmsStateLaunchList = 6, kAmsStateMenu = 7;

std::int32_t NAppAmsGetHeapSize();
// 1 when the application was stopped for a pushed one, else 0.
std::int32_t NAppAmsRunApplication(std::int32_t argc, char** argv, const char* name, std::int32_t nameLength,
                                   const char* vendor, std::int32_t vendorLength, const char* className,
                                   std::int32_t classLength);
// The record chosen from the installed applications' list; false when none.
bool NAppAmsSelectInstalled(NAppMidletRecord* record);
std::int32_t NAppAmsGetLastVmEvent();

// While the platform holds a direct-launch path, installations ask nothing and show nothing.
bool NAppAmsCommandLineInstall();
bool NAppAmsTckOtaMode();
// 1 while a run of the manager's own test-kit loop ("-tck_outer_loop") goes on.
std::int32_t NAppAmsTckLoop();
// The test application that loop has installed and runs now; false when none.
bool NAppAmsTckCurrentRecord(NAppMidletRecord* record);

// The manager's thread runs its loop; the application recorded as running is this one.
bool NAppAmsAlive();
bool NAppAmsIsRunning(const std::string& name, const std::string& vendor);

// Tests: how many runs have ended and the VM result of the last one.
std::int32_t NAppAmsFinishedRuns();
std::int32_t NAppAmsLastRunResult();
