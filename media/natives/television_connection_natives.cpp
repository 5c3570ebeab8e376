// Natives of the first class library's television connection ("television:"), the
// Protocol class of jp/co/dovra/cldc/nxcl12/io/j2me/television, over the device layer's
// tuner and reservation functions. A reservation is added, removed or read through the
// one record below; its two text buffers stay allocated until the Java side ends the
// operation (nativeSetReserveData or nativeReservePostProcess), because the device
// layer's worker may still write into them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "device/handset/launcher.h"
#include "device/handset/television.h"
#include "media/natives/media_native_support.h"
#include "vm/platform/Psai.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;

namespace {

constexpr std::int32_t kLaunchTelevision = 10;
constexpr std::int32_t kTimeUnits = 12;
constexpr std::int32_t kFillFailed = -999;
constexpr std::int32_t kRecording = -4;                          // porting functions
constexpr std::int32_t kLaunchRecording = -102, kLaunchBadChannel = -101;  // the launch

constexpr const char* kReserveDataClass = "jp/co/dovra/cldc/nxcl12/io/j2me/television/TelevisionReserveDataImpl";

struct ReserveFields {
  std::uint32_t number, type, category, channel, startTime, endTime, title, station;
  std::int32_t titleMax, stationMax;
  bool known;
};
VM_BSS ReserveFields gFields;

// The one reservation record of the running operation.
VM_BSS TvReservation gRecord;

// The object's int fields and the record's, in pairs: one map for reading the object and
// for filling it.
struct IntFieldPair {
  std::uint32_t ReserveFields::*field;
  std::int32_t TvReservation::*value;
};
constexpr IntFieldPair kIntFields[] = {{&ReserveFields::number, &TvReservation::number},
                                       {&ReserveFields::type, &TvReservation::reservationKind},
                                       {&ReserveFields::category, &TvReservation::broadcastKind},
                                       {&ReserveFields::channel, &TvReservation::channel}};

void freeRecordTexts() {
  PsaiMemoryFree(gRecord.title);
  PsaiMemoryFree(gRecord.station);
  gRecord.title = gRecord.station = nullptr;
  gRecord.titleLength = gRecord.stationLength = 0;
}

std::uint16_t* allocUnits(std::int32_t units) {
  return static_cast<std::uint16_t*>(PsaiMemoryAlloc(sizeof(std::uint16_t) * static_cast<std::size_t>(units)));
}

// A NUL-terminated copy of the String's characters (none for null); false when the copy
// cannot be allocated.
bool copyText(JavaString* text, std::uint16_t** out, std::int32_t* length) {
  *out = nullptr;
  *length = 0;
  if (!text) return true;
  std::int32_t n = getStringLength(text);
  std::uint16_t* copy = allocUnits(n + 1);
  if (!copy) return false;
  stringLock(text);
  std::memcpy(copy, getStringChars(text), sizeof(std::uint16_t) * static_cast<std::size_t>(n));
  stringUnlock(text);
  copy[n] = 0;
  *out = copy;
  *length = n;
  return true;
}

// The first 12 characters of a time (fewer when the String is shorter; zeros after them).
void copyTime(JavaString* text, std::uint16_t (&out)[kTimeUnits]) {
  std::fill(std::begin(out), std::end(out), 0);
  if (!text) return;
  std::int32_t n = std::min(getStringLength(text), kTimeUnits);
  stringLock(text);
  std::memcpy(out, getStringChars(text), sizeof(std::uint16_t) * static_cast<std::size_t>(n));
  stringUnlock(text);
}

// The record from a reservation object; false (texts freed) when it cannot be filled.
bool fillRecord(JavaObject* data) {
  freeRecordTexts();
  if (!data || !gFields.known) return false;
  for (const IntFieldPair& pair : kIntFields) gRecord.*pair.value = getIntField(gFields.*pair.field, data);
  copyTime(static_cast<JavaString*>(getObjectField(gFields.startTime, data)), gRecord.start);
  copyTime(static_cast<JavaString*>(getObjectField(gFields.endTime, data)), gRecord.end);
  bool filled =
      copyText(static_cast<JavaString*>(getObjectField(gFields.title, data)), &gRecord.title, &gRecord.titleLength) &&
      copyText(static_cast<JavaString*>(getObjectField(gFields.station, data)), &gRecord.station,
               &gRecord.stationLength);
  if (!filled) freeRecordTexts();
  return filled;
}

using ReserveRequest = std::int32_t (*)(const TvReservation*, std::int32_t);

void reserveWithObject(ReserveRequest request) {
  if (!fillRecord(nativeObjectParameter(0))) return pushIntResult(kFillFailed);
  pushIntResult(request(&gRecord, nativeIntParameter(1)));
}

// A porting function's answer as the result, or its exception for a negative one.
void pushOrThrow(std::int32_t result) {
  if (result == kRecording) return nativeThrowWithMessage("java/io/IOException", "recording");
  if (result < 0) return nativeThrow("java/io/IOException");
  pushIntResult(result);
}

// The String of n units of the text (empty for none); the object's field set to it.
// The String's allocation may move the object: it is read again from the parameters.
void storeText(std::uint32_t field, const std::uint16_t* text, std::int32_t n) {
  static const std::uint16_t kEmpty[1] = {0};
  JavaString* value = nativeNewStringFromChars(text ? text : kEmpty, text ? n : 0);
  setObjectField(field, nativeObjectParameter(0), value);
}

std::int32_t textLength(const std::uint16_t* text, std::int32_t length, std::int32_t capacity) {
  return text ? std::clamp(length, 0, capacity) : 0;
}

}  // namespace

