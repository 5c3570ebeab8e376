// The Java natives of the VM host: the event threads of com/ombrel/micro/event (queue
// sets, waiting, reading), the ProcessEventHandler's answers to process events, and the
// life-cycle reports, properties and notifications of javax/microedition/midlet/MIDlet.
#include <cstdint>
#include <vector>

#include "vmhost/dm_notify.h"
#include "vmhost/host_notices.h"
#include "vmhost/vm_launch.h"
#include "vmhost/vm_life_cycle.h"
#include "vmhost/vm_modules.h"
#include "vm/native/event_queues.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_records.h"

using namespace quor;

// Parameter indexes: static natives count their arguments from 0, instance natives from
// 1 (0 is the receiver).
namespace {

constexpr std::int32_t kPropertyWorkBytes = 4096;

// Set by the first nativeNotifyAppResumed of a run, cleared when the application stops.
VM_BSS std::int32_t appStartedOnce;

// getNextEvent (handle, int[] event): the event's length, its ints copied into the array.
void getNextEventInto(std::int32_t handle, JavaObject* array) {
  std::int32_t room = array ? getIntArrayLength(array) : 0;
  std::vector<std::int32_t> event(256);
  std::int32_t length = omEventThread_getNextEvent(handle, event.data(), 256);
  for (std::int32_t i = 0; i < length && i < room; ++i) setIntArrayElement(array, i, event[static_cast<std::size_t>(i)]);
  pushIntResult(length);
}

void report(std::int32_t code) { omVmCallback_reportEvent(omVm_getId(), code, 0); }

// Stops the devices the NXCL module left switched on for the transition (0 suspend, 1 stop).
void deviceStop(std::int32_t transition) {
  const std::int32_t* stop = omVmState().deviceStop[transition];
  if (stop[1]) NAppHostServices().stopVibration();
  if (stop[0]) NAppHostServices().stopBacklightFlash();
}

}  // namespace

// int initEventQueue(int) of com/ombrel/micro/event/UiEventThread.
extern "C" void Java_com_ombrel_micro_event_UiEventThread_initEventQueue() {
  pushIntResult(omUiEventThread_createQueues());
}

extern "C" void Java_com_ombrel_micro_event_UiEventThread_getNextEvent() {
  getNextEventInto(nativeIntParameter(1), nativeObjectParameter(2));
}

// int initEventQueue(int) of com/ombrel/security/DialogEventThread: the queues a
// confirmation dialog reads while it owns the input.
extern "C" void Java_com_ombrel_security_DialogEventThread_initEventQueue() {
  pushIntResult(omDialogEventThread_createQueues());
}

extern "C" void Java_com_ombrel_security_DialogEventThread_getNextEvent() {
  getNextEventInto(nativeIntParameter(1), nativeObjectParameter(2));
}

// int initEventQueue(int eventInts) of com/ombrel/micro/event/ProcessEventThread.
extern "C" void Java_com_ombrel_micro_event_ProcessEventThread_initEventQueue() {
  std::int32_t eventInts = nativeIntParameter(1);
  if (eventInts < 1 || eventInts > 255) throwByClassName("java/lang/IllegalArgumentException");
  pushIntResult(omProcessEventThread_createQueue(eventInts));
}

extern "C" void Java_com_ombrel_micro_event_ProcessEventThread_getNextEvent() {
  getNextEventInto(nativeIntParameter(1), nativeObjectParameter(2));
}

extern "C" void Java_com_ombrel_micro_event_ProcessEventThread_isBackwardCompatibleZ4() { pushIntResult(0); }

// boolean waitNextEvent(int handle) of AbstractEventThread: true when an event is there;
// otherwise the thread waits and its result becomes false once an event has come.
extern "C" void Java_com_ombrel_micro_event_AbstractEventThread_waitNextEvent() {
  std::int32_t handle = nativeIntParameter(0);
  pushIntResult(omEventThread_waitForEvent(handle) ? 1 : 0);
}

// void markServiceThread() of AbstractEventThread: the calling reader no longer keeps
// the program alive.
extern "C" void Java_com_ombrel_micro_event_AbstractEventThread_markServiceThread() { markCurrentThreadService(); }

extern "C" void Java_com_ombrel_micro_event_ProcessEventHandler_nativeExecuteVmSuspend() {
  pushIntResult(omVm_executeSuspend());
}

extern "C" void Java_com_ombrel_micro_event_ProcessEventHandler_nativeExecuteVmResume() {
  pushIntResult(omVm_executeResume());
}

extern "C" void Java_com_ombrel_micro_event_ProcessEventHandler_nativeExecuteVmStop() {
  pushIntResult(omVm_executeStop());
}

extern "C" void Java_com_ombrel_micro_event_ProcessEventHandler_nativeSweepKeyEventQueue() {
  if (omDm_queueIds().key != -1) omEventQueue_clear(omDm_queueIds().key);
}

extern "C" void Java_com_ombrel_micro_event_ProcessEventHandler_isThreadSwitchingMode() { pushIntResult(1); }

