// Notifications from the handset's platform threads (Bluetooth dispatcher, device and
// media workers, the microphone, the television, the mail agent, the input-method
// window) and the completions of native worker threads. Each builds a small record of
// ints and posts it into the queue its Java event thread reads; the post wakes the VM.
// Any thread; none blocks. The queues are made by the event threads' initEventQueue
// natives below and are missing (id -1) until then, and again at every VM start.
// What they need of the device layer goes through VmDeviceServices; the sound-device
// hand-over of a call through VmSoundDevice, which the media layer installs at every
// power-on (its stand-in, with no players, completes at once).
#pragma once

#include <cstdint>

namespace quor {

// The handset-platform event threads' queues (fixed-size events of n ints, one reader
// of the second class); each returns the reader's handle.
std::int32_t omNxclPlatformEventThread_createQueue(std::int32_t eventInts);   // 30 events
std::int32_t omNxclMailAgentEventThread_createQueue(std::int32_t eventInts);  // 30 events
std::int32_t omNxclMicControlEventThread_createQueue(std::int32_t eventInts); // 30 events
std::int32_t omNxclTelevisionEventThread_createQueue(std::int32_t eventInts); // 10 events
std::int32_t omCvclJoinerThread_createQueue(std::int32_t eventInts);          // 4 events + 4 ints
std::int32_t omCvclPlatformEventThread_createQueue(std::int32_t eventInts);   // 20 events + 20 ints
// The input-method thread's queue: fixed, `capacity` ints of 1-int events.
std::int32_t omInputMethod_createQueue(std::int32_t capacity);

// Bluetooth: the queue made by the Bluetooth natives. 0 registered, -1 on failure.
std::int32_t DmmJabwtRegisterEventQueue(void* queue);
// Posts (record[1] >> 16) ints of the record; 0, or -1 (null record, no queue, refused).
std::int32_t DmmJabwtNotifyEvent(std::int32_t reserved, const std::int32_t* record);

// NXCL platform events {code, value, parameter'}: calls and similar interruptions
// (300-302, 390, 900) first have the media layer give up its sound resource; 321 ends
// the interruption. 1 when deferred to the media layer or without a queue, else the post's.
std::int32_t DmNxclNotifyPlatformEvent(std::int32_t code, std::int32_t value, std::int32_t parameter);
// 420 and 421 post {code, value}; other codes 0; no queue 1.
std::int32_t DmNxclNotifyMailAgentEvent(std::int32_t code, std::int32_t value);
// Microphone events 500-511 (500-502 and 505 complete the pending asynchronous call).
std::int32_t DmNxclNotifyMicControlEvent(std::int32_t code, std::int32_t value);
// {code, 0, 0}; no queue 1.
std::int32_t DmNxclNotifyTelevisionEvent(std::int32_t code);
// {1} unless the VM runs its suspend callbacks; 0 without a queue.
std::int32_t DmNotifyInputMethodEvent();
// Completes the pending infrared send of the first class library (RkIrRemoteControlHandle)
// when it is `handle`: posts {handle, 0, result, 0} to the joiner; -1 when none or
// another is pending.
std::int32_t DmNxclNotifyIrRemoConAsyncFunctionEvent(std::int32_t handle, std::int32_t result);
// Ends a pending infrared send of the first class library: its completion with result -1,
// then the sender stopped (before a platform application runs, and at VM suspend and
// stop); 0, or -1 when none is pending.
std::int32_t DmNxclCancelIrRemoCon();

// The pending asynchronous microphone call (the MicControl natives; -1 none).
void DmMicControlSetPendingHandle(std::int32_t handle);
std::int32_t DmMicControlPendingHandle();

// CVCL platform events {code, value} (posted unless the VM runs its suspend callbacks):
// 0 posted or deferred, 1 not taken (no queue, events of that sort switched off),
// -1 refused, -2 invalid parameter.
std::int32_t DmCvclNotifyPlatformEvent(std::int32_t code, std::int32_t value, std::int32_t parameter);
// The CVCL platform thread's switches (its natives set them).
void DmCvclSetResidentEventsActive(std::int32_t active);
void DmCvclSetBodyOpenEventsActive(std::int32_t active);
// {101, a, b, c} / {102, a, b, 0} into the CVCL joiner queue: 0, or -1 with a log line.
std::int32_t DmCvclPostJoinerEvent101(std::int32_t a, std::int32_t b, std::int32_t c);
std::int32_t DmCvclPostJoinerEvent102(std::int32_t a, std::int32_t b);
// The pending CVCL infrared-remote call (-1 none); cancelling posts {102, handle, -1}
// and stops the sending (its result), or gives the stored value when none is pending.
void DmCvclSetPendingIrRemoCon(std::int32_t handle);
std::int32_t DmCvclCancelIrRemoCon();
// The operator module's VM callbacks: on suspend and stop a pending call is cancelled.
void omCvcl_registerVmCallbacks();

// Native-thread completions {handle, 0, result, value} into the joiner queue.
std::int32_t omNativeJoiner_post(std::int32_t handle, std::int32_t result, std::int32_t value);  // 0, -1
std::int32_t omNativeJoiner_postUnlessSuspending(std::int32_t handle, std::int32_t result, std::int32_t value);
std::int32_t DmNotifyEncoderJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value);  // 0, -99
std::int32_t DmNotifyPimJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value);      // 0, -1
std::int32_t DmNotifyDataFolderJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value);
std::int32_t DmNotifyTelevisionJoinEvent(std::int32_t handle, std::int32_t result);
std::int32_t DmNotifyImageJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value);    // 0, -1

// Each VM start: no queues, nothing pending, switches off.
void omPlatformNotify_reset();

}  // namespace quor
