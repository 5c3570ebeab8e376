// Secure sockets through their porting functions against TLS servers on loopback that
// present certificates of the test PKI; the store beside the program holds the root.
#include "net/tls/rk_secure_socket.h"

#include <filesystem>
#include <string>

#include "net/socket/rk_socket.h"
#include "net/socket/tests/net_test_support.h"
#include "net/tls/ai_secure_socket.h"
#include "net/tls/tests/test_pki.h"
#include "net/tls/tests/tls_test_server.h"
#include "tools/smsbench/tests/bench_process.h"

using nettest::Event;
using nettest::EventRecorder;
using tls_test::TestPki;
using tls_test::TlsTestServer;

namespace {

// Returned by a call that is refused at once, or carried as the value of the event when an
// accepted operation fails later.
constexpr std::int32_t kError = -30000;

// Each operation is started by a call and finished by an event. The notifier records handle, event
// code and value as the fields a, b and c of an Event; the codes seen here are 0 connect, 1 send,
// 2 receive, 3 shutdown and 4 close.
class SecureSockets : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // The link /proc/self/exe leads to the test program itself, so the store lands beside it
    // whatever the working directory is. It is written before the sockets are initialized, so that
    // it is there when they need it.
    auto store = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "CertStoreSSL.p7b";
    tls_test::writeStore(store.string(), {TestPki::get().root.get()});
    ASSERT_EQ(AiSecureSocketInit(), 0);
    SetSecureSocketNotifier([](std::int32_t h, std::int32_t e, std::int32_t v) {
      EventRecorder::instance().add({"secure", h, e, v, 0});
    });
    ASSERT_EQ(SecureSocketResourceInitialize(), 0);
  }
  void TearDown() override {
    // The notifier is removed only after the resource has ended, so an event raised during the
    // ending still has a receiver.
    SecureSocketResourceFinalize();
    SetSecureSocketNotifier(nullptr);
    AiSecureSocketTerm();
    NetTest::TearDown();
  }
  // The connect event's value for a socket opened to host and port.
  std::int32_t connect(const std::string& host, std::uint16_t port, std::int32_t* handle) {
    *handle = RkSecureSocketOpen(host.data(), static_cast<std::int32_t>(host.size()), port);
    // EXPECT is needed here: ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_GE(*handle, 0);
    EXPECT_EQ(RkSecureSocketConnect(*handle), 0);
    // The 0 from the call only says that the connect was started. Its outcome is the event's
    // value: 0 for success, otherwise the reason for the refusal.
    Event event = events().take("secure", *handle);
    EXPECT_EQ(event.b, 0);
    return event.c;
  }
  void close(std::int32_t handle) {
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(RkSecureSocketClose(handle), 0);
    EXPECT_EQ(events().take("secure", handle), (Event{"secure", handle, 4, 0, 0}));
  }
};

