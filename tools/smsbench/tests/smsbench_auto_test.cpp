// "AUTO": the scripted test against a peer that plays the emulator.
#include "tools/smsbench/tests/bench_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Returns the whole file as one string, read in binary so that line ends stay as stored.
// SMSBENCH_SAMPLES must be set to the directory of the samples. A file that cannot be opened gives
// an empty string, so the trouble shows up later as a wrong datagram rather than here.
std::string sample(const std::string& name) {
  std::ifstream file(std::string(std::getenv("SMSBENCH_SAMPLES")) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The emulator's answers that the sample test4.txt to test6.txt expect.
DataDatagram reply(int number, uint8_t sequence) {
  // Time stamp and ports are not set here, which is why dumpOf() can print them as fixed text.
  DataDatagram d;
  d.sequence = sequence;
  d.destAddress = "+9876543210";
  d.srcAddress = "+12345678";
  if (number == 4) {
    d.payloadType = 0;
    // The length counts characters for this type: 5 characters of 7 bits are 35 bits, which fill 5
    // bytes.
    d.payloadLength = 5;
    d.payload = {0xE8, 0x32, 0x9B, 0xFD, 0x06};
  } else if (number == 5) {
    d.payloadType = 4;
    d.payloadLength = 4;
    d.payload = {0x01, 0x02, 0x03, 0x04};
  } else {
    d.payloadType = 8;
    d.payloadLength = 2;
    d.payload = {0x61, 0x00, 0x62, 0x00};
  }
  return d;
}

// Builds the dump the bench should print for d. The ports and the time stamp are constants because
// reply() leaves them empty. An address is inserted as it stands, so a caller that expects
// "(null)" must put that text into d, and payloadLines must bring its own line ends.
std::string dumpOf(const DataDatagram& d, const std::string& payloadLines) {
  // Room to spare: a 3-digit type, a 5-digit length and even a 20-digit size give 16 + 20 + 39 =
  // 75 characters and the NUL.
  char lengths[80];
  std::snprintf(lengths, sizeof lengths, "PayloadType:%d\nPayloadLength:%d\nPayloadDataLength:%zu\n", d.payloadType,
                d.payloadLength, d.payload.size());
  return "DestAddress:" + d.destAddress + "\nDestPort:(null)\nSrcAddress:" + d.srcAddress +
         "\nSrcPort:(null)\nTimeStamp:0000000000000000\n" + lengths + payloadLines;
}

// The rulers that enclose the two dumps of a mismatch.
const std::string kMore(50, '>');
const std::string kLess(50, '<');

// Runs the bench in a directory that holds the six sample files. A test sends "AUTO", answers the
// six messages through acknowledgeAllSends(), and then plays the peer's side of states 7 to 9 with
// reply(). The session is constructed before SetUp() copies the samples, so the files only have to
// exist by the time a command reads them.
class SmsbenchAuto : public ::testing::Test {
 protected:
  BenchSession session;

  void SetUp() override {
    for (int i = 1; i <= 6; ++i) {
      std::string name = "test" + std::to_string(i) + ".txt";
      session.dir.write(name, sample(name));
    }
  }

  // A fatal assertion in a helper leaves only the helper; the calling test goes on.
  void deliver(const Bytes& datagram) { ASSERT_TRUE(session.peer.sendTo(session.serverPort, datagram)); }

  // Takes the next message and checks its protocol and sequence.
  void expectMessage(uint8_t protocol, uint8_t sequence) {
    std::optional<Bytes> datagram = session.peer.receive();
    ASSERT_TRUE(datagram.has_value());
    // The smallest data message is a 3-byte header and 21 bytes of body: four 2-byte text lengths,
    // 8 bytes of time stamp, 1 of type and two 2-byte lengths. The check also guards the indexing
    // below.
    ASSERT_GE(datagram->size(), 24u);
    EXPECT_EQ((*datagram)[0], protocol);
    EXPECT_EQ((*datagram)[1], 0x01);
    EXPECT_EQ((*datagram)[2], sequence);
  }

  // Plays states 1 to 6: acknowledges the six messages of the test.
  void acknowledgeAllSends() {
    const uint8_t protocols[] = {0, 0, 0, 1, 1, 1};
    // The sequence numbers start at 0, so this works only if the session has sent nothing before
    // "AUTO".
    for (uint8_t sequence = 0; sequence < 6; ++sequence) {
      expectMessage(protocols[sequence], sequence);
      deliver({protocols[sequence], 0x81, sequence});
    }
    // Replies for states 7 to 9 may follow only after this line; an earlier one would meet the
    // bench in a sending state, where a data message ends the sequence.
    ASSERT_TRUE(session.bench.waitErr("[AUTO] Waiting for 7\n"));
  }
};

// Checks the sample file itself as well as the loader: SrcPort has length 0 in the expected bytes,
// and the other texts, the time stamp and the payload are filled.
TEST_F(SmsbenchAuto, SamplesFollowTheDescriptionFormat) {
  session.command("TX SMS test1.txt");
  EXPECT_EQ(
      session.peer.receive(),
      (Bytes{0x00, 0x01, 0x00, 0x00, 0x09, '+',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  0x00, 0x04, '5',  '0',
             '0',  '0',  0x00, 0x0B, '+',  '9',  '8',  '7',  '6',  '5',  '4',  '3',  '2',  '1',  '0',  0x00, 0x00, 0x00,
             0x00, 0x01, 0x8C, 0x6A, 0x4E, 0x3C, 0x00, 0x00, 0x00, 0x05, 0x00, 0x05, 0xE8, 0x32, 0x9B, 0xFD, 0x06}));
}

TEST_F(SmsbenchAuto, WholeSequenceSucceeds) {
  session.command("AUTO");
  acknowledgeAllSends();
  for (int number = 4; number <= 6; ++number) {
    // Messages 4, 5 and 6 carry sequences 0x34, 0x35 and 0x36, so each acknowledgement can be
    // matched to its message.
    deliver(reply(number, static_cast<uint8_t>(0x30 + number)).bytes());
    EXPECT_EQ(session.peer.receive(), (Bytes{0x00, 0x81, static_cast<uint8_t>(0x30 + number)}));
  }
  // The acknowledgement can reach the peer before its console line is written, so the full
  // comparison has to wait for the third line.
  ASSERT_TRUE(session.bench.waitErrCount(":sent ACK.\n", 3));
  EXPECT_EQ(session.bench.err(),
            "[AUTO] Sending 1\n[AUTO] Sending 2\n[AUTO] Sending 3\n[AUTO] Sending 4\n[AUTO] Sending 5\n"
            "[AUTO] Sending 6\n[AUTO] Waiting for 7\n"
            "[AUTO] success at 7\n[AUTO] Waiting for 8\n:sent ACK.\n"
            "[AUTO] success at 8\n[AUTO] Waiting for 9\n:sent ACK.\n"
            "[AUTO] success at 9\n[AUTO] sequence finished.\n:sent ACK.\n");

  // Back in receive mode: the next message is dumped.
  deliver(reply(4, 0x50).bytes());
  EXPECT_EQ(session.peer.receive(), (Bytes{0x00, 0x81, 0x50}));
  EXPECT_TRUE(session.bench.waitErr("\n[Received Data] GSM SMS\n"));
}

// Only DestAddress is made wrong, which is enough to fail a state. A failed state is still
// acknowledged and the sequence still moves on, so all three mismatches appear in one run.
TEST_F(SmsbenchAuto, MismatchesPrintBothMessages) {
  session.command("AUTO");
  acknowledgeAllSends();
  // A complete snapshot, because acknowledgeAllSends() has waited for the last line printed so
  // far.
  std::string expected = session.bench.err();
  // The first two characters by hand: 0xE8 without its top bit is 0x68, and 0x32 shifted left by
  // one plus that top bit is 0x65.
  const std::string translated4 = "Payload:E8329BFD06\nPayload:<8bit Translate>\n68 65 6C 6C 6F \n";
  for (int number = 4; number <= 6; ++number) {
    DataDatagram wrong = reply(number, static_cast<uint8_t>(number));
    wrong.destAddress = "+5555";
    deliver(wrong.bytes());
    EXPECT_EQ(session.peer.receive(), (Bytes{0x00, 0x81, static_cast<uint8_t>(number)}));

    // Message 4 is awaited in state 7, message 5 in state 8 and message 6 in state 9.
    int state = number + 3;
    DataDatagram required = reply(number, 0);
    // The required side has no source address, yet WholeSequenceSucceeds passes with one set, so a
    // differing source alone does not fail a state.
    required.srcAddress = "(null)";
    std::string payload = number == 4 ? translated4 : number == 5 ? "Payload:01020304\n" : "Payload:61006200\n";
    std::string failed = "[AUTO] failed at " + std::to_string(state) + "\n";
    // State 8 prints the ruler before its "failed" line; states 7 and 9 print it after.
    expected += state == 8 ? kMore + "\n" + failed : failed + kMore + "\n";
    expected += "[Received Packet]\n" + dumpOf(wrong, payload) + "[Required Packet]\n" + dumpOf(required, payload) +
                kLess + "\n";
    expected += state < 9 ? "[AUTO] Waiting for " + std::to_string(state + 1) + "\n"
                          : std::string("[AUTO] sequence finished.\n");
    expected += ":sent ACK.\n";
  }
  ASSERT_TRUE(session.bench.waitErrCount(":sent ACK.\n", 3));
  EXPECT_EQ(session.bench.err(), expected);
}

// State 7 waits for a data message, so an acknowledgement ends the sequence.
TEST_F(SmsbenchAuto, StrayAcknowledgementInState7) {
  session.command("AUTO");
  acknowledgeAllSends();
  deliver({0x00, 0x81, 0x05});
  ASSERT_TRUE(session.bench.waitErr("[AUTO] Sequence BAD at 7\n"));
  // Receive mode again.
  deliver(reply(4, 0x11).bytes());
  EXPECT_EQ(session.peer.receive(), (Bytes{0x00, 0x81, 0x11}));
  // Joining both lines in one string proves that nothing was printed between them.
  EXPECT_TRUE(session.bench.waitErr("[AUTO] Sequence BAD at 7\n\n[Received Data] GSM SMS\n"));
}

TEST_F(SmsbenchAuto, WrongEventsEndTheSequence) {
  struct Case {
    const char* name;
    int acksFirst;  // acknowledgements given before the wrong event
    Bytes wrong;
    std::string badLine;
  };
  const std::vector<Case> cases = {
      {"data message in state 1", 0, reply(4, 0x61).bytes(), "[AUTO] Sequence BAD at 1\n"},
      {"CBS acknowledgement in state 2", 1, {0x01, 0x81, 0x01}, "[AUTO] Sequence BAD at 2\n"},
      {"GSM acknowledgement in state 4", 3, {0x00, 0x81, 0x03}, "[AUTO] Sequence BAD at 4\n"},
      {"CDMA acknowledgement in state 1", 0, {0x02, 0x81, 0x00}, "[AUTO] Sequence BAD at 1\n"},
  };
  const uint8_t protocols[] = {0, 0, 0, 1, 1, 1};
  // Kept outside the loop because the bench goes on counting across "AUTO" runs: the four cases
  // start at 0, 1, 3 and 7.
  uint8_t sequence = 0;
  for (const Case& c : cases) {
    session.command("AUTO");
    // Takes one message more than it acknowledges, which leaves the bench waiting in state
    // acksFirst + 1. With acksFirst 3, four messages arrive, three are answered, and the wrong
    // event meets state 4.
    for (int i = 0; i <= c.acksFirst; ++i) {
      expectMessage(protocols[i], sequence);
      if (i < c.acksFirst) deliver({protocols[i], 0x81, sequence});
      ++sequence;
    }
    deliver(c.wrong);
    EXPECT_TRUE(session.bench.waitErr(c.badLine)) << c.name;
    // A data message in the wrong state is not acknowledged; after it receive mode answers again.
    deliver(reply(4, 0x70).bytes());
    EXPECT_EQ(session.peer.receive(), (Bytes{0x00, 0x81, 0x70})) << c.name;
    ASSERT_TRUE(session.bench.waitErr(c.badLine + "\n[Received Data] GSM SMS\n")) << c.name;
  }
}

TEST_F(SmsbenchAuto, RxReplacesTheScriptedTest) {
  session.command("AUTO");
  expectMessage(0, 0);
  session.command("RX OFF");
  // This would move a running script on to message 2; the last check of the test shows that it did
  // not.
  deliver({0x00, 0x81, 0x00});
  deliver(reply(4, 0x12).bytes());
  // A bad protocol always leaves a line: the two before it have been handled in ignore mode.
  deliver({0x09, 0x01, 0x00});
  ASSERT_TRUE(session.bench.waitErr("[Recv] Bad protocol(9)\n"));
  session.command("RX ON");
  deliver(reply(4, 0x13).bytes());
  // Also proves that 0x12 got no answer, since its acknowledgement would have arrived first.
  EXPECT_EQ(session.peer.receive(), (Bytes{0x00, 0x81, 0x13}));
  ASSERT_TRUE(session.bench.waitErr(":sent ACK.\n"));
  EXPECT_EQ(session.bench.err().find("[AUTO] Sending 2"), std::string::npos);
}

// Uses TEST rather than the fixture, so no samples are copied. A file that cannot be opened does
// not stop the script: an empty message goes out, and its acknowledgement leads to message 2.
TEST(SmsbenchAutoFiles, MissingFilesAreReportedAndEmptyMessagesSent) {
  BenchSession session;  // an empty working directory
  session.command("AUTO");
  EXPECT_EQ(session.peer.receive(),
            (Bytes{0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(session.peer.sendTo(session.serverPort, {0x00, 0x81, 0x00}));
  EXPECT_TRUE(session.peer.receive().has_value());
  EXPECT_TRUE(
      session.bench.waitErr("[AUTO] Sending 1\nCannot open test1.txt\n[AUTO] Sending 2\nCannot open test2.txt\n"));
}

}  // namespace
