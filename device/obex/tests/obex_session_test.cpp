// The OBEX session against a peer the test plays on loopback: as server for the client
// tests, as client for the server tests. Every packet exchange is a TCP connection of its
// own, so the peer accepts (or connects) once per packet.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/obex/obex_packet.h"
#include "device/obex/obex_session.h"
#include "device/obex/obex_transport.h"
#include "settings/project_data.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The length counts the three head bytes, so without content the result is {code, 0, 3}.
Bytes packet(std::uint8_t code, const Bytes& content = {}) {
  std::size_t length = content.size() + 3;
  Bytes p = {code, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  p.insert(p.end(), content.begin(), content.end());
  return p;
}

// A header with a length field has the same layout as a packet, one byte and then a big-endian
// length that includes the head, so packet() serves for both.
Bytes header(std::uint8_t id, const Bytes& data) { return Bytes(packet(id, data)); }

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The completions the session reported, by handle.
struct Completion {
  // `result` is 0 on success and negative on failure. `value` is mostly a packet code: the peer's
  // answer such as 0xA0 for a client, the request such as 0x82 for a server.
  std::int32_t handle, result, value;
};
// Guards `completions`, which record() may extend while the test thread is searching it.
std::mutex doneMutex;
std::condition_variable doneChanged;
std::vector<Completion> completions;

// Entries stay in the list after they have been waited for, so a handle must not be used twice in
// a test unless the list is cleared in between.
void record(std::int32_t, std::int32_t handle, std::int32_t result, std::int32_t value) {
  std::lock_guard<std::mutex> lock(doneMutex);
  completions.push_back({handle, result, value});
  doneChanged.notify_all();
}

// Waits for the completion of the handle; result -100 when none came in time.
Completion waitFor(std::int32_t handle, int milliseconds = 8000) {
  std::unique_lock<std::mutex> lock(doneMutex);
  Completion found{handle, -100, 0};
  // The condition is tested before the first wait, so a completion that came earlier is found at
  // once. The first entry with the handle wins.
  doneChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
    for (const Completion& c : completions)
      if (c.handle == handle) return found = c, true;
    return false;
  });
  return found;
}

// Binding to port 0 lets the system choose, and getsockname reads the choice back. The socket is
// closed again so that the test or the server can bind that port itself.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

void writeAll(int fd, const Bytes& bytes) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error the assertion reports;
  // otherwise SIGPIPE would end the whole test program.
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// One packet from the connection (by its length field), or what came before it closed.
Bytes readPacket(int fd) {
  Bytes got;
  std::uint8_t buffer[65536];
  // Three bytes are needed before the length can be read, and then reading goes on up to that
  // length. The 8 s limit applies to each wait, and surplus bytes from the last read are kept, so
  // an exact comparison would reveal them.
  while (got.size() < 3 || got.size() < std::size_t(got[1] << 8 | got[2])) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 8000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.insert(got.end(), buffer, buffer + n);
  }
  return got;
}

