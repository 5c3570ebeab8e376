// The over-the-air HTTP client against a server on loopback: the request bytes, the
// response rules (lengths, statuses, content types), refused URLs, the proxy, hostile
// answers, Base64 of the credentials, and the response readers under mutated input.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ams/appbase/ams_trace.h"
#include "ams/ota/fuzz/ota_response_fuzz_target.h"
#include "ams/ota/network_setting.h"
#include "ams/ota/ota_download.h"
#include "ams/ota/ota_notifications.h"
#include "ams/ota/ota_credentials.h"
#include "ams/ota/ota_http_client.h"
#include "ams/ota/tests/ota_test_server.h"
#include "net/http/http_host_services.h"
#include "settings/project_data.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

using ota_test::OtaTestServer;
using ota_test::reply;

// Collects the diagnostic text written while the object lives. The sink holds a pointer to this
// object, so the destructor takes it out again before the string and the mutex go. Create one
// before the exchange whose messages are wanted; text written earlier is not caught.
class Traces {
 public:
  Traces() {
    NAppSetDiagnosticSink([this](const std::string& text) {
      // Messages may be written on another thread than the one that calls text(), so appending and
      // copying take the same lock.
      std::lock_guard<std::mutex> lock(mutex_);
      text_ += text;
    });
  }
  ~Traces() { NAppSetDiagnosticSink(nullptr); }
  // Gives a copy made under the lock, so a caller can search it while later messages are still
  // being appended.
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

// The outcome of one exchange in strings of its own. The body and type are filled only when the
// result is 0, so they stay empty for every refused or failed answer.
struct Exchange {
  std::int32_t result = 0;
  std::string body, type;
};

// Runs one whole exchange on a fresh context, so that nothing one case receives can be seen by the
// next. The credentials are passed on as given: a caller hands over text that is already Base64.
Exchange exchange(const std::string& url, const char* credentials = nullptr, const char* body = nullptr,
                  std::int32_t kind = kOtaGet) {
  NAppOtaHttpContext* context = NAppOtaHttpContextCreate(kOtaReceiveBufferSize);
  EXPECT_NE(context, nullptr);
  NAppOtaHttpResponse response{};
  Exchange e;
  e.result = NAppOtaHttpConnect(context, &response, url.data(), static_cast<std::int32_t>(url.size()), credentials,
                                credentials ? static_cast<std::int32_t>(std::strlen(credentials)) : 0, body, 0, kind);
  // The response gives pointers with lengths, not terminated strings. They are copied here, before
  // the context is freed, so that the Exchange does not depend on anything the context holds.
  if (e.result == 0) {
    e.body.assign(response.body, static_cast<std::size_t>(response.bodyLength));
    e.type.assign(response.contentType, static_cast<std::size_t>(response.contentTypeLength));
  }
  NAppOtaHttpContextFree(context);
  return e;
}

// To an origin server the request line carries the path and query, not the whole URL
// (a plain file server answers an absolute target with 404).
TEST(OtaHttpClient, SendsTheRequestBytesOfEachKind) {
  OtaTestServer server([](const std::string&) { return reply(200, "text/plain", "ok"); });
  // The URL has both a query and a fragment: the query belongs in the request line, while "#top"
  // is for the client alone and must not be sent.
  std::string url = server.base() + "/app/x.jar?v=1#top";
  std::string target = "/app/x.jar?v=1";
  // Not http's default port: Host names it (HTTP/1.1).
  std::string host = "Host:127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  // The request is compared whole, so the order of the header lines and their spacing count:
  // Authorization stands before Host, and Content-Length between Host and Connection. A body of
  // "900 Success" has 11 characters, hence Content-Length: 11.
  struct Case {
    const char* credentials;
    const char* body;
    std::int32_t kind;
    std::string request;
  } cases[] = {
      {nullptr, nullptr, kOtaGet, "GET " + target + " HTTP/1.1\r\n" + host + "Connection:close\r\n\r\n"},
      {"YWJj", nullptr, kOtaGet,
       "GET " + target + " HTTP/1.1\r\nAuthorization: Basic YWJj\r\n" + host + "Connection:close\r\n\r\n"},
      {nullptr, "900 Success", kOtaPost,
       "POST " + target + " HTTP/1.1\r\n" + host + "Content-Length: 11\r\nConnection:close\r\n\r\n900 Success"},
      {nullptr, "912 Deletion Notification", kOtaPost,
       "POST " + target + " HTTP/1.1\r\n" + host + "Content-Length: 25\r\nConnection:close\r\n\r\n912 Deletion Notification"},
  };
  for (const Case& c : cases) {
    // Forgets the previous case's request, so that the wait for one request and the index 0 below
    // both mean this case's.
    server.clearRequests();
    Exchange e = exchange(url, c.credentials, c.body, c.kind);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.body, "ok");
    EXPECT_EQ(e.type, "text/plain");
    // The client can return before the server has counted the request, so the test waits. The
    // assertion is fatal because the next line would otherwise index an empty list.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0], c.request);
  }
  // The root path is the edge case: with "/#x" the fragment is cut off and "/" must remain, since
  // a request line needs a target.
  const std::pair<std::string, std::string> targets[] = {{"/", "/"}, {"/?q=1", "/?q=1"}, {"/#x", "/"}};
  for (const auto& [suffix, expected] : targets) {
    server.clearRequests();
    EXPECT_EQ(exchange(server.base() + suffix, nullptr, nullptr, kOtaGet).result, 0);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0], "GET " + expected + " HTTP/1.1\r\n" + host + "Connection:close\r\n\r\n") << suffix;
  }
}

