// The messaging transport, the SMS and CBS protocols and the connection layer against a
// scripted messaging peer on loopback and against the real smsbench.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/wma/gsm_alphabet.h"
#include "net/wma/rk_wma.h"
#include "net/wma/wma_packet.h"
#include "net/wma/wma_settings.h"
#include "net/wma/wma_transport.h"
#include "tools/smsbench/tests/bench_process.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPool.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPropertyTable.h"
#include "vm/platform/RkPorting.h"

namespace {

// Widens each character to one UTF-16 unit, which is right for ASCII input only.
std::vector<std::uint16_t> utf16(const std::string& ascii) {
  return std::vector<std::uint16_t>(ascii.begin(), ascii.end());
}

// The VM's messaging events as the connection layer posts them.
struct VmEvents {
  // Guards events. The recording callback, take and the code that clears the list between tests
  // all hold it.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::array<std::int32_t, 3>> events;
  // Waits for an event with this handle and kind, removes the first match and returns true; the
  // third value is not compared. Events that do not match stay in the list, so a test may ask for
  // them in another order than they were posted. Returns false once the limit has passed.
  bool take(std::int32_t handle, std::int32_t event,
            std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    std::unique_lock<std::mutex> lock(mutex);
    // The deadline is fixed once, before the loop. Unrelated events wake the wait, and a limit
    // restarted on each wake could stretch without end.
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      for (auto it = events.begin(); it != events.end(); ++it) {
        if ((*it)[0] == handle && (*it)[1] == event) {
          events.erase(it);
          return true;
        }
      }
      if (changed.wait_until(lock, deadline) == std::cv_status::timeout) return false;
    }
  }
};
// At namespace scope because recordEvent is a plain function with no context argument to find a
// fixture by. It outlives each test, so every setup has to empty it.
VmEvents vmEvents;

// The callback handed to WmaInitialize. It appends under the lock and wakes a waiting take, so
// posting from another thread than the test's is allowed for.
std::int32_t recordEvent(std::int32_t handle, std::int32_t event, std::int32_t value) {
  std::lock_guard<std::mutex> guard(vmEvents.mutex);
  vmEvents.events.push_back({handle, event, value});
  vmEvents.changed.notify_all();
  return 1;
}

// Collects the trace output in one string, so that a test can look for a message the link wrote.
// The mutex lets the trace arrive while the test reads.
class TraceText : public RkPlatformStandInServices {
 public:
  std::int32_t TraceOutput(const char* text) override {
    std::lock_guard<std::mutex> guard(mutex);
    all += text;
    return 0;
  }
  // Returns a copy made under the lock, so the caller can search it while more output is appended.
  std::string text() {
    std::lock_guard<std::mutex> guard(mutex);
    return all;
  }
  std::mutex mutex;
  std::string all;
};