// Gives each test a loopback port of its own and puts it in the project settings. Client tests
// listen on that port and server tests connect to it, so the one setting serves both roles.
class ObexSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // The list is global and outlives a test, while handles start again at 1, so old entries
      // would be taken for new ones. The inner block releases the lock before the rest of the
      // setup.
      std::lock_guard<std::mutex> lock(doneMutex);
      completions.clear();
    }
    port_ = freePort();
    project_.m_java.m_irda.m_obexHost = "127.0.0.1";
    project_.m_java.m_irda.m_obexPort = port_;
    SetCurrentProject(&project_);
  }
  void TearDown() override {
    // Several tests leave their session open and rely on this call to end it. It comes before the
    // project is withdrawn, since the session was set up against that project.
    ObexTerminate();
    if (listening_ >= 0) ::close(listening_);
    SetCurrentProject(nullptr);
  }

  // The test as the client's peer: listens, and answers each packet on its connection.
  void Listen() {
    listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Some tests close the listener and listen again on the same port. Without SO_REUSEADDR,
    // connections still winding down there could make bind fail.
    int on = 1;
    ::setsockopt(listening_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    ASSERT_EQ(::bind(listening_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listening_, 4), 0);
  }
  int Accept() {
    pollfd p{listening_, POLLIN, 0};
    // The wait is bounded, so a client that never connects gives -1 and a failed expectation
    // instead of a test that hangs.
    if (::poll(&p, 1, 8000) <= 0) return -1;
    return ::accept(listening_, nullptr, nullptr);
  }
  // Accepts one exchange: the packet received, answered with `answer` (none when empty).
  Bytes Serve(const Bytes& answer) {
    int fd = Accept();
    if (fd < 0) return {};
    Bytes got = readPacket(fd);
    // With an empty answer the connection is just closed after reading, which is how a peer that
    // hangs up is played.
    if (!answer.empty()) writeAll(fd, answer);
    ::close(fd);
    return got;
  }
  // A connection to the server under test, once it listens; -1 when it never does.
  int ConnectToServer() {
    int fd = -1;
    // Up to 100 tries, 20 ms apart, give the server about two seconds to start listening. Each try
    // takes a fresh socket, because one whose connect failed cannot be relied on for another.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(port_));
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        fd = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server is not listening yet
      }
    }
    return fd;
  }
  // The test as the server's peer: one packet on a connection of its own, and the answer
  // (none read without `answered`).
  Bytes Exchange(const Bytes& request, bool answered = true) {
    int fd = ConnectToServer();
    if (fd < 0) return {};
    writeAll(fd, request);
    // Without `answered` the connection is closed right after the send, so an ignored packet does
    // not cost the 8 s read limit.
    Bytes answer = answered ? readPacket(fd) : Bytes{};
    ::close(fd);
    return answer;
  }
  // Brings a client session to the connected state. The connect call only queues the work, so the
  // test can go on to play the peer on the same thread. This uses up handle 1, and callers
  // continue from 2.
  std::int32_t ClientConnected(std::int32_t type = 2) {
    std::int32_t s = RkNxclObexCreate(type);
    EXPECT_NE(s, 0);
    EXPECT_EQ(RkNxclObexConnect(s, 1, record), 0);
    EXPECT_EQ(Serve({0xA0, 0, 7, 0x10, 0, 0x50, 0}), (Bytes{0x80, 0, 7, 0x12, 0, 0x50, 0}));
    Completion c = waitFor(1);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.value, 0xA0);
    return s;
  }
  Bytes In(std::int32_t s, std::int32_t id) {
    std::int32_t length = 0;
    std::uint8_t* data = nullptr;
    if (RkNxclObexGetHeader(s, id, &length, &data) != 0) return {};
    // A Name's length is counted in two-byte characters and other headers' in bytes: the name "ab"
    // with its terminator has length 3 but takes 6 bytes. The bytes are copied out; a header that
    // is absent gives an empty result.
    return Bytes(data, data + (id == kObexName ? 2 * length : length));
  }

  int port_ = 0;
  int listening_ = -1;
  CProjectData project_{"obex"};
};

const Bytes kNameAb = {0, 'a', 0, 'b', 0, 0};

