// The VM host's life-cycle machine: omVm_start runs one application on the calling
// thread until the VM ends; stop, suspend, resume and kill requests from the manager's
// thread change omVmState and post process events, which the Java ProcessEventThread
// answers through the ProcessEventHandler natives (omVm_execute*). All of it lives in
// the VM's static data and starts afresh at every omVm_start.
//
// omVm_start's results are 0, 1, -127 (fatal) and -11 (killed). The requests become the
// process events 11 (pause), 12 (resume), 13 (destroy) and {100, 7 | 100 | 103}. Once the
// selector has started an application, a suspend is temporary: {100, 103} asks
// com.ombrel.rms.RandomAccessFile for a safe point (at once when no record-store commit is
// under way, else at the end of the last one), where event 30 is reported and the VM
// thread is held (state 3, no pauseApp) until the manager releases it, so the VM is never
// held with a store half changed.
#pragma once

#include <cstdint>

namespace quor {

struct DmJavaApp;

// The host callback (the VM thread's vmEvent): vm id, RkVmEventCode, value.
using RkVmEventCallback = void (*)(std::int32_t vmId, std::int32_t code, std::int32_t value);

enum RkVmEventCode : std::int32_t {
  RK_VMEVENT_VMSTARTED = 1,
  RK_VMEVENT_VMSUSPENDED = 2,
  RK_VMEVENT_VMRESUMED = 3,
  RK_VMEVENT_VMSTOPPED = 4,
  RK_VMEVENT_VMPAINTREADY = 10,
  RK_VMEVENT_APPSTARTED = 20,
  RK_VMEVENT_APPPAUSED = 21,
  RK_VMEVENT_APPRESUMED = 22,
  RK_VMEVENT_APPDESTROYED = 23,
  RK_VMEVENT_VMSUSPENDED_TEMPORARY = 30,
  RK_VMEVENT_APPPAUSED_BYAPP = 40,
};

// Process event codes and the values of code 100 (application-manager request).
constexpr std::int32_t kProcessPause = 11;
constexpr std::int32_t kProcessResume = 12;
constexpr std::int32_t kProcessDestroy = 13;
constexpr std::int32_t kProcessRequest = 100;
constexpr std::int32_t kRequestStop = 7;
constexpr std::int32_t kRequestResume = 100;
constexpr std::int32_t kRequestTemporarySuspend = 103;

// statusBits: 0-3 the application's, 4-6 the host's requests.
constexpr std::uint32_t kStatusTemporarySuspend = 0x10;
constexpr std::uint32_t kStatusSuspend = 0x20;
constexpr std::uint32_t kStatusStop = 0x40;

struct omVmStateRecord {
  std::int32_t running;
  std::int32_t suspended;
  std::int32_t appPaused;
  std::int32_t stopRequested;
  std::int32_t killed;
  std::int32_t selectorSeen;
  std::int32_t resumePending;
  std::int32_t selectorShown;
  std::int32_t suspendRequested;
  std::int32_t stopping;
  std::int32_t appStarted;
  std::uint32_t statusBits;
  // Words of other natives kept in the same record.
  std::int32_t platformInfoReady;
  std::int32_t backlightBlinkActive;
  std::int32_t deviceStop[2][2];
  std::int32_t videoPropertyFetched;
  std::int32_t timeBaseSet;
};
// The one record; fields are single aligned words written whole.
omVmStateRecord& omVmState();
void omVmState_setStatusBits(std::uint32_t mask, std::int32_t on);
std::uint32_t omVmState_getStatusBits();

// Results of omVm_start: see vm_life_cycle.cpp. Runs on the VM thread.
std::int32_t omVm_start(std::int32_t vmId, std::int32_t heapSize, void* heap, const DmJavaApp* app,
                        RkVmEventCallback callback, std::int32_t argc, const char* const* argv,
                        const std::int32_t* argLengths);
// Manager thread: 0 accepted, -2 refused, -1 (stop) for an id below 1.
std::int32_t omVm_stop(std::int32_t vmId);
std::int32_t omVm_suspend(std::int32_t vmId);
std::int32_t omVm_resume(std::int32_t vmId);
std::int32_t omVm_kill(std::int32_t vmId);

// VM thread, behind the ProcessEventHandler natives.
std::int32_t omVm_executeSuspend();
std::int32_t omVm_executeResume();
std::int32_t omVm_executeStop();
std::int32_t omVm_exitKilled();
// The record-store natives' answer to a temporary suspend: reports 30 and clears suspendRequested.
void omVm_notifySuspendedTemporary();

std::int32_t omVm_getId();
std::int32_t omApp_isTrusted();
// 1 from the end of module start-up until the application is suspended.
std::int32_t omVm_isRunning();
void omVm_setRunning(std::int32_t running);

// Posting of process events; a failed post goes into the pending ring.
void omProcessEvent_postPause(std::int32_t value);
void omProcessEvent_postResume(std::int32_t value);
void omProcessEvent_postDestroy(std::int32_t value);
void omProcessEvent_postRequest(std::int32_t value);

// The relay omVm_launch is given: maps VMSTOPPED's value and holds the VM thread while
// suspended.
void omVm_hostCallbackRelay(std::int32_t vmId, std::int32_t code, std::int32_t value);

// The VM-state module's callbacks (registered first in every run).
void omVmState_registerModule();

}  // namespace quor
