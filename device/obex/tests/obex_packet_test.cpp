// OBEX packets: what the builder puts out for each code and how headers are split over
// packets, and how the parser takes a peer's packet apart, malformed ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/obex/obex_packet.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The length field is big-endian and counts its own three head bytes: the text "x/y" gives length
// 6, so the header is id, 0, 6 and then the three characters.
Bytes header(std::uint8_t id, const Bytes& data) {
  std::size_t length = data.size() + 3;
  Bytes h = {id, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

// Frames content the way header() frames data, with the code in place of the id. Empty content
// gives {code, 0, 3}, the shortest packet there is.
Bytes packet(std::uint8_t code, const Bytes& content) {
  std::size_t length = content.size() + 3;
  Bytes p = {code, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  p.insert(p.end(), content.begin(), content.end());
  return p;
}

// The left operand is taken by value, so a chain such as header(...) + header(...) grows a copy
// and leaves the operands as they were.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Adds no terminating zero. A test that wants one on the wire appends Bytes{0} itself, as the
// three-packet PUT does for its Type.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class ObexPacketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ObexHeadersInit(out_);
    ObexHeadersInit(in_);
  }
  // The slot holds only a pointer and a length, so the bytes are copied into kept_, which has to
  // outlive the Build calls that read them.
  void Put(int slot, const Bytes& data) {
    kept_[slot] = data;
    out_[slot].data = kept_[slot].data();
    out_[slot].length = data.size();
    out_[slot].present = true;
  }
  // The builder writes into a buffer of exactly `room` bytes and reports how many it used, and the
  // rest is trimmed off. What has been sent is remembered in out_, so calling this again yields
  // the next packet of the same operation.
  Bytes Build(std::uint8_t code, std::uint16_t room = kObexPacketSize, std::uint8_t flags = 0) {
    Bytes p(room);
    std::uint16_t length = 0;
    EXPECT_TRUE(ObexBuildPacket(code, out_, room, flags, p.data(), &length));
    p.resize(length);
    return p;
  }
  // Does not clear in_ first: a second call adds its packet to what the first one left there,
  // which several tests rely on.
  ObexParseResult Parse(const Bytes& p) { return ObexParsePacket(p.data(), p.size(), in_); }
  Bytes In(int slot) { return Bytes(in_[slot].owned.begin(), in_[slot].owned.end()); }

  ObexHeaders out_, in_;
  Bytes kept_[kObexSlotCount];
};

TEST_F(ObexPacketTest, ConnectCarriesVersionFlagsAndMaximumLength) {
  // After the code and the length 7 come version 0x12, the flags byte and the maximum packet
  // length, 0x5000 or 20480. The second build changes only the flags.
  EXPECT_EQ(Build(kObexConnect), (Bytes{0x80, 0x00, 0x07, 0x12, 0x00, 0x50, 0x00}));
  EXPECT_EQ(Build(kObexConnect, kObexPacketSize, 2), (Bytes{0x80, 0x00, 0x07, 0x12, 0x02, 0x50, 0x00}));
}

TEST_F(ObexPacketTest, ControlCodesGoBareEvenWithHeadersQueued) {
  // The Name stays queued through the loop, yet each packet must come out with length 3, that is,
  // with the head alone.
  Put(kSlotName, {0, 'a', 0, 0});
  for (std::uint8_t code : {kObexDisconnect, kObexContinue, kObexBadRequest, kObexAbort})
    EXPECT_EQ(Build(code), (Bytes{code, 0, 3})) << int(code);
}

TEST_F(ObexPacketTest, PutOfFiftyThousandBytesGoesInThreePacketsFinalOnlyOnTheLast) {
  Put(kSlotName, {0, 'f', 0, 0});
  Put(kSlotType, text("text/plain") + Bytes{0});
  Put(kSlotTime, text("20261216T120000Z"));
  Bytes body(50000);
  // The pattern repeats only after 256 bytes, so bytes that are lost, doubled or shifted at a
  // packet border show up in the final comparison.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
  Put(kSlotBody, body);
  Bytes sentBody;
  std::vector<Bytes> packets;
  // The three packets are built in a row from one Put. The progress kept in out_ makes them
  // consecutive pieces instead of three copies of the first.
  for (int i = 0; i < 3; ++i) packets.push_back(Build(kObexPut));
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const Bytes& p = packets[i];
    // Bit 0x80 marks the final packet, so PUT travels as 0x02 while more is to come and as 0x82 on
    // the last.
    EXPECT_EQ(p[0], i == 2 ? 0x82 : 0x02) << i;
    ASSERT_TRUE(ObexPacketComplete(p.data(), p.size()));
    EXPECT_LE(p.size(), kObexPacketSize);
    // The first packet leads with Name, Type and Time; every packet carries one Body 0x48.
    std::size_t at = 3;
    // Each step is the data plus a three-byte header head: Name 4 + 3 = 7, Type 10 characters, a
    // zero and 3 = 14, Time 16 + 3 = 19. The Body then starts at offset 46.
    if (i == 0) {
      EXPECT_EQ(p[3], kObexName);
      at += 7;
      EXPECT_EQ(p[at], kObexType);
      at += 14;
      EXPECT_EQ(p[at], kObexTime);
      at += 19;
    }
    ASSERT_EQ(p[at], kObexBody) << i;
    // The Body header's own length must reach exactly to the end of the packet, so nothing can
    // follow it.
    EXPECT_EQ(std::size_t(p[at + 1] << 8 | p[at + 2]), p.size() - at);
    sentBody.insert(sentBody.end(), p.begin() + at + 3, p.end());
  }
  EXPECT_EQ(sentBody, body);
}

