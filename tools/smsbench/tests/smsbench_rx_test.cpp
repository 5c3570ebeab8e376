// Receiving: the modes of "RX", acknowledgements, echoes, dumps and bad datagrams.
#include "tools/smsbench/tests/bench_process.h"

#include <gtest/gtest.h>

namespace {

// A complete message of 53 bytes: 3 of header, 21 of fixed body fields, 24 of text and 5 of
// payload. SrcPort stays empty so that the dump also covers a field without text. The sizes in the
// bad-length cases follow from the 53.
DataDatagram hello(uint8_t protocol, uint8_t sequence) {
  DataDatagram d;
  d.protocol = protocol;
  d.sequence = sequence;
  d.destAddress = "+9876543210";
  d.destPort = "5000";
  d.srcAddress = "+12345678";
  d.timeStamp = {0x00, 0x00, 0x01, 0x8C, 0x6A, 0x4E, 0x3C, 0x00};
  d.payloadType = 0;
  d.payloadLength = 5;
  d.payload = {0xE8, 0x32, 0x9B, 0xFD, 0x06};
  return d;
}

// Must be kept in step with hello(). Protocol and sequence are not part of the dump, so one text
// serves for all protocols.
const std::string kHelloDump =
    "DestAddress:+9876543210\n"
    "DestPort:5000\n"
    "SrcAddress:+12345678\n"
    "SrcPort:(null)\n"
    "TimeStamp:0000018C6A4E3C00\n"
    "PayloadType:0\n"
    "PayloadLength:5\n"
    "PayloadDataLength:5\n"
    "Payload:E8329BFD06\n"
    "Payload:<8bit Translate>\n"
    "68 65 6C 6C 6F \n";

// Each test plays the peer: deliver() sends a datagram to the bench and answer() takes the next
// one that comes back. Since answers arrive in order, a message that should be ignored is checked
// by sending a good one after it and finding that the first answer belongs to the good one.
class SmsbenchRx : public ::testing::Test {
 protected:
  BenchSession session;

