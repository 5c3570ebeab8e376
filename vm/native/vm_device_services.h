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
  // The device layer's platform interrupt flag (a call or a similar interruption runs).
  // Setting it also stops the vibration and clears the backlight-blink-active flag.
  virtual bool platformInterruptFlag() { return interruptFlag_; }
  virtual void setPlatformInterruptFlag(bool set) { interruptFlag_ = set; }
  virtual void backlightStopFlashing() {}
  // The media layer gives up (acquire 0: takes back) its sound resource for an
  // interruption of the given blocking type (-3 to -1) and then calls the completion it
  // keeps in slot 1 (slot 0) with the three words stored with it. The stand-in has no
  // media playing, so it is done at once.
  using MediaResourceCompletion = void (*)(std::int32_t code, std::int32_t value, std::int32_t parameter);
  virtual void mediaSetResourceCompletion(std::int32_t slot, MediaResourceCompletion completion, std::int32_t code,
                                          std::int32_t value, std::int32_t parameter) {
    if (slot == 0 || slot == 1) completions_[slot] = {completion, code, value, parameter};
  }
  virtual void mediaPostResourceEvent(std::int32_t blockingType, std::int32_t release) {
    Completion done = completions_[release ? 1 : 0];
    completions_[release ? 1 : 0] = {};
    if (done.function) done.function(done.code, done.value, done.parameter);
  }
  // RkCvclIrRemoConStop: ends the second class library's infrared send; 0 or -1.
  virtual std::int32_t cvclIrRemoConStop() { return 0; }
  // The application manager's posting into a VM event queue: 1 posted. By default the
  // VM's own event queues (omEventQueue_post and its variant that drops events while the
  // suspend callbacks run).
  virtual std::int32_t eventQueuePost(std::int32_t queue, const std::int32_t* event, std::int32_t count);
  virtual std::int32_t eventQueuePostUnlessSuspending(std::int32_t queue, const std::int32_t* event,
                                                      std::int32_t count);

 private:
  struct Completion {
    MediaResourceCompletion function = nullptr;
    std::int32_t code = 0, value = 0, parameter = 0;
  };
  bool interruptFlag_ = false;
  Completion completions_[2];
};

void setVmDeviceServices(VmDeviceServices* services);  // null: the stand-in
VmDeviceServices& vmDeviceServices();

}  // namespace quor
