// TCP client and server sockets against peers on loopback made with host sockets.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "net/socket/rk_socket.h"
#include "net_test_support.h"

using nettest::Event;

namespace {

// The Rk calls return this for a refused handle or argument, and an event carries it as the result
// when queued work fails later.
constexpr std::int32_t kError = -30000;

// A listening host socket whose one connection the test thread serves with `serve`.
class LoopbackPeer {
 public:
  // Binding and listening finish before the thread starts, so a client may connect as soon as the
  // constructor returns, even if accept has not run yet. The thread takes one connection and hands
  // it to `serve`, which must close it.
  template <typename Serve>
  explicit LoopbackPeer(Serve serve) {
    listener_ = nettest::boundHostSocket(SOCK_STREAM, &port_);
    listen(listener_, 4);
    thread_ = std::thread([this, serve] {
      int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      // Ten seconds bound a recv in `serve`. A test that never closes its client therefore still
      // lets the destructor's join return.
      timeval timeout{10, 0};
      setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      serve(connection);
    });
  }
  ~LoopbackPeer() {
    // Wakes the thread if it still waits in accept because no client came; without this the join
    // would hang. The descriptor is closed after the join, so its number cannot be reused while
    // the thread holds it.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Echoes until the client's end of stream, then closes.
void echo(int connection) {
  char buffer[4096];
  ssize_t n;
  while ((n = recv(connection, buffer, sizeof buffer, 0)) > 0) send(connection, buffer, static_cast<size_t>(n), 0);
  close(connection);
}

// Reads one chunk, then resets the connection.
void resetAfterFirstRead(int connection) {
  char buffer[64];
  recv(connection, buffer, sizeof buffer, 0);
  // Linger on with a zero timeout makes close send a reset instead of the normal end of stream.
  linger hard{1, 0};
  setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(connection);
}

class TcpSockets : public nettest::NetTest {
 protected:
  // The ASSERT lines stop a test before its body when one of the three initialisers fails, so no
  // test runs on half-built sockets.
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_EQ(SocketResourceInitialize(), 0);
    ASSERT_EQ(ServerSocketResourceInitialize(), 0);
    ASSERT_EQ(SocketTaskInitialize(), 0);
  }
  void TearDown() override {
    SocketTaskFinalize();
    NetTest::TearDown();
  }
  // Opens and connects a client to 127.0.0.1 at the port; its handle.
  std::int32_t connected(std::uint16_t port) {
    std::int32_t handle = RkSocketOpen("127.0.0.1", 9, port);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(RkSocketConnect(handle), 0);
    EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 1, 0, 0}));
    return handle;
  }
  // `expected` is the result in the close event (operation 5). It is kError for a slot that never
  // got a socket, while the RkSocketClose call itself still returns 0.
  void closeClient(std::int32_t handle, std::int32_t expected = 0) {
    ASSERT_EQ(RkSocketClose(handle), 0);
    EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 5, expected, 0}));
  }
};

}  // namespace

TEST_F(TcpSockets, EchoConnectWriteReadHalfCloseAndPeerClose) {
  LoopbackPeer peer(echo);
  std::int32_t handle = connected(peer.port());
  const char message[] = "hello, handset";
  ASSERT_EQ(RkSocketSend(handle, message, 14), 0);
  EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 2, 14, 0}));

  char buffer[64] = {};
  std::int32_t got = 0;
  // TCP may return the 14 bytes in pieces, for example 5 and then 9, so each receive continues at
  // `buffer + got`. The check that e.c is positive stops the loop from spinning on an end of
  // stream.
  while (got < 14) {
    ASSERT_EQ(RkSocketReceive(handle, buffer + got, sizeof buffer - got), 0);
    Event e = events().take("socket", handle);
    ASSERT_EQ(e.b, 3);
    ASSERT_GT(e.c, 0);
    got += e.c;
  }
  EXPECT_EQ(std::string(buffer, 14), message);

  char address[16];
  std::int32_t length = RkSocketGetAddress(handle, address, sizeof address);
  EXPECT_EQ(std::string(address, static_cast<std::size_t>(length > 0 ? length : 0)), "127.0.0.1");
  EXPECT_EQ(RkSocketGetPort(handle), peer.port());
  EXPECT_GT(RkSocketGetLocalPort(handle), 0);
  EXPECT_GT(RkSocketGetLocalAddress(handle, address, sizeof address), 6);
  EXPECT_EQ(RkSocketGetLocalAddress(handle, address, 6), kError);

  // Half-close: the peer sees the end of our output, finishes and closes its side.
  ASSERT_EQ(RkSocketShutdown(handle, 2), 0);
  EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 4, 0, 0}));
  // A receive result of 0 means end of stream: the echo loop saw our half-close, left its loop and
  // closed. A failure would carry kError instead.
  ASSERT_EQ(RkSocketReceive(handle, buffer, sizeof buffer), 0);
  EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 3, 0, 0}));
  closeClient(handle);
  EXPECT_EQ(RkSocketSend(handle, message, 1), kError);  // the slot is free again
}

