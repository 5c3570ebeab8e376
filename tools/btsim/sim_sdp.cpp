/*
 * Reads and writes service records in their binary form, in which a header byte with a type and a
 * size code precedes each value. SimReadRecord first has the whole tree checked by valid, then
 * splits the outer sequence into attribute ids and the untouched bytes of their values;
 * SimWriteRecord joins such bytes again. SimRecordUuids and SimElementValue walk the stored bytes
 * later. All reading goes through readHeader, which keeps an element within the limit of its
 * parent.
 */
#include "tools/btsim/sim_sdp.h"

#include <cstdio>

namespace {

// Bounds the recursion of valid, with the outermost element at depth 0. collectUuids and valueAt
// keep no count of their own, so records should pass through valid first.
constexpr int kMaxDepth = 32;
// The last 24 digits of the Bluetooth base UUID; short UUIDs supply only the first eight.
const char kBaseTail[] = "00001000800000805F9B34FB";

// Offsets into the caller's bytes, nothing copied; the next sibling begins at `end`.
struct Element {
  int descriptor = 0, size = 0;
  std::size_t bodyStart = 0, bodyLength = 0, end = 0;
};

// The element at `at` within [at, limit): false when it does not fit.
bool readHeader(const SimBytes& data, std::size_t at, std::size_t limit, Element* e) {
  if (at >= limit) return false;
  std::uint8_t header = data[at];
  // The upper five bits are the type, the lower three the size code: 0x35 gives descriptor 6 and
  // size 5, a sequence with one length byte.
  e->descriptor = header >> 3;
  e->size = header & 7;
  std::size_t pos = at + 1;
  std::uint64_t length = 0;
  // The null element has no body, although size code 0 would mean one byte for other types.
  if (e->descriptor == 0) {
    length = 0;
  } else if (e->size <= 4) {
    // Codes 0 to 4 mean 1, 2, 4, 8 and 16 bytes; codes 5 to 7 say how many bytes of length follow.
    length = std::uint64_t{1} << e->size;
  } else {
    int lengthBytes = e->size == 5 ? 1 : e->size == 6 ? 2 : 4;
    if (limit - pos < static_cast<std::size_t>(lengthBytes)) return false;
    for (int i = 0; i < lengthBytes; ++i) length = length << 8 | data[pos++];
  }
  // Comparing with the remaining room, not adding to pos, leaves no sum that could overflow.
  if (length > limit - pos) return false;
  e->bodyStart = pos;
  e->bodyLength = static_cast<std::size_t>(length);
  e->end = pos + e->bodyLength;
  return true;
}

// Big-endian; a count above 8 would push the leading bytes out of the value.
std::uint64_t number(const SimBytes& data, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | data[at + i];
  return value;
}

std::string uuidText(const SimBytes& data, const Element& e) {
  char text[40];
  if (e.bodyLength == 16) {
    std::string digits;
    for (std::size_t i = 0; i < 16; ++i) {
      std::snprintf(text, sizeof text, "%02X", data[e.bodyStart + i]);
      digits += text;
    }
    return digits;
  }
  // The 16-bit UUID 0x1101 becomes "00001101" followed by the tail, so short and full forms of one
  // UUID compare equal as text.
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(number(data, e.bodyStart, e.bodyLength)));
  return std::string(text) + kBaseTail;
}

bool valid(const SimBytes& data, std::size_t at, std::size_t limit, int depth, std::size_t* end) {
  Element e;
  if (depth > kMaxDepth || !readHeader(data, at, limit, &e)) return false;
  if (e.descriptor == 6 || e.descriptor == 7) {
    // Each success moves pos past at least the header byte, so the loop ends; a member reaching
    // beyond its parent fails in readHeader.
    for (std::size_t pos = e.bodyStart; pos < e.end;)
      if (!valid(data, pos, e.end, depth + 1, &pos)) return false;
  } else if (e.descriptor > 8 || (e.descriptor == 3 && e.bodyLength != 2 && e.bodyLength != 4 && e.bodyLength != 16)) {
    // Refuses types above 8 and UUIDs that are not 2, 4 or 16 bytes long, the lengths uuidText is
    // written for.
    return false;
  }
  *end = e.end;
  return true;
}

void collectUuids(const SimBytes& data, std::size_t at, std::size_t limit, std::vector<std::string>* out) {
  Element e;
  if (!readHeader(data, at, limit, &e)) return;
  if (e.descriptor == 3) out->push_back(uuidText(data, e));
  if (e.descriptor == 6 || e.descriptor == 7) {
    for (std::size_t pos = e.bodyStart; pos < e.end;) {
      // The recursion does not report where it stopped, so the member's header is read here as
      // well to find the next one.
      Element member;
      if (!readHeader(data, pos, e.end, &member)) return;
      collectUuids(data, pos, e.end, out);
      pos = member.end;
    }
  }
}