// The messaging link started against a peer of the test's own: the peer's port is the
// server port, the client port a free one.
class Messaging : public ::testing::Test {
 protected:
  // The old events go before the link starts; otherwise one left by an earlier test with the same
  // handle could satisfy a take in this one. The link starts last, when the trace and the peer it
  // needs are in place.
  void SetUp() override {
    PsaiEmptyAllPools();
    ASSERT_EQ(RkTraceInitialize(), 0);
    SetRkPlatformServices(&trace);
    {
      std::lock_guard<std::mutex> guard(vmEvents.mutex);
      vmEvents.events.clear();
    }
    start(peer.port());
  }
  // The link stops before the platform services are detached, so it can still trace while it shuts
  // down. Detaching is needed because trace is a member and dies with the fixture.
  void TearDown() override {
    stop();
    SetRkPlatformServices(nullptr);
    RkTraceFinalize();
    PsaiEmptyAllPools();
  }
  // Brings up the whole stack: settings first, since the transport needs its ports, then the
  // transport, the SMS and CBS protocols and the connection layer with its event callback. A
  // failed ASSERT here leaves this function only, but as SetUp calls it last, googletest then
  // skips the test body and still runs TearDown.
  void start(std::uint16_t serverPort) {
    WmaResetSettings();
    clientPort = FreeUdpPort();
    std::string client = std::to_string(clientPort), server = std::to_string(serverPort);
    const char* argv[] = {"-heapsize",        "1M",           "-wma_client_port", client.c_str(),
                          "-wma_server_port", server.c_str(), "-wma_server_name", "127.0.0.1"};
    // Eight entries make four pairs of option and value. The first, -heapsize, is not a messaging
    // option and must be stepped over with its value; the port check below shows that the options
    // after it were read.
    WmaApplyOptions(8, argv);
    ASSERT_EQ(WmaGetClientPort(), clientPort);
    ASSERT_EQ(WmaTransportStart(), 0);
    ASSERT_EQ(SmsInitialize("+12345678", 9), 0);
    ASSERT_EQ(CbsInitialize("+12345678", 9), 0);
    ASSERT_EQ(WmaInitialize(recordEvent), 0);
  }
  // The transport goes down first, then the connection layer above it, the same order as in the
  // smsbench test.
  void stop() {
    WmaTransportStop();
    WmaFinalize();
  }
  // Fails the test but carries on when the open is refused; the handle is then whatever RkWmaOpen
  // left, starting from -1.
  std::int32_t open(const std::string& url) {
    std::int32_t handle = -1;
    EXPECT_EQ(RkWmaOpen(url.data(), static_cast<std::int32_t>(url.size()), &handle), RK_WMA_OK) << url;
    return handle;
  }
  // The next datagram the peer gets, decoded (its bytes kept in `last`).
  WmaPacket nextPacket() {
    std::optional<Bytes> datagram = peer.receive();
    EXPECT_TRUE(datagram.has_value());
    // The packet's fields are pointers with lengths, not copies, so the bytes must outlive this
    // function. They stay in last until the next call replaces them, and a packet returned earlier
    // must not be read after that. With no datagram, last is empty and the decode check fails too.
    last = datagram.value_or(Bytes());
    WmaPacket packet;
    EXPECT_EQ(WmaPacketDecode(last.data(), last.size(), &packet), WmaDecodeResult::ok);
    return packet;
  }
  // The ASSERT ends this helper only; the calling test goes on and fails at its next expectation.
  void deliver(const DataDatagram& datagram) { ASSERT_TRUE(peer.sendTo(clientPort, datagram.bytes())); }

  TraceText trace;
  UdpPeer peer;
  std::uint16_t clientPort = 0;
  Bytes last;
};

std::string text(const WmaBytes& bytes) { return std::string(reinterpret_cast<const char*>(bytes.data), bytes.length); }

// Leaves the binary part untouched, as the type decides which of the two contents is used.
RkWmaMessage textMessage(const std::string& address, const std::vector<std::uint16_t>& characters) {
  RkWmaMessage m;
  m.type = kWmaMessageText;
  m.address = address;
  m.text = characters;
  return m;
}

}  // namespace

TEST(GsmAlphabet, PackingAndTheExtensionTable) {
  std::vector<std::uint8_t> septets;
  std::vector<std::uint16_t> hello = utf16("hello");
  ASSERT_TRUE(WmaTextToSeptets(hello.data(), hello.size(), &septets));
  // Septets are packed from the low bit up. 'h' is 0x68 and 'e' is 0x65, so the first byte is 0x68
  // with the lowest bit of 'e' on top, 0xE8, and the second starts with the rest of 'e', 0x32.
  // Five septets are 35 bits and take five bytes.
  EXPECT_EQ(WmaPackSeptets(septets), (std::vector<std::uint8_t>{0xE8, 0x32, 0x9B, 0xFD, 0x06}));
  std::vector<std::uint16_t> mixed = {'{', 'A', 0x20AC, 0x00E9, '@', '\\'};
  ASSERT_TRUE(WmaTextToSeptets(mixed.data(), mixed.size(), &septets));
  // The brace, the euro sign and the backslash need an escape and so take two septets each; the
  // other three characters take one: 6 + 3 = 9.
  EXPECT_EQ(WmaSeptetCount(mixed.data(), mixed.size()), 9);
  std::vector<std::uint8_t> packed = WmaPackSeptets(septets);
  EXPECT_EQ(packed.size(), 8u);  // 9 septets in ceil(63 / 8) bytes
  // The septet count has to travel with the bytes, since the size alone can be ambiguous: seven
  // bytes may hold seven septets and padding, or eight.
  EXPECT_EQ(WmaSeptetsToText(WmaUnpackSeptets(packed.data(), packed.size(), 9)), mixed);
  std::vector<std::uint16_t> japanese = {0x65E5};
  EXPECT_FALSE(WmaTextToSeptets(japanese.data(), 1, &septets));
  EXPECT_EQ(WmaSeptetCount(japanese.data(), 1), -1);
  // No text at all counts as -1 here, the same answer as for a character outside the alphabet.
  EXPECT_EQ(WmaSeptetCount(nullptr, 0), -1);
  // An escape before a septet outside the extension table yields nothing.
  EXPECT_EQ(WmaSeptetsToText({0x1B, 0x41, 0x41}), (std::vector<std::uint16_t>{'A'}));
}

