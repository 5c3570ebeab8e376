// Natives of the streamed and device sources (MediaStream, MediaStreamControl,
// MediaStreamType, MediaInputDeviceControl), of the factory enumerations and of the
// handset's media information (MediaInfoManager, MediaProfile). This build registers no
// stream protocol, custom source scheme or data sink: their enumerations are empty, and
// the stream natives serve whatever stream control Java hands them.
#include <cstdint>

#include "device/platforminfo/media_info.h"
#include "media/natives/grown_text.h"
#include "media/natives/media_buffer_cleanup.h"
#include "media/natives/media_native_support.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/native_finalizer.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

// Connects Java's stream classes to two kinds of function table: a stream control, which creates,
// connects and destroys a stream by id, and a handler's stream extension, which checks and plays
// it. A missing table is answered with 0, -1 or null depending on the native, so the failure
// values are not interchangeable. A collected stream is destroyed through the control handle
// stored in its object and then passes through the buffer cleanup. The enumeration natives answer
// from platform stubs, and the information natives mix fixed values with platform queries.
constexpr const char* kMediaStreamClass = "com/ombrel/media/core/MediaStream";
// Capacity in 16-bit characters that PushGrownText is given for the permission and also for the
// MIME type.
constexpr std::int32_t kPermissionCapacity = 64;

// Both indexes are needed together by the finalizer: the control handle says which table to use,
// the stream id says what to destroy there.
struct StreamFields {
  std::uint32_t streamId, streamControlId;
  bool known;
};
VM_BSS StreamFields gStream;
VM_BSS NativeFinalizerRecord gStreamFinalizer;

// Resolves the first argument. It can give null, so callers test the result before using it.
const MediaStreamControlFunctions* StreamControl() { return TableParameter<MediaStreamControlFunctions>(0); }

// Folds three absences into one null: no handler, no extension, or an extension without stream
// functions. The extension holds the table as an untyped pointer, so the cast relies on handlers
// storing a MediaStreamFunctions there.
const MediaStreamFunctions* StreamFunctions(const MediaHandler* h) {
  return h && h->extension ? static_cast<const MediaStreamFunctions*>(h->extension->stream) : nullptr;
}

// A collected stream: destroyed in its stream control, then the buffer's cleanup.
int mediaStreamFinalize(void* object) {
  std::int32_t result = 0;
  if (gStream.known) {
    // A finalizer cannot throw: a field that names no stream control is left alone.
    const auto* control = hostHandleAs<const MediaStreamControlFunctions>(
        TableKind<MediaStreamControlFunctions>(), getIntField(gStream.streamControlId, object));
    // Clearing the control handle, not the stream id, is what prevents a second destroy: the next
    // run looks up 0 and finds no table.
    if (control) {
      result = control->destroy(getIntField(gStream.streamId, object));
      setIntField(gStream.streamControlId, object, 0);
    }
  }
  // Done whether or not a stream was destroyed. It relies on the indexes MediaBuffer's initializer
  // resolves and returns at once without them.
  mediaBufferCleanup(object);
  return result;
}

// A String of a porting function's UTF-8 text; empty when it gives none.
void PushTextOrEmpty(const char* text, std::int32_t count) {
  // The text pointer and the count are checked separately: a text with a count of -1 gives an
  // empty string, and so does a null text with a count of 5. Java never gets null on purpose from
  // here.
  pushObjectResult(nativeNewStringFromUtf8(text ? text : "", text && count > 0 ? count : 0));
}

}  // namespace