TEST_F(ObexSessionTest, ClientPutsABodyOverThreeConnectionsAndDisconnectsOnClose) {
  Listen();
  std::int32_t s = ClientConnected();
  Bytes body(50000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i % 251);
  RkNxclObexBeginAddHeader(s);
  // 0x0000C350 is 50000, the size of the body, in the byte order used on the wire.
  const Bytes length = {0x00, 0x00, 0xC3, 0x50};
  ASSERT_EQ(RkNxclObexAddHeader(s, kObexName, 3, kNameAb.data()), 0);
  EXPECT_EQ(RkNxclObexAddHeader(s, kObexLength, 2, length.data()), -1) << "a Length is four bytes";
  ASSERT_EQ(RkNxclObexAddHeader(s, kObexLength, 4, length.data()), 0);
  ASSERT_EQ(RkNxclObexAddHeader(s, kObexBody, static_cast<std::int32_t>(body.size()), body.data()), 0);
  ASSERT_EQ(RkNxclObexSendRequest(s, kObexPut, 2, record), 0);
  // The PUT cannot have finished, as the peer has not yet accepted its first connection, so a
  // second request must be turned away.
  EXPECT_EQ(RkNxclObexSendRequest(s, kObexPut, 9, record), -1) << "one operation at a time";
  Bytes received;
  for (int i = 0; i < 3; ++i) {
    Bytes p = Serve(i < 2 ? packet(kObexContinue) : packet(kObexSuccess));
    ASSERT_GE(p.size(), 6u);
    EXPECT_EQ(p[0], i < 2 ? 0x02 : 0x82) << i;
    std::size_t at = 3;
    if (i == 0) {
      // In the first packet the Name takes 6 + 3 bytes and the Length 5, which puts the Body at
      // offset 17. Later packets have it at offset 3.
      at += kNameAb.size() + 3;
      EXPECT_EQ(Bytes(p.begin() + at, p.begin() + at + 5), Bytes{kObexLength} + length);
      at += 5;
    }
    ASSERT_EQ(p[at], kObexBody) << i;
    received.insert(received.end(), p.begin() + at + 3, p.end());
  }
  EXPECT_EQ(received, body);
  Completion put = waitFor(2);
  EXPECT_EQ(put.result, 0);
  EXPECT_EQ(put.value, 0xA0);
  // Close while idle: the worker says DISCONNECT, ends, and the close completes.
  EXPECT_EQ(RkNxclObexClientClose(s, 3, record), 0);
  // The close call has already returned by now; the DISCONNECT arrives on a connection of its own
  // and has to be served for the worker to end.
  EXPECT_EQ(Serve(packet(kObexSuccess)), packet(kObexDisconnect));
  Completion closed = waitFor(3);
  EXPECT_EQ(closed.result, 0);
  EXPECT_EQ(closed.value, 0xA0);
  EXPECT_EQ(RkNxclObexConnect(s, 4, record), -1) << "the worker has ended";
  EXPECT_EQ(RkNxclObexDestroy(s), 0);
}

TEST_F(ObexSessionTest, ClientGetCollectsTheBodyOfContinuedResponses) {
  Listen();
  std::int32_t s = ClientConnected();
  RkNxclObexBeginAddHeader(s);
  RkNxclObexAddHeader(s, kObexName, 3, kNameAb.data());
  ASSERT_EQ(RkNxclObexSendRequest(s, kObexGet, 2, record), 0);
  // 0x20 is success without the final bit, so the client takes it as a part and asks again. The
  // Name goes out only once: the follow-up request is a bare 0x83.
  EXPECT_EQ(Serve(packet(0x20, header(kObexBody, {'p', 'a', 'r', 't', '1'}))),
            packet(0x83, header(kObexName, kNameAb)));
  EXPECT_EQ(Serve(packet(0xA0, header(kObexEndOfBody, {'p', 'a', 'r', 't', '2'}))), packet(0x83));
  Completion get = waitFor(2);
  EXPECT_EQ(get.result, 0);
  EXPECT_EQ(get.value, 0xA0);
  EXPECT_EQ(In(s, kObexBody), (Bytes{'p', 'a', 'r', 't', '1', 'p', 'a', 'r', 't', '2'}));
  std::int32_t length = 0;
  std::uint8_t* data = nullptr;
  // The Name was sent, not received, so it must not turn up among the received headers.
  EXPECT_EQ(RkNxclObexGetHeader(s, kObexName, &length, &data), -1);
}

