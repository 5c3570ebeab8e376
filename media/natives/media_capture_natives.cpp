// Natives of the capture controllers (MediaRecordController, MediaSnapshotController,
// MediaInputDevice, MediaCvclBarcodeController) and of the video and frame controllers
// of the picture players. Key and value String arrays cross as MediaParamPair arrays of
// copied characters, freed when the handler function returns.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/natives/control_type_names.h"
#include "media/natives/media_native_support.h"
#include "media/platform/barcode_player.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

// The 11 is the length of the text without a terminator, 4 characters for Cvcl and 7 for Barcode,
// so it changes with the name. nativeGetTypeID enters this record to get the type's number.
MediaControlTypeName gBarcodeName{nullptr, kBarcodeControl, "CvclBarcode", 11};

// The code data a barcode player holds from the size query to the copy.
const HostHandleKind kBarcodeData{"barcode data", true};  // held for one query, never past the run

// A null handler gives a null controller set, so the nativeGetFuncID natives can go on to answer 0
// for it. The result still has to be checked before a member is read.
const MediaControllerTable* Controllers(const MediaHandler* h) { return h ? h->controllers : nullptr; }

// The pairs of a key and a value String array. Empty texts: the record, snapshot and
// input natives refuse them (their copies cannot be made); the barcode natives pass them
// as none with length 0.
class ParamPairs {
 public:
  // Builds the pairs and leaves ok_ false on each early return but the one for null keys. The
  // natives read pairs() only after ok(). Extra values are ignored: 2 keys with 3 values give 2
  // pairs, while 3 keys with 2 values are refused before anything is allocated.
  ParamPairs(std::uint32_t keysWord, std::uint32_t valuesWord, bool emptyTextsAllowed) {
    auto* keys = fromVmWord<JavaArray>(keysWord);
    auto* values = fromVmWord<JavaArray>(valuesWord);
    // Null keys mean that no parameters were given. That is valid, so the handler function is
    // called with null pairs and a count of 0, and the value array is not looked at.
    if (!keys) {
      ok_ = true;
      return;
    }
    count_ = getObjectArrayLength(keys);
    // count_ is already set here although no pairs exist, which is why count() and the destructor
    // test pairs_ as well.
    if (count_ <= 0 || !values || getObjectArrayLength(values) < count_) return;
    pairs_ = static_cast<MediaParamPair*>(PsaiMemoryAlloc(sizeof(MediaParamPair) * static_cast<std::size_t>(count_)));
    if (!pairs_) return;
    // The destructor walks all count_ pairs even when a copy failed half way. Zeroing makes the
    // texts not yet copied null pointers instead of stray ones, and gives an allowed empty text
    // its null pointer and length 0.
    std::memset(pairs_, 0, sizeof(MediaParamPair) * static_cast<std::size_t>(count_));
    for (std::int32_t i = 0; i < count_; ++i) {
      auto* key = static_cast<JavaString*>(getObjectArrayElement(keys, i));
      auto* value = static_cast<JavaString*>(getObjectArrayElement(values, i));
      // A failure at pair 1 of 3 leaves ok_ false. The texts copied up to then are still owned by
      // pairs_ and go with the destructor.
      if (!Copy(key, &pairs_[i].key, &pairs_[i].keyLength, emptyTextsAllowed) ||
          !Copy(value, &pairs_[i].value, &pairs_[i].valueLength, emptyTextsAllowed))
        return;
    }
    ok_ = true;
  }
  // Frees the texts before the array that holds their pointers. A handler function that needs a
  // key or value after it returns has to make its own copy.
  ~ParamPairs() {
    for (std::int32_t i = 0; pairs_ && i < count_; ++i) {
      PsaiMemoryFree(const_cast<std::uint16_t*>(pairs_[i].key));
      PsaiMemoryFree(const_cast<std::uint16_t*>(pairs_[i].value));
    }
    PsaiMemoryFree(pairs_);
  }
  ParamPairs(const ParamPairs&) = delete;
  ParamPairs& operator=(const ParamPairs&) = delete;
  bool ok() const { return ok_; }
  const MediaParamPair* pairs() const { return pairs_; }
  // Reports 0 while there is no pair array, so that a null pointer is not handed out with a
  // positive count.
  std::int32_t count() const { return pairs_ ? count_ : 0; }

