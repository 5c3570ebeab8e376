// Natives of three handset classes that mostly keep books around the device emulation's
// porting calls: com/nuvix/io/RemoteControl (infrared frames whose data arrays stay
// pinned while they are sent), com/nuvix/io/MicControl (the karaoke microphone and its
// pitch scan, with the queue of its event thread) and the queue, switches and telephony
// queries of jp/co/dovra/cldc/cvcl20/PlatformEventThread.
#include <cstdint>

#include "vmhost/handset_natives.h"
#include "vmhost/platform_notify.h"
#include "vmhost/vm_modules.h"
#include "vmhost/vm_launch.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/event_queues.h"
#include "vm/native/vm_device_services.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

constexpr std::int32_t kFrameInts = 14;
constexpr std::int32_t kFrameParameters = 13;

// The data set being sent: n VM words of pinned data arrays, then n frames of 14 ints.
VM_BSS std::uint32_t* remoteTable;
VM_BSS std::int32_t remoteFrames;

std::int32_t* remoteFrame(std::int32_t index) {
  return reinterpret_cast<std::int32_t*>(remoteTable + remoteFrames) + index * kFrameInts;
}

void releaseRemoteData() {
  if (!remoteTable) return;
  for (std::int32_t i = remoteFrames - 1; i >= 0; --i)
    if (remoteTable[i]) objectUnlock(fromVmWord<JavaArray>(remoteTable[i]));
  freeHeapBuffer(remoteTable);
  remoteTable = nullptr;
  remoteFrames = 0;
}

// The running pitch scan: this run's field indexes and the two arrays it keeps pinned.
VM_BSS std::int32_t scanFieldsKnown;
VM_BSS std::uint32_t pitchDataField;
VM_BSS std::uint32_t voiceDataField;
VM_BSS std::uint32_t scanPitch;
VM_BSS std::uint32_t scanVoice;
VM_BSS std::int32_t scanRunning;

void unpinScanArrays() {
  objectUnlock(fromVmWord<JavaArray>(scanPitch));
  objectUnlock(fromVmWord<JavaArray>(scanVoice));
  scanPitch = scanVoice = 0;
  scanRunning = 0;
}

// A setter's first argument: a completion handle of 0 or more is the pending call.
void keepMicHandle(std::int32_t handle) {
  if (handle >= 0) DmMicControlSetPendingHandle(handle);
}

// The telephony texts of the last query, kept for the run (UTF-16, lengths in units).
struct TelephonyText {
  std::uint16_t chars[256];
  std::int32_t length;
};
VM_BSS TelephonyText callingName, callingNumber, receivedName, receivedAddress, alarmComment;
VM_BSS std::int32_t receivedDetail;

void clearText(TelephonyText& text, std::int32_t room) {
  for (std::uint16_t& c : text.chars) c = 0;
  text.length = room;  // in: the room, out: the units the query wrote
}

void pushText(const TelephonyText& text) {
  std::int32_t length = text.length > 256 ? 256 : text.length;
  pushObjectResult(length > 0 ? nativeNewStringFromChars(text.chars, length) : nullptr);
}

// At VM suspend and stop the device cannot answer the application: a pending infrared
// send ends with -1, and a running pitch scan stops and lets its arrays go.
void endDeviceCalls() {
  DmNxclCancelIrRemoCon();
  if (scanRunning) {
    vmDeviceServices().micStopPitchScan();
    unpinScanArrays();
  }
}

const omVmCallbackOps kHandsetCallbacks = {nullptr, &endDeviceCalls, nullptr, &endDeviceCalls};

// getNextEvent (handle, int[] event) of the event threads here: the event's length.
void readEventInto(std::int32_t handle, JavaObject* array) {
  std::int32_t room = array ? getIntArrayLength(array) : 0;
  std::int32_t event[8] = {};
  std::int32_t length = omEventThread_getNextEvent(handle, event, 8);
  for (std::int32_t i = 0; i < length && i < room; ++i) setIntArrayElement(array, i, event[i]);
  pushIntResult(length);
}

}  // namespace

void quor::omHandset_registerVmCallbacks() { omVmCallback_registerFunction(&kHandsetCallbacks); }

