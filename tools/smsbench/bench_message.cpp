/*
 * Converts messages between their in-memory form and WMA packets, prints them and compares them.
 * Outgoing packets borrow the message's bytes, while incoming ones are copied, so a received
 * message outlives the receive buffer. Missing and empty text both travel as length 0, and the
 * comparison treats them as equal for that reason. What a comparison looks at is decided by the
 * presence flags of the expected message alone.
 */
#include "tools/smsbench/bench_message.h"

#include "tools/smsbench/septets.h"

#include <cstdio>
#include <cstring>

namespace {

// Points into the caller's string without copying, so the string must outlive the packet.
WmaBytes bytesOf(const std::optional<std::string>& text) {
  if (!text || text->empty()) return {};
  return {reinterpret_cast<const uint8_t*>(text->data()), text->size()};
}

std::optional<std::string> textOf(const WmaBytes& field) {
  if (field.length == 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(field.data), field.length);
}

// For short pieces only: anything over 63 characters is cut. snprintf returns the length it wanted
// to write, so that value cannot be used directly as the count to append.
void appendf(std::string& out, const char* format, auto... values) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, format, values...);
  if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// Printed as C text: a NUL inside the bytes ends what is shown.
void appendTextLine(std::string& out, const char* label, const std::optional<std::string>& text) {
  out += label;
  if (text) {
    out += text->c_str();
  } else {
    out += "(null)";
  }
  out += '\n';
}

void appendSeptets(std::string& out, const BenchMessage& message) {
  out += "Payload:<8bit Translate>\n";
  // The unpacked characters can differ in number from the payload bytes, so the rows follow
  // characters.size().
  std::vector<uint8_t> characters =
      BenchUnpackSeptets(message.payload.data(), message.payload.size(), message.payloadLength);
  for (size_t i = 0; i < characters.size(); ++i) {
    appendf(out, "%02X ", characters[i]);
    // Breaks after every 16th value. Twenty values give rows of 16 and 4; exactly 16 give one full
    // row and then an empty line from the newline below.
    if ((i + 1) % 16 == 0) out += '\n';
  }
  out += '\n';
}

// A file may set a field to empty text, which comes back from the wire as no value; both count as
// "".
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a.value_or(std::string()) == b.value_or(std::string());
}

}  // namespace

WmaPacket BenchMessageToPacket(const BenchMessage& message, uint8_t protocol, uint8_t sequence) {
  WmaPacket packet;
  packet.protocol = protocol;
  packet.type = kWmaTypeData;
  packet.sequence = sequence;
  packet.destAddress = bytesOf(message.destAddress);
  packet.destPort = bytesOf(message.destPort);
  packet.srcAddress = bytesOf(message.srcAddress);
  packet.srcPort = bytesOf(message.srcPort);
  WmaTimeStampFromBytes(message.timeStamp, &packet);
  packet.payloadType = message.payloadType;
  packet.payloadLength = message.payloadLength;
  // A payload buffer always holds payloadDataLength bytes, so the two cannot disagree.
  if (!message.payload.empty()) packet.payload = {message.payload.data(), message.payload.size()};
  return packet;
}

// presence stays 0, since a packet does not say which fields were set. The result therefore
// belongs on the received side of BenchMessageMatches; as the expected side it would match
// everything.
BenchMessage BenchMessageFromPacket(const WmaPacket& packet) {
  BenchMessage message;
  message.destAddress = textOf(packet.destAddress);
  message.destPort = textOf(packet.destPort);
  message.srcAddress = textOf(packet.srcAddress);
  message.srcPort = textOf(packet.srcPort);
  WmaTimeStampToBytes(packet, message.timeStamp);
  message.payloadType = packet.payloadType;
  message.payloadLength = packet.payloadLength;
  message.payloadDataLength = static_cast<uint16_t>(packet.payload.length);
  // An empty payload may come without a data pointer, so it is not touched.
  if (packet.payload.length != 0) {
    message.payload.assign(packet.payload.data, packet.payload.data + packet.payload.length);
  }
  return message;
}

std::string BenchDumpMessage(const BenchMessage& message) {
  std::string out;
  appendTextLine(out, "DestAddress:", message.destAddress);
  appendTextLine(out, "DestPort:", message.destPort);
  appendTextLine(out, "SrcAddress:", message.srcAddress);
  appendTextLine(out, "SrcPort:", message.srcPort);
  out += "TimeStamp:";
  for (uint8_t byte : message.timeStamp) appendf(out, "%02X", byte);
  out += '\n';
  appendf(out, "PayloadType:%d\n", message.payloadType);
  appendf(out, "PayloadLength:%d\n", message.payloadLength);
  appendf(out, "PayloadDataLength:%d\n", message.payloadDataLength);
  if (!message.payload.empty()) {
    out += "Payload:";
    for (uint8_t byte : message.payload) appendf(out, "%02X", byte);
    out += '\n';
    // The unpacked view is added below the raw hex for payload type 0 alone.
    if (message.payloadType == 0) appendSeptets(out, message);
  }
  return out;
}

// Tests one flag at a time and stops at the first difference. A presence of 0x81 compares the
// destination address (0x01) and the payload (0x80) and ignores the rest.
bool BenchMessageMatches(const BenchMessage& expected, const BenchMessage& received) {
  uint8_t set = expected.presence;
  if ((set & kBenchDestAddress) && !sameText(expected.destAddress, received.destAddress)) return false;
  if ((set & kBenchDestPort) && !sameText(expected.destPort, received.destPort)) return false;
  if ((set & kBenchSrcAddress) && !sameText(expected.srcAddress, received.srcAddress)) return false;
  if ((set & kBenchSrcPort) && !sameText(expected.srcPort, received.srcPort)) return false;
  if ((set & kBenchTimeStamp) && std::memcmp(expected.timeStamp, received.timeStamp, 8) != 0) return false;
  if ((set & kBenchPayloadType) && expected.payloadType != received.payloadType) return false;
  if ((set & kBenchPayloadLength) && expected.payloadLength != received.payloadLength) return false;
  // The stored length is compared along with the bytes, as it is a field of its own.
  if ((set & kBenchPayload) &&
      (expected.payloadDataLength != received.payloadDataLength || expected.payload != received.payload)) {
    return false;
  }
  return true;
}
