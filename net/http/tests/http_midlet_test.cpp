// HTTP and HTTPS from a MIDlet in the real vmrun: a test MIDlet fetches from servers on
// loopback (Python's http.server-style test server, HTTPS with a test CA that the
// certificate store tool placed in the store beside the program) and prints what the
// MIDP API answers; the man-in-the-middle servers are refused.
#include "settings/project_data.h"
#include "settings/project_paths.h"
#include "net/http/tests/loopback_servers.h"
#include "net/tls/tests/test_pki.h"
#include "net/tls/tests/tls_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <openssl/bio.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using http_test::LoopbackServer;
using tls_test::TestPki;

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

struct TlsFiles {
  std::string cert, key;
};

TlsFiles writeIdentity(const std::string& folder, const std::string& name, X509* certificate) {
  TlsFiles files{folder + "/" + name + ".pem", folder + "/" + name + ".key"};
  tls_test::writePem(files.cert, certificate);
  tls_test::writeKeyPem(files.key, TestPki::get().serverKey.get());
  return files;
}

std::unique_ptr<LoopbackServer> httpsServer(const TlsFiles& files) {
  return std::make_unique<LoopbackServer>(std::vector<std::string>{"https", "--cert", files.cert, "--key", files.key});
}

// vmrun reads the store beside itself: a link of the program in the folder, and the store
// that trusts the test root, made by the certificate store tool. The tool's output.
std::string placeVmrunBesideTheTestRoot(const std::string& folder) {
  fs::create_hard_link(QUOR_VMRUN, folder + "/vmrun");
  tls_test::writePem(folder + "/root.pem", TestPki::get().root.get());
  return run(std::string(QUOR_CERTSTORE) + " -I " + folder + "/root.pem " + folder + "/CertStoreSSL.p7b 2>&1");
}

// Each line appears in the output, after the one before it.
template <typename Lines>
void expectInOrder(const std::string& out, const Lines& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    std::size_t found = out.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n---\n" << out;
    if (found != std::string::npos) at = found + line.size();
  }
}

// The MIDlet's sum of the server's 10 MB body (sum * 31 + byte, as hex), from the rule
// the server builds it by.
std::string bigBodySum() {
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < 10u * 1024 * 1024; ++i) sum = sum * 31 + (((i % 256) * 7 + 3) & 0xFF);
  char text[9];
  std::snprintf(text, sizeof text, "%x", sum);
  return text;
}

