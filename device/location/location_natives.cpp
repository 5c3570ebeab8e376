// Natives of the location API (package javax/microedition/location): providers and
// their event queue, positions copied into Location objects, distance and azimuth,
// orientation, proximity and the landmark option. Handle-style: no exception of their
// own; a failed field access leaves its exception pending.
#include <bit>
#include <vector>

#include "device/handset/native_ui_requests.h"
#include "device/location/geodesy.h"
#include "device/location/location_java.h"
#include "device/location/location_provider.h"
#include "vm/native/event_queues.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;
using namespace quor::location;

// Handle-style parameters count from the receiver's slot: a static native's first argument
// is parameter 1.

namespace {

// Each event is three ints, which DmNotifyLocationEvent fills in the order code, target, value.
constexpr std::int32_t kLocationQueueInts = 30, kLocationEventInts = 3;

// Java providers sharing the one native provider: how many more than one are open.
struct OpenProviders {
  // Zero while no provider is open. A handle of 0 is therefore refused before it can match this
  // field.
  std::int32_t handle;
  // Counts the opens after the first, so a single open provider leaves it at 0.
  std::int32_t extraOpens;
};
VM_BSS OpenProviders openProviders;

// Parameters live in the frame that is popped here, so a caller must have read them before. In
// calls like returnInt(f(omHandleIF_getParamAsInt(1))) this holds because the argument is
// evaluated first.
void returnInt(std::int32_t value) {
  omHandleIF_popArguments();
  omHandleIF_returnInt(value);
}

void returnVoid() {
  omHandleIF_popArguments();
  omHandleIF_returnVoid();
}

// Narrows the double to a float and hands over its bit pattern as a 32-bit word; 1.0 goes out as
// 0x3F800000, not as the integer 1.
void returnFloat(double value) {
  omHandleIF_popArguments();
  omHandleIF_returnFloat(std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}

// The criteria of a Java Criteria object, in the order the porting layer reads them.
std::vector<std::int32_t> criteriaOf(HandleScope& scope, OmHandle criteria) {
  // Eight words, the four numbers first and then the four flags as 0 or 1. The position is the
  // meaning, so an entry must not be moved.
  return {IntField(scope, criteria, "horizontalAccuracy_"),
          IntField(scope, criteria, "verticalAccuracy_"),
          IntField(scope, criteria, "preferredResponseTime_"),
          IntField(scope, criteria, "preferredPowerConsumption_"),
          BooleanField(scope, criteria, "costAllowed_"),
          BooleanField(scope, criteria, "speedAndCourseRequired_"),
          BooleanField(scope, criteria, "altitudeRequired_"),
          BooleanField(scope, criteria, "addressInfoRequired_")};
}

// The last Java provider of the handle was finalized: true.
bool removeOpenProvider(std::int32_t handle) {
  // A handle that is not the counted one, for instance one left from before the count was emptied,
  // must not destroy the current provider.
  if (openProviders.handle != handle || handle == 0) return false;
  // With three opens extraOpens is 2: the first two finalizers lower it to 1 and 0 and answer
  // false, and the third falls through, empties the count and answers true.
  if (openProviders.extraOpens > 0) {
    --openProviders.extraOpens;
    return false;
  }
  openProviders = {};
  return true;
}

// Shared body of azimuth and distance. The inner block ends before the result is returned, so the
// handles are released before the arguments are popped.
template <typename Function>
void coordinatesResult(Function function) {
  double result;
  {
    HandleScope scope;
    OmHandle from = scope.Parameter(1);
    OmHandle to = scope.Parameter(2);
    // Accuracies are left out of the reading, as the calculation is between two plain points.
    result = function(ReadCoordinates(scope, from, false), ReadCoordinates(scope, to, false));
  }
  returnFloat(result);
}

}  // namespace

namespace quor::location {

void LocationNativesEndRun() { openProviders = {}; }

}  // namespace quor::location

extern "C" {

// ---- LocationEventThread -----------------------------------------------------------

void Java_javax_microedition_location_LocationEventThread_initEventQueue() {
  // The callbacks come first, so that the end of the run is covered before a queue exists.
  EnsureLocationVmCallbacks();
  omEventQueue* queue = omEventQueue_create(kLocationQueueInts, kLocationEventInts, false);
  // Registration with the event thread gives the handle that Java reads from. The separate id from
  // omEventQueue_register goes to the provider code, which posts with it.
  omEventHandle reader = omEventThread_registerQueue(queue, kEventClassSecond);
  SetLocationEventQueue(omEventQueue_register(queue));
  returnInt(reader);
}

// ---- LocationProvider and LocationProvider_impl --------------------------------------

void Java_javax_microedition_location_LocationProvider_nativeGetLastKnownLocation() {
  // The result is the handle of a new record, which Java reads through nativeGetLocationInfo and
  // gives back through nativeReleaseLocationInfo.
  returnInt(RkLocationGetLastKnownLocation());
}

// Repeated opens receive the same native handle, so the native counts them and the provider
// outlives all but its last Java owner.
void Java_javax_microedition_location_LocationProvider_1impl_nativeOpenLocationProvider() {
  EnsureLocationVmCallbacks();
  std::vector<std::int32_t> block;
  {
    HandleScope scope;
    OmHandle criteria = scope.Parameter(1);
    // A null Criteria leaves the vector empty, which becomes a null pointer in the create call.
    if (*criteria) block = criteriaOf(scope, criteria);
  }
  std::int32_t handle = RkLocationProviderCreate(block.empty() ? nullptr : block.data());
  // Failed opens, answered as 0 or -1, are not counted. A second open of handle 7 makes extraOpens
  // 1, while a new handle starts the count again at 0.
  if (handle != -1 && handle != 0) {
    if (openProviders.handle == handle) ++openProviders.extraOpens;
    else openProviders = {handle, 0};
  }
  returnInt(handle);
}

void Java_javax_microedition_location_LocationProvider_1impl_nativeGetState() {
  returnInt(RkLocationProviderGetState(omHandleIF_getParamAsInt(1)));
}

// Answers 1 when the request was accepted and 0 when it was refused. The position itself arrives
// later as an event carrying a record handle.
void Java_javax_microedition_location_LocationProvider_1impl_nativeGetLocation() {
  returnInt(RkLocationProviderRequestLocation(omHandleIF_getParamAsInt(1), omHandleIF_getParamAsInt(2)));
}

void Java_javax_microedition_location_LocationProvider_1impl_nativeCancelGetLocation() {
  RkLocationProviderCancelRequest(omHandleIF_getParamAsInt(1));
  returnVoid();
}

// Parameters 1 to 4 are the handle, interval, timeout and maximum age; -1 asks for a default.
void Java_javax_microedition_location_LocationProvider_1impl_nativeSetLocationListener() {
  RkLocationProviderSetListener(omHandleIF_getParamAsInt(1), omHandleIF_getParamAsInt(2),
                                omHandleIF_getParamAsInt(3), omHandleIF_getParamAsInt(4));
  returnVoid();
}

void Java_javax_microedition_location_LocationProvider_1impl_nativeCancelLocationListener() {
  RkLocationProviderStopListener(omHandleIF_getParamAsInt(1));
  returnVoid();
}

// An instance native, so the receiver is parameter 0. The provider is destroyed when the last of
// its Java owners is finalized.
void Java_javax_microedition_location_LocationProvider_1impl_finalize() {
  {
    HandleScope scope;
    OmHandle self = scope.Parameter(0);
    std::int32_t handle = IntField(scope, self, "handle_");
    if (handle != 0 && handle != -1 && removeOpenProvider(handle)) {
      RkLocationProviderDestroy(handle);
      // Comes after the destroy has stopped the workers, and frees records that were posted but
      // not yet read.
      LocationPendingReleaseAll();
    }
  }
  returnVoid();
}

// ---- Location ------------------------------------------------------------------------

void Java_javax_microedition_location_Location_nativeGetLocationInfo() {
  {
    HandleScope scope;
    std::int32_t handle = omHandleIF_getParamAsInt(1);
    OmHandle location = scope.Parameter(2);
    LocationRecord record;
    // With a null Location or an unknown record handle the Java object keeps its fields as they
    // were.
    if (*location && LocationRecordCopy(handle, &record)) {
      SetBooleanField(scope, location, "isValid_", record.valid != 0);
      SetIntField(scope, location, "locationMethod_", record.method);
      // The long is written directly because the shared helpers cover int, boolean, float and
      // double. The field id is tested since FieldOf may answer null.
      if (OmFieldId field = FieldOf(scope, location, "timestamp_", "J")) omHandleIF_setLongField(location, field, record.timestamp);
      SetFloatField(scope, location, "speed_", record.speed);
      SetFloatField(scope, location, "course_", record.course);
      SetIntField(scope, location, "numExtraInfo_", static_cast<std::int32_t>(record.extraInfo.size()));
      WriteCoordinatesField(scope, location, "coordinates_", record.coordinates);
      WriteAddressField(scope, location, "addressInfo_", record.address);
      // Once read, the record leaves the pending list and frees its slot, but it stays stored so
      // that its extra info can still be fetched. nativeReleaseLocationInfo erases it.
      LocationPendingRemove(handle);
    }
  }
  returnVoid();
}

void Java_javax_microedition_location_Location_nativeGetExtraInfo() {
  {
    HandleScope scope;
    std::int32_t handle = omHandleIF_getParamAsInt(1);
    std::int32_t index = omHandleIF_getParamAsInt(2);
    OmHandle info = scope.Parameter(3);
    LocationRecord record;
    // An index outside the record's entries answers null texts.
    bool known = LocationRecordCopy(handle, &record) && index >= 0 &&
                 index < static_cast<std::int32_t>(record.extraInfo.size());
    // An empty text is stored as null, so an entry whose MIME type is empty looks the same to Java
    // as a missing one.
    SetStringField(scope, info, "mimetype", known ? record.extraInfo[index].mimeType : std::u16string());
    SetStringField(scope, info, "value", known ? record.extraInfo[index].value : std::u16string());
  }
  returnVoid();
}

void Java_javax_microedition_location_Location_nativeReleaseLocationInfo() {
  std::int32_t handle = omHandleIF_getParamAsInt(1);
  // Drops the pending entry too, since a record may be released without having been read and would
  // otherwise keep its slot.
  LocationPendingRemove(handle);
  RkLocationReleaseLocation(handle);
  returnVoid();
}

// ---- Coordinates ---------------------------------------------------------------------

void Java_javax_microedition_location_Coordinates_nativeGetAzimuth() { coordinatesResult(RkLocationGetAzimuth); }
void Java_javax_microedition_location_Coordinates_nativeGetDistance() { coordinatesResult(RkLocationGetDistance); }

// ---- Orientation ---------------------------------------------------------------------

void Java_javax_microedition_location_Orientation_nativeGetOrientation() {
  std::int32_t result;
  {
    HandleScope scope;
    OmHandle orientation = scope.Parameter(1);
    std::int32_t words[4] = {};
    result = DevOrientationQuery(words);
    // On failure the words are cleared, so Java sees false and three 0.0 angles beside the nonzero
    // result.
    if (result != 0) std::fill(words, words + 4, 0);
    // The flag is the low byte of the word, so 0x101 counts as set and 0x100 does not.
    SetBooleanField(scope, orientation, "isMagnetic_", (words[0] & 0xFF) != 0);
    // The angles come as float bit patterns in integer words; a numeric conversion would turn
    // 0x3F800000 into about 1.07e9 instead of 1.0.
    SetFloatField(scope, orientation, "azimuth_", std::bit_cast<float>(words[1]));
    SetFloatField(scope, orientation, "pitch_", std::bit_cast<float>(words[2]));
    SetFloatField(scope, orientation, "roll_", std::bit_cast<float>(words[3]));
  }
  returnInt(result);
}

// ---- Proximity and Landmark ----------------------------------------------------------

void Java_javax_microedition_location_Proximity_nativeAddProximity() {
  std::int32_t result;
  {
    HandleScope scope;
    OmHandle proximity = scope.Parameter(1);
    OmHandle coordinates =
        ObjectField(scope, proximity, "coordinates_", "Ljavax/microedition/location/Coordinates;");
    CoordinatesBlock block = ReadCoordinates(scope, coordinates, false);
    float radius = FloatField(scope, proximity, "proximityRadius_");
    (void)radius;
    result = RkLocationAddProximity(&block);
  }
  returnInt(result);
}

void Java_javax_microedition_location_Proximity_nativeRemoveProximity() {
  RkLocationRemoveProximity(omHandleIF_getParamAsInt(1));
  returnVoid();
}

void Java_javax_microedition_location_Proximity_finalize() {
  {
    HandleScope scope;
    OmHandle self = scope.Parameter(0);
    // A handle of 0 or -1 means nothing was registered, so there is nothing to remove.
    std::int32_t handle = IntField(scope, self, "handle_");
    if (handle != 0 && handle != -1) RkLocationRemoveProximity(handle);
  }
  returnVoid();
}

// A constant answer that reads no parameter and touches no location state.
void Java_javax_microedition_location_Landmark_nativeGetOption_1STORES_1QC_1AS_1REF() {
  omHandleIF_popArguments();
  omHandleIF_returnInt(1);
}

}  // extern "C"