TEST_F(TcpSockets, APeerThatResetsFailsTheReceive) {
  LoopbackPeer peer(resetAfterFirstRead);
  std::int32_t handle = connected(peer.port());
  // The peer resets only after reading something, so this byte sets off the reset. The connect
  // event has already been taken by then and cannot be disturbed by it.
  ASSERT_EQ(RkSocketSend(handle, "x", 1), 0);
  EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 2, 1, 0}));
  char buffer[16];
  ASSERT_EQ(RkSocketReceive(handle, buffer, sizeof buffer), 0);
  // A reset must be told apart from an orderly close, which would give 0 here.
  EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 3, kError, 0}));
  closeClient(handle);
}

TEST_F(TcpSockets, SlotsAndFailedConnects) {
  std::int32_t handles[3];
  // Handles are slot indexes and the lowest free slot is taken first, which is why the three opens
  // give 0, 1 and 2.
  for (std::int32_t& h : handles) h = RkSocketOpen("", 0, 1);
  EXPECT_EQ(handles[0], 0);
  EXPECT_EQ(handles[1], 1);
  EXPECT_EQ(handles[2], 2);
  EXPECT_EQ(RkSocketOpen("localhost", 9, 80), -1);  // a fourth
  // A host that does not resolve: the connect fails before a socket exists, and its
  // close reports the failure and still frees the slot.
  ASSERT_EQ(RkSocketConnect(handles[0]), 0);
  EXPECT_EQ(events().take("socket", 0), (Event{"socket", 0, 1, kError, 0}));
  closeClient(handles[0], kError);
  EXPECT_EQ(RkSocketOpen("localhost", 9, 80), 0);
  // A refused connection (nobody listens on the port).
  std::uint16_t port = 0;
  // Binding and then closing a host socket yields a port number that was free a moment ago, so a
  // connect to it is refused.
  int s = nettest::boundHostSocket(SOCK_STREAM, &port);
  close(s);
  std::int32_t refused = handles[1];
  RkSocketClose(refused);
  // The close event is taken here because the next open reuses handle 1, and a leftover event
  // would be mistaken for one of the new socket's.
  events().take("socket", refused);
  refused = RkSocketOpen("127.0.0.1", 9, port);
  ASSERT_EQ(RkSocketConnect(refused), 0);
  EXPECT_EQ(events().take("socket", refused), (Event{"socket", refused, 1, kError, 0}));
  // A refused connect did create a socket, so this close succeeds with 0, unlike the close after
  // the name that did not resolve.
  closeClient(refused);
  // Names longer than the 255-byte host field are refused, not cut.
  std::string longHost(256, 'a');
  // Slot 0 was reopened but never connected, so it has no socket and its close reports kError.
  // With slots 0 and 1 now free, the -1 below can come only from the 256-byte name, and the
  // 255-byte name gets slot 0.
  closeClient(0, kError);
  EXPECT_EQ(RkSocketOpen(longHost.data(), 256, 80), -1);
  EXPECT_EQ(RkSocketOpen(longHost.data(), 255, 80), 0);
  // Handles outside the table and free slots are refused.
  for (std::int32_t bad : {-1, 3, 1}) {
    EXPECT_EQ(RkSocketConnect(bad), kError) << bad;
    EXPECT_EQ(RkSocketClose(bad), kError) << bad;
    EXPECT_EQ(RkSocketReceive(bad, nullptr, 0), kError) << bad;
  }
}

