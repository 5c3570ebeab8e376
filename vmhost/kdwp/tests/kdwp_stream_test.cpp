// KDWP packet framing and streams: header decoding, reads past the end, replies with an
// error, and random bytes through the decoder and readers.
#include <gtest/gtest.h>

#include <random>

#include "vmhost/kdwp/kdwp_stream.h"

namespace quor {
namespace {

struct HeaderCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  int result;
};

// A length below the 11-byte header gives -1, a packet that has not fully arrived gives 0, and a
// whole one gives 1. Length 0x00100001 is refused with only 11 bytes present, so the limit is
// judged before waiting for data. Length 15 with 13 bytes supplied is merely 2 short.
TEST(KdwpStream, HeadersAreCheckedBeforeAnyDataIsTaken) {
  const HeaderCase cases[] = {
      {"length 10", {0, 0, 0, 10, 0, 0, 0, 1, 0, 1, 1}, -1},
      {"length 0", {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1}, -1},
      {"length beyond the limit", {0x00, 0x10, 0x00, 0x01, 0, 0, 0, 1, 0, 1, 1}, -1},
      {"a bare command", {0, 0, 0, 11, 0, 0, 0, 1, 0, 1, 1}, 1},
      {"data still missing", {0, 0, 0, 15, 0, 0, 0, 1, 0, 1, 1, 9, 9}, 0},
      {"a short header", {0, 0, 0, 11, 0}, 0},
  };
  for (const HeaderCase& c : cases) {
    omKdwpInStream packet;
    std::size_t consumed = 0;
    EXPECT_EQ(kdwpDecodePacket(c.bytes.data(), c.bytes.size(), &consumed, &packet), c.result) << c.what;
  }
}

TEST(KdwpStream, ReadsPastTheEndGiveZerosAndError113) {
  KdwpHeader header;
  omKdwpInStream in(header, {0, 0, 0, 7, 0, 0, 0, 3, 'a', 'b'});
  EXPECT_EQ(in.readInt(), 7);
  EXPECT_EQ(in.readString(), "");  // claims 3 bytes, has 2
  EXPECT_EQ(in.error(), KDWP_INTERNAL);
  EXPECT_EQ(in.readInt(), 0);
  EXPECT_EQ(in.readLong(), 0);
}

TEST(KdwpStream, ARepliesErrorGoesWithoutData) {
  // Data written before and after setError is left out: the length is 11, the header alone. The
  // error takes the two bytes that hold set and command in a command packet.
  omKdwpOutStream reply = omKdwpOutStream::reply(0x01020304);
  reply.writeInt(5);
  reply.setError(KDWP_INVALID_LENGTH);
  reply.writeInt(6);
  std::vector<std::uint8_t> expected = {0, 0, 0, 11, 1, 2, 3, 4, 0x80, 0x01, 0xFC};
  EXPECT_EQ(reply.encode(), expected);
  omKdwpOutStream event = omKdwpOutStream::command(9, 64, 100);
  event.writeByte(2);
  event.writeLong(0x0102030405060708LL);
  // Length 20 is the 11-byte header, one byte and an eight-byte long, with the high byte first.
  std::vector<std::uint8_t> packet = {0, 0, 0, 20, 0, 0, 0, 9, 0, 64, 100, 2, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(event.encode(), packet);
}

TEST(KdwpStream, RandomBytesNeverReadOutsideThePacket) {
  std::mt19937 random(144);
  for (int round = 0; round < 200000; ++round) {
    // The size may be 0, so the decoder also meets an empty buffer.
    std::vector<std::uint8_t> bytes(random() % 40);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    // Four random bytes rarely form an acceptable length. Forcing one of 0 to 47 on about half of
    // these buffers lets whole packets reach the readers.
    if (bytes.size() >= 4 && random() % 2) {
      bytes[0] = bytes[1] = 0;
      bytes[2] = 0;
      bytes[3] = static_cast<std::uint8_t>(random() % 48);
    }
    omKdwpInStream packet;
    std::size_t consumed = 0;
    if (kdwpDecodePacket(bytes.data(), bytes.size(), &consumed, &packet) != 1) continue;
    ASSERT_LE(consumed, bytes.size());
    // Only a failed read ends this loop, so every decoded packet is read past its end.
    while (!packet.failed()) {
      switch (random() % 5) {
        case 0: packet.readByte(); break;
        case 1: packet.readShort(); break;
        case 2: packet.readInt(); break;
        case 3: packet.readLong(); break;
        default: packet.readString(); break;
      }
    }
    // A failed read must use up the rest: a readInt with two bytes left may not leave them for a
    // later read.
    EXPECT_EQ(packet.remaining(), 0u);
  }
}

}  // namespace
}  // namespace quor
