// A program that opens and closes one connection of any scheme, or runs one JPEG
// encoding, ends when main returns: the readers of connection and joiner events only
// serve the program's threads and never keep vmrun alive. vmrun runs OpenCloseMain for
// each scheme against loopback peers of the test and the real btsim.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/bluetooth/tests/btsim_process.h"

namespace {

using std::chrono::milliseconds;

// A TCP listener on 127.0.0.1 at a free port (connections wait in its backlog).
struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 8);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~Listener() { close(fd); }
  int fd;
  int port;
};

// A port that was free a moment ago.
int freePort() { return Listener().port; }

// A listener that closes every connection it takes (a TLS handshake there ends at once).
struct Closer : Listener {
  Closer()
      : taker([this] {
          for (int c; (c = accept(fd, nullptr, nullptr)) >= 0;) close(c);
        }) {}
  ~Closer() {
    shutdown(fd, SHUT_RDWR);
    taker.join();
  }
  std::thread taker;
};

}  // namespace

TEST(ConnectionExit, EverySchemeOpenedAndClosedLetsTheRunEnd) {
  Listener peer;
  Closer closer;
  BtsimProcess simulator(std::string(), false);
  ASSERT_GT(simulator.port(), 0) << simulator.process().err();
  setenv("SIM_HOST", simulator.simHost().c_str(), 1);
  const std::string local = "127.0.0.1:" + std::to_string(peer.port);
  // obex: needs an NXCL application here; its calls wait through the joiner that
  // jpeg:nuvix runs.
  const std::vector<std::string> cases = {
      "socket://" + local,
      "socket://:" + std::to_string(freePort()),
      "datagram://:" + std::to_string(freePort()),
      "datagram://" + local,
      "comm:COM1",
      "sms://:5432",
      "sms://+5550000",
      "cbs://:50",
      "http://" + local + "/",
      "https://" + local + "/",
      "ssl://127.0.0.1:" + std::to_string(closer.port),
      "service:btspp://localhost:B0E1C0DE00000000000000000000000E;name=Exit",
      "service:btl2cap://localhost:B0E1C0DE00000000000000000000000F;name=Exit",
      "jpeg:nuvix",
      "jpeg:corvane",
  };
  for (const std::string& what : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    BenchProcess run(VMRUN_PATH, {"-heapsize", "2m", "-classpath", QUOR_NET_MIDLET_CLASSES, "OpenCloseMain", what},
                     dir.path());
    ASSERT_TRUE(run.waitOut("CLOSED\n", milliseconds(30000))) << run.out() << run.err();
    EXPECT_EQ(run.waitExit(milliseconds(2000)), 0) << "still running after main returned\n" << run.out() << run.err();
  }
  unsetenv("SIM_HOST");
}
