// A TLS server on 127.0.0.1 for the tests: it accepts connections one after another on
// its own thread, runs the handshake with the given certificate, key and chain, and
// hands each connection to the test's session function (echo by default).
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace tls_test {

using TlsSession = std::function<void(SSL* ssl, int fd)>;

// Writes back what it reads until the peer closes, then sends close_notify.
void echoSession(SSL* ssl, int fd);

class TlsTestServer {
 public:
  TlsTestServer(X509* certificate, EVP_PKEY* key, std::vector<X509*> chain, TlsSession session = echoSession);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  int handshakesDone() const { return handshakes_.load(); }

 private:
  void serve();

  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  TlsSession session_;
  std::atomic<int> handshakes_{0};
  std::thread thread_;
};

}  // namespace tls_test
