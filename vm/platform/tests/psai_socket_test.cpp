/*
 * Runs the PSAI socket calls against the host's real network stack, over loopback. Addresses and
 * ports are passed as plain numbers, and failures come back as -1. Both ends of each exchange live
 * in one thread, so every blocking call is placed where its data or connection is already on the
 * way. Ports are chosen by the host, which keeps the tests from colliding with other programs.
 */
#include "psai_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// Binds to a free loopback port and reports it.
PsaiSocketAddress bindLoopback(std::int32_t s) {
  // Port 0 lets the host pick a free port; the local name query below then tells which one it was.
  PsaiSocketAddress any{kLoopback, 0};
  EXPECT_EQ(PsaiSocketBind(s, &any, 8), 0);
  PsaiSocketAddress local{};
  std::int32_t length = 0;
  EXPECT_EQ(PsaiSocketGetLocalName(s, &local, &length), 0);
  EXPECT_EQ(length, 8);
  // Only the port is taken from the query, because the local name may carry the machine's own
  // address instead of loopback.
  return {kLoopback, local.port};
}

std::int32_t tcpSocket() { return PsaiSocketOpen(AF_INET, SOCK_STREAM, 0); }

}  // namespace

TEST(PsaiSockets, TcpExchangeOnLoopback) {
  std::int32_t server = tcpSocket();
  ASSERT_GE(server, 0);
  PsaiSocketAddress address = bindLoopback(server);
  ASSERT_NE(address.port, 0);
  ASSERT_EQ(PsaiSocketListen(server, 1), 0);

  std::int32_t client = tcpSocket();
  // Connecting before the accept does not block: the kernel completes the handshake for a
  // listening socket and queues the connection.
  ASSERT_EQ(PsaiSocketConnect(client, &address, 8), 0);
  PsaiSocketAddress peer{};
  std::int32_t length = 8;
  std::int32_t accepted = PsaiSocketAccept(server, &peer, &length);
  ASSERT_GE(accepted, 0);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(peer.address, kLoopback);

  EXPECT_EQ(PsaiSocketSend(client, "ping", 4), 4);
  EXPECT_TRUE(eventually([&] { return PsaiSocketAvailable(accepted) == 4; }));
  char buffer[16] = {};
  // The buffer is zeroed and longer than the message, so the four bytes are followed by a
  // terminator for the string comparison.
  EXPECT_EQ(PsaiSocketRecv(accepted, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "ping");
  EXPECT_EQ(PsaiSocketSend(accepted, "pong", 4), 4);
  EXPECT_EQ(PsaiSocketRecv(client, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "pong");

  EXPECT_EQ(PsaiSocketShutdown(client, 3), -1);
  // Shuts only the client's sending side, so the server reads 0, the end of the stream, while the
  // client's descriptor is still open.
  EXPECT_EQ(PsaiSocketShutdown(client, 1), 0);
  EXPECT_EQ(PsaiSocketRecv(accepted, buffer, sizeof buffer), 0);
  PsaiSocketClose(client);
  // Writing to a closed peer fails instead of raising SIGPIPE.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::int32_t sent = 0;
  // The first send may still succeed, since the kernel learns that the peer is gone only from its
  // answer. Repeating it up to 20 times gives that answer time to arrive.
  for (int i = 0; i < 20 && sent >= 0; ++i) sent = PsaiSocketSend(accepted, "x", 1);
  EXPECT_EQ(sent, -1);
  PsaiSocketClose(accepted);
  PsaiSocketClose(server);
}

TEST(PsaiSockets, UdpExchangeAndTruncatedDatagram) {
  std::int32_t receiver = PsaiSocketOpen(AF_INET, SOCK_DGRAM, 0);
  std::int32_t sender = PsaiSocketOpen(AF_INET, SOCK_DGRAM, 0);
  PsaiSocketAddress to = bindLoopback(receiver);
  PsaiSocketAddress from = bindLoopback(sender);
  ASSERT_NE(to.port, 0);  // a datagram to port 0 would leave recvfrom waiting for ever
  ASSERT_NE(from.port, 0);
  EXPECT_EQ(PsaiSocketSendto(sender, "0123456789", 10, 0, &to, 8), 10);
  EXPECT_EQ(PsaiSocketSendto(sender, "abc", 3, 0, nullptr, 8), -1);

  char buffer[4];
  PsaiSocketAddress who{};
  std::int32_t length = 0;
  // Four of the ten bytes fit. The call reports those four, and the rest of the datagram is
  // dropped, not kept for the next read.
  EXPECT_EQ(PsaiSocketRecvfrom(receiver, buffer, 4, 0, &who, &length), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(who.address, from.address);
  EXPECT_EQ(who.port, from.port);
  EXPECT_EQ(length, 8);

  EXPECT_EQ(PsaiSocketSendto(receiver, "ok", 2, 0, &from, 8), 2);
  char reply[8];
  // A caller that does not want the sender's address may pass null for both the address and its
  // length.
  EXPECT_EQ(PsaiSocketRecvfrom(sender, reply, sizeof reply, 0, nullptr, nullptr), 2);
  PsaiSocketClose(receiver);
  PsaiSocketClose(sender);
}

TEST(PsaiSockets, OptionsOneToFive) {
  std::int32_t s = tcpSocket();
  // The rows run in order on one socket, and the accepted ones leave the values that are read back
  // below: keepalive 1, nodelay 1 and linger {1, 65535}. A row placed later that succeeds with
  // another value would break those checks. Linger takes two words (8 bytes) and the others one (4
  // bytes); a wrong length is refused.
  struct SetRow {
    std::int32_t option;
    std::int32_t words[2];
    std::int32_t length;
    PsaiResult result;
  } sets[] = {
      {PSAI_SOCKOPT_SNDBUF, {8192, 0}, 4, 0},  {PSAI_SOCKOPT_SNDBUF, {8192, 0}, 8, -1},
      {PSAI_SOCKOPT_RCVBUF, {8192, 0}, 4, 0},  {PSAI_SOCKOPT_KEEPALIVE, {1, 0}, 4, 0},
      {PSAI_SOCKOPT_KEEPALIVE, {2, 0}, 4, -1}, {PSAI_SOCKOPT_NODELAY, {1, 0}, 4, 0},
      {PSAI_SOCKOPT_NODELAY, {1, 0}, 2, -1},   {PSAI_SOCKOPT_LINGER, {1, 70000}, 8, -1},
      {PSAI_SOCKOPT_LINGER, {1, -1}, 8, -1},   {PSAI_SOCKOPT_LINGER, {1, 65535}, 8, 0},
      {PSAI_SOCKOPT_LINGER, {1, 5}, 4, -1},    {6, {1, 0}, 4, -1},
      {0, {1, 0}, 4, -1},
  };
  for (const SetRow& row : sets) {
    EXPECT_EQ(PsaiSocketSetOption(s, row.option, row.words, row.length), row.result)
        << row.option << " " << row.words[0] << " " << row.words[1] << " " << row.length;
  }
  EXPECT_EQ(PsaiSocketSetOption(s, PSAI_SOCKOPT_KEEPALIVE, nullptr, 4), -1);

  std::int32_t value[2] = {};
  std::int32_t length = 4;
  ASSERT_EQ(PsaiSocketGetOption(s, PSAI_SOCKOPT_SNDBUF, value, &length), 0);
  EXPECT_GE(value[0], 8192);  // the host doubles what it was given
  // A length of 0 on entry is accepted, and the call sets it to the size it wrote.
  length = 0;
  ASSERT_EQ(PsaiSocketGetOption(s, PSAI_SOCKOPT_KEEPALIVE, value, &length), 0);
  EXPECT_EQ(value[0], 1);
  EXPECT_EQ(length, 4);
  ASSERT_EQ(PsaiSocketGetOption(s, PSAI_SOCKOPT_NODELAY, value, &length), 0);
  EXPECT_EQ(value[0], 1);
  ASSERT_EQ(PsaiSocketGetOption(s, PSAI_SOCKOPT_LINGER, value, &length), 0);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(value[0], 1);
  EXPECT_EQ(value[1], 65535);

  // The seconds are checked against the limit of 65535 only while linger is switched on: 70000 was
  // refused above with {1, 70000} but passes here.
  std::int32_t off[2] = {0, 70000};
  EXPECT_EQ(PsaiSocketSetOption(s, PSAI_SOCKOPT_LINGER, off, 8), 0);
  ASSERT_EQ(PsaiSocketGetOption(s, PSAI_SOCKOPT_LINGER, value, &length), 0);
  EXPECT_EQ(value[0], 0);  // Linux keeps the old seconds while linger is off
  EXPECT_EQ(PsaiSocketGetOption(s, 6, value, &length), -1);
  EXPECT_EQ(PsaiSocketGetOption(s, PSAI_SOCKOPT_NODELAY, nullptr, &length), -1);
  PsaiSocketClose(s);
}

// The local name answers even where the machine's own name does not resolve (a fresh
// machine without /etc/hosts): for a socket bound to any address with the machine's
// address (a network interface's, or loopback without a network), else with the address
// the socket is bound to.
TEST(PsaiSockets, LocalNameOfUnboundAndLoopbackSockets) {
  std::int32_t bound = tcpSocket();
  PsaiSocketAddress loopback = bindLoopback(bound);
  ASSERT_NE(loopback.port, 0);
  std::int32_t any = tcpSocket();
  // Address 0 means any interface. The name that comes back must hold a usable address and the
  // port the host chose, so neither may be 0.
  PsaiSocketAddress anyAddress{0, 0};
  ASSERT_EQ(PsaiSocketBind(any, &anyAddress, 8), 0);
  PsaiSocketAddress local{};
  std::int32_t length = 0;
  ASSERT_EQ(PsaiSocketGetLocalName(any, &local, &length), 0);
  EXPECT_NE(local.port, 0);
  EXPECT_NE(local.address, 0u);
  PsaiSocketClose(any);
  PsaiSocketClose(bound);
}

// The loopback names resolve without the system's resolver, so also where there is no
// /etc/hosts (psai_socket_without_hosts_test runs these tests so); other names do not.
TEST(PsaiSockets, NameLookups) {
  // Letter case and one trailing dot do not matter, and any name ending in ".localhost" counts if
  // something stands before that dot. So "a.localhost" matches, but ".localhost" and "localhostx"
  // do not. The "invalid" top-level domain is reserved and never resolves, which makes the failing
  // lookups predictable.
  const struct {
    const char* name;
    bool loopback;
  } cases[] = {
      {"localhost", true},        {"LocalHost", true},         {"localhost.", true},
      {"a.localhost", true},      {"ssl.test.LOCALHOST", true}, {"x.localhost.", true},
      {"localhostx", false},      {"notlocalhost", false},     {".localhost", false},
      {"localhost.invalid", false}, {"no-such-host.invalid", false}, {"", false},
  };
  for (const auto& c : cases) {
    std::uint32_t address = 0;
    const PsaiResult result = PsaiSocketGetHostByName(c.name, &address);
    if (c.loopback) {
      EXPECT_EQ(result, 0) << c.name;
      EXPECT_EQ(address, kLoopback) << c.name;
    } else {
      EXPECT_EQ(result, -1) << c.name;
    }
  }
  EXPECT_EQ(PsaiSocketGetHostByName(nullptr, nullptr), -1);
}

TEST(PsaiSockets, LoopbackAddressIsNamedLocalhost) {
  char name[256];
  // The size would be sufficient, so it is the null buffer that is refused.
  EXPECT_EQ(PsaiSocketGetHostByAddr(kLoopback, nullptr, 10), -1);
  ASSERT_EQ(PsaiSocketGetHostByAddr(kLoopback, name, sizeof name), 0);
  EXPECT_STREQ(name, "localhost");
  char exact[10];  // the name and its terminator
  ASSERT_EQ(PsaiSocketGetHostByAddr(kLoopback, exact, sizeof exact), 0);
  EXPECT_STREQ(exact, "localhost");
  // One byte short: the nine letters would fit but not the terminator, and the call fails rather
  // than cut the name.
  char tiny[9];
  EXPECT_EQ(PsaiSocketGetHostByAddr(kLoopback, tiny, sizeof tiny), -1);
}

TEST(PsaiSockets, NullAddressesAndBadSocketsFail) {
  std::int32_t s = tcpSocket();
  EXPECT_EQ(PsaiSocketBind(s, nullptr, 8), -1);
  EXPECT_EQ(PsaiSocketConnect(s, nullptr, 8), -1);
  PsaiSocketAddress address{};
  std::int32_t length;
  EXPECT_EQ(PsaiSocketGetLocalName(s, nullptr, &length), -1);
  EXPECT_EQ(PsaiSocketGetLocalName(s, &address, nullptr), -1);
  PsaiSocketClose(s);
  // No socket is opened after the close, so the old number still names nothing, and both the query
  // and a second close must fail.
  EXPECT_EQ(PsaiSocketAvailable(s), -1);
  EXPECT_EQ(PsaiSocketClose(s), -1);
}
