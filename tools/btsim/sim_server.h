// The simulator's network side: the bootstrap listener, one session listener per
// emulator device, and their HTTP connections, all served by one poll loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/btsim/sim_world.h"

// The bases a simulator may take for the data ports of its devices (a device's port is
// the base + 100 x its signed last address byte + the channel or PSM, on the local host),
// in the order tried. Two simulators on one machine take different bases, so that their
// devices, numbered alike, never share a port. The first is the emulator's own default.
// A base is claimed by binding the port of the base itself, which is no device's data
// port: channels are 1 to 30 and PSMs odd, and the bases lie multiples of 100 apart.
// 6000 apart, each leaves room for dozens of devices and PSMs.
inline constexpr int kSimDataPortBases[] = {20000, 26000, 14000, 8000, 32000, 38000, 44000, 50000, 56000};

struct SimServerOptions {
  std::string address = "127.0.0.1";
  int port = 7883;  // 0: any free port
  bool verbose = false;
};

class SimServer {
 public:
  SimServer(SimWorld& world, SimServerOptions options);
  ~SimServer();
  // Binds the bootstrap listener and claims a block of data ports; false with the reason.
  bool start(std::string* error);
  int port() const { return port_; }
  // The base of this simulator's data ports (see kSimDataPortBases).
  int dataPortBase() const { return dataPortBase_; }
  // Serves until the process ends.
  void run();

 private:
  struct Connection {
    int fd;
    std::string device;  // a session's device; on the bootstrap port the last one launched
    bool bootstrap;
    std::string received, outgoing;
    // Bootstrap: every device launched on this connection (a client that keeps its
    // connection alive may launch several); they leave when it closes.
    std::vector<std::string> launched;
  };
  struct Session {
    int listener;
    std::string device;
  };
  int openSession(const std::string& device);
  void closeSessionOf(const std::string& device);
  bool serveReadable(Connection& connection);
  bool flush(Connection& connection);
  void accept(int listener, bool bootstrap, const std::string& device);
  void dropConnection(std::size_t index);
  // Sends the answers of held calls that became due.
  void deliverReleased();
  void trace(const std::string& line) const;

  SimWorld& world_;
  SimServerOptions options_;
  int listener_ = -1;
  int port_ = 0;
  int dataClaim_ = -1;  // bound to the base itself while the simulator runs
  int dataPortBase_ = 0;
  std::vector<Session> sessions_;
  std::vector<Connection> connections_;
};