TEST_F(TcpSockets, AReceiveBlockedOnOneSocketDoesNotHoldUpAnother) {
  LoopbackPeer silent([](int connection) {
    char buffer[16];
    recv(connection, buffer, sizeof buffer, 0);  // until the client goes
    close(connection);
  });
  LoopbackPeer talker(echo);
  std::int32_t a = connected(silent.port());
  std::int32_t b = connected(talker.port());
  char bufferA[16], bufferB[16];
  // This receive stays pending because the silent peer sends nothing, so the whole exchange on B
  // below runs while A waits.
  ASSERT_EQ(RkSocketReceive(a, bufferA, sizeof bufferA), 0);
  ASSERT_EQ(RkSocketSend(b, "ping", 4), 0);
  EXPECT_EQ(events().take("socket", b), (Event{"socket", b, 2, 4, 0}));
  ASSERT_EQ(RkSocketReceive(b, bufferB, sizeof bufferB), 0);
  Event e = events().take("socket", b);
  EXPECT_EQ(e.b, 3);
  EXPECT_GT(e.c, 0);
  // Closing A while its receive waits ends the receive with a failure, then the close.
  ASSERT_EQ(RkSocketClose(a), 0);
  // The ended receive and the close report independently, so their order is not fixed and the
  // check accepts both. The receive may end with 0 or with a negative result.
  Event first = events().take("socket", a);
  Event second = events().take("socket", a);
  EXPECT_TRUE((first.b == 3 && second == Event{"socket", a, 5, 0, 0}) ||
              (second.b == 3 && first == Event{"socket", a, 5, 0, 0}))
      << first << " " << second;
  EXPECT_LE((first.b == 3 ? first : second).c, 0);
  ASSERT_EQ(RkSocketShutdown(b, 3), 0);
  events().take("socket", b);
  // Both clients are closed before the peers leave scope; that ends the recv in each peer thread
  // and lets the destructors join without waiting for the timeout.
  closeClient(b);
}

TEST_F(TcpSockets, OptionsAsTheApplicationSetsThem) {
  EXPECT_EQ(RkSocketOptionFromJava(0), RK_SOCKET_OPTION_DELAY);
  EXPECT_EQ(RkSocketOptionFromJava(1), RK_SOCKET_OPTION_LINGER);
  EXPECT_EQ(RkSocketOptionFromJava(2), RK_SOCKET_OPTION_KEEPALIVE);
  EXPECT_EQ(RkSocketOptionFromJava(3), RK_SOCKET_OPTION_RCVBUF);
  EXPECT_EQ(RkSocketOptionFromJava(4), RK_SOCKET_OPTION_SNDBUF);
  // A number outside the table passes through unchanged, and the setter then refuses it further
  // down.
  EXPECT_EQ(RkSocketOptionFromJava(9), 9);

  LoopbackPeer peer(echo);
  std::int32_t h = connected(peer.port());
  // `got` is what the getter must return after `set`. They differ for a negative linger, where -5
  // reads back as 0, the value for linger off.
  struct Row {
    std::int32_t option, set, got;
  };
  // The rows run in order on one socket, so linger 7 followed by 0 also shows that it can be
  // switched off. Linux itself reports twice the buffer size that was set, yet 4096 and 8192 must
  // read back unchanged.
  const Row rows[] = {
      {RK_SOCKET_OPTION_DELAY, 0, 0},      {RK_SOCKET_OPTION_DELAY, 1, 1},      {RK_SOCKET_OPTION_KEEPALIVE, 1, 1},
      {RK_SOCKET_OPTION_KEEPALIVE, 0, 0},  {RK_SOCKET_OPTION_LINGER, 7, 7},     {RK_SOCKET_OPTION_LINGER, 0, 0},
      {RK_SOCKET_OPTION_LINGER, -5, 0},    {RK_SOCKET_OPTION_RCVBUF, 4096, 4096}, {RK_SOCKET_OPTION_SNDBUF, 8192, 8192},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RkSocketSetOption(h, row.option, row.set), 0) << row.option << " " << row.set;
    EXPECT_EQ(RkSocketGetOption(h, row.option), row.got) << row.option << " " << row.set;
  }
  EXPECT_EQ(RkSocketSetOption(h, 9, 1), kError);
  // The application's number 0 is not a valid option here; it has to go through
  // RkSocketOptionFromJava first.
  EXPECT_EQ(RkSocketGetOption(h, 0), kError);
  closeClient(h);
}

TEST(DottedAddress, TextAndBufferRule) {
  struct Row {
    std::uint32_t address;
    const char* text;
  };
  // The address is a number with the first part in its top byte: 0xC0A864C8 splits into C0, A8, 64
  // and C8, which are 192, 168, 100 and 200.
  const Row rows[] = {{0x7F000001, "127.0.0.1"},
                      {0xC0A864C8, "192.168.100.200"},
                      {0, "0.0.0.0"},
                      {0x0A00FF09, "10.0.255.9"}};
  for (const Row& row : rows) {
    char buffer[16];
    std::int32_t n = RkFormatDottedAddress(row.address, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), row.text);
    std::int32_t exact = static_cast<std::int32_t>(std::strlen(row.text));
    EXPECT_EQ(RkFormatDottedAddress(row.address, buffer, exact), exact);
    EXPECT_EQ(RkFormatDottedAddress(row.address, buffer, exact - 1), kError);
  }
}

