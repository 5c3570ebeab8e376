// What the location natives share: a handle-style native's scope, fields read and written
// by name on the location API's Java objects, texts and the module's VM callbacks.
#pragma once

#include <cstdint>
#include <string>

#include "device/location/location_records.h"
#include "vm/native/handle_interface.h"

namespace quor::location {

constexpr const char* kQualifiedCoordinatesType = "Ljavax/microedition/location/QualifiedCoordinates;";
constexpr const char* kAddressInfoType = "Ljavax/microedition/location/AddressInfo;";

// The handles of a handle-style native, released when the scope ends.
class HandleScope {
 public:
  HandleScope();
  ~HandleScope() { omHandleIF_releaseHandles(mark_); }
  HandleScope(const HandleScope&) = delete;
  HandleScope& operator=(const HandleScope&) = delete;
  // A new handle, empty.
  OmHandle Declare();
  // A handle holding parameter `index`: word 0 is the receiver's slot, so a static
  // native's first argument is parameter 1.
  OmHandle Parameter(std::int32_t index);
  // Scratch handles reused by the field helpers: a class, a String, and one kept null.
  OmHandle ClassSlot() { return &scratch_[0]; }
  OmHandle StringSlot() { return &scratch_[1]; }
  OmHandle NullSlot() { return &scratch_[2]; }

 private:
  std::uint32_t mark_;
  void* scratch_[3] = {};
  void* slots_[12] = {};
  int used_ = 0;
};

// The field of the object's class (or a superclass); null when there is none.
OmFieldId FieldOf(HandleScope& scope, OmHandle object, const char* name, const char* signature);
std::int32_t IntField(HandleScope& scope, OmHandle object, const char* name);
void SetIntField(HandleScope& scope, OmHandle object, const char* name, std::int32_t value);
bool BooleanField(HandleScope& scope, OmHandle object, const char* name);
void SetBooleanField(HandleScope& scope, OmHandle object, const char* name, bool value);
float FloatField(HandleScope& scope, OmHandle object, const char* name);
void SetFloatField(HandleScope& scope, OmHandle object, const char* name, float value);
double DoubleField(HandleScope& scope, OmHandle object, const char* name);
void SetDoubleField(HandleScope& scope, OmHandle object, const char* name, double value);
// The object a field refers to, into a new handle (empty for null).
OmHandle ObjectField(HandleScope& scope, OmHandle object, const char* name, const char* signature);
void ClearObjectField(HandleScope& scope, OmHandle object, const char* name, const char* signature);
// A String's units (empty for null) and a new String (null for an empty text).
std::u16string StringText(OmHandle string);
std::u16string StringField(HandleScope& scope, OmHandle object, const char* name);
void SetStringField(HandleScope& scope, OmHandle object, const char* name, const std::u16string& text);

// Coordinates and address blocks to and from the Java objects of the API.
CoordinatesBlock ReadCoordinates(HandleScope& scope, OmHandle coordinates, bool withAccuracy);
void WriteCoordinates(HandleScope& scope, OmHandle qualified, const CoordinatesBlock& block);
AddressInfoBlock ReadAddress(HandleScope& scope, OmHandle address);
void WriteAddress(HandleScope& scope, OmHandle address, const AddressInfoBlock& block);
// Into the object field of `owner`: the block when present, else the field becomes null.
void WriteCoordinatesField(HandleScope& scope, OmHandle owner, const char* field, const CoordinatesBlock& block);
void WriteAddressField(HandleScope& scope, OmHandle owner, const char* field, const AddressInfoBlock& block);

// The module's VM callbacks (suspend, resume and the end of a run), registered once a run.
void EnsureLocationVmCallbacks();
// The open-provider count of the natives, emptied at a run's end.
void LocationNativesEndRun();
// The end of a VM run: providers, records, the landmark store and the motion sensor.
void LocationEndVmRun();

}  // namespace quor::location
