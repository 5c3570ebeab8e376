// Socket and datagram push: registrations that listen before an application runs,
// their pending data, and the application's shared connection.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/socket/push_support.h"
#include "net/socket/rk_socket.h"
#include "net/socket/rk_udp.h"
#include "net_test_support.h"

using nettest::Event;

namespace {


// Returns a connected descriptor that the caller must close, or -1 with nothing left open. The
// tests also use the -1 as proof that a port has no listener any more.
int connectTo(std::int32_t port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// A port nothing listens on now (the host's choice, given back at once).
std::int32_t freePort(int type) {
  // Binding to port 0 makes the host pick a free port, which getsockname then reads back. The type
  // matters because TCP and UDP ports are separate sets.
  int s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
  getsockname(s, reinterpret_cast<sockaddr*>(&at), &length);
  close(s);
  return ntohs(at.sin_port);
}

// The local addresses (as /proc/net shows them, "0100007F" for 127.0.0.1, "00000000" for
// any) bound to a port.
std::vector<std::string> boundAddresses(const char* table, std::int32_t port) {
  // The first line of the table holds the column titles, so it is read and dropped before the
  // loop.
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> found;
  char wanted[8];
  // The table writes ports as four upper-case hex digits, so port 5000 is looked for as ":1388".
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    // The second column reads like "0100007F:1388". Its last five characters are compared with the
    // wanted port, and what stands before them is kept as the address. The size check keeps substr
    // from starting before the string.
    if (local.size() > 5 && local.substr(local.size() - 5) == wanted) found.push_back(local.substr(0, local.size() - 5));
  }
  return found;
}

class Push : public nettest::NetTest {
 protected:
  // The base SetUp empties the pools, so it must come before the resources are made. When one of
  // these assertions fails, the test body is left out but TearDown still runs.
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_EQ(SocketResourceInitialize(), 0);
    ASSERT_EQ(ServerSocketResourceInitialize(), 0);
    ASSERT_EQ(SocketTaskInitialize(), 0);
    ASSERT_EQ(ServerSocketPushInitialize(), 0);
    ASSERT_EQ(UDPResourceInitialize(), 0);
  }
  // The resources go first, while the notifications and the trace are still installed. The base
  // TearDown then removes those and empties the pools.
  void TearDown() override {
    ServerSocketPushFinalize();
    SocketTaskFinalize();
    UDPResourceFinalize();
    NetTest::TearDown();
  }
};

}  // namespace

TEST(PushSupport, ConnectionStringsAndFilters) {
  struct Row {
    const char* connection;
    std::int32_t port;
  };
  // A missing port counts as 0, while -1 marks a string that is refused: a host name, a port above
  // 65535, a character that is no digit, or no "://:" before the port.
  const Row rows[] = {{"socket://", 0},        {"socket://:", 0},       {"socket://:5000", 5000},
                      {"datagram://:65535", 65535}, {"socket://:70000", -1}, {"socket://host:5000", -1},
                      {"socket://:50a0", -1},  {"", -1},                {"socket:5000", -1}};
  for (const Row& row : rows) {
    EXPECT_EQ(PushConnectionPort(row.connection, static_cast<std::int32_t>(std::strlen(row.connection))), row.port)
        << row.connection;
  }
  // Both wildcards are accepted among digits and dots. The refused filters are an empty one, one
  // of sixteen characters although all are digits, and one with a letter.
  EXPECT_TRUE(PushFilterValid("*", 1));
  EXPECT_TRUE(PushFilterValid("192.168.?.*", 11));
  EXPECT_FALSE(PushFilterValid("", 0));
  EXPECT_FALSE(PushFilterValid("1234567890123456", 16));
  EXPECT_FALSE(PushFilterValid("12a", 3));
}

TEST_F(Push, SocketPushKeepsOneConnectionPendingForTheApplication) {
  // The two results tell the faults apart: -1 for the connection string, -2 for the filter.
  EXPECT_EQ(SocketPushStartListening("socket://host:1", 15, "*", 1), -1);
  EXPECT_EQ(SocketPushStartListening("socket://:0", 11, "abc", 3), -2);
  ASSERT_EQ(SocketPushStartListening("socket://:0", 11, "*", 1), 0);
  // The application opens the same port and shares the listener: listen is at once.
  std::int32_t h = RkServerSocketOpen(0);
  ASSERT_GE(h, 0);
  ASSERT_EQ(RkServerSocketListen(h), 0);
  EXPECT_EQ(events().take("server", h), (Event{"server", h, 1001, 0, 0}));
  std::int32_t port = RkServerSocketGetLocalPort(h);
  ASSERT_GT(port, 0);
  EXPECT_FALSE(SocketPushHasPendingData("socket://:0", 11));

  // The client connects before any accept is asked for, so the connection has to be held as
  // pending data of the registration.
  int client = connectTo(port);
  ASSERT_GE(client, 0);
  EXPECT_TRUE(eventually([] { return SocketPushHasPendingData("socket://:0", 11); }));
  ASSERT_EQ(RkServerSocketAccept(h), 0);
  Event accepted = events().take("accept", h);
  // An accept event carries the result in b and the handle of the new connection in c.
  ASSERT_EQ(accepted.b, 0) << accepted;
  send(client, "abc", 3, 0);
  char buffer[8];
  ASSERT_EQ(RkSocketReceive(accepted.c, buffer, sizeof buffer), 0);
  // The receive asked for up to 8 bytes and completes with the 3 that came.
  EXPECT_EQ(events().take("socket", accepted.c), (Event{"socket", accepted.c, 3, 3, 0}));
  RkSocketClose(accepted.c);
  events().take("socket", accepted.c);
  close(client);

  // Closing the application's side while its accept waits ends the accept without an
  // event; the listener stays for push.
  ASSERT_EQ(RkServerSocketAccept(h), 0);
  ASSERT_EQ(RkServerSocketClose(h), 0);
  EXPECT_EQ(events().take("server", h), (Event{"server", h, 1002, 0, 0}));
  EXPECT_FALSE(events().arrivesWithin("accept", h, std::chrono::milliseconds(700)));
  client = connectTo(port);
  ASSERT_GE(client, 0);
  // The application's handle is closed by now, so only the registration can have taken this
  // connection.
  EXPECT_TRUE(eventually([] { return SocketPushHasPendingData("socket://:0", 11); }));
  EXPECT_EQ(SocketPushDiscardPendingData("socket://:0", 11), 0);
  EXPECT_FALSE(SocketPushHasPendingData("socket://:0", 11));
  // No registration has port 1, so there is nothing to discard from and the call gives -1.
  EXPECT_EQ(SocketPushDiscardPendingData("socket://:1", 11), -1);
  close(client);

  EXPECT_EQ(SocketPushStopListening("socket://:0", 11), 0);
  // The listener may go a little after the stop returns, so the connect is tried again until it is
  // refused. Each connection that still succeeds is closed at once.
  EXPECT_TRUE(eventually([port] {
    int s = connectTo(port);
    if (s >= 0) close(s);
    return s < 0;
  }));
}