 private:
  // Copies one text into memory the pair owns. A null String is refused whatever emptyAllowed
  // says, since the flag covers only Strings of length 0.
  static bool Copy(JavaString* text, const std::uint16_t** chars, std::int32_t* length, bool emptyAllowed) {
    if (!text) return false;
    std::int32_t n = getStringLength(text);
    if (n == 0) return emptyAllowed;
    // Allocating before the lock means a failed allocation can return without a lock to undo.
    auto* copy = static_cast<std::uint16_t*>(PsaiMemoryAlloc(sizeof(std::uint16_t) * static_cast<std::size_t>(n)));
    if (!copy) return false;
    stringLock(text);
    // The copy has no terminating NUL, so its end is known only from the length. A text of 5
    // characters takes 10 bytes.
    std::memcpy(copy, getStringChars(text), sizeof(std::uint16_t) * static_cast<std::size_t>(n));
    stringUnlock(text);
    *chars = copy;
    *length = n;
    return true;
  }

  MediaParamPair* pairs_ = nullptr;
  std::int32_t count_ = 0;
  bool ok_ = false;
};

// A negative count is treated like an empty text, so a handler function's error code reaches Java
// as null.
void PushText(const std::uint16_t* chars, std::int32_t count) {
  pushObjectResult(chars && count > 0 ? nativeNewStringFromChars(chars, count) : nullptr);
}

// Java gets its own array and the handler's bytes are neither kept nor freed here. No bytes, or a
// size of 0 or less, gives null and not an empty array.
void PushBytesCopy(const std::uint8_t* bytes, std::int32_t size) {
  pushObjectResult(bytes && size > 0 ? nativeNewByteArray(bytes, size) : nullptr);
}

// Shared by the snapshot and record controllers, whose tables both have setEncodeParams. The
// caller reads the table from parameter 0; the player, keys and values are parameters 1 to 3.
template <class Table>
void PushEncodeParams(const Table* f) {
  ParamPairs pairs(nativeParameter(2), nativeParameter(3), false);
  if (!f || !pairs.ok()) return pushObjectResult(nullptr);
  // Starting from null makes a setEncodeParams that sets no text answer null. The text it does set
  // stays the handler's, and PushText makes a String of it.
  const std::uint16_t* text = nullptr;
  std::int32_t count = f->setEncodeParams(nativeIntParameter(1), pairs.pairs(), pairs.count(), &text);
  PushText(text, count);
}

// The barcode controller's receiver fields, found by name on first use.
struct BarcodeFields {
  // Field indexes of codeDataAddress, which carries the data's handle from the size query to the
  // copy, and of codeType, which receives the name of the code's type.
  std::uint32_t codeDataAddress, codeType;
  bool known;
};
VM_BSS BarcodeFields gBarcodeFields;

// The flag tells whether the lookup was made, because 0 can be a field index too. Both barcode
// data natives call this first, so either may be the first to run.
void KnowBarcodeFields(JavaObject* receiver) {
  if (gBarcodeFields.known || !receiver) return;
  ClassRecord* clazz = receiver->clazz.get();
  gBarcodeFields.codeDataAddress = getFieldIndex("codeDataAddress", "I", clazz);
  gBarcodeFields.codeType = getFieldIndex("codeType", "Ljava/lang/String;", clazz);
  gBarcodeFields.known = true;
}

// The pins nativeAddBuffer made, so that nativeUnlockBuffer releases only those: an
// array pinned by anyone else (a connection's read buffer) stays where its writer expects
// it. Pinned arrays do not move, so an array's word names it while it has pins here.
struct RecordBufferPin {
  // The count is how often the array was added and not yet unlocked. A count of 0 marks a free
  // slot, whatever word is left in it.
  std::uint32_t array;
  std::int32_t count;
};
// The limit is on different arrays pinned at one time. An array added repeatedly takes one slot
// and raises its count.
constexpr std::size_t kMaxRecordBufferPins = 64;
VM_BSS RecordBufferPin gRecordBufferPins[kMaxRecordBufferPins];