TEST(OtaHttpClient, ReadsResponsesByTheirLengthStatusAndType) {
  // The body alone is as long as the whole receive buffer, so together with its header it cannot
  // fit.
  std::string big(kOtaReceiveBufferSize, 'x');
  // A result of 0 means that a typed answer was read, not that the status was 200: 302 and 500
  // with a content type give 0 and their body. 401, 404 and 407 come back as the result itself,
  // with no body. The trace is null where no message is checked.
  struct Case {
    const char* what;
    std::string answer;
    std::int32_t result;
    std::string body;
    const char* trace;
  } cases[] = {
      {"Content-Length", reply(200, "text/plain", "hello"), 0, "hello", nullptr},
      {"bytes beyond the length", reply(200, "a/b", "hello") + "JUNK", 0, "hello", nullptr},
      {"no length: read to close", reply(200, "a/b", "to the end", false), 0, "to the end", nullptr},
      {"length with a trailing blank is unknown", "HTTP/1.1 200 OK\r\nContent-Type: a/b\r\ncontent-length: 2 \r\n\r\nabcd",
       0, "abcd", nullptr},
      {"a length above 2^31 is unknown", "HTTP/1.1 200 OK\r\nContent-Type: a/b\r\nContent-Length: 99999999999\r\n\r\nab",
       0, "ab", nullptr},
      {"closed early", "HTTP/1.1 200 OK\r\nContent-Type: a/b\r\nContent-Length: 10\r\n\r\nabcd", 0, "abcd", nullptr},
      {"302 with a type", reply(302, "text/html", "moved"), 0, "moved", nullptr},
      {"500 with a type", reply(500, "text/html", "oops"), 0, "oops", nullptr},
      {"401", reply(401, "text/html", "who?"), 401, "", nullptr},
      {"404", reply(404, "", ""), 404, "", nullptr},
      {"407", reply(407, "text/html", ""), 407, "", nullptr},
      {"an HTTP/1.0 server's status", "HTTP/1.0 404 No\r\nContent-Type: a/b\r\n\r\nx", 404, "", nullptr},
      {"an HTTP/1.0 success", "HTTP/1.0 200 OK\r\nContent-Type: a/b\r\n\r\nx", 0, "x", nullptr},
      {"another version is not read", "HTTP/2.0 401 No\r\nContent-Type: a/b\r\n\r\nx", 0, "x", nullptr},
      {"type name in any case", "HTTP/1.1 200 OK\r\ncontent-TYPE:   a/b\r\n\r\nx", 0, "x", nullptr},
      {"no type", reply(200, "", "x"), -1, "", "[analyzeHeader] ERROR: No Content-Type header.\n"},
      {"a type only inside another name", "HTTP/1.1 200 OK\r\nX-Content-Type: a/b\r\n\r\nx", -1, "",
       "[analyzeHeader] ERROR: No Content-Type header.\n"},
      {"nothing", "", -1, "", "[HttpRecv] ERROR: Connection is closed in receiving response header.\n"},
      {"half a header", "HTTP/1.1 200 OK\r\nContent-Ty", -1, "",
       "[HttpRecv] ERROR: Connection is closed in receiving response header.\n"},
      {"a declared body larger than the buffer", "HTTP/1.1 200 OK\r\nContent-Type: a/b\r\nContent-Length: 2000000\r\n\r\nab",
       -1, "", "[HttpRecv] ERROR: buffer is short.\n"},
      {"more than the buffer without a length", reply(200, "a/b", big, false), -1, "",
       "[HttpRecv] ERROR: buffer is short.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own server, since the answer is fixed when the server is made. The answer
    // is captured by reference, which holds because the server ends with this turn of the loop.
    OtaTestServer server([&](const std::string&) { return c.answer; });
    Traces traces;
    Exchange e = exchange(server.base() + "/r");
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(e.body, c.body);
    if (c.trace) {
      EXPECT_NE(traces.text().find(c.trace), std::string::npos) << traces.text();
      // A failed step is followed by the exchange's own line; a missing type is not a failed step.
      bool step = std::string(c.trace).rfind("[analyzeHeader]", 0) != 0;
      // Checks both directions: the exchange's own line must be there after an [HttpRecv] message
      // and must be absent after an [analyzeHeader] one.
      EXPECT_EQ(traces.text().find("[NAppOtaHttpConnect]!!ERROR!! httpRecv ERROR!!\n") != std::string::npos, step);
    }
  }
}

// A cancel check that answers true once its time has come.
std::atomic<std::int64_t> cancelAtMs{0};
// Uses the steady clock, so a change of the system time during a wait cannot shift the deadlines
// or the measured durations.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Takes no arguments, so the moment reaches it through the atomic, where 0 means never. If an
// exchange starts at 10000 with a cancel after 500, cancelAtMs is 10500 and the answer is true
// from then on.
bool cancelDue() { return cancelAtMs > 0 && nowMs() >= cancelAtMs; }

// A server that takes the connection and never says a word: a socket that listens and
// never accepts (the kernel completes the connection). Full, its one place in the queue is
// taken, and a connection is never completed (the kernel drops the client's requests).
struct SilentServer {
  explicit SilentServer(bool full = false) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 from the braces, so bind lets the kernel choose a free one and parallel
    // runs do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog of 0 Linux still keeps one completed connection in the queue, which is the
    // place the filler takes below.
    EXPECT_EQ(listen(listener, full ? 0 : 4), 0);
    // Reads the chosen port back into the same address. Both the base URL and the filler's connect
    // need it, so this has to come before them.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    if (!full) return;
    filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~SilentServer() {
    // The filler is -1 unless the server was made full.
    if (filler >= 0) close(filler);
    close(listener);
  }
  int listener = -1, filler = -1;
  std::string base;
};

// The read time-out bounds the whole exchange, so a server that sends a byte now and then
// cannot hold the client past it; the cancel check ends a silent or a trickling exchange
// at once. The failure says why.
TEST(OtaHttpClient, TheDeadlineAndTheCancelCheckBoundTheWholeExchange) {
  OtaTestServer trickling([](const std::string&) { return reply(200, "text/vnd.sun.j2me.app-descriptor", "MIDlet-Name: T\r\n"); });
  // The pace keeps data arriving all the time, so a time-out that started again with each piece
  // received would not fire. Only a limit on the whole exchange ends this one.
  trickling.setPace(std::chrono::milliseconds(1000));
  SilentServer silent, full(true);
  // The lower bound matters as much as the upper: it shows that the exchange really waited and did
  // not fail at once for some other reason. A cancel after 1500 ms must end between 1400 and 3000
  // ms; the deadline cases get one second below the time-out and five above it.
  struct Case {
    const char* what;
    std::string url;
    std::int64_t cancelAfterMs;  // 0: never
    std::int32_t result;
    std::int64_t leastMs, mostMs;
    const char* why;
  } cases[] = {
      {"a trickle ends at the deadline", trickling.base() + "/t.jad", 0, -1, kOtaReadTimeoutMs - 1000,
       kOtaReadTimeoutMs + 5000, "the answer was not whole after 30 s ("},
      {"the end key ends a trickle", trickling.base() + "/t.jad", 1500, kOtaCancelled, 1400, 3000, "the user ended it"},
      {"the end key ends a silence", silent.base + "/t.jad", 500, kOtaCancelled, 400, 2000, "the user ended it"},
      {"the end key ends a connection never taken", full.base + "/t.jad", 500, kOtaCancelled, 400, 2000,
       "the user ended it"},
      {"a connection never taken ends at the deadline, not as a cancel", full.base + "/t.jad", 0, -1,
       kOtaReadTimeoutMs - 1000, kOtaReadTimeoutMs + 5000, "the server could not be reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The helper exchange() does not serve here: the cancel check must be set between creating the
    // context and connecting, and the failure is described from the context before it is freed.
    NAppOtaHttpContext* context = NAppOtaHttpContextCreate(kOtaReceiveBufferSize);
    ASSERT_NE(context, nullptr);
    context->cancelCheck = cancelDue;
    std::int64_t start = nowMs();
    // Counted from the same start as the measured duration, so the case's bounds apply to it
    // directly.
    cancelAtMs = c.cancelAfterMs > 0 ? start + c.cancelAfterMs : 0;
    NAppOtaHttpResponse response{};
    std::int32_t result = NAppOtaHttpConnect(context, &response, c.url.data(), static_cast<std::int32_t>(c.url.size()),
                                             nullptr, 0, nullptr, 0, kOtaGet);
    std::int64_t took = nowMs() - start;
    EXPECT_EQ(result, c.result);
    EXPECT_GE(took, c.leastMs);
    EXPECT_LE(took, c.mostMs);
    EXPECT_NE(NAppOtaDescribeFailure(context, result).find(c.why), std::string::npos)
        << NAppOtaDescribeFailure(context, result);
    NAppOtaHttpContextFree(context);
  }
  // The time is shared by the whole program, so it is cleared for whatever runs next.
  cancelAtMs = 0;
}

TEST(OtaHttpClient, RefusesUrlsOtherThanPlainHttpWithoutConnecting) {
  OtaTestServer server([](const std::string&) { return reply(200, "a/b", "x"); });
  std::string port = std::to_string(server.port());
  std::vector<std::string> refused = {"https://127.0.0.1:" + port + "/a", "ftp://127.0.0.1:" + port + "/a", "http://",
                                      "/relative/app.jar", "http://127.0.0.1:0/a", "http://127.0.0.1:65536/a",
                                      "http://127.0.0.1:/a", "http://127.0.0.1:",
                                      "http://127.0.0.1:" + port + "x/a", "http://127.0.0.1:" + port + "?q", "http:///a"};
  for (const std::string& url : refused) {
    EXPECT_EQ(exchange(url).result, -1) << url;
  }
  EXPECT_EQ(exchange("HTTP://127.0.0.1:" + port + "/a").result, 0);  // the scheme in any case
  EXPECT_TRUE(server.waitForRequests(1));  // a request counts once its answer is out
  // Exactly one request, the accepted one: had a refused URL that names this server's port been
  // sent, it would be counted too.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(OtaHttpClient, ParsesHostPortAndPath) {
  // The path is everything after the host and port, query and fragment included, and is empty when
  // nothing follows. Port 65536 would become 0 if it were cut to 16 bits, and the long one
  // overflows 32 bits, so both must be refused before they are narrowed.
  struct Case {
    const char* url;
    std::int32_t result;
    const char* host;
    std::uint16_t port;
    const char* path;
  } cases[] = {
      {"http://h:8080/p", 0, "h", 8080, "/p"},
      {"http://example.com", 0, "example.com", 80, ""},
      {"http://h?x", 0, "h", 80, "?x"},
      {"http://h#f", 0, "h", 80, "#f"},
      {"HtTp://h:1", 0, "h", 1, ""},
      {"http://h:65535/", 0, "h", 65535, "/"},
      {"http://h:65536/", -1, "", 0, ""},
      {"http://h:99999999999999999/", -1, "", 0, ""},
      {"http://h:-1/", -1, "", 0, ""},
      {"http://:80/", -1, "", 0, ""},
      {"https://h/", -1, "", 0, ""},
  };
  for (const Case& c : cases) {
    NAppOtaUrl url{};
    ASSERT_EQ(NAppOtaParseUrl(c.url, static_cast<std::int32_t>(std::strlen(c.url)), &url), c.result) << c.url;
    // After a refusal only the result is checked; the empty host and the port 0 in those rows are
    // fillers.
    if (c.result != 0) continue;
    EXPECT_EQ(std::string(url.host, static_cast<std::size_t>(url.hostLength)), c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(std::string(url.path, static_cast<std::size_t>(url.pathLength)), c.path);
  }
}

// Names under .invalid are reserved and do not resolve, so the body "via proxy" can only come from
// the loopback server acting as the proxy.
TEST(OtaHttpClient, GoesThroughTheProjectProxyWithTheOriginInTheRequest) {
  OtaTestServer proxy([](const std::string&) { return reply(200, "a/b", "via proxy"); });
  CProjectData project("proxy");
  project.m_java.m_network.m_useProxy = 1;
  project.m_java.m_network.m_proxyAddress = "127.0.0.1";
  project.m_java.m_network.m_proxyPort = proxy.port();
  // The project is made current before the settings are initialised. Further down they are
  // initialised again with no current project, and the origin itself comes back.
  SetCurrentProject(&project);
  ASSERT_EQ(NAppNetworkSettingInitialize(), 0);
  Exchange e = exchange("http://origin.invalid:8080/app.jar");
  // The Java applications' HTTP engine asks the same setting, for http and https alike.
  NAppNetworkSettingServeHttpEngine();
  HttpProxyAnswer engine = HttpGetHostServices().proxy(true, "origin.invalid", 443);
  // Puts the default services back before the settings are finalised, so the HTTP engine does not
  // go on asking them.
  HttpSetHostServices(HttpDefaultHostServices());
  EXPECT_EQ(engine.host, "127.0.0.1");
  EXPECT_EQ(engine.port, proxy.port());
  EXPECT_TRUE(engine.viaProxy);
  NAppNetworkSettingFinalize();
  // The project is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  SetCurrentProject(nullptr);
  EXPECT_EQ(e.body, "via proxy");
  ASSERT_TRUE(proxy.waitForRequests(1));
  ASSERT_EQ(proxy.requests().size(), 1u);
  // A proxy has to be told where to go, so the request line carries the absolute URL, unlike the
  // path sent to an origin server. Host names the origin and its port too, not the proxy.
  EXPECT_EQ(proxy.requests()[0], "GET http://origin.invalid:8080/app.jar HTTP/1.1\r\nHost:origin.invalid:8080\r\nConnection:close\r\n\r\n");

  // Without a proxy the origin is asked for itself.
  NAppHostAddress origin{"origin.invalid", 8080}, target{nullptr, 0};
  ASSERT_EQ(NAppNetworkSettingInitialize(), 0);
  // The target starts with a null host and port 0, so the values checked next must have been
  // filled in by this call.
  NAppNetworkSettingGetHttpProxy(&origin, &target);
  EXPECT_STREQ(target.host, "origin.invalid");
  EXPECT_EQ(target.port, 8080);
}

TEST(OtaHttpClient, EncodesCredentialsInStandardBase64) {
  // Three bytes become four characters. Two bytes left over end in one "=", a single byte in two,
  // and empty input gives empty output.
  EXPECT_EQ(NAppBase64Encode("abc"), "YWJj");
  EXPECT_EQ(NAppBase64Encode("ab"), "YWI=");
  EXPECT_EQ(NAppBase64Encode("a"), "YQ==");
  EXPECT_EQ(NAppBase64Encode(""), "");
  EXPECT_EQ(NAppBase64Encode("user:pass"), "dXNlcjpwYXNz");
  // Long credentials stay one line (the mail form would break them after 76 characters).
  std::string encoded = NAppBase64Encode(std::string(100, 'a'));
  // 100 bytes are 33 groups of three, giving 132 characters, and one byte left over, giving four
  // more: 136. The last four, from position 132, are therefore the encoding of a single "a".
  EXPECT_EQ(encoded.size(), 136u);
  EXPECT_EQ(encoded.find('\r'), std::string::npos);
  EXPECT_EQ(encoded.substr(132), "YQ==");
}

TEST(OtaHttpClient, ResponseReadersSurviveMutatedAnswers) {
  // The seeds sit close to the readers' limits: headers with empty values, a status too large for
  // 32 bits, and a length of 4294967296, which is 2^32 and would turn into 0 if cut to 32 bits.
  std::vector<std::string> seeds = {
      reply(200, "text/vnd.sun.j2me.app-descriptor", "MIDlet-Name: A\r\n"),
      "HTTP/1.1 401 X\r\nContent-Length: 0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Type:\r\nContent-Length:\r\n\r\n",
      "HTTP/1.1 999999999999 OK\r\nContent-Length: 4294967296\r\nContent-Type: a\r\n\r\n",
      "http://127.0.0.1:8080/a?b#c",
      "\r\n\r\n",
  };
  // The seed is fixed, so the generator gives the same numbers in every run and a failure can be
  // repeated.
  std::mt19937 random(26);
  for (const std::string& seed : seeds) {
    // Each seed goes in unchanged first, then in 5000 mutated forms.
    fuzzOtaResponse(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < 5000; ++i) {
      std::string input = seed;
      int edits = 1 + static_cast<int>(random() % 4);
      // An erase can leave the input empty. The loop stops then, because the remainder by a size
      // of 0 is undefined.
      for (int k = 0; k < edits && !input.empty(); ++k) {
        std::size_t at = random() % input.size();
        switch (random() % 3) {
          case 0: input[at] = static_cast<char>(random()); break;
          // Removes up to eight characters; erase stops at the end of the string, so the count may
          // reach past it.
          case 1: input.erase(at, 1 + random() % 8); break;
          // Inserts one to four copies of one character out of CR, LF, colon, zero and blank, the
          // ones that separate header lines, names, and numbers.
          default: input.insert(at, std::string(1 + random() % 4, "\r\n:0 "[random() % 5])); break;
        }
      }
      // No result is compared here: trouble shows as a crash or a hang inside the target.
      fuzzOtaResponse(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}

// userpass.txt beside a program folder of the test's own.
class Credentials {
 public:
  std::string folder() const { return folder_; }
  // Makes the folder and writes the file before the services that point to them are installed. The
  // content is written byte for byte, so a test can choose whether the line has an ending.
  explicit Credentials(const std::string& content) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/ota_download_test.XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before any download reads it.
    std::ofstream(folder_ + "userpass.txt", std::ios::binary) << content;
    gui_.setProgramFolder(folder_);
    gui_.setProjectAppFolder(folder_);
    PsaiSetGuiServices(&gui_);
  }
  ~Credentials() {
    // The services are withdrawn first, because the global pointer leads to a member of this
    // object. Removing the folder also removes whatever a test left in it, such as the queue of
    // deletions.
    PsaiSetGuiServices(nullptr);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::string folder_;
  PsaiHeadlessGui gui_;
};

TEST(OtaDownload, RetriesA407WithProxyAuthorization) {
  Credentials credentials("user:pass\r\n");
  // Only the proxy form of the header, as a whole line, earns the archive. The expected value
  // encodes "user:pass" without the CR LF that ends the file's line, so the line ending must not
  // get into the credentials.
  OtaTestServer server([](const std::string& request) {
    return request.find("\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n") != std::string::npos
               ? reply(200, "application/java-archive", "JAR!")
               : reply(407, "text/html", "proxy login");
  });
  std::string jar;
  std::int32_t status = 900;
  // The 4 is the length of "JAR!". The status goes in as 900 and must come out unchanged, since
  // the 407 was overcome by the second request.
  EXPECT_EQ(NAppOtaDownloadJar(server.base() + "/a.jar", 4, true, &jar, &status), 0);
  EXPECT_EQ(jar, "JAR!");
  EXPECT_EQ(status, 900);
  EXPECT_TRUE(server.waitForRequests(2));
  // One request without credentials and one with them, and no more.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(OtaDownload, SendsNoCredentialsToAnotherServer) {
  Credentials credentials("user:pass");
  OtaTestServer server([](const std::string&) { return reply(401, "text/html", "login"); });
  std::string jar;
  std::int32_t status = 900;
  // With false in place of the true above, the 401 is final: the call gives -2 and sets the status
  // to 907, although userpass.txt is there to be read.
  EXPECT_EQ(NAppOtaDownloadJar(server.base() + "/a.jar", 4, false, &jar, &status), -2);
  EXPECT_EQ(status, 907);
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_EQ(server.requests().size(), 1u);
  // The plain word also matches Proxy-Authorization, so neither header may appear.
  EXPECT_EQ(server.requests()[0].find("Authorization"), std::string::npos);

  EXPECT_TRUE(NAppOtaSameServer("http://Example.COM/app.jad", "http://example.com:80/x/app.jar"));
  EXPECT_FALSE(NAppOtaSameServer("http://example.com/app.jad", "http://example.com:8080/app.jar"));
  EXPECT_FALSE(NAppOtaSameServer("http://example.com/app.jad", "http://example.org/app.jar"));
  EXPECT_FALSE(NAppOtaSameServer("file://app.jad", "http://example.com/app.jar"));
}

TEST(OtaNotifications, DeletionsGoFirstAndOnlyUndeliveredOnesStayQueued) {
  // Used here for its folder, where the queue of deletions is kept; the credentials themselves are
  // empty.
  Credentials folder("");
  OtaTestServer server([](const std::string&) { return reply(200, "text/plain", "noted"); });
  std::string nobody;
  {
    OtaTestServer gone([](const std::string&) { return std::string(); });
    nobody = gone.base() + "/deleted";  // nothing listens there once it has gone
  }
  ASSERT_TRUE(NAppOtaQueueDeleteNotification(server.base() + "/deleted/1"));
  // The unreachable address stands between two good ones, to show that a failed delivery neither
  // stops the later ones nor removes itself from the queue.
  ASSERT_TRUE(NAppOtaQueueDeleteNotification(nobody));
  ASSERT_TRUE(NAppOtaQueueDeleteNotification(server.base() + "/deleted/2"));
  // Set after the deletions and with a code only; the text "904 JAR size mismatch" in the request
  // body is made from that code when it is sent.
  NAppOtaSetPendingNotification(server.base() + "/installed", 904);
  NAppOtaSendNotifications();
  // Four notifications go out but only three can arrive here: both deletions in the order they
  // were queued, then the installation's status.
  ASSERT_TRUE(server.waitForRequests(3));
  std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(ota_test::requestBody(requests[0]), "912 Deletion Notification");
  EXPECT_EQ(ota_test::requestPath(requests[0]), "/deleted/1");
  EXPECT_EQ(ota_test::requestPath(requests[1]), "/deleted/2");
  EXPECT_EQ(ota_test::requestBody(requests[2]), "904 JAR size mismatch");
  std::ifstream queue(folder.folder() + "delete_notify.dat", std::ios::binary);
  // The queue is rewritten with just the undelivered address, one to a line and ended by CR LF.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(queue), std::istreambuf_iterator<char>()), nobody + "\r\n");

  // The pending notification is sent once.
  NAppOtaSendNotifications();
  // A fourth request would be the installation's status sent again. The deletion still queued is
  // tried at an address where nothing listens, so it cannot be counted here.
  EXPECT_FALSE(server.waitForRequests(4, 1));
}

}  // namespace
