// "TX": the datagrams smsbench sends, and how description files fill them.
#include "tools/smsbench/tests/bench_process.h"

#include <gtest/gtest.h>

namespace {

// What the body carries when the file gives no valid time stamp.
const Bytes kNoTimeStamp(8, 0);

// The body smsbench sends for a message with these fields (header not included).
Bytes body(const std::string& dest, const std::string& destPort, const std::string& src, const std::string& srcPort,
           const Bytes& timeStamp, uint8_t payloadType, uint16_t payloadLength, const Bytes& payload) {
  DataDatagram d;
  d.destAddress = dest;
  d.destPort = destPort;
  d.srcAddress = src;
  d.srcPort = srcPort;
  d.timeStamp = timeStamp;
  d.payloadType = payloadType;
  d.payloadLength = payloadLength;
  d.payload = payload;
  Bytes all = d.bytes();
  // bytes() puts a 3-byte header in front; dropping it lets a test pair one body with any protocol
  // and sequence through header() and join().
  return Bytes(all.begin() + 3, all.end());
}

// The middle byte 0x01 marks a data message.
Bytes header(uint8_t protocol, uint8_t sequence) { return {protocol, 0x01, sequence}; }

Bytes join(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Tests write a description file into the bench's directory, have it sent with "TX", and compare
// the datagram the peer receives with header() joined to body(). The bench numbers its messages
// from 0 in each session, so a test that sends several has to keep count.
class SmsbenchTx : public ::testing::Test {
 protected:
  BenchSession session;

  // Sends the file with "TX kind name" and returns the datagram that arrived.
  Bytes transmit(const std::string& kind, const std::string& content, const std::string& name = "m.txt") {
    // The file must exist before the command names it. Calls without a name reuse m.txt, so a test
    // that sends several files relies on each write replacing the last.
    session.dir.write(name, content);
    session.command("TX " + kind + " " + name);
    std::optional<Bytes> datagram = session.peer.receive();
    // ASSERT_TRUE returns without a value and cannot be used in a function that returns Bytes. The
    // check therefore only records the failure, and the empty result then fails the caller's
    // comparison.
    EXPECT_TRUE(datagram.has_value()) << content;
    return datagram.value_or(Bytes());
  }
};

TEST_F(SmsbenchTx, DatagramBytesOfASampleMessage) {
  Bytes datagram = transmit("SMS",
                            "DestAddress:+12345678\n"
                            "DestPort:5000\n"
                            "SrcAddress:+9876543210\n"
                            "SrcPort:16001\n"
                            "TimeStamp:0000018C6A4E3C00\n"
                            "PayloadType:0\n"
                            "PayloadLength:5\n"
                            "PayloadDataLength:5\n"
                            "Payload:E8329BFD06\n");
  const Bytes expected = {
      0x00, 0x01, 0x00,                                                         // GSM SMS, data, sequence 0
      0x00, 0x09, '+',  '1',  '2',  '3',  '4',  '5',  '6', '7', '8',            // DestAddress
      0x00, 0x04, '5',  '0',  '0',  '0',                                        // DestPort
      0x00, 0x0B, '+',  '9',  '8',  '7',  '6',  '5',  '4', '3', '2', '1', '0',  // SrcAddress
      0x00, 0x05, '1',  '6',  '0',  '0',  '1',                                  // SrcPort
      0x00, 0x00, 0x01, 0x8C, 0x6A, 0x4E, 0x3C, 0x00,                           // TimeStamp
      0x00, 0x00, 0x05, 0x00, 0x05,                                             // type, lengths
      0xE8, 0x32, 0x9B, 0xFD, 0x06,                                             // payload
  };
  EXPECT_EQ(datagram, expected);
  // 3 bytes of header, 21 of fixed body fields, texts of 9, 4, 11 and 5 bytes, and 5 of payload:
  // 58 in all.
  EXPECT_EQ(datagram.size(), 3u + 21 + 9 + 4 + 11 + 5 + 5);
  // A successful transmission writes nothing to the error output.
  EXPECT_EQ(session.bench.err(), "");
}

// The kind is compared as a whole word without regard to case, and a word that is neither CBS nor
// CDMA, such as CBSX, is sent as protocol 0. One sequence counter serves all kinds.
TEST_F(SmsbenchTx, KindChoosesProtocolAndSequenceCounts) {
  const std::string file = "DestAddress:1\n";
  struct Case {
    const char* kind;
    uint8_t protocol;
  };
  const Case cases[] = {{"CBS", 1}, {"cbs", 1}, {"CDMA", 2}, {"cDmA", 2}, {"SMS", 0}, {"XYZ", 0}, {"CBSX", 0}};
  uint8_t sequence = 0;
  for (const Case& c : cases) {
    Bytes datagram = transmit(c.kind, file);
    EXPECT_EQ(datagram, join(header(c.protocol, sequence), body("1", "", "", "", kNoTimeStamp, 0, 0, {}))) << c.kind;
    ++sequence;
  }
  // The command itself is not case-sensitive either.
  session.command("tx cbs m.txt");
  // The seven cases used 0 to 6, so this message carries 7.
  EXPECT_EQ(session.peer.receive(), join(header(1, sequence), body("1", "", "", "", kNoTimeStamp, 0, 0, {})));
}

TEST_F(SmsbenchTx, MissingFileIsReportedAndAnEmptyMessageSent) {
  session.command("TX SMS absent.txt");
  EXPECT_TRUE(session.bench.waitErr("Cannot open absent.txt\n"));
  // 21 zero bytes are the body without texts or payload: four 2-byte text lengths, 8 bytes of time
  // stamp, 1 of type and two 2-byte lengths.
  EXPECT_EQ(session.peer.receive(), join(header(0, 0), Bytes(21, 0)));
  EXPECT_EQ(session.bench.err(), "Cannot open absent.txt\n");
}

// The path "." is a directory. It gives the same line and the same empty message as a file that
// does not exist, and the sequence number moves on, as the second command shows.
TEST_F(SmsbenchTx, UnreadablePathIsReportedLikeAMissingFile) {
  session.command("TX SMS .");
  EXPECT_EQ(session.peer.receive(), join(header(0, 0), Bytes(21, 0)));
  EXPECT_TRUE(session.bench.waitErr("Cannot open .\n"));
  // Still running.
  session.command("TX SMS .");
  EXPECT_EQ(session.peer.receive(), join(header(0, 1), Bytes(21, 0)));
}

TEST_F(SmsbenchTx, TooFewWordsSendNothing) {
  session.dir.write("m.txt", "DestAddress:first\n");
  session.command("TX");
  // With a single word after TX, m.txt stands in the place of the kind and there is no file name,
  // so nothing is sent.
  session.command("TX m.txt");
  session.command("TX SMS m.txt");
  // Only the complete command sent, so its sequence number is 0.
  EXPECT_EQ(session.peer.receive(), join(header(0, 0), body("first", "", "", "", kNoTimeStamp, 0, 0, {})));
}

TEST_F(SmsbenchTx, DescriptionFileLabels) {
  // Distinct bytes, so a swapped or shifted pair would show.
  const Bytes stamp = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* name;
    std::string file;
    Bytes expectedBody;
  };
  // Some results need working out. Type 260 is 0x104, whose low 8 bits are 4. PayloadDataLength
  // sets up zeroed payload bytes at once, so the short payload still sends three zeros. A time
  // stamp of seven pairs is dropped as a whole and leaves all zeros. In the failure cases, the
  // label after the bad line shows by its absence that loading stopped there.
  const std::vector<Case> cases = {
      {"labels ignore case, values keep blanks", "destaddress: +1 2 \nDESTPORT:80\nsrcADDRESS:x\nSrcPort:9\n",
       body(" +1 2 ", "80", "x", "9", kNoTimeStamp, 0, 0, {})},
      {"first occurrence wins", "DestAddress:a\nDestAddress:b\nPayloadType:4\nPayloadType:8\n",
       body("a", "", "", "", kNoTimeStamp, 4, 0, {})},
      {"SrcPort before DestPort", "SrcPort:1234\nDestPort:5678\n",
       body("", "5678", "", "1234", kNoTimeStamp, 0, 0, {})},
      {"CR LF line ends", "DestAddress:abc\r\nSrcAddress:def\r\n", body("abc", "", "def", "", kNoTimeStamp, 0, 0, {})},
      {"last line without a line end", "DestAddress:abc", body("abc", "", "", "", kNoTimeStamp, 0, 0, {})},
      {"a line that only starts like a label", "Dest:1\n DestAddress:2\nDestAddress 3\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {})},
      {"time stamp pairs", "TimeStamp:0102030405060708\n", body("", "", "", "", stamp, 0, 0, {})},
      {"time stamp with blanks", "TimeStamp: 01 02 03 04 05 06 07 08 \n", body("", "", "", "", stamp, 0, 0, {})},
      {"time stamp extra digits ignored", "TimeStamp:01-02-03-04-05-06-07-08-09\n",
       body("", "", "", "", stamp, 0, 0, {})},
      {"payload type without a number is 1", "PayloadType: none\n", body("", "", "", "", kNoTimeStamp, 1, 0, {})},
      {"payload type keeps its low 8 bits", "PayloadType:  260\n", body("", "", "", "", kNoTimeStamp, 4, 0, {})},
      {"payload length 0 ignored, a later one taken", "PayloadLength:0\nPayloadLength:7\nPayloadLength:9\n",
       body("", "", "", "", kNoTimeStamp, 0, 7, {})},
      {"payload bytes", "PayloadDataLength:3\nPayload:0a Bc ff\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {0x0A, 0xBC, 0xFF})},
      {"payload digits beyond the length ignored", "PayloadDataLength:2\nPayload:01020304\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {0x01, 0x02})},
      {"payload before its length ignored", "Payload:0102\nPayloadDataLength:2\nPayload:0304\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {0x03, 0x04})},
      {"first payload data length wins", "PayloadDataLength:1\nPayloadDataLength:2\nPayload:0304\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {0x03})},
      // A failure stops the load at its line; the fields set before it stay.
      {"short time stamp stops the load", "DestAddress:a\nTimeStamp:01020304050607\nSrcAddress:b\n",
       body("a", "", "", "", kNoTimeStamp, 0, 0, {})},
      {"short payload stops the load", "PayloadDataLength:3\nPayload:0102\nDestAddress:a\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {0, 0, 0})},
      {"payload length beyond 16 bits stops the load", "PayloadLength:65536\nDestAddress:a\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {})},
      {"payload data length beyond 16 bits stops the load", "PayloadDataLength:70000\nDestAddress:a\n",
       body("", "", "", "", kNoTimeStamp, 0, 0, {})},
      {"other lines ignored", "# comment\n\nHello\nDestAddress:z\n", body("z", "", "", "", kNoTimeStamp, 0, 0, {})},
  };
  uint8_t sequence = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(transmit("SMS", c.file), join(header(0, sequence), c.expectedBody)) << c.name;
    // A load that stops early still sends its message, so each case uses up one number.
    ++sequence;
  }
  // Unlike a file that cannot be opened, a bad line inside a file is not reported.
  EXPECT_EQ(session.bench.err(), "");
}

TEST_F(SmsbenchTx, LongLinesAndTextFields) {
  // Far longer than a console line, yet still within one UDP datagram together with the 24 other
  // bytes.
  const std::string longText(40000, 'a');
  Bytes datagram = transmit("SMS", "DestAddress:" + longText + "\n");
  EXPECT_EQ(datagram, join(header(0, 0), body(longText, "", "", "", kNoTimeStamp, 0, 0, {})));

  // A text longer than its 16-bit length can describe stops the load at its line.
  const std::string tooLong(65536, 'b');
  datagram = transmit("SMS", "DestPort:1\nDestAddress:" + tooLong + "\nSrcPort:2\n");
  EXPECT_EQ(datagram, join(header(0, 1), body("", "1", "", "", kNoTimeStamp, 0, 0, {})));
}

TEST_F(SmsbenchTx, MessageTooLargeToSendIsRefused) {
  // Two texts of 40,000 bytes give a body beyond the transmit buffer and any UDP datagram.
  const std::string big(40000, 'c');
  // Each text fits its own 16-bit length, so the file loads completely and only the send fails.
  session.dir.write("big.txt", "DestAddress:" + big + "\nSrcAddress:" + big + "\n");
  session.command("TX SMS big.txt");
  EXPECT_TRUE(session.bench.waitErr(":Packet send failed\n"));
  // The sequence number does not move on a failed send.
  EXPECT_EQ(transmit("SMS", "DestAddress:ok\n"), join(header(0, 0), body("ok", "", "", "", kNoTimeStamp, 0, 0, {})));
}

// Port 0 is accepted as an option, but nothing can be sent to it. The file name is absent on
// purpose: the order of the two lines shows that the load is tried first and that the empty
// message is then still handed to the send.
TEST(SmsbenchTxFailure, SendToPortZeroFails) {
  BenchSession session({"-client_port", "0"});
  session.command("TX SMS absent.txt");
  EXPECT_TRUE(session.bench.waitErr("Cannot open absent.txt\n:Packet send failed\n"));
}

}  // namespace