extern "C" {

// jp/co/dovra/cldc/nxcl12/io/j2me/television/Protocol (all static)

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_initializeFieldIndex() {
  ClassRecord* clazz = nativeFindClass(kReserveDataClass);
  if (!clazz) return pushIntResult(-1);
  const char* kString = "Ljava/lang/String;";
  gFields.number = getFieldIndex("_number", "I", clazz);
  gFields.type = getFieldIndex("_type", "I", clazz);
  gFields.category = getFieldIndex("_category", "I", clazz);
  gFields.channel = getFieldIndex("_channel", "I", clazz);
  gFields.startTime = getFieldIndex("_startTime", kString, clazz);
  gFields.endTime = getFieldIndex("_endTime", kString, clazz);
  gFields.title = getFieldIndex("_title", kString, clazz);
  gFields.station = getFieldIndex("_station", kString, clazz);
  gFields.titleMax = RkNxclTvGetReserveText1MaxLength();
  gFields.stationMax = RkNxclTvGetReserveText2MaxLength();
  gFields.known = true;
  pushIntResult(RkNxclTvGetCapabilities());
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeGetState() {
  pushIntResult(RkNxclTvGetState(nativeIntParameter(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeActivate() {
  TvLaunchRequest request{nativeIntParameter(0), nativeIntParameter(1)};
  std::int32_t result = launchNativeAppBlocking(kLaunchTelevision, &request, sizeof request, nullptr, 0);
  if (result == kLaunchRecording) return nativeThrowWithMessage("java/io/IOException", "recording");
  if (result == kLaunchBadChannel) return nativeThrow("java/lang/IllegalArgumentException");
  if (result != 0) return nativeThrow("java/io/IOException");
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeGetLastCategory() {
  pushOrThrow(RkNxclTvGetLastCategory());
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeGetLastChannel() {
  pushOrThrow(RkNxclTvGetLastChannel());
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeGetAreaInfo() {
  pushOrThrow(RkNxclTvGetAreaInfo());
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeGetReserveDataCount() {
  std::int32_t kind = nativeIntParameter(0);
  pushOrThrow(RkNxclTvGetReserveCount(kind == 1 || kind == 2 ? kind : 0));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeGetReserveDataMaxCount() {
  pushOrThrow(RkNxclTvGetReserveMaxCount(nativeIntParameter(0)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeAddReserveData() {
  reserveWithObject(&RkNxclTvAddReserve);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeRemoveReserveData() {
  reserveWithObject(&RkNxclTvRemoveReserve);
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeGetReserveData() {
  freeRecordTexts();
  gRecord.number = nativeIntParameter(0);
  gRecord.title = allocUnits(gFields.titleMax + 1);
  gRecord.station = allocUnits(gFields.stationMax + 1);
  if (!gRecord.title || !gRecord.station) {
    freeRecordTexts();
    return nativeThrowOutOfMemory();
  }
  std::memset(gRecord.title, 0, sizeof(std::uint16_t) * static_cast<std::size_t>(gFields.titleMax + 1));
  std::memset(gRecord.station, 0, sizeof(std::uint16_t) * static_cast<std::size_t>(gFields.stationMax + 1));
  gRecord.titleLength = gFields.titleMax;
  gRecord.stationLength = gFields.stationMax;
  pushIntResult(RkNxclTvGetReserve(&gRecord, nativeIntParameter(1)));
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeSetReserveData() {
  JavaObject* data = nativeObjectParameter(0);
  if (data && gFields.known) {
    for (const IntFieldPair& pair : kIntFields) setIntField(gFields.*pair.field, data, gRecord.*pair.value);
    storeText(gFields.startTime, gRecord.start, kTimeUnits);
    storeText(gFields.endTime, gRecord.end, kTimeUnits);
    storeText(gFields.title, gRecord.title, textLength(gRecord.title, gRecord.titleLength, gFields.titleMax));
    storeText(gFields.station, gRecord.station,
              textLength(gRecord.station, gRecord.stationLength, gFields.stationMax));
  }
  freeRecordTexts();
}

void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_nativeReservePostProcess() { freeRecordTexts(); }

}  // extern "C"