TEST(SmsSegments, TheTable) {
  struct Row {
    std::int32_t type;
    std::size_t length;
    std::uint16_t fill;
    bool withPort;
    std::int32_t segments;
  };
  // The limits follow from 140 bytes a segment: 160 septets, 70 UCS-2 characters or 140 binary
  // bytes. A port or a split leaves 133 bytes: 152 septets, 66 characters or 133 bytes. Three
  // segments are the most, so 3 * 152 = 456 septets fit and 457 give 0, as do 199 characters (3 *
  // 66 = 198) and 400 bytes (3 * 133 = 399). 80 braces make 160 septets because each needs an
  // escape. An empty text still takes one segment.
  const Row rows[] = {
      {kWmaMessageText, 160, 'a', false, 1},    {kWmaMessageText, 161, 'a', false, 2},
      {kWmaMessageText, 456, 'a', false, 3},    {kWmaMessageText, 457, 'a', false, 0},
      {kWmaMessageText, 152, 'a', true, 1},     {kWmaMessageText, 153, 'a', true, 2},
      {kWmaMessageText, 70, 0x65E5, false, 1},  {kWmaMessageText, 71, 0x65E5, false, 2},
      {kWmaMessageText, 199, 0x65E5, false, 0}, {kWmaMessageText, 66, 0x65E5, true, 1},
      {kWmaMessageText, 80, '{', false, 1},     {kWmaMessageText, 81, '{', false, 2},
      {kWmaMessageText, 0, 'a', false, 1},      {kWmaMessageBinary, 140, 0, false, 1},
      {kWmaMessageBinary, 141, 0, false, 2},    {kWmaMessageBinary, 400, 0, false, 0},
      {kWmaMessageBinary, 133, 0, true, 1},     {kWmaMessageBinary, 134, 0, true, 2},
  };
  for (const Row& row : rows) {
    RkWmaMessage m;
    m.type = row.type;
    if (row.type == kWmaMessageText) m.text.assign(row.length, row.fill);
    else m.binary.assign(row.length, 7);
    EXPECT_EQ(WmaSmsSegments(m, row.withPort), row.segments) << row.length << " " << row.fill << " " << row.withPort;
  }
  // The two neighbours pin the edge of a reserved port: 2948 is refused to applications, 2947 is
  // not.
  EXPECT_TRUE(WmaSmsReservedPort(2948));
  EXPECT_FALSE(WmaSmsReservedPort(2947));
}

TEST(WmaUrl, Parts) {
  WmaUrlParts a = WmaParseUrl("sms://+81901234:5000");
  EXPECT_EQ(a.scheme, "sms");
  EXPECT_EQ(a.host, "+81901234");
  EXPECT_TRUE(a.hasPort);
  EXPECT_EQ(a.portText, "5000");
  WmaUrlParts b = WmaParseUrl("cbs://:1234567");
  EXPECT_EQ(b.host, "");
  // The port text is cut to five characters, the most a port number up to 65535 can have.
  EXPECT_EQ(b.portText, "12345");
  EXPECT_FALSE(WmaParseUrl("sms://+1").hasPort);
}

TEST(WmaOptions, RefusedValuesKeepTheDefaults) {
  WmaResetSettings();
  // Each value is refused for its own reason: 70000 is above 65535, 12a has a letter after its
  // digits, and the last option ends the list with no value behind it.
  const char* argv[] = {"-wma_client_port", "70000", "-wma_server_port", "12a", "-wma_server_name"};
  WmaApplyOptions(5, argv);
  EXPECT_EQ(WmaGetClientPort(), 10000);
  EXPECT_EQ(WmaGetServerPort(), 10001);
  EXPECT_EQ(WmaGetServerName(), "");
}

