/*
 * Serves TLS on a loopback port from one background thread. The constructor sets up the context
 * and the listening socket before it starts the thread, so port() is valid as soon as it returns.
 * Connections are served one at a time, and the destructor stops the loop through a pipe that is
 * polled together with the listener.
 */
#include "net/tls/tests/tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace tls_test {

void echoSession(SSL* ssl, int) {
  char buffer[4096];
  for (;;) {
    int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) break;
    if (SSL_write(ssl, buffer, n) <= 0) break;
  }
  SSL_shutdown(ssl);
}

TlsTestServer::TlsTestServer(X509* certificate, EVP_PKEY* key, std::vector<X509*> chain, TlsSession session)
    : session_(std::move(session)) {
  std::signal(SIGPIPE, SIG_IGN);  // the server writes through OpenSSL's own socket BIO
  context_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX_set_security_level(context_, 1);
  if (SSL_CTX_use_certificate(context_, certificate) != 1 || SSL_CTX_use_PrivateKey(context_, key) != 1)
    throw std::runtime_error("TLS test server: certificate");
  for (X509* extra : chain) {
    // SSL_CTX_add0_chain_cert takes over the caller's reference, so an extra one is added to leave
    // the caller's certificate intact.
    X509_up_ref(extra);
    SSL_CTX_add0_chain_cert(context_, extra);
  }
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port was left 0, so bind picks a free one and getsockname reads it back.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("TLS test server: listen");
  port_ = ntohs(address.sin_port);
  if (pipe(stopPipe_) != 0) throw std::runtime_error("TLS test server: pipe");
  // The thread starts last because serve uses the members set above.
  thread_ = std::thread([this] { serve(); });
}

TlsTestServer::~TlsTestServer() {
  (void)!write(stopPipe_[1], "x", 1);
  // A running session is not interrupted, as the pipe is polled only between connections; join
  // waits until that session ends.
  thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  SSL_CTX_free(context_);
}

void TlsTestServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // Stopping is checked first, so a waiting connection is no longer accepted.
    if (fds[1].revents) return;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    SSL* ssl = SSL_new(context_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      ++handshakes_;
      session_(ssl, fd);
    }
    SSL_free(ssl);
    // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
    close(fd);
  }
}

}  // namespace tls_test
