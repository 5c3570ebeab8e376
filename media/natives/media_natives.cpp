// Natives of the media framework's classes: MediaType, MediaControl, the volume and tone
// controllers and the media event thread (the data sources' are in media_source_natives.cpp).
// They find handlers and call their operations; handlers and controller tables travel as
// the host handles of their constant descriptors.
#include <cstdint>

#include "media/natives/media_native_support.h"
#include "media/registry/sound_chip_control.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/native_finalizer.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

// Turns Java's static-style calls into calls on a media handler's function table: arguments are
// read by position, an int handle is resolved to a handler or table, one operation runs and its
// result is pushed back. A player made in nativeCreate is entered in the registry with its
// handler. It leaves through nativeDestroy or, failing that, through the finalizer, which reads
// the object's fields by the indexes in gFields. Those indexes and the finalizer exist once
// MediaControl's nativeInitialize has found the class.
constexpr const char* kMediaControlClass = "com/ombrel/media/core/MediaControl";

// The two indexes mean nothing until known is true, so code that reads an object's fields through
// them has to test that flag first.
struct FieldIndexes {
  std::uint32_t mediaType;
  std::uint32_t playerId;
  bool known;
};
VM_BSS FieldIndexes gFields;
VM_BSS NativeFinalizerRecord gControlFinalizer;

// Collected MediaControl: its player, unless destroy() freed it already (player id 0),
// leaves the registry, which destroys it.
int FinalizeMediaControl(void* object) {
  // Without resolved indexes no field can be read, so the object is left as it is.
  if (!gFields.known) return 0;
  std::int32_t player = getIntField(gFields.playerId, object);
  // Player 0 stands for no player, the same value nativeCreate gives on failure, so neither a
  // failed create nor a destroyed player reaches the registry from here.
  if (player != 0) mediaUnregisterPlayer(getIntField(gFields.mediaType, object), player);
  // Zeroing the id makes a second run on the same object skip the unregistering.
  setIntField(gFields.playerId, object, 0);
  return 0;
}

// May be called repeatedly. The handlers' initializer runs on each call, while the class part is
// done once; if the class is not found, known stays false and a later call tries again.
void InitializeControlFields() {
  mediaInitHandlers();
  if (gFields.known) return;
  ClassRecord* clazz = getClass(kMediaControlClass);
  if (!clazz) return;
  gFields.mediaType = getFieldIndex("mediaType", "I", clazz);
  gFields.playerId = getFieldIndex("playerID", "I", clazz);
  gFields.known = true;
  // The record is filled in before its address is handed over, and it is a global, so the address
  // stays valid after this function returns.
  gControlFinalizer.clazz = clazz;
  gControlFinalizer.callback = FinalizeMediaControl;
  registerNativeFinalizer(&gControlFinalizer);
}

}  // namespace

extern "C" {

// com/ombrel/media/core/MediaType

void Java_com_ombrel_media_core_MediaType_nativeInitialize() { mediaInitHandlers(); }

void Java_com_ombrel_media_core_MediaType_nativeDetectFromData() {
  PinnedBytes bytes(nativeParameter(0));
  // When there are no bytes to look at, the answer is -1 and the detector is not called.
  pushIntResult(bytes.data() ? mediaDetectType(bytes.data(), bytes.length()) : -1);
}

void Java_com_ombrel_media_core_MediaType_nativeCanStream() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h && h->extension && h->extension->stream ? 1 : 0);
}

void Java_com_ombrel_media_core_MediaType_nativeDetectControl() {
  // Java gets a handle here, not the type id it passed in; later natives resolve that handle
  // through HandlerParameter or LiveHandler.
  pushIntResult(HandlerReference(mediaFindHandler(nativeIntParameter(0))));
}

void Java_com_ombrel_media_core_MediaType_nativeGetMimeType() {
  const MediaHandler* h = HandlerParameter(0);
  if (!h) return pushObjectResult(nullptr);
  const std::uint16_t* text = nullptr;
  std::int32_t count = h->contentType(&text);
  // A missing text or a count of 0 or less becomes an empty string. Null is kept for a handle that
  // names no handler.
  pushObjectResult(nativeNewStringFromChars(text, text && count > 0 ? count : 0));
}

void Java_com_ombrel_media_core_MediaType_nativeGetSupportedTypes() {
  std::int32_t count = 0;
  const MediaHandler* const* handlers = mediaGetHandlers(&count);
  std::int32_t ids[16];
  for (std::int32_t i = 0; i < count && i < 16; ++i) ids[i] = handlers[i]->id;
  JavaArray* array = nativeNewIntArray(ids, count);
  if (array) pushObjectResult(array);
}

// com/ombrel/media/core/MediaControl

void Java_com_ombrel_media_core_MediaControl_nativeInitialize() { InitializeControlFields(); }

// Takes the media type and a handler handle. Java sees 0 both when the handle names no handler and
// when the handler's create gives 0, and in neither case is anything registered.
void Java_com_ombrel_media_core_MediaControl_nativeCreate() {
  std::int32_t mediaType = nativeIntParameter(0);
  const MediaHandler* h = HandlerParameter(1);
  std::int32_t player = h ? h->create() : 0;
  // The registry gets the media type along with the player id, and nativeDestroy and the finalizer
  // pass the same pair to take it out again.
  if (player != 0) mediaRegisterPlayer(mediaType, player, h);
  pushIntResult(player);
}

