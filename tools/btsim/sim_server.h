// The simulator's network side: the bootstrap listener, one session listener per
// emulator device, and their HTTP connections, all served by one poll loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/btsim/sim_world.h"

struct SimServerOptions {
  std::string address = "127.0.0.1";
  int port = 7883;  // 0: any free port
  bool verbose = false;
};

class SimServer {
 public:
  SimServer(SimWorld& world, SimServerOptions options);
  ~SimServer();
  // Binds the bootstrap listener; false with the reason.
  bool start(std::string* error);
  int port() const { return port_; }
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
  std::vector<Session> sessions_;
  std::vector<Connection> connections_;
};
