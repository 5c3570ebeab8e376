// Natives of the handset's karaoke pitch-scan data and voice recognition in the NXCL
// library. The recognition is the window's dialog, reached through the device layer; it
// completes the Java call waiting on the handle, first with 256 when it listens and then
// with its outcome. While it runs the media players give up the sound device.
//
// The Java call waits in NativeThreadJoinner.waitForNext. Before the VM blocks for a handset
// function a running recognition ends with 1024; a start refused because one runs leaves the
// running one its handle. PitchScanData reads the scan's little-endian samples.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "device/handset/karaoke.h"
#include "device/handset/voice_recognition.h"
#include "device/text/string_lists.h"
#include "media/registry/media_registry.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"
#include "vmhost/platform_notify.h"

using namespace quor;

namespace {

constexpr char kPitchScanData[] = "com/nuvix/io/PitchScanData";
constexpr std::int32_t kListening = 256, kBusy = 512, kStopped = 1024;
constexpr std::int32_t kSoundDevice = -1, kTakeSound = 1, kGiveSoundBack = 0;
constexpr std::int32_t kLanguageUnits = 127, kLanguageSlots = 10;

enum : std::int32_t { kIdle = 0, kRunning = 1, kFinished = 2, kAborted = 3 };

// This VM run's field indexes of the scan data's arrays (0 is a field index too).
VM_BSS std::int32_t scanFieldsKnown;
VM_BSS std::uint32_t pitchDataField;
VM_BSS std::uint32_t voiceDataField;
// The recognition of this VM run: its state and the handle its Java call waits on. The
// completion runs on the window's threads.
VM_BSS std::atomic<std::int32_t> recognitionState;
VM_BSS std::atomic<std::int32_t> recognitionHandle;

// Sample i of a byte array of 32-bit little-endian samples; 0 outside it.
std::int32_t sampleOf(std::uint32_t field, std::int32_t index) {
  JavaObject* self = nativeObjectParameter(0);
  void* array = self && scanFieldsKnown ? getObjectField(field, self) : nullptr;
  if (!array || index < 0 || index >= getByteArrayLength(array) / 4) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(getByteArrayData(array)) + 4 * index;
  return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The String's characters and a terminating NUL; an empty text for null or when the copy
// cannot be made.
std::vector<std::uint16_t> terminatedCopy(JavaObject* object) {
  std::vector<std::uint16_t> text;
  auto* string = reinterpret_cast<JavaString*>(object);
  try {
    if (string && stringLock(string)) {
      const std::uint16_t* chars = getStringChars(string);
      text.assign(chars, chars + getStringLength(string));
      stringUnlock(string);
    }
    text.push_back(0);
  } catch (...) {
    text.assign(1, 0);
  }
  return text;
}

void giveSoundBack() { mediaPostResourceEvent(kSoundDevice, kGiveSoundBack); }

// Every result of the recognition (on the window's threads).
std::int32_t recognitionDone(std::int32_t handle, std::int32_t result) {
  std::int32_t state = recognitionState.load();
  if (state == kAborted) return 0;
  if (state == kRunning && result != kListening) recognitionState = kFinished;
  if (result == kBusy || result == kStopped) giveSoundBack();
  return omNativeJoiner_post(handle, result, 0) != 0 ? -1 : 0;
}

// Before the VM blocks for a handset function: a running recognition ends without its
// own completion and the waiting Java call gets 1024.
void abortRecognition() {
  std::int32_t running = kRunning;
  if (!recognitionState.compare_exchange_strong(running, kAborted)) return;
  DevVoiceRecogAbort();
  giveSoundBack();
  omNativeJoiner_post(recognitionHandle, kStopped, 0);
}

}  // namespace

extern "C" {

// com/nuvix/io/PitchScanData

void Java_com_nuvix_io_PitchScanData_initializeFieldIndex() {
  if (!getClass(kPitchScanData)) return;
  pitchDataField = getFieldIndexByClassName("_pitchData", "[B", kPitchScanData);
  voiceDataField = getFieldIndexByClassName("_voiceData", "[B", kPitchScanData);
  scanFieldsKnown = 1;
}

void Java_com_nuvix_io_PitchScanData_nativeGetCurrentIndex() { pushIntResult(RkNxclPitchScanGetCurrentIndex()); }
void Java_com_nuvix_io_PitchScanData_nativeGetVoiceData() { pushIntResult(sampleOf(voiceDataField, nativeIntParameter(1))); }
void Java_com_nuvix_io_PitchScanData_nativeGetPitchData() { pushIntResult(sampleOf(pitchDataField, nativeIntParameter(1))); }

// com/nuvix/io/VoiceRecognition (static)

// (handle, grammar, silence time-out, voice time-out, candidates)
void Java_com_nuvix_io_VoiceRecognition_nativeRecognize() {
  DevVoiceRecogSetCancelHook(&abortRecognition);
  std::int32_t handle = nativeIntParameter(0);
  std::vector<std::uint16_t> grammar = terminatedCopy(nativeObjectParameter(1));
  // A refused start (one runs already) leaves the running recognition its handle.
  std::int32_t previousHandle = recognitionHandle.exchange(handle);
  std::int32_t previousState = recognitionState.exchange(kRunning);
  auto result = static_cast<std::int16_t>(DevVoiceRecogStart(grammar.data(), nativeIntParameter(2), nativeIntParameter(3),
                                                             nativeIntParameter(4), &recognitionDone, handle));
  if (result == 0) {
    mediaPostResourceEvent(kSoundDevice, kTakeSound);
  } else {
    recognitionHandle = previousHandle;
    recognitionState = previousState;
  }
  pushIntResult(result);
}

void Java_com_nuvix_io_VoiceRecognition_nativeGetCandidateWord() {
  pushIntResult(static_cast<std::int16_t>(DevVoiceRecogGetCandidateWord(nativeIntParameter(0))));
}

void Java_com_nuvix_io_VoiceRecognition_nativeGetCandidateScore() {
  pushIntResult(static_cast<std::int16_t>(DevVoiceRecogGetCandidateScore(nativeIntParameter(0))));
}

void Java_com_nuvix_io_VoiceRecognition_nativeStopRecognize() {
  recognitionState = kIdle;
  DevVoiceRecogStop();
}

void Java_com_nuvix_io_VoiceRecognition_nativeGetAvailableLanguages() {
  std::u16string list = DevGetLanguageList();
  if (list.empty()) return pushObjectResult(nullptr);
  std::vector<std::uint16_t> copy;
  try {
    copy.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(list.size(), kLanguageUnits)));
  } catch (...) {
    throwByClassName("java/lang/OutOfMemoryError");
  }
  std::int32_t count = 0;
  JavaArray* languages =
      Utf16ListToStringArray(copy.data(), static_cast<std::int32_t>(copy.size()), kLanguageSlots, &count);
  if (languages) pushObjectResult(languages);
}

void Java_com_nuvix_io_VoiceRecognition_nativeSetLanguageString() {
  std::vector<std::uint16_t> name = terminatedCopy(nativeObjectParameter(0));
  pushIntResult(DevVoiceRecogSetLanguage(name.data()));
}

}  // extern "C"
