/*
 * Checks the encoder and decoder of the messaging datagram against bytes written out by hand. One
 * reference, kHelloDatagram, and the packet that describes it, helloPacket, serve both directions:
 * encoding the packet must give the bytes, and decoding the bytes must give fields that encode to
 * them again. The failure cases are made by cutting, extending or altering that reference. Packet
 * fields point at memory owned elsewhere, so the helpers keep it alive for as long as a packet is
 * used.
 */
#include "net/wma/wma_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Borrows the characters without copying them, so the string must outlive every use of the field.
WmaBytes view(const std::string& text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

// A field that is absent from a datagram decodes to a null pointer with length 0, so the empty
// case is answered without touching the pointer.
std::string text(const WmaBytes& field) {
  return field.length == 0 ? std::string() : std::string(reinterpret_cast<const char*>(field.data), field.length);
}

// Encodes into a buffer of the given capacity and trims it to the size reported. A refused packet
// reports 0 and comes back as an empty vector.
Bytes encode(const WmaPacket& packet, size_t capacity = 512) {
  Bytes out(capacity);
  out.resize(WmaPacketEncode(packet, out.data(), out.size()));
  return out;
}

// A GSM 7-bit "hello" to port 5000 from +12345678, no source port.
const Bytes kHelloDatagram = {
    0x00, 0x01, 0x07,                                               // GSM SMS, data, sequence 7
    0x00, 0x09, '+',  '9',  '8',  '7',  '6',  '5',  '4', '3', '2',  // DestAddress
    0x00, 0x04, '5',  '0',  '0',  '0',                              // DestPort
    0x00, 0x09, '+',  '1',  '2',  '3',  '4',  '5',  '6', '7', '8',  // SrcAddress
    0x00, 0x00,                                                     // SrcPort: none
    0x00, 0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB,                 // TimeStamp
    0x00,                                                           // PayloadType 0
    0x00, 0x05, 0x00, 0x05,                                         // PayloadLength, PayloadDataLength
    0xE8, 0x32, 0x9B, 0xFD, 0x06,                                   // "hello" packed
};

// The strings and the payload are static because the returned packet points into them. srcPort is
// never set, which gives the two zero length bytes in the reference.
WmaPacket helloPacket() {
  static const std::string dest = "+98765432", port = "5000", src = "+12345678";
  static const Bytes payload = {0xE8, 0x32, 0x9B, 0xFD, 0x06};
  WmaPacket packet;
  packet.protocol = kWmaProtocolGsmSms;
  packet.type = kWmaTypeData;
  packet.sequence = 7;
  packet.destAddress = view(dest);
  packet.destPort = view(port);
  packet.srcAddress = view(src);
  packet.timeStampHigh = 0x00000123;
  packet.timeStampLow = 0x456789AB;
  packet.payloadType = 0;
  packet.payloadLength = 5;
  packet.payload = {payload.data(), payload.size()};
  return packet;
}

TEST(WmaPacket, DataPacketBytesAreBigEndianLengthPrefixed) { EXPECT_EQ(encode(helloPacket()), kHelloDatagram); }

// An acknowledgement ends after protocol, type and sequence; the address set here must not reach
// the output.
TEST(WmaPacket, AcknowledgementIsThreeBytes) {
  WmaPacket ack;
  ack.protocol = kWmaProtocolCbs;
  ack.type = kWmaTypeAck;
  ack.sequence = 0x42;
  ack.destAddress = view("ignored");
  EXPECT_EQ(encode(ack), (Bytes{0x01, 0x81, 0x42}));
}

TEST(WmaPacket, Ucs2PayloadGoesOutAsGiven) {
  const Bytes ab = {0x61, 0x00, 0x62, 0x00};
  WmaPacket packet;
  packet.type = kWmaTypeData;
  packet.payloadType = 8;
  packet.payloadLength = 2;
  packet.payload = {ab.data(), ab.size()};
  Bytes out = encode(packet);
  // The address and port fields are all empty, so the fixed parts and the four payload bytes make
  // up the whole size.
  ASSERT_EQ(out.size(), kWmaHeaderSize + kWmaBodyFixedSize + 4);
  // The last nine bytes are the payload type (1), the length in characters (2), the length in
  // bytes (2) and the data (4). Two characters in four bytes show that the two lengths are counted
  // separately.
  EXPECT_EQ(Bytes(out.end() - 9, out.end()), (Bytes{0x08, 0x00, 0x02, 0x00, 0x04, 0x61, 0x00, 0x62, 0x00}));
}

TEST(WmaPacket, DecodeRoundTrip) {
  WmaPacket packet;
  ASSERT_EQ(WmaPacketDecode(kHelloDatagram.data(), kHelloDatagram.size(), &packet), WmaDecodeResult::ok);
  EXPECT_EQ(packet.protocol, 0);
  EXPECT_EQ(packet.type, kWmaTypeData);
  EXPECT_EQ(packet.sequence, 7);
  EXPECT_EQ(text(packet.destAddress), "+98765432");
  EXPECT_EQ(text(packet.destPort), "5000");
  EXPECT_EQ(text(packet.srcAddress), "+12345678");
  EXPECT_EQ(packet.srcPort.data, nullptr);
  EXPECT_EQ(packet.srcPort.length, 0u);
  EXPECT_EQ(packet.timeStampHigh, 0x123u);
  EXPECT_EQ(packet.timeStampLow, 0x456789ABu);
  EXPECT_EQ(packet.payloadLength, 5);
  EXPECT_EQ(packet.payload.length, 5u);
  // Encoding the decoded packet again catches any field that the checks above do not name.
  EXPECT_EQ(encode(packet), kHelloDatagram);
}

// Each case breaks one length or the end of the datagram. The type decides how much must follow:
// three bytes are a complete acknowledgement but a truncated data packet.
TEST(WmaPacket, DecodeChecksEveryLengthAgainstTheBytesThatArrived) {
  struct Case {
    const char* name;
    Bytes datagram;
    WmaDecodeResult expected;
  };
  Bytes longPayloadClaim = kHelloDatagram;
  // The payload starts at byte 46, after its two-byte length, so byte 45 is the low half of that
  // length.
  longPayloadClaim[45] = 0x06;  // PayloadDataLength 6, only 5 bytes follow
  Bytes hugeAddressClaim = kHelloDatagram;
  // This is the high byte of the address length, so the claim grows from 9 to 0xFF09, or 65289
  // bytes.
  hugeAddressClaim[3] = 0xFF;
  Bytes trailing = kHelloDatagram;
  trailing.push_back(0x00);
  const std::vector<Case> cases = {
      {"empty", {}, WmaDecodeResult::shortHeader},
      {"two bytes", {0x00, 0x01}, WmaDecodeResult::shortHeader},
      {"header of a data packet only", {0x00, 0x01, 0x00}, WmaDecodeResult::truncated},
      {"ends inside the time stamp", Bytes(kHelloDatagram.begin(), kHelloDatagram.begin() + 36),
       WmaDecodeResult::truncated},
      {"ends inside the payload", Bytes(kHelloDatagram.begin(), kHelloDatagram.end() - 1), WmaDecodeResult::truncated},
      {"payload length claims more", longPayloadClaim, WmaDecodeResult::truncated},
      {"address length claims more", hugeAddressClaim, WmaDecodeResult::truncated},
      {"byte after the payload", trailing, WmaDecodeResult::trailing},
      {"acknowledgement", {0x00, 0x81, 0x09}, WmaDecodeResult::ok},
      {"acknowledgement with a tail", {0x00, 0x81, 0x09, 0x00}, WmaDecodeResult::trailing},
  };
  for (const Case& c : cases) {
    WmaPacket packet;
    // A value that a decode must replace. Finding 0 afterwards shows that a failed decode resets
    // the packet, even when a trailing byte is the only thing wrong, so no half-read field is left
    // to the caller.
    packet.sequence = 99;
    EXPECT_EQ(WmaPacketDecode(c.datagram.data(), c.datagram.size(), &packet), c.expected) << c.name;
    if (c.expected != WmaDecodeResult::ok) {
      EXPECT_EQ(packet.sequence, 0) << c.name;
      EXPECT_EQ(packet.destAddress.data, nullptr) << c.name;
    }
  }
}

TEST(WmaPacket, EncodeRefusesWhatDoesNotFit) {
  WmaPacket packet = helloPacket();
  // A buffer of exactly the needed size is enough; one byte less, below, gives 0.
  EXPECT_EQ(WmaPacketEncode(packet, Bytes(kHelloDatagram.size()).data(), kHelloDatagram.size()), kHelloDatagram.size());
  Bytes small(kHelloDatagram.size() - 1);
  EXPECT_EQ(WmaPacketEncode(packet, small.data(), small.size()), 0u);

  const std::string tooLong(kWmaFieldMax + 1, 'x');
  packet.srcAddress = view(tooLong);
  // The size query refuses the long field as well, so the 0 below comes from the field and not
  // from a lack of room in the buffer.
  EXPECT_EQ(WmaPacketEncodedSize(packet), 0u);
  Bytes big(200000);
  EXPECT_EQ(WmaPacketEncode(packet, big.data(), big.size()), 0u);
}

// The first four bytes form the high word and the last four the low word, each with its most
// significant byte first. Converting back must give the same eight bytes.
TEST(WmaPacket, TimeStampBytesAreHighWordFirst) {
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  WmaPacket packet;
  WmaTimeStampFromBytes(bytes, &packet);
  EXPECT_EQ(packet.timeStampHigh, 0x01020304u);
  EXPECT_EQ(packet.timeStampLow, 0x05060708u);
  uint8_t back[8] = {};
  WmaTimeStampToBytes(packet, back);
  EXPECT_EQ(Bytes(back, back + 8), Bytes(bytes, bytes + 8));
}

}  // namespace
