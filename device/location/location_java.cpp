// Field access on the location API's Java objects (see location_java.h).
#include "device/location/location_java.h"

#include "device/location/landmark_database.h"
#include "device/location/location_provider.h"
#include "device/location/motion_sensor.h"
#include "vm/rom/vm_data_sections.h"
#include "vmhost/vm_modules.h"

namespace quor::location {

namespace {

// Copies location data between Java objects and plain C++ blocks, and ties the location services
// to the VM's life cycle. Field access goes through FieldOf, which finds a field by name and
// signature; the typed accessors build on it, and the block readers and writers build on those.
// Handles come from the caller's HandleScope, whose class and string slots are reused from call to
// call, so a value must be copied out before the next access. The callbacks pause, resume and end
// the location provider, motion sensor and landmark store with the VM.
constexpr const char* kAddressFields[kAddressFieldCount] = {
    "extension_",     "street_",         "postal_code_",  "city_",          "county_",     "state_",
    "country_",       "country_code_",   "district_",     "building_name_", "building_floor_",
    "building_room_", "building_zone_",  "crossing1_",    "crossing2_",     "url_",        "phone_number_"};
constexpr const char* kStringType = "Ljava/lang/String;";

VM_BSS std::int32_t callbacksRegistered;

// A provider handle of 0 means there is none to pause; the motion sensor is told either way.
void onSuspended() {
  std::int32_t provider = CurrentLocationProviderHandle();
  if (provider) RkLocationProviderSuspendListener(provider);
  MotionSensorOnVmSuspended();
}

void onResumed() {
  std::int32_t provider = CurrentLocationProviderHandle();
  if (provider) RkLocationProviderResumeListener(provider);
  MotionSensorOnVmResumed();
}

void onStopped() { LocationEndVmRun(); }

// Filled by position, with the first entry left empty, so the order must follow omVmCallbackOps.
const omVmCallbackOps kCallbacks = {nullptr, &onSuspended, &onResumed, &onStopped};

}  // namespace

// The mark is taken before the scratch slots are declared, so it lies below every handle of this
// scope.
HandleScope::HandleScope() : mark_(omHandleIF_getHandleMark()) {
  for (void*& slot : scratch_) omHandleIF_declareHandle(&slot);
}

// A handle is the address of an element of slots_, so the array must not move while the scope
// lives. Slots are not given back one by one: each Parameter or ObjectField call uses up another,
// and running out is a fatal error.
OmHandle HandleScope::Declare() {
  if (used_ >= static_cast<int>(sizeof slots_ / sizeof slots_[0])) omHandleIF_fatalError("location natives: handles");
  OmHandle handle = &slots_[used_++];
  omHandleIF_declareHandle(handle);
  return handle;
}

OmHandle HandleScope::Parameter(std::int32_t index) {
  OmHandle handle = Declare();
  omHandleIF_getParamAsObject(index, handle);
  return handle;
}

// A null handle or null object gives a null field ID, which the getters turn into zero, false or
// empty text and the setters into no action. The class slot is overwritten by each call; only the
// ID is handed on.
OmFieldId FieldOf(HandleScope& scope, OmHandle object, const char* name, const char* signature) {
  if (!object || !*object) return nullptr;
  omHandleIF_getObjectClass(object, scope.ClassSlot());
  return omHandleIF_getFieldId(scope.ClassSlot(), name, signature);
}

// Each use makes a getter and setter pair, such as IntField and SetIntField for "I". A field that
// is not found reads as T{}, that is 0.
#define QUOR_LOCATION_FIELD(Name, T, Kind, Signature)                                              \
  T Name##Field(HandleScope& scope, OmHandle object, const char* name) {                          \
    OmFieldId field = FieldOf(scope, object, name, Signature);                                     \
    return field ? static_cast<T>(omHandleIF_get##Kind##Field(object, field)) : T{};               \
  }                                                                                                \
  void Set##Name##Field(HandleScope& scope, OmHandle object, const char* name, T value) {         \
    if (OmFieldId field = FieldOf(scope, object, name, Signature)) omHandleIF_set##Kind##Field(object, field, value); \
  }
QUOR_LOCATION_FIELD(Int, std::int32_t, Int, "I")
QUOR_LOCATION_FIELD(Float, float, Float, "F")
QUOR_LOCATION_FIELD(Double, double, Double, "D")
#undef QUOR_LOCATION_FIELD

bool BooleanField(HandleScope& scope, OmHandle object, const char* name) {
  OmFieldId field = FieldOf(scope, object, name, "Z");
  return field && omHandleIF_getBooleanField(object, field) != 0;
}

void SetBooleanField(HandleScope& scope, OmHandle object, const char* name, bool value) {
  if (OmFieldId field = FieldOf(scope, object, name, "Z")) omHandleIF_setBooleanField(object, field, value ? 1 : 0);
}

// The result has a slot of its own, so it stays usable while further fields are read, unlike a
// string held in the shared slot.
OmHandle ObjectField(HandleScope& scope, OmHandle object, const char* name, const char* signature) {
  OmHandle out = scope.Declare();
  if (OmFieldId field = FieldOf(scope, object, name, signature)) omHandleIF_getObjectField(object, field, out);
  return out;
}