void Java_com_ombrel_media_core_MediaControl_nativeDestroy() {
  pushIntResult(mediaUnregisterPlayer(nativeIntParameter(0), nativeIntParameter(1)));
}

// Takes handler, player, byte array and one more int. The handler is used without a null test, so
// LiveHandler must either give a real one or not return normally; HandlerParameter, by contrast,
// is tested by its callers.
void Java_com_ombrel_media_core_MediaControl_nativeSet() {
  const MediaHandler* h = LiveHandler(0);
  PinnedBytes bytes(nativeParameter(2));
  pushIntResult(h->setData(nativeIntParameter(1), bytes.data(), bytes.length(), nativeIntParameter(3)));
}

// Defines one exported native per operation that needs just a handler handle and a player id. The
// name is pasted into the symbol Java binds to, so renaming an entry breaks that binding. Start is
// written out below because it passes a second int.
#define PLAYER_OPERATION(name, op) \
  void Java_com_ombrel_media_core_MediaControl_##name() { pushIntResult(LiveHandler(0)->op(nativeIntParameter(1))); }
PLAYER_OPERATION(nativeLoad, load)
PLAYER_OPERATION(nativeStop, stop)
PLAYER_OPERATION(nativePause, pause)
PLAYER_OPERATION(nativeRestart, restart)
PLAYER_OPERATION(nativeUnload, unload)
PLAYER_OPERATION(nativeGetState, getState)
PLAYER_OPERATION(nativeGetIncludedContents, includedContents)
#undef PLAYER_OPERATION

void Java_com_ombrel_media_core_MediaControl_nativeStart() {
  pushIntResult(LiveHandler(0)->start(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaControl_nativeSetTime() {
  std::int64_t micros = nativeLongParameter(2);
  // The 64-bit time travels as two 32-bit halves. For 5000000000 microseconds the high half is 1
  // and the low half 705032704. A low half with its top bit set becomes negative, as 3000000000
  // gives 0 and -1294967296, so the receiver has to join it as unsigned.
  pushIntResult(LiveHandler(0)->setTime(nativeIntParameter(1), static_cast<std::int32_t>(micros >> 32),
                                         static_cast<std::int32_t>(micros & 0xFFFFFFFF)));
}

void Java_com_ombrel_media_core_MediaControl_nativeGetTime() {
  std::int32_t high = -1, low = -1;
  // The call has its own statement so that both halves are filled in before they are passed on.
  // Left unwritten, they form the 64-bit value -1.
  std::int32_t result = LiveHandler(0)->getTime(nativeIntParameter(1), &high, &low);
  PushMicros(result, high, low);
}

void Java_com_ombrel_media_core_MediaControl_nativeFlushEvents() {
  // No queue is emptied here: a prepared event carrying the caller's two ints is sent through the
  // notification function, and the answer is 1 whatever comes of it.
  std::int32_t event[5] = {nativeIntParameter(0), nativeIntParameter(1), kMediaEventPrepared, 0, 0};
  DmmNotifyMediaEvent(event);
  pushIntResult(1);
}

// Java's answers to the sound-device events: the completion the platform left waits for them.
void Java_com_ombrel_media_core_MediaControl_nativeNotifyBlockingComplete() {
  // Whatever nonzero int Java passes is reduced to 1.
  mediaRunCompletionCallback(nativeIntParameter(0) ? 1 : 0);
}

void Java_com_ombrel_media_core_MediaControl_nativeNotifyDeviceRelased() {
  std::int32_t resource = nativeIntParameter(0);
  // Just these two resource values stop the single tones; for other values the native does
  // nothing.
  if (resource == -1 || resource == -3) singleToneStopAll();
}

void Java_com_ombrel_media_core_MediaControl_nativeNotifyDeviceAcquired() {}

// com/ombrel/media/core/MediaVolumeController

void Java_com_ombrel_media_core_MediaVolumeController_nativeGetFuncID() {
  // The int pushed here is what nativeSetVolume and nativeGetVolume expect as their first
  // argument. A handle that names no handler gives 0.
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h ? TableReference<MediaVolumeFunctions>(h->volumeFunctions) : 0);
}

void Java_com_ombrel_media_core_MediaVolumeController_nativeSetVolume() {
  pushIntResult(LiveTable<MediaVolumeFunctions>(0)->set(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaVolumeController_nativeGetVolume() {
  pushIntResult(LiveTable<MediaVolumeFunctions>(0)->get(nativeIntParameter(1)));
}

// com/ombrel/media/core/MediaToneSeqController

void Java_com_ombrel_media_core_MediaToneSeqController_nativePlaySingleTone() {
  // Works without a handler or player: the three ints go straight to the tone function.
  pushIntResult(mediaPlaySingleTone(nativeIntParameter(0), nativeIntParameter(1), nativeIntParameter(2)));
}

// com/ombrel/micro/event/MediaEventThread

void Java_com_ombrel_micro_event_MediaEventThread_initEventQueue() {
  // The argument is taken from slot 1; slot 0 is not read.
  pushIntResult(mediaInitEventQueue(nativeIntParameter(1)));
}

}  // extern "C"
