// What the VM hooks need from the device emulation, the media services and the
// application manager's event queues. Each subsystem installs its implementation
// with setVmDeviceServices; the stand-in has no device running and no event queue.
#pragma once

#include <cstdint>

namespace quor {

// A module's callbacks at VM start, suspend, resume and stop (null entries allowed).
struct omVmCallbackOps {
  void (*onStarted)();
  void (*onSuspended)();
  void (*onResumed)();
  void (*onStopped)();
};

class VmDeviceServices {
 public:
  virtual ~VmDeviceServices() = default;
  virtual void irRemoteAbortTransmission() {}
  virtual void voiceRecognitionAbort() {}
  virtual void subDisplaySetWallPaperImage(std::int32_t, std::int32_t, std::int32_t) {}
  virtual void motionSensorStop() {}
  virtual void keySensorStop() {}
  // Results 0 and 1 mean the sensor runs.
  virtual std::int32_t motionSensorStartDetection(std::int32_t parameter) { return 0; }
  virtual std::int32_t keySensorStart(std::int32_t mode) { return 0; }
  virtual void micStopPitchScan() {}
  // Milliseconds of vibration left (-1 without end), 0 when none runs.
  virtual std::int32_t vibrationRemaining() { return 0; }
  virtual void vibrationStop() {}
  // The VM host's table of module callback records: 1 registered, 0 full.
  virtual std::int32_t registerVmCallbackOps(const omVmCallbackOps* ops) { return 1; }
  virtual void spriteCanvasResumeStep() {}
  virtual void spriteCanvasStopStep() {}
  // The application manager's posting into a VM event queue: 1 posted.
  virtual std::int32_t eventQueuePost(std::int32_t queue, const std::int32_t* event, std::int32_t count) { return 0; }
  virtual std::int32_t eventQueuePostUnlessSuspending(std::int32_t queue, const std::int32_t* event,
                                                      std::int32_t count) {
    return 0;
  }
};

void setVmDeviceServices(VmDeviceServices* services);  // null: the stand-in
VmDeviceServices& vmDeviceServices();

}  // namespace quor
