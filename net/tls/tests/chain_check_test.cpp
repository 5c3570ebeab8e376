/*
 * Checks the verdicts on a server's certificate chain without a network. Certificates of the
 * shared TestPki are put into OpenSSL stacks and handed to TlsJudgePeerChain, mostly through
 * judge, and the status that comes back is compared. Two further tests cover how the sent
 * certificates are put in order and how the result of a signature check becomes a status. The
 * stacks only borrow their certificates, which TestPki keeps until the program ends.
 */
#include "net/tls/chain_check.h"

#include "net/tls/ai_secure_socket.h"
#include "net/tls/tests/test_pki.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

using tls_test::TestPki;

// Frees the stack alone: sk_X509_free, unlike sk_X509_pop_free, leaves the certificates to their
// owner.
struct StackFree {
  void operator()(STACK_OF(X509)* stack) const { sk_X509_free(stack); }
};
using Stack = std::unique_ptr<STACK_OF(X509), StackFree>;

// Takes no reference on the certificates, so they must outlive the stack. An empty list gives an
// empty stack, not a null one.
Stack stackOf(const std::vector<X509*>& certificates) {
  Stack stack(sk_X509_new_null());
  for (X509* c : certificates) sk_X509_push(stack.get(), c);
  return stack;
}

// What the server sends: its own certificate first, then its chain.
std::int32_t judge(X509* server, const std::vector<X509*>& chain, const std::vector<X509*>* store) {
  std::vector<X509*> sent{server};
  sent.insert(sent.end(), chain.begin(), chain.end());
  Stack peer = stackOf(sent);
  // No store becomes a null stack, so the "no store" row tests a null pointer and not an empty
  // stack.
  Stack trusted = store ? stackOf(*store) : nullptr;
  return TlsJudgePeerChain(server, peer.get(), trusted.get()).status;
}

TEST(ChainCheck, StatusesInTheCallbacksOrder) {
  const TestPki& pki = TestPki::get();
  std::vector<X509*> rootStore{pki.root.get()};
  std::vector<X509*> otherThenRoot{pki.otherRoot.get(), pki.root.get()};
  std::vector<X509*> pinned{pki.selfSigned.get()};
  struct Row {
    const char* name;
    X509* server;
    std::vector<X509*> chain;
    const std::vector<X509*>* store;
    std::int32_t status;
  } rows[] = {
      {"issued by the root", pki.localhost.get(), {}, &rootStore, 0},
      {"root sent along", pki.localhost.get(), {pki.root.get()}, &rootStore, 0},
      {"via the intermediate", pki.viaIntermediate.get(), {pki.intermediate.get()}, &rootStore, 0},
      {"via the intermediate, root sent", pki.viaIntermediate.get(), {pki.intermediate.get(), pki.root.get()}, &rootStore, 0},
      {"store walked in order", pki.localhost.get(), {}, &otherThenRoot, 0},
      {"not yet valid", pki.notYetValid.get(), {}, &rootStore, kTlsStatusNotYetValid},
      {"expired", pki.expired.get(), {}, &rootStore, kTlsStatusExpired},
      {"unknown root", pki.unknownRoot.get(), {pki.otherRoot.get()}, &rootStore, kTlsStatusUntrusted},
      {"self-signed server", pki.selfSigned.get(), {}, &rootStore, kTlsStatusUntrusted},
      {"no store", pki.localhost.get(), {}, nullptr, kTlsStatusUntrusted},
      {"intermediate missing", pki.viaIntermediate.get(), {}, &rootStore, kTlsStatusUntrusted},
      {"forged below the genuine intermediate", pki.forgedBelowIntermediate.get(), {pki.intermediate.get()}, &rootStore,
       kTlsStatusUntrusted},
      {"issuer that is not a CA", pki.belowLeaf.get(), {pki.leafAsIssuer.get()}, &rootStore, kTlsStatusUntrusted},
      {"self-signed server pinned in the store", pki.selfSigned.get(), {}, &pinned, 0},
  };
  // EXPECT lets the remaining rows run after a failure, and the row's name tells which one failed.
  for (const Row& row : rows) EXPECT_EQ(judge(row.server, row.chain, row.store), row.status) << row.name;
}

TEST(ChainCheck, EmptyPeerListIsABrokenChain) {
  const TestPki& pki = TestPki::get();
  Stack empty = stackOf({});
  Stack trusted = stackOf({pki.root.get()});
  // The server's certificate alone would chain to the root given here, so the status can come only
  // from the empty peer list.
  EXPECT_EQ(TlsJudgePeerChain(pki.localhost.get(), empty.get(), trusted.get()).status, kTlsStatusBrokenChain);
}

TEST(ChainCheck, OrderFollowsIssuerNamesAndIgnoresStrays) {
  const TestPki& pki = TestPki::get();
  // The order is wrong on purpose and otherRoot belongs to no step of the chain. Following issuer
  // names from viaIntermediate gives the intermediate, then the root: three certificates, with
  // otherRoot left out.
  Stack peer = stackOf({pki.otherRoot.get(), pki.root.get(), pki.viaIntermediate.get(), pki.intermediate.get()});
  std::vector<X509*> chain = TlsOrderChain(pki.viaIntermediate.get(), peer.get());
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[1], pki.intermediate.get());
  EXPECT_EQ(chain[2], pki.root.get());
}

TEST(ChainCheck, SignatureResultsMapToStatuses) {
  struct Row {
    int result;
    unsigned long error;
    std::int32_t status;
  } rows[] = {
      {1, 0, 0},
      {0, 0, kTlsStatusUntrusted},
      {-1, ERR_PACK(ERR_LIB_ASN1, 0, ASN1_R_UNKNOWN_SIGNATURE_ALGORITHM), kTlsStatusUnsupportedAlgorithm},
      {-1, ERR_PACK(ERR_LIB_ASN1, 0, ASN1_R_UNKNOWN_MESSAGE_DIGEST_ALGORITHM), kTlsStatusUnsupportedAlgorithm},
      {-1, ERR_PACK(ERR_LIB_EVP, 0, EVP_R_UNSUPPORTED_ALGORITHM), kTlsStatusUnsupportedAlgorithm},
      {-1, ERR_PACK(ERR_LIB_X509, 0, 1), kTlsStatusVerifyFailed},
      {-1, 0, kTlsStatusVerifyFailed},
  };
  // A negative result is an unsupported algorithm only with one of the three ASN1 or EVP reasons
  // above; another error, or none at all, is a failed verification.
  for (const Row& row : rows) EXPECT_EQ(TlsSignatureCheckStatus(row.result, row.error), row.status) << row.result;
}

}  // namespace
