/*
 * Turns a WmaPacket into datagram bytes and back, and converts its time stamp to and from 8 bytes.
 * Encoding first computes the exact size, which also checks the fields, and then writes with a
 * Writer that has no checks of its own. Decoding pulls the fields through a Reader that remembers
 * a failed read, so the result is judged once at the end. Both directions follow the same field
 * order, so a layout change must touch both, and the size.
 */
#include "net/wma/wma_packet.h"

#include <cstring>

namespace {

class Writer {
 public:
  // The buffer must hold WmaPacketEncodedSize bytes; WmaPacketEncode makes sure of that before it
  // creates a Writer.
  Writer(uint8_t* out) : out_(out) {}
  void byte(uint8_t value) { out_[pos_++] = value; }
  void u16(uint16_t value) {
    byte(static_cast<uint8_t>(value >> 8));
    byte(static_cast<uint8_t>(value));
  }
  void u32(uint32_t value) {
    u16(static_cast<uint16_t>(value >> 16));
    u16(static_cast<uint16_t>(value));
  }
  void bytes(const WmaBytes& field) {
    if (field.length != 0) std::memcpy(out_ + pos_, field.data, field.length);
    pos_ += field.length;
  }
  void lengthPrefixed(const WmaBytes& field) {
    u16(static_cast<uint16_t>(field.length));
    bytes(field);
  }
  size_t position() const { return pos_; }

 private:
  uint8_t* out_;
  size_t pos_ = 0;
};

// Every read is checked against the bytes that remain; a failed read sticks.
class Reader {
 public:
  Reader(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  bool failed() const { return failed_; }
  size_t remaining() const { return length_ - pos_; }

  uint8_t byte() {
    if (!take(1)) return 0;
    return data_[pos_ - 1];
  }
  uint16_t u16() {
    // The high byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated. Bytes 0x01 0x2C give 300.
    uint16_t high = byte();
    return static_cast<uint16_t>((high << 8) | byte());
  }
  uint32_t u32() {
    uint32_t high = u16();
    return (high << 16) | u16();
  }
  WmaBytes bytes(size_t count) {
    WmaBytes field;
    if (count == 0 || !take(count)) return field;
    field.data = data_ + pos_ - count;
    field.length = count;
    return field;
  }
  WmaBytes lengthPrefixed() { return bytes(u16()); }

 private:
  bool take(size_t count) {
    // Compares with what remains instead of adding count to pos_, so a large count cannot wrap
    // around.
    if (failed_ || count > remaining()) {
      failed_ = true;
      return false;
    }
    pos_ += count;
    return true;
  }

  const uint8_t* data_;
  size_t length_;
  size_t pos_ = 0;
  bool failed_ = false;
};

bool fieldFits(const WmaBytes& field) {
  return field.length <= kWmaFieldMax && (field.length == 0 || field.data != nullptr);
}

}  // namespace

size_t WmaPacketEncodedSize(const WmaPacket& packet) {
  if (packet.type != kWmaTypeData) return kWmaHeaderSize;
  const WmaBytes* fields[] = {&packet.destAddress, &packet.destPort, &packet.srcAddress, &packet.srcPort,
                              &packet.payload};
  // Two addresses of 4 bytes, two ports of 2 and a payload of 10 give 24 + 22 = 46. A real size is
  // at least 3, so 0 is free to mean failure.
  size_t size = kWmaHeaderSize + kWmaBodyFixedSize;
  for (const WmaBytes* field : fields) {
    if (!fieldFits(*field)) return 0;
    size += field->length;
  }
  return size;
}

size_t WmaPacketEncode(const WmaPacket& packet, uint8_t* out, size_t capacity) {
  size_t size = WmaPacketEncodedSize(packet);
  if (size == 0 || size > capacity || out == nullptr) return 0;
  Writer writer(out);
  writer.byte(packet.protocol);
  writer.byte(packet.type);
  writer.byte(packet.sequence);
  if (packet.type != kWmaTypeData) return writer.position();
  writer.lengthPrefixed(packet.destAddress);
  writer.lengthPrefixed(packet.destPort);
  writer.lengthPrefixed(packet.srcAddress);
  writer.lengthPrefixed(packet.srcPort);
  writer.u32(packet.timeStampHigh);
  writer.u32(packet.timeStampLow);
  writer.byte(packet.payloadType);
  // payloadLength is written as given, beside the number of payload bytes that follow; the two are
  // not compared here or when decoding.
  writer.u16(packet.payloadLength);
  writer.u16(static_cast<uint16_t>(packet.payload.length));
  writer.bytes(packet.payload);
  return writer.position();
}

WmaDecodeResult WmaPacketDecode(const uint8_t* data, size_t length, WmaPacket* out) {
  *out = WmaPacket{};
  if (data == nullptr || length < kWmaHeaderSize) return WmaDecodeResult::shortHeader;
  Reader reader(data, length);
  WmaPacket packet;
  packet.protocol = reader.byte();
  packet.type = reader.byte();
  packet.sequence = reader.byte();
  if (packet.type == kWmaTypeData) {
    packet.destAddress = reader.lengthPrefixed();
    packet.destPort = reader.lengthPrefixed();
    packet.srcAddress = reader.lengthPrefixed();
    packet.srcPort = reader.lengthPrefixed();
    packet.timeStampHigh = reader.u32();
    packet.timeStampLow = reader.u32();
    packet.payloadType = reader.byte();
    packet.payloadLength = reader.u16();
    packet.payload = reader.bytes(reader.u16());
  }
  // Tested before trailing, because a failed read can leave bytes unread that would look like
  // extra ones.
  if (reader.failed()) return WmaDecodeResult::truncated;
  if (reader.remaining() != 0) return WmaDecodeResult::trailing;
  *out = packet;
  return WmaDecodeResult::ok;
}

void WmaTimeStampToBytes(const WmaPacket& packet, uint8_t bytes[8]) {
  for (int i = 0; i < 4; ++i) {
    // The shifts run 24, 16, 8, 0, so 0x01020304 becomes 1, 2, 3, 4 whatever the byte order of the
    // host.
    bytes[i] = static_cast<uint8_t>(packet.timeStampHigh >> (24 - 8 * i));
    bytes[4 + i] = static_cast<uint8_t>(packet.timeStampLow >> (24 - 8 * i));
  }
}

void WmaTimeStampFromBytes(const uint8_t bytes[8], WmaPacket* packet) {
  packet->timeStampHigh = 0;
  packet->timeStampLow = 0;
  for (int i = 0; i < 4; ++i) {
    packet->timeStampHigh = (packet->timeStampHigh << 8) | bytes[i];
    packet->timeStampLow = (packet->timeStampLow << 8) | bytes[4 + i];
  }
}
