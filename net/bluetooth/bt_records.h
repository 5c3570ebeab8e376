// The simulator's service records and remote devices as the discovery code sees them:
// data elements read from the simulator's {type, value} structs, and the proxies whose
// calls ask the simulator about a record and its host device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/bluetooth/bt_sim_link.h"

// Data-element type codes as JSR 82 numbers them.
inline constexpr std::int32_t kBtElementNull = 0x00;
inline constexpr std::int32_t kBtElementUint1 = 0x08, kBtElementUint2 = 0x09, kBtElementUint4 = 0x0A;
inline constexpr std::int32_t kBtElementInt1 = 0x10, kBtElementInt2 = 0x11, kBtElementInt4 = 0x12;
inline constexpr std::int32_t kBtElementUuid = 0x18, kBtElementBool = 0x28;
inline constexpr std::int32_t kBtElementSequence = 0x30, kBtElementAlternative = 0x38;

struct BtDataElement {
  std::int32_t type = kBtElementNull;
  std::int32_t intValue = 0;
  std::string textValue;
  // Members of a sequence or alternative; a member of a type not read stays null.
  std::vector<std::unique_ptr<BtDataElement>> elements;
};

// Null for a type outside the table of the types read.
std::unique_ptr<BtDataElement> BtDataElementFromValue(XmlRpcVariant& value);
void BtDataElementAdd(BtDataElement& sequence, std::unique_ptr<BtDataElement> element);

struct BtRemoteDevice {
  BtSimObject object;
};

struct BtServiceRecordProxy {
  std::string reference;
};

std::unique_ptr<BtRemoteDevice> BtRecordGetHostDevice(const BtServiceRecordProxy& record);
// Appends the record's attribute ids; the number answered.
std::int32_t BtRecordGetAttributeIds(const BtServiceRecordProxy& record, std::vector<std::int32_t>& ids);
std::unique_ptr<BtDataElement> BtRecordGetAttributeValue(const BtServiceRecordProxy& record, std::int32_t id);
std::string BtRemoteDeviceGetAddress(const BtRemoteDevice& device);