TEST(HttpMidlet, FetchesOverHttpAndHttpsAndRefusesImpostors) {
  std::string folder = http_test::scratchFolder("http_midlet");
  std::string imported = placeVmrunBesideTheTestRoot(folder);
  ASSERT_TRUE(fs::exists(folder + "/CertStoreSSL.p7b")) << imported;
  const TestPki& pki = TestPki::get();

  LoopbackServer plain({"http"});
  auto secure = httpsServer(writeIdentity(folder, "loopback", pki.loopback.get()));
  auto otherHost = httpsServer(writeIdentity(folder, "other", pki.otherHost.get()));
  auto selfSigned = httpsServer(writeIdentity(folder, "self", pki.selfSigned.get()));
  std::string http = "http://127.0.0.1:" + std::to_string(plain.port());
  auto https = [](const LoopbackServer& s) { return "https://127.0.0.1:" + std::to_string(s.port()); };

  fs::create_directories(folder + "/res");
  std::ofstream(folder + "/res/urls.txt") << "get " << http << "/hello\n"
                                          << "post " << http << "/post\n"
                                          << "largepost " << http << "/crc\n"
                                          << "chunked " << http << "/chunked\n"
                                          << "redirect " << http << "/redirect\n"
                                          << "missing " << http << "/status/404\n"
                                          << "big " << http << "/big\n"
                                          << "bigpieces " << http << "/big\n"
                                          << "chunkedbig " << http << "/bigchunked\n"
                                          << "chunkedpieces " << http << "/bigchunked\n"
                                          << "truncated " << http << "/truncated\n"
                                          << "truncatedchunked " << http << "/truncatedchunked\n"
                                          << "secure " << https(*secure) << "/hello\n"
                                          << "securepieces " << https(*secure) << "/big\n"
                                          << "otherhost " << https(*otherHost) << "/hello\n"
                                          << "selfsigned " << https(*selfSigned) << "/hello\n";
  // The large body arrives whole and in order (its CRC-32 as zlib computes it).
  std::vector<unsigned char> body(70000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i * 7 + 3);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08lx", crc32(0L, body.data(), static_cast<uInt>(body.size())));
  const std::string largePost = std::string("largepost: body 22 \"got 70000 crc ") + crc + "\"\n";
  const std::string bigSum = bigBodySum() + "\n";
  std::string out = run("cd " + folder + " && timeout 120 ./vmrun -classpath " + QUOR_HTTP_MIDLET_CLASSES + ":" +
                        folder + "/res javax.microedition.midlet.MIDlet HttpMidlet 2>&1");
  const std::string expected[] = {
      "get: 200 OK\n",
      "get: X-Test yes, type text/plain, length 13, field 0 Content-Length\n",
      "get: body 13 \"Hello, world\"\n",
      "post: 200 OK\n",
      "post: body 19 \"got 11: hello=world\"\n",
      largePost,
      "chunked: body 24 \"chunk one|chunk two|last\"\n",
      "redirect: 302 Found\n",
      "redirect: Location /hello\n",
      "missing: 404 Not Found\n",
      "big: 200 OK\n",
      "big: body 10485760 sum " + bigSum,
      "bigpieces: body 10485760 sum " + bigSum,
      "chunkedbig: body 10485760 sum " + bigSum,
      "chunkedpieces: body 10485760 sum " + bigSum,
      "truncated: IOException connection closed before the end of the response\n",
      "truncatedchunked: IOException connection closed before the end of the response\n",
      "securepieces: body 10485760 sum " + bigSum,
      "secure: 200 OK\n",
      "secure: SSL 3.0 UNKNOWN_ALGORITHM\n",
      "secure: subject C=JP;O=Example;CN=127.0.0.1, issuer C=JP;O=Quor Test;CN=Quor Test Root\n",
      "secure: X.509 v3 Unknown serial 01:A3:FF valid true\n",
      "secure: body 13 \"Hello, world\"\n",
      "otherhost: CertificateException reason 7\n",
      "selfsigned: CertificateException reason 8\n",
      "DONE\n",
  };
  for (const std::string& line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// With the settings of an emulator project (vmrun -project): HTTPS through the project's
// CONNECT proxy, and the traffic log of the exchange on the console.
TEST(HttpMidlet, HttpsThroughTheProjectsProxyWithTheTrafficLog) {
  std::string folder = http_test::scratchFolder("http_midlet_proxy");
  std::string imported = placeVmrunBesideTheTestRoot(folder);
  ASSERT_TRUE(fs::exists(folder + "/CertStoreSSL.p7b")) << imported;
  const TestPki& pki = TestPki::get();

  auto secure = httpsServer(writeIdentity(folder, "loopback", pki.loopback.get()));
  std::string record = folder + "/connect";
  LoopbackServer proxy({"proxy", "--record", record});
  setenv("QUOR_PROJECT_ROOT", (folder + "/projects").c_str(), 1);
  ReadRootEnvironment();
  CProjectData project("proxied");
  project.m_java.m_network.m_useProxy = 1;
  project.m_java.m_network.m_proxyAddress = "127.0.0.1";
  project.m_java.m_network.m_proxyPort = proxy.port();
  project.m_option.m_httpLog = 1;
  ASSERT_TRUE(SaveProjectFile(project));
  std::string projectFile = ResolveProjectPath(project.GetProjectFilePath());

  fs::create_directories(folder + "/res");
  std::string target = "127.0.0.1:" + std::to_string(secure->port());
  std::ofstream(folder + "/res/urls.txt") << "secure https://" << target << "/hello\n";
  // The large body arrives whole and in order (its CRC-32 as zlib computes it).
  std::vector<unsigned char> body(70000);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<unsigned char>(i * 7 + 3);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08lx", crc32(0L, body.data(), static_cast<uInt>(body.size())));
  const std::string largePost = std::string("largepost: body 22 \"got 70000 crc ") + crc + "\"\n";
  std::string out = run("cd " + folder + " && timeout 120 ./vmrun -project " + projectFile + " -classpath " +
                        QUOR_HTTP_MIDLET_CLASSES + ":" + folder + "/res javax.microedition.midlet.MIDlet HttpMidlet 2>&1");
  EXPECT_NE(out.find("secure: 200 OK\n"), std::string::npos) << out;
  EXPECT_NE(out.find("secure: body 13 \"Hello, world\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DONE\n"), std::string::npos) << out;
  // The tunnel went through the proxy, and the log shows the exchange inside it.
  EXPECT_EQ(http_test::readFile(record).rfind("CONNECT " + target + " HTTP/1.", 0), 0u) << http_test::readFile(record);
  const char* logged[] = {
      "###[INFO] Http writeRequestLine : Success. HttpHandle : ",
      "[HTTPS]\n47 45 54 20 2f 68 65 6c 6c 6f 20 48 54 54 50 2f  : GET /hello HTTP/\n",
      "[HTTPS]\n48 54 54 50 2f 31 2e 31 20 32 30 30 20 4f 4b 0d  : HTTP/1.1 200 OK_\n",
      "###[INFO] Http closeConnection : Normal end.  HttpHandle : ",
  };
  for (const char* line : logged) EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;
}

// A project file that is missing or is no project ends vmrun before the run (exit 2).
TEST(HttpMidlet, VmrunRefusesAProjectItCannotRead) {
  std::string folder = http_test::scratchFolder("http_midlet_bad_project");
  std::ofstream(folder + "/bad.cjp") << "not a project\n";
  for (const std::string& file : {folder + "/missing.cjp", folder + "/bad.cjp"}) {
    std::string command = std::string(QUOR_VMRUN) + " -project " + file + " HttpMidlet > " + folder + "/out 2>&1";
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << file;
    EXPECT_NE(http_test::readFile(folder + "/out").find("vmrun: cannot read the project " + file + "\n"),
              std::string::npos)
        << http_test::readFile(folder + "/out");
  }
}

}  // namespace

namespace {

// A peer on a free loopback port that reads a request and answers the text given.
struct RawPeer {
  explicit RawPeer(std::string answer) : answer_(std::move(answer)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 4);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; close(c)) {
        char request[4096];
        if (recv(c, request, sizeof request, 0) > 0) send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      }
    });
  }
  ~RawPeer() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  int port() const { return port_; }

 private:
  std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace

