/*
 * Runs the HTTP engine's Request against HTTP, HTTPS and CONNECT proxy servers on loopback, and
 * compares the bodies, phase events and console lines it yields with exact expectations. A plain
 * exchange goes through simpleGet, while the refusal tests step the phases by hand: wait, send
 * headers, wait, HttpFinishRequest, then read the failure event. The proxy port and the current
 * project are process-wide settings, so a test that changes one sets it back before the next test
 * runs.
 */
#include "net/http/http_session.h"

#include "settings/project_data.h"
#include "net/http/tests/engine_driver.h"
#include "net/http/tests/loopback_servers.h"
#include "net/tls/tests/test_pki.h"
#include "net/tls/tests/tls_test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace {

using namespace http_test;
using tls_test::TestPki;

// The post-increment gives each Request a target number that no earlier one here has had, starting
// with 5000.
std::atomic<std::int32_t> nextTarget{5000};

// An HTTPS server on loopback presenting the given certificate and chain.
struct HttpsServer {
  HttpsServer(const std::string& name, X509* certificate, const std::vector<X509*>& chain = {})
      : folder(scratchFolder(name)), record(folder + "/requests") {
    // The server's own certificate goes first and its issuers follow, the order in which a TLS
    // server reads a PEM chain.
    std::vector<X509*> all{certificate};
    all.insert(all.end(), chain.begin(), chain.end());
    tls_test::writePemChain(folder + "/cert.pem", all);
    // Whichever certificate is passed must have been made for this one key, or the server cannot
    // load the pair.
    tls_test::writeKeyPem(folder + "/key.pem", TestPki::get().serverKey.get());
    server = std::make_unique<LoopbackServer>(std::vector<std::string>{
        "https", "--cert", folder + "/cert.pem", "--key", folder + "/key.pem", "--record", record});
  }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(server->port()) + path;
  }
  // record is initialised from folder, so folder has to stay declared before it.
  std::string folder, record;
  std::unique_ptr<LoopbackServer> server;
};

// Holds the proxy port for one scope, also when an ASSERT leaves the test early. The destructor
// writes 0 and not the earlier value, so two of these must not overlap.
struct ProxyOn {
  ProxyOn(std::uint16_t port) { ProxySetting::get().port = port; }
  ~ProxyOn() { ProxySetting::get().port = 0; }
};

// Cuts after the first blank line; the 4 is the length of its two CRLF pairs. A response without
// one gives an empty string, which fails the comparison with a real body.
std::string bodyOf(const std::string& response) {
  auto end = response.find("\r\n\r\n");
  return end == std::string::npos ? "" : response.substr(end + 4);
}

TEST(HttpSession, HttpsWithoutProxyReportsTheAcceptedServer) {
  HttpsServer server("https_plain", TestPki::get().loopback.get());
  Request request(server.url("/hello"), kHttpGet, nextTarget++);
  EXPECT_EQ(bodyOf(request.simpleGet()), "Hello, world\n");
  std::vector<HttpEvent>& e = request.events();
  std::int32_t t = request.target();
  // Stops the test here if events are lacking, since indexes 2 and 3 below would read past the
  // end.
  ASSERT_GE(e.size(), 4u);
  EXPECT_EQ(e[2], (HttpEvent{t, 2, 0}));  // the connection is made by the finish phase
  EXPECT_EQ(e[3], (HttpEvent{t, 6, 0}));
}

TEST(HttpSession, HttpsThroughAConnectProxy) {
  HttpsServer server("https_proxied", TestPki::get().viaIntermediate.get(), {TestPki::get().intermediate.get()});
  std::string record = scratchFolder("proxy") + "/connect";
  LoopbackServer proxy({"proxy", "--record", record});
  ProxyOn on(proxy.port());
  Request request(server.url("/hello"), kHttpGet, nextTarget++);
  EXPECT_EQ(bodyOf(request.simpleGet()), "Hello, world\n");
  unsigned port = server.server->port();
  // The whole record is compared, so an added, missing or reordered field in the CONNECT head
  // fails the test.
  EXPECT_EQ(readFile(record), "CONNECT 127.0.0.1:" + std::to_string(port) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                  std::to_string(port) + "\r\nConnection: Close\r\nContent-Length: 0\r\n"
                                  "Proxy-Connection: Keep-Alive\r\nPragma: no-cache\r\n\r\n");
}

TEST(HttpSession, ProxyRefusingTheTunnel) {
  HttpsServer server("https_refused", TestPki::get().loopback.get());
  LoopbackServer proxy({"proxy", "--answer", "HTTP/1.1 407 Proxy Authentication Required"});
  ProxyOn on(proxy.port());
  Request request(server.url("/hello"), kHttpGet, nextTarget++);
  request.expectPhase();
  request.headers({});
  request.expectPhase();
  HttpFinishRequest(request.handle());
  // A refused tunnel shows up as code 0 with the general error value, in the first event after
  // HttpFinishRequest.
  EXPECT_EQ(request.expectPhase(), (HttpEvent{request.target(), 0, kHttpErrorValue}));
  request.close();
}

