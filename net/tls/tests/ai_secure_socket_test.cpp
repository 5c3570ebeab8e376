/*
 * Drives the secure socket wrapper against TLS servers on the loopback address, using certificates
 * from a shared test PKI. The fixture writes a certificate store beside the test program and
 * restarts the wrapper, so a test begins with one trusted root and ends with the wrapper
 * terminated. The tests then check return codes, state bits and messages captured from standard
 * output. The store file and the started wrapper are shared by the whole process, so a test that
 * changes the file must also stop and start the wrapper to see the effect.
 */
#include "net/tls/ai_secure_socket.h"

#include "net/tls/tests/test_pki.h"
#include "net/tls/tests/tls_test_server.h"
#include "vm/platform/tests/psai_test_support.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tls_test::TestPki;
using tls_test::TlsTestServer;

constexpr std::uint32_t kLoopback = 0x7F000001;

// /proc/self/exe links to the running binary, so the path does not depend on the working
// directory.
std::string storeBesideProgram() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "CertStoreSSL.p7b").string();
}

// Each test starts the wrapper on a store that holds the test root.
class AiSecureSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { restart({TestPki::get().root.get()}); }
  void TearDown() override { AiSecureSocketTerm(); }

  // The store is read when the wrapper starts, so the file has to be written between Term and
  // Init. For the first test Term runs before any Init. The function returns void because
  // ASSERT_EQ needs that.
  static void restart(const std::vector<X509*>& store) {
    AiSecureSocketTerm();
    tls_test::writeStore(storeBesideProgram(), store);
    ASSERT_EQ(AiSecureSocketInit(), 0);
  }

  static std::int32_t connect(AiSecureSocket* connection, const TlsTestServer& server) {
    return AiSecureSocketConnect(connection, kLoopback, server.port());
  }
};

TEST_F(AiSecureSocketTest, EchoThroughAnEstablishedConnection) {
  const TestPki& pki = TestPki::get();
  TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {});
  AiSecureSocket* connection = AiSecureSocketOpen();
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(connect(connection, server), 0);
  EXPECT_EQ(AiSecureSocketGetState(connection) & kTlsStateMask, kTlsStateEstablished);
  EXPECT_EQ(AiSecureSocketWrite(connection, "hello", 5), 5);
  char buffer[16] = {};
  std::int32_t got = 0;
  // TLS is a byte stream, so the echo may come back in pieces. The size passed keeps one byte of
  // the zeroed buffer free as terminator: 15 at first, 13 after a piece of two bytes.
  while (got < 5) {
    std::int32_t n = AiSecureSocketRead(connection, buffer + got, sizeof buffer - 1 - got);
    ASSERT_GT(n, 0);
    got += n;
  }
  EXPECT_STREQ(buffer, "hello");
  EXPECT_STREQ(AiSecureSocketGetCipherSuite(connection), "UNKNOWN_ALGORITHM");
  const CertificateInfo* info = AiSecureSocketGetPeerCertificate(connection);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->subject.text, "C=JP;O=Example;CN=127.0.0.1");
  EXPECT_EQ(AiSecureSocketClose(connection), 0);
}

// Each row starts its own server and compares the result of one connect. A result of 0 is an
// accepted certificate, a positive one the status for which it was refused.
TEST_F(AiSecureSocketTest, CertificateStatusesFromARealHandshake) {
  const TestPki& pki = TestPki::get();
  struct Row {
    const char* name;
    X509* certificate;
    // What the server sends besides its own certificate. It can supply a missing link, as the
    // intermediate does, but no trust: the unknown root is sent along and still refused.
    std::vector<X509*> chain;
    std::int32_t result;
  } rows[] = {
      {"root in the store", pki.localhost.get(), {}, 0},
      {"root sent along", pki.localhost.get(), {pki.root.get()}, 0},
      {"intermediate", pki.viaIntermediate.get(), {pki.intermediate.get()}, 0},
      {"not yet valid", pki.notYetValid.get(), {}, kTlsStatusNotYetValid},
      {"expired", pki.expired.get(), {}, kTlsStatusExpired},
      {"unknown root", pki.unknownRoot.get(), {pki.otherRoot.get()}, kTlsStatusUntrusted},
      {"self-signed", pki.selfSigned.get(), {}, kTlsStatusUntrusted},
      {"forged below the intermediate", pki.forgedBelowIntermediate.get(), {pki.intermediate.get()}, kTlsStatusUntrusted},
  };
  for (const Row& row : rows) {
    TlsTestServer server(row.certificate, pki.serverKey.get(), row.chain);
    AiSecureSocket* connection = AiSecureSocketOpen();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connect(connection, server), row.result) << row.name;
    // A refused certificate leaves the object in place, in the refused state, and it must still be
    // closed. No data may pass through it, so even a write of one byte gives -1.
    if (row.result > 0) {
      EXPECT_EQ(AiSecureSocketGetState(connection) & kTlsStateMask, kTlsStateRefused) << row.name;
      EXPECT_EQ(AiSecureSocketWrite(connection, "x", 1), -1) << row.name;
    }
    AiSecureSocketClose(connection);
  }
}

