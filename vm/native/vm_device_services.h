// What the VM hooks need from the device emulation and the application manager's event
// queues (the media layer's sound device is in vm_sound_device.h). Each subsystem installs
// its implementation with setVmDeviceServices; the stand-in has no device running.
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

// The microphone values of VmDeviceServices::micGet and micSet (only volume and echo are set).
enum : std::int32_t { kMicMaxVolume = 0, kMicVolume = 1, kMicMaxEcho = 2, kMicEcho = 3, kMicScanInterval = 4 };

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
  // The karaoke microphone's porting calls (the stand-in has no microphone: -1). A
  // switch, a level set or a scan start that gives 0 is answered later through
  // DmNxclNotifyMicControlEvent; the getters' values are kMic* below.
  virtual std::int32_t micSwitch(std::int32_t off) { return -1; }
  virtual std::int32_t micGet(std::int32_t value) { return -1; }
  virtual std::int32_t micSet(std::int32_t value, std::int32_t level) { return -1; }
  virtual std::int32_t micStartPitchScan(std::int8_t* pitch, std::int32_t pitchWords, std::int8_t* voice,
                                         std::int32_t voiceWords) {
    return -1;
  }
  virtual std::int32_t micStopPitchScan() { return -1; }
  virtual std::int32_t micGetTime(std::int32_t slot, std::int32_t* first, std::int32_t* second) { return -1; }
  // The first class library's infrared remote control: count frames of 14 ints (int 11
  // the VM address of the frame's data); the sender posts the end of the send for the
  // handle (DmNxclNotifyIrRemoConAsyncFunctionEvent). Below 0: refused (the stand-in has
  // no infrared port).
  virtual std::int32_t irRemoConStart(const std::int32_t* frames, std::int32_t count, std::int32_t handle) {
    return -1;
  }
  virtual void irRemoConStop() {}
  // The second class library's telephony texts: UTF-16 into the buffers, each length
  // the room in units on the way in and the units written on the way out; the result is
  // the query's. The stand-in has no telephony: nothing written, -1.
  virtual std::int32_t telephonyCallingInfo(std::uint16_t* name, std::int32_t* nameLength, std::uint16_t* number,
                                            std::int32_t* numberLength) {
    *nameLength = *numberLength = 0;
    return -1;
  }
  virtual std::int32_t telephonyReceivedInfo(std::int32_t which, std::uint16_t* name, std::int32_t* nameLength,
                                             std::uint16_t* address, std::int32_t* addressLength, std::int32_t* detail) {
    *nameLength = *addressLength = 0;
    return -1;
  }
  virtual std::int32_t telephonyAlarmInfo(std::int32_t which, std::uint16_t* comment, std::int32_t* length) {
    *length = 0;
    return -1;
  }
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
  // RkCvclIrRemoConStop: ends the second class library's infrared send; 0 or -1.
  virtual std::int32_t cvclIrRemoConStop() { return 0; }
  // The application manager's posting into a VM event queue: 1 posted. By default the
  // VM's own event queues (omEventQueue_post and its variant that drops events while the
  // suspend callbacks run).
  virtual std::int32_t eventQueuePost(std::int32_t queue, const std::int32_t* event, std::int32_t count);
  virtual std::int32_t eventQueuePostUnlessSuspending(std::int32_t queue, const std::int32_t* event,
                                                      std::int32_t count);

 private:
  bool interruptFlag_ = false;
};

void setVmDeviceServices(VmDeviceServices* services);  // null: the stand-in
VmDeviceServices& vmDeviceServices();

}  // namespace quor
