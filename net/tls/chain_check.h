// The verify callback's judgement of the server's certificates: the validity of the
// server's own certificate, the peer's list put in chain order, the chain's top held
// against the first matching self-signed certificate of the store, and then every link
// of the chain checked (each certificate signed by the next, each issuer a CA), so that
// a forged certificate hung below a genuine intermediate is refused.
//
// The order of the checks and the statuses 1 to 6 are the handset's. A server's own
// self-signed certificate placed in the store is accepted for itself.
#pragma once

#include <openssl/x509.h>

#include <cstdint>
#include <vector>

struct TlsChainJudgement {
  std::int32_t status;  // 0 accepted, else a certificate status (1..6)
  int x509Error;        // the refusal code handed to OpenSSL
};

// trusted is null when no store could be read.
TlsChainJudgement TlsJudgePeerChain(X509* leaf, STACK_OF(X509)* peer, const STACK_OF(X509)* trusted);

// The peer's list from the server's certificate up, following issuer names; empty when
// the list is empty or the walk loops.
std::vector<X509*> TlsOrderChain(X509* leaf, STACK_OF(X509)* peer);

// The status of one signature check: X509_verify's result and, for a negative one, the
// error OpenSSL left: 0 good, 5 bad signature, 6 unsupported algorithm, 1 anything else.
std::int32_t TlsSignatureCheckStatus(int verifyResult, unsigned long lastError);
