/*
 * Answers HTTP requests on a loopback socket from one background thread, taking connections one
 * after another. For each, the thread reads the request, calls the handler for the raw reply and
 * sends it, at once or byte by byte when a pace is set. A request answered without a pace is then
 * added to a list under the mutex, which test threads copy, clear or wait on. The free functions
 * build replies and pick requests apart.
 */
#include "ams/ota/tests/ota_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace ota_test {

namespace {

// Reads a request: the header, then as many body bytes as its Content-Length says.
std::string readRequest(int connection) {
  std::string data;
  char buffer[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string header = data.substr(0, end);
      // Only this copy is lowercased, so the header name matches in any case while the returned
      // bytes stay as sent.
      for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t at = header.find("\r\ncontent-length:");
      // 17 is the length of the searched text; its leading line break keeps a name that merely
      // ends in content-length from matching.
      std::size_t length = at == std::string::npos ? 0 : std::stoul(header.substr(at + 17));
      // With "POST / HTTP/1.1", "Content-Length: 5" and the body "hello", end is 34, so the
      // request is complete at 34 + 4 + 5 = 43 bytes.
      if (data.size() >= end + 4 + length) return data;
    }
    if (std::chrono::steady_clock::now() > deadline) return data;
    pollfd p{connection, POLLIN, 0};
    // The short wait brings a silent client back to the deadline check, which returns whatever has
    // arrived.
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

// The port stays zero in the bind, so the kernel picks a free one and getsockname reads it back.
// The thread starts last because serve() uses the listener at once.
OtaTestServer::OtaTestServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("test server cannot listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// The thread must be joined before the listener closes, since serve() still polls it. An idle
// server notices the flag within about 50 ms.
OtaTestServer::~OtaTestServer() {
  stop_ = true;
  thread_.join();
  close(listener_);
}

std::string OtaTestServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> OtaTestServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void OtaTestServer::clearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

// The count is tested before the deadline, so a count of zero succeeds at once. It counts from the
// last clearRequests().
bool OtaTestServer::waitForRequests(std::size_t count, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (requests().size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void OtaTestServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    close(connection);
  }
}

void OtaTestServer::answer(int connection) {
  std::string request = readRequest(connection);
  // The handler runs on the server thread without the mutex held, so it may call requests()
  // itself.
  std::string bytes = handler_(request);
  if (pace_.load().count() > 0) return trickle(connection, bytes);
  for (std::size_t sent = 0; sent < bytes.size();) {
    // A send may take only part of the bytes. MSG_NOSIGNAL turns a closed client into an error
    // return instead of a SIGPIPE that would end the test process.
    ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  shutdown(connection, SHUT_WR);
  // The request counts once its answer is out, so a test that waits for it sees the result.
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(request);
}

// The pace is read again after each byte, so setPace() also affects an answer under way.
void OtaTestServer::trickle(int connection, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size() && !stop_; ++sent) {
    if (send(connection, bytes.data() + sent, 1, MSG_NOSIGNAL) <= 0) return;
    // The gap, cut short by the client's close.
    auto next = std::chrono::steady_clock::now() + pace_.load();
    while (!stop_ && std::chrono::steady_clock::now() < next) {
      // The wait goes in 50 ms steps, so with a silent client a gap of 120 ms lasts about 150.
      pollfd p{connection, POLLIN, 0};
      char byte;
      if (poll(&p, 1, 50) > 0 && recv(connection, &byte, 1, 0) <= 0) return;
    }
  }
}

std::string reply(int status, const std::string& contentType, const std::string& body, bool withLength) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  if (!contentType.empty()) text += "Content-Type: " + contentType + "\r\n";
  if (withLength) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

std::string requestPath(const std::string& request) {
  // The request line's target: the origin form as it stands, an absolute URL from its path.
  std::size_t start = request.find(' ');
  std::size_t end = start == std::string::npos ? std::string::npos : request.find(' ', start + 1);
  if (end == std::string::npos) return std::string();
  std::string target = request.substr(start + 1, end - start - 1);
  std::size_t scheme = target.find("://");
  if (scheme == std::string::npos) return target;
  std::size_t slash = target.find('/', scheme + 3);
  return slash == std::string::npos ? std::string() : target.substr(slash);
}

// Empty both for a request without a body and for one whose header never ended.
std::string requestBody(const std::string& request) {
  std::size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

}  // namespace ota_test