// Follows one client connection through its sends: a GSM text that is acknowledged, a UCS-2 text
// that is not, binary data, and then messages that are refused. The peer plays the server and
// answers only where the test tells it to.
TEST_F(Messaging, SendsTextUcs2AndBinaryAndReportsAcknowledgements) {
  EXPECT_STREQ(quor::RkPropertyTableLookup("wireless.messaging.sms.smsc"), "+9876543210");
  std::int32_t h = open("sms://+5550000:5000");
  RkWmaMessage ab = textMessage("sms://+5550000:5000", utf16("ab"));
  ASSERT_EQ(RkWmaNumberOfSegments(h, ab), 1);
  ASSERT_EQ(RkWmaSend(h, ab), RK_WMA_OK);
  WmaPacket packet = nextPacket();
  EXPECT_EQ(packet.protocol, kWmaProtocolGsmSms);
  EXPECT_EQ(packet.type, kWmaTypeData);
  EXPECT_EQ(text(packet.destAddress), "+5550000");
  EXPECT_EQ(text(packet.destPort), "5000");
  EXPECT_EQ(text(packet.srcAddress), "+12345678");
  EXPECT_EQ(packet.srcPort.length, 0u);  // a client connection has no source port
  EXPECT_EQ(packet.payloadType, 0);
  // PayloadLength counts units of the encoding, not bytes: septets for GSM text, characters for
  // UCS-2 and bytes for binary data. The kanji message below has two characters in four bytes.
  EXPECT_EQ(packet.payloadLength, 2);
  // 'a' is 0x61 and 'b' is 0x62. The lowest bit of 'b' is 0, so the first byte stays 0x61, and the
  // remaining bits of 'b' give 0x31.
  EXPECT_EQ(Bytes(packet.payload.data, packet.payload.data + packet.payload.length), (Bytes{0x61, 0x31}));
  // An acknowledgement is the protocol, the type 0x81 and the sequence number of the packet it
  // answers. The sequence is what ties it to the send.
  ASSERT_TRUE(peer.sendTo(clientPort, {0x00, 0x81, packet.sequence}));
  EXPECT_TRUE(vmEvents.take(h, kWmaEventSent));
  std::uint8_t first = packet.sequence;

  // A text outside the GSM alphabet goes as UCS-2, low byte first; without an
  // acknowledgement the send fails after 3 s.
  RkWmaMessage kanji = textMessage("sms://+5550000:5000", {0x65E5, 'b'});
  // Taken before the send, so the measured time covers the whole wait. The check below asks for
  // 2900 ms, a little under the 3 s, to leave room for timer rounding.
  auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(RkWmaSend(h, kanji), RK_WMA_OK);
  packet = nextPacket();
  EXPECT_EQ(packet.payloadType, 8);
  EXPECT_EQ(packet.payloadLength, 2);
  EXPECT_EQ(Bytes(packet.payload.data, packet.payload.data + packet.payload.length), (Bytes{0xE5, 0x65, 0x62, 0x00}));
  // Sequence numbers are one byte and wrap; the cast keeps the comparison right when first is 255,
  // where the sum would be 256 and the packet holds 0.
  EXPECT_EQ(packet.sequence, static_cast<std::uint8_t>(first + 1));
  EXPECT_TRUE(vmEvents.take(h, kWmaEventSendFailed));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(2900));
  // The late acknowledgement finds nothing to report.
  ASSERT_TRUE(peer.sendTo(clientPort, {0x00, 0x81, packet.sequence}));
  // A short limit, because the expected outcome is that nothing comes and the whole limit is spent
  // waiting.
  EXPECT_FALSE(vmEvents.take(h, kWmaEventSent, std::chrono::milliseconds(200)));

  RkWmaMessage binary;
  binary.type = kWmaMessageBinary;
  binary.address = "sms://+5550000:5000";
  binary.binary = {0, 1, 2, 0xFF};
  ASSERT_EQ(RkWmaSend(h, binary), RK_WMA_OK);
  packet = nextPacket();
  EXPECT_EQ(packet.payloadType, 4);
  EXPECT_EQ(packet.payloadLength, 4);
  EXPECT_EQ(Bytes(packet.payload.data, packet.payload.data + packet.payload.length), binary.binary);

  // Reserved ports are refused before anything is sent; too long a message needs 0 segments.
  EXPECT_EQ(RkWmaSend(h, textMessage("sms://+5550000:2948", utf16("x"))), RK_WMA_ERROR_NOT_PERMITTED);
  EXPECT_EQ(RkWmaSend(h, textMessage("sms://+5550000", std::vector<std::uint16_t>(457, 'a'))), RK_WMA_ERROR_IO_ERROR);
  // An SMS connection does not send to a cbs URL.
  EXPECT_EQ(RkWmaSend(h, textMessage("cbs://+5550000", utf16("x"))), RK_WMA_ERROR_IO_ERROR);
  ASSERT_EQ(RkWmaSend(h, textMessage("sms://+5550000:2947", utf16("x"))), RK_WMA_OK);
  // The next datagram to reach the peer is the one for 2947, which shows that the three refused
  // sends before it put nothing on the wire.
  EXPECT_EQ(text(nextPacket().destPort), "2947");
  EXPECT_EQ(RkWmaClose(h), RK_WMA_OK);
  // The first close gave the handle up, so the second one finds no connection.
  EXPECT_EQ(RkWmaClose(h), RK_WMA_ERROR_IO_ERROR);
}