  void deliver(const Bytes& datagram) { ASSERT_TRUE(session.peer.sendTo(session.serverPort, datagram)); }
  std::optional<Bytes> answer() { return session.peer.receive(); }
  // The receive thread takes datagrams in order and reads the mode only after its pause, so a
  // datagram that always leaves a line shows when the ones before it have been handled.
  void awaitHandled() {
    static const Bytes marker = {0x09, 0x01, 0x00};
    deliver(marker);
    // The count runs over the whole session's error output, so every call has to wait for one line
    // more than the last.
    ASSERT_TRUE(session.bench.waitErrCount("[Recv] Bad protocol(9)\n", ++markers));
  }
  size_t markers = 0;
};

TEST_F(SmsbenchRx, ReceiveModeDumpsAndAcknowledges) {
  deliver(hello(0, 0x21).bytes());
  EXPECT_EQ(answer(), (Bytes{0x00, 0x81, 0x21}));
  // The dump is printed before this line, so once it is there the whole text can be compared.
  ASSERT_TRUE(session.bench.waitErr(":sent ACK.\n"));
  EXPECT_EQ(session.bench.err(), "\n[Received Data] GSM SMS\n" + kHelloDump + ":sent ACK.\n");

  deliver(hello(2, 0x22).bytes());
  EXPECT_EQ(answer(), (Bytes{0x02, 0x81, 0x22}));
  ASSERT_TRUE(session.bench.waitErrCount(":sent ACK.\n", 2));
  // Searches instead of comparing everything, because the first message's output is still in
  // front.
  EXPECT_NE(session.bench.err().find("\n[Received Data] CDMA SMS\n" + kHelloDump + ":sent ACK.\n"), std::string::npos);
}

TEST_F(SmsbenchRx, OffIgnoresAndOnResumes) {
  session.command("RX OFF");
  deliver(hello(0, 1).bytes());
  // Without this wait, "rx on" could take effect before the first message is looked at, and that
  // message would be answered.
  awaitHandled();
  session.command("rx on");
  deliver(hello(0, 2).bytes());
  // The first message got no answer: the first ACK is the second message's.
  EXPECT_EQ(answer(), (Bytes{0x00, 0x81, 0x02}));
  ASSERT_TRUE(session.bench.waitErr(":sent ACK.\n"));
  EXPECT_EQ(session.bench.err(), "[Recv] Bad protocol(9)\n\n[Received Data] GSM SMS\n" + kHelloDump + ":sent ACK.\n");
}

// Both an unknown word and no word leave the mode at OFF, so message 1 stays unanswered and the
// first acknowledgement is for message 2.
TEST_F(SmsbenchRx, UnknownModeWordChangesNothing) {
  session.command("RX OFF");
  session.command("RX MAYBE");
  session.command("RX");
  deliver(hello(0, 1).bytes());
  awaitHandled();
  session.command("RX ON");
  deliver(hello(0, 2).bytes());
  EXPECT_EQ(answer(), (Bytes{0x00, 0x81, 0x02}));
}

TEST_F(SmsbenchRx, LoopbackAcknowledgesThenEchoesByteForByte) {
  session.command("RX LOOPBACK");
  // Protocol 1 is left out because the bench refuses CBS data messages, as the bad-datagram test
  // shows.
  for (uint8_t protocol : {0, 2}) {
    Bytes datagram = hello(protocol, 0x40).bytes();
    deliver(datagram);
    EXPECT_EQ(answer(), (Bytes{protocol, 0x81, 0x40}));
    // The echo keeps the sender's sequence 0x40, so it does not take a number from the bench's own
    // counter.
    EXPECT_EQ(answer(), datagram);
  }
  ASSERT_TRUE(session.bench.waitErrCount(":loopback.\n", 2));
  // Loopback mode prints no dump, only these two lines for each message.
  EXPECT_EQ(session.bench.err(), ":sent ACK.\n:loopback.\n:sent ACK.\n:loopback.\n");
}

// Acknowledgements of all three protocols are dropped without an answer or a line, so the first
// answer and the whole error output belong to message 3.
TEST_F(SmsbenchRx, AcknowledgementsInReceiveModeAreSilent) {
  for (uint8_t protocol : {0, 1, 2}) deliver({protocol, 0x81, 0x07});
  deliver(hello(0, 3).bytes());
  EXPECT_EQ(answer(), (Bytes{0x00, 0x81, 0x03}));
  ASSERT_TRUE(session.bench.waitErr(":sent ACK.\n"));
  EXPECT_EQ(session.bench.err(), "\n[Received Data] GSM SMS\n" + kHelloDump + ":sent ACK.\n");
}

TEST_F(SmsbenchRx, BadProtocolsTypesAndLengthsAreReportedAndDropped) {
  Bytes truncated = hello(0, 9).bytes();
  // 52 bytes: the payload length now promises one byte more than arrived.
  truncated.pop_back();
  Bytes trailing = hello(0, 9).bytes();
  trailing.push_back(0x00);
  Bytes overclaimed = hello(0, 9).bytes();
  // This is the high byte of the length, so 0x000B becomes 0x7F0B, or 32523, while the datagram
  // remains 53 bytes long. The reported number is the size received, not the size claimed.
  overclaimed[3] = 0x7F;  // DestAddress length far past the datagram
  struct Case {
    const char* name;
    Bytes datagram;
    std::string line;
  };
  // CBS is a known protocol, but a data message of that kind is reported as a bad type. Length
  // errors cover both directions: too few bytes for the fields, and bytes left over after the
  // payload or after a 3-byte acknowledgement.
  const std::vector<Case> cases = {
      {"CBS data message", hello(1, 9).bytes(), "[Recv] Bad message Type(1,1)\n"},
      {"CBS unknown type", {0x01, 0x05, 0x00}, "[Recv] Bad message Type(1,5)\n"},
      {"GSM unknown type", {0x00, 0x02, 0x00}, "[Recv] Bad message Type(0,2)\n"},
      {"CDMA unknown type", {0x02, 0xFF, 0x00}, "[Recv] Bad message Type(2,255)\n"},
      {"unknown protocol", hello(7, 9).bytes(), "[Recv] Bad protocol(7)\n"},
      {"empty datagram", {}, "[Recv] Bad message length(0)\n"},
      {"two bytes", {0x00, 0x01}, "[Recv] Bad message length(2)\n"},
      {"data header only", {0x00, 0x01, 0x09}, "[Recv] Bad message length(3)\n"},
      {"ends inside the payload", truncated, "[Recv] Bad message length(52)\n"},
      {"bytes after the payload", trailing, "[Recv] Bad message length(54)\n"},
      {"lengths claim more than arrived", overclaimed, "[Recv] Bad message length(53)\n"},
      {"acknowledgement with a tail", {0x00, 0x81, 0x09, 0x00}, "[Recv] Bad message length(4)\n"},
  };
  size_t acks = 0;
  for (const Case& c : cases) {
    // Complete at this point, since the previous round waited for its final line; what comes after
    // this length belongs to the current case.
    std::string before = session.bench.err();
    deliver(c.datagram);
    // A good message after the bad one shows the bad one got no answer and the thread lives on.
    deliver(hello(0, 0x55).bytes());
    EXPECT_EQ(answer(), (Bytes{0x00, 0x81, 0x55})) << c.name;
    ASSERT_TRUE(session.bench.waitErrCount(":sent ACK.\n", ++acks)) << c.name;
    std::string added = session.bench.err().substr(before.size());
    EXPECT_EQ(added, c.line + "\n[Received Data] GSM SMS\n" + kHelloDump + ":sent ACK.\n") << c.name;
  }
}

TEST_F(SmsbenchRx, DumpFormat) {
  // PayloadLength is 3 although no payload bytes follow: the two lengths are independent, and
  // without bytes the dump has no Payload line.
  DataDatagram sparse;  // no texts, no payload
  sparse.payloadType = 4;
  sparse.payloadLength = 3;
  DataDatagram binary = hello(0, 1);
  binary.payloadType = 4;
  binary.payloadLength = 2;
  binary.payload = {0x00, 0xAB};
  DataDatagram septets = hello(0, 1);
  // Twenty 'A's (0x41) packed: 17.5 bytes, rounded up to 18.
  septets.payloadLength = 20;
  // Eight characters fill seven bytes, so the 7-byte pattern appears twice for 16 characters. The
  // last four need 28 bits, which leaves the upper half of the final 0x08 empty.
  septets.payload = {0xC1, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x83, 0xC1, 0x60,
                     0x30, 0x18, 0x0C, 0x06, 0x83, 0xC1, 0x60, 0x30, 0x08};
  DataDatagram overlong = hello(0, 1);
  // 5 bytes are 40 bits, room for five whole characters with 5 bits left over.
  overlong.payloadLength = 9;  // more characters than 5 bytes hold: stops after the 5th
  DataDatagram nulText = hello(0, 1);
  // The explicit size keeps the NUL and the text behind it in the datagram; the constructor
  // without a size would stop at "ab".
  nulText.destAddress = std::string("ab\0cd", 5);
  struct Case {
    const char* name;
    DataDatagram datagram;
    std::string dump;
  };
  // The last two expectations are cut from kHelloDump, so a change to its labels has to be carried
  // into the find() calls.
  const std::vector<Case> cases = {
      {"fields without text", sparse,
       "DestAddress:(null)\nDestPort:(null)\nSrcAddress:(null)\nSrcPort:(null)\nTimeStamp:0000000000000000\n"
       "PayloadType:4\nPayloadLength:3\nPayloadDataLength:0\n"},
      {"binary payload has no translation", binary,
       "DestAddress:+9876543210\nDestPort:5000\nSrcAddress:+12345678\nSrcPort:(null)\nTimeStamp:0000018C6A4E3C00\n"
       "PayloadType:4\nPayloadLength:2\nPayloadDataLength:2\nPayload:00AB\n"},
      {"sixteen characters a line", septets,
       "DestAddress:+9876543210\nDestPort:5000\nSrcAddress:+12345678\nSrcPort:(null)\nTimeStamp:0000018C6A4E3C00\n"
       "PayloadType:0\nPayloadLength:20\nPayloadDataLength:18\n"
       "Payload:C16030180C0683C16030180C0683C1603008\nPayload:<8bit Translate>\n"
       "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 \n41 41 41 41 \n"},
      {"unpacking stops at the end of the bytes", overlong,
       kHelloDump.substr(0, kHelloDump.find("PayloadLength:")) + "PayloadLength:9\n" +
           kHelloDump.substr(kHelloDump.find("PayloadDataLength:"))},
      {"text printed up to a NUL", nulText, "DestAddress:ab\n" + kHelloDump.substr(kHelloDump.find("DestPort:"))},
  };
  size_t acks = 0;
  for (const Case& c : cases) {
    std::string before = session.bench.err();
    deliver(c.datagram.bytes());
    EXPECT_TRUE(answer().has_value()) << c.name;
    // The answer alone does not show that the dump is finished, so the console line is awaited
    // before comparing.
    ASSERT_TRUE(session.bench.waitErrCount(":sent ACK.\n", ++acks)) << c.name;
    EXPECT_EQ(session.bench.err().substr(before.size()), "\n[Received Data] GSM SMS\n" + c.dump + ":sent ACK.\n")
        << c.name;
  }
}

}  // namespace
