#include "net/http/http_engine.h"

#include "settings/project_data.h"
#include "net/http/tests/engine_driver.h"
#include "net/http/tests/loopback_servers.h"
#include "net/tls/tests/test_pki.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace http_test;

// One engine for the whole program, started on a store that holds the test root.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    installTestServices();
    auto store = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "CertStoreSSL.p7b";
    tls_test::writeStore(store.string(), {tls_test::TestPki::get().root.get()});
    ASSERT_EQ(HttpInit(), 0);
  }
  void TearDown() override { HttpTerm(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

std::atomic<std::int32_t> nextTarget{100};

// One plain server for the program: starting python takes seconds on a loaded machine.
const LoopbackServer& plainServer() {
  static LoopbackServer server({"http"});
  return server;
}

std::string base(const LoopbackServer& server) { return "http://127.0.0.1:" + std::to_string(server.port()); }

std::string bodyOf(const std::string& response) {
  auto end = response.find("\r\n\r\n");
  return end == std::string::npos ? "" : response.substr(end + 4);
}

TEST(HttpEngine, GetSendsTheExactRequestAndReportsEachPhase) {
  const LoopbackServer& server = plainServer();
  UserAgentSetTrusted(0);
  Request request(base(server) + "/echo", kHttpGet, nextTarget++);
  ASSERT_NE(request.handle(), kHttpInvalidHandle);
  std::string response = request.simpleGet();
  // The server listens on a port other than 80, so Host names it (HTTP/1.1).
  EXPECT_EQ(bodyOf(response), "GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                  "\r\nConnection: close\r\nUser-Agent: UNTRUSTED/1.0\r\n\r\n");
  std::vector<HttpEvent>& e = request.events();
  ASSERT_GE(e.size(), 5u);
  std::int32_t t = request.target();
  EXPECT_EQ(e[0], (HttpEvent{t, 1, 0}));
  EXPECT_EQ(e[1], (HttpEvent{t, 3, 0}));
  EXPECT_EQ(e[2], (HttpEvent{t, 6, 0}));
  EXPECT_EQ(e[e.size() - 2], (HttpEvent{t, 7, 0}));
  EXPECT_EQ(e.back(), (HttpEvent{t, 8, 0}));
}

TEST(HttpEngine, ApplicationHeadersAndTheUserAgentRules) {
  const LoopbackServer& server = plainServer();
  UserAgentSetTrusted(1);
  Request request(base(server) + "/echo?x=1#top", kHttpGet, nextTarget++);
  std::string sent = bodyOf(request.simpleGet({{"User-Agent", "Mine"},
                                               {"X-WAP-PROFILE", "p"},
                                               {"Connection", "Close"},
                                               {"Connection", "keep-alive"},
                                               {"Accept", "text/plain"}}));
  UserAgentSetTrusted(0);
  // The query goes out, the fragment does not; a trusted application with no agent text sends none.
  EXPECT_EQ(sent, "GET /echo?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                      "\r\nConnection: close\r\nConnection: keep-alive\r\nAccept: text/plain\r\n\r\n");
}

// An origin server gets the path and query; a proxy the whole URL.
TEST(HttpEngine, RequestTargetIsTheOriginFormUnlessThroughAProxy) {
  const std::string record = scratchFolder("request_target") + "/requests";
  // Stands for the origin and for the proxy alike: it records whatever target it is sent.
  LoopbackServer server({"http", "--record", record});
  struct Case {
    std::string url;
    bool viaProxy;
    std::string requestLine;
  };
  const Case cases[] = {
      {base(server), false, "GET / HTTP/1.1"},
      {base(server) + "?a=1", false, "GET /?a=1 HTTP/1.1"},
      {base(server) + "/echo/x?q=2#part", false, "GET /echo/x?q=2 HTTP/1.1"},
      {"http://origin.invalid:8080", true, "GET http://origin.invalid:8080/ HTTP/1.1"},
      {"http://origin.invalid/echo?q=2", true, "GET http://origin.invalid/echo?q=2 HTTP/1.1"},
      {"http://origin.invalid?q=2", true, "GET http://origin.invalid/?q=2 HTTP/1.1"},
  };
  for (const Case& c : cases) {
    std::ofstream(record, std::ios::trunc).close();
    ProxySetting::get().port = c.viaProxy ? server.port() : 0;
    Request request(c.url, kHttpGet, nextTarget++);
    request.simpleGet();
    ProxySetting::get().port = 0;
    std::string sent = readFile(record);
    EXPECT_EQ(sent.substr(0, sent.find("\r\n")), c.requestLine) << c.url;
  }
}

// Python's own http.server answers 404 to a request line in the absolute form.
TEST(HttpEngine, StockHttpServerServesTheFile) {
  const std::string folder = scratchFolder("stock_server");
  std::ofstream(folder + "/index.html") << "<p>stock</p>";
  auto server = LoopbackServer::stockHttpServer(folder);
  Request request(base(*server) + "/index.html", kHttpGet, nextTarget++);
  std::string response = request.simpleGet();
  EXPECT_EQ(response.substr(0, response.find("\r\n")), "HTTP/1.0 200 OK");
  EXPECT_EQ(bodyOf(response), "<p>stock</p>");
}

TEST(HttpEngine, HeaderWithALineBreakFailsThePhase) {
  LoopbackServer server({"http", "--record", scratchFolder("injection") + "/requests"});
  Request request(base(server) + "/echo", kHttpGet, nextTarget++);
  request.expectPhase();
  request.headers({{"X-Test", "a\r\nInjected: yes"}});
  EXPECT_EQ(request.expectPhase(), (HttpEvent{request.target(), 0, kHttpErrorValue}));
  EXPECT_EQ(request.close().code, 8);
}

TEST(HttpEngine, PostBodyBeyondTheBufferIsSentBeforeItsEvent) {
  // A bare TCP peer, so the test sees when the first bytes arrive.
  LoopbackListener listener;
  std::atomic<int> received{0};
  std::atomic<bool> accepted{false};
  std::thread peer([&] {
    int fd = accept(listener.fd(), nullptr, nullptr);
    accepted = true;
    char buffer[65536];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) received += static_cast<int>(n);
    close(fd);
  });
  Request request(listener.url("/post"), kHttpPost, nextTarget++);
  request.expectPhase();
  request.headers({{"Content-Length", "10000"}});
  request.expectPhase();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(accepted.load());  // nothing has to leave yet
  request.body(std::string(10000, 'b'));
  EXPECT_EQ(request.expectPhase(), (HttpEvent{request.target(), 4, 10000}));
  // The worker is idle now: whatever arrives was sent before the body's event.
  for (int i = 0; i < 1000 && received < 4096; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(received.load(), 4096);
  HttpFinishRequest(request.handle());
  EXPECT_EQ(request.expectPhase().code, 6);
  request.close();
  peer.join();
  EXPECT_GT(received.load(), 10000);
}

TEST(HttpEngine, ResponsesComeBackAsRawBytes) {
  const LoopbackServer& server = plainServer();
  struct Row {
    const char* path;
    const char* expected;
  } rows[] = {
      {"/hello", "HTTP/1.1 200 OK\r\nContent-Length: 13\r\nConnection: close\r\nContent-Type: text/plain\r\n"
                 "X-Test: yes\r\n\r\nHello, world\n"},
      {"/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                   "a\r\nchunk one|\r\na\r\nchunk two|\r\n4\r\nlast\r\n0\r\n\r\n"},
      {"/redirect", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nConnection: close\r\nLocation: /hello\r\n\r\n"},
  };
  for (const Row& row : rows) {
    Request request(base(server) + row.path, kHttpGet, nextTarget++);
    EXPECT_EQ(request.simpleGet(), row.expected) << row.path;
  }
}

TEST(HttpEngine, ServerStoppingMidBodyEndsTheReads) {
  const LoopbackServer& server = plainServer();
  Request request(base(server) + "/truncated", kHttpGet, nextTarget++);
  std::string response = request.simpleGet();
  EXPECT_EQ(bodyOf(response).size(), 1000u);  // of the 100000 announced
}

// The request line, no headers and the finish, each phase's event awaited.
void sendWholeRequest(Request& request) {
  request.expectPhase();
  request.headers({});
  request.expectPhase();
  HttpFinishRequest(request.handle());
  EXPECT_EQ(request.expectPhase().code, 6);
}

// The 10 MB body arrives whole and in order, read through the worker alone and as the
// Java side reads it (what has arrived at once), in pieces below and above the socket's.
TEST(HttpEngine, TenMegabyteBody) {
  const LoopbackServer& server = plainServer();
  struct Case {
    std::int32_t chunk;
    bool arrivedFirst;
  };
  const Case cases[] = {{65536, false}, {65536, true}, {5000, true}};
  for (const Case& c : cases) {
    Request request(base(server) + "/big", kHttpGet, nextTarget++);
    sendWholeRequest(request);
    std::string body = bodyOf(request.readAll(c.chunk, nullptr, c.arrivedFirst));
    request.close();
    ASSERT_EQ(body.size(), 10u * 1024 * 1024) << c.chunk << " " << c.arrivedFirst;
    for (std::size_t i = 0; i < body.size(); i += 4099) {
      ASSERT_EQ(static_cast<std::uint8_t>(body[i]), static_cast<std::uint8_t>(((i % 256) * 7 + 3) & 0xFF)) << i;
    }
    if (c.arrivedFirst) {
      EXPECT_GT(request.arrivedReads(), 0) << c.chunk;
    }
  }
}

// Bytes that have arrived are taken at once and without an event, up to the end of the
// response.
TEST(HttpEngine, ArrivedReadTakesTheResponseWithoutTheWorker) {
  Request request(base(plainServer()) + "/hello", kHttpGet, nextTarget++);
  sendWholeRequest(request);
  std::string response;
  std::uint8_t buffer[8192];
  for (int tries = 0; tries < 400; ++tries) {
    std::int32_t taken = HttpReadArrived(request.handle(), buffer, sizeof buffer);
    ASSERT_NE(taken, kHttpReadFailed);
    if (taken == 0) break;
    if (taken > 0) response.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(taken));
    if (taken == kHttpReadLater) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(bodyOf(response), "Hello, world\n");
  EXPECT_TRUE(EventRecorder::get().pending(request.target()).empty());
  EXPECT_EQ(request.close().code, 8);
}

// An arrived read takes nothing while the worker has the connection or nothing has come:
// the wait stays with HttpRead, which also refuses a handle without a connection.
TEST(HttpEngine, ArrivedReadLeavesTheWaitToTheWorker) {
  std::uint8_t buffer[64];
  EXPECT_EQ(HttpReadArrived(123456, buffer, sizeof buffer), kHttpReadLater);
  EXPECT_EQ(HttpRead(123456, buffer, sizeof buffer), -1);
  LoopbackListener listener;  // takes the request and never answers
  Request request(listener.url("/"), kHttpGet, nextTarget++);
  EXPECT_EQ(HttpReadArrived(request.handle(), buffer, sizeof buffer), kHttpReadLater);  // not sent yet
  sendWholeRequest(request);
  EXPECT_EQ(HttpReadArrived(request.handle(), buffer, sizeof buffer), kHttpReadLater);
  EXPECT_EQ(HttpReadArrived(request.handle(), nullptr, 0), kHttpReadLater);
  EXPECT_TRUE(EventRecorder::get().pending(request.target()).empty());
  EXPECT_EQ(request.close().code, 8);
}

// A connection the server resets fails the arrived read with the read's own failure event.
TEST(HttpEngine, ArrivedReadOfAResetConnectionPostsTheFailure) {
  LoopbackListener listener;
  Request request(listener.url("/"), kHttpGet, nextTarget++);
  std::thread server([&] {
    int fd = accept(listener.fd(), nullptr, nullptr);
    std::string head;
    char piece[512];
    for (ssize_t n; head.find("\r\n\r\n") == std::string::npos && (n = recv(fd, piece, sizeof piece, 0)) > 0;)
      head.append(piece, static_cast<std::size_t>(n));
    linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(fd);
  });
  sendWholeRequest(request);
  server.join();
  std::uint8_t buffer[64];
  std::int32_t taken = kHttpReadLater;
  for (int tries = 0; tries < 400 && taken == kHttpReadLater; ++tries) {
    taken = HttpReadArrived(request.handle(), buffer, sizeof buffer);
    if (taken == kHttpReadLater) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(taken, kHttpReadFailed);
  EXPECT_EQ(request.expectPhase(), (HttpEvent{request.target(), 0, kHttpErrorValue}));
  EXPECT_EQ(request.close().code, 8);
}

TEST(HttpEngine, AtMostThreeConnectionsAndHandlesCountUp) {
  CProjectData project;
  project.m_option.m_httpLog = 1;
  SetCurrentProject(&project);
  const LoopbackServer& server = plainServer();
  std::vector<std::unique_ptr<Request>> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(std::make_unique<Request>(base(server) + "/hello", kHttpGet, nextTarget++));
    ASSERT_NE(open.back()->handle(), kHttpInvalidHandle);
    open.back()->expectPhase();
  }
  EXPECT_EQ(open[1]->handle(), open[0]->handle() + 1);
  EXPECT_EQ(open[2]->handle(), open[1]->handle() + 1);
  testing::internal::CaptureStdout();
  Request fourth(base(server) + "/hello", kHttpGet, nextTarget++);
  std::string out = testing::internal::GetCapturedStdout();
  SetCurrentProject(nullptr);
  EXPECT_EQ(fourth.handle(), kHttpInvalidHandle);
  char expected[128];
  std::snprintf(expected, sizeof expected,
                "###[FAILED] Http Open : Http Resource allocation was failed.  HttpHandle : %x\n",
                open[2]->handle() + 1);
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  EXPECT_EQ(open[0]->close().code, 8);
  Request fifth(base(server) + "/hello", kHttpGet, nextTarget++);
  EXPECT_EQ(fifth.handle(), open[2]->handle() + 2);  // the refused open used up its number
  fifth.expectPhase();
  fifth.close();
  for (int i = 1; i < 3; ++i) open[i]->close();
}

TEST(HttpEngine, AnOpenRightAfterTheCloseEventFindsAFreeConnection) {
  const LoopbackServer& server = plainServer();
  std::vector<std::unique_ptr<Request>> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(std::make_unique<Request>(base(server) + "/hello", kHttpGet, nextTarget++));
    open.back()->expectPhase();
  }
  EventRecorder::get().lingerAfterClose(true);
  EXPECT_EQ(open[0]->close().code, 8);
  Request next(base(server) + "/hello", kHttpGet, nextTarget++);
  EventRecorder::get().lingerAfterClose(false);
  EXPECT_NE(next.handle(), kHttpInvalidHandle);
  if (next.handle() != kHttpInvalidHandle) {
    next.expectPhase();
    next.close();
  }
  for (int i = 1; i < 3; ++i) open[i]->close();
}

TEST(HttpEngine, CloseEndsABlockedRead) {
  // A peer that takes the request and never answers.
  LoopbackListener listener;
  Request request(listener.url("/"), kHttpGet, nextTarget++);
  sendWholeRequest(request);
  std::uint8_t buffer[64];
  HttpRead(request.handle(), buffer, sizeof buffer);
  EXPECT_EQ(HttpAvailable(request.handle()), 0);
  EXPECT_EQ(HttpClose(request.handle()), 0);
  // The read fails saying why (or never starts), then the connection is gone.
  HttpEvent e = request.next();
  if (e.code == 0) {
    EXPECT_EQ(e.value, kHttpClosedValue);
    e = request.next();
  }
  EXPECT_EQ(e.code, 8);
}

// A server that takes the request and never answers: the read ends after the time-out
// when the application asked for time-outs, after the bound when it did not.
TEST(HttpEngine, ReadFromASilentServerEndsAfterItsWait) {
  struct Case {
    bool timeouts;
    std::int32_t failure;
  };
  const Case cases[] = {{true, kHttpTimedOutValue}, {false, kHttpWaitBoundValue}};
  HttpSetReadWaits(300, 600);
  for (const Case& c : cases) {
    LoopbackListener listener;
    Request request(listener.url("/"), kHttpGet, nextTarget++);
    if (c.timeouts) {
      ASSERT_EQ(HttpUseTimeouts(request.handle()), 0);
    }
    sendWholeRequest(request);
    std::uint8_t buffer[64];
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(HttpRead(request.handle(), buffer, sizeof buffer), 0);
    EXPECT_EQ(request.expectPhase(), (HttpEvent{request.target(), 0, c.failure})) << c.timeouts;
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), c.timeouts ? 290 : 590);
    EXPECT_EQ(request.close().code, 8);
  }
  HttpSetReadWaits(kHttpDefaultTimeoutMs, kHttpDefaultWaitBoundMs);
  EXPECT_EQ(HttpUseTimeouts(123456), -1);
}

TEST(HttpEngine, PhasesOnAClosedHandleFail) {
  EXPECT_EQ(HttpFlush(kHttpInvalidHandle), -1);
  EXPECT_EQ(HttpFinishRequest(123456), -1);
  EXPECT_EQ(HttpRead(123456, nullptr, 0), -1);
  EXPECT_EQ(HttpClose(123456), -1);
  EXPECT_EQ(HttpAvailable(kHttpInvalidHandle), -1);
  EXPECT_EQ(HttpOpen(nullptr, 0, kHttpGet, 1), kHttpInvalidHandle);
}

}  // namespace