// Host names the port when it is not 80 (HTTP/1.1); a refused connect and an answer that
// is no HTTP say which they were; a host name too long for the connection is the
// caller's error, as it is for socket://.
TEST(HttpMidlet, HostHeaderAndFailuresThatSayWhatHappened) {
  LoopbackServer plain({"http"});
  RawPeer garbage("garbage, no status line\r\n\r\n");
  int refusedPort = RawPeer("").port();  // closed again: nothing listens there
  std::string host(300, 'a');
  std::string out = run(std::string("timeout 120 ") + QUOR_VMRUN + " -classpath " + QUOR_HTTP_MIDLET_CLASSES +
                        " HttpProbe http://127.0.0.1:" + std::to_string(plain.port()) + "/echo http://127.0.0.1:" +
                        std::to_string(refusedPort) + "/ http://127.0.0.1:" + std::to_string(garbage.port()) +
                        "/ http://" + host + "/ 2>&1");
  const std::string expected[] = {
      "code 200\n",
      "body Host: 127.0.0.1:" + std::to_string(plain.port()) + "\n",
      "failed java.io.IOException: HTTP connection refused or unreachable\n",
      "failed java.io.IOException: malformed status line\n",
      "failed java.lang.IllegalArgumentException: Host name longer than 255 characters\n",
      "DONE\n",
  };
  expectInOrder(out, expected);
}

// Response heads as RFC 9112 reads them: a folded field line continues its field after
// one space; two Content-Length fields that name one length are that length, two that
// differ (3 and 7) refuse the response, as does a list that differs; Content-Length
// beside chunked transfer coding is passed over: the chunks frame the body and the
// length is unknown.
TEST(HttpMidlet, ResponseHeadsAsRfc9112ReadsThem) {
  struct Case {
    const char* head;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nX-Trailer: a\r\n  continued\r\n\tand on\r\nContent-Length: 3\r\n\r\nab\n",
       {"code 200\n", "fields X-Trailer,Content-Length\n", "values a continued and on|3\n", "length 3\n", "body ab\n"}},
      {"HTTP/1.1 200 OK\r\n folded first\r\nContent-Length: 3\r\n\r\nab\n",
       {"failed java.io.IOException: malformed header field\n"}},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nab\n",
       {"code 200\n", "length 3\n", "body ab\n"}},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 7\r\n\r\nabcdefg",
       {"failed java.io.IOException: Content-Length fields that differ (3 and 7)\n"}},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3, 7\r\n\r\nabcdefg",
       {"failed java.io.IOException: Content-Length fields that differ (3 and 7)\n"}},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab\n\r\n0\r\n\r\n",
       {"code 200\n", "length -1\n", "body ab\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    RawPeer peer(c.head);
    std::string out = run(std::string("timeout 60 ") + QUOR_VMRUN + " -classpath " + QUOR_HTTP_MIDLET_CLASSES +
                          " HttpProbe http://127.0.0.1:" + std::to_string(peer.port()) + "/ 2>&1");
    std::vector<std::string> expected = c.expected;
    expected.push_back("DONE\n");
    expectInOrder(out, expected);
  }
}

