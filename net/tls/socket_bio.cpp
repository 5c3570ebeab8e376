/*
 * Builds an OpenSSL source/sink BIO from callbacks around send and recv. The callback table is
 * made once and shared, while each BIO carries its own heap-allocated state. The read callback
 * marks that state at the peer's end of stream, and the control callback reports the mark back to
 * OpenSSL.
 */
#include "net/tls/socket_bio.h"

#include <errno.h>
#include <sys/socket.h>

namespace {

struct SocketBioState {
  int descriptor;
  bool endOfStream = false;  // OpenSSL asks for it to tell a peer's TCP end from an error
};

SocketBioState* stateOf(BIO* bio) { return static_cast<SocketBioState*>(BIO_get_data(bio)); }

bool mayRetry() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

int bioWrite(BIO* bio, const char* data, int count) {
  BIO_clear_retry_flags(bio);
  ssize_t n = send(stateOf(bio)->descriptor, data, static_cast<std::size_t>(count), MSG_NOSIGNAL);
  if (n < 0 && mayRetry()) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int bioRead(BIO* bio, char* buffer, int size) {
  BIO_clear_retry_flags(bio);
  ssize_t n = recv(stateOf(bio)->descriptor, buffer, static_cast<std::size_t>(size), 0);
  if (n < 0 && mayRetry()) BIO_set_retry_read(bio);
  // A recv of 0 bytes means the peer has finished only if bytes were asked for; with size 0 it
  // proves nothing.
  if (n == 0 && size > 0) stateOf(bio)->endOfStream = true;
  return static_cast<int>(n);
}

long bioControl(BIO* bio, int command, long, void*) {
  switch (command) {
    // Nothing is buffered here, so there is nothing to flush, but OpenSSL takes 0 as a failed
    // flush and would stop the handshake.
    case BIO_CTRL_FLUSH: return 1;
    case BIO_CTRL_EOF: return stateOf(bio)->endOfStream ? 1 : 0;
    default: return 0;
  }
}

int bioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

int bioDestroy(BIO* bio) {
  delete stateOf(bio);
  BIO_set_data(bio, nullptr);
  return 1;
}

BIO_METHOD* socketMethod() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quor socket");
    BIO_meth_set_write(m, bioWrite);
    BIO_meth_set_read(m, bioRead);
    BIO_meth_set_ctrl(m, bioControl);
    BIO_meth_set_create(m, bioCreate);
    BIO_meth_set_destroy(m, bioDestroy);
    return m;
  }();
  return method;
}

}  // namespace

BIO* TlsNewSocketBio(int descriptor) {
  BIO* bio = BIO_new(socketMethod());
  if (bio) BIO_set_data(bio, new SocketBioState{descriptor});
  return bio;
}
