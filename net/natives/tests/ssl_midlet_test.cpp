// SecureConnection from a MIDlet in the real vmrun: TLS servers on loopback, started by
// the test, present certificates of the test PKI; the store beside the program holds the
// test root, placed there by the certificate store tool. The MIDlet echoes through the
// good server and reads its security information; the servers a man in the middle or a
// careless operator would present are refused with the reason MIDP defines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/tls/tests/test_pki.h"
#include "net/tls/tests/tls_test_server.h"
#include "tools/smsbench/tests/bench_process.h"

namespace {

namespace fs = std::filesystem;
using tls_test::TestPki;
using tls_test::TlsTestServer;

const std::chrono::milliseconds kRunLimit(90000);

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A loopback port nobody listens on (bound, then closed).
std::uint16_t closedPort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

// vmrun reads the store beside itself: a copy of the program in a folder of its own.
void prepareFolder(const TempDir& dir) {
  fs::copy_file(VMRUN_PATH, dir.path() + "/vmrun");
  fs::permissions(dir.path() + "/vmrun", fs::perms::owner_all);
  tls_test::writePem(dir.path() + "/root.pem", TestPki::get().root.get());
  std::string store = dir.path() + "/CertStoreSSL.p7b";
  std::string said = run(std::string(QUOR_CERTSTORE) + " -I " + dir.path() + "/root.pem " + store + " 2>&1");
  ASSERT_TRUE(fs::exists(store)) << said;
}

// Echoes until the client says "bye", which it answers with close_notify.
void echoUntilBye(SSL* ssl, int) {
  char buffer[4096];
  for (;;) {
    int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0 || (n == 3 && std::memcmp(buffer, "bye", 3) == 0)) break;
    if (SSL_write(ssl, buffer, n) <= 0) break;
  }
  SSL_shutdown(ssl);
}

// A certificate for 127.0.0.1 from the test root that ends in the middle of `year`:
// before 2050 its validity is written as UTCTime (two-digit year), from 2050 on as
// GeneralizedTime.
tls_test::CertPtr endingIn(int year) {
  std::tm middle{};
  middle.tm_year = year - 1900;
  middle.tm_mon = 6;
  middle.tm_mday = 1;
  long days = static_cast<long>((timegm(&middle) - std::time(nullptr)) / 86400);
  tls_test::CertSpec spec{{{"CN", "127.0.0.1"}}, false, -1, days, {0x05}};
  const TestPki& pki = TestPki::get();
  return tls_test::makeCertificate(spec, pki.serverKey.get(), pki.root.get(), pki.rootKey.get());
}

// The certificate's end as Java milliseconds, read by OpenSSL.
std::string notAfterMillis(X509* certificate) {
  std::tm end{};
  ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &end);
  return std::to_string(static_cast<long long>(timegm(&end)) * 1000);
}

// Set when a client ended its connection with close_notify rather than just going away.
std::atomic<bool> closedCleanly{false};

void waitForTheEnd(SSL* ssl, int) {
  char buffer[256];
  int n;
  while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0) {
  }
  closedCleanly = SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN;
}

struct Case {
  const char* kind;
  X509* certificate;
  std::vector<X509*> chain;
  const char* host;
  tls_test::TlsSession session = echoUntilBye;
};

TEST(SslMidlet, EchoesOverTlsAndRefusesImpostors) {
  TempDir dir;
  prepareFolder(dir);
  const TestPki& pki = TestPki::get();
  tls_test::CertPtr utcTime = endingIn(2049), generalizedTime = endingIn(2051);
  const Case cases[] = {
      {"echo", pki.loopback.get(), {}, "127.0.0.1"},
      {"chain", pki.viaIntermediate.get(), {pki.intermediate.get()}, "127.0.0.1"},
      {"byname", pki.localhost.get(), {}, "localhost"},
      {"utctime", utcTime.get(), {}, "127.0.0.1"},
      {"generalizedtime", generalizedTime.get(), {}, "127.0.0.1"},
      {"selfsigned", pki.selfSigned.get(), {}, "127.0.0.1"},
      {"unknownroot", pki.unknownRoot.get(), {}, "127.0.0.1"},
      {"otherhost", pki.otherHost.get(), {}, "127.0.0.1"},
      {"expired", pki.expired.get(), {}, "127.0.0.1"},
      {"notyetvalid", pki.notYetValid.get(), {}, "127.0.0.1"},
      {"leftopen", pki.loopback.get(), {}, "127.0.0.1", waitForTheEnd},
  };
  std::vector<std::unique_ptr<TlsTestServer>> servers;
  std::vector<std::string> args = {"-heapsize", "2m", "-classpath", QUOR_NET_MIDLET_CLASSES, "SslMidlet"};
  for (const Case& c : cases) {
    servers.push_back(std::make_unique<TlsTestServer>(c.certificate, pki.serverKey.get(), c.chain, c.session));
    args.push_back(c.kind);
    args.push_back(std::string(c.host) + ":" + std::to_string(servers.back()->port()));
  }
  args.push_back("nobody");
  args.push_back("127.0.0.1:" + std::to_string(closedPort()));

  BenchProcess vm(dir.path() + "/vmrun", args, dir.path());
  EXPECT_EQ(vm.waitExit(kRunLimit), 0) << vm.out() << vm.err();
  std::string out = vm.out();
  std::string opened[] = {"chain: open until " + notAfterMillis(pki.viaIntermediate.get()) + " serial 01:A3:FF\n",
                          "byname: open until " + notAfterMillis(pki.localhost.get()) + " serial 01:A3:FF\n",
                          "utctime: open until " + notAfterMillis(utcTime.get()) + " serial 05\n",
                          "generalizedtime: open until " + notAfterMillis(generalizedTime.get()) + " serial 05\n"};
  const std::string expected[] = {
      "echo: delay 0 peer 127.0.0.1 port true local true\n",
      "echo: SSL 3.0 UNKNOWN_ALGORITHM\n",
      "echo: subject C=JP;O=Example;CN=127.0.0.1, issuer C=JP;O=Quor Test;CN=Quor Test Root\n",
      "echo: X.509 v3 ",
      " serial 01:A3:FF valid true\n",
      "echo: echo \"hello over tls\" 20000 bytes same true\n",
      "echo: after close_notify -1\n",
      "echo: closed Connection closed\n",
      opened[0],
      opened[1],
      opened[2],
      opened[3],
      "selfsigned: CertificateException reason 8 certificate CN=127.0.0.1\n",
      "unknownroot: CertificateException reason 8 certificate CN=127.0.0.1\n",
      "otherhost: CertificateException reason 7 certificate CN=www.example.com\n",
      "expired: CertificateException reason 3 certificate CN=127.0.0.1\n",
      "notyetvalid: CertificateException reason 6 certificate CN=127.0.0.1\n",
      "leftopen: left open\n",
      "nobody: javax.microedition.io.ConnectionNotFoundException\n",
      "DONE\n",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    std::size_t found = out.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << out << vm.err();
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  // A refused server never sees application data: only the good one echoed.
  EXPECT_EQ(servers[0]->handshakesDone(), 1);
  // The connection the MIDlet left open was closed with the end of the run.
  servers.clear();
  EXPECT_TRUE(closedCleanly);
}

}  // namespace