TEST_F(ObexPacketTest, HeadersOfLengthZeroAreNeverSent) {
  Put(kSlotName, {});
  Put(kSlotBody, {});
  EXPECT_EQ(Build(kObexGet), (Bytes{0x83, 0, 3}));
}

TEST_F(ObexPacketTest, AHeaderThatFitsNoPacketFailsTheBuild) {
  // 300 bytes and two heads of three make 306, over the room of 255. Type is not split the way
  // Body is, so waiting for a later packet would not help and the build has to fail.
  Put(kSlotType, Bytes(300, 'x'));
  Bytes p(255);
  std::uint16_t length = 0;
  EXPECT_FALSE(ObexBuildPacket(kObexPut, out_, 255, 0, p.data(), &length));
}

TEST_F(ObexPacketTest, AHeaderThatDoesNotFitNowWaitsForTheNextPacket) {
  // Packet head 3 and Name 203 make 206. The Type needs 203 more, 409 in total against a room of
  // 300, so the first packet goes out without the final bit.
  Put(kSlotName, Bytes(200, 1));
  Put(kSlotType, Bytes(200, 2));
  Bytes first = Build(kObexPut, 300);
  EXPECT_EQ(first.size(), 206u);
  EXPECT_EQ(first[0], 0x02);
  Bytes second = Build(kObexPut, 300);
  EXPECT_EQ(second[0], 0x82);
  EXPECT_EQ(second[3], kObexType);
}

TEST_F(ObexPacketTest, ParsesNameTypeAndBodiesIntoTheInHeaders) {
  // 0xCB is a header the parser has no slot for; its four value bytes must be stepped over for the
  // empty Time behind it to be read at the right place.
  Bytes p = packet(0xA0, header(kObexName, {0, 'a', 0, 'b', 0, 0}) + header(kObexType, text("x/y")) +
                             header(kObexBody, text("first ")) + header(kObexEndOfBody, text("second")) +
                             Bytes{0xCB, '1', '2', '3', '4'} + header(kObexTime, {}));
  ASSERT_EQ(Parse(p), ObexParseResult::kOk);
  EXPECT_EQ(In(kSlotName), (Bytes{0, 'a', 0, 'b', 0, 0}));
  EXPECT_EQ(In(kSlotType), text("x/y"));
  EXPECT_EQ(In(kSlotBody), text("first second"));
  EXPECT_TRUE(in_[kSlotBody].bodyEnded);
  EXPECT_FALSE(in_[kSlotTime].present);  // a header of length 3 is skipped
  // After an End-of-Body the next body replaces it; a Name replaces the last.
  ASSERT_EQ(Parse(packet(0xA0, header(kObexBody, text("new")) + header(kObexName, {0, 'c', 0, 0}))),
            ObexParseResult::kOk);
  EXPECT_EQ(In(kSlotBody), text("new"));
  EXPECT_FALSE(in_[kSlotBody].bodyEnded);
  EXPECT_EQ(In(kSlotName), (Bytes{0, 'c', 0, 0}));
  // `total` runs on across packets: 6 bytes from the first Name and 4 from the second, although
  // only the last 4 are stored.
  EXPECT_EQ(in_[kSlotName].total, 10u);
}

TEST_F(ObexPacketTest, LengthGoesAsAFourByteQuantityBeforeTheBody) {
  Put(kSlotName, {0, 'f', 0, 0});
  // The value is 100000 while the Body has three bytes: the builder sends a Length as given and
  // does not compare it with the Body.
  Put(kSlotLength, {0x00, 0x01, 0x86, 0xA0});
  Put(kSlotBody, text("abc"));
  EXPECT_EQ(Build(kObexPut), packet(0x82, header(kObexName, {0, 'f', 0, 0}) + Bytes{0xC3, 0x00, 0x01, 0x86, 0xA0} +
                                              header(kObexBody, text("abc"))));
  // A Length that does not fit waits for the next packet, and the Body with it.
  ObexHeadersClear(out_);
  // Packet head 3 and Name 243 use 246 of the 247 bytes, and the five-byte Length cannot go into
  // the one that is left. The Body must not overtake it.
  Put(kSlotName, Bytes(240, 1));
  Put(kSlotLength, {0, 0, 0, 3});
  Put(kSlotBody, text("abc"));
  Bytes first = Build(kObexPut, 247);
  EXPECT_EQ(first, packet(0x02, header(kObexName, Bytes(240, 1))));
  EXPECT_EQ(Build(kObexPut, 247), packet(0x82, Bytes{0xC3, 0, 0, 0, 3} + header(kObexBody, text("abc"))));
}