XmlRpcVariant valueAt(const SimBytes& data, std::size_t at, std::size_t limit) {
  XmlRpcVariant value = XmlRpcVariant::makeStruct();
  Element e;
  if (!readHeader(data, at, limit, &e)) return value;
  // The size code stays only for integers, where it tells the width: an unsigned 4-byte integer
  // gives 10. A sequence gives 48 whichever length form it was written in.
  std::int32_t type = e.descriptor << 3 | (e.descriptor == 1 || e.descriptor == 2 ? e.size : 0);
  value["type"] = type;
  // Integers of 8 and 16 bytes skip this branch and carry a type but no value.
  if ((e.descriptor == 1 || e.descriptor == 2) && e.size <= 2) {
    std::uint64_t raw = number(data, e.bodyStart, e.bodyLength);
    std::int32_t n = static_cast<std::int32_t>(raw);
    // The narrowing cast restores the sign: the byte 0xFF arrives as 255 and becomes -1.
    if (e.descriptor == 2 && e.size == 0) n = static_cast<std::int8_t>(raw);
    if (e.descriptor == 2 && e.size == 1) n = static_cast<std::int16_t>(raw);
    value["value"] = e.descriptor == 1 && e.size == 2 ? XmlRpcVariant::makeLong(n) : XmlRpcVariant(n);
  } else if (e.descriptor == 3) {
    value["value"] = uuidText(data, e);
  } else if (e.descriptor == 4 || e.descriptor == 8) {
    value["value"] = std::string(data.begin() + static_cast<long>(e.bodyStart), data.begin() + static_cast<long>(e.end));
  } else if (e.descriptor == 5) {
    value["value"] = e.bodyLength > 0 && data[e.bodyStart] != 0;
  } else if (e.descriptor == 6 || e.descriptor == 7) {
    XmlRpcVariant members = XmlRpcVariant::makeArray();
    std::size_t index = 0;
    for (std::size_t pos = e.bodyStart; pos < e.end; ++index) {
      Element member;
      if (!readHeader(data, pos, e.end, &member)) break;
      members[index] = valueAt(data, pos, e.end);
      pos = member.end;
    }
    value["value"] = members;
  }
  return value;
}

// Picks the shortest of three length forms: a sequence of 300 bytes starts with 0x36 0x01 0x2C.
void appendLength(SimBytes* out, int descriptor, std::size_t length) {
  if (length <= 0xFF) {
    out->push_back(static_cast<std::uint8_t>(descriptor << 3 | 5));
    out->push_back(static_cast<std::uint8_t>(length));
  } else if (length <= 0xFFFF) {
    out->push_back(static_cast<std::uint8_t>(descriptor << 3 | 6));
    out->push_back(static_cast<std::uint8_t>(length >> 8));
    out->push_back(static_cast<std::uint8_t>(length));
  } else {
    out->push_back(static_cast<std::uint8_t>(descriptor << 3 | 7));
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<std::uint8_t>(length >> shift));
  }
}

}  // namespace

bool SimReadRecord(const SimBytes& data, std::map<std::int32_t, SimBytes>* attributes) {
  std::size_t end = 0;
  Element list;
  if (!valid(data, 0, data.size(), 0, &end) || !readHeader(data, 0, data.size(), &list) || list.descriptor != 6)
    return false;
  for (std::size_t pos = list.bodyStart; pos < list.end;) {
    Element id, value;
    // An id must be an unsigned 2-byte integer, that is, header byte 0x09.
    if (!readHeader(data, pos, list.end, &id) || id.descriptor != 1 || id.size != 1) return false;
    // An id without a value after it fails here, with the earlier pairs already stored in the map.
    // When an id occurs twice, the later value replaces the first.
    if (!readHeader(data, id.end, list.end, &value)) return false;
    (*attributes)[static_cast<std::int32_t>(number(data, id.bodyStart, 2))] =
        SimBytes(data.begin() + static_cast<long>(id.end), data.begin() + static_cast<long>(value.end));
    pos = value.end;
  }
  return true;
}

SimBytes SimWriteRecord(const std::map<std::int32_t, SimBytes>& attributes, const std::vector<std::int32_t>& ids) {
  SimBytes body;
  // The map yields the ids in ascending order, whatever order the caller asked in; asked ids that
  // the record lacks are passed over.
  for (const auto& [id, value] : attributes) {
    bool wanted = ids.empty();
    for (std::int32_t asked : ids) wanted = wanted || asked == id;
    if (!wanted) continue;
    body.insert(body.end(), {0x09, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)});
    body.insert(body.end(), value.begin(), value.end());
  }
  SimBytes out;
  // The body is built first because its length has to stand in front of it.
  appendLength(&out, 6, body.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

SimBytes SimUint4Element(std::uint32_t value) {
  return {0x0A, static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Follows ascending attribute ids and keeps duplicates.
std::vector<std::string> SimRecordUuids(const std::map<std::int32_t, SimBytes>& attributes) {
  std::vector<std::string> uuids;
  for (const auto& [id, value] : attributes) collectUuids(value, 0, value.size(), &uuids);
  return uuids;
}

XmlRpcVariant SimElementValue(const SimBytes& element) { return valueAt(element, 0, element.size()); }
