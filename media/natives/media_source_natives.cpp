// Natives of the media data sources: MediaBuffer (content bytes checked by a handler),
// MediaResource (a file registered as a media resource) and MediaResourceControl, with
// the native finalizers that release what a collected source still holds: its pinned
// bytes, its handler's content record and its registered resource. The finalizers clear
// what they released, so a source kept for another collection never releases it twice.
#include <cstdint>

#include "media/natives/media_buffer_cleanup.h"
#include "media/natives/media_native_support.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/native_finalizer.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

// Feeds media content to a handler, either from a Java byte array or from a file registered with
// the platform, and releases what a collected source still holds. Array bytes are pinned for a
// call, while registered bytes are fetched by resource id through ResourceBytes. The natives work
// on ids and arrays and leave the Java object's fields alone; the finalizers read and clear those
// fields through the indexes in gSource. MediaBuffer and MediaResource each resolve their own
// indexes, and a collected resource goes through both cleanups.
constexpr const char* kMediaBufferClass = "com/ombrel/media/core/MediaBuffer";
constexpr const char* kMediaResourceClass = "com/ombrel/media/core/MediaResource";

// Two groups of indexes, each with its own flag, because the two classes are initialized
// separately. The resource finalizer applies both groups to one object, so the buffer's indexes
// must hold for a MediaResource as well.
struct SourceFields {
  std::uint32_t mediaType, extraDataId, data, lockCount;
  bool bufferKnown;
  std::uint32_t resourceId;
  bool resourceKnown;
};
VM_BSS SourceFields gSource;
VM_BSS NativeFinalizerRecord gBufferFinalizer;
VM_BSS NativeFinalizerRecord gResourceFinalizer;

}  // namespace

// A collected buffer: its bytes unpinned once if they are still locked, and the content
// record the handler kept for it dropped.
int quor::media_natives::mediaBufferCleanup(void* object) {
  // If MediaBuffer was never initialized, its fields cannot be located and nothing is released.
  if (!gSource.bufferKnown) return 0;
  // The count itself does not matter beyond being positive: a lockCount of 3 still leads to a
  // single objectUnlock, then the field is set to 0 so that another run skips this step.
  if (getIntField(gSource.lockCount, object) > 0) {
    if (void* data = getObjectField(gSource.data, object)) objectUnlock(data);
    setIntField(gSource.lockCount, object, 0);
  }
  std::int32_t extra = getIntField(gSource.extraDataId, object);
  // Ids of 0 or less mean that no content record is held. Clearing the field after the release
  // keeps a later run from dropping the same record again.
  if (extra > 0) {
    sequenceReleaseContentInfo(getIntField(gSource.mediaType, object), extra);
    setIntField(gSource.extraDataId, object, 0);
  }
  return 0;
}

namespace {

// A collected resource: the registered file content released, then the buffer's cleanup.
int mediaResourceFinalize(void* object) {
  // The result reported is that of the platform's release; the result of the buffer's cleanup is
  // ignored.
  std::int32_t result = 0;
  if (gSource.resourceKnown) {
    std::int32_t id = getIntField(gSource.resourceId, object);
    // Valid ids start at 1, which matches nativeOpenResource turning lower ones into -1.
    if (id >= 1) {
      result = RkMediaResourceRelease(id);
      setIntField(gSource.resourceId, object, 0);
    }
  }
  // Runs even when there was no resource to release, since the object may still hold a pinned
  // array or a content record.
  mediaBufferCleanup(object);
  return result;
}

// Fills the record before registering it. The record's address is passed on, so callers give a
// global one, not a local.
void RegisterFinalizer(NativeFinalizerRecord& record, ClassRecord* clazz, int (*callback)(void*)) {
  record.clazz = clazz;
  record.callback = callback;
  registerNativeFinalizer(&record);
}

// The bytes of a registered resource; false when no resource has the id.
bool ResourceBytes(std::int32_t id, const std::uint8_t** data, std::int32_t* size) {
  // Three tests must pass: the platform reports 0, the pointer is set and the size is positive. An
  // empty resource therefore counts as missing. The bytes remain the platform's, and no caller
  // here frees them.
  return RkMediaDataGet(id, data, size) == 0 && *data && *size > 0;
}

}  // namespace