// What a man in the middle, or a careless server, presents: each refused, and nothing of
// the request reaches it.
TEST(HttpSession, CertificateRefusals) {
  const TestPki& pki = TestPki::get();
  struct Row {
    const char* name;
    X509* certificate;
    std::vector<X509*> chain;
    // The value expected in the code 0 event. A root that the server sends along itself earns no
    // trust: that row gives 108, just as the self-signed one does.
    std::int32_t value;
  } rows[] = {
      {"expired", pki.expired.get(), {}, 103},
      {"not yet valid", pki.notYetValid.get(), {}, 106},
      {"valid for another host", pki.otherHost.get(), {}, 107},
      {"unknown root", pki.unknownRoot.get(), {pki.otherRoot.get()}, 108},
      {"self-signed", pki.selfSigned.get(), {}, 108},
      {"forged below a genuine intermediate", pki.forgedBelowIntermediate.get(), {pki.intermediate.get()}, 108},
      {"seventeen name parts", pki.seventeenParts.get(), {}, 114},
  };
  for (const Row& row : rows) {
    // Counts the decrypted bytes that reach the server's handler. It is atomic because the handler
    // adds to it while the test runs, and declared before the server so that it outlives the
    // handler's reference.
    std::atomic<int> received{0};
    tls_test::TlsTestServer server(row.certificate, pki.serverKey.get(), row.chain, [&](SSL* ssl, int) {
      char buffer[256];
      for (int n; (n = SSL_read(ssl, buffer, sizeof buffer)) > 0;) received += n;
    });
    // A POST with an Authorization field, so that a request sent before the certificate is judged
    // would show up in received.
    Request request("https://127.0.0.1:" + std::to_string(server.port()) + "/hello", kHttpPost, nextTarget++);
    request.expectPhase();
    request.headers({{"Authorization", "Basic c2VjcmV0"}});
    request.expectPhase();
    HttpFinishRequest(request.handle());
    HttpEvent first = request.expectPhase();
    // Two failure events follow the finish call: first the one with the certificate's own value,
    // then one whose code alone is checked.
    EXPECT_EQ(first, (HttpEvent{request.target(), 0, row.value})) << row.name;
    EXPECT_EQ(request.expectPhase().code, 0) << row.name;  // the finish phase's own failure
    request.close();
    EXPECT_EQ(received.load(), 0) << row.name;
  }
}

// The same lines whether a read went through the worker or took what had arrived.
TEST(HttpSession, TrafficLogLinesAndDumps) {
  static LoopbackServer server({"http"});
  for (bool arrivedFirst : {false, true}) {
    CProjectData project;
    project.m_option.m_httpLog = 1;
    // The engine is handed a pointer to a local of this loop pass, so it has to be cleared before
    // the pass ends. Clearing it further down also sets up the quiet request.
    SetCurrentProject(&project);
    testing::internal::CaptureStdout();
    Request request("http://127.0.0.1:" + std::to_string(server.port()) + "/hello", kHttpGet, nextTarget++);
    request.simpleGet({}, arrivedFirst);
    std::string out = testing::internal::GetCapturedStdout();
    SetCurrentProject(nullptr);
    char line[160];
    HttpHandle h = request.handle();
    const char* expected[] = {
        "###[INFO] Http Open : HttpHandle : %x  Access URL : http://127.0.0.1:",
        "###[INFO] Http Open : URL length : ",
        "###[INFO] Http writeRequestLine : Success. HttpHandle : %x\n",
        "###[INFO] Http WriteHeader : Success. HttpHandle : %x\n",
        "###[INFO] HttpSessionSend : HttpHandle : %x  SendRequest Length ",
        "[HTTP]\n47 45 54 20 2f 68 65 6c 6c 6f 20 48 54 54 50 2f  : GET /hello HTTP/\n",
        "###[INFO] HttpSessionSend : HttpHandle : %x  Sent deta Length ",
        "###[INFO] HttpRead : Access HttpHandle : %x\n###[INFO] HttpSessionRecv : HttpHandle : %x  Receive buff Length 8192\n",
        "[HTTP]\n48 54 54 50 2f 31 2e 31 20 32 30 30 20 4f 4b 0d  : HTTP/1.1 200 OK_\n",
        "###[INFO] HttpSessionRecv : HttpHandle : %x  Received deta Length 0\n",
        "###[INFO] Http closeConnection : Normal end.  HttpHandle : %x\n",
    };
    for (const char* text : expected) {
      // Each text serves as a format: h is passed twice for the entry with two %x, and snprintf
      // ignores the arguments left over in the others. A new entry must hold no other % sign.
      std::snprintf(line, sizeof line, text, h, h);
      EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;
    }
    // The same fetch with no current project must print nothing at all, on either read path.
    testing::internal::CaptureStdout();
    Request quiet("http://127.0.0.1:" + std::to_string(server.port()) + "/hello", kHttpGet, nextTarget++);
    quiet.simpleGet({}, arrivedFirst);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << arrivedFirst;
  }
}

TEST(HttpSession, HexDumpLayout) {
  testing::internal::CaptureStdout();
  TraceHexDump("[HTTP]\n", reinterpret_cast<const std::uint8_t*>("GET /"), 5);
  // The hex column is 48 wide, three characters for each of 16 bytes: 5 bytes fill 15, and 33
  // spaces pad the rest so the text column lines up.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[HTTP]\n47 45 54 20 2f " + std::string(33, ' ') + " : GET /\n");
  // One byte more than a row holds: 0x7F moves to a second row with 3 + 45 characters of hex
  // column. Both it and the carriage return appear as an underscore in the text.
  const std::uint8_t seventeen[17] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', '\r', 0x7F};
  testing::internal::CaptureStdout();
  TraceHexDump("[HTTPS]\n", seventeen, 17);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[HTTPS]\n30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 0d  : 0123456789abcde_\n"
            "7f " + std::string(45, ' ') + " : _\n");
}

}  // namespace