extern "C" {

// ---- com/nuvix/io/RemoteControl (static natives) ----

void Java_com_nuvix_io_RemoteControl_nativeDataCount() {
  releaseRemoteData();
  std::int32_t n = nativeIntParameter(0);
  if (n < 1) return;
  auto* table = static_cast<std::uint32_t*>(allocHeapBuffer(static_cast<std::int64_t>(n) * (4 + 4 * kFrameInts)));
  if (!table) throwOutOfMemoryError();
  remoteTable = table;
  remoteFrames = n;
}

// (index, the 13 frame parameters, the frame's data bytes).
void Java_com_nuvix_io_RemoteControl_nativeSetData() {
  std::int32_t index = nativeIntParameter(0);
  JavaObject* parameters = nativeObjectParameter(1);
  auto* data = reinterpret_cast<JavaArray*>(nativeObjectParameter(2));
  // Checked here rather than trusted: a wrong index or a short array would write or read
  // outside the table.
  if (!remoteTable || index < 0 || index >= remoteFrames || !parameters || !data ||
      getIntArrayLength(parameters) < kFrameParameters)
    throwByClassName("java/lang/IllegalArgumentException");
  if (remoteTable[index]) objectUnlock(fromVmWord<JavaArray>(remoteTable[index]));
  remoteTable[index] = 0;
  if (objectLock(data) != 0) throwByClassName("java/lang/RuntimeException");
  remoteTable[index] = toVmWord(data);
  std::int32_t* frame = remoteFrame(index);
  for (std::int32_t i = 0; i <= 10; ++i) frame[i] = getIntArrayElement(parameters, i);
  // The data length in bits never promises more bytes than the array holds: the sender
  // reads (bits + 7) / 8 of them.
  std::int64_t bits = static_cast<std::int64_t>(getByteArrayLength(data)) * 8;
  if (frame[10] > bits) frame[10] = static_cast<std::int32_t>(bits);
  frame[11] = static_cast<std::int32_t>(toVmWord(data->bytes()));
  frame[12] = getIntArrayElement(parameters, 11);
  frame[13] = getIntArrayElement(parameters, 12);
}

// (frame count, completion handle).
void Java_com_nuvix_io_RemoteControl_nativeSend() {
  std::int32_t count = nativeIntParameter(0);
  std::int32_t handle = nativeIntParameter(1);
  if (!remoteTable || count < 1 || count > remoteFrames) {
    pushIntResult(-1);
    return;
  }
  RkSetIrRemoteControlHandle(handle);
  std::int32_t result = vmDeviceServices().irRemoConStart(remoteFrame(0), count, handle);
  if (result < 0) RkSetIrRemoteControlHandle(-1);
  pushIntResult(result);
}

void Java_com_nuvix_io_RemoteControl_nativeStop() { vmDeviceServices().irRemoConStop(); }

void Java_com_nuvix_io_RemoteControl_nativeUnlock() { releaseRemoteData(); }

// ---- com/nuvix/io/MicControl (static natives) ----

void Java_com_nuvix_io_MicControl_initializeFieldIndex() {
  char value[4];
  bool karaoke = omAppProperty_get("MIDqlet-Karaoke", value, sizeof value, true) == 1 && value[0] == 'X';
  if (karaoke && getClass("com/nuvix/io/PitchScanData")) {
    pitchDataField = getFieldIndexByClassName("_pitchData", "[B", "com/nuvix/io/PitchScanData");
    voiceDataField = getFieldIndexByClassName("_voiceData", "[B", "com/nuvix/io/PitchScanData");
    scanFieldsKnown = 1;
  }
  pushIntResult(karaoke ? 1 : 0);
}

void Java_com_nuvix_io_MicControl_nativeMicControlSwitch() {
  keepMicHandle(nativeIntParameter(0));
  pushIntResult(vmDeviceServices().micSwitch(nativeIntParameter(1) ? 0 : 1));
}

void Java_com_nuvix_io_MicControl_nativeGetMaxVolume() { pushIntResult(vmDeviceServices().micGet(kMicMaxVolume)); }
void Java_com_nuvix_io_MicControl_nativeGetVolume() { pushIntResult(vmDeviceServices().micGet(kMicVolume)); }
void Java_com_nuvix_io_MicControl_nativeGetMaxEchoLevel() { pushIntResult(vmDeviceServices().micGet(kMicMaxEcho)); }
void Java_com_nuvix_io_MicControl_nativeGetEchoLevel() { pushIntResult(vmDeviceServices().micGet(kMicEcho)); }
void Java_com_nuvix_io_MicControl_nativeGetScanInterval() {
  pushIntResult(vmDeviceServices().micGet(kMicScanInterval));
}

void Java_com_nuvix_io_MicControl_nativeSetVolume() {
  keepMicHandle(nativeIntParameter(0));
  pushIntResult(vmDeviceServices().micSet(kMicVolume, nativeIntParameter(1)));
}

void Java_com_nuvix_io_MicControl_nativeSetEchoLevel() {
  keepMicHandle(nativeIntParameter(0));
  pushIntResult(vmDeviceServices().micSet(kMicEcho, nativeIntParameter(1)));
}

// (completion handle, PitchScanData): both arrays stay pinned while the scan runs. The
// porting layer answers a start while a scan runs (1); the arrays of such a refused start
// are let go at once and the running scan keeps its own.
void Java_com_nuvix_io_MicControl_nativeStartPitchScan() {
  keepMicHandle(nativeIntParameter(0));
  JavaObject* scan = nativeObjectParameter(1);
  if (!scan || !scanFieldsKnown) {
    pushIntResult(-1);
    return;
  }
  auto* pitch = static_cast<JavaArray*>(getObjectField(pitchDataField, scan));
  auto* voice = static_cast<JavaArray*>(getObjectField(voiceDataField, scan));
  if (!pitch || !voice) throwByClassName("java/lang/NullPointerException");
  if (objectLock(pitch) != 0) throwByClassName("java/lang/RuntimeException");
  if (objectLock(voice) != 0) {
    objectUnlock(pitch);
    throwByClassName("java/lang/RuntimeException");
  }
  std::int32_t result = vmDeviceServices().micStartPitchScan(
      reinterpret_cast<std::int8_t*>(pitch->bytes()), static_cast<std::int32_t>(pitch->length / 4),
      reinterpret_cast<std::int8_t*>(voice->bytes()), static_cast<std::int32_t>(voice->length / 4));
  if (result != 0) {
    objectUnlock(pitch);
    objectUnlock(voice);
  } else {
    // A scan the device ended by itself still held its arrays here: the new one replaces it.
    if (scanRunning) unpinScanArrays();
    scanPitch = toVmWord(pitch);
    scanVoice = toVmWord(voice);
    scanRunning = 1;
  }
  pushIntResult(result);
}

void Java_com_nuvix_io_MicControl_nativeStopPitchScan() {
  std::int32_t result = nativeIntParameter(0) ? vmDeviceServices().micStopPitchScan() : 0;
  if (scanRunning && result != -1) unpinScanArrays();
  pushIntResult(result);
}

// The slot's time: the porting layer's first value in the high word, the second in the low.
void Java_com_nuvix_io_MicControl_nativeGetTime() {
  std::int32_t first = 0, second = 0;
  vmDeviceServices().micGetTime(nativeIntParameter(0), &first, &second);
  pushLongResult(static_cast<std::uint32_t>(second), static_cast<std::uint32_t>(first));
}

void Java_jp_co_dovra_cldc_nxcl12_micro_event_MicControlEventThread_initEventQueue() {
  pushIntResult(omNxclMicControlEventThread_createQueue(nativeIntParameter(1)));
}

void Java_jp_co_dovra_cldc_nxcl12_micro_event_MicControlEventThread_getNextEvent() {
  readEventInto(nativeIntParameter(1), nativeObjectParameter(2));
}

// ---- jp/co/dovra/cldc/nxcl12/micro/event/PlatformEventThread ----

void Java_jp_co_dovra_cldc_nxcl12_micro_event_PlatformEventThread_initEventQueue() {
  pushIntResult(omNxclPlatformEventThread_createQueue(nativeIntParameter(1)));
}

void Java_jp_co_dovra_cldc_nxcl12_micro_event_PlatformEventThread_getNextEvent() {
  readEventInto(nativeIntParameter(1), nativeObjectParameter(2));
}

// ---- jp/co/dovra/cldc/cvcl20/PlatformEventThread ----

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_initEventQueue() {
  pushIntResult(omCvclPlatformEventThread_createQueue(nativeIntParameter(1)));
}

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_getNextEvent() {
  readEventInto(nativeIntParameter(1), nativeObjectParameter(2));
}

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_residentEventActived() {
  DmCvclSetResidentEventsActive(nativeIntParameter(0) ? 1 : 0);
}

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_bodyOpenEventActived() {
  DmCvclSetBodyOpenEventsActive(nativeIntParameter(0) ? 1 : 0);
}

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetCallingInfo() {
  clearText(callingName, 256);
  clearText(callingNumber, 64);
  pushIntResult(vmDeviceServices().telephonyCallingInfo(callingName.chars, &callingName.length,
                                                               callingNumber.chars, &callingNumber.length));
}

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetCallingName() { pushText(callingName); }
void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetCallingNumber() { pushText(callingNumber); }

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetReceivedInfo() {
  clearText(receivedName, 256);
  clearText(receivedAddress, 256);
  receivedDetail = 0;
  pushIntResult(vmDeviceServices().telephonyReceivedInfo(nativeIntParameter(0), receivedName.chars,
                                                                &receivedName.length, receivedAddress.chars,
                                                                &receivedAddress.length, &receivedDetail));
}

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetReceivedName() { pushText(receivedName); }
void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetReceivedAddr() { pushText(receivedAddress); }
void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetReceivedDetail() { pushIntResult(receivedDetail); }

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetAlarmInfo() {
  clearText(alarmComment, 256);
  pushIntResult(
      vmDeviceServices().telephonyAlarmInfo(nativeIntParameter(0), alarmComment.chars, &alarmComment.length));
}

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_nativeGetAlarmComment() { pushText(alarmComment); }

void Java_jp_co_dovra_cldc_cvcl20_PlatformEventThread_systemExit() { nativeFatalError("Uncaught Throwable."); }

}  // extern "C"
