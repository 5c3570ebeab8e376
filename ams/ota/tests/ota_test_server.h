// A web server on 127.0.0.1 for the over-the-air tests: it records every request's bytes
// and answers each with the bytes its handler gives, then closes the connection (so a
// reply shorter than its Content-Length is a server that closes early).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ota_test {

class OtaTestServer {
 public:
  using Handler = std::function<std::string(const std::string& request)>;
  explicit OtaTestServer(Handler handler);
  ~OtaTestServer();
  OtaTestServer(const OtaTestServer&) = delete;
  OtaTestServer& operator=(const OtaTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base() const;  // "http://127.0.0.1:<port>"
  std::vector<std::string> requests();
  void clearRequests();
  // True once at least count requests have been answered (gives up after the seconds).
  bool waitForRequests(std::size_t count, int seconds = 30);
  // A trickling server: each answer goes out one byte per gap, until the client closes.
  void setPace(std::chrono::milliseconds gap) { pace_ = gap; }

 private:
  void serve();
  void answer(int connection);
  void trickle(int connection, const std::string& bytes);

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::chrono::milliseconds> pace_{std::chrono::milliseconds(0)};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// "HTTP/1.1 <status> X\r\n" with the Content-Type (when not empty), the Content-Length
// (when asked) and the body.
std::string reply(int status, const std::string& contentType, const std::string& body, bool withLength = true);
// The path of a request line's target: "/app.jad" of "GET /app.jad HTTP/1.1" and of
// "GET http://h:1/app.jad HTTP/1.1" (a proxy's request).
std::string requestPath(const std::string& request);
std::string requestBody(const std::string& request);

}  // namespace ota_test