TEST_F(ObexSessionTest, ClientAnswersThatBreakTheRulesFailTheOperation) {
  struct Case {
    const char* what;
    Bytes answer;
    std::int32_t result, value;
  };
  // A header over its limit gives -8 with value 0. A malformed answer gives -6 but still reports
  // its code, and a connection closed without an answer gives -6 with no code to report.
  const Case cases[] = {
      {"a Name of 600 bytes", packet(0xA0, header(kObexName, Bytes(600, 'n'))), -8, 0},
      {"a header past the packet", packet(0xA0, {0x48, 0x10, 0x00, 'x'}), -6, 0xA0},
      {"no answer at all", {}, -6, 0},
  };
  for (const Case& c : cases) {
    Listen();
    std::int32_t s = ClientConnected();
    ASSERT_EQ(RkNxclObexSendRequest(s, kObexGet, 2, record), 0);
    Serve(c.answer);
    Serve(packet(kObexSuccess));  // the DISCONNECT that follows the failure
    Completion done = waitFor(2);
    EXPECT_EQ(done.result, c.result) << c.what;
    EXPECT_EQ(done.value, c.value) << c.what;
    // Only one session may exist, so it has to go before the next case creates its own. The list
    // is cleared below because handles 1 and 2 come round again.
    RkNxclObexDestroy(s);
    ::close(listening_);
    listening_ = -1;
    std::lock_guard<std::mutex> lock(doneMutex);
    completions.clear();
  }
}

TEST_F(ObexSessionTest, ConnectAnswerWithASmallMaximumIsRefusedAndTheNextConnectTriesAgain) {
  Listen();
  std::int32_t s = RkNxclObexCreate(2);
  ASSERT_EQ(RkNxclObexConnect(s, 1, record), 0);
  // The last two bytes announce a maximum of 200, under the 255 that OBEX requires, so the connect
  // fails although the answer's code is success.
  Serve({0xA0, 0, 7, 0x10, 0, 0, 200});
  Completion refused = waitFor(1);
  EXPECT_EQ(refused.result, -6);
  EXPECT_EQ(refused.value, 0xA0);
  // The same session is used again: a refused connect leaves it ready for another. This time the
  // peer announces 0x1000, or 4096.
  ASSERT_EQ(RkNxclObexConnect(s, 2, record), 0);
  EXPECT_EQ(Serve({0xA0, 0, 7, 0x10, 0, 0x10, 0})[0], 0x80);
  EXPECT_EQ(waitFor(2).result, 0);
}

TEST_F(ObexSessionTest, APeerThatNeverAnswersIsCutByTheWatchdog) {
  Listen();
  std::int32_t s = RkNxclObexCreate(2);
  auto start = Clock::now();
  ASSERT_EQ(RkNxclObexConnect(s, 1, record), 0);
  int fd = Accept();  // accepts, reads, and stays silent
  ASSERT_GE(fd, 0);
  Completion cut = waitFor(1, 10000);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  ::close(fd);
  EXPECT_EQ(cut.result, -3);
  // The clock starts before the connect is queued. The 100 ms below and 2 s above the watchdog
  // time leave room for timer and scheduling differences.
  EXPECT_GE(waited, kObexWatchdogMs - 100);
  EXPECT_LT(waited, kObexWatchdogMs + 2000);
  // The session goes on: the next connect finds the peer answering.
  ASSERT_EQ(RkNxclObexConnect(s, 2, record), 0);
  Serve({0xA0, 0, 7, 0x10, 0, 0x50, 0});
  EXPECT_EQ(waitFor(2).result, 0);
}

TEST_F(ObexSessionTest, CloseWhileARequestIsQueuedCancelsItAtOnce) {
  Listen();
  std::int32_t s = RkNxclObexCreate(2);
  ASSERT_EQ(RkNxclObexConnect(s, 1, record), 0);
  // Once the connection is accepted the worker is inside the exchange, waiting for an answer that
  // will not come. That is the state the close has to break into.
  int fd = Accept();
  auto start = Clock::now();
  RkNxclObexClientClose(s, 2, record);
  // The pending connect is reported as cancelled, -2, within 500 ms. The close itself completes
  // later and so gets the longer wait below.
  EXPECT_EQ(waitFor(1, 500).result, -2);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  Completion closed = waitFor(2, 10000);  // once the cut exchange has ended the worker
  EXPECT_EQ(closed.result, 0);
  EXPECT_EQ(closed.value, 0xA0);
  ::close(fd);
}

