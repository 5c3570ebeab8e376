// The secure-socket and plain-socket MIDlets in the real emulator window (offscreen),
// installed in the untrusted and in the trusted third-party domain, against stock peers
// on loopback: openssl s_server presenting a certificate of a CA the test makes, which
// the certificate store beside the program trusts, and one presenting a certificate of
// nobody the store knows; and a Python peer for TCP, UDP and a client of the handset's
// server socket. Both the console and what the peers received are checked.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "net/http/tests/network_window_test.h"
#include "tools/smsbench/tests/bench_process.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

namespace fs = std::filesystem;
const std::chrono::milliseconds kPeerStart(20000);

// The program's full path, looked up on PATH as a shell would.
std::string onPath(const std::string& name) {
  std::stringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
  return name;
}

// Runs a command in a folder; its output, for a failure message.
std::string runIn(const std::string& folder, const std::string& command) {
  std::string out;
  FILE* pipe = popen(("cd '" + folder + "' && (" + command + ") 2>&1").c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The number that follows `prefix` in text, or 0.
int numberAfter(const std::string& text, const std::string& prefix) {
  std::size_t at = text.find(prefix);
  if (at == std::string::npos || text.find('\n', at) == std::string::npos) return 0;
  return std::atoi(text.c_str() + at + prefix.size());
}

// Each line must appear in the text.
void expectLines(const std::string& text, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    EXPECT_NE(text.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << text;
}

class NetInTheEmulator : public NetworkWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  std::string Descriptor(const char* name, const char* jar, const char* midlet, const char* permissions,
                         const std::vector<std::string>& attributes) {
    std::string path = Folder() + "/" + name + ".jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: " << name << "\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(jar) << "MIDlet-1: " << midlet << ", , " << midlet << "\n"
        << "MIDlet-Permissions: " << permissions << "\n";
    for (const std::string& attribute : attributes) jad << attribute << "\n";
    return path;
  }
};

// A CA of the test's own, made with the openssl command; the certificate store tool puts
// it into the store beside the program, as a developer would.
struct TestCa {
  TempDir dir;
  std::string said;
  TestCa() {
    said = runIn(dir.path(),
                 "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout ca.key -out ca.pem"
                 " -subj '/C=JP/O=Quor Emulator Test/CN=Emulator Test CA'"
                 " && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr"
                 " -subj '/C=JP/O=Quor Emulator Test/CN=127.0.0.1'"
                 " && printf 'basicConstraints=CA:FALSE\\nsubjectAltName=IP:127.0.0.1\\n' > server.ext"
                 " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30"
                 " -extfile server.ext -out server.pem"
                 " && openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout stranger.key -out stranger.pem"
                 " -subj '/CN=127.0.0.1'");
  }
  std::string path(const char* name) const { return dir.path() + "/" + name; }
};

// openssl s_server on a loopback port of the system's choice, for one connection.
struct OpensslServer {
  BenchProcess process;
  int port = 0;
  OpensslServer(const TestCa& ca, const char* certificate, const char* key)
      : process(onPath("openssl"),
                {"s_server", "-accept", "127.0.0.1:0", "-cert", ca.path(certificate), "-key", ca.path(key),
                 "-naccept", "1"},
                ca.dir.path()) {
    if (process.waitOut("ACCEPT 127.0.0.1:", kPeerStart) && process.waitOut("\n", kPeerStart))
      port = numberAfter(process.out(), "ACCEPT 127.0.0.1:");
  }
};

TEST_P(NetInTheEmulator, SecureConnectionTrustsTheStoresCaAndRefusesAStranger) {
  // Only a private copy of the program may have a store placed beside it.
  if (!std::getenv("QUOR_RUNS_FROM_COPY")) GTEST_SKIP() << "run through run_from_copy.sh, as ctest does";
  TestCa ca;
  ASSERT_TRUE(fs::exists(ca.path("server.pem"))) << ca.said;
  StoreBesideTheProgram store;
  std::string said = runIn(ca.dir.path(), std::string(QUOR_CERTSTORE) + " -I ca.pem '" + store.path + "'");
  ASSERT_TRUE(fs::exists(store.path)) << said;
  OpensslServer trusted(ca, "server.pem", "server.key"), stranger(ca, "stranger.pem", "stranger.key");
  ASSERT_GT(trusted.port, 0) << trusted.process.out() << trusted.process.err();
  ASSERT_GT(stranger.port, 0) << stranger.process.out() << stranger.process.err();
  ASSERT_TRUE(Start({Project("ssl", GetParam()), "-direct",
                     Descriptor("SslSuite", QUOR_SSL_MIDLET_JAR, "SslMidlet", "javax.microedition.io.Connector.ssl",
                                {"Ssl-Target-1: exchange 127.0.0.1:" + std::to_string(trusted.port),
                                 "Ssl-Target-2: stranger 127.0.0.1:" + std::to_string(stranger.port)})}));
  bool answered = false;
  // The server answers the handset's line once it has shown it.
  ASSERT_TRUE(RunUntil("DONE\n", [&] {
    if (!answered && trusted.process.out().find("hello over tls\n") != std::string::npos) {
      trusted.process.send("hello from s_server\n");
      answered = true;
    }
  })) << Console().toStdString();
  expectLines(Console().toStdString(),
              {"exchange: subject C=JP;O=Quor Emulator Test;CN=127.0.0.1, "
               "issuer C=JP;O=Quor Emulator Test;CN=Emulator Test CA\n",
               "exchange: read \"hello from s_server\"\n", "exchange: closed\n",
               "stranger: CertificateException reason 8 certificate CN=127.0.0.1\n"});
  // The refused server never got application data.
  EXPECT_EQ(stranger.process.out().find("hello over tls"), std::string::npos) << stranger.process.out();
  Screenshot(GetParam() == kUntrustedDomain ? "ssl_untrusted_end.png" : "ssl_trusted_end.png");
}

TEST_P(NetInTheEmulator, SocketsAndDatagramsTalkWithAPythonPeer) {
  TempDir dir;
  BenchProcess peer(onPath("python3"), {"-u", QUOR_SOCKET_PEER_SCRIPT}, dir.path());
  ASSERT_TRUE(peer.waitOut("PORTS ", kPeerStart) && peer.waitOut("\n", kPeerStart)) << peer.err();
  int tcpPort = 0, udpPort = 0;
  ASSERT_EQ(std::sscanf(peer.out().c_str() + peer.out().find("PORTS "), "PORTS %d %d", &tcpPort, &udpPort), 2);
  ASSERT_TRUE(Start({Project("sockets", GetParam()), "-direct",
                     Descriptor("SocketSuite", QUOR_SOCKET_MIDLET_JAR, "SocketMidlet",
                                "javax.microedition.io.Connector.socket, javax.microedition.io.Connector.serversocket, "
                                "javax.microedition.io.Connector.datagram",
                                {"Socket-Peer: 127.0.0.1:" + std::to_string(tcpPort),
                                 "Datagram-Peer: 127.0.0.1:" + std::to_string(udpPort)})}));
  bool told = false;
  // The peer connects to the handset's server socket once the MIDlet has named its port.
  ASSERT_TRUE(RunUntil("DONE\n", [&] {
    int port = told ? 0 : numberAfter(Console().toStdString(), "server: listening ");
    if (port > 0) {
      peer.send("connect " + std::to_string(port) + "\n");
      told = true;
    }
  })) << Console().toStdString();
  expectLines(Console().toStdString(),
              {"tcp: peer 127.0.0.1 local port true\n", "tcp: read \"hello from the tcp peer\"\n",
               // The sender's address reads back as the loopback name.
               "udp: read \"hello from the udp peer\" from datagram://localhost:" + std::to_string(udpPort) + "\n",
               "server: read \"hello server\"\n", "server: closed\n"});
  Screenshot(GetParam() == kUntrustedDomain ? "sockets_untrusted_end.png" : "sockets_trusted_end.png");
  EXPECT_EQ(peer.waitExit(std::chrono::milliseconds(20000)), 0) << peer.out() << peer.err();
  expectLines(peer.out(), {"tcp got b'hello tcp peer\\n' from 127.0.0.1\n", "tcp then b''\n",
                           "udp got b'hello udp peer' from 127.0.0.1\n", "client got b'hello client\\n'\n"});
}

INSTANTIATE_TEST_SUITE_P(Domains, NetInTheEmulator, ::testing::Values(kUntrustedDomain, kTrustedThirdPartyDomain),
                         DomainName);

}  // namespace
