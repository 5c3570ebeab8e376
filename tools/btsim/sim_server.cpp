/*
 * Runs the simulator's network side in one thread around poll. An emulator first calls on the
 * bootstrap listener; that call may create a device and a session listener for it, whose
 * connections then speak for that device. Requests are read, answered by the world and queued per
 * connection, and an answer the world holds back is delivered once another event releases it. When
 * a bootstrap connection ends, the devices it launched leave. start must succeed before run, since
 * it opens the listener and claims the data ports.
 */
#include "tools/btsim/sim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

SimServer* current = nullptr;  // for the session opener the world calls

// A non-blocking listener on address:port (0: any); its fd and port, or -1.
int listenOn(const std::string& address, int port, int* bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int yes = 1;
  // Lets a restarted simulator take its port again while old connections are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  // inet_pton takes only dotted IPv4 addresses, so a host name such as "localhost" fails here.
  if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  socklen_t size = sizeof at;
  // Reads back the port, which the kernel chose if 0 was asked for.
  getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  *bound = ntohs(at.sin_port);
  return fd;
}

// A socket bound to 127.0.0.1:port, or -1. Without address reuse a second bind of the
// port fails while the socket lives; with it, only a listening socket stands in the way.
int bindLoopback(int port, bool reuse) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int yes = 1;
  if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True when nothing listens on 127.0.0.1:port (a port in TIME_WAIT counts as free).
bool portIsFree(int port) {
  int fd = bindLoopback(port, true);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// A claimed base may still have handsets of a simulator that died listening on its
// ports: the first ports of its first devices must be free too.
bool blockIsFree(int base) {
  constexpr int kFirstPsm = 0x1001;
  // For base 20000 the four ports tried are 20101, 24197, 20201 and 24297.
  for (int lastByte = 1; lastByte <= 2; ++lastByte)
    if (!portIsFree(base + 100 * lastByte + 1) || !portIsFree(base + 100 * lastByte + kFirstPsm)) return false;
  return true;
}

}  // namespace

SimServer::SimServer(SimWorld& world, SimServerOptions options) : world_(world), options_(std::move(options)) {}

SimServer::~SimServer() {
  for (Connection& c : connections_) close(c.fd);
  for (Session& s : sessions_) close(s.listener);
  if (listener_ >= 0) close(listener_);
  if (dataClaim_ >= 0) close(dataClaim_);
}

bool SimServer::start(std::string* error) {
  listener_ = listenOn(options_.address, options_.port, &port_);
  if (listener_ < 0) {
    *error = "cannot listen on " + options_.address + ":" + std::to_string(options_.port) + " (" +
             std::strerror(errno) + ")";
    return false;
  }
  for (int base : kSimDataPortBases) {
    // The bound socket is kept open without listening, as a mark: another simulator's bind of the
    // same base fails and it moves on to its next candidate.
    dataClaim_ = bindLoopback(base, false);
    if (dataClaim_ < 0) continue;
    if (!blockIsFree(base)) {
      // The claim has to be given back before the next base is tried, or the socket would leak and
      // the block stay blocked.
      close(dataClaim_);
      dataClaim_ = -1;
      continue;
    }
    dataPortBase_ = base;
    // The world must know the base before any call is answered, because emulators learn it from
    // there.
    world_.setDataPortBase(base);
    return true;
  }
  *error = "no free block of data ports: as many simulators run as there are blocks";
  return false;
}

