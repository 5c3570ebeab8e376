#include "net/http/http_security.h"

#include "net/http/http_session.h"
#include "net/tls/ai_secure_socket.h"

namespace {

// The TLS connection of the handle for the length of one query.
class RetainedTls {
 public:
  explicit RetainedTls(HttpHandle handle) : tls_(handle == kHttpInvalidHandle ? nullptr : HttpSessionRetainTls(handle)) {}
  ~RetainedTls() {
    if (tls_) AiSecureSocketRelease(tls_);
  }
  RetainedTls(const RetainedTls&) = delete;
  RetainedTls& operator=(const RetainedTls&) = delete;
  AiSecureSocket* get() const { return tls_; }

 private:
  AiSecureSocket* tls_;
};

}  // namespace

std::int32_t RkHttpIsSecure(HttpHandle handle) {
  RetainedTls tls(handle);
  return tls.get() && (AiSecureSocketGetState(tls.get()) & kTlsStateMask) == kTlsStateEstablished ? 0 : -1;
}

// The record lives until the connection closes, which only its own natives do on the
// VM thread, the thread that asks here.
const CertificateInfo* RkHttpGetCertificate(HttpHandle handle) {
  RetainedTls tls(handle);
  return tls.get() ? AiSecureSocketGetPeerCertificate(tls.get()) : nullptr;
}

const char* RkHttpGetCipherSuiteName(HttpHandle handle) {
  RetainedTls tls(handle);
  return tls.get() ? AiSecureSocketGetCipherSuite(tls.get()) : nullptr;
}

std::int32_t RkHttpGetPeerFatalAlert(HttpHandle handle) {
  RetainedTls tls(handle);
  return tls.get() ? AiSecureSocketPeerFatalAlert(tls.get()) : -1;
}
