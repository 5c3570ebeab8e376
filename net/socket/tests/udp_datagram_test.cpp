// UDP datagrams against an echo peer on loopback made with a host socket.
#include <string>
#include <thread>
#include <vector>

#include "net/socket/rk_udp.h"
#include "net_test_support.h"

using nettest::Event;

namespace {

// Returned for refused calls and carried in an event when queued work fails.
constexpr std::int32_t kError = -30000;

class UdpDatagrams : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_EQ(UDPResourceInitialize(), 0);
  }
  void TearDown() override {
    UDPResourceFinalize();
    NetTest::TearDown();
  }
  // A null host and port -1 ask for a local endpoint on a port the system picks. Connecting a UDP
  // handle contacts no peer; it records the local address and reports as operation 0.
  std::int32_t openConnected() {
    std::int32_t handle = RkUdpOpen(nullptr, 0, -1);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(RkUdpConnect(handle), 0);
    EXPECT_EQ(events().take("udp", handle), (Event{"udp", handle, 0, 0, 0}));
    return handle;
  }
  // The close is queued as well, so its outcome is read from the event, as operation 2. Operation
  // 1 is a send.
  void closeHandle(std::int32_t handle) {
    ASSERT_EQ(RkUdpClose(handle), 0);
    EXPECT_EQ(events().take("udp", handle), (Event{"udp", handle, 2, 0, 0}));
  }
};

// Answers every datagram with the same bytes.
class EchoPeer {
 public:
  EchoPeer() {
    socket_ = nettest::boundHostSocket(SOCK_DGRAM, &port_);
    thread_ = std::thread([this] {
      // The buffer is larger than the biggest UDP payload over IPv4, 65507 bytes, so the peer
      // never cuts what it echoes.
      std::vector<char> buffer(70000);
      for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        ssize_t n = recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        // A datagram of exactly the four bytes "quit" ends the thread, so a test must not send
        // that text as its data.
        if (n < 0 || (n == 4 && std::string(buffer.data(), 4) == "quit")) return;
        received_ += static_cast<int>(n);
        sendto(socket_, buffer.data(), static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), size);
      }
    });
  }
  ~EchoPeer() {
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    self.sin_port = htons(port_);
    // The recvfrom in the thread has no timeout, so the peer wakes it by sending the stop text
    // from its socket to its own port. The socket is closed only after the join, when the thread
    // no longer uses it.
    sendto(socket_, "quit", 4, 0, reinterpret_cast<sockaddr*>(&self), sizeof self);
    thread_.join();
    close(socket_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> received_{0};
  std::thread thread_;
};

}  // namespace

// Sizes up to the largest datagram (the nominal and maximum length) travel whole.
TEST_F(UdpDatagrams, EchoUpToTheMaximumLength) {
  EchoPeer peer;
  std::int32_t handle = openConnected();
  std::int32_t maximum = RkUdpGetMaximumLength(handle);
  EXPECT_EQ(RkUdpGetNominalLength(handle), maximum);
  EXPECT_GT(maximum, 0);
  EXPECT_LE(maximum, kRkUdpMaxDatagram);
  EXPECT_GT(RkUdpGetLocalPort(handle), 0);
  char local[16];
  EXPECT_GT(RkUdpGetLocalAddress(handle, local, sizeof local), 6);

  // The sizes run from a single byte to the limit the handle itself reports, which may depend on
  // the host's send buffer.
  for (std::int32_t size : {1, 512, 8192, maximum}) {
    SCOPED_TRACE(size);
    // `in` has 16 spare bytes, so a datagram that came back too long would show in the count
    // instead of being cut to the expected size.
    std::vector<unsigned char> out(static_cast<std::size_t>(size)), in(static_cast<std::size_t>(size) + 16);
    // The pattern wraps at 256 and depends on the size: size 1 gives the byte 1, and size 512
    // gives 0, 7, 14 and so on.
    for (std::int32_t i = 0; i < size; ++i) out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 7 + size);
    char address[64] = {};
    // The receive is queued before the send, so it is there for the echo. The calls keep pointers,
    // not copies: the buffers must live until both events have been taken.
    ASSERT_EQ(RkUdpReceiveFrom(handle, in.data(), static_cast<std::int32_t>(in.size()), address, sizeof address), 0);
    ASSERT_EQ(RkUdpSendTo(handle, out.data(), size, "127.0.0.1", 9, peer.port()), 0);
    EXPECT_EQ(events().take("udp", handle), (Event{"udp", handle, 1, 0, 0}));
    // The receive event holds the byte count, the length of the sender's text and the sender's
    // port, in that order.
    Event received = events().take("receive", handle);
    ASSERT_EQ(received.b, size) << received;
    EXPECT_EQ(received.d, peer.port());
    EXPECT_EQ(std::string(address, static_cast<std::size_t>(received.c)), "localhost");
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
  }
  closeHandle(handle);
}

