// Natives of javax/microedition/location/LandmarkStore over the landmark database: Java
// Landmark objects to and from landmark records. Only the default store exists; named
// stores and categories get fixed answers. Handle-style, no exception of their own.
#include "device/location/landmark_database.h"
#include "device/location/location_java.h"
#include "interp/charset/string_conversion.h"

using namespace quor;
using namespace quor::location;

namespace {

// Carries LandmarkStore's native calls to the landmark database and brings back a status number or
// an object. Landmarks cross as records: readLandmark copies a Java object into one before an add
// or update, and writeLandmark fills an object that the Java caller supplied. Parameters have to
// be read before the arguments are popped, and the result is pushed last. Store operations without
// support here answer with a fixed value and never reach the database.
constexpr std::int32_t kNotSupported = -3;

// The argument expression is evaluated before this body runs, so a caller may read parameters
// inside it; once the arguments are popped they can no longer be read.
void returnInt(std::int32_t value) {
  omHandleIF_popArguments();
  omHandleIF_returnInt(value);
}

void returnVoid() {
  omHandleIF_popArguments();
  omHandleIF_returnVoid();
}

// Uses two of the scope's slots, one for each nested object; the texts share the string slot
// because each is copied out before the next is read. A null nested object leaves its block at the
// defaults.
LandmarkRecord readLandmark(HandleScope& scope, OmHandle landmark) {
  LandmarkRecord record;
  record.name = StringField(scope, landmark, "name_");
  record.description = StringField(scope, landmark, "description_");
  OmHandle coordinates = ObjectField(scope, landmark, "qualifiedCoordinates_", kQualifiedCoordinatesType);
  record.coordinates = ReadCoordinates(scope, coordinates, true);
  OmHandle address = ObjectField(scope, landmark, "addressInfo_", kAddressInfoType);
  record.address = ReadAddress(scope, address);
  return record;
}

// Nested objects are filled in place, not created: a part that the record lacks, or that the Java
// object has no object for, ends up null.
void writeLandmark(HandleScope& scope, OmHandle landmark, const LandmarkRecord& record) {
  SetStringField(scope, landmark, "name_", record.name);
  SetStringField(scope, landmark, "description_", record.description);
  WriteCoordinatesField(scope, landmark, "qualifiedCoordinates_", record.coordinates);
  WriteAddressField(scope, landmark, "addressInfo_", record.address);
}

// (handle, [index,] Landmark): the porting call's result.
template <typename Change>
void changeLandmark(int landmarkParameter, Change change) {
  std::int32_t result;
  {
    // The inner block ends the scope before returnInt pops the arguments, so only the plain number
    // outlives the handles.
    HandleScope scope;
    OmHandle landmark = scope.Parameter(landmarkParameter);
    // A null Landmark answers -2 without calling the database.
    result = *landmark ? change(readLandmark(scope, landmark)) : -2;
  }
  returnInt(result);
}

}  // namespace