TEST_F(ObexSessionTest, IrSimpleOneWayConnectsWithoutReadingAnAnswer) {
  Listen();
  std::int32_t s = RkNxclObexCreate(kObexTypeOneWayClient);
  ASSERT_EQ(RkNxclObexConnect(s, 1, record), 0);
  // Nothing is sent back and the connect still succeeds. The flags byte is 1 here, against 0 for
  // an ordinary client, and the completion carries 1 since there is no response code.
  EXPECT_EQ(Serve({}), (Bytes{0x80, 0, 7, 0x12, 1, 0x50, 0}));
  Completion c = waitFor(1);
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.value, 1);
}

TEST_F(ObexSessionTest, OnlyOneSessionAtATime) {
  std::int32_t s = RkNxclObexCreate(2);
  ASSERT_NE(s, 0);
  EXPECT_EQ(RkNxclObexCreate(1), 0);
  EXPECT_EQ(RkNxclObexDestroy(s), 0);
  std::int32_t next = RkNxclObexCreate(1);
  EXPECT_NE(next, 0);
  // The new handle must differ from the old one, otherwise a call with the stale handle would
  // reach the new session.
  EXPECT_NE(next, s);
  EXPECT_EQ(DevObexAccept(s, 1, record), -1) << "a destroyed session has no worker";
  EXPECT_EQ(RkNxclObexDestroy(12345), -1);
}

TEST_F(ObexSessionTest, ServerTakesAPutAndAnswersAGetInTwoPackets) {
  std::int32_t s = RkNxclObexCreate(kObexTypeServer);
  ASSERT_NE(s, 0);
  ASSERT_EQ(DevObexAccept(s, 1, record), 0);
  // A CONNECT announcing a maximum below 255 is ignored; the next one is taken.
  Exchange({0x80, 0, 7, 0x12, 0, 0, 200}, false);
  // The answer repeats the client's maximum of 0x0100, and that bounds later responses: the GET
  // below is answered in packets of at most 256 bytes.
  EXPECT_EQ(Exchange({0x80, 0, 7, 0x12, 0, 0x01, 0x00}), (Bytes{0xA0, 0, 7, 0x12, 0, 0x01, 0x00}));
  Completion accepted = waitFor(1);
  EXPECT_EQ(accepted.result, 0);
  EXPECT_EQ(accepted.value, 0x80);

  ASSERT_EQ(DevObexAccept(s, 2, record), 0);
  const Bytes length = {0xC3, 0, 0, 0, 3};
  EXPECT_EQ(Exchange(packet(0x02, header(kObexName, kNameAb) + length + header(kObexBody, {'h', 'e'}))),
            packet(kObexContinue));
  // 0x84 in the middle of a PUT is refused and the PUT begun so far is dropped. The client
  // therefore starts over, and the body ends up as "hey" and not "hehey".
  EXPECT_EQ(Exchange(packet(0x84)), packet(kObexBadRequest)) << "not the operation under way";
  EXPECT_EQ(Exchange(packet(0x02, header(kObexName, kNameAb) + length + header(kObexBody, {'h', 'e'}))),
            packet(kObexContinue));
  // The last packet is answered only after the test calls DevObexSendResponse, so this exchange
  // blocks and needs a thread of its own.
  std::thread answer([&] { EXPECT_EQ(Exchange(packet(0x82, header(kObexEndOfBody, {'y'}))), packet(0xA0)); });
  Completion put = waitFor(2);
  EXPECT_EQ(put.result, 0);
  EXPECT_EQ(put.value, 0x82);
  EXPECT_EQ(In(s, kObexName), kNameAb);
  EXPECT_EQ(In(s, kObexBody), (Bytes{'h', 'e', 'y'}));
  EXPECT_EQ(In(s, kObexLength), (Bytes{0, 0, 0, 3}));
  ASSERT_EQ(DevObexSendResponse(s, 0xA0, 3, record), 0);
  answer.join();
  EXPECT_EQ(waitFor(3).result, 0);

  // A GET answered with 400 body bytes in packets of at most 256: the client continues.
  ASSERT_EQ(DevObexAccept(s, 4, record), 0);
  Bytes body(400, 'g');
  std::thread get([&] {
    Bytes first = Exchange(packet(0x83, header(kObexName, kNameAb)));
    ASSERT_EQ(first.size(), 256u);
    EXPECT_EQ(first[0], 0x20);
    Bytes second = Exchange(packet(0x83));
    ASSERT_GE(second.size(), 6u);
    EXPECT_EQ(second[0], 0xA0);
    // The 12 bytes are two packet heads and two Body heads of three each. The first packet carries
    // 256 - 6 = 250 body bytes, the second the other 150 in 156 bytes.
    EXPECT_EQ(first.size() + second.size() - 12, body.size());
  });
  Completion requested = waitFor(4);
  EXPECT_EQ(requested.value, 0x83);
  // The response's headers are queued only after the request has completed, while the client is
  // still waiting for its answer.
  RkNxclObexBeginAddHeader(s);
  RkNxclObexAddHeader(s, kObexBody, 400, body.data());
  ASSERT_EQ(DevObexSendResponse(s, 0xA0, 5, record), 0);
  get.join();
  EXPECT_EQ(waitFor(5).value, 0x83);

  ASSERT_EQ(DevObexAccept(s, 6, record), 0);
  EXPECT_EQ(Exchange(packet(kObexDisconnect)), packet(kObexSuccess));
  Completion disconnected = waitFor(6);
  EXPECT_EQ(disconnected.result, 0);
  EXPECT_EQ(disconnected.value, 0x81);
}