TEST_F(AiSecureSocketTest, MissingStoreWarnsAndTrustsNothing) {
  // SetUp has already started the wrapper with the test root, so removing the file has no effect
  // until the Term and Init that follow.
  std::filesystem::remove(storeBesideProgram());
  AiSecureSocketTerm();
  testing::internal::CaptureStdout();
  ASSERT_EQ(AiSecureSocketInit(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING: Failed to read certificate store file [CertStoreSSL.p7b]\n"), std::string::npos) << out;
  // -1 marks a store that could not be read; a store that was read but holds no certificates
  // counts 0. Init returns 0 even so, and the server's certificate is then refused as untrusted.
  EXPECT_EQ(AiSecureSocketTrustedCount(), -1);
  const TestPki& pki = TestPki::get();
  TlsTestServer server(pki.localhost.get(), pki.serverKey.get(), {});
  AiSecureSocket* connection = AiSecureSocketOpen();
  EXPECT_EQ(connect(connection, server), kTlsStatusUntrusted);
  AiSecureSocketClose(connection);
}

// The store is read at the start: a file replaced afterwards counts from the next start
// only, also when no connection came before the replacement.
TEST_F(AiSecureSocketTest, AStoreReplacedAfterTheStartCountsFromTheNextStart) {
  const TestPki& pki = TestPki::get();
  TlsTestServer server(pki.localhost.get(), pki.serverKey.get(), {});
  // The file is now empty, but the root read by SetUp stays in use: the count remains 1 and the
  // connection is accepted until the restart below.
  tls_test::writeStore(storeBesideProgram(), {});
  EXPECT_EQ(AiSecureSocketTrustedCount(), 1);
  AiSecureSocket* connection = AiSecureSocketOpen();
  EXPECT_EQ(connect(connection, server), 0);
  AiSecureSocketClose(connection);
  restart({});
  EXPECT_EQ(AiSecureSocketTrustedCount(), 0);
  connection = AiSecureSocketOpen();
  EXPECT_EQ(connect(connection, server), kTlsStatusUntrusted);
  AiSecureSocketClose(connection);
}

TEST_F(AiSecureSocketTest, ABrokenStoreWarnsAndTrustsNothing) {
  AiSecureSocketTerm();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Init reads it.
  std::ofstream(storeBesideProgram(), std::ios::binary | std::ios::trunc) << "not a PKCS#7 store";
  testing::internal::CaptureStdout();
  ASSERT_EQ(AiSecureSocketInit(), 0);
  // Asked for while output is still captured, so the warning is found whether it is printed by the
  // start or by this call.
  EXPECT_EQ(AiSecureSocketTrustedCount(), -1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING: Failed to read certificate store file [CertStoreSSL.p7b]\n"), std::string::npos) << out;
}

// The limit counts objects that exist, not established connections: none of these gets a socket.
// Closing one must free its place, so that the next New succeeds again.
TEST_F(AiSecureSocketTest, AtMostFiveConnections) {
  std::vector<AiSecureSocket*> open;
  for (int i = 0; i < 5; ++i) {
    open.push_back(AiSecureSocketNew());
    ASSERT_NE(open.back(), nullptr);
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(AiSecureSocketNew(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR:AiSecureSocket(227) Failed to allocate resource\n");
  AiSecureSocketClose(open.back());
  open.pop_back();
  AiSecureSocket* again = AiSecureSocketNew();
  EXPECT_NE(again, nullptr);
  open.push_back(again);
  for (AiSecureSocket* c : open) AiSecureSocketClose(c);
}

TEST_F(AiSecureSocketTest, ParameterMessages) {
  testing::internal::CaptureStdout();
  // A null connection must not hide the bad argument: the text expected below still names how=3
  // and the null buffer. 3 is just past SHUT_RDWR, which is 2.
  EXPECT_EQ(AiSecureSocketShutdown(nullptr, 3), -1);
  EXPECT_EQ(AiSecureSocketRead(nullptr, nullptr, 4), -1);
  AiSecureSocket* connection = AiSecureSocketNew();
  EXPECT_EQ(AiSecureSocketSetSocket(connection, -1), -1);
  std::string out = testing::internal::GetCapturedStdout();
  // The numbers in parentheses are compared as part of the text, so changing them in the wrapper's
  // messages breaks these checks.
  EXPECT_NE(out.find("ERROR:AiSecureSocket(529) Illegal parameter (how=3)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR:AiSecureSocket(406) Illegal parameter (buf=00000000H, size=4)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR:AiSecureSocket(250) Illegal parameter (fd=-1)\n"), std::string::npos) << out;
  AiSecureSocketClose(connection);
}

// One record written in two TCP segments: a check between them reads nothing.
TEST_F(AiSecureSocketTest, AvailableWaitsForAWholeRecord) {
  const TestPki& pki = TestPki::get();
  // The two promises put both threads in step: the server sends the first part and waits, the
  // client checks and lets it go on. They are declared before the server so that they outlive its
  // handler, which uses them by reference.
  std::promise<void> firstPartSent, checkedBetween;
  auto checked = checkedBetween.get_future().share();
  TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {}, [&](SSL* ssl, int fd) {
    BIO* memory = BIO_new(BIO_s_mem());
    // SSL_set0_wbio drops the reference to the BIO it replaces. The extra one taken here keeps the
    // socket BIO alive meanwhile and is handed back when it is set again.
    BIO_up_ref(SSL_get_wbio(ssl));
    BIO* socketBio = SSL_get_wbio(ssl);
    SSL_set0_wbio(ssl, memory);
    SSL_write(ssl, "0123456789", 10);
    char* record = nullptr;
    long length = BIO_get_mem_data(memory, &record);
    // A TLS record header has five bytes, so after two the client cannot even know how long the
    // record is.
    send(fd, record, 2, MSG_NOSIGNAL);
    firstPartSent.set_value();
    checked.wait();
    // record points into the memory BIO, so the rest has to go out before the next line replaces
    // and frees that BIO.
    send(fd, record + 2, static_cast<std::size_t>(length - 2), MSG_NOSIGNAL);
    SSL_set0_wbio(ssl, socketBio);
    char byte;
    SSL_read(ssl, &byte, 1);  // until the client closes
  });
  AiSecureSocket* connection = AiSecureSocketOpen();
  ASSERT_EQ(connect(connection, server), 0);
  // TLS 1.3 session tickets may come first; they give no plaintext.
  firstPartSent.get_future().wait();
  // Gives the two bytes time to arrive, so that the 0 below comes from an incomplete record and
  // not from an empty socket.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(AiSecureSocketAvailable(connection), 0);
  checkedBetween.set_value();
  // Polled because the server thread sends the rest only after it wakes. The count is of
  // plaintext: 10, although the encrypted record is longer.
  EXPECT_TRUE(eventually([&] { return AiSecureSocketAvailable(connection) == 10; }));
  char buffer[16] = {};
  EXPECT_EQ(AiSecureSocketRead(connection, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "0123456789");
  AiSecureSocketClose(connection);
}

TEST_F(AiSecureSocketTest, EndOfStreamWithAndWithoutCloseNotify) {
  const TestPki& pki = TestPki::get();
  // A close_notify alert and a bare end of the TCP stream must both be read as 0, not as an error.
  for (bool notify : {true, false}) {
    TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {}, [notify](SSL* ssl, int) {
      SSL_write(ssl, "bye", 3);
      if (notify) SSL_shutdown(ssl);
    });
    AiSecureSocket* connection = AiSecureSocketOpen();
    ASSERT_EQ(connect(connection, server), 0);
    char buffer[8] = {};
    std::int32_t got = 0, n;
    while ((n = AiSecureSocketRead(connection, buffer + got, 4)) > 0) got += n;
    EXPECT_EQ(n, 0) << notify;
    EXPECT_STREQ(buffer, "bye");
    AiSecureSocketClose(connection);
  }
}

TEST_F(AiSecureSocketTest, CloseEndsABlockedReadAndAWriteRunsBesideIt) {
  const TestPki& pki = TestPki::get();
  std::atomic<bool> gotWrite{false};
  TlsTestServer server(pki.loopback.get(), pki.serverKey.get(), {}, [&](SSL* ssl, int) {
    char buffer[8];
    if (SSL_read(ssl, buffer, sizeof buffer) > 0) gotWrite = true;
    SSL_read(ssl, buffer, sizeof buffer);  // holds the connection open, sends nothing
  });
  AiSecureSocket* connection = AiSecureSocketOpen();
  ASSERT_EQ(connect(connection, server), 0);
  auto reader = std::async(std::launch::async, [&] {
    char buffer[8];
    return AiSecureSocketRead(connection, buffer, sizeof buffer);
  });
  // Lets the reader block inside Read first; otherwise the write and the close would not meet a
  // read in progress.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(AiSecureSocketWrite(connection, "ping", 4), 4);
  EXPECT_TRUE(eventually([&] { return gotWrite.load(); }));
  // Balanced by the Release at the end. It keeps the pointer usable after Close, for the reader
  // still returning from its call and for the second Close.
  AiSecureSocketRetain(connection);
  EXPECT_EQ(AiSecureSocketClose(connection), 0);
  ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
  // A read ended by a local Close gives -1, which sets it apart from the 0 of a peer that
  // finished.
  EXPECT_EQ(reader.get(), -1);
  EXPECT_EQ(AiSecureSocketClose(connection), -1);  // once only
  AiSecureSocketRelease(connection);
}

}  // namespace