TEST_F(SecureSockets, EchoesThroughTheTaskAndReportsPeerAndCertificate) {
  const TestPki& pki = TestPki::get();
  TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {});
  std::int32_t handle = -1;
  ASSERT_EQ(connect("127.0.0.1", server.port(), &handle), 0);

  const char message[] = "secure hello";
  // Twelve bytes are the text without its terminating zero; the send event reports the same
  // number.
  ASSERT_EQ(RkSecureSocketSend(handle, message, 12), 0);
  EXPECT_EQ(events().take("secure", handle), (Event{"secure", handle, 1, 12, 0}));
  std::string echoed;
  char buffer[64];
  // TLS runs over a byte stream, so the echo may come in several pieces. Each receive is finished
  // by its event before the buffer is read or used again, and a value of 0 or less ends the test
  // instead of looping on.
  while (echoed.size() < 12) {
    ASSERT_EQ(RkSecureSocketReceive(handle, buffer, sizeof buffer), 0);
    Event got = events().take("secure", handle);
    ASSERT_EQ(got.b, 2);
    ASSERT_GT(got.c, 0);
    echoed.append(buffer, static_cast<std::size_t>(got.c));
  }
  EXPECT_EQ(echoed, "secure hello");

  char address[16];
  // The result counts the 9 characters without a terminator. A buffer of 7 is refused, not filled
  // with a shortened address.
  EXPECT_EQ(RkSecureSocketGetAddress(handle, address, sizeof address), 9);
  EXPECT_EQ(std::string(address, 9), "127.0.0.1");
  EXPECT_EQ(RkSecureSocketGetAddress(handle, address, 7), kError);
  EXPECT_EQ(RkSecureSocketGetPort(handle), server.port());
  EXPECT_GT(RkSecureSocketGetLocalPort(handle), 0);

  std::int32_t units = RkSecureSocketCertGetSubject(handle, nullptr, 0);
  ASSERT_EQ(units, 27);
  std::u16string subject(static_cast<std::size_t>(units), u'\0');
  // One unit too few is refused, while exactly 27 is enough, so no room for a terminator is
  // required.
  EXPECT_EQ(RkSecureSocketCertGetSubject(handle, reinterpret_cast<std::uint16_t*>(subject.data()), units - 1), kError);
  EXPECT_EQ(RkSecureSocketCertGetSubject(handle, reinterpret_cast<std::uint16_t*>(subject.data()), units), 0);
  EXPECT_EQ(subject, u"C=JP;O=Example;CN=127.0.0.1");
  // Version 3 is stored in the certificate as the number 2, which is what makeCertificate sets.
  EXPECT_EQ(RkSecureSocketCertGetVersion(handle), 3);
  // The three bytes are the serial 01 A3 FF that serverCertificate gives to its certificates.
  ASSERT_EQ(RkSecureSocketCertGetSerialNumber(handle, nullptr, 0), 3);
  std::uint8_t serial[3] = {};
  EXPECT_EQ(RkSecureSocketCertGetSerialNumber(handle, serial, 2), kError);
  EXPECT_EQ(RkSecureSocketCertGetSerialNumber(handle, serial, 3), 0);
  EXPECT_EQ(serial[1], 0xA3);
  std::int32_t flag = -1;
  // The length query fills the flag too. The certificate's times are written as UTCTime, with a
  // two-digit year, and for that form the flag is 0.
  std::int32_t length = RkSecureSocketCertGetNotAfter(handle, nullptr, 0, &flag);
  ASSERT_EQ(length, 13);  // YYMMDDHHMMSSZ
  char time[13];
  EXPECT_EQ(RkSecureSocketCertGetNotAfter(handle, time, length, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_GT(RkSecureSocketGetCipherSuite(handle, nullptr, 0), 0);
  close(handle);
  EXPECT_EQ(RkSecureSocketGetPort(handle), kError);
}

TEST_F(SecureSockets, RefusedCertificatesEndTheConnectWithTheirReason) {
  const TestPki& pki = TestPki::get();
  struct Case {
    const char* name;
    X509* certificate;
    const char* host;
    std::int32_t value;
  };
  // The first three are refused for their issuer or their dates. The last is in date and issued by
  // the stored root, so only its name, localhost, can bring the 107.
  const Case cases[] = {
      {"unknown root", pki.unknownRoot.get(), "127.0.0.1", 108},
      {"expired", pki.expired.get(), "127.0.0.1", 103},
      {"not yet valid", pki.notYetValid.get(), "127.0.0.1", 106},
      {"another host's certificate", pki.localhost.get(), "127.0.0.1", 107},
  };
  for (const Case& c : cases) {
    // The checks inside connect and close do not know the row; the trace adds its name to their
    // failures.
    SCOPED_TRACE(c.name);
    TlsTestServer server(c.certificate, pki.serverKey.get(), {});
    std::int32_t handle = -1;
    EXPECT_EQ(connect(c.host, server.port(), &handle), c.value);
    // Nothing may be sent to a refused server.
    ASSERT_EQ(RkSecureSocketSend(handle, "secret", 6), 0);
    // The send is accepted with 0 because it only starts the operation; the refusal shows in the
    // event.
    EXPECT_EQ(events().take("secure", handle), (Event{"secure", handle, 1, kError, 0}));
    // A refused connect leaves the handle open, so it still has to be closed, and that succeeds.
    close(handle);
  }
}

namespace {

// openssl s_server on a free loopback port presenting the certificate, for one connection.
struct OpensslServer {
  // The call of pem writes both the certificate and the key file while the arguments are built, so
  // both exist before the process starts. Port 0 lets the kernel choose a free port.
  OpensslServer(X509* certificate, TempDir& dir)
      : process("/usr/bin/openssl",
                {"s_server", "-accept", "127.0.0.1:0", "-cert", pem(dir, certificate), "-key", dir.path() + "/key.pem",
                 "-naccept", "1"},
                dir.path()) {
    const std::string marker = "ACCEPT 127.0.0.1:";
    if (process.waitOut(marker, std::chrono::milliseconds(20000)) && process.waitOut("\n")) {
      std::string out = process.out();
      port = static_cast<std::uint16_t>(std::atoi(out.c_str() + out.find(marker) + marker.size()));
    }
  }
  static std::string pem(TempDir& dir, X509* certificate) {
    tls_test::writePem(dir.path() + "/cert.pem", certificate);
    tls_test::writeKeyPem(dir.path() + "/key.pem", TestPki::get().serverKey.get());
    return dir.path() + "/cert.pem";
  }
  BenchProcess process;
  std::uint16_t port = 0;
};

}  // namespace

// The server's name: the subjectAltName entries when the certificate has any (the common
// name then counts for nothing), the common name otherwise; a critical extension that is
// not understood refuses the certificate, as openssl verify does (error 34).
TEST_F(SecureSockets, ServerNamesAndCriticalExtensionsAgainstOpensslServer) {
  const TestPki& pki = TestPki::get();
  struct Case {
    const char* name;
    X509* certificate;
    const char* host;
    std::int32_t value;
  };
  // Each certificate is in date and issued by the stored root, so only the names or the extension
  // decide. The one with the unknown extension has the right common name, so its 114 cannot come
  // from the name.
  const Case cases[] = {
      {"address in subjectAltName, another name as CN", pki.altAddressOnly.get(), "127.0.0.1", 0},
      {"only CN names the host, subjectAltName another", pki.altOtherName.get(), "127.0.0.1", 107},
      {"DNS name in subjectAltName in other letter case", pki.altLocalhost.get(), "localhost", 0},
      {"the DNS name does not stand for the address", pki.altLocalhost.get(), "127.0.0.1", 107},
      {"no subjectAltName: the common name", pki.loopback.get(), "127.0.0.1", 0},
      {"an unknown critical extension", pki.unknownCritical.get(), "127.0.0.1", 114},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The server ends after one connection, so every case needs its own, with its own directory
    // for the PEM files.
    OpensslServer server(c.certificate, dir);
    ASSERT_GT(server.port, 0) << server.process.err();
    std::int32_t handle = -1;
    EXPECT_EQ(connect(c.host, server.port, &handle), c.value);
    if (c.value != 0) {
      // Nothing may be sent to a refused server.
      ASSERT_EQ(RkSecureSocketSend(handle, "secret", 6), 0);
      EXPECT_EQ(events().take("secure", handle), (Event{"secure", handle, 1, kError, 0}));
    }
    close(handle);
    // s_server prints the application data it receives, so the text would appear here if it had
    // left the socket.
    EXPECT_EQ(server.process.out().find("secret"), std::string::npos);
  }
  // The oracle: openssl itself refuses the certificate with the unknown critical extension.
  TempDir dir;
  tls_test::writePem(dir.path() + "/root.pem", pki.root.get());
  tls_test::writePem(dir.path() + "/critical.pem", pki.unknownCritical.get());
  // The file names are relative and rely on the process running in the temporary directory.
  BenchProcess verify("/usr/bin/openssl", {"verify", "-CAfile", "root.pem", "critical.pem"}, dir.path());
  EXPECT_NE(verify.waitExit(std::chrono::milliseconds(20000)), 0);
  // Both output streams are searched, so it does not matter to which one openssl writes the error.
  EXPECT_NE((verify.out() + verify.err()).find("error 34"), std::string::npos) << verify.out() << verify.err();
}

TEST_F(SecureSockets, ParametersHandlesAndOptions) {
  const TestPki& pki = TestPki::get();
  TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {});
  std::int32_t handle = -1;
  ASSERT_EQ(connect("127.0.0.1", server.port(), &handle), 0);
  // A length of 0 or a null buffer is refused by the call itself, with a line in the trace.
  EXPECT_EQ(RkSecureSocketSend(handle, "x", 0), kError);
  EXPECT_EQ(RkSecureSocketReceive(handle, nullptr, 4), kError);
  EXPECT_NE(trace.text().find("[RkSecureSocketSend] ERROR: Invalid parameter\n"), std::string::npos);

  EXPECT_EQ(RkSecureSocketSetOption(handle, RK_SOCKET_OPTION_LINGER, 5), 0);
  EXPECT_EQ(RkSecureSocketGetOption(handle, RK_SOCKET_OPTION_LINGER), 5);
  EXPECT_EQ(RkSecureSocketSetOption(handle, RK_SOCKET_OPTION_LINGER, 0), 0);
  EXPECT_EQ(RkSecureSocketGetOption(handle, RK_SOCKET_OPTION_LINGER), 0);
  EXPECT_EQ(RkSecureSocketSetOption(handle, RK_SOCKET_OPTION_RCVBUF, 8192), 0);
  // The size comes back as it was set, whereas Linux's own getsockopt reports a doubled SO_RCVBUF.
  EXPECT_EQ(RkSecureSocketGetOption(handle, RK_SOCKET_OPTION_RCVBUF), 8192);
  EXPECT_EQ(RkSecureSocketGetOption(handle, 9), kError);

  // An unknown mode is accepted by the call and fails only in the event. The socket stays usable:
  // mode 2 succeeds right after it.
  ASSERT_EQ(RkSecureSocketShutdown(handle, 4), 0);
  EXPECT_EQ(events().take("secure", handle), (Event{"secure", handle, 3, kError, 0}));
  ASSERT_EQ(RkSecureSocketShutdown(handle, 2), 0);
  EXPECT_EQ(events().take("secure", handle), (Event{"secure", handle, 3, 0, 0}));
  close(handle);

  // A closed handle acts on nothing.
  EXPECT_EQ(RkSecureSocketAvailable(handle), kError);
  // The closed handle is refused in two ways: queries such as RkSecureSocketAvailable return the
  // error, while connect returns 0 and reports it by event.
  ASSERT_EQ(RkSecureSocketConnect(handle), 0);
  EXPECT_EQ(events().take("secure", handle), (Event{"secure", handle, 0, kError, 0}));
  EXPECT_EQ(RkSecureSocketGetPort(42), kError);
}

TEST_F(SecureSockets, CloseEndsAReceiveThatWaits) {
  const TestPki& pki = TestPki::get();
  TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {});
  std::int32_t handle = -1;
  ASSERT_EQ(connect("127.0.0.1", server.port(), &handle), 0);
  char buffer[16];
  // Nothing was sent, so the server has nothing to echo and the receive is still waiting when the
  // close comes.
  ASSERT_EQ(RkSecureSocketReceive(handle, buffer, sizeof buffer), 0);
  ASSERT_EQ(RkSecureSocketClose(handle), 0);
  // The two events come from two tasks, in either order.
  Event first = events().take("secure", handle);
  Event second = events().take("secure", handle);
  // The event code, not the order of arrival, tells the two apart.
  Event receive = first.b == 2 ? first : second;
  Event closed = first.b == 2 ? second : first;
  EXPECT_EQ(closed, (Event{"secure", handle, 4, 0, 0}));
  EXPECT_EQ(receive.b, 2);
  // The ended receive may report 0 or an error, but no bytes.
  EXPECT_LE(receive.c, 0);
}

}  // namespace