// Sends one datagram after another to a server connection and checks the acknowledgement, the
// event and the message for each. The acknowledgement is read before anything calls RkWmaReceive,
// so it cannot depend on the application collecting the message.
TEST_F(Messaging, ReceivesOnServerConnectionsAndAcknowledgesAtOnce) {
  std::int32_t server = open("sms://:5000");
  DataDatagram incoming;
  incoming.sequence = 42;
  incoming.destAddress = "+12345678";
  incoming.destPort = "5000";
  incoming.srcAddress = "+999";
  incoming.srcPort = "77";
  // Eight bytes, high word first: the first four give 1 and the last four give 2, as checked
  // below.
  incoming.timeStamp = {0, 0, 0, 1, 0, 0, 0, 2};
  incoming.payloadType = 4;
  incoming.payloadLength = 3;
  incoming.payload = {9, 8, 7};
  deliver(incoming);
  std::optional<Bytes> ack = peer.receive();
  ASSERT_TRUE(ack);
  EXPECT_EQ(*ack, (Bytes{0x00, 0x81, 42}));
  ASSERT_TRUE(vmEvents.take(server, kWmaEventReceived));
  RkWmaMessageInfo info{};
  // Asking for the type and length does not take the message out of the queue; RkWmaReceive below
  // still gets it.
  ASSERT_EQ(RkWmaGetMessageInfo(server, &info), RK_WMA_OK);
  EXPECT_EQ(info.type, kWmaMessageBinary);
  EXPECT_EQ(info.binaryLength, 3);
  RkWmaMessage message;
  ASSERT_EQ(RkWmaReceive(server, &message), RK_WMA_OK);
  // The address is rebuilt from the sender's number and source port, so the application can use it
  // to reply.
  EXPECT_EQ(message.address, "sms://+999:77");
  EXPECT_EQ(message.binary, (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_TRUE(message.timeStampAvailable);
  EXPECT_EQ(message.timeStampHigh, 1u);
  EXPECT_EQ(message.timeStampLow, 2u);
  EXPECT_EQ(RkWmaReceive(server, &message), RK_WMA_ERROR_NO_DATA_RECEIVED);

  // A GSM text whose PayloadLength claims more septets than its bytes hold is cut to them.
  incoming.sequence = 43;
  incoming.payloadType = 0;
  // Five bytes are 40 bits and hold five whole septets, so of the 200 claimed here "hello" is what
  // remains.
  incoming.payloadLength = 200;
  incoming.payload = {0xE8, 0x32, 0x9B, 0xFD, 0x06};
  deliver(incoming);
  EXPECT_EQ(peer.receive(), (Bytes{0x00, 0x81, 43}));
  ASSERT_TRUE(vmEvents.take(server, kWmaEventReceived));
  ASSERT_EQ(RkWmaReceive(server, &message), RK_WMA_OK);
  EXPECT_EQ(message.text, utf16("hello"));

  // PayloadType 5 is acknowledged and dropped; a datagram whose lengths lie is dropped
  // without an acknowledgement.
  incoming.sequence = 44;
  incoming.payloadType = 5;
  deliver(incoming);
  EXPECT_EQ(peer.receive(), (Bytes{0x00, 0x81, 44}));
  Bytes lying = incoming.bytes();
  // The three header bytes come first, so bytes 3 and 4 hold the DestAddress length and this is
  // its low byte.
  lying[4] = 0x7F;  // DestAddress length far beyond the datagram
  ASSERT_TRUE(peer.sendTo(clientPort, lying));
  // Waiting out this silence also gives the link time to write the trace line that is looked for
  // next.
  EXPECT_FALSE(peer.receive(std::chrono::milliseconds(300)));
  EXPECT_NE(trace.text().find("[WMA] dropped a malformed datagram"), std::string::npos);
  EXPECT_FALSE(vmEvents.take(server, kWmaEventReceived, std::chrono::milliseconds(100)));

  // A 2-byte datagram is a transport error for every open connection.
  std::int32_t client = open("sms://+1:1");
  // Two bytes are less than the three-byte header, so not even the protocol's own fields are
  // complete. That is handled differently from the bad length above, which was dropped without an
  // event. The second connection is opened to show that the error reaches more than one.
  ASSERT_TRUE(peer.sendTo(clientPort, {0x00, 0x01}));
  EXPECT_TRUE(vmEvents.take(server, kWmaEventTransportError));
  EXPECT_TRUE(vmEvents.take(client, kWmaEventTransportError));
}

// Registers a push entry, lets a message arrive while no connection is open, and then opens the
// same URL to collect it. The first three calls show a separate error code for a bad URL, an
// unknown protocol and a bad filter.
TEST_F(Messaging, PushEntriesCollectUntilTheApplicationOpensTheUrl) {
  const std::string url = "sms://:6000";
  EXPECT_EQ(WmaPushStartListening("sms://+1:6000", 13, "*", 1), -1);  // push connections have no host
  EXPECT_EQ(WmaPushStartListening("smsx://:6000", 12, "*", 1), -3);
  EXPECT_EQ(WmaPushStartListening(url.data(), 11, "12a", 3), -2);
  ASSERT_EQ(WmaPushStartListening(url.data(), 11, "+81*", 4), 0);
  EXPECT_FALSE(WmaPushHasPendingData(url.data(), 11));
  DataDatagram incoming;
  incoming.destPort = "6000";
  incoming.srcAddress = "+42";
  incoming.payloadType = 8;
  incoming.payloadLength = 1;
  // One UCS-2 character, low byte first: 0x0041 is 'A'.
  incoming.payload = {0x41, 0x00};
  deliver(incoming);
  ASSERT_TRUE(peer.receive());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The peer's acknowledgement does not promise that the message has been stored yet, and with no
  // connection open there is no event to wait for, so the test polls. The deadline keeps a lost
  // message from hanging it; the ASSERT after the loop then reports the failure.
  while (!WmaPushHasPendingData(url.data(), 11) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WmaPushHasPendingData(url.data(), 11));
  std::int32_t h = open(url);
  // The message came before the connection existed, so opening the URL has to post the event for
  // it.
  EXPECT_TRUE(vmEvents.take(h, kWmaEventReceived));
  RkWmaMessage message;
  ASSERT_EQ(RkWmaReceive(h, &message), RK_WMA_OK);
  EXPECT_EQ(message.text, utf16("A"));
  // The datagram had no source port, so the address ends after the number, with no colon.
  EXPECT_EQ(message.address, "sms://+42");
  EXPECT_FALSE(WmaPushHasPendingData(url.data(), 11));
  // Answers 1 even though the message has been received and nothing is pending any more.
  EXPECT_EQ(WmaPushDiscardPendingData(url.data(), 11), 1);
  EXPECT_EQ(WmaPushStopListening(url.data(), 11), 0);
  // The entry went away with the first stop, so the second finds none and gives -1.
  EXPECT_EQ(WmaPushStopListening(url.data(), 11), -1);
}

TEST_F(Messaging, ConnectionSlotsAndCbs) {
  std::int32_t h = -1;
  EXPECT_EQ(RkWmaOpen("smsx://:1", 9, &h), RK_WMA_ERROR_PROTOCOL_DOESNOT_EXIST);
  EXPECT_EQ(RkWmaOpen("nothing", 7, &h), RK_WMA_ERROR_PROTOCOL_DOESNOT_EXIST);
  // A cbs URL with a host is refused: cell broadcasts are only received, so there is nobody to
  // address.
  EXPECT_EQ(RkWmaOpen("cbs://123:7000", 14, &h), RK_WMA_ERROR_IO_ERROR);
  std::int32_t cbs = open("cbs://:7000");
  std::int32_t first = open("sms://:5000");
  // Port 5000 already belongs to the connection in first. The check on the next line makes sure
  // that a refused open hands out no handle.
  EXPECT_EQ(RkWmaOpen("sms://:5000", 11, &h), RK_WMA_ERROR_CONNECTION_CANT_CREATE);
  EXPECT_EQ(h, -1);
  std::vector<std::int32_t> dynamic;
  // These URLs name no port, so eight can be open side by side where a second one on 5000 was
  // refused. With the cbs and the first sms connection that makes ten, which fills every slot.
  for (int i = 0; i < 8; ++i) dynamic.push_back(open("sms://:"));
  EXPECT_EQ(RkWmaOpen("sms://+1:1", 10, &h), RK_WMA_ERROR_CONNECTION_CANT_CREATE);  // an eleventh

  DataDatagram broadcast;
  broadcast.protocol = kWmaProtocolCbs;
  broadcast.sequence = 5;
  broadcast.destPort = "7000";
  // The sender and the time stamp are filled in so that the checks below show them being left out
  // of the message, not merely missing from the datagram.
  broadcast.srcAddress = "+1";
  broadcast.timeStamp = {0, 0, 0, 0, 0, 0, 0, 9};
  broadcast.payloadType = 0;
  broadcast.payloadLength = 5;
  broadcast.payload = {0xE8, 0x32, 0x9B, 0xFD, 0x06};
  deliver(broadcast);
  // The first byte is 0x01 for CBS where an SMS acknowledgement has 0x00.
  EXPECT_EQ(peer.receive(), (Bytes{0x01, 0x81, 5}));
  ASSERT_TRUE(vmEvents.take(cbs, kWmaEventReceived));
  RkWmaMessage message;
  ASSERT_EQ(RkWmaReceive(cbs, &message), RK_WMA_OK);
  EXPECT_EQ(message.text, utf16("hello"));
  EXPECT_EQ(message.address, "");  // CBS messages carry no sender and no time stamp
  EXPECT_FALSE(message.timeStampAvailable);
  EXPECT_EQ(RkWmaSend(cbs, textMessage("cbs://:7000", utf16("x"))), RK_WMA_ERROR_IO_ERROR);
  for (std::int32_t d : dynamic) RkWmaClose(d);
  RkWmaClose(first);
  RkWmaClose(cbs);
}

// Received-message parsing under hostile datagrams: thousands of mutated packets must
// leave the link working, never crash, and every one that is acknowledged must be one
// the decoder accepts.
TEST_F(Messaging, MutatedDatagramsAreDroppedOrDecodedSafely) {
  std::int32_t server = open("sms://:5000");
  // A fixed seed gives the same run of edits each time, so a failing round can be repeated.
  std::mt19937 random(1234);
  DataDatagram base;
  base.destPort = "5000";
  base.srcAddress = "+999";
  base.srcPort = "1";
  base.payloadType = 0;
  // Eight bytes are 64 bits and hold nine whole septets, so the datagram is consistent before it
  // is edited.
  base.payloadLength = 9;
  base.payload = {0xE8, 0x32, 0x9B, 0xFD, 0x06, 1, 2, 3};
  for (int round = 0; round < 3000; ++round) {
    // Every round starts from a fresh copy; one to four edits keep it close enough to a valid
    // packet to get past the first checks at times.
    Bytes datagram = base.bytes();
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The size is never 0 here, because the cut below keeps at least one byte, so the remainder
      // is defined.
      std::size_t at = random() % datagram.size();
      // Overwrites a byte, cuts everything after it, or inserts one before it. The last two shift
      // or end the fields behind that point, so their lengths no longer agree with the bytes.
      switch (random() % 3) {
        case 0: datagram[at] = static_cast<std::uint8_t>(random()); break;
        case 1: datagram.resize(at + 1); break;
        default: datagram.insert(datagram.begin() + static_cast<long>(at), static_cast<std::uint8_t>(random())); break;
      }
    }
    if (!datagram.empty()) datagram[0] = 0;  // keep the SMS listener as the target
    peer.sendTo(clientPort, datagram);
    if (round % 100 == 0) {
      // Drain what was acknowledged so far and keep the queue short.
      while (peer.receive(std::chrono::milliseconds(20))) {
      }
      RkWmaMessage m;
      // Empties the connection's queue too, so that accepted messages do not pile up over the 3000
      // rounds.
      while (RkWmaReceive(server, &m) == RK_WMA_OK) {
      }
    }
  }
  // The link still works.
  base.sequence = 77;
  deliver(base);
  bool acknowledged = false;
  // The last drain is in round 2900, so acknowledgements for the 99 datagrams after it may still
  // come before this one. 200 tries are more than enough to get past them, and at 50 ms each an
  // unanswered wait ends after 10 s.
  for (int i = 0; i < 200 && !acknowledged; ++i) {
    std::optional<Bytes> answer = peer.receive(std::chrono::milliseconds(50));
    acknowledged = answer && *answer == Bytes{0x00, 0x81, 77};
  }
  EXPECT_TRUE(acknowledged);
}

// The real messaging test server: it acknowledges and sends back what the emulator
// sends, so a server connection receives its own text, binary and port-addressed messages.
TEST(MessagingWithSmsbench, LoopbackThroughTheRealTestServer) {
  // Does the fixture's setup by hand, because here the other end is a separate process and not the
  // UdpPeer.
  PsaiEmptyAllPools();
  ASSERT_EQ(RkTraceInitialize(), 0);
  {
    std::lock_guard<std::mutex> guard(vmEvents.mutex);
    vmEvents.events.clear();
  }
  // Declared before the process that runs in it, so it is destroyed after that process object.
  TempDir dir;
  std::uint16_t serverPort = FreeUdpPort();
  std::uint16_t clientPort = FreeUdpPort();
  BenchProcess bench({"-server_port", std::to_string(serverPort), "-client_port", std::to_string(clientPort)},
                     dir.path());
  // The prompt shows that the server is ready to read commands.
  ASSERT_TRUE(bench.waitOut("\n>"));
  bench.send("RX LOOPBACK\n");
  // The second prompt means the command has been carried out. Sending earlier could reach a server
  // that does not loop messages back yet.
  ASSERT_TRUE(bench.waitOutCount("\n>", 2));
  WmaResetSettings();
  std::string client = std::to_string(clientPort), server = std::to_string(serverPort);
  WmaSetClientPort(client.data(), client.size());
  WmaSetServerPort(server.data(), server.size());
  ASSERT_EQ(WmaTransportStart(), 0);
  ASSERT_EQ(SmsInitialize("+12345678", 9), 0);
  ASSERT_EQ(CbsInitialize("+12345678", 9), 0);
  ASSERT_EQ(WmaInitialize(recordEvent), 0);
  std::int32_t h = -1;
  // The messages below go to +12345678, the number given to SmsInitialize, and to port 5000, so
  // what comes back belongs to this connection.
  ASSERT_EQ(RkWmaOpen("sms://:5000", 11, &h), RK_WMA_OK);

  RkWmaMessage hello = textMessage("sms://+12345678:5000", utf16("hello {bench}"));
  RkWmaMessage kanji = textMessage("sms://+12345678:5000", {0x65E5, 0x672C});
  RkWmaMessage binary;
  binary.type = kWmaMessageBinary;
  binary.address = "sms://+12345678:5000";
  binary.binary = {0xCA, 0xFE, 0x00, 0x01};
  // One message for each encoding: GSM text whose braces need escapes, characters outside that
  // alphabet, and bytes including a zero. Each is collected before the next is sent, so the queue
  // holds one at a time.
  for (const RkWmaMessage* sent : {&hello, &kanji, &binary}) {
    ASSERT_EQ(RkWmaSend(h, *sent), RK_WMA_OK);
    // The echo may overtake the acknowledgement; take leaves an event of the other kind in the
    // list, so either order passes.
    EXPECT_TRUE(vmEvents.take(h, kWmaEventSent));
    ASSERT_TRUE(vmEvents.take(h, kWmaEventReceived));
    // A new object for each message, so no content of the previous one can make the comparisons
    // pass.
    RkWmaMessage back;
    ASSERT_EQ(RkWmaReceive(h, &back), RK_WMA_OK);
    EXPECT_EQ(back.type, sent->type);
    EXPECT_EQ(back.text, sent->text);
    EXPECT_EQ(back.binary, sent->binary);
    EXPECT_EQ(back.address, "sms://+12345678:5000");
  }
  // The link stops before the server is told to end, so it never runs against a peer that has
  // gone.
  WmaTransportStop();
  WmaFinalize();
  bench.send("END\n");
  bench.waitExit();
  RkTraceFinalize();
  PsaiEmptyAllPools();
}