TEST_F(ObexPacketTest, OneAndFourByteHeadersCarryNoLengthField) {
  // 0x97 and 0xCB are skipped, 0xC3 is the Length; none has a length field to read.
  Bytes p = packet(0xA0, Bytes{0x97, 0x01} + Bytes{0xC3, 0x00, 0x00, 0x01, 0x00} + Bytes{0xCB, 0, 0, 0, 7} +
                             header(kObexBody, text("xyz")));
  ASSERT_EQ(Parse(p), ObexParseResult::kOk);
  EXPECT_EQ(In(kSlotLength), (Bytes{0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(In(kSlotBody), text("xyz"));
  // A later Length replaces the first.
  ASSERT_EQ(Parse(packet(0xA0, Bytes{0xC3, 0, 0, 0, 9})), ObexParseResult::kOk);
  EXPECT_EQ(In(kSlotLength), (Bytes{0, 0, 0, 9}));
}

TEST_F(ObexPacketTest, MalformedPacketsAreRefusedBeforeAnyLengthIsUsed) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Where the damage sits in a header, packet() supplies a correct packet length, so the refusal
  // must come from the header check and not from the packet check.
  const Case cases[] = {
      {"fewer than three bytes", {0x82, 0}},
      {"packet length below three", {0x82, 0, 2, 0x48, 0, 3}},
      {"packet length past the bytes received", {0x82, 0x40, 0x00, 0x48, 0, 4, 'a'}},
      {"header length below three", packet(0x82, {0x01, 0, 2})},
      {"header length past the packet", packet(0x82, {0x48, 0x10, 0, 'a', 'b'})},
      {"a header head cut by the packet's end", packet(0x82, header(kObexBody, text("a")) + Bytes{0x49, 0})},
      {"a four-byte quantity cut by the packet's end", packet(0x82, Bytes{0xC3, 0, 0, 1})},
      {"a one-byte quantity cut by the packet's end", packet(0x82, Bytes{0x97})},
  };
  for (const Case& c : cases) {
    // Headers from an earlier case must not carry over into the next one.
    ObexHeadersClear(in_);
    EXPECT_EQ(Parse(c.bytes), ObexParseResult::kMalformed) << c.what;
  }
  EXPECT_TRUE(ObexPacketComplete(Bytes{0x90, 0, 3}.data(), 3));
  EXPECT_FALSE(ObexPacketComplete(Bytes{0x90, 0, 4}.data(), 3));
}

TEST_F(ObexPacketTest, LimitsOfTheReceivedHeaders) {
  struct Case {
    int slot;
    std::size_t length;
    bool within;
  };
  const Case cases[] = {{kSlotName, 512, true},   {kSlotName, 600, false},   {kSlotType, 129, true},
                        {kSlotType, 130, false},  {kSlotTime, 16, true},     {kSlotTime, 17, false},
                        {kSlotBody, 524282, true}, {kSlotBody, 524283, false}};
  for (const Case& c : cases) {
    ObexHeadersClear(in_);
    in_[c.slot].present = true;
    // Only `total` is set and no bytes are stored, which shows that the limits are judged by the
    // count of bytes received.
    in_[c.slot].total = c.length;
    EXPECT_EQ(ObexInHeadersWithinLimits(in_), c.within) << c.slot << " " << c.length;
  }
}

// A Length header holds when it stays within the limit and, with a Body, names its size.
TEST_F(ObexPacketTest, TheLengthHeaderMustAgreeWithTheBody) {
  struct Case {
    Bytes length;  // the four value bytes (none: no Length header)
    std::size_t body;  // body bytes (0: no Body header)
    bool agrees;
  };
  // {0, 0x08, 0, 1} is 524289 and fails on the limit alone, with no Body present. A Length of 9
  // without a Body passes, as there is nothing to compare it with.
  const Case cases[] = {
      {{}, 2, true},          {{0, 0, 0, 2}, 2, true},  {{0xFF, 0xFF, 0xFF, 0xFF}, 2, false},
      {{0, 0, 0, 3}, 2, false}, {{0, 0, 0, 9}, 0, true}, {{0, 0x08, 0, 1}, 0, false},
  };
  for (const Case& c : cases) {
    ObexHeadersClear(in_);
    if (!c.length.empty()) {
      in_[kSlotLength].present = true;
      in_[kSlotLength].owned = c.length;
    }
    if (c.body > 0) {
      in_[kSlotBody].present = true;
      // The Body is supplied as stored bytes, unlike in the limits test, because this check works
      // on what is in `owned`.
      in_[kSlotBody].owned.assign(c.body, 'b');
    }
    EXPECT_EQ(ObexInLengthAgrees(in_), c.agrees) << c.length.size() << " " << c.body;
  }
}

}  // namespace
}  // namespace quor
