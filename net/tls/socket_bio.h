// An OpenSSL BIO over a socket descriptor that never raises SIGPIPE and reports a socket
// that is not ready as a retry, so that the TLS client can wait outside its lock.
#pragma once

#include <openssl/bio.h>

// The BIO does not own the descriptor.
BIO* TlsNewSocketBio(int descriptor);
