// Notifications from the handset's platform threads (see platform_notify.h).
#include "vmhost/platform_notify.h"

#include <initializer_list>

#include "vmhost/vm_modules.h"
#include "vm/native/event_queue_natives.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_device_services.h"
#include "vm/native/vm_sound_device.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_printf.h"

namespace quor {

namespace {

// Plain words shared by the notification threads and the natives; the queue ids are -1
// (Bluetooth 0) until the Java threads made their queues.
struct NotifyState {
  std::int32_t nxclPlatform, mailAgent, micControl, television, cvclJoiner, cvclPlatform, inputMethod, bluetooth;
  // Joiner handles of calls still waiting for their completion. Whoever completes one sets the
  // field back to -1, so that a call is not answered twice.
  std::int32_t micPending, cvclIrPending;
  std::int32_t residentEvents, bodyOpenEvents;
  std::int32_t cvclInterruption;  // blocking type -3 to -1 of the running interruption, 0 none
};
// The values follow the field order: seven queue ids at -1, Bluetooth at 0, two pending handles at
// -1, then both switches and the interruption at 0. A field added in the middle needs its value at
// the same place here.
constexpr NotifyState kInitial = {-1, -1, -1, -1, -1, -1, -1, 0, -1, -1, 0, 0, 0};
VM_DATA NotifyState state = kInitial;

constexpr const char* kCvclInvalid = "[CVCL] PlatformEvent: invalid parameter.\n";

std::int32_t postTo(std::int32_t queue, std::initializer_list<std::int32_t> ints) {
  return omEventQueue_post(queue, ints.begin(), static_cast<std::int32_t>(ints.size()));
}

// A fixed-size queue of `events` events of n ints plus `spare` ints; its id into *id.
std::int32_t makeFixedQueue(std::int32_t events, std::int32_t spare, std::int32_t eventInts, std::int32_t* id) {
  // Only the low 16 bits of the event size count. The capacity is in ints: 30 events of 3 ints
  // make 90, and the joiner's 4 events of 4 ints plus 4 spare make 20.
  std::int32_t n = eventInts & 0xFFFF;
  omEventQueue* queue = omEventQueue_create(events * n + spare, n, true);
  // The reader is registered before the id is stored, so notifications keep seeing "no queue"
  // until the queue has its reader.
  std::int32_t handle = omEventThread_registerQueue(queue, kEventClassSecond);
  *id = omEventQueue_register(queue);
  return handle;
}

// -3 to -1 name the media that an interruption blocks; any other value blocks none.
bool blocksMedia(std::int32_t parameter) { return parameter >= -3 && parameter <= -1; }

// Runs as the sound device's completion, possibly well after the notification, so it checks the
// queue id again: a reset in between puts it back to -1.
void postNxclDeferred(std::int32_t code, std::int32_t value, std::int32_t parameter) {
  if (state.nxclPlatform != -1) postTo(state.nxclPlatform, {code, value, parameter});
}

// The CVCL counterpart, also run as a completion. It reads the resident switch at that moment, so
// an event deferred while the switch was on is dropped if it has been turned off since.
void postCvclDeferred(std::int32_t code, std::int32_t value, std::int32_t) {
  bool known = (code >= 300 && code <= 302) || code == 321;
  if (known && state.residentEvents && state.cvclPlatform != -1) {
    const std::int32_t event[2] = {code, value};
    omEventQueue_postUnlessSuspending(state.cvclPlatform, event, 2);
  }
}

// Does not test for a missing queue itself; the caller must have done so. A post refused during
// the suspend callbacks gives -1 like any other refusal.
std::int32_t postCvcl(std::int32_t code, std::int32_t value) {
  const std::int32_t event[2] = {code, value};
  if (omEventQueue_postUnlessSuspending(state.cvclPlatform, event, 2)) return 0;
  consolePrintf("[CVCL] PlatformEvent: enqueue event failed.\n");
  return -1;
}

std::int32_t postCvclJoiner(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  if (state.cvclJoiner == -1) {
    consolePrintf("[CVCL] Not ready to enqueue event.\n");
    return -1;
  }
  if (postTo(state.cvclJoiner, {a, b, c, d})) return 0;
  consolePrintf("[CVCL] NativeJoinner: enqueue event failed.\n");
  return -1;
}

void cancelCvclIrOnSuspendOrStop() { DmCvclCancelIrRemoCon(); }

// The same cancel serves both filled slots; its result is dropped because the callbacks return
// nothing.
const omVmCallbackOps kCvclCallbacks = {nullptr, &cancelCvclIrOnSuspendOrStop, nullptr, &cancelCvclIrOnSuspendOrStop};

}  // namespace

std::int32_t omNxclPlatformEventThread_createQueue(std::int32_t n) { return makeFixedQueue(30, 0, n, &state.nxclPlatform); }
std::int32_t omNxclMailAgentEventThread_createQueue(std::int32_t n) { return makeFixedQueue(30, 0, n, &state.mailAgent); }
std::int32_t omNxclMicControlEventThread_createQueue(std::int32_t n) { return makeFixedQueue(30, 0, n, &state.micControl); }
std::int32_t omNxclTelevisionEventThread_createQueue(std::int32_t n) { return makeFixedQueue(10, 0, n, &state.television); }
std::int32_t omCvclJoinerThread_createQueue(std::int32_t n) { return makeFixedQueue(4, 4, n, &state.cvclJoiner); }
std::int32_t omCvclPlatformEventThread_createQueue(std::int32_t n) { return makeFixedQueue(20, 20, n, &state.cvclPlatform); }
std::int32_t omInputMethod_createQueue(std::int32_t capacity) { return makeFixedQueue(capacity, 0, 1, &state.inputMethod); }

std::int32_t DmmJabwtRegisterEventQueue(void* queue) {
  // Bluetooth ids are valid from 1 up, which is why 0 stands for no queue here. A failed
  // registration leaves the earlier id in place.
  std::int32_t id = queue ? omEventQueue_register(static_cast<omEventQueue*>(queue)) : -1;
  if (id < 1) {
    consolePrintf("OMBREL:JABWT:ERR: failed to register event queue\n");
    return -1;
  }
  state.bluetooth = id;
  return 0;
}

std::int32_t DmmJabwtNotifyEvent(std::int32_t, const std::int32_t* record) {
  if (!record) {
    consolePrintf("OMBREL:ERR:DmmJabwtNotifyEvent: param == NULL!\n");
    return -1;
  }
  // The upper half of the second int is the length of the whole record in ints, counted from
  // record[0]: 0x00040000 posts 4 ints. The record must really hold that many.
  auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(record[1]) >> 16);
  if (state.bluetooth < 1 || !omEventQueue_post(state.bluetooth, record, count)) {
    consolePrintf("OMBREL:ERR:DmmJabwtNotifyEvent: failed to enqueue\n");
    return -1;
  }
  return 0;
}

