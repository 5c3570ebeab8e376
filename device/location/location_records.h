// The records in which positions and landmarks travel between the location module and
// the natives: coordinates, address texts, and one delivered position. Texts are UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quor::location {

// A float whose 32 bits are all set: the value is unknown.
float UnknownFloat();
bool IsUnknown(float value);

struct CoordinatesBlock {
  std::int32_t present = 0;
  double latitude = 0, longitude = 0;
  float altitude = 0, horizontalAccuracy = 0, verticalAccuracy = 0;
};

constexpr int kAddressFieldCount = 17;

// Extension, street, postal code, city, county, state, country, country code, district,
// building name, floor, room and zone, crossing 1 and 2, URL, phone number.
struct AddressInfoBlock {
  std::int32_t present = 0;
  std::u16string fields[kAddressFieldCount];
};

struct ExtraInfo {
  std::u16string mimeType, value;
};

// JSR 179 method bits: satellite, cell id, terminal-based, unassisted.
constexpr std::int32_t kLocationMethod = 0x90009;

struct LocationRecord {
  std::int32_t valid = 1;
  std::int32_t method = kLocationMethod;
  std::int64_t timestamp = 0;  // milliseconds since 1970
  float speed = UnknownFloat(), course = UnknownFloat();
  CoordinatesBlock coordinates;
  AddressInfoBlock address;
  std::vector<ExtraInfo> extraInfo;
};

}  // namespace quor::location
