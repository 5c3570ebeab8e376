#include "vm/native/vm_hooks.h"

#include "vm/classfile/verifier.h"

#include <atomic>
#include <chrono>

#include "vm/native/vm_device_services.h"
#include "vm/platform/Psai.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

struct SubDisplayWallpaper {
  std::int32_t index, imageType, imageValue;
  bool pending;
};

struct VmHookState {
  BlockingCallHandler* handlers[kBlockingCallHandlerSlots];
  std::int32_t handlerCount;
  VmExitHook exitHook;
  std::int32_t motionMode;
  std::int32_t motionParameter;
  bool micScanRunning;
  SubDisplayWallpaper wallpaper;
  bool nullDisplayableTried;
  bool nullDisplayableRegistered;
  std::int32_t openFiles[kOpenFileRegistrySlots];
  std::int32_t openFileCount;
};

VmHookState hooks{};
std::atomic<std::int32_t> sipQueue{-1};
OpenFileCloser fileCloser = nullptr;

}  // namespace

void resetVmHooks() {
  hooks = VmHookState{};
  setPrecheckSwitch(0);
  sipQueue = -1;
}

std::int32_t omBlockingCall_registerHandler(BlockingCallHandler* handler) {
  if (hooks.handlerCount >= kBlockingCallHandlerSlots) return -1;
  hooks.handlers[hooks.handlerCount++] = handler;
  return 0;
}

void omBlockingCall_runBeforeHandlers() {
  for (std::int32_t i = 0; i < hooks.handlerCount; ++i)
    if (hooks.handlers[i]->before) hooks.handlers[i]->before(hooks.handlers[i]);
}

void omBlockingCall_runAfterHandlers() {
  for (std::int32_t i = 0; i < hooks.handlerCount; ++i)
    if (hooks.handlers[i]->after) hooks.handlers[i]->after(hooks.handlers[i]);
}

void omBlockingCall_clearHandlers() { hooks.handlerCount = 0; }

void setMotionSensorMode(std::int32_t mode, std::int32_t parameter) {
  hooks.motionMode = mode;
  hooks.motionParameter = parameter;
}

std::int32_t getMotionSensorMode() { return hooks.motionMode; }
std::int32_t getMotionSensorParameter() { return hooks.motionParameter; }

void setMicPitchScanRunning(bool running) { hooks.micScanRunning = running; }

void subDisplayWallpaperRemember(std::int32_t index, std::int32_t imageType, std::int32_t imageValue) {
  hooks.wallpaper = {index, imageType, imageValue, true};
}

void subDisplayWallpaperForget() { hooks.wallpaper.pending = false; }

void omBlockingCall_suspendDevices() {
  VmDeviceServices& devices = vmDeviceServices();
  devices.irRemoteAbortTransmission();
  devices.voiceRecognitionAbort();
  if (hooks.wallpaper.pending)
    devices.subDisplaySetWallPaperImage(hooks.wallpaper.index, hooks.wallpaper.imageType, hooks.wallpaper.imageValue);
  if (hooks.motionMode == MOTION_SENSOR_DETECTION) devices.motionSensorStop();
  if (hooks.motionMode == 2 || hooks.motionMode == 3) devices.keySensorStop();
  if (hooks.micScanRunning) {
    devices.micStopPitchScan();
    hooks.micScanRunning = false;
  }
}

void omBlockingCall_resumeDevices() {
  VmDeviceServices& devices = vmDeviceServices();
  if (hooks.motionMode == MOTION_SENSOR_DETECTION) {
    std::int32_t result = devices.motionSensorStartDetection(hooks.motionParameter);
    if (result != 0 && result != 1) {
      devices.motionSensorStop();
      hooks.motionMode = MOTION_SENSOR_NONE;
    }
  } else if (hooks.motionMode == 2 || hooks.motionMode == 3) {
    std::int32_t result = devices.keySensorStart(hooks.motionMode - 2);
    if (result != 0 && result != 1) hooks.motionMode = MOTION_SENSOR_NONE;
  }
}

void omBlockingCall_stopDevices() {
  std::int32_t remaining = vmDeviceServices().vibrationRemaining();
  if (remaining > 0 || remaining == -1) vmDeviceServices().vibrationStop();
}

void setSipEventQueue(std::int32_t queue) { sipQueue = queue; }

std::int32_t postSipEvent(const std::int32_t* event, std::int32_t count, std::int32_t flag) {
  std::int32_t queue = sipQueue;
  if (queue < 0) return kSipPostFailed;
  VmDeviceServices& devices = vmDeviceServices();
  std::int32_t posted = flag ? devices.eventQueuePost(queue, event, count)
                             : devices.eventQueuePostUnlessSuspending(queue, event, count);
  return posted == 1 ? 0 : kSipPostFailed;
}

namespace {

void nullDisplayableSuspend() {}
void nullDisplayableResume() { vmDeviceServices().spriteCanvasResumeStep(); }
void nullDisplayableStop() { vmDeviceServices().spriteCanvasStopStep(); }

constexpr omVmCallbackOps kNullDisplayableOps = {nullptr, nullDisplayableSuspend, nullDisplayableResume,
                                                 nullDisplayableStop};

}  // namespace

std::int32_t nullDisplayable_registerVmHandlers() {
  if (hooks.nullDisplayableTried) return 1;
  hooks.nullDisplayableTried = true;
  std::int32_t result = vmDeviceServices().registerVmCallbackOps(&kNullDisplayableOps);
  hooks.nullDisplayableRegistered = result == 1;
  return result;
}

std::int32_t omFileRegistry_add(std::int32_t fileHandle) {
  if (hooks.openFileCount >= kOpenFileRegistrySlots) return -1;
  hooks.openFiles[hooks.openFileCount++] = fileHandle;
  return 0;
}

void omFileRegistry_remove(std::int32_t fileHandle) {
  for (std::int32_t i = 0; i < hooks.openFileCount; ++i) {
    if (hooks.openFiles[i] != fileHandle) continue;
    for (std::int32_t j = i + 1; j < hooks.openFileCount; ++j) hooks.openFiles[j - 1] = hooks.openFiles[j];
    --hooks.openFileCount;
    return;
  }
}

void omFileRegistry_closeAll() {
  std::int32_t count = hooks.openFileCount;
  hooks.openFileCount = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (fileCloser) fileCloser(hooks.openFiles[i]);
    else PsaiFileClose(hooks.openFiles[i]);
  }
}

void setOpenFileCloser(OpenFileCloser closer) { fileCloser = closer; }

void classVerifiedHook(ClassRecord*) {}

void setExitHook(VmExitHook hook) { hooks.exitHook = hook; }

std::int32_t runExitHook(std::int32_t code) {
  if (!hooks.exitHook) return 0;
  hooks.exitHook(code);
  return 1;
}

void omLog_alert(const char* message) { vmLogAlert(message); }

std::int64_t omTime_getMillis() {
  std::uint32_t high = 0, low = 0;
  PsaiTimeGetTick(&high, &low);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

namespace {
std::int64_t systemWallClock() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
// Outside the reset sections: the host sets it once and it holds for every run.
WallClock wallClock = systemWallClock;
}  // namespace

void setWallClock(WallClock clock) { wallClock = clock ? clock : systemWallClock; }
std::int64_t wallClockMillis() { return wallClock(); }

}  // namespace quor