TEST_F(ObexSessionTest, ServerRefusesHeadersOverTheLimits) {
  std::int32_t s = RkNxclObexCreate(kObexTypeServer);
  ASSERT_EQ(DevObexAccept(s, 1, record), 0);
  Exchange({0x80, 0, 7, 0x12, 0, 0x50, 0x00});
  ASSERT_EQ(waitFor(1).result, 0);
  ASSERT_EQ(DevObexAccept(s, 2, record), 0);
  // The server answers by itself here, without a response from the test, and the accept fails with
  // the same -8 a client reports for an oversized header.
  EXPECT_EQ(Exchange(packet(0x82, header(kObexName, Bytes(600, 'n')))), packet(kObexInternalError));
  EXPECT_EQ(waitFor(2).result, -8);
}

TEST_F(ObexSessionTest, ServerCloseEndsABlockedAccept) {
  std::int32_t s = RkNxclObexCreate(kObexTypeServer);
  ASSERT_EQ(DevObexAccept(s, 1, record), 0);
  // Gives the server time to settle into waiting for a connection. No peer ever connects, so only
  // the close can end the accept.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RkNxclObexServerClose(s, 2, record);
  EXPECT_EQ(waitFor(1).result, -2);
  Completion closed = waitFor(2);
  EXPECT_EQ(closed.result, 0);
  EXPECT_EQ(closed.value, 0xA0);
}