// A registered port listens on every interface, as the application's own server
// connections do, and again when restored at power-on.
TEST_F(Push, ListenersOfRegisteredPortsListenOnEveryInterface) {
  // One row for each protocol, with the kernel table that lists its sockets and the push calls to
  // run, so both go through the same steps.
  struct Case {
    const char* scheme;
    int type;
    const char* table;
    std::int32_t (*start)(const char*, std::int32_t, const char*, std::int32_t);
    std::int32_t (*stop)(const char*, std::int32_t);
  } cases[] = {{"socket", SOCK_STREAM, "/proc/net/tcp", SocketPushStartListening, SocketPushStopListening},
               {"datagram", SOCK_DGRAM, "/proc/net/udp", UDPPushStartListening, UDPPushStopListening}};
  for (const Case& c : cases) {
    // A definite port is needed here, since the table is searched by its number.
    std::int32_t port = freePort(c.type);
    std::string connection = std::string(c.scheme) + "://:" + std::to_string(port);
    auto length = static_cast<std::int32_t>(connection.size());
    ASSERT_EQ(c.start(connection.data(), length, "*", 1), 0) << connection;
    // The whole list is compared: a listener on loopback only would show "0100007F", and a second
    // socket on the port would add an entry.
    EXPECT_EQ(boundAddresses(c.table, port), std::vector<std::string>{"00000000"}) << connection;
    EXPECT_EQ(c.stop(connection.data(), length), 0);
  }
}

// Every registration takes a server slot of its own (here all on ports the host picks).
TEST_F(Push, AnEighthSocketRegistrationFails) {
  // The same string is registered seven times, and each time counts as a new registration instead
  // of a duplicate.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(SocketPushStartListening("socket://:0", 11, "*", 1), 0) << i;
  EXPECT_EQ(SocketPushStartListening("socket://:0", 11, "*", 1), -4);
  // The application's server connections draw on the same slots, so its open fails too.
  EXPECT_EQ(RkServerSocketOpen(-1), -1);
  // Each stop ends one of the equal registrations, so seven are needed to free all the slots.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(SocketPushStopListening("socket://:0", 11), 0);
  // A slot may come free only after its stop has returned, hence the retries. The registration
  // that succeeds is left for TearDown.
  EXPECT_TRUE(eventually([] { return SocketPushStartListening("socket://:0", 11, "*", 1) == 0; }));
}

TEST_F(Push, DatagramPushSharesItsSlotWithTheApplication) {
  // As with sockets, a bad connection string gives -1 and a bad filter -2.
  EXPECT_EQ(UDPPushStartListening("datagram://:x", 13, "*", 1), -1);
  EXPECT_EQ(UDPPushStartListening("datagram://:0", 13, "", 0), -2);
  ASSERT_EQ(UDPPushStartListening("datagram://:0", 13, "*", 1), 0);
  std::int32_t h = RkUdpOpen(nullptr, 0, -1);  // shares the registration on port 0
  ASSERT_GE(h, 0);
  std::int32_t port = RkUdpGetLocalPort(h);
  ASSERT_GT(port, 0);
  EXPECT_FALSE(UDPPushHasPendingData("datagram://:0", 13));
  int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  sendto(peer, "wake", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  EXPECT_TRUE(eventually([] { return UDPPushHasPendingData("datagram://:0", 13); }));
  EXPECT_EQ(UDPPushDiscardPendingData("datagram://:0", 13), 0);
  EXPECT_FALSE(UDPPushHasPendingData("datagram://:0", 13));
  // The only datagram is already gone, so a second discard finds nothing and gives -100.
  EXPECT_EQ(UDPPushDiscardPendingData("datagram://:0", 13), -100);
  // The application's close drops its reference; the registration stays bound.
  ASSERT_EQ(RkUdpClose(h), 0);
  EXPECT_EQ(events().take("udp", h), (Event{"udp", h, 2, 0, 0}));
  // The handle is closed, so this datagram can only arrive through the socket that the
  // registration still holds.
  sendto(peer, "again", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  EXPECT_TRUE(eventually([] { return UDPPushHasPendingData("datagram://:0", 13); }));
  // Stopping works with a datagram still pending. The second stop finds no registration and gives
  // -100.
  EXPECT_EQ(UDPPushStopListening("datagram://:0", 13), 0);
  EXPECT_EQ(UDPPushStopListening("datagram://:0", 13), -100);
  close(peer);
}
