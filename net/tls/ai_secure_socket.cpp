#include "net/tls/ai_secure_socket.h"

#include "net/tls/certificate_info.h"
#include "net/tls/chain_check.h"
#include "net/tls/socket_bio.h"
#include "pki/cert_store.h"
#include "vm/platform/Psai.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

struct AiSecureSocket {
  std::int32_t state = kTlsStateNew;
  std::int32_t busy = 0;
  SSL* ssl = nullptr;
  std::int32_t verifyStatus = 0;
  std::unique_ptr<CertificateInfo> info;
  const char* cipherName = nullptr;
  std::int32_t fd = -1;
  int wakeFd = -1;        // signalled by the close, so that a waiting call gives up
  std::mutex sslLock;     // every SSL_* call on this connection
  int references = 1;     // under the table lock; the last one frees the record
  bool closeCalled = false;
  int tableIndex = -1;
  std::string hostName;
  X509* peerLeaf = nullptr;  // the server's certificate, kept also when it was refused
  // The peer's close_notify has been taken in: a read answers the end of the stream at
  // once. TLS 1.3 sends it as an application-data record, and the peer may keep TCP open.
  std::atomic<bool> peerClosed{false};
  // The description code of the last fatal alert the peer sent (RFC 8446 section 6), or -1.
  std::atomic<std::int32_t> peerFatalAlert{-1};
};

