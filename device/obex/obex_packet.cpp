// OBEX packet building and parsing (see obex_packet.h).
#include "device/obex/obex_packet.h"

#include <algorithm>
#include <new>

namespace quor {

namespace {

// The entries stand in the order of ObexSlot, because ObexHeadersInit pairs them by index. A new
// slot needs its id at the same place here.
constexpr std::uint8_t kSlotIds[kObexSlotCount] = {kObexName, kObexType, kObexTime, kObexLength, kObexBody};
constexpr std::size_t kHead = 3;

// The whole size of a header whose form fixes it (one-byte and four-byte quantities:
// the id and the value); 0 for the forms that carry a length.
std::size_t fixedHeaderSize(std::uint8_t id) {
  // Length (0xC3) has the top bits 0xC0 and takes 1 + 4 = 5 bytes. Type (0x42) has 0x40 and gives
  // 0, so its size is read from the packet.
  switch (id & 0xC0) {
    case 0x80: return 2;
    case 0xC0: return 1 + kObexLengthBytes;
    default: return 0;
  }
}

void putBigEndian16(std::uint8_t* at, std::size_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}

// A present header with an empty value counts as sent: it never enters a packet and never holds
// back the final bit.
bool unsent(const ObexHeaderSlot& slot) { return slot.present && slot.position < slot.length; }

// Name, Type, Time and Length go whole or wait for a later packet.
bool putWholeHeader(ObexHeaderSlot& slot, std::uint8_t* packet, std::size_t& used, std::size_t room) {
  if (!unsent(slot)) return true;
  bool fixed = fixedHeaderSize(slot.id) != 0;
  std::size_t head = fixed ? 1 : kHead;
  std::size_t size = slot.length + head;
  if (size > room) return false;  // can never fit: the caller checked against a whole packet
  // Waiting is no failure: the position stays 0, so the header is still unsent and the next packet
  // tries it again.
  if (used + size > room) return true;
  packet[kHead + used] = slot.id;
  if (!fixed) putBigEndian16(packet + kHead + used + 1, size);
  std::copy(slot.data, slot.data + slot.length, packet + kHead + used + head);
  used += size;
  slot.position = slot.length;
  return true;
}

// Appends `bytes` to or replaces the in header's value; false when no copy can be made.
bool storeValue(ObexHeaderSlot& slot, const std::uint8_t* bytes, std::size_t length, bool append) {
  try {
    if (!append) slot.owned.clear();
    slot.owned.insert(slot.owned.end(), bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  slot.data = slot.owned.data();
  slot.length = slot.owned.size();
  // The total grows even when a value is replaced, so repeats count against the limits. Two Names
  // of 300 bytes leave a length of 300 but a total of 600, over the 512 allowed.
  slot.total += length;
  slot.present = true;
  return true;
}

}  // namespace

int ObexSlotOf(std::uint8_t id) {
  switch (id) {
    case kObexName: return kSlotName;
    case kObexType: return kSlotType;
    case kObexTime: return kSlotTime;
    case kObexLength: return kSlotLength;
    case kObexBody:
    case kObexEndOfBody: return kSlotBody;
    default: return -1;
  }
}

void ObexHeadersInit(ObexHeaders& headers) {
  for (int i = 0; i < kObexSlotCount; ++i) {
    headers[i] = ObexHeaderSlot{};
    headers[i].id = kSlotIds[i];
  }
}

void ObexHeadersClear(ObexHeaders& headers) {
  for (ObexHeaderSlot& slot : headers) {
    // The id must survive the reset, since packets are built from it and the Name is recognised by
    // it.
    std::uint8_t id = slot.id;
    slot = ObexHeaderSlot{};
    slot.id = id;
  }
}

std::uint16_t ObexPacketLengthField(const std::uint8_t* packet) {
  return static_cast<std::uint16_t>(packet[1] << 8 | packet[2]);
}

bool ObexPacketComplete(const std::uint8_t* packet, std::size_t received) {
  if (received < kHead) return false;
  std::size_t length = ObexPacketLengthField(packet);
  return length >= kHead && length <= received;
}

bool ObexBuildPacket(std::uint8_t code, ObexHeaders& out, std::uint16_t maxPacketLength, std::uint8_t flags,
                     std::uint8_t* packet, std::uint16_t* packetLength) {
  std::size_t length = kHead;
  if (code == kObexConnect) {
    packet[3] = kObexVersion;
    packet[4] = flags;
    putBigEndian16(packet + 5, maxPacketLength);
    length = 7;
  } else if (code != kObexDisconnect && code != kObexContinue && code != kObexBadRequest && code != kObexAbort) {
    std::size_t room = maxPacketLength > kHead ? maxPacketLength - kHead : 0;
    std::size_t used = 0;
    bool othersSent = true;
    // A header that has to wait does not stop a smaller one after it from going into this packet.
    // The Body starts only once all four are out.
    for (int i = kSlotName; i < kSlotBody; ++i) {
      if (!putWholeHeader(out[i], packet, used, room)) return false;
      othersSent = othersSent && !unsent(out[i]);
    }
    ObexHeaderSlot& body = out[kSlotBody];
    // Used never exceeds room, so the subtraction cannot wrap. At least one byte of data must fit
    // behind the three-byte head.
    if (othersSent && unsent(body) && room - used > kHead) {
      // With only a 50000-byte Body and packets of 20480, room is 20477 and a chunk at most 20474.
      // Three packets carry 20474, 20474 and 9052 bytes.
      std::size_t chunk = std::min(body.length - body.position, room - used - kHead);
      packet[kHead + used] = kObexBody;
      putBigEndian16(packet + kHead + used + 1, chunk + kHead);
      std::copy(body.data + body.position, body.data + body.position + chunk, packet + kHead + used + kHead);
      body.position += chunk;
      used += chunk + kHead;
    }
    length += used;
    // The final bit is decided after the headers are placed: a PUT goes out as 0x02 while anything
    // is left and as 0x82 in its last packet.
    bool left = false;
    for (const ObexHeaderSlot& slot : out) left = left || unsent(slot);
    code = left ? static_cast<std::uint8_t>(code & ~kObexFinal) : static_cast<std::uint8_t>(code | kObexFinal);
  }
  packet[0] = code;
  putBigEndian16(packet + 1, length);
  *packetLength = static_cast<std::uint16_t>(length);
  return true;
}

ObexParseResult ObexParsePacket(const std::uint8_t* packet, std::size_t received, ObexHeaders& in) {
  if (!ObexPacketComplete(packet, received)) return ObexParseResult::kMalformed;
  std::size_t end = ObexPacketLengthField(packet);
  std::size_t at = kHead;
  while (at < end) {
    std::uint8_t id = packet[at];
    std::size_t length = fixedHeaderSize(id), head = 1;
    if (length == 0) {
      // The two length bytes may be read only if they lie inside the packet. A length under 3
      // would not even cover its own head.
      if (end - at < kHead) return ObexParseResult::kMalformed;
      length = ObexPacketLengthField(packet + at);
      head = kHead;
      if (length < kHead) return ObexParseResult::kMalformed;
    }
    // Compared with what remains rather than by adding to the offset, so the value copied below
    // ends inside the packet.
    if (length > end - at) return ObexParseResult::kMalformed;
    const std::uint8_t* value = packet + at + head;
    std::size_t valueLength = length - head;
    at += length;
    int slot = ObexSlotOf(id);
    // The offset has already moved on, so an empty or unknown header is stepped over and leaves
    // its slot as it was.
    if (valueLength == 0 || slot < 0) continue;
    ObexHeaderSlot& header = in[slot];
    // A Body that follows an End-of-Body starts a new value instead of growing the finished one.
    bool append = slot == kSlotBody && !header.bodyEnded;
    if (!storeValue(header, value, valueLength, append)) return ObexParseResult::kNoMemory;
    if (slot == kSlotBody) header.bodyEnded = id == kObexEndOfBody;
  }
  return ObexParseResult::kOk;
}

bool ObexInHeadersWithinLimits(const ObexHeaders& in) {
  // Starts with the packet's own head. A lone 4-byte Length header counts 3 + 4 + 3 = 10.
  std::size_t all = kHead;
  for (const ObexHeaderSlot& slot : in)
    if (slot.present) all += slot.total + kHead;
  return all <= kObexInTotalLimit && in[kSlotName].total <= kObexInNameLimit &&
         in[kSlotType].total <= kObexInTypeLimit && in[kSlotTime].total <= kObexInTimeLimit;
}

bool ObexInLengthAgrees(const ObexHeaders& in) {
  const ObexHeaderSlot& length = in[kSlotLength];
  // Only a four-byte value can be compared; a Length that is absent or of another size counts as
  // agreeing.
  if (!length.present || length.owned.size() != kObexLengthBytes) return true;
  const std::uint8_t* b = length.owned.data();
  std::uint64_t value = static_cast<std::uint64_t>(b[0]) << 24 | static_cast<std::uint64_t>(b[1]) << 16 |
                        static_cast<std::uint64_t>(b[2]) << 8 | b[3];
  const ObexHeaderSlot& body = in[kSlotBody];
  return value <= kObexInTotalLimit && (!body.present || value == body.owned.size());
}

}  // namespace quor