extern "C" {

// com/ombrel/media/core/MediaBuffer

void Java_com_ombrel_media_core_MediaBuffer_nativeInitialize() {
  // Stands before the early return, so the handlers' initializer runs on each call, even when the
  // indexes are already known.
  mediaInitHandlers();
  if (gSource.bufferKnown) return;
  ClassRecord* clazz = getClass(kMediaBufferClass);
  if (!clazz) return;
  gSource.mediaType = getFieldIndex("mediaType", "I", clazz);
  gSource.extraDataId = getFieldIndex("extraDataID", "I", clazz);
  gSource.data = getFieldIndex("data", "[B", clazz);
  gSource.lockCount = getFieldIndex("lockCount", "I", clazz);
  // Set before the finalizer is registered, so the callback can rely on the indexes from its first
  // run.
  gSource.bufferKnown = true;
  RegisterFinalizer(gBufferFinalizer, clazz, mediaBufferCleanup);
}

void Java_com_ombrel_media_core_MediaBuffer_nativeLock() {
  // A null array is ignored. The lock is not counted here: the object's lockCount has to be kept
  // up by the Java side, because the finalizer decides by that field whether to unlock.
  if (void* array = fromVmWord<JavaArray>(nativeParameter(0))) objectLock(array);
}

// Undoes nativeLock and likewise leaves lockCount alone; if the field stayed positive after this,
// the finalizer would unlock the array once more.
void Java_com_ombrel_media_core_MediaBuffer_nativeUnlock() {
  if (void* array = fromVmWord<JavaArray>(nativeParameter(0))) objectUnlock(array);
}

void Java_com_ombrel_media_core_MediaBuffer_nativeCanStream() { pushIntResult(0); }  // no handler streams

void Java_com_ombrel_media_core_MediaBuffer_nativeGetMediaSize() {
  const MediaHandler* h = HandlerParameter(0);
  auto* out = fromVmWord<JavaArray>(nativeParameter(2));
  std::int32_t width = 0, height = 0;
  // The array is checked before the handler is asked, and on failure it is left untouched. With a
  // size of 176 by 144 it ends up holding 176 and 144, and the result is 0.
  if (!h || !out || getIntArrayLength(out) < 2 || h->mediaSize(nativeIntParameter(1), &width, &height) < 0)
    return pushIntResult(-1);
  setIntArrayElement(out, 0, width);
  setIntArrayElement(out, 1, height);
  pushIntResult(0);
}

void Java_com_ombrel_media_core_MediaBuffer_nativeIsSupportedMetaData() {
  const MediaHandler* h = HandlerParameter(0);
  // Tests whether the handler offers a metadata table at all, not whether this particular content
  // has entries.
  pushIntResult(h && h->controllers && h->controllers->metadata ? 1 : 0);
}

void Java_com_ombrel_media_core_MediaBuffer_nativeCheckOpen() {
  const MediaHandler* h = HandlerParameter(0);
  PinnedBytes bytes(nativeParameter(1));
  // Failure to get a handler or bytes is reported as 0 here, whereas MediaResource's
  // nativeCheckOpen answers -1.
  pushIntResult(h && bytes.data() ? h->checkOpen(bytes.data(), bytes.length()) : 0);
}

// The one-element array works both ways: its first int goes in as the value to check and comes
// back as the handler left it, even when the result reports a failure.
void Java_com_ombrel_media_core_MediaBuffer_nativeCheck() {
  const MediaHandler* h = HandlerParameter(0);
  auto* io = fromVmWord<JavaArray>(nativeParameter(2));
  if (!h || !io || getIntArrayLength(io) < 1) return pushIntResult(-1);
  std::int32_t value = getIntArrayElement(io, 0);
  std::int32_t result = h->check(nativeIntParameter(1), &value);
  setIntArrayElement(io, 0, value);
  pushIntResult(result);
}

void Java_com_ombrel_media_core_MediaBuffer_nativeCheckClose() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h ? h->checkClose(nativeIntParameter(1)) : -1);
}

void Java_com_ombrel_media_core_MediaBuffer_nativeGetDuration() {
  const MediaHandler* h = HandlerParameter(0);
  std::int32_t high = -1, low = -1;
  // Without a handler the result is -1 and both halves keep their starting -1.
  std::int32_t result = h ? h->duration(nativeIntParameter(1), &high, &low) : -1;
  PushMicros(result, high, low);
}

void Java_com_ombrel_media_core_MediaBuffer_nativeReleaseContentInfo() {
  // The object's extraDataID field is not cleared here. The caller has to do that, since the
  // finalizer releases the record of any id above 0 it still finds.
  pushIntResult(sequenceReleaseContentInfo(nativeIntParameter(0), nativeIntParameter(1)));
}

// com/ombrel/media/core/MediaResource

void Java_com_ombrel_media_core_MediaResource_nativeInitialize() {
  // Independent of MediaBuffer's initializer: this one resolves just the resource id and does not
  // touch the buffer's indexes, which the finalizer's second half needs.
  if (gSource.resourceKnown) return;
  ClassRecord* clazz = getClass(kMediaResourceClass);
  if (!clazz) return;
  gSource.resourceId = getFieldIndex("resourceID", "I", clazz);
  gSource.resourceKnown = true;
  RegisterFinalizer(gResourceFinalizer, clazz, mediaResourceFinalize);
}

void Java_com_ombrel_media_core_MediaResource_nativeOpenResource() {
  auto* path = fromVmWord<JavaString>(nativeParameter(0));
  // The string is locked before the address of its characters is taken, so they stay put while the
  // platform reads them. A null path or a failed lock gives -1 with nothing to unlock.
  if (!path || !stringLock(path)) return pushIntResult(-1);
  std::int32_t id = RkMediaResourceOpen(getStringChars(path), getStringLength(path));
  stringUnlock(path);
  // Both 0 and negative ids become -1, so Java has one failure value and a stored id of 1 or more
  // always names an opened resource.
  pushIntResult(id < 1 ? -1 : id);
}

void Java_com_ombrel_media_core_MediaResource_nativeDetectMediaType() {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  pushIntResult(ResourceBytes(nativeIntParameter(0), &data, &size) ? mediaDetectType(data, size) : -1);
}

void Java_com_ombrel_media_core_MediaResource_nativeCheckOpen() {
  const MediaHandler* h = HandlerParameter(0);
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  // The handler is tested first, so a bad handle costs no lookup. If either part is missing the
  // answer is -1.
  pushIntResult(h && ResourceBytes(nativeIntParameter(1), &data, &size) ? h->checkOpen(data, size) : -1);
}

void Java_com_ombrel_media_core_MediaResource_nativeCheckClose() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h ? h->checkClose(nativeIntParameter(1)) : -1);
}

// com/ombrel/media/core/MediaResourceControl

void Java_com_ombrel_media_core_MediaResourceControl_nativeSet() {
  const MediaHandler* h = HandlerParameter(0);
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  // Here the resource id is the third argument and the player the second. No pinning is needed
  // because the bytes do not lie in a Java array.
  if (!h || !ResourceBytes(nativeIntParameter(2), &data, &size)) return pushIntResult(-1);
  pushIntResult(h->setData(nativeIntParameter(1), data, size, nativeIntParameter(3)));
}

}  // extern "C"