// Interim answers (100 Continue, 102, 103 Early Hints) before the final response are passed
// over, their fields with them; 101 is the final answer, and what follows it is not read
// as HTTP; a server that never stops sending interim answers is refused.
TEST(HttpMidlet, InterimAnswersArePassedOver) {
  LoopbackServer server({"http"});
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  std::string out = run(std::string("timeout 120 ") + QUOR_VMRUN + " -classpath " + QUOR_HTTP_MIDLET_CLASSES +
                        " HttpProbe " + origin + "/interim " + origin + "/interims " + origin + "/switching " +
                        origin + "/endlessinterims 2>&1");
  const std::string expected[] = {
      "code 200\n", "fields Content-Length,Connection,X-Final\n", "body after one interim\n",
      "code 200\n", "fields Content-Length,Connection,X-Final\n", "body after three interims\n",
      "code 101\n", "fields Upgrade,Connection\n",
      "failed java.io.IOException: too many interim responses\n",
      "DONE\n",
  };
  expectInOrder(out, expected);
  EXPECT_EQ(out.find("not http"), std::string::npos) << out;
}

// A fatal TLS alert from the server in the middle of a body: the read fails with an
// IOException that names the alert, its description and the server. The server answers
// with a head and the first line of a 100,000-byte body, then hands its own TLS session
// a record that no client sent, which OpenSSL refuses with the fatal alert "bad record
// mac" (20) to the client.
TEST(HttpMidlet, AFatalTlsAlertInTheMiddleOfABodyIsNamed) {
  std::string folder = http_test::scratchFolder("http_midlet_tls_alert");
  std::string imported = placeVmrunBesideTheTestRoot(folder);
  ASSERT_TRUE(fs::exists(folder + "/CertStoreSSL.p7b")) << imported;
  const TestPki& pki = TestPki::get();
  tls_test::TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {}, [](SSL* ssl, int) {
    char request[4096];
    if (SSL_read(ssl, request, sizeof request) <= 0) return;
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(999, 'x') + "\n";
    SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
    const unsigned char forged[5 + 40] = {0x17, 0x03, 0x03, 0x00, 40};  // application data, no valid tag
    BIO* bogus = BIO_new_mem_buf(forged, sizeof forged);
    SSL_set0_rbio(ssl, bogus);
    char byte = 0;
    SSL_read(ssl, &byte, 1);  // refused: the alert goes out on the socket
  });
  const std::string peer = "127.0.0.1:" + std::to_string(server.port());
  std::string out = run("cd " + folder + " && timeout 60 ./vmrun -classpath " + QUOR_HTTP_MIDLET_CLASSES +
                        " HttpProbe https://" + peer + "/ 2>&1");
  const std::string expected[] = {
      "code 200\n", "length 100000\n", "body " + std::string(999, 'x') + "\n",
      "failed java.io.IOException: TLS connection with " + peer + " ended by the server's fatal alert 20 (bad record mac)\n",
      "DONE\n",
  };
  expectInOrder(out, expected);
}

// openssl s_server sends its close_notify after the page and keeps TCP open, waiting for
// the client's: on TLS 1.3 the close_notify comes as an application-data record, and the
// read after the page must answer the end of the stream at once, not wait for data that
// never comes (the longest wait is 300 s; the run is given far less).
TEST(HttpMidlet, HttpsEndsWhereAServerThatKeepsTcpOpenClosedTheStream) {
  std::string folder = http_test::scratchFolder("http_midlet_tls_end");
  std::string imported = placeVmrunBesideTheTestRoot(folder);
  ASSERT_TRUE(fs::exists(folder + "/CertStoreSSL.p7b")) << imported;
  const TestPki& pki = TestPki::get();
  TlsFiles identity = writeIdentity(folder, "loopback", pki.loopback.get());
  fs::create_directories(folder + "/www");
  std::ofstream(folder + "/www/page.html") << "<p>served by s_server</p>\n";
  auto statusPage = LoopbackServer::opensslServer("-www", identity.cert, identity.key, folder);
  auto files = LoopbackServer::opensslServer("-WWW", identity.cert, identity.key, folder + "/www");
  auto https = [](const LoopbackServer& s) { return "https://127.0.0.1:" + std::to_string(s.port()); };

  fs::create_directories(folder + "/res");
  std::ofstream(folder + "/res/urls.txt") << "status " << https(*statusPage) << "/\n"
                                          << "file " << https(*files) << "/page.html\n";
  std::string out = run("cd " + folder + " && timeout 60 ./vmrun -classpath " + QUOR_HTTP_MIDLET_CLASSES + ":" +
                        folder + "/res javax.microedition.midlet.MIDlet HttpMidlet 2>&1");
  const std::string expected[] = {
      "status: 200 ok\n", "status: body ", "file: 200 ok\n", "file: body 26 \"<p>served by s_server</p>\"\n", "DONE\n",
  };
  for (const std::string& line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;
  EXPECT_EQ(out.find("Exception"), std::string::npos) << out;
}