extern "C" {

void Java_javax_microedition_location_LandmarkStore_nativeOpenLandmarkStore() {
  // Registered before a store can be open, so that the end of the run closes it; a store left open
  // would make the next open answer -1.
  EnsureLocationVmCallbacks();
  std::u16string name;
  {
    HandleScope scope;
    // Parameter 0 is the object itself, so the Java arguments start at 1. The text is copied out
    // here because its handle ends with the scope.
    name = StringText(scope.Parameter(1));
  }
  returnInt(RkLocationOpenLandmarkStore(name));
}

void Java_javax_microedition_location_LandmarkStore_nativeCreateLandmarkStore() { returnInt(kNotSupported); }
void Java_javax_microedition_location_LandmarkStore_nativeDeleteLandmarkStore() { returnInt(kNotSupported); }
void Java_javax_microedition_location_LandmarkStore_nativeGetLandmarkStoreList() {
  returnInt(RkLocationGetLandmarkStoreCount());
}

// Answers null for any index, through a declared slot that stays null.
void Java_javax_microedition_location_LandmarkStore_nativeGetLandmarkStoreName() {
  omHandleIF_popArguments();
  void* none = nullptr;
  std::uint32_t mark = omHandleIF_getHandleMark();
  omHandleIF_declareHandle(&none);
  omHandleIF_releaseHandlesAndReturnObject(&none, mark);
}

void Java_javax_microedition_location_LandmarkStore_nativeReleaseLandmarkStoreList() { returnVoid(); }

void Java_javax_microedition_location_LandmarkStore_nativeBeginGetData() {
  returnInt(RkLocationLandmarkStoreBeginGetData(omHandleIF_getParamAsInt(1)));
}

void Java_javax_microedition_location_LandmarkStore_nativeEndGetData() { returnVoid(); }
void Java_javax_microedition_location_LandmarkStore_nativeGetNumCategories() { returnInt(0); }

void Java_javax_microedition_location_LandmarkStore_nativeGetNumLandmarks() {
  returnInt(RkLocationGetNumLandmarks(omHandleIF_getParamAsInt(1)));
}

void Java_javax_microedition_location_LandmarkStore_nativeGetCategory() { returnInt(-2); }

// Categories are read (and let go) but never stored.
void Java_javax_microedition_location_LandmarkStore_nativeAddCategory() { returnInt(kNotSupported); }
void Java_javax_microedition_location_LandmarkStore_nativeUpdateCategory() { returnInt(kNotSupported); }
void Java_javax_microedition_location_LandmarkStore_nativeDeleteCategory() { returnInt(kNotSupported); }

void Java_javax_microedition_location_LandmarkStore_nativeGetLandmark() {
  std::int32_t result;
  {
    HandleScope scope;
    std::int32_t store = omHandleIF_getParamAsInt(1);
    std::int32_t index = omHandleIF_getParamAsInt(2);
    OmHandle landmark = scope.Parameter(3);
    LandmarkRecord record;
    result = RkLocationGetLandmark(store, index, &record);
    // The object is touched only on success, so a bad index or handle leaves its fields as they
    // were.
    if (result == 0 && *landmark) writeLandmark(scope, landmark, record);
  }
  returnInt(result);
}

void Java_javax_microedition_location_LandmarkStore_nativeAddLandmark() {
  // Read now, because changeLandmark pops the arguments before it returns.
  std::int32_t store = omHandleIF_getParamAsInt(1);
  changeLandmark(2, [store](const LandmarkRecord& record) { return RkLocationAddLandmark(store, record); });
}

void Java_javax_microedition_location_LandmarkStore_nativeUpdateLandmark() {
  std::int32_t store = omHandleIF_getParamAsInt(1);
  std::int32_t index = omHandleIF_getParamAsInt(2);
  // The index takes parameter 2, which moves the landmark to 3, where an add has it at 2.
  changeLandmark(3, [store, index](const LandmarkRecord& record) {
    return RkLocationUpdateLandmark(store, index, record);
  });
}

// ()String: why the last change was not kept or not written; null when it was not refused.
void Java_javax_microedition_location_LandmarkStore_nativeGetRefusal() {
  const std::string& refusal = LastLandmarkRefusal();  // UTF-8: it may name the file
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(refusal.data());
  const int length = static_cast<int>(refusal.size());
  // Sized from a first pass over the bytes, then cut below to the units really written.
  std::u16string units(static_cast<std::size_t>(quor::utf8ToUtf16Length(bytes, length)), u'\0');
  int written = 0, bad = 0;
  quor::utf8ToUtf16(bytes, length, reinterpret_cast<std::uint16_t*>(units.data()), static_cast<int>(units.size()),
                    &written, &bad, 0);
  units.resize(static_cast<std::size_t>(written));
  // Taken before the slot is declared, so that releasing to the mark drops this handle too.
  std::uint32_t mark = omHandleIF_getHandleMark();
  void* text = nullptr;
  omHandleIF_declareHandle(&text);
  // An empty refusal skips the string and leaves the slot null, which Java receives as null.
  if (!units.empty())
    omHandleIF_newString(reinterpret_cast<const std::uint16_t*>(units.data()), static_cast<std::int32_t>(units.size()),
                         &text);
  omHandleIF_popArguments();
  omHandleIF_releaseHandlesAndReturnObject(&text, mark);
}

void Java_javax_microedition_location_LandmarkStore_nativeDeleteLandmark() {
  returnInt(RkLocationDeleteLandmark(omHandleIF_getParamAsInt(1), omHandleIF_getParamAsInt(2)));
}

void Java_javax_microedition_location_LandmarkStore_finalize() {
  {
    HandleScope scope;
    OmHandle self = scope.Parameter(0);
    std::int32_t handle = IntField(scope, self, "handle_");
    // 0 and -1 are never handles of an open store. The database also compares the number: a
    // finalizer holding 1 while store 2 is open closes nothing.
    if (handle != 0 && handle != -1) RkLocationCloseLandmarkStore(handle);
  }
  returnVoid();
}

}  // extern "C"
