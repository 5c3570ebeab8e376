// Small services of the VM core that natives, the VM host and the device emulation
// hook into: handlers around blocking platform calls and the device steps that go
// with them, the SIP event queue, the pre-check switch, the exit hook, the ALERT
// printer and the VM's time query. VM thread only, except postSipEvent.
#pragma once

#include <cstdint>

#include "vm/classfile/verifier.h"  // the pre-check switch lives with the verifier


namespace quor {

struct ClassRecord;

struct BlockingCallHandler;
using BlockingCallCallback = void (*)(BlockingCallHandler* handler);
struct BlockingCallHandler {
  BlockingCallCallback before;
  BlockingCallCallback after;
};

constexpr std::int32_t kBlockingCallHandlerSlots = 5;
constexpr std::int32_t kSipPostFailed = -20000;

// Every hook back to its initial state (each VM start).
void resetVmHooks();

std::int32_t omBlockingCall_registerHandler(BlockingCallHandler* handler);  // 0, or -1 when full
void omBlockingCall_runBeforeHandlers();
void omBlockingCall_runAfterHandlers();
void omBlockingCall_clearHandlers();
void omBlockingCall_suspendDevices();
void omBlockingCall_resumeDevices();
void omBlockingCall_stopDevices();

// Device state recorded by the device natives for the steps above.
enum : std::int32_t { MOTION_SENSOR_NONE = 0, MOTION_SENSOR_DETECTION = 1 };
void setMotionSensorMode(std::int32_t mode, std::int32_t parameter);
std::int32_t getMotionSensorMode();
std::int32_t getMotionSensorParameter();
void setMicPitchScanRunning(bool running);
void subDisplayWallpaperRemember(std::int32_t index, std::int32_t imageType, std::int32_t imageValue);
void subDisplayWallpaperForget();

void setSipEventQueue(std::int32_t queue);
// 0 posted; -20000 without a queue or when the post was refused.
std::int32_t postSipEvent(const std::int32_t* event, std::int32_t count, std::int32_t flag);

// The null-displayable module's callbacks; only the first call of a VM start tries
// (1 registered, 0 table full), every later one gives 1.
std::int32_t nullDisplayable_registerVmHandlers();

// Files opened by the RandomAccessFile natives, closed at VM end when still open.
// 0 registered, -1 when there is no room.
std::int32_t omFileRegistry_add(std::int32_t fileHandle);
void omFileRegistry_remove(std::int32_t fileHandle);
// Closes every registered handle, first to last, and empties the registry.
void omFileRegistry_closeAll();
constexpr std::int32_t kOpenFileRegistrySlots = 64;
// How a leftover handle is closed (the porting file layer's close); null: PsaiFileClose.
using OpenFileCloser = void (*)(std::int32_t fileHandle);
void setOpenFileCloser(OpenFileCloser closer);

void classVerifiedHook(ClassRecord* clazz);

using VmExitHook = void (*)(std::int32_t code);
void setExitHook(VmExitHook hook);
// 1 when a hook ran, 0 when none is set (the caller then ends the VM).
std::int32_t runExitHook(std::int32_t code);

void omLog_alert(const char* message);
std::int64_t omTime_getMillis();

// The time of day System.currentTimeMillis reports, in milliseconds since 1970. The host
// gives its own clock (platform wall clock kept across suspends); null: the system clock.
using WallClock = std::int64_t (*)();
void setWallClock(WallClock clock);
std::int64_t wallClockMillis();

}  // namespace quor