std::int32_t DmNxclNotifyPlatformEvent(std::int32_t code, std::int32_t value, std::int32_t parameter) {
  if (state.nxclPlatform == -1) return 1;
  VmDeviceServices& devices = vmDeviceServices();
  bool interruption = code == 300 || code == 301 || code == 302 || code == 390 || code == 900;
  if (interruption || code == 321) {
    bool media = blocksMedia(parameter);
    // Java receives 1 or 0 for "media blocked", not the blocking type itself; the type goes only
    // to the sound device.
    std::int32_t flagged = media ? 1 : 0;
    bool wasInterrupted = devices.platformInterruptFlag();
    if (interruption && media && !wasInterrupted) {
      // The flag is up before the event can be delivered: the completion may post it at
      // once, and the application reads isInterrupted() in its handler.
      devices.setPlatformInterruptFlag(true);
      // The completion is installed before the request, since the device may finish at once. Code
      // 300 with parameter -2 requests resource event (-2, 1) and later delivers {300, value, 1}.
      // A second interruption while the flag is up skips this and is posted directly.
      vmSoundDevice().setCompletion(1, &postNxclDeferred, code, value, 1);
      vmSoundDevice().postResourceEvent(parameter, 1);
      return 1;
    }
    // The flag falls whatever the parameter is, but only a media type waits for the sound device
    // to take its resource back. With parameter 0 the event {321, value, 0} is posted directly
    // below.
    if (code == 321 && wasInterrupted) {
      devices.setPlatformInterruptFlag(false);
      if (media) {
        vmSoundDevice().setCompletion(0, &postNxclDeferred, 321, value, 1);
        vmSoundDevice().postResourceEvent(parameter, 0);
        return 1;
      }
    }
    parameter = flagged;
  }
  return postTo(state.nxclPlatform, {code, value, parameter});
}

