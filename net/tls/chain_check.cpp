#include "net/tls/chain_check.h"

#include "net/tls/ai_secure_socket.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include <algorithm>

namespace {

bool isSelfSigned(X509* certificate) { return X509_self_signed(certificate, 0) == 1; }

bool issuedBy(X509* child, X509* parent) {
  return X509_NAME_cmp(X509_get_issuer_name(child), X509_get_subject_name(parent)) == 0;
}

bool isCa(X509* certificate) {
  std::uint32_t flags = X509_get_extension_flags(certificate);
  return (flags & EXFLAG_BCONS) && (flags & EXFLAG_CA);
}

std::int32_t checkSignature(X509* taken, X509* signer) {
  ERR_clear_error();
  EVP_PKEY* key = X509_get0_pubkey(signer);
  int result = key ? X509_verify(taken, key) : -1;
  std::int32_t status = TlsSignatureCheckStatus(result, ERR_peek_last_error());
  ERR_clear_error();
  return status;
}

int refusalCode(std::int32_t status) {
  switch (status) {
    case kTlsStatusNotYetValid: return X509_V_ERR_CERT_NOT_YET_VALID;
    case kTlsStatusExpired: return X509_V_ERR_CERT_HAS_EXPIRED;
    case kTlsStatusUntrusted: return X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY;
    case kTlsStatusUnsupportedAlgorithm: return X509_V_ERR_CERT_SIGNATURE_FAILURE;
    default: return X509_V_ERR_UNSPECIFIED;
  }
}

TlsChainJudgement refuse(std::int32_t status) { return {status, refusalCode(status)}; }

// Below the certificate held against the store, each certificate must be signed by the
// next one up, which must be a CA.
bool linksHold(const std::vector<X509*>& chain, std::size_t takenIndex) {
  for (std::size_t i = 0; i < takenIndex; ++i) {
    if (!isCa(chain[i + 1]) || checkSignature(chain[i], chain[i + 1]) != 0) return false;
  }
  return true;
}

}  // namespace

std::int32_t TlsSignatureCheckStatus(int verifyResult, unsigned long lastError) {
  if (verifyResult == 1) return 0;
  if (verifyResult == 0) return kTlsStatusUntrusted;
  int reason = ERR_GET_REASON(lastError);
  int library = ERR_GET_LIB(lastError);
  bool unsupported = (library == ERR_LIB_ASN1 && (reason == ASN1_R_UNKNOWN_SIGNATURE_ALGORITHM ||
                                                   reason == ASN1_R_UNKNOWN_MESSAGE_DIGEST_ALGORITHM ||
                                                   reason == ASN1_R_UNKNOWN_PUBLIC_KEY_TYPE)) ||
                     (library == ERR_LIB_EVP && (reason == EVP_R_UNSUPPORTED_ALGORITHM ||
                                                 reason == EVP_R_UNKNOWN_DIGEST ||
                                                 reason == EVP_R_UNSUPPORTED_PRIVATE_KEY_ALGORITHM));
  return unsupported ? kTlsStatusUnsupportedAlgorithm : kTlsStatusVerifyFailed;
}

std::vector<X509*> TlsOrderChain(X509* leaf, STACK_OF(X509)* peer) {
  int count = peer ? sk_X509_num(peer) : 0;
  if (!leaf || count == 0) return {};
  std::vector<X509*> chain{leaf};
  X509* current = leaf;
  while (!isSelfSigned(current)) {
    X509* next = nullptr;
    for (int i = 0; i < count && !next; ++i) {
      X509* candidate = sk_X509_value(peer, i);
      if (X509_cmp(candidate, current) != 0 && issuedBy(current, candidate)) next = candidate;
    }
    if (!next) break;
    auto seen = [next](X509* c) { return X509_cmp(c, next) == 0; };
    if (std::any_of(chain.begin(), chain.end(), seen)) return {};  // a loop of names
    chain.push_back(next);
    current = next;
  }
  return chain;
}

TlsChainJudgement TlsJudgePeerChain(X509* leaf, STACK_OF(X509)* peer, const STACK_OF(X509)* trusted) {
  if (X509_cmp_current_time(X509_get0_notBefore(leaf)) > 0) return refuse(kTlsStatusNotYetValid);
  if (X509_cmp_current_time(X509_get0_notAfter(leaf)) < 0) return refuse(kTlsStatusExpired);
  std::vector<X509*> chain = TlsOrderChain(leaf, peer);
  if (chain.empty()) return refuse(kTlsStatusBrokenChain);
  if (!trusted) return refuse(kTlsStatusUntrusted);

  // A root that the server sends along is passed over: the store's own copy decides.
  std::size_t takenIndex = chain.size() - 1;
  if (isSelfSigned(chain[takenIndex]) && chain.size() > 1) --takenIndex;
  X509* taken = chain[takenIndex];

  X509* anchor = nullptr;
  for (int i = 0; i < sk_X509_num(trusted) && !anchor; ++i) {
    X509* candidate = sk_X509_value(trusted, i);
    if (isSelfSigned(candidate) && issuedBy(taken, candidate)) anchor = candidate;
  }
  if (!anchor) return refuse(kTlsStatusUntrusted);

  std::int32_t status = checkSignature(taken, anchor);
  if (status != 0) return refuse(status);
  // A store entry that signs other certificates must be able to act as a CA; a server's
  // own self-signed certificate placed in the store vouches only for itself.
  bool pinnedSelf = X509_cmp(taken, anchor) == 0;
  if (!pinnedSelf && X509_check_ca(anchor) == 0) return refuse(kTlsStatusUntrusted);
  if (!linksHold(chain, takenIndex)) return refuse(kTlsStatusUntrusted);
  // A critical extension that is not understood forbids using the certificate at all.
  for (std::size_t i = 0; i <= takenIndex; ++i)
    if (X509_get_extension_flags(chain[i]) & EXFLAG_CRITICAL)
      return {kTlsStatusVerifyFailed, X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION};
  return {0, X509_V_OK};
}