void SimServer::trace(const std::string& line) const {
  if (!options_.verbose) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Takes a free port on the same address as the bootstrap listener; -1 tells the world that no
// session could be opened.
int SimServer::openSession(const std::string& device) {
  int port = 0;
  int fd = listenOn(options_.address, 0, &port);
  if (fd < 0) return -1;
  sessions_.push_back({fd, device});
  return port;
}

// Closes only the listener: connections already accepted from it stay until they end themselves.
void SimServer::closeSessionOf(const std::string& device) {
  for (std::size_t i = 0; i < sessions_.size(); ++i) {
    if (sessions_[i].device == device) {
      close(sessions_[i].listener);
      sessions_.erase(sessions_.begin() + static_cast<long>(i));
      return;
    }
  }
}

void SimServer::dropConnection(std::size_t index) {
  Connection& c = connections_[index];
  // The bootstrap connection lives as long as its emulator's Bluetooth stack.
  for (const std::string& device : c.bootstrap ? c.launched : std::vector<std::string>()) {
    std::printf("btsim: device %s left\n", device.c_str());
    std::fflush(stdout);
    world_.removeClient(device);
    closeSessionOf(device);
  }
  // The descriptor doubles as the id of a held call. It must be forgotten before close, since the
  // system may give the same number to the next connection, which would then receive a stranger's
  // answer.
  world_.forgetCall(c.fd);
  close(c.fd);
  // Moves the later connections down one place, so indexes and references taken before this call
  // no longer fit.
  connections_.erase(connections_.begin() + static_cast<long>(index));
}

void SimServer::deliverReleased() {
  for (auto& [callId, answer] : world_.takeReleased()) {
    for (Connection& c : connections_) {
      // The call id is the descriptor of the connection that asked; if that has gone, no entry
      // matches and the answer is dropped.
      if (c.fd != callId) continue;
      std::string body = answer.substr(answer.find("<methodResponse>"));
      while (body.size() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
      trace("released to " + c.device + ": " + body);
      // Whatever cannot be sent at once stays in c.outgoing, which makes run wait for the socket
      // to become writable.
      c.outgoing += answer;
      flush(c);
    }
  }
}

// Reads what arrived and answers every whole request; false when the connection ends.
bool SimServer::serveReadable(Connection& c) {
  char buffer[8192];
  bool open = true;
  for (;;) {
    ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      c.received.append(buffer, static_cast<std::size_t>(n));
      // The cap is 2 MiB, twice the largest request, and applies before anything is parsed.
      if (c.received.size() > 2 * kSimMaxRequest) return false;
      continue;
    }
    // An interrupted or empty read leaves the connection open; poll reports it again if more bytes
    // are waiting.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) open = false;
    break;
  }
  for (;;) {
    SimCall call;
    SimRequestRead read = SimTakeRequest(&c.received, &call);
    // Whole requests that came before the peer closed are still answered; only then is the end
    // reported.
    if (read == SimRequestRead::incomplete) return open;
    if (read == SimRequestRead::badHttp) {
      trace("bad request: 400, connection closed");
      c.outgoing += SimBadRequest();
      // The queued 400 still goes out, because run flushes before it looks at this result.
      return false;
    }
    std::string answer;
    if (read == SimRequestRead::badCall) {
      answer = SimFault(-1, "unreadable request: not an XML-RPC methodCall");
    } else if (c.bootstrap) {
      std::string made;
      // The callback captures nothing, so it finds the server through this pointer, which must be
      // set before the call.
      current = this;
      answer = world_.answerBootstrap(call, [](const std::string& d) { return current->openSession(d); }, &made);
      if (!made.empty()) {
        // Remembered so that dropConnection can remove the devices when this connection ends.
        c.launched.push_back(made);
        c.device = made;
        const SimDevice* device = world_.find(made);
        std::printf("btsim: device %s \"%s\" joined\n", made.c_str(), device ? device->name.c_str() : "");
        std::fflush(stdout);
      }
    } else {
      answer = world_.answer(call, c.device, c.fd);
      // An empty answer means the world is holding the call, for example an accept waiting for its
      // connect. Nothing is queued now; deliverReleased sends the answer later.
      if (answer.empty()) {
        trace("call " + call.method + " from " + c.device + ": held");
        continue;
      }
    }
    std::string body = answer.substr(answer.find("<methodResponse>"));
    while (body.size() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    trace("call " + call.method + (c.device.empty() ? "" : " from " + c.device) + ": " + body);
    c.outgoing += answer;
  }
}

// Sends what it can without waiting; false when the peer is gone.
bool SimServer::flush(Connection& c) {
  while (!c.outgoing.empty()) {
    ssize_t n = send(c.fd, c.outgoing.data(), c.outgoing.size(), MSG_NOSIGNAL);
    if (n > 0) {
      c.outgoing.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    // A full socket buffer is no failure: the rest waits for the next round.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  return true;
}

void SimServer::accept(int listener, bool bootstrap, const std::string& device) {
  // Takes all waiting connections and ends when accept4 has no more, which relies on the listener
  // being non-blocking.
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    connections_.push_back({fd, device, bootstrap, std::string(), std::string(), {}});
  }
}

void SimServer::run() {
  for (;;) {
    std::vector<pollfd> polled;
    polled.push_back({listener_, POLLIN, 0});
    for (const Session& s : sessions_) polled.push_back({s.listener, POLLIN, 0});
    // Entry 0 is the bootstrap listener, entries 1 up to this index are sessions, and the rest are
    // connections.
    std::size_t firstConnection = polled.size();
    // Writability is asked for only while output is pending; otherwise poll would return at once
    // in every round.
    for (const Connection& c : connections_)
      polled.push_back({c.fd, static_cast<short>(POLLIN | (c.outgoing.empty() ? 0 : POLLOUT)), 0});
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("btsim: poll");
      return;
    }
    // Connections first (by fd, since serving one may drop others' sessions), then the
    // listeners, whose new connections are polled from the next round on.
    std::vector<int> ready, ended;
    // Hang-ups and errors count as ready too, so that recv can discover the end.
    for (std::size_t i = firstConnection; i < polled.size(); ++i)
      if (polled[i].revents) ready.push_back(polled[i].fd);
    for (int fd : ready) {
      // Searched anew for each descriptor because dropConnection shifts the indexes.
      for (std::size_t i = 0; i < connections_.size(); ++i) {
        if (connections_[i].fd != fd) continue;
        bool open = serveReadable(connections_[i]);
        // flush stands first so that last answers are sent even when the connection is about to be
        // dropped.
        if (!flush(connections_[i]) || !open) dropConnection(i);
        // Serving or dropping one connection may release calls held for others, so this runs after
        // each.
        deliverReleased();
        break;
      }
    }
    if (polled[0].revents) accept(listener_, true, std::string());
    // Sessions closed during this round are no longer in the list, so their old poll entries match
    // nothing. If a new session got the same descriptor, accept simply finds no one waiting.
    std::vector<Session> listening = sessions_;
    for (std::size_t i = 1; i < firstConnection; ++i) {
      if (!polled[i].revents) continue;
      for (const Session& s : listening)
        if (s.listener == polled[i].fd) accept(s.listener, false, s.device);
    }
  }
}