std::int32_t DmNxclNotifyMailAgentEvent(std::int32_t code, std::int32_t value) {
  if (state.mailAgent == -1) return 1;
  if (code != 420 && code != 421) return 0;
  return postTo(state.mailAgent, {code, value});
}

std::int32_t DmNxclNotifyMicControlEvent(std::int32_t code, std::int32_t value) {
  if (state.micControl == -1) return 1;
  // Leaves 500 to 506, 510 and 511.
  if (code < 500 || code > 511 || (code >= 507 && code <= 509)) return 0;
  if (code == 500 || code == 501 || code == 502 || code == 505) {
    // The handle is taken out before the post, so a new call started by the woken Java thread is
    // not overwritten. If the post fails it is put back for a later event to complete. Without a
    // pending call these four codes are dropped and do not reach the queue.
    std::int32_t handle = state.micPending;
    state.micPending = -1;
    if (handle == -1) return 0;
    if (omNativeJoiner_post(handle, value, 0) != 0) {
      state.micPending = handle;
      return 0;
    }
  }
  return postTo(state.micControl, {code, value});
}

std::int32_t DmNxclNotifyTelevisionEvent(std::int32_t code) {
  if (state.television == -1) return 1;
  return postTo(state.television, {code, 0, 0});
}

std::int32_t DmNotifyInputMethodEvent() {
  if (state.inputMethod == -1) return 0;
  const std::int32_t event[1] = {1};
  return omEventQueue_postUnlessSuspending(state.inputMethod, event, 1);
}

std::int32_t DmNxclNotifyIrRemoConAsyncFunctionEvent(std::int32_t handle, std::int32_t result) {
  std::int32_t pending = RkIrRemoteControlHandle();
  // The handles must match, so a late completion of an earlier send cannot end a newer one.
  if (pending == -1 || pending != handle) return -1;
  RkSetIrRemoteControlHandle(-1);
  std::int32_t posted = omNativeJoiner_post(handle, result, 0);
  // A refused post leaves the send pending, so the completion can be reported again.
  if (posted != 0) RkSetIrRemoteControlHandle(handle);
  return posted;
}

std::int32_t DmNxclCancelIrRemoCon() {
  std::int32_t pending = RkIrRemoteControlHandle();
  if (pending == -1) return -1;
  // Cleared before the sender is stopped: a completion arriving meanwhile finds nothing pending
  // and gets -1, so Java sees one result. The sender is stopped even when the post fails.
  RkSetIrRemoteControlHandle(-1);
  std::int32_t posted = omNativeJoiner_post(pending, -1, 0);
  vmDeviceServices().irRemoConStop();
  return posted;
}

void DmMicControlSetPendingHandle(std::int32_t handle) { state.micPending = handle; }
std::int32_t DmMicControlPendingHandle() { return state.micPending; }

