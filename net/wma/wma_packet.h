// WmaPacket: the SMS/CBS datagram exchanged between the emulator's messaging
// transport and the messaging test server. All multi-byte numbers are big-endian.
//
//   protocol (1) | type (1) | sequence (1)                      -- every packet
//   DestAddress, DestPort, SrcAddress, SrcPort: length (2) + bytes
//   TimeStamp (8: high word, low word) | PayloadType (1)
//   PayloadLength (2) | PayloadDataLength (2) | Payload          -- data packets only
//
// An acknowledgement is the 3-byte header alone.
//
// WmaPacketEncode answers 0 when the packet does not fit the caller's buffer; WmaPacketDecode
// checks every length against the received bytes. The emulator's transport drops, without an
// acknowledgement, any datagram the decoder refuses; smsbench links the same code.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t kWmaProtocolGsmSms = 0;
inline constexpr uint8_t kWmaProtocolCbs = 1;
inline constexpr uint8_t kWmaProtocolCdmaSms = 2;

inline constexpr uint8_t kWmaTypeData = 0x01;
inline constexpr uint8_t kWmaTypeAck = 0x81;

inline constexpr size_t kWmaHeaderSize = 3;
// The fixed part of a data body: four length fields, time stamp, payload type, two payload lengths.
inline constexpr size_t kWmaBodyFixedSize = 21;
inline constexpr size_t kWmaFieldMax = 0xFFFF;

// A run of bytes inside a datagram (or inside the caller's memory when writing).
// No data when the length is 0.
struct WmaBytes {
  const uint8_t* data = nullptr;
  size_t length = 0;
};

struct WmaPacket {
  uint8_t protocol = 0;
  uint8_t type = 0;
  uint8_t sequence = 0;
  // The fields below belong to data packets only.
  WmaBytes destAddress;
  WmaBytes destPort;
  WmaBytes srcAddress;
  WmaBytes srcPort;
  uint32_t timeStampHigh = 0;
  uint32_t timeStampLow = 0;
  uint8_t payloadType = 0;
  uint16_t payloadLength = 0;
  WmaBytes payload;  // its length is PayloadDataLength
};

enum class WmaDecodeResult {
  ok,
  shortHeader,  // fewer than the 3 header bytes
  truncated,    // the datagram ends inside a field, or a length claims bytes that did not arrive
  trailing,     // bytes beyond the end of the packet
};

// The number of bytes the packet takes on the wire; 0 when a field is longer
// than its 16-bit length can describe.
size_t WmaPacketEncodedSize(const WmaPacket& packet);

// Writes the packet (header only for any type but data) into out; the datagram's
// length, or 0 when it does not fit capacity or cannot be encoded.
size_t WmaPacketEncode(const WmaPacket& packet, uint8_t* out, size_t capacity);

// Reads a datagram of exactly length bytes. Every field is checked against the
// bytes that arrived; the output points into data. On any result other than ok
// the output is left cleared.
WmaDecodeResult WmaPacketDecode(const uint8_t* data, size_t length, WmaPacket* out);

// The time stamp as 8 opaque bytes, high word first, as the test server keeps it.
void WmaTimeStampToBytes(const WmaPacket& packet, uint8_t bytes[8]);
void WmaTimeStampFromBytes(const uint8_t bytes[8], WmaPacket* packet);