// The count is tested as well as the word, since a released slot keeps its old word and could
// otherwise match a later array at the same place.
RecordBufferPin* RecordBufferPinOf(std::uint32_t array) {
  for (RecordBufferPin& pin : gRecordBufferPins)
    if (pin.count > 0 && pin.array == array) return &pin;
  return nullptr;
}

// False when the pin was refused or the ledger is full.
bool PinRecordBuffer(JavaArray* array) {
  std::uint32_t word = toVmWord(array);
  RecordBufferPin* pin = RecordBufferPinOf(word);
  // A free slot is looked for only when the array has none yet. Taking a second slot would split
  // its count in two.
  for (std::size_t i = 0; !pin && i < kMaxRecordBufferPins; ++i)
    if (gRecordBufferPins[i].count == 0) pin = &gRecordBufferPins[i];
  // The slot is found before the lock is taken, so a full ledger refuses without leaving a pin
  // that nothing records. The slot is written only after the lock succeeded.
  if (!pin || objectLock(array) != 0) return false;
  *pin = {word, pin->count + 1};
  return true;
}

void UnpinRecordBuffer(std::uint32_t word) {
  RecordBufferPin* pin = RecordBufferPinOf(word);
  // The count falls only when the unlock succeeded, so it keeps matching the real pins. An array
  // added twice goes from 2 to 1 and stays pinned, then to 0, which frees the slot; a third call
  // finds nothing and does nothing.
  if (pin && objectUnlock(fromVmWord<JavaArray>(word)) == 0) --pin->count;
}

}  // namespace