namespace {

constexpr std::size_t kMaxConnections = 5;
constexpr const char* kStoreFileName = "CertStoreSSL.p7b";

// Busy bits: operations in progress.
constexpr std::int32_t kBusyWrite = 1;
constexpr std::int32_t kBusyRead = 2;
constexpr std::int32_t kBusyHandshake = 3;
constexpr std::int32_t kBusyAvailable = 0x10;

constexpr std::uint8_t kApplicationData = 23;
constexpr int kRecordHeader = 5;

struct Wrapper {
  bool initialised = false;
  std::optional<quor::certstore::CertStore> trusted;
  // The store file's bytes as the start read them, decoded at the first connection or
  // certificate question: a run that never speaks TLS loads no OpenSSL.
  std::optional<std::vector<std::uint8_t>> pendingStore;
  std::array<AiSecureSocket*, kMaxConnections> table{};
  SSL_CTX* context = nullptr;
};

std::mutex tableLock;
std::mutex contextLock;  // the context's one creation
Wrapper wrapper;

const quor::certstore::CertStore* trustedStoreLocked();

void tlsMessage(int place, const char* format, ...) __attribute__((format(printf, 2, 3)));
void tlsMessage(int place, const char* format, ...) {
  std::printf("ERROR:AiSecureSocket(%d) ", place);
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::fflush(stdout);
}

void freeRecord(AiSecureSocket* connection) {
  X509_free(connection->peerLeaf);
  SSL_free(connection->ssl);
  if (connection->fd >= 0) close(connection->fd);
  if (connection->wakeFd >= 0) close(connection->wakeFd);
  delete connection;
}

// Drops one reference; the last frees the record and its table entry.
void release(AiSecureSocket* connection) {
  bool last = false;
  {
    std::lock_guard<std::mutex> guard(tableLock);
    last = --connection->references == 0;
    if (last && connection->tableIndex >= 0) wrapper.table[connection->tableIndex] = nullptr;
  }
  if (last) freeRecord(connection);
}

// Starts an operation of the given kind: -1 when the connection is not in the wanted
// state or an operation of the same kind runs.
bool beginUse(AiSecureSocket* connection, std::int32_t bits, std::int32_t wantedState, std::int32_t shutMark) {
  std::lock_guard<std::mutex> guard(tableLock);
  if ((connection->state & kTlsStateMask) != wantedState) return false;
  if (shutMark && (connection->state & shutMark)) return false;
  if (connection->busy & bits) return false;
  connection->busy |= bits;
  ++connection->references;
  return true;
}

void endUse(AiSecureSocket* connection, std::int32_t bits) {
  {
    std::lock_guard<std::mutex> guard(tableLock);
    connection->busy &= ~bits;
  }
  release(connection);
}

bool isClosed(AiSecureSocket* connection) {
  std::lock_guard<std::mutex> guard(tableLock);
  return (connection->state & kTlsStateMask) == kTlsStateClosed;
}

using Clock = std::chrono::steady_clock;

// After an OpenSSL call that may have taken in records; under the connection's lock.
void notePeerClose(AiSecureSocket* connection) {
  if (SSL_get_shutdown(connection->ssl) & SSL_RECEIVED_SHUTDOWN) connection->peerClosed = true;
}

enum class Step { Done, Again, Failed, TimedOut };

// Waits until the socket is ready for the direction OpenSSL asked for: Again then;
// Failed when the connection was closed meanwhile or the socket failed, TimedOut when
// the deadline passed first.
Step waitForSocket(AiSecureSocket* connection, int sslError, Clock::time_point deadline = Clock::time_point::max()) {
  pollfd fds[2] = {{connection->fd, static_cast<short>(sslError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0},
                   {connection->wakeFd, POLLIN, 0}};
  for (;;) {
    if (isClosed(connection)) return Step::Failed;
    int wait = -1;
    if (deadline != Clock::time_point::max()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return Step::TimedOut;
      wait = static_cast<int>(left);
    }
    int ready = poll(fds, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return Step::Failed;
    if (fds[0].revents) return isClosed(connection) ? Step::Failed : Step::Again;
  }
}

// One OpenSSL call under the connection's lock; Again after the socket became ready.
template <typename Call>
Step runLocked(AiSecureSocket* connection, Call call, int* result,
               Clock::time_point deadline = Clock::time_point::max()) {
  int sslError;
  {
    std::lock_guard<std::mutex> guard(connection->sslLock);
    ERR_clear_error();
    *result = call();
    notePeerClose(connection);
    if (*result > 0) return Step::Done;
    sslError = SSL_get_error(connection->ssl, *result);
  }
  // OpenSSL marks the peer's shutdown received after a fatal alert too: only a
  // close_notify ends the stream, an alert fails the call.
  if (sslError == SSL_ERROR_ZERO_RETURN && connection->peerFatalAlert < 0) {
    *result = 0;
    return Step::Done;
  }
  if (sslError != SSL_ERROR_WANT_READ && sslError != SSL_ERROR_WANT_WRITE) return Step::Failed;
  return waitForSocket(connection, sslError, deadline);
}

int verifyCallback(X509_STORE_CTX* store, void*) {
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* connection = ssl ? static_cast<AiSecureSocket*>(SSL_get_app_data(ssl)) : nullptr;
  const STACK_OF(X509)* trusted = nullptr;
  {
    std::lock_guard<std::mutex> guard(tableLock);
    bool known = false;
    for (AiSecureSocket* entry : wrapper.table) known = known || (entry && entry == connection);
    if (!known) {
      X509_STORE_CTX_set_error(store, X509_V_ERR_UNSPECIFIED);
      return 0;
    }
    if (const quor::certstore::CertStore* store = trustedStoreLocked()) trusted = store->certificates();
  }
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (leaf && !connection->peerLeaf && X509_up_ref(leaf)) connection->peerLeaf = leaf;
  TlsChainJudgement judgement = TlsJudgePeerChain(leaf, X509_STORE_CTX_get0_untrusted(store), trusted);
  if (judgement.status == 0) return 1;
  connection->verifyStatus = judgement.status;
  X509_STORE_CTX_set_error(store, judgement.x509Error);
  return 0;
}

bool makeContext() {
  std::lock_guard<std::mutex> guard(contextLock);
  if (wrapper.context) return true;
  OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) return false;
  // Old developer test servers still speak TLS 1.0; a system configuration must not
  // raise the bar above what the handset accepted.
  SSL_CTX_set_security_level(context, 1);
  SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_mode(context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(context, verifyCallback, nullptr);
  wrapper.context = context;
  return true;
}

bool setNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A non-blocking connect that a close can end.
bool connectSocket(AiSecureSocket* connection, std::uint32_t address, std::uint16_t port) {
  if (!setNonBlocking(connection->fd)) return false;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = htonl(address);
  if (connect(connection->fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (waitForSocket(connection, SSL_ERROR_WANT_WRITE) != Step::Again) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(connection->fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

std::int32_t handshake(AiSecureSocket* connection) {
  if (!setNonBlocking(connection->fd)) return -1;
  {
    std::lock_guard<std::mutex> guard(connection->sslLock);
    // Server names only: an address literal is not a name a server can choose by.
    in_addr literal{};
    const char* host = connection->hostName.c_str();
    if (*host && inet_pton(AF_INET, host, &literal) != 1) SSL_set_tlsext_host_name(connection->ssl, host);
  }
  // A server that takes the TCP connection and never answers must not hold the caller
  // for ever.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTlsHandshakeTimeLimitMs);
  int result = 0;
  Step step;
  do {
    step = runLocked(connection, [&] { return SSL_connect(connection->ssl); }, &result, deadline);
  } while (step == Step::Again);
  std::int32_t outcome = 0;
  if (step == Step::TimedOut) {
    outcome = kTlsHandshakeTimedOut;
  } else if (step != Step::Done || result <= 0) {
    outcome = connection->verifyStatus ? connection->verifyStatus : kTlsHandshakeFailed;
  }
  std::lock_guard<std::mutex> guard(tableLock);
  if ((connection->state & kTlsStateMask) == kTlsStateClosed) return -1;
  if (outcome >= 0) connection->state = (connection->state & ~kTlsStateMask) | (outcome == 0 ? kTlsStateEstablished : kTlsStateRefused);
  return outcome;
}

bool peekRecordHeader(AiSecureSocket* connection, std::uint8_t* header) {
  ssize_t n = recv(connection->fd, header, kRecordHeader, MSG_PEEK | MSG_DONTWAIT);
  return n == kRecordHeader;
}

// The plaintext count after letting OpenSSL take in one whole record that has arrived.
std::int32_t processArrivedRecord(AiSecureSocket* connection) {
  std::lock_guard<std::mutex> guard(connection->sslLock);
  // After the peer's close_notify nothing more is plaintext; the socket is not asked.
  if (SSL_pending(connection->ssl) > 0 || connection->peerClosed) return SSL_pending(connection->ssl);
  if (!SSL_has_pending(connection->ssl)) {
    std::uint8_t header[kRecordHeader];
    if (!peekRecordHeader(connection, header) || header[0] != kApplicationData) return 0;
    int waiting = 0;
    if (ioctl(connection->fd, FIONREAD, &waiting) != 0) return -1;
    int recordLength = (header[3] << 8) | header[4];
    if (waiting < kRecordHeader + recordLength) return 0;
  }
  std::uint8_t byte;
  std::size_t peeked = 0;
  ERR_clear_error();
  int peek = SSL_peek_ex(connection->ssl, &byte, 1, &peeked);
  notePeerClose(connection);
  if (peek <= 0) {
    int error = SSL_get_error(connection->ssl, 0);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_ZERO_RETURN) return -1;
  }
  return SSL_pending(connection->ssl);
}

}  // namespace

// ---- The store ------------------------------------------------------------------

namespace {

void warnStoreUnread() {
  std::printf("WARNING: Failed to read certificate store file [%s]\n", kStoreFileName);
  std::fflush(stdout);
}

// The file's bytes, or nullopt (with the reason on the console) when it is missing or
// unreadable. The name is resolved in the program's folder.
std::optional<std::vector<std::uint8_t>> readStoreFile(const char* fileName) {
  char program[261] = {};
  std::int32_t length = PsaiModuleGetFileName(program, sizeof program);
  if (length <= 0) return std::nullopt;
  const char* slash = std::strrchr(program, '/');
  if (!slash) return std::nullopt;
  std::string path(program, static_cast<std::size_t>(slash - program + 1));
  path += fileName;
  std::int32_t fd =
      PsaiFileOpenPath(path.c_str(), static_cast<std::int32_t>(path.size()), PSAI_FILE_READ, PsaiFileKind::kApplicationFile);
  if (fd < 0) {
    tlsMessage(644, "Failed to open file: %s\n", path.c_str());
    return std::nullopt;
  }
  std::int32_t size = PsaiFileGetSize(fd);
  if (size <= 0) {
    tlsMessage(649, "Invalid size of the certificate store file\n");
    PsaiFileClose(fd);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::int32_t read = PsaiFileRead(fd, bytes.data(), size);
  PsaiFileClose(fd);
  if (read != size) {
    tlsMessage(658, "Failed to read file\n");
    return std::nullopt;
  }
  return bytes;
}

// The trusted store, decoded from the bytes the start read when first asked for; under
// the table lock.
const quor::certstore::CertStore* trustedStoreLocked() {
  if (wrapper.pendingStore) {
    std::vector<std::uint8_t> bytes = std::move(*wrapper.pendingStore);
    wrapper.pendingStore.reset();
    wrapper.trusted = quor::certstore::CertStore::fromDer(bytes);
    if (!wrapper.trusted) warnStoreUnread();
  }
  return wrapper.trusted ? &*wrapper.trusted : nullptr;
}

}  // namespace

bool AiSecureSocketLoadStore(const char* fileName) {
  std::optional<std::vector<std::uint8_t>> bytes = readStoreFile(fileName);
  if (!bytes) return false;
  auto store = quor::certstore::CertStore::fromDer(*bytes);
  if (!store) return false;
  std::lock_guard<std::mutex> guard(tableLock);
  wrapper.pendingStore.reset();
  wrapper.trusted = std::move(store);
  return true;
}

std::int32_t AiSecureSocketTrustedCount() {
  std::lock_guard<std::mutex> guard(tableLock);
  const quor::certstore::CertStore* store = trustedStoreLocked();
  return store ? store->certificateCount() : -1;
}

// ---- Start and end ---------------------------------------------------------------

std::int32_t AiSecureSocketInit() {
  if (wrapper.initialised) return 0;
  // The file is read now, so that a store replaced later counts from the next start;
  // its certificates are decoded when first needed.
  std::optional<std::vector<std::uint8_t>> bytes = readStoreFile(kStoreFileName);
  if (!bytes) warnStoreUnread();
  std::lock_guard<std::mutex> guard(tableLock);
  wrapper.trusted.reset();
  wrapper.pendingStore = std::move(bytes);
  wrapper.table.fill(nullptr);
  wrapper.initialised = true;
  return 0;
}

void AiSecureSocketTerm() {
  std::lock_guard<std::mutex> guard(tableLock);
  if (!wrapper.initialised) return;
  wrapper.trusted.reset();
  wrapper.pendingStore.reset();
  wrapper.initialised = false;
}

// ---- Connections -----------------------------------------------------------------

// OpenSSL reports each alert it reads; a fatal one is kept, so that a read that fails
// after it can say what the peer ended the connection with.
static void notePeerAlert(const SSL* ssl, int where, int value) {
  if (!(where & SSL_CB_READ_ALERT) || (value >> 8) != SSL3_AL_FATAL) return;
  if (auto* connection = static_cast<AiSecureSocket*>(SSL_get_app_data(ssl))) connection->peerFatalAlert = value & 0xFF;
}

AiSecureSocket* AiSecureSocketNew() {
  // OpenSSL starts with the first connection.
  if (!makeContext()) return nullptr;
  SSL* ssl = SSL_new(wrapper.context);
  if (!ssl) {
    tlsMessage(213, "Failed to SSL_new()\n");
    return nullptr;
  }
  auto* connection = new AiSecureSocket;
  connection->ssl = ssl;
  connection->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  {
    std::lock_guard<std::mutex> guard(tableLock);
    for (std::size_t i = 0; i < kMaxConnections && connection->tableIndex < 0; ++i) {
      if (!wrapper.table[i]) {
        wrapper.table[i] = connection;
        connection->tableIndex = static_cast<int>(i);
      }
    }
  }
  if (connection->tableIndex < 0 || connection->wakeFd < 0) {
    tlsMessage(227, "Failed to allocate resource\n");
    if (connection->tableIndex >= 0) {
      std::lock_guard<std::mutex> guard(tableLock);
      wrapper.table[connection->tableIndex] = nullptr;
    }
    freeRecord(connection);
    return nullptr;
  }
  SSL_set_connect_state(ssl);
  SSL_set_app_data(ssl, connection);
  SSL_set_info_callback(ssl, notePeerAlert);
  return connection;
}

AiSecureSocket* AiSecureSocketOpen() {
  AiSecureSocket* connection = AiSecureSocketNew();
  if (!connection) return nullptr;
  std::int32_t fd = PsaiSocketOpen(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0 || AiSecureSocketSetSocket(connection, fd) != 0) {
    tlsMessage(277, "Failed to open TCP socket()\n");
    if (fd >= 0) close(fd);
    AiSecureSocketClose(connection);
    return nullptr;
  }
  return connection;
}

std::int32_t AiSecureSocketSetSocket(AiSecureSocket* connection, std::int32_t descriptor) {
  if (!connection || descriptor < 0) {
    tlsMessage(250, "Illegal parameter (fd=%d)\n", descriptor);
    return -1;
  }
  BIO* bio = TlsNewSocketBio(descriptor);
  if (!bio) return -1;
  std::lock_guard<std::mutex> guard(connection->sslLock);
  connection->fd = descriptor;
  SSL_set_bio(connection->ssl, bio, bio);
  return 0;
}

std::int32_t AiSecureSocketGetSocket(AiSecureSocket* connection) { return connection ? connection->fd : -1; }

void AiSecureSocketSetHostName(AiSecureSocket* connection, const char* host) {
  if (connection && host) connection->hostName = host;
}

std::int32_t AiSecureSocketConnect(AiSecureSocket* connection, std::uint32_t address, std::uint16_t port) {
  if (!connection || connection->fd < 0) return -1;
  if (!beginUse(connection, kBusyHandshake, kTlsStateNew, 0)) return -1;
  std::int32_t result = -1;
  if (connectSocket(connection, address, port)) {
    result = handshake(connection);
  } else {
    tlsMessage(313, "Failed to connect\n");
  }
  endUse(connection, kBusyHandshake);
  return result;
}

std::int32_t AiSecureSocketStartHandshake(AiSecureSocket* connection) {
  if (!connection || connection->fd < 0) return -1;
  if (!beginUse(connection, kBusyHandshake, kTlsStateNew, 0)) return -1;
  std::int32_t result = handshake(connection);
  endUse(connection, kBusyHandshake);
  return result;
}

std::int32_t AiSecureSocketWrite(AiSecureSocket* connection, const void* bytes, std::int32_t count) {
  if (!bytes || count < 0) {
    tlsMessage(376, "Illegal parameter (buf=%08XH, size=%d)\n",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bytes)), count);
    return -1;
  }
  if (!connection || !beginUse(connection, kBusyWrite, kTlsStateEstablished, kTlsSendShutDown)) return -1;
  std::int32_t written = 0;
  if (count > 0) {
    std::size_t done = 0;
    int result = 0;
    Step step;
    do {
      step = runLocked(connection, [&] { return SSL_write_ex(connection->ssl, bytes, static_cast<std::size_t>(count), &done); },
                       &result);
    } while (step == Step::Again);
    written = step == Step::Done && result > 0 ? static_cast<std::int32_t>(done) : -1;
  }
  endUse(connection, kBusyWrite);
  return written;
}

std::int32_t AiSecureSocketRead(AiSecureSocket* connection, void* buffer, std::int32_t size) {
  if (!buffer || size < 0) {
    tlsMessage(406, "Illegal parameter (buf=%08XH, size=%d)\n",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(buffer)), size);
    return -1;
  }
  if (size == 0) return 0;
  if (!connection || !beginUse(connection, kBusyRead, kTlsStateEstablished, kTlsReceiveShutDown)) return -1;
  std::size_t got = 0;
  int result = 0;
  Step step;
  do {
    step = runLocked(connection, [&] { return SSL_read_ex(connection->ssl, buffer, static_cast<std::size_t>(size), &got); },
                     &result);
  } while (step == Step::Again);
  std::int32_t count = step != Step::Done ? -1 : (result > 0 ? static_cast<std::int32_t>(got) : 0);
  if (isClosed(connection)) count = -1;
  endUse(connection, kBusyRead);
  return count;
}

std::int32_t AiSecureSocketPeerFatalAlert(AiSecureSocket* connection) {
  return connection ? connection->peerFatalAlert.load() : -1;
}

const char* AiSecureSocketAlertDescription(std::int32_t alert) {
  const char* text = SSL_alert_desc_string_long(SSL3_AL_FATAL << 8 | (alert & 0xFF));
  return text ? text : "unknown";
}

std::int32_t AiSecureSocketAvailable(AiSecureSocket* connection) {
  if (!connection) return -1;
  {
    std::lock_guard<std::mutex> guard(tableLock);
    if ((connection->state & kTlsStateMask) != kTlsStateEstablished) return -1;
    if (connection->busy & (kBusyRead | kBusyAvailable)) return 0;
    connection->busy |= kBusyAvailable;
    ++connection->references;
  }
  std::int32_t count = processArrivedRecord(connection);
  endUse(connection, kBusyAvailable);
  return count;
}

std::int32_t AiSecureSocketReadable(AiSecureSocket* connection) {
  std::int32_t count = AiSecureSocketAvailable(connection);
  if (count != 0) return count > 0 ? 1 : -1;
  return connection->peerClosed ? 1 : 0;
}

std::int32_t AiSecureSocketShutdown(AiSecureSocket* connection, std::int32_t how) {
  static constexpr std::int32_t kMarks[] = {kTlsReceiveShutDown, kTlsSendShutDown, kTlsReceiveShutDown | kTlsSendShutDown};
  if (how < 0 || how > 2) {
    tlsMessage(529, "Illegal parameter (how=%d)\n", how);
    return -1;
  }
  if (!connection) return -1;
  std::lock_guard<std::mutex> guard(tableLock);
  connection->state |= kMarks[how];
  return 0;
}

std::int32_t AiSecureSocketClose(AiSecureSocket* connection) {
  if (!connection) return -1;
  bool handshakeDone;
  {
    std::lock_guard<std::mutex> guard(tableLock);
    if (connection->closeCalled) return -1;
    connection->closeCalled = true;
    handshakeDone = (connection->state & kTlsStateMask) == kTlsStateEstablished;
    connection->state = (connection->state & ~kTlsStateMask) | kTlsStateClosed;
  }
  std::uint64_t one = 1;
  if (connection->wakeFd >= 0) (void)!write(connection->wakeFd, &one, sizeof one);
  if (connection->fd >= 0) {
    std::lock_guard<std::mutex> guard(connection->sslLock);
    // One close_notify, without waiting for the peer's.
    if (handshakeDone) SSL_shutdown(connection->ssl);
    shutdown(connection->fd, SHUT_RDWR);
  }
  release(connection);
  return 0;
}

std::int32_t AiSecureSocketGetState(AiSecureSocket* connection) {
  if (!connection) return -1;
  std::lock_guard<std::mutex> guard(tableLock);
  return connection->state;
}

std::int32_t AiSecureSocketGetVerifyStatus(AiSecureSocket* connection) { return connection ? connection->verifyStatus : -1; }

const char* AiSecureSocketGetCipherSuite(AiSecureSocket* connection) {
  if (!connection) {
    tlsMessage(567, "Illegal parameter (socket=NULL)\n");
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(connection->sslLock);
  if (!connection->cipherName) {
    const SSL_CIPHER* cipher = SSL_get_current_cipher(connection->ssl);
    if (!cipher) return nullptr;
    connection->cipherName = TlsCipherSuiteName(SSL_CIPHER_get_protocol_id(cipher));
  }
  return connection->cipherName;
}

const CertificateInfo* AiSecureSocketGetPeerCertificate(AiSecureSocket* connection) {
  if (!connection) {
    tlsMessage(592, "Illegal parameter (socket=NULL)\n");
    return nullptr;
  }
  std::int32_t state = AiSecureSocketGetState(connection) & kTlsStateMask;
  if (state != kTlsStateRefused && state != kTlsStateEstablished) return nullptr;
  std::lock_guard<std::mutex> guard(connection->sslLock);
  if (!connection->info) {
    X509* peer = SSL_get0_peer_certificate(connection->ssl);
    if (!peer) peer = connection->peerLeaf;
    if (!peer) return nullptr;
    connection->info = AiSecureSocketBuildCertificateInfo(peer);
    if (!connection->info) tlsMessage(609, "Failed to create certficate information\n");
  }
  return connection->info.get();
}

void AiSecureSocketRetain(AiSecureSocket* connection) {
  std::lock_guard<std::mutex> guard(tableLock);
  ++connection->references;
}

void AiSecureSocketRelease(AiSecureSocket* connection) { release(connection); }