TEST_F(ObexSessionTest, ReceivingWhileStoppedFailsWithoutTheNetwork) {
  ASSERT_EQ(ObexTransportStart(), 0);
  ObexTransportStop();
  std::uint8_t buffer[16];
  // Starts at 7 so that the 0 expected below proves the call wrote it.
  std::int32_t received = 7;
  EXPECT_EQ(Dev_Svr_recvPacket(buffer, &received, sizeof buffer), -1);
  EXPECT_EQ(received, 0);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A peer that answers every packet with `answer` on a thread of its own, counting the
// connections, until it is stopped.
struct EndlessPeer {
  EndlessPeer(int listening, Bytes answer)
      : thread([this, listening, answer] {
          // The poll wakes at least every 100 ms to look at `stop`, so the destructor does not
          // wait long. `answer` is captured by value because the constructor's parameter is gone
          // while the thread still runs.
          while (!stop) {
            pollfd p{listening, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            int fd = ::accept(listening, nullptr, nullptr);
            if (fd < 0) continue;
            readPacket(fd);
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(fd);
            ++connections;
          }
        }) {}
  ~EndlessPeer() {
    // The flag has to be set before the join, or the loop would never end. The peer must also be
    // destroyed before the listening socket it polls is closed.
    stop = true;
    thread.join();
  }
  std::atomic<bool> stop{false};
  std::atomic<int> connections{0};
  // Has to stay the last member: members are initialised in the order they are declared, and the
  // thread uses `stop` and `connections` as soon as it starts.
  std::thread thread;
};

}  // namespace

// A server that answers GET with "continue" for ever, or a PUT's last packet without the
// final bit, cannot hold the client: the operation is cut off after a bounded number of
// rounds, long before the 55,000 connections such a peer once took in 30 s.
TEST_F(ObexSessionTest, AServerThatNeverAnswersFinallyIsCutOff) {
  const std::uint8_t kOperations[] = {kObexGet, kObexPut};
  std::int32_t handle = 2;
  for (std::uint8_t operation : kOperations) {
    SCOPED_TRACE(operation == kObexGet ? "GET" : "PUT");
    Listen();
    std::int32_t s = ClientConnected();
    RkNxclObexBeginAddHeader(s);
    RkNxclObexAddHeader(s, kObexName, 3, kNameAb.data());
    auto start = Clock::now();
    {
      // Neither code has the final bit 0x80: 0x10 is "continue" for the GET and 0x20 is success
      // for the PUT. The block ends the peer's thread before the listener is closed below.
      EndlessPeer peer(listening_, packet(operation == kObexGet ? 0x10 : 0x20));
      ASSERT_EQ(RkNxclObexSendRequest(s, operation, handle, record), 0);
      Completion cut = waitFor(handle, 20000);
      EXPECT_EQ(cut.result, -3);
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
      EXPECT_LT(peer.connections.load(), 1100);
    }
    RkNxclObexDestroy(s);
    ::close(listening_);
    listening_ = -1;
    // The two operations use handles 2 and 3, since ClientConnected takes 1 in each round.
    ++handle;
    std::lock_guard<std::mutex> lock(doneMutex);
    completions.clear();
  }
}

// A client that sends part of a packet and stalls is cut by the server's watchdog; the
// next client's CONNECT is taken, and one that stalls in the middle of a request leaves
// nothing behind: the server waits for a CONNECT again instead of refusing it.
TEST_F(ObexSessionTest, TheServerCutsAStalledClientAndKeepsNoStaleState) {
  std::int32_t s = RkNxclObexCreate(kObexTypeServer);
  ASSERT_NE(s, 0);
  ASSERT_EQ(DevObexAccept(s, 1, record), 0);
  // Sends the first bytes of a packet and stalls.
  auto stall = [this](const Bytes& part) {
    // The open connection is handed back instead of being closed, so that the server sees silence
    // and not the end of the stream.
    int fd = ConnectToServer();
    if (fd >= 0) writeAll(fd, part);
    return fd;
  };
  const Bytes connect = {0x80, 0, 7, 0x12, 0, 0x01, 0x00};
  // Four of the seven bytes: the length has arrived, so the server knows that three more are due
  // and waits for them.
  int stalled = stall(Bytes(connect.begin(), connect.begin() + 4));
  ASSERT_GE(stalled, 0);
  auto start = Clock::now();
  // This client connects while the stalled one still holds the server, so its answer comes only
  // after the watchdog has cut the other. The accept does not fail over the stalled client; it
  // completes with this CONNECT.
  EXPECT_EQ(Exchange(connect), (Bytes{0xA0, 0, 7, 0x12, 0, 0x01, 0x00}));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kObexWatchdogMs + 3000));
  ::close(stalled);
  EXPECT_EQ(waitFor(1).value, 0x80);

  ASSERT_EQ(DevObexAccept(s, 2, record), 0);
  Bytes put = packet(0x02, header(kObexName, kNameAb) + header(kObexBody, {'h', 'e'}));
  // Five of the packet's 17 bytes. Unlike a stall before the CONNECT, one inside an established
  // session is reported, with -3.
  stalled = stall(Bytes(put.begin(), put.begin() + 5));
  Completion cut = waitFor(2, kObexWatchdogMs + 5000);
  ::close(stalled);
  EXPECT_EQ(cut.result, -3);
  ASSERT_EQ(DevObexAccept(s, 3, record), 0);
  EXPECT_EQ(Exchange(connect), (Bytes{0xA0, 0, 7, 0x12, 0, 0x01, 0x00}));
  EXPECT_EQ(waitFor(3).value, 0x80);
}

