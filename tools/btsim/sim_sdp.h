// Service records as the emulators serialize them: data elements of the service
// discovery protocol, the record a sequence of (attribute id, value) pairs. Reading is
// bounded: a record that does not hold together is refused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/bluetooth/xmlrpc_value.h"

using SimBytes = std::vector<std::uint8_t>;

// Attribute id to the value's encoded bytes; false for data that is not a record.
bool SimReadRecord(const SimBytes& data, std::map<std::int32_t, SimBytes>* attributes);
// The record of the attributes whose ids are listed (all when the list is empty).
SimBytes SimWriteRecord(const std::map<std::int32_t, SimBytes>& attributes, const std::vector<std::int32_t>& ids);
// An unsigned 4-byte element.
SimBytes SimUint4Element(std::uint32_t value);
// Every UUID in the record, as 32 upper-case hexadecimal digits.
std::vector<std::string> SimRecordUuids(const std::map<std::int32_t, SimBytes>& attributes);
// The value as the emulator reads it: {type, value}; nested sequences as arrays.
XmlRpcVariant SimElementValue(const SimBytes& element);