extern "C" void Java_com_ombrel_micro_event_ProcessEventHandler_nativeGetStatusBits() {
  pushIntResult(static_cast<std::int32_t>(omVmState_getStatusBits()));
}

extern "C" void Java_javax_microedition_midlet_MIDlet_initialize() { report(RK_VMEVENT_VMPAINTREADY); }

extern "C" void Java_javax_microedition_midlet_MIDlet_notifyResumeEvent() {
  if (!nativeIntParameter(0)) omVmState().appStarted = 1;
  omProcessEvent_postRequest(kRequestResume);
}

extern "C" void Java_javax_microedition_midlet_MIDlet_nativeSystemExit() { exitVmWithCode(nativeIntParameter(0)); }

extern "C" void Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty() {
  auto* name = reinterpret_cast<JavaString*>(nativeObjectParameter(0));
  if (!name) throwByClassName("java/lang/NullPointerException");
  std::string key = getStringUtf8(name);
  std::vector<char> value(kPropertyWorkBytes);
  std::int32_t found = omAppProperty_get(key.c_str(), value.data(), kPropertyWorkBytes);
  if (found == -2) throwOutOfMemoryError();
  pushObjectResult(found < 0 ? nullptr : nativeNewStringFromUtf8(value.data(), found));
}

extern "C" void Java_javax_microedition_midlet_MIDlet_nativeNotifyAppStopped() {
  deviceStop(1);
  omVmState().appStarted = 0;
  report(RK_VMEVENT_APPDESTROYED);
  appStartedOnce = 0;
}

// void nativeNotifyStartFailure(String why): the MIDlet could not start; the manager says so.
extern "C" void Java_javax_microedition_midlet_MIDlet_nativeNotifyStartFailure() {
  auto* why = reinterpret_cast<JavaString*>(nativeObjectParameter(0));
  std::string text = why ? getStringUtf8(why) : std::string();
  NAppSetStartFailure(text.data(), text.size());
}

extern "C" void Java_javax_microedition_midlet_MIDlet_nativeNotifyAppSuspended() {
  bool byApplication = nativeIntParameter(1) != 0;
  deviceStop(0);
  omVmStateRecord& state = omVmState();
  if (!state.running) return;
  state.appPaused = 1;
  if (!omVm_eventsActive()) return;
  report(byApplication ? RK_VMEVENT_APPPAUSED_BYAPP : RK_VMEVENT_APPPAUSED);
  if (state.selectorSeen) state.resumePending = 1;
  omVmState_setStatusBits(kStatusSuspend, 1);
  omProcessEvent_postPause(0);
}

extern "C" void Java_javax_microedition_midlet_MIDlet_nativeNotifyAppResumed() {
  if (!appStartedOnce) {
    report(RK_VMEVENT_APPSTARTED);
    appStartedOnce = 1;
    return;
  }
  omVmState().appPaused = 0;
  if (omVm_eventsActive()) report(RK_VMEVENT_APPRESUMED);
}

extern "C" void Java_javax_microedition_midlet_MIDlet_nativePlatformRequest() {
  auto* url = reinterpret_cast<JavaString*>(nativeObjectParameter(0));
  std::int32_t length = url ? getStringLength(url) : 0;
  std::vector<std::uint16_t> chars;
  if (length > 0) {
    stringLock(url);
    const std::uint16_t* data = getStringChars(url);
    chars.assign(data, data + length);
    stringUnlock(url);
  }
  pushIntResult(NAppHostServices().platformRequest(length > 0 ? chars.data() : nullptr, length));
}

extern "C" void Java_javax_microedition_midlet_MIDlet_nativeStateCallbackToApp() {
  omVmState_setStatusBits(static_cast<std::uint32_t>(nativeIntParameter(0)), nativeIntParameter(1) ? 1 : 0);
}

extern "C" void Java_javax_microedition_midlet_MIDlet_nativePostShowNotify() { DmNotifyShowHideEvent(1); }
extern "C" void Java_javax_microedition_midlet_MIDlet_nativePostHideNotify() { DmNotifyShowHideEvent(0); }

extern "C" void Java_javax_microedition_midlet_MIDlet_isHosted() { pushIntResult(omVmState().running ? 1 : 0); }

extern "C" void Java_javax_microedition_midlet_MidletSelector_nativeNotifySelectorResumed() {
  omVmStateRecord& state = omVmState();
  if (!state.selectorSeen) {
    state.selectorSeen = 1;
  } else {
    state.resumePending = 0;
  }
  state.selectorShown = 1;
}

extern "C" void Java_javax_microedition_midlet_MidletSelector_nativeNotifySelectorGoesHidden() {
  omVmState().selectorShown = 0;
}

extern "C" void Java_javax_microedition_midlet_MidletSelector_nativeSetAppStart() { omVmState().appStarted = 1; }
extern "C" void Java_javax_microedition_midlet_MidletSelector_register() {}

// AppProperties.getProperty: the same lookup as MIDlet.nativeGetAppProperty.
extern "C" void Java_com_ombrel_midlet_AppProperties_getProperty() {
  Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty();
}
