/*
 * Turns the simulator's answers about service records into local objects. A proxy holds only a
 * reference, which is put before the method name of each call; the calls block the calling thread
 * and let a simulator fault out as XmlRpcException. A missing or wrongly typed answer becomes an
 * empty result instead. Attribute values pass through BtDataElementFromValue, which recurses into
 * sequences and alternatives.
 */
#include "net/bluetooth/bt_records.h"

namespace {

bool isIntegerType(std::int32_t type) {
  return type == kBtElementUint1 || type == kBtElementUint2 || type == kBtElementInt1 || type == kBtElementInt2 ||
         type == kBtElementInt4;
}

// An array member, or an invalid value when it is missing.
XmlRpcVariant member(XmlRpcVariant& array, std::size_t index) {
  if (array.kind() != kXmlRpcArray || index >= array.size()) return XmlRpcVariant();
  return array.at(index);
}

}  // namespace

// Also null when the value is no struct, so callers must test the result. A type that is no int
// counts as 0, kBtElementNull, and gives an element without content.
std::unique_ptr<BtDataElement> BtDataElementFromValue(XmlRpcVariant& value) {
  if (value.kind() != kXmlRpcStruct) return nullptr;
  XmlRpcVariant& typeValue = value["type"];
  std::int32_t type = typeValue.kind() == kXmlRpcInt ? typeValue.asInt() : 0;
  XmlRpcVariant& content = value["value"];
  auto element = std::make_unique<BtDataElement>();
  element->type = type;
  if (type == kBtElementNull) return element;
  if (isIntegerType(type)) {
    element->intValue = content.kind() == kXmlRpcInt ? content.asInt() : 0;
  } else if (type == kBtElementUint4) {
    // A value above 2^31 - 1 may come as a long: its low 32 bits.
    element->intValue = content.kind() == kXmlRpcLong ? content.asLong()
                        : content.kind() == kXmlRpcInt ? content.asInt()
                                                        : 0;
  } else if (type == kBtElementUuid) {
    element->textValue = content.kind() == kXmlRpcString ? content.asString() : std::string();
  } else if (type == kBtElementBool) {
    element->intValue = content.kind() == kXmlRpcBoolean && content.asBool() ? 1 : 0;
  } else if (type == kBtElementSequence || type == kBtElementAlternative) {
    // Content that is no array gives an empty sequence. A member that cannot be read is added as
    // null, so the others keep their positions: of three with an unknown second, elements holds
    // three entries, the middle one null.
    for (std::size_t i = 0; content.kind() == kXmlRpcArray && i < content.size(); ++i) {
      XmlRpcVariant item = member(content, i);
      BtDataElementAdd(*element, BtDataElementFromValue(item));
    }
  } else {
    return nullptr;
  }
  return element;
}

void BtDataElementAdd(BtDataElement& sequence, std::unique_ptr<BtDataElement> element) {
  sequence.elements.push_back(std::move(element));
}

std::unique_ptr<BtRemoteDevice> BtRecordGetHostDevice(const BtServiceRecordProxy& record) {
  XmlRpcVariant answer;
  BtSimCall(record.reference + ".getHostDevice", XmlRpcVariant(), answer);
  auto device = std::make_unique<BtRemoteDevice>();
  device->object.reference = answer.kind() == kXmlRpcString ? answer.asString() : std::string();
  return device;
}

std::int32_t BtRecordGetAttributeIds(const BtServiceRecordProxy& record, std::vector<std::int32_t>& ids) {
  XmlRpcVariant answer;
  BtSimCall(record.reference + ".getAttributeIDs", XmlRpcVariant(), answer);
  if (answer.kind() != kXmlRpcArray) return 0;
  // Ids that are no ints go in as 0, so the count matches what was appended: two ids already there
  // and three answered leave five in the vector and return 3.
  for (std::size_t i = 0; i < answer.size(); ++i) {
    XmlRpcVariant id = answer.at(i);
    ids.push_back(id.kind() == kXmlRpcInt ? id.asInt() : 0);
  }
  return static_cast<std::int32_t>(answer.size());
}

std::unique_ptr<BtDataElement> BtRecordGetAttributeValue(const BtServiceRecordProxy& record, std::int32_t id) {
  XmlRpcVariant params;
  params[0] = id;
  XmlRpcVariant answer;
  BtSimCall(record.reference + ".getAttributeValue", params, answer);
  return BtDataElementFromValue(answer);
}

std::string BtRemoteDeviceGetAddress(const BtRemoteDevice& device) {
  XmlRpcVariant answer;
  device.object.call(".getBluetoothAddress", XmlRpcVariant(), answer);
  return answer.kind() == kXmlRpcString ? answer.asString() : std::string();
}