// The setter takes a handle, not a bare pointer, so null has to be passed through the scope's null
// slot.
void ClearObjectField(HandleScope& scope, OmHandle object, const char* name, const char* signature) {
  if (OmFieldId field = FieldOf(scope, object, name, signature)) omHandleIF_setObjectField(object, field, scope.NullSlot());
}

// Copies the characters out, so the handle can be reused at once; a length of 0 or less gives
// empty text.
std::u16string StringText(OmHandle string) {
  std::int32_t length = omHandleIF_getStringLength(string);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  omHandleIF_getStringRegion(string, 0, length, reinterpret_cast<std::uint16_t*>(text.data()));
  return text;
}

std::u16string StringField(HandleScope& scope, OmHandle object, const char* name) {
  // The slot may still hold the string of an earlier call; without the reset, a field that is not
  // found would return that old text.
  OmHandle string = scope.StringSlot();
  *string = nullptr;
  if (OmFieldId field = FieldOf(scope, object, name, kStringType)) omHandleIF_getObjectField(object, field, string);
  return StringText(string);
}

void SetStringField(HandleScope& scope, OmHandle object, const char* name, const std::u16string& text) {
  OmFieldId field = FieldOf(scope, object, name, kStringType);
  if (!field) return;
  OmHandle string = scope.StringSlot();
  *string = nullptr;
  // Empty text is stored as null, so an empty Java string that goes through a record and back
  // returns as null.
  if (!text.empty())
    omHandleIF_newString(reinterpret_cast<const std::uint16_t*>(text.data()), static_cast<std::int32_t>(text.size()),
                         string);
  omHandleIF_setObjectField(object, field, string);
}

CoordinatesBlock ReadCoordinates(HandleScope& scope, OmHandle coordinates, bool withAccuracy) {
  CoordinatesBlock block;
  if (!coordinates || !*coordinates) return block;
  block.present = 1;
  block.latitude = DoubleField(scope, coordinates, "latitude_");
  block.longitude = DoubleField(scope, coordinates, "longitude_");
  block.altitude = FloatField(scope, coordinates, "altitude_");
  // Without this flag the two accuracies keep the block's defaults, so an object lacking those
  // fields is never asked for them.
  if (withAccuracy) {
    block.horizontalAccuracy = FloatField(scope, coordinates, "horizontalAccuracy_");
    block.verticalAccuracy = FloatField(scope, coordinates, "verticalAccuracy_");
  }
  return block;
}

void WriteCoordinates(HandleScope& scope, OmHandle qualified, const CoordinatesBlock& block) {
  SetDoubleField(scope, qualified, "latitude_", block.latitude);
  SetDoubleField(scope, qualified, "longitude_", block.longitude);
  SetFloatField(scope, qualified, "altitude_", block.altitude);
  SetFloatField(scope, qualified, "horizontalAccuracy_", block.horizontalAccuracy);
  SetFloatField(scope, qualified, "verticalAccuracy_", block.verticalAccuracy);
}

// Index i ties kAddressFields to block.fields, and the landmark file uses the same index for its
// columns from 7 on: city_ is 3 and lands in column 10. Reordering the names would move texts to
// other columns.
AddressInfoBlock ReadAddress(HandleScope& scope, OmHandle address) {
  AddressInfoBlock block;
  if (!address || !*address) return block;
  block.present = 1;
  for (int i = 0; i < kAddressFieldCount; ++i) block.fields[i] = StringField(scope, address, kAddressFields[i]);
  return block;
}

// Writes every field, the empty ones as null, so no text of the object's earlier address remains.
void WriteAddress(HandleScope& scope, OmHandle address, const AddressInfoBlock& block) {
  for (int i = 0; i < kAddressFieldCount; ++i) SetStringField(scope, address, kAddressFields[i], block.fields[i]);
}

// Fills the object the owner already holds, so other references to it see the new values too. With
// nothing present in the block, the owner's field is set to null and the old object is left
// unchanged.
void WriteCoordinatesField(HandleScope& scope, OmHandle owner, const char* field, const CoordinatesBlock& block) {
  OmHandle target = ObjectField(scope, owner, field, kQualifiedCoordinatesType);
  // An object without coordinates of its own keeps none: there is nothing to write into.
  if (block.present && *target) WriteCoordinates(scope, target, block);
  else ClearObjectField(scope, owner, field, kQualifiedCoordinatesType);
}

void WriteAddressField(HandleScope& scope, OmHandle owner, const char* field, const AddressInfoBlock& block) {
  OmHandle target = ObjectField(scope, owner, field, kAddressInfoType);
  if (block.present && *target) WriteAddress(scope, target, block);
  else ClearObjectField(scope, owner, field, kAddressInfoType);
}

void EnsureLocationVmCallbacks() {
  // The registration's own result serves as the flag: once it is nonzero later calls do nothing,
  // while a 0 lets the next call try again.
  if (callbacksRegistered) return;
  callbacksRegistered = omVmCallback_registerFunction(&kCallbacks);
}

// Closing the landmark store writes nothing, because each change is written when it is made;
// changes held only in memory for a read-only file end here.
void LocationEndVmRun() {
  LocationNativesEndRun();
  LocationResetRun();
  LandmarkStoreCloseAll();
  MotionSensorOnVmStopped();
}

}  // namespace quor::location
