// The HTTP milestone MIDlet in the real emulator window (offscreen), installed in the
// untrusted and in the trusted third-party domain, against stock peers on loopback:
// Python's own http.server, the test server's echo page (which shows the request the
// handset sent), a listener that takes the request and never answers, and openssl
// s_server for HTTPS.

#include <cstdlib>
#include <fstream>
#include <string>

#include "net/http/http_engine.h"
#include "net/http/tests/loopback_servers.h"
#include "net/http/tests/network_window_test.h"
#include "net/tls/tests/test_pki.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

using http_test::LoopbackServer;
using http_test::LoopbackListener;

std::string origin(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

class HttpWindowTest : public NetworkWindowTest {
 protected:
  void SetUp() override {
    NetworkWindowTest::SetUp();
    // Short waits, so that the silent server's time-out shows within the test.
    HttpSetReadWaits(2000, 4000);
  }
  void TearDown() override {
    NetworkWindowTest::TearDown();
    HttpSetReadWaits(kHttpDefaultTimeoutMs, kHttpDefaultWaitBoundMs);
  }
  std::string Descriptor(const std::vector<std::string>& urls) {
    std::string path = Folder() + "/http.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: HttpSuite\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_HTTP_MIDLET_JAR) << "MIDlet-1: Http, , HttpMidlet\n"
        << "MIDlet-Permissions: javax.microedition.io.Connector.http, javax.microedition.io.Connector.https\n";
    for (std::size_t i = 0; i < urls.size(); ++i) jad << "Http-Url-" << i + 1 << ": " << urls[i] << "\n";
    return path;
  }
};

class HttpInTheEmulator : public HttpWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(HttpInTheEmulator, FetchesFromStockServersAndMarksTheAgent) {
  const bool trusted = GetParam() == kTrustedThirdPartyDomain;
  const std::string folder = http_test::scratchFolder(trusted ? "emulator_trusted" : "emulator_untrusted");
  std::ofstream(folder + "/index.html") << "<p>from the stock server</p>\n";
  auto stock = LoopbackServer::stockHttpServer(folder);
  LoopbackServer echo({"http"});
  LoopbackListener silent;  // takes the request and never answers
  ASSERT_TRUE(Start({Project("http", GetParam()), "-direct",
                     Descriptor({"get " + origin(stock->port()) + "/index.html",
                                 "missing " + origin(stock->port()) + "/no-such-file",
                                 "agent " + origin(echo.port()) + "/echo", "silent " + origin(silent.port()) + "/",
                                 "closed " + origin(silent.port()) + "/"})}));
  ASSERT_TRUE(RunUntil("DONE\n")) << Console().toStdString();
  const std::string console = Console().toStdString();
  const std::string expected[] = {
      "get: 200 OK\n",
      "get: body 29 \"<p>from the stock server</p>\"\n",
      "missing: 404 File not found\n",
      "silent: InterruptedIOException HTTP read timed out: no data from the server within the time-out\n",
      "closed: reader IOException connection closed\n",
      "closed: the closer returned\n",
  };
  for (const std::string& line : expected) EXPECT_NE(console.find(line), std::string::npos) << line << "---\n" << console;
  // Only an untrusted application's requests carry the mark.
  const std::size_t agent = console.rfind("agent: ");
  ASSERT_NE(agent, std::string::npos) << console;
  const std::string agentLine = console.substr(agent, console.find('\n', agent) - agent);
  EXPECT_EQ(agentLine.find("UNTRUSTED/1.0") != std::string::npos, !trusted) << agentLine;
  Screenshot(trusted ? "http_trusted_end.png" : "http_untrusted_end.png");
}

// openssl s_server sends its close_notify after the answer and keeps TCP open, waiting
// for the handset's: the body ends there, at once, not when the reads' wait bound (4 s
// here) gives up on a server that has nothing more to say.
TEST_F(HttpWindowTest, HttpsEndsWhereAServerThatKeepsTcpOpenClosedTheStream) {
  // Only a private copy of the program may have a store placed beside it.
  if (!std::getenv("QUOR_RUNS_FROM_COPY")) GTEST_SKIP() << "run through run_from_copy.sh, as ctest does";
  const tls_test::TestPki& pki = tls_test::TestPki::get();
  StoreBesideTheProgram store;
  tls_test::writeStore(store.path, {pki.root.get()});
  const std::string folder = http_test::scratchFolder("emulator_tls_end");
  tls_test::writePem(folder + "/server.pem", pki.loopback.get());
  tls_test::writeKeyPem(folder + "/server.key", pki.serverKey.get());
  std::ofstream(folder + "/page.html") << "<p>served by s_server</p>\n";
  auto statusPage = LoopbackServer::opensslServer("-www", folder + "/server.pem", folder + "/server.key", folder);
  auto files = LoopbackServer::opensslServer("-WWW", folder + "/server.pem", folder + "/server.key", folder);
  auto https = [](const LoopbackServer& s) { return "https://127.0.0.1:" + std::to_string(s.port()); };
  ASSERT_TRUE(Start({Project("https", kTrustedThirdPartyDomain), "-direct",
                     Descriptor({"status " + https(*statusPage) + "/", "file " + https(*files) + "/page.html"})}));
  ASSERT_TRUE(RunUntil("DONE\n")) << Console().toStdString();
  const std::string console = Console().toStdString();
  for (const char* line : {"status: 200 ok\n", "status: body ", "file: 200 ok\n", "file: body 26 \"<p>served by s_server</p>\"\n"})
    EXPECT_NE(console.find(line), std::string::npos) << line << "---\n" << console;
  EXPECT_EQ(console.find("Exception"), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(Domains, HttpInTheEmulator, ::testing::Values(kUntrustedDomain, kTrustedThirdPartyDomain),
                         DomainName);

}  // namespace