extern "C" {

// com/ombrel/media/core/MediaSnapshotController

void Java_com_ombrel_media_core_MediaSnapshotController_nativeGetFuncID() {
  const MediaControllerTable* t = Controllers(HandlerParameter(0));
  // The table is registered under the kind of its struct, the same kind that LiveTable and
  // TableParameter ask for later. A handler without a snapshot controller gives 0.
  pushIntResult(TableReference<MediaSnapshotFunctions>(t ? t->snapshot : nullptr));
}

void Java_com_ombrel_media_core_MediaSnapshotController_nativePrepare() {
  // Parameter 0 is the table's int and parameter 1 the player. LiveTable throws for 0, so its
  // result is used without a null check here and in the other natives that call it.
  pushIntResult(LiveTable<MediaSnapshotFunctions>(0)->prepare(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaSnapshotController_nativeUnprepare() {
  const auto* f = LiveTable<MediaSnapshotFunctions>(0);
  // The image is given back while the player is still prepared, before unprepare ends that state.
  f->releaseImage(nativeIntParameter(1));
  pushIntResult(f->unprepare(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaSnapshotController_nativeSetEncodeParams() {
  // TableParameter lets a table of 0 through as null, for which PushEncodeParams answers null
  // instead of throwing.
  PushEncodeParams(TableParameter<MediaSnapshotFunctions>(0));
}

void Java_com_ombrel_media_core_MediaSnapshotController_nativeCapture() {
  pushIntResult(LiveTable<MediaSnapshotFunctions>(0)->capture(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaSnapshotController_nativeEncode() {
  pushIntResult(LiveTable<MediaSnapshotFunctions>(0)->encode(nativeIntParameter(1)));
}

// The handler's image is released only once Java has its copy.
void Java_com_ombrel_media_core_MediaSnapshotController_nativeGetImage() {
  const auto* f = LiveTable<MediaSnapshotFunctions>(0);
  std::int32_t player = nativeIntParameter(1);
  // Starting at 0 makes a getImage that reports no size count as having no image.
  std::int32_t size = 0;
  const std::uint8_t* bytes = f->getImage(player, &size);
  if (!bytes || size <= 0) return pushObjectResult(nullptr);
  JavaArray* copy = nativeNewByteArray(bytes, size);
  if (copy) f->releaseImage(player);
  pushObjectResult(copy);
}

// com/ombrel/media/core/MediaRecordController

void Java_com_ombrel_media_core_MediaRecordController_nativeGetFuncID() {
  const MediaControllerTable* t = Controllers(HandlerParameter(0));
  pushIntResult(TableReference<MediaRecordFunctions>(t ? t->record : nullptr));
}

void Java_com_ombrel_media_core_MediaRecordController_nativeSetEncodeParams() {
  PushEncodeParams(TableParameter<MediaRecordFunctions>(0));
}

// Defines one native that passes the player to the named table function. Here a table of 0 answers
// -1, where the snapshot natives throw: nativeStartRecord with table 0 gives -1, and otherwise the
// result of startRecord(player).
#define RECORD_CALL(name, slot)                                                 \
  void Java_com_ombrel_media_core_MediaRecordController_##name() {              \
    const auto* f = TableParameter<MediaRecordFunctions>(0);                    \
    pushIntResult(f ? f->slot(nativeIntParameter(1)) : -1);                     \
  }
RECORD_CALL(nativeGetBufferUnitSize, bufferUnitSize)
RECORD_CALL(nativeInitRecordBuffer, initRecordBuffer)
RECORD_CALL(nativeGetBufferCount, bufferCount)
RECORD_CALL(nativeStartRecord, startRecord)
RECORD_CALL(nativeStopRecord, stopRecord)
RECORD_CALL(nativeGetRecordedSize, recordedSize)
RECORD_CALL(nativeCompleteRecord, completeRecord)
RECORD_CALL(nativeRemoveBuffer, removeBuffer)
#undef RECORD_CALL

void Java_com_ombrel_media_core_MediaRecordController_nativeUsePlatformBuffer() {
  const auto* f = TableParameter<MediaRecordFunctions>(0);
  // The answer is a Java truth value, so another non-zero result becomes 1 and a missing table
  // means 0, not -1.
  pushIntResult(f && f->usePlatformBuffer(nativeIntParameter(1)) != 0 ? 1 : 0);
}

// The array stays pinned while the handler may fill it, until nativeUnlockBuffer.
void Java_com_ombrel_media_core_MediaRecordController_nativeAddBuffer() {
  const auto* f = TableParameter<MediaRecordFunctions>(0);
  auto* array = fromVmWord<JavaArray>(nativeParameter(2));
  // The pin comes last in the test, so a call refused for its table or array leaves no pin behind.
  if (!f || !array || !PinRecordBuffer(array)) return pushIntResult(-1);
  // The handler gets the address of the Java array's own bytes, not of a copy. What it records
  // appears directly in the array, which is why the pin has to outlast this call.
  pushIntResult(f->addBuffer(nativeIntParameter(1), reinterpret_cast<std::uint8_t*>(getByteArrayData(array)),
                             getByteArrayLength(array)));
}

// Only a pin nativeAddBuffer made is released; any other array is left as it is.
void Java_com_ombrel_media_core_MediaRecordController_nativeUnlockBuffer() {
  // This native takes the array alone, as parameter 0, with no table or player before it.
  UnpinRecordBuffer(nativeParameter(0));
}

void Java_com_ombrel_media_core_MediaRecordController_nativeSetBufferLimit() {
  const auto* f = TableParameter<MediaRecordFunctions>(0);
  pushIntResult(f ? f->setBufferLimit(nativeIntParameter(1), nativeIntParameter(2)) : -1);
}

void Java_com_ombrel_media_core_MediaRecordController_nativeGetBuffer() {
  const auto* f = TableParameter<MediaRecordFunctions>(0);
  std::int32_t size = 0;
  // Without a table the bytes stay null and Java gets null. Otherwise the handler sets the size,
  // and the bytes are copied before the native returns.
  const std::uint8_t* bytes = f ? f->getBuffer(nativeIntParameter(1), nativeIntParameter(2), &size) : nullptr;
  PushBytesCopy(bytes, size);
}

// com/ombrel/media/core/MediaInputDevice

void Java_com_ombrel_media_core_MediaInputDevice_nativeIsSupportedSetParam() { pushIntResult(1); }

// The input device natives are given the handler and not a table's int, so the table is looked up
// again on each call. Null means no handler or no input device, and each caller answers for that
// itself.
static const MediaInputDeviceFunctions* InputTable(std::uint32_t index) {
  const MediaControllerTable* t = Controllers(HandlerParameter(index));
  return t ? static_cast<const MediaInputDeviceFunctions*>(t->inputDevice) : nullptr;
}

void Java_com_ombrel_media_core_MediaInputDevice_nativeGetMIMEType() {
  const MediaInputDeviceFunctions* f = InputTable(0);
  if (!f) return pushObjectResult(nullptr);
  const std::uint16_t* text = nullptr;
  std::int32_t count = f->mimeType(&text);
  PushText(text, count);
}

void Java_com_ombrel_media_core_MediaInputDevice_nativeSetParams() {
  const MediaInputDeviceFunctions* f = InputTable(0);
  // The arrays are parameters 1 and 2 here, one lower than in the controllers' natives, because
  // there is no player parameter.
  ParamPairs pairs(nativeParameter(1), nativeParameter(2), false);
  pushIntResult(f && pairs.ok() ? f->setParams(pairs.pairs(), pairs.count()) : -1);
}

void Java_com_ombrel_media_core_MediaInputDevice_nativeOpenDevice() {
  const MediaInputDeviceFunctions* f = InputTable(0);
  pushIntResult(f ? f->open() : -1);
}

void Java_com_ombrel_media_core_MediaInputDevice_nativeCloseDevice() {
  const MediaInputDeviceFunctions* f = InputTable(0);
  pushIntResult(f ? f->close() : -1);
}

void Java_com_ombrel_media_core_MediaInputDevice_nativeGetEncoderType() {
  const MediaControllerTable* t = Controllers(HandlerParameter(0));
  const std::uint16_t* text = nullptr;
  std::int32_t count = 0;
  const auto* record = t ? static_cast<const MediaRecordFunctions*>(t->record) : nullptr;
  const auto* snapshot = t ? static_cast<const MediaSnapshotFunctions*>(t->snapshot) : nullptr;
  // The record controller is asked first and the snapshot controller only when that gave no text.
  // Only encoder 0 is asked for, and only after encoderCount shows that there is one. With 0
  // record encoders the count stays 0 and the snapshot's type is used; if neither has one, Java
  // gets null.
  if (record && record->encoderCount() > 0) count = record->encoderType(0, &text);
  if (count < 1 && snapshot && snapshot->encoderCount() > 0) count = snapshot->encoderType(0, &text);
  PushText(text, count);
}

// com/ombrel/media/core/MediaCvclBarcodeController

void Java_com_ombrel_media_core_MediaCvclBarcodeController_nativeGetFuncID() {
  // The barcode table is found by type in the handler's list of typed controls, not in a member of
  // the controller set like the snapshot, record and video tables.
  PushTypedTable<MediaBarcodeFunctions>(kBarcodeControl);
}

void Java_com_ombrel_media_core_MediaCvclBarcodeController_nativeGetTypeID() {
  pushIntResult(enterControlType(gBarcodeName));
}

// Unlike the record natives, these throw for a table of 0.
#define BARCODE_CALL(name, slot)                                                                        \
  void Java_com_ombrel_media_core_MediaCvclBarcodeController_##name() {                                 \
    pushIntResult(LiveTable<MediaBarcodeFunctions>(0)->slot(nativeIntParameter(1)));                     \
  }
BARCODE_CALL(nativePrepare, prepare)
BARCODE_CALL(nativeUnprepare, unprepare)
BARCODE_CALL(nativeCapture, capture)
#undef BARCODE_CALL

// An empty key array is refused like an allocation failure.
static bool BarcodePairsUsable(std::uint32_t keysWord) {
  auto* keys = fromVmWord<JavaArray>(keysWord);
  // Null keys pass, since they stand for no parameters.
  return !keys || getObjectArrayLength(keys) > 0;
}

void Java_com_ombrel_media_core_MediaCvclBarcodeController_nativeSetDecodeParams() {
  const auto* f = LiveTable<MediaBarcodeFunctions>(0);
  // With true, an empty value reaches the handler as a null pointer and length 0. A null element
  // in either array still refuses the call with -1.
  ParamPairs pairs(nativeParameter(2), nativeParameter(3), true);
  bool usable = BarcodePairsUsable(nativeParameter(2)) && pairs.ok();
  pushIntResult(usable ? f->setDecodeParams(nativeIntParameter(1), pairs.pairs(), pairs.count()) : -1);
}

void Java_com_ombrel_media_core_MediaCvclBarcodeController_nativeIsSupportedParams() {
  const auto* f = LiveTable<MediaBarcodeFunctions>(0);
  ParamPairs pairs(nativeParameter(2), nativeParameter(3), true);
  bool usable = BarcodePairsUsable(nativeParameter(2)) && pairs.ok();
  // Refused arrays answer 0, the same as parameters the handler does not support, and the handler
  // is then not asked.
  pushIntResult(usable && f->paramsSupported(nativeIntParameter(1), pairs.pairs(), pairs.count()) != 0 ? 1 : 0);
}

// Instance natives: word 0 is the receiver.
void Java_com_ombrel_media_core_MediaCvclBarcodeController_nativeGetDataSize() {
  JavaObject* receiver = nativeObjectParameter(0);
  KnowBarcodeFields(receiver);
  const auto* f = LiveTable<MediaBarcodeFunctions>(1);
  std::int32_t player = nativeIntParameter(2);
  const std::uint8_t* address = nullptr;
  std::int32_t size = 0;
  // On failure the handler's data is released at once and the field keeps its earlier value. On
  // success the data stays with the handler until nativeGetData releases it, so the two natives
  // are called in this order.
  if (f->getData(player, &address, &size) != 0) {
    f->releaseData(player);
    return pushIntResult(-1);
  }
  // Java holds the data as a handle until the copy; an earlier one that was never copied
  // names data the handler has replaced.
  hostHandleRelease(kBarcodeData, hostHandleObject(kBarcodeData, getIntField(gBarcodeFields.codeDataAddress, receiver)));
  // The field is a Java int, so it gets a handle for the address and not the address itself.
  // nativeGetData takes that handle as parameter 4.
  setIntField(gBarcodeFields.codeDataAddress, receiver, hostHandleFor(kBarcodeData, address));
  pushIntResult(size);
}

void Java_com_ombrel_media_core_MediaCvclBarcodeController_nativeGetData() {
  JavaObject* receiver = nativeObjectParameter(0);
  KnowBarcodeFields(receiver);
  const auto* f = LiveTable<MediaBarcodeFunctions>(1);
  std::int32_t player = nativeIntParameter(2);
  auto* array = fromVmWord<JavaArray>(nativeParameter(3));
  // The bytes the size query left with the handler, as long as the array it sized.
  const auto* source = static_cast<const std::uint8_t*>(nativeHandleParameter(kBarcodeData, 4));
  // Without an array or data only the copy is skipped. The code type is still read and the
  // handler's data still released.
  if (array && source) {
    std::int32_t n = getByteArrayLength(array);
    for (std::int32_t i = 0; i < n; ++i) setByteArrayElement(array, i, static_cast<std::int8_t>(source[i]));
  }
  // The handle goes before releaseData, so that no int in Java names bytes the handler has already
  // taken back.
  hostHandleRelease(kBarcodeData, source);
  const std::uint16_t* chars = nullptr;
  std::int32_t count = 0;
  std::int32_t result = f->getCodeType(player, &chars, &count);
  // A failed or empty type leaves the codeType field as it was. Only a non-zero result makes the
  // native answer -1; a missing text does not.
  if (result == 0 && chars && count > 0) {
    JavaString* type = nativeNewStringFromChars(chars, count);
    // The receiver is read again: the allocation may have moved it.
    if (type) setObjectField(gBarcodeFields.codeType, nativeObjectParameter(0), type);
  }
  // By now both the bytes and the type's characters have been copied for Java, so nothing below
  // reads the handler's data.
  f->releaseData(player);
  pushIntResult(result == 0 ? 0 : -1);
}

// com/ombrel/media/core/MediaVideoController

void Java_com_ombrel_media_core_MediaVideoController_nativeGetFuncID() {
  const MediaControllerTable* t = Controllers(HandlerParameter(0));
  pushIntResult(TableReference<MediaVideoFunctions>(t ? t->video : nullptr));
}

#define VIDEO_CALL(name, slot)                                                                   \
  void Java_com_ombrel_media_core_MediaVideoController_##name() {                                \
    pushIntResult(LiveTable<MediaVideoFunctions>(0)->slot(nativeIntParameter(1)));                \
  }
VIDEO_CALL(nativeGetScalingMode, scalingMode)
VIDEO_CALL(nativeRepaint, repaint)
VIDEO_CALL(nativeStartUpdate, startUpdate)
VIDEO_CALL(nativeStopUpdate, stopUpdate)
#undef VIDEO_CALL

void Java_com_ombrel_media_core_MediaVideoController_nativeSetBounds() {
  pushIntResult(LiveTable<MediaVideoFunctions>(0)->setBounds(
      nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4),
      nativeIntParameter(5), nativeIntParameter(6), nativeIntParameter(7)));
}

void Java_com_ombrel_media_core_MediaVideoController_nativeSetOffset() {
  pushIntResult(LiveTable<MediaVideoFunctions>(0)->setOffset(nativeIntParameter(1), nativeIntParameter(2),
                                                             nativeIntParameter(3)));
}

// com/ombrel/media/core/MediaFrameController

void Java_com_ombrel_media_core_MediaFrameController_nativeGetFuncID() {
  const MediaControllerTable* t = Controllers(HandlerParameter(0));
  // Frame functions are offered only together with video functions: a handler with a frame table
  // but no video table answers 0.
  pushIntResult(TableReference<MediaFrameFunctions>(t && t->video ? t->frame : nullptr));
}

void Java_com_ombrel_media_core_MediaFrameController_nativeGetCurFrame() {
  const auto* f = TableParameter<MediaFrameFunctions>(0);
  pushIntResult(f ? f->currentFrame(nativeIntParameter(1)) : -1);
}

void Java_com_ombrel_media_core_MediaFrameController_nativeFrameToTime() {
  // The time comes back as two 32-bit halves. PushMicros joins them with the low half unsigned, so
  // high 1 and low 0 give 4294967296 microseconds. A negative result gives -1 whatever the halves
  // hold.
  std::int32_t high = -1, low = -1;
  std::int32_t result =
      LiveTable<MediaFrameFunctions>(0)->frameToTime(nativeIntParameter(1), nativeIntParameter(2), &high, &low);
  PushMicros(result, high, low);
}

void Java_com_ombrel_media_core_MediaFrameController_nativeTimeToFrame() {
  // The long starts at parameter 2 and is split for the handler. 5000000000 microseconds become
  // high 1 and low 705032704, since 4294967296 + 705032704 is the whole.
  std::int64_t micros = nativeLongParameter(2);
  std::int32_t frame = -1;
  std::int32_t result = LiveTable<MediaFrameFunctions>(0)->timeToFrame(
      nativeIntParameter(1), static_cast<std::int32_t>(micros >> 32), static_cast<std::int32_t>(micros & 0xFFFFFFFF),
      &frame);
  // Each negative error code becomes -1. The frame also starts at -1, so a call that succeeds
  // without setting it answers the same.
  pushIntResult(result < 0 ? -1 : frame);
}

}  // extern "C"
