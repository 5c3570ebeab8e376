// OBEX over TCP (see obex_transport.h). Sockets that another thread blocks on are only
// shut down from outside (that wakes the blocked call); the thread that used a socket
// closes it, so a descriptor number is never reused under a blocked call.
#include "device/obex/obex_transport.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "settings/project_data.h"
#include "vm/platform/log/emu_log.h"

namespace quor {

namespace {

struct Socket {
  int fd = -1;
  bool busy = false;  // a thread is blocked in it and closes it when it returns
};

struct Transport {
  std::mutex mutex;
  Socket listening, data;
  bool stopping = false;
  // The watchdog watches the exchange of this generation while running is set.
  std::condition_variable watch;
  bool running = false, aborted = false, watchdogStop = false;
  std::uint64_t generation = 0;
  std::thread watchdog;
};

// Never destroyed: the watchdog may still run when the process ends.
Transport& transport() {
  static Transport& t = *new Transport;
  return t;
}

void closeSocket(Socket& socket) {
  if (socket.fd >= 0) ::close(socket.fd);
  socket = Socket{};
}

// Shuts the socket; closes it too when no thread is inside it. Under the mutex.
void shutSocket(Socket& socket) {
  if (socket.fd < 0) return;
  ::shutdown(socket.fd, SHUT_RDWR);
  if (!socket.busy) closeSocket(socket);
}

void watchdogLoop() {
  Transport& t = transport();
  std::unique_lock<std::mutex> lock(t.mutex);
  while (!t.watchdogStop) {
    t.watch.wait(lock, [&] { return t.watchdogStop || t.running; });
    if (t.watchdogStop) break;
    std::uint64_t watched = t.generation;
    auto over = [&] { return t.watchdogStop || !t.running || t.generation != watched; };
    if (t.watch.wait_for(lock, std::chrono::milliseconds(kObexWatchdogMs), over)) continue;
    t.aborted = true;
    if (t.data.fd >= 0) ::shutdown(t.data.fd, SHUT_RDWR);
    t.watch.wait(lock, over);
  }
}

void beginExchange() {
  Transport& t = transport();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.running = true;
  t.aborted = false;
  ++t.generation;
  t.watch.notify_all();
}

// Whether the watchdog cut the exchange; the watchdog stops watching it.
bool endExchange() {
  Transport& t = transport();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.running = false;
  t.watch.notify_all();
  return t.aborted;
}

bool resolve(const std::string& host, std::int32_t port, sockaddr_in* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  *address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  address->sin_port = htons(static_cast<std::uint16_t>(port));
  ::freeaddrinfo(found);
  return true;
}

bool sendAll(int fd, const std::uint8_t* bytes, std::int32_t length) {
  std::int32_t sent = 0;
  while (sent < length) {
    ssize_t n = ::send(fd, bytes + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::int32_t>(n);
  }
  return true;
}

// Receives one packet: until its length field is satisfied, the buffer is full or the
// peer closes (TCP may deliver a packet in pieces). The count, or -1 when the link failed.
std::int32_t receivePacket(int fd, std::uint8_t* buffer, std::int32_t size) {
  std::int32_t got = 0;
  while (got < size) {
    if (got >= 3) {
      std::int32_t wanted = buffer[1] << 8 | buffer[2];
      if (wanted < 3 || got >= wanted) break;
    }
    ssize_t n = ::recv(fd, buffer + got, static_cast<std::size_t>(size - got), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::int32_t>(n);
  }
  return got;
}

bool projectPeer(std::string* host, std::int32_t* port) {
  CProjectData* project = GetCurrentProject();
  if (!project) return false;
  *host = project->m_java.m_irda.m_obexHost;
  *port = project->m_java.m_irda.m_obexPort;
  return true;
}

// The client's socket is the data socket from before the connect, so that the watchdog
// can cut a connect that hangs too.
std::int32_t connectDataSocket(const std::string& host, std::int32_t port) {
  Transport& t = transport();
  sockaddr_in address{};
  if (!resolve(host, port, &address)) return -1;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopping) return -1;
    closeSocket(t.data);
    t.data.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (t.data.fd < 0) return -1;
    t.data.busy = true;
  }
  int fd = t.data.fd;
  bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!connected) {
    std::lock_guard<std::mutex> lock(t.mutex);
    closeSocket(t.data);
    return -1;
  }
  return fd;
}

}  // namespace

std::int32_t ObexTransportStart() {
  Transport& t = transport();
  std::lock_guard<std::mutex> lock(t.mutex);
  // A session starts on a fresh link: what an ended one left open goes.
  shutSocket(t.listening);
  shutSocket(t.data);
  t.stopping = false;
  t.watchdogStop = false;
  t.running = false;
  if (!t.watchdog.joinable()) {
    try {
      t.watchdog = std::thread(watchdogLoop);
    } catch (const std::system_error&) {
      return -1;
    }
  }
  return 0;
}

