// A server that takes the TCP connection and never answers the TLS handshake (a Python
// peer on loopback that accepts and says nothing) holds neither ssl:// nor https:// for
// ever: the handshake has a deadline, after which the application gets an IOException
// that names the handshake and the server, and a kill ends the run while it waits. A
// handshake the server breaks off names the server too.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/smsbench/tests/bench_process.h"

namespace {

using std::chrono::milliseconds;

// Accepts every connection, keeps it open and never sends a byte; prints its port.
const char kSilentPeer[] =
    "import socket, time\n"
    "s = socket.socket()\n"
    "s.bind(('127.0.0.1', 0))\n"
    "s.listen(8)\n"
    "print(s.getsockname()[1], flush=True)\n"
    "kept = []\n"
    "while True:\n"
    "    kept.append(s.accept()[0])\n";

struct SilentPeer {
  SilentPeer() : process("/usr/bin/python3", {"-c", kSilentPeer}, dir.path()) {
    if (process.waitOut("\n")) port = std::atoi(process.out().c_str());
  }
  TempDir dir;
  BenchProcess process;
  int port = 0;
};

std::unique_ptr<BenchProcess> open(const std::string& url, TempDir& dir) {
  return std::make_unique<BenchProcess>(
      VMRUN_PATH, std::vector<std::string>{"-heapsize", "2m", "-classpath", QUOR_NET_MIDLET_CLASSES, "TlsSilentPeerMain", url},
      dir.path());
}

}  // namespace

// Both schemes at once: each fails after the handshake's 30 s, well before the test's
// own limit, with the handshake named.
TEST(TlsHandshakeWait, ASilentServerEndsTheHandshakeWithAnIOException) {
  SilentPeer peer;
  ASSERT_GT(peer.port, 0) << peer.process.err();
  const std::string local = "127.0.0.1:" + std::to_string(peer.port);
  struct Case {
    std::string url, expected;
  } cases[] = {
      {"ssl://" + local,
       "failed java.io.InterruptedIOException: TLS handshake with " + local +
           " timed out: the server did not answer within 30 s\n"},
      {"https://" + local + "/",
       "failed java.io.InterruptedIOException: TLS handshake with " + local +
           " timed out: the server did not answer within 30 s\n"},
  };
  TempDir dirs[2];
  std::unique_ptr<BenchProcess> runs[2];
  for (int i = 0; i < 2; ++i) runs[i] = open(cases[i].url, dirs[i]);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].url);
    EXPECT_TRUE(runs[i]->waitOut(cases[i].expected, milliseconds(60000))) << runs[i]->out() << runs[i]->err();
    EXPECT_EQ(runs[i]->waitExit(milliseconds(5000)), 0) << runs[i]->out() << runs[i]->err();
  }
}

// openssl s_server that takes only a cipher suite the handset does not offer breaks the
// handshake off with an alert: both schemes say so and name the server. s_server ends
// after one refused handshake, so each scheme has a server of its own.
TEST(TlsHandshakeWait, AHandshakeTheServerBreaksOffNamesTheServer) {
  TempDir keys;
  BenchProcess made("/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout",
                                          "server.key", "-out", "server.pem", "-subj", "/CN=127.0.0.1"},
                    keys.path());
  ASSERT_EQ(made.waitExit(milliseconds(60000)), 0) << made.err();
  for (const char* scheme : {"ssl://", "https://"}) {
    SCOPED_TRACE(scheme);
    BenchProcess server("/usr/bin/openssl",
                        {"s_server", "-tls1_3", "-ciphersuites", "TLS_AES_128_CCM_8_SHA256", "-cert", "server.pem",
                         "-key", "server.key", "-accept", "127.0.0.1:0"},
                        keys.path());
    ASSERT_TRUE(server.waitOut("ACCEPT 127.0.0.1:", milliseconds(20000)) && server.waitOut("\n")) << server.err();
    const std::string out = server.out();
    const std::string local = "127.0.0.1:" + std::to_string(std::atoi(out.c_str() + out.find("ACCEPT 127.0.0.1:") + 17));
    TempDir dir;
    auto run = open(scheme + local + (scheme[0] == 'h' ? "/" : ""), dir);
    EXPECT_TRUE(run->waitOut("failed java.io.IOException: TLS handshake with " + local + " failed\n",
                             milliseconds(30000)))
        << run->out() << run->err();
    EXPECT_EQ(run->waitExit(milliseconds(5000)), 0) << run->out() << run->err();
  }
}

// SIGTERM while the handshake waits ends vmrun at once.
TEST(TlsHandshakeWait, AKillEndsTheRunWhileTheHandshakeWaits) {
  SilentPeer peer;
  ASSERT_GT(peer.port, 0) << peer.process.err();
  TempDir dir;
  auto run = open("ssl://127.0.0.1:" + std::to_string(peer.port), dir);
  ASSERT_TRUE(run->waitOut("ASKING\n")) << run->out() << run->err();
  std::this_thread::sleep_for(milliseconds(1500));
  kill(run->pid(), SIGTERM);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run->waitExit(milliseconds(5000)), 245) << run->out() << run->err();
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
}