TEST_F(UdpDatagrams, ShortBuffersCutTheDatagramAndTheSenderName) {
  EchoPeer peer;
  std::int32_t handle = openConnected();
  char data[4];
  // "localhost" needs 10 bytes with its terminator: 9 bytes get the dotted address.
  char address[9];
  ASSERT_EQ(RkUdpReceiveFrom(handle, data, sizeof data, address, sizeof address), 0);
  ASSERT_EQ(RkUdpSendTo(handle, "0123456789", 10, "localhost", 9, peer.port()), 0);
  events().take("udp", handle);
  // Ten bytes were echoed into a 4-byte buffer, so the count is 4 and the other six are lost. The
  // 9 is the length of the dotted text, which has no terminator.
  EXPECT_EQ(events().take("receive", handle), (Event{"receive", handle, 4, 9, peer.port()}));
  EXPECT_EQ(std::string(data, 4), "0123");
  EXPECT_EQ(std::string(address, 9), "127.0.0.1");
  // With 5 bytes the dotted text is cut too.
  char tiny[5];
  ASSERT_EQ(RkUdpReceiveFrom(handle, data, sizeof data, tiny, sizeof tiny), 0);
  ASSERT_EQ(RkUdpSendTo(handle, "ab", 2, "127.0.0.1", 9, peer.port()), 0);
  events().take("udp", handle);
  // The count of 2 also shows that the bytes cut from the previous datagram do not turn up in this
  // receive.
  EXPECT_EQ(events().take("receive", handle), (Event{"receive", handle, 2, 5, peer.port()}));
  EXPECT_EQ(std::string(tiny, 5), "127.0");
  closeHandle(handle);
}

TEST_F(UdpDatagrams, ArgumentChecksSlotsAndQueries) {
  char data[4], address[16];
  // No slot is open yet, but the arguments are checked before the handle. The trace text below
  // confirms which check refused the calls, since a bad handle gives the same result.
  EXPECT_EQ(RkUdpReceiveFrom(0, nullptr, 4, address, 16), kError);
  EXPECT_EQ(RkUdpReceiveFrom(0, data, 0, address, 16), kError);
  EXPECT_EQ(RkUdpSendTo(0, data, 1, "", 0, 1), kError);
  EXPECT_EQ(RkUdpSendTo(0, nullptr, 1, "a", 1, 1), kError);
  EXPECT_EQ(RkUdpQueryHostname("", 0), kError);
  EXPECT_EQ(RkUdpOpen("x", 0, 1), -1);
  std::string text = trace.text();
  EXPECT_NE(text.find("[RkUdpReceiveFrom] ERROR: Invalid parameter\n"), std::string::npos);
  EXPECT_NE(text.find("[RkUdpSendTo] ERROR: Invalid parameter\n"), std::string::npos);
  EXPECT_NE(text.find("[RkUdpQueryHostname] ERROR: Invalid parameter\n"), std::string::npos);

  std::vector<std::int32_t> handles;
  for (int i = 0; i < kRkUdpSlots; ++i) handles.push_back(RkUdpOpen(nullptr, 0, -1));
  EXPECT_EQ(handles, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  trace.clear();
  // All six slots are taken, so a seventh open fails and the trace holds just that one message.
  EXPECT_EQ(RkUdpOpen(nullptr, 0, -1), -1);
  EXPECT_EQ(trace.text(), "[RkUdpOpen] ERROR: insufficient resource.\n");
  for (std::int32_t h : handles) closeHandle(h);
  EXPECT_EQ(RkUdpGetLocalPort(0), kError);
  ASSERT_EQ(RkUdpClose(0), 0);  // queued, and reported as a failure
  EXPECT_EQ(events().take("udp", 0), (Event{"udp", 0, 2, kError, 0}));

  ASSERT_EQ(RkUdpQueryHostname("localhost", 9), 0);
  // A query belongs to no slot: its event uses handle 0, followed by 1 for a resolved name or 0
  // for an unresolved one.
  EXPECT_EQ(events().take("query", 0), (Event{"query", 0, 1, 0, 0}));
  ASSERT_EQ(RkUdpQueryHostname("", 1), 0);  // a name that cannot resolve
  EXPECT_EQ(events().take("query", 0), (Event{"query", 0, 0, 0, 0}));
}

TEST_F(UdpDatagrams, CloseDuringABlockingReceiveEndsIt) {
  std::int32_t handle = openConnected();
  char data[4], address[16];
  ASSERT_EQ(RkUdpReceiveFrom(handle, data, sizeof data, address, sizeof address), 0);
  // Nothing arriving for 50 ms shows that the receive is really waiting when the close is issued.
  EXPECT_FALSE(events().arrivesWithin("receive", handle, std::chrono::milliseconds(50)));
  closeHandle(handle);
  Event received = events().take("receive", handle);
  EXPECT_EQ(received.kind, "receive");
  // The woken receive may report a failure or zero bytes, and both count as ended. The two kinds
  // of event are taken separately, so it does not matter which arrives first.
  EXPECT_TRUE(received.b == kError || received.b == 0) << received;
}