extern "C" {

// com/ombrel/media/core/MediaStream

void Java_com_ombrel_media_core_MediaStream_initializeFieldIndex() {
  // Repeated calls return here once the class has been found; until then each call tries again.
  if (gStream.known) return;
  ClassRecord* clazz = getClass(kMediaStreamClass);
  if (!clazz) return;
  gStream.streamId = getFieldIndex("streamID", "I", clazz);
  gStream.streamControlId = getFieldIndex("streamControlID", "I", clazz);
  gStream.known = true;
  gStreamFinalizer.clazz = clazz;
  gStreamFinalizer.callback = mediaStreamFinalize;
  // The indexes and the record are complete by now, so the finalizer can be called from this point
  // on.
  registerNativeFinalizer(&gStreamFinalizer);
}

void Java_com_ombrel_media_core_MediaStream_nativeCreate() {
  const MediaStreamControlFunctions* control = StreamControl();
  auto* locator = fromVmWord<JavaString>(nativeParameter(1));
  // Failure is 0 here, not the -1 of nativeConnect and nativeDestroy. The lock comes last in the
  // test, so an early exit leaves no locked string behind.
  if (!control || !locator || !stringLock(locator)) return pushIntResult(0);
  std::int32_t id = control->create(getStringChars(locator), getStringLength(locator));
  // The characters are needed just while create runs; the string is unlocked before the result is
  // pushed.
  stringUnlock(locator);
  pushIntResult(id);
}

void Java_com_ombrel_media_core_MediaStream_nativeConnect() {
  const MediaStreamControlFunctions* control = StreamControl();
  pushIntResult(control ? control->connect(nativeIntParameter(1)) : -1);
}

void Java_com_ombrel_media_core_MediaStream_nativeGetPermission() {
  const MediaStreamControlFunctions* control = StreamControl();
  if (!control) return pushObjectResult(nullptr);
  std::int32_t id = nativeIntParameter(1);
  // The id is read beforehand and captured, so the reader can be run for more than one capacity
  // without going back to the arguments. An empty permission becomes null.
  PushGrownText([&](std::uint16_t* out, std::int32_t capacity) { return control->permission(id, out, capacity); },
                kPermissionCapacity, EmptyText::kNull);
}

void Java_com_ombrel_media_core_MediaStream_nativeGetMIMEType() {
  const MediaStreamControlFunctions* control = StreamControl();
  if (!control) return pushObjectResult(nullptr);
  std::int32_t id = nativeIntParameter(1);
  // Differs from the permission in its last argument: an empty MIME type stays an empty string,
  // and null is left for a missing stream control.
  PushGrownText([&](std::uint16_t* out, std::int32_t capacity) { return control->mimeType(id, out, capacity); },
                kPermissionCapacity, EmptyText::kEmptyString);
}

void Java_com_ombrel_media_core_MediaStream_nativeDestroy() {
  const MediaStreamControlFunctions* control = StreamControl();
  // Leaves the Java object's fields as they are. Its streamControlID has to be cleared on the Java
  // side, or the finalizer will destroy the same stream again.
  pushIntResult(control ? control->destroy(nativeIntParameter(1)) : -1);
}

void Java_com_ombrel_media_core_MediaStream_nativeCheckOpen() {
  const MediaStreamFunctions* f = StreamFunctions(HandlerParameter(0));
  std::int32_t a = nativeIntParameter(1);
  // A zero second argument is turned away with 0 before the handler's function is reached.
  pushIntResult(f && a != 0 ? f->checkOpen(a, nativeIntParameter(2)) : 0);
}

void Java_com_ombrel_media_core_MediaStream_nativeCheckClose() {
  const MediaStreamFunctions* f = StreamFunctions(HandlerParameter(0));
  pushIntResult(f ? f->checkClose(nativeIntParameter(1)) : -1);
}

// com/ombrel/media/core/MediaStreamControl

void Java_com_ombrel_media_core_MediaStreamControl_nativeCanStream() {
  // Uses the same lookup as nativeSet and the two check natives, so 1 means that they will find a
  // table for this handler.
  pushIntResult(StreamFunctions(HandlerParameter(0)) ? 1 : 0);
}

void Java_com_ombrel_media_core_MediaStreamControl_nativeSet() {
  const MediaStreamFunctions* f = StreamFunctions(HandlerParameter(0));
  std::int32_t b = nativeIntParameter(2);
  // The third argument must not be 0; otherwise the answer is -1, as for a handler without stream
  // functions.
  pushIntResult(f && b != 0 ? f->set(nativeIntParameter(1), b, nativeIntParameter(3)) : -1);
}

// com/ombrel/media/core/MediaStreamType

void Java_com_ombrel_media_core_MediaStreamType_nativeGetCount() { pushIntResult(RkStubZero()); }

// The answer is the stub's, whatever index Java passes, because the arguments are not read.
void Java_com_ombrel_media_core_MediaStreamType_nativeGetControl() { pushIntResult(RkStubZero()); }

void Java_com_ombrel_media_core_MediaStreamType_nativeGetProtocolName() {
  const MediaStreamControlFunctions* control = StreamControl();
  const std::uint16_t* text = nullptr;
  // The text starts as null and the count as 0, so a missing control, an unset text and an empty
  // name all end in a null string.
  std::int32_t count = control ? control->protocolName(&text) : 0;
  pushObjectResult(text && count > 0 ? nativeNewStringFromChars(text, count) : nullptr);
}

// com/ombrel/media/core/MediaInputDeviceControl: the content comes from the device.

void Java_com_ombrel_media_core_MediaInputDeviceControl_nativeSet() {
  const MediaHandler* h = HandlerParameter(0);
  // No bytes accompany the call: the data pointer is null, the length 0, and the last argument is
  // a fixed -1 where the other setters pass an int from Java.
  pushIntResult(h ? h->setData(nativeIntParameter(1), nullptr, 0, -1) : -1);
}

// com/ombrel/media/CustomSourcePlayerFactory and com/ombrel/media/DataSinkFactory

void Java_com_ombrel_media_CustomSourcePlayerFactory_nativeGetCount() { pushIntResult(RkStubZero()); }

void Java_com_ombrel_media_CustomSourcePlayerFactory_nativeGetScheme() {
  const char* text = nullptr;
  // The text pointer stays null unless the function sets it, and PushTextOrEmpty turns that into
  // an empty string.
  std::int32_t count = RkStubNoIndexedText(nativeIntParameter(0), &text);
  PushTextOrEmpty(text, count);
}

void Java_com_ombrel_media_CustomSourcePlayerFactory_nativeGetCreator() {
  const char* text = nullptr;
  // Takes no index, unlike the scheme lookup above.
  std::int32_t count = RkStubNoText(&text);
  PushTextOrEmpty(text, count);
}

void Java_com_ombrel_media_DataSinkFactory_nativeGetCount() { pushIntResult(RkStubZero()); }

void Java_com_ombrel_media_DataSinkFactory_nativeGetScheme() {
  const char* text = nullptr;
  // Same path as the player factory's scheme: the index goes to the stub, and no text becomes an
  // empty string.
  std::int32_t count = RkStubNoIndexedText(nativeIntParameter(0), &text);
  PushTextOrEmpty(text, count);
}

void Java_com_ombrel_media_DataSinkFactory_nativeGetCreator() {
  const char* text = nullptr;
  std::int32_t count = RkStubNoText(&text);
  PushTextOrEmpty(text, count);
}

// com/ombrel/nxcl/media/MediaInfoManager

void Java_com_ombrel_nxcl_media_MediaInfoManager_nativeGetMediaType() {
  // Kinds 1, 5 and 6 have fixed answers, so kind 5 gives 129 without asking the platform. Kinds 2
  // and 3 are asked for, and others, such as 4, keep the starting -1.
  std::int32_t kind = nativeIntParameter(0), type = -1;
  switch (kind) {
    case 1: type = 128; break;
    case 5: type = 129; break;
    case 6: type = 130; break;
    case 2:
    case 3:
      // The type is set back to -1 on failure because the query may have written to it before
      // failing.
      if (RkMediaInfoGetMediaType(kind, &type) != 0) type = -1;
      break;
    default: break;
  }
  pushIntResult(type);
}

void Java_com_ombrel_nxcl_media_MediaInfoManager_nativeGetExtMediaTypeCount() { pushIntResult(0); }

void Java_com_ombrel_nxcl_media_MediaInfoManager_nativeGetExtMediaTypes() { pushIntResult(0); }

void Java_com_ombrel_nxcl_media_MediaInfoManager_nativeGetExtPlayerClassPath() { pushObjectResult(nullptr); }

void Java_com_ombrel_nxcl_media_MediaInfoManager_nativeGetExtDataClassPath() { pushObjectResult(nullptr); }

// com/ombrel/media/core/MediaProfile

void Java_com_ombrel_media_core_MediaProfile_nativeGetSupportedProfiles() {
  // The argument and the answer pass through unchanged; no handler is involved.
  pushIntResult(RkMediaGetSupportedProfiles(nativeIntParameter(0)));
}

}  // extern "C"