std::int32_t ObexTransportStop() {
  Transport& t = transport();
  std::thread watchdog;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    t.stopping = true;
    shutSocket(t.listening);
    shutSocket(t.data);
    t.watchdogStop = true;
    t.watch.notify_all();
    watchdog = std::move(t.watchdog);
  }
  if (watchdog.joinable()) watchdog.join();
  return 0;
}

std::int32_t ObexConnectPeer(const std::string& host, std::int32_t port) {
  std::int32_t fd = connectDataSocket(host, port);
  if (fd < 0) return -1;
  Transport& t = transport();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.data = Socket{};  // the caller owns it now
  return fd;
}

std::int32_t Dev_Clt_sendPacket(const std::uint8_t* packet, std::int32_t length, std::uint8_t* buffer,
                                std::int32_t* received, std::int32_t size, bool expectAnswer) {
  Transport& t = transport();
  *received = 0;
  beginExchange();
  std::string host;
  std::int32_t port = 0;
  std::int32_t fd = -1;
  try {
    if (projectPeer(&host, &port)) fd = connectDataSocket(host, port);
  } catch (...) {
    EmuLogError("dev_obex", __LINE__, "Unknown Exception [DRV > Dev_Clt_sendPacket in]");
  }
  if (fd < 0) {
    endExchange();
    if (expectAnswer) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
  }
  bool sent = sendAll(fd, packet, length);
  std::int32_t got = sent && expectAnswer ? receivePacket(fd, buffer, size) : 0;
  bool aborted = endExchange();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    closeSocket(t.data);
  }
  if (!expectAnswer) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
  }
  if (aborted) return -2;
  if (!sent || got < 0) return -1;
  *received = got;
  return 0;
}

std::int32_t ObexAcceptPeer(const std::string& host, std::int32_t port) {
  Transport& t = transport();
  int listening;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.stopping) return -1;
    if (t.listening.fd < 0) {
      sockaddr_in address{};
      if (!resolve(host, port, &address)) return -1;
      t.listening.fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (t.listening.fd < 0) return -1;
      int on = 1;
      ::setsockopt(t.listening.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      if (::bind(t.listening.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          ::listen(t.listening.fd, 1) != 0) {
        EmuLogError("dev_obex", __LINE__, "OBEX server cannot listen at %s:%d\n", host.c_str(), port);
        closeSocket(t.listening);
        return -1;
      }
    }
    t.listening.busy = true;
    listening = t.listening.fd;
  }
  int accepted;
  do {
    accepted = ::accept(listening, nullptr, nullptr);
  } while (accepted < 0 && errno == EINTR);
  std::lock_guard<std::mutex> lock(t.mutex);
  t.listening.busy = false;
  if (accepted < 0 || t.stopping) {
    if (accepted >= 0) ::close(accepted);
    closeSocket(t.listening);
    return -1;
  }
  return accepted;
}

std::int32_t Dev_Svr_recvPacket(std::uint8_t* buffer, std::int32_t* received, std::int32_t size) {
  Transport& t = transport();
  *received = 0;
  std::string host;
  std::int32_t port = 0;
  std::int32_t fd = -1;
  try {
    if (projectPeer(&host, &port)) fd = ObexAcceptPeer(host, port);
  } catch (...) {
    EmuLogError("dev_obex", __LINE__, "Unknown Exception [DRV > Dev_Svr_recvPacket in]");
  }
  if (fd < 0) return -1;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    closeSocket(t.data);  // an earlier packet that got no answer
    if (t.stopping) {
      ::close(fd);
      return -1;
    }
    t.data.fd = fd;
    t.data.busy = true;
  }
  // A client that sends part of a packet and stalls is cut as the client side is.
  beginExchange();
  std::int32_t got = receivePacket(fd, buffer, size);
  bool cut = endExchange();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.data.busy = false;
  if (got < 0 || t.stopping || cut) {
    closeSocket(t.data);
    return t.stopping || !cut ? -1 : -2;
  }
  *received = got;
  return 0;
}

std::int32_t Dev_Svr_sendPacket(const std::uint8_t* packet, std::int32_t length) {
  Transport& t = transport();
  int fd;
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.data.fd < 0) return -1;
    fd = t.data.fd;
    t.data.busy = true;
  }
  sendAll(fd, packet, length);  // the answer's own outcome is not looked at
  std::lock_guard<std::mutex> lock(t.mutex);
  closeSocket(t.data);
  return 0;
}

std::int32_t DevPropGetIrSimple() {
  CProjectData* project = GetCurrentProject();
  return project ? project->m_java.m_irda.m_irSimpleModes & 3 : 0;
}

}  // namespace quor