TEST_F(TcpSockets, ServerSocketAcceptsATestClientIntoAClientSlot) {
  // Port 0 lets the system choose, so the real port is read back after the listen event and used
  // for the connect.
  std::int32_t server = RkServerSocketOpen(0);
  ASSERT_GE(server, 0);
  ASSERT_EQ(RkServerSocketListen(server), 0);
  EXPECT_EQ(events().take("server", server), (Event{"server", server, 1001, 0, 0}));
  std::int32_t port = RkServerSocketGetLocalPort(server);
  ASSERT_GT(port, 0);
  char address[16];
  EXPECT_GT(RkServerSocketGetLocalAddress(server, address, sizeof address), 6);
  ASSERT_EQ(RkServerSocketAccept(server), 0);

  // Despite its name this value is used: it receives the port the client is bound to, which the
  // accepted handle must report as its peer's port.
  std::uint16_t unused = 0;
  int client = nettest::boundHostSocket(SOCK_STREAM, &unused);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  // An accept event has the server handle first, then the result, then the new client handle. From
  // there on the connection is used through the RkSocket calls like one opened by a client.
  Event accepted = events().take("accept", server);
  ASSERT_EQ(accepted.b, 0) << accepted;
  std::int32_t handle = accepted.c;
  ASSERT_GE(handle, 0);
  EXPECT_EQ(RkSocketGetPort(handle), unused);

  send(client, "abc", 3, 0);
  char buffer[8] = {};
  ASSERT_EQ(RkSocketReceive(handle, buffer, sizeof buffer), 0);
  EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 3, 3, 0}));
  EXPECT_EQ(std::string(buffer, 3), "abc");
  ASSERT_EQ(RkSocketSend(handle, "xyz", 3), 0);
  EXPECT_EQ(events().take("socket", handle), (Event{"socket", handle, 2, 3, 0}));
  ASSERT_EQ(recv(client, buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(std::string(buffer, 3), "xyz");
  close(client);
  closeClient(handle);

  // Closing the server while an accept waits ends the accept with a failure.
  ASSERT_EQ(RkServerSocketAccept(server), 0);
  ASSERT_EQ(RkServerSocketClose(server), 0);
  EXPECT_EQ(events().take("server", server), (Event{"server", server, 1002, 0, 0}));
  // The failed accept carries -1 in place of a client handle, so there is nothing to close for it.
  EXPECT_EQ(events().take("accept", server), (Event{"accept", server, kError, -1, 0}));
  EXPECT_EQ(RkServerSocketAccept(server), kError);
}

TEST_F(TcpSockets, ServerSlotsAndAListenThatFails) {
  EXPECT_EQ(RkServerSocketGetMaxSessions(), 7);
  EXPECT_EQ(RkSocketGetMaxSessions(), 3);
  std::int32_t handles[7];
  for (std::int32_t& h : handles) ASSERT_GE(h = RkServerSocketOpen(0), 0);
  EXPECT_EQ(RkServerSocketOpen(0), -1);
  // A port that another socket holds: the listen event reports the failure.
  std::uint16_t taken = 0;
  int holder = nettest::boundHostSocket(SOCK_STREAM, &taken);
  listen(holder, 1);
  // Frees one slot in the full table, so the open for the taken port gets that same slot and the
  // closing loop over `handles` covers it too.
  ASSERT_EQ(RkServerSocketClose(handles[6]), 0);
  events().take("server", handles[6]);
  std::int32_t busy = RkServerSocketOpen(taken);
  // The call returns 0 although the port is taken, since the failure appears only in the event.
  ASSERT_EQ(RkServerSocketListen(busy), 0);
  EXPECT_EQ(events().take("server", busy), (Event{"server", busy, 1001, kError, 0}));
  close(holder);
  for (std::int32_t h : handles) RkServerSocketClose(h);
  for (int i = 0; i < 7; ++i) events().take("server", nettest::EventRecorder::kAny);
  // The seven slots are 0 to 6, so 7 is the first handle past the end.
  EXPECT_EQ(RkServerSocketGetLocalPort(7), kError);
  EXPECT_EQ(RkServerSocketListen(-1), kError);
}