// A Length header must agree with the Body that came; an object as large as the handset
// announces ("quor.supports.maxobexsize", 524288) fits the receive limit.
TEST_F(ObexSessionTest, ServerChecksTheLengthHeaderAndTakesAnObjectOf150000Bytes) {
  std::int32_t s = RkNxclObexCreate(kObexTypeServer);
  ASSERT_NE(s, 0);
  ASSERT_EQ(DevObexAccept(s, 1, record), 0);
  EXPECT_EQ(Exchange({0x80, 0, 7, 0x12, 0, 0x50, 0x00})[0], 0xA0);
  EXPECT_EQ(waitFor(1).value, 0x80);

  ASSERT_EQ(DevObexAccept(s, 2, record), 0);
  // The Length claims 4294967295 bytes for a body of two. The server refuses it on its own, and
  // accept 2 stays pending to be completed by the PUT that follows.
  EXPECT_EQ(Exchange(packet(0x82, header(kObexName, kNameAb) + Bytes{0xC3, 0xFF, 0xFF, 0xFF, 0xFF} +
                                      header(kObexEndOfBody, {'h', 'i'}))),
            packet(kObexBadRequest));
  // Seven pieces of 20000 and a last one of 10000. With the Name, the Length and the heads the
  // first packet is 20020 bytes, within the 0x5000 agreed in the CONNECT.
  const std::size_t kSize = 150000, kPiece = 20000;
  Bytes body(kSize);
  for (std::size_t i = 0; i < kSize; ++i) body[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes length = {0xC3, 0, 0x02, 0x49, 0xF0};  // 150000
  // Sends from a thread because the answer to the last piece waits for DevObexSendResponse. It
  // reads `body` by reference, so the join has to come before the test returns.
  std::thread sender([&] {
    for (std::size_t at = 0; at < kSize; at += kPiece) {
      bool last = at + kPiece >= kSize;
      Bytes piece(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(std::min(kSize, at + kPiece)));
      Bytes content = (at == 0 ? header(kObexName, kNameAb) + length : Bytes{}) +
                      header(last ? kObexEndOfBody : kObexBody, piece);
      // Pieces before the last are acknowledged by the server itself with 0x90, "continue"; 0xA0
      // is the response the test sends once it has checked the body.
      EXPECT_EQ(Exchange(packet(last ? 0x82 : 0x02, content))[0], last ? 0xA0 : 0x90);
    }
  });
  Completion put = waitFor(2, 20000);
  EXPECT_EQ(put.result, 0);
  EXPECT_EQ(put.value, 0x82);
  EXPECT_EQ(In(s, kObexBody), body);
  ASSERT_EQ(DevObexSendResponse(s, 0xA0, 3, record), 0);
  sender.join();
  EXPECT_EQ(waitFor(3).result, 0);
}

}  // namespace quor