std::int32_t DmCvclNotifyPlatformEvent(std::int32_t code, std::int32_t value, std::int32_t parameter) {
  if (state.cvclPlatform == -1) return 1;
  VmDeviceServices& devices = vmDeviceServices();
  bool deferred = false;
  if (code >= 300 && code <= 302) {
    // 0 is valid and means an interruption that blocks no media. The check comes before the switch
    // is looked at, so a bad parameter gives -2 even with resident events off.
    if (parameter < -3 || parameter > 0) {
      consolePrintf("%s", kCvclInvalid);
      return -2;
    }
    // Only the first blocking interruption takes the sound resource; a further one before 321 is
    // posted directly. This also happens with resident events off: sound, backlight flashing and
    // vibration still stop, and only the Java event is withheld.
    if (parameter != 0 && state.cvclInterruption == 0) {
      vmSoundDevice().setCompletion(1, &postCvclDeferred, code, value, 0);
      vmSoundDevice().postResourceEvent(parameter, 1);
      devices.backlightStopFlashing();
      devices.vibrationStop();
      state.cvclInterruption = parameter;
      deferred = true;
    }
  }
  // Code 303 joins here, without the parameter check or the sound hand-over.
  if (code >= 300 && code <= 303) {
    if (!state.residentEvents) return 1;
    return deferred ? 0 : postCvcl(code, value);
  }
  if (code == 321) {
    if (state.cvclInterruption != 0) {
      // The resource is given back under the type remembered from the start of the interruption;
      // the parameter passed with 321 is ignored. The event itself is posted by the completion.
      vmSoundDevice().setCompletion(0, &postCvclDeferred, 321, value, 0);
      vmSoundDevice().postResourceEvent(state.cvclInterruption, 0);
    }
    state.cvclInterruption = 0;
    return state.residentEvents ? 0 : 1;
  }
  // Any value other than 0 or 1 falls through to the invalid-parameter result.
  if (code == 330 && (value == 0 || value == 1)) {
    if (!state.bodyOpenEvents) return 1;
    return postCvcl(code, value);
  }
  consolePrintf("%s", kCvclInvalid);
  return -2;
}

void DmCvclSetResidentEventsActive(std::int32_t active) { state.residentEvents = active; }
void DmCvclSetBodyOpenEventsActive(std::int32_t active) { state.bodyOpenEvents = active; }

std::int32_t DmCvclPostJoinerEvent101(std::int32_t a, std::int32_t b, std::int32_t c) {
  return postCvclJoiner(101, a, b, c);
}

std::int32_t DmCvclPostJoinerEvent102(std::int32_t a, std::int32_t b) {
  // Cleared even if the post then fails, so a later cancel does not answer the same call again.
  state.cvclIrPending = -1;
  return postCvclJoiner(102, a, b, 0);
}

void DmCvclSetPendingIrRemoCon(std::int32_t handle) { state.cvclIrPending = handle; }

std::int32_t DmCvclCancelIrRemoCon() {
  // Copied first, because posting event 102 clears the field. Java gets its -1 before the sending
  // is stopped.
  std::int32_t handle = state.cvclIrPending;
  if (handle < 1) return handle;
  DmCvclPostJoinerEvent102(handle, -1);
  return vmDeviceServices().cvclIrRemoConStop();
}

void omCvcl_registerVmCallbacks() { omVmCallback_registerFunction(&kCvclCallbacks); }

std::int32_t omNativeJoiner_post(std::int32_t handle, std::int32_t result, std::int32_t value) {
  // Turns the queue's nonzero-for-success into 0 or -1, which the callers above rely on to decide
  // whether a handle must be restored.
  return postTo(joinerQueueId(), {handle, 0, result, value}) ? 0 : -1;
}

std::int32_t omNativeJoiner_postUnlessSuspending(std::int32_t handle, std::int32_t result, std::int32_t value) {
  const std::int32_t event[4] = {handle, 0, result, value};
  return omEventQueue_postUnlessSuspending(joinerQueueId(), event, 4) ? 0 : -1;
}

std::int32_t DmNotifyEncoderJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value) {
  // A bad handle and a refused post look the same to the encoder: both give -99.
  if (handle < 1 || omNativeJoiner_post(handle, result, value) != 0) return -99;
  return 0;
}

std::int32_t DmNotifyPimJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value) {
  return omNativeJoiner_post(handle, result, value);
}

std::int32_t DmNotifyDataFolderJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value) {
  return omNativeJoiner_post(handle, result, value);
}

std::int32_t DmNotifyTelevisionJoinEvent(std::int32_t handle, std::int32_t result) {
  return omNativeJoiner_post(handle, result, 0);
}

std::int32_t DmNotifyImageJoinEvent(std::int32_t handle, std::int32_t result, std::int32_t value) {
  if (handle < 1) return -1;
  return omNativeJoiner_post(handle, result, value);
}

// Only forgets ids and handles: pending calls are not completed and the queues are not freed here.
void omPlatformNotify_reset() { state = kInitial; }

}  // namespace quor
