// Secure sockets: the six slots, the RkSecureSocket porting functions and the
// procedures of the four secure-socket tasks.
//
// A slot's connection is taken with a reference under the mutex by whoever uses it
// (tasks and queries on the VM thread), so a close running on the closing task never
// frees a connection another thread is still inside.
#include "net/tls/rk_secure_socket.h"

#include <atomic>
#include <cstring>
#include <string>

#include "interp/charset/string_conversion.h"
#include "net/socket/connection_tasks.h"
#include "net/socket/rk_socket.h"
#include "net/socket/socket_internal.h"
#include "net/tls/ai_secure_socket.h"
#include "net/tls/certificate_info.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

using namespace quor::net;

namespace {

constexpr std::int32_t kError = -30000;
// Connect events of a handshake that the server broke off or never finished.
constexpr std::int32_t kHandshakeFailedValue = -30001;
constexpr std::int32_t kHandshakeTimedOutValue = -30002;
constexpr std::int32_t kTaskCapacity = 6;
constexpr std::int32_t kAddressLength = 8;

enum : std::int32_t { kEventConnect = 0, kEventSend = 1, kEventReceive = 2, kEventShutdown = 3, kEventClose = 4 };

struct SecureSocketSlot {
  std::int32_t inUse = 0;
  AiSecureSocket* connection = nullptr;
  std::int32_t socket = -1;
  char* host = nullptr;  // terminated platform-memory copy
  std::int32_t hostLength = 0;
  std::uint32_t localAddress = 0;
  std::int32_t localPort = 0;
  std::uint32_t remoteAddress = 0;
  std::int32_t remotePort = 0;
  SocketBufferSizes bufferSizes;
};

SecureSocketSlot slots[kRkSecureSocketSlots];
PsaiMutexId secureMutex = -1;
std::atomic<SecureSocketNotifier> notifier{nullptr};

struct Tasks {
  TaskBase* connecting = nullptr;
  TaskBase* receiving = nullptr;
  TaskBase* sending = nullptr;
  TaskBase* closing = nullptr;
};
Tasks tasks;

struct HandleCommand {
  std::int32_t handle;
};
struct DataCommand {
  std::int32_t handle;
  void* data;
  std::int32_t length;
};
struct CloseCommand {
  std::int32_t handle;
  std::int32_t how;
};

void notify(std::int32_t handle, std::int32_t event, std::int32_t value) {
  SecureSocketNotifier post = notifier.load();
  if (post) post(handle, event, value);
}

bool validHandle(std::int32_t handle) { return handle >= 0 && handle < kRkSecureSocketSlots; }

// The slot's connection with a reference the caller releases; null for a free slot.
AiSecureSocket* takeConnection(std::int32_t handle) {
  if (!validHandle(handle)) return nullptr;
  PsaiMutexGet(secureMutex);
  AiSecureSocket* connection = slots[handle].inUse ? slots[handle].connection : nullptr;
  if (connection) AiSecureSocketRetain(connection);
  PsaiMutexRelease(secureMutex);
  return connection;
}

// A handle of an open slot (read under the mutex).
SecureSocketSlot* openSlot(std::int32_t handle) {
  if (!validHandle(handle)) return nullptr;
  PsaiMutexGet(secureMutex);
  SecureSocketSlot* slot = slots[handle].inUse ? &slots[handle] : nullptr;
  PsaiMutexRelease(secureMutex);
  return slot;
}

void freeSlot(SecureSocketSlot& slot) {
  if (slot.host) PsaiMemoryFree(slot.host);
  slot = SecureSocketSlot{};
}

// The certificate status of the TLS client as a connect event value.
std::int32_t certificateValue(std::int32_t status) {
  switch (status) {
    case kTlsStatusVerifyFailed: return kSecureSocketCertificateBase + 14;
    case kTlsStatusNotYetValid: return kSecureSocketCertificateBase + 6;
    case kTlsStatusExpired: return kSecureSocketCertificateBase + 3;
    case kTlsStatusBrokenChain: return kSecureSocketCertificateBase + 11;
    case kTlsStatusUntrusted: return kSecureSocketCertificateBase + 8;
    case kTlsStatusUnsupportedAlgorithm: return kSecureSocketCertificateBase + 9;
    default: return kError;
  }
}

// A trusted chain is not enough: the certificate must also name the host asked for,
// or anyone holding a certificate from a trusted root could stand in for any server.
std::int32_t judgeServerName(AiSecureSocket* connection, const std::string& host) {
  const CertificateInfo* info = AiSecureSocketGetPeerCertificate(connection);
  if (!info || (info->subject.components.empty() && info->altDnsNames.empty() && info->altIpAddresses.empty()))
    return kSecureSocketCertificateBase + 14;
  if (!CertificateNamesHost(*info, host.c_str(), host.size())) {
    return kSecureSocketCertificateBase + 7;
  }
  return 0;
}

// The slot's fields are written here only; a close frees the host copy under the mutex,
// so the connect works on its own copy.
std::int32_t connectSlot(std::int32_t handle, AiSecureSocket* connection) {
  SecureSocketSlot& slot = slots[handle];
  PsaiMutexGet(secureMutex);
  std::string host(slot.host ? slot.host : "");
  std::int32_t port = slot.remotePort;
  std::int32_t socket = slot.socket;
  PsaiMutexRelease(secureMutex);
  std::uint32_t address = 0;
  if (PsaiSocketGetHostByName(host.c_str(), &address) != PSAI_OK) {
    nxc_printf("[SecureSocket:connectProc] ERROR: failed to resolve address.\n");
    return kError;
  }
  slot.remoteAddress = address;
  AiSecureSocketSetHostName(connection, host.c_str());
  std::int32_t result = AiSecureSocketConnect(connection, address, static_cast<std::uint16_t>(port));
  if (result == kTlsHandshakeFailed || result == kTlsHandshakeTimedOut) {
    nxc_printf("[SecureSocket:connectProc] ERROR: the TLS handshake %s.\n",
               result == kTlsHandshakeFailed ? "failed" : "timed out");
    return result == kTlsHandshakeFailed ? kHandshakeFailedValue : kHandshakeTimedOutValue;
  }
  if (result < 0) {
    nxc_printf("[SecureSocket:connectProc] ERROR: failed to connect, returned:%d\n", result);
    return kError;
  }
  if (result > 0) {
    nxc_printf("[SecureSocket:connectProc] ERROR: failed to verify certificate, returned:%d\n", result);
    return certificateValue(result);
  }
  std::int32_t nameValue = judgeServerName(connection, host);
  if (nameValue != 0) {
    nxc_printf("[SecureSocket:connectProc] ERROR: server name does not match the host.\n");
    AiSecureSocketShutdown(connection, 2);  // nothing may reach a server that is not the one asked for
    return nameValue;
  }
  PsaiSocketAddress local{};
  std::int32_t size = kAddressLength;
  std::int32_t got = PsaiSocketGetLocalName(socket, &local, &size);
  if (got != PSAI_OK) {
    nxc_printf("[SecureSocket:connectProc] ERROR: failed to get local address, PsaiSocketGetLocalName() returned:%d\n",
               got);
    return kError;
  }
  slot.localAddress = local.address;
  slot.localPort = local.port;
  return 0;
}

void connectProc(void* argument) {
  std::int32_t handle = static_cast<HandleCommand*>(argument)->handle;
  AiSecureSocket* connection = takeConnection(handle);
  std::int32_t value = kError;
  if (!connection) {
    nxc_printf("[SecureSocket:connectProc] ERROR: Invalid handle:%08xH\n", handle);
  } else {
    value = connectSlot(handle, connection);
    AiSecureSocketRelease(connection);
  }
  notify(handle, kEventConnect, value);
  PsaiMemoryFree(argument);
}

void sendProc(void* argument) {
  DataCommand command = *static_cast<DataCommand*>(argument);
  AiSecureSocket* connection = takeConnection(command.handle);
  std::int32_t value = kError;
  if (!connection) {
    nxc_printf("[SecureSocket:sendProc] ERROR: Invalid handle:%08xH\n", command.handle);
  } else {
    std::int32_t sent = AiSecureSocketWrite(connection, command.data, command.length);
    if (sent < 0) {
      nxc_printf("[SecureSocket:sendProc] ERROR: failed to send data, ret = %d\n", sent);
    } else {
      value = sent;
    }
    AiSecureSocketRelease(connection);
  }
  notify(command.handle, kEventSend, value);
  PsaiMemoryFree(argument);
}

void receiveProc(void* argument) {
  DataCommand command = *static_cast<DataCommand*>(argument);
  AiSecureSocket* connection = takeConnection(command.handle);
  std::int32_t value = kError;
  if (!connection) {
    nxc_printf("[SecureSocket:receiveProc] ERROR: Invalid handle:%08xH\n", command.handle);
  } else {
    std::int32_t got = AiSecureSocketRead(connection, command.data, command.length);
    if (got < 0) {
      nxc_printf("[SecureSocket:receiveProc] ERROR: Failed to receive, error:%d\n", got);
    } else {
      value = got;
    }
    AiSecureSocketRelease(connection);
  }
  notify(command.handle, kEventReceive, value);
  PsaiMemoryFree(argument);
}

void closeSlot(std::int32_t handle) {
  PsaiMutexGet(secureMutex);
  AiSecureSocket* connection = slots[handle].connection;
  freeSlot(slots[handle]);
  PsaiMutexRelease(secureMutex);
  // Wakes a receive blocked on the connection; the last reference frees it.
  notify(handle, kEventClose, AiSecureSocketClose(connection) == 0 ? 0 : kError);
}

void shutdownSlot(std::int32_t handle, std::int32_t how, AiSecureSocket* connection) {
  if (how < 1 || how > 3) {
    nxc_printf("[SecureSocketTaskProcess:closeProc] ERROR: Invalid Parameter to shutdown, how:%d\n", how);
    notify(handle, kEventShutdown, kError);
    return;
  }
  std::int32_t result = AiSecureSocketShutdown(connection, how - 1);
  if (result != 0) {
    nxc_printf("[SecureSocketTaskProcess:closeProc] ERROR: _SecureSocketShutdown(%d) returned:%d\n", how, result);
  }
  notify(handle, kEventShutdown, result == 0 ? 0 : kError);
}

void closeProc(void* argument) {
  CloseCommand command = *static_cast<CloseCommand*>(argument);
  AiSecureSocket* connection = takeConnection(command.handle);
  if (!connection) {
    nxc_printf("[SecureSocketTaskProcess:closeProc] ERROR: Invalid handle:%08xH\n", command.handle);
    notify(command.handle, kEventClose, kError);
  } else if (command.how == 0) {
    closeSlot(command.handle);
  } else {
    shutdownSlot(command.handle, command.how, connection);
  }
  if (connection) AiSecureSocketRelease(connection);
  PsaiMemoryFree(argument);
}

template <typename Command>
std::int32_t queue(TaskBase* task, const Command& values, const char* noMemory) {
  auto* command = static_cast<Command*>(PsaiMemoryAlloc(sizeof(Command)));
  if (!command) {
    nxc_printf("%s", noMemory);
    return kError;
  }
  *command = values;
  return task && TaskBaseKick(task, command) == 0 ? 0 : kError;
}

void destroyTasks() {
  for (TaskBase** task : {&tasks.connecting, &tasks.receiving, &tasks.sending, &tasks.closing}) {
    if (*task) TaskBaseDestroy(*task);
    *task = nullptr;
  }
}

bool createTasks() {
  tasks.connecting = TaskBaseCreate(kSecureSocketTaskModule, connectProc, kTaskCapacity);
  tasks.receiving = TaskBaseCreate(kSecureSocketTaskModule, receiveProc, kTaskCapacity);
  tasks.sending = TaskBaseCreate(kSecureSocketTaskModule, sendProc, kTaskCapacity);
  tasks.closing = TaskBaseCreate(kSecureSocketTaskModule, closeProc, kTaskCapacity);
  if (tasks.connecting && tasks.receiving && tasks.sending && tasks.closing) return true;
  destroyTasks();
  return false;
}

std::int32_t formatAddress(std::int32_t handle, bool local, char* buffer, std::int32_t capacity, const char* name) {
  if (!buffer || capacity <= 0) {
    nxc_printf("[%s] ERROR: Invalid parameter\n", name);
    return kError;
  }
  SecureSocketSlot* slot = openSlot(handle);
  if (!slot) {
    nxc_printf("[%s] ERROR: Invalid handle:%08xH\n", name, handle);
    return kError;
  }
  return RkFormatDottedAddress(local ? slot->localAddress : slot->remoteAddress, buffer, capacity);
}

// The two-step rule for UTF-8 texts handed out as UTF-16 units.
std::int32_t copyText(const std::string& text, std::uint16_t* buffer, std::int32_t capacity) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  int size = static_cast<int>(text.size());
  int units = quor::utf8ToUtf16Length(bytes, size);
  if (units < 0) return kError;
  if (!buffer) return units;
  if (capacity < units) return kError;
  int written = 0;
  int bad = 0;
  int consumed = quor::utf8ToUtf16(bytes, size, buffer, capacity, &written, &bad, 0);
  return consumed == size && written == units ? 0 : kError;
}

// Runs `use` on the server certificate of an open handle; -30000 without one.
template <typename Use>
std::int32_t withCertificate(std::int32_t handle, const char* name, Use use) {
  AiSecureSocket* connection = takeConnection(handle);
  const CertificateInfo* info = connection ? AiSecureSocketGetPeerCertificate(connection) : nullptr;
  std::int32_t result = kError;
  if (!info) {
    nxc_printf("[%s] ERROR: Failed to get certificate\n", name);
  } else {
    result = use(*info);
  }
  if (connection) AiSecureSocketRelease(connection);
  return result;
}

std::int32_t copyTime(const CertificateTime& time, char* buffer, std::int32_t capacity, std::int32_t* flag) {
  std::int32_t length = static_cast<std::int32_t>(time.text.size());
  if (!buffer) return length;
  if (capacity < length) return kError;
  std::memcpy(buffer, time.text.data(), time.text.size());
  if (flag) *flag = time.flag;
  return 0;
}

}  // namespace

void SetSecureSocketNotifier(SecureSocketNotifier post) { notifier.store(post); }

std::int32_t SecureSocketResourceInitialize() {
  for (SecureSocketSlot& slot : slots) slot.inUse = 0;
  if (!createTasks()) {
    nxc_printf("[SecureSocketResourceInitialize] ERROR: Failed to initialize tasks.\n");
    return -1;
  }
  secureMutex = PsaiMutexCreate();
  if (secureMutex < 0) {
    nxc_printf("[SecureSocketResourceInitialize] ERROR: Failed to create mutex.\n");
    destroyTasks();
    return -1;
  }
  return 0;
}

std::int32_t SecureSocketResourceFinalize() {
  destroyTasks();
  for (SecureSocketSlot& slot : slots) {
    if (slot.inUse) AiSecureSocketClose(slot.connection);
    freeSlot(slot);
  }
  if (secureMutex >= 0) PsaiMutexDelete(secureMutex);
  secureMutex = -1;
  return 0;
}

std::int32_t RkSecureSocketOpen(const char* host, std::int32_t hostLength, std::int32_t port) {
  if (!host || hostLength <= 0 || std::memchr(host, 0, static_cast<std::size_t>(hostLength))) return -1;
  PsaiMutexGet(secureMutex);
  std::int32_t handle = -1;
  for (std::int32_t i = 0; i < kRkSecureSocketSlots && handle < 0; ++i) {
    if (!slots[i].inUse) handle = i;
  }
  char* copy = handle >= 0 ? static_cast<char*>(PsaiMemoryAlloc(static_cast<std::size_t>(hostLength) + 1)) : nullptr;
  if (!copy) {
    PsaiMutexRelease(secureMutex);
    nxc_printf("[RkSecureSocketOpen] ERROR: insufficient resource.\n");
    return -1;
  }
  std::memcpy(copy, host, static_cast<std::size_t>(hostLength));
  copy[hostLength] = 0;
  SecureSocketSlot& slot = slots[handle];
  slot = SecureSocketSlot{};
  slot.inUse = 1;
  slot.host = copy;
  slot.hostLength = hostLength;
  slot.remotePort = port;
  AiSecureSocket* connection = AiSecureSocketOpen();
  if (!connection) {
    freeSlot(slot);
    PsaiMutexRelease(secureMutex);
    nxc_printf("[RkSecureSocketOpen] ERROR: failed to open secure socket.\n");
    return -1;
  }
  slot.connection = connection;
  slot.socket = AiSecureSocketGetSocket(connection);
  PsaiMutexRelease(secureMutex);
  return handle;
}

std::int32_t RkSecureSocketConnect(std::int32_t handle) {
  return queue(tasks.connecting, HandleCommand{handle},
               "[SecureSocketTaskProcessInitiateConnecting] ERROR: Insufficient memory.\n");
}

std::int32_t RkSecureSocketSend(std::int32_t handle, const void* data, std::int32_t length) {
  if (!data || length <= 0) {
    nxc_printf("[RkSecureSocketSend] ERROR: Invalid parameter\n");
    return kError;
  }
  return queue(tasks.sending, DataCommand{handle, const_cast<void*>(data), length},
               "[SecureSocketTaskProcessInitiateSending] ERROR: Insufficient memory.\n");
}

std::int32_t RkSecureSocketReceive(std::int32_t handle, void* buffer, std::int32_t size) {
  if (!buffer || size <= 0) {
    nxc_printf("[RkSecureSocketReceive] ERROR: Invalid parameter\n");
    return kError;
  }
  return queue(tasks.receiving, DataCommand{handle, buffer, size},
               "[SecureSocketTaskProcessInitiateReceiving] ERROR: Insufficient memory.\n");
}

std::int32_t RkSecureSocketShutdown(std::int32_t handle, std::int32_t how) {
  return queue(tasks.closing, CloseCommand{handle, how}, "[commandCloseTask] ERROR: Insufficient memory.\n");
}

std::int32_t RkSecureSocketClose(std::int32_t handle) { return RkSecureSocketShutdown(handle, 0); }

std::int32_t RkSecureSocketAvailable(std::int32_t handle) {
  AiSecureSocket* connection = takeConnection(handle);
  if (!connection) {
    nxc_printf("[RkSecureSocketAvailable] ERROR: Invalid handle:%08xH\n", handle);
    return kError;
  }
  std::int32_t available = AiSecureSocketAvailable(connection);
  AiSecureSocketRelease(connection);
  return available < 0 ? kError : available;
}

std::int32_t RkSecureSocketGetAddress(std::int32_t handle, char* buffer, std::int32_t capacity) {
  return formatAddress(handle, false, buffer, capacity, "RkSecureSocketGetAddress");
}

std::int32_t RkSecureSocketGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t capacity) {
  return formatAddress(handle, true, buffer, capacity, "RkSecureSocketGetLocalAddress");
}

std::int32_t RkSecureSocketGetPort(std::int32_t handle) {
  SecureSocketSlot* slot = openSlot(handle);
  if (!slot) nxc_printf("[RkSecureSocketGetPort] ERROR: Invalid handle:%08xH\n", handle);
  return slot ? slot->remotePort : kError;
}

std::int32_t RkSecureSocketGetLocalPort(std::int32_t handle) {
  SecureSocketSlot* slot = openSlot(handle);
  if (!slot) nxc_printf("[RkSecureSocketGetLocalPort] ERROR: Invalid handle:%08xH\n", handle);
  return slot ? slot->localPort : kError;
}

std::int32_t RkSecureSocketGetOption(std::int32_t handle, std::int32_t option) {
  SecureSocketSlot* slot = openSlot(handle);
  if (!slot) {
    nxc_printf("[RkSecureSocketGetOption] ERROR: Invalid handle:%08xH\n", handle);
    return kError;
  }
  return getSocketOption(slot->socket, option, slot->bufferSizes);
}

std::int32_t RkSecureSocketSetOption(std::int32_t handle, std::int32_t option, std::int32_t value) {
  SecureSocketSlot* slot = openSlot(handle);
  if (!slot) {
    nxc_printf("[RkSecureSocketSetOption] ERROR: Invalid handle:%08xH\n", handle);
    return kError;
  }
  return setSocketOption(slot->socket, option, value, slot->bufferSizes);
}

std::int32_t RkSecureSocketGetCipherSuite(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity) {
  AiSecureSocket* connection = takeConnection(handle);
  if (!connection) {
    nxc_printf("[RkSecureSocketGetCipherSuite] ERROR: Invalid handle:%08xH\n", handle);
    return kError;
  }
  std::int32_t result = copyText(AiSecureSocketGetCipherSuite(connection), buffer, capacity);
  AiSecureSocketRelease(connection);
  return result;
}

std::int32_t RkSecureSocketCertGetType(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity) {
  return withCertificate(handle, "RkSecureSocketCertGetType",
                         [&](const CertificateInfo& info) { return copyText(info.type, buffer, capacity); });
}

std::int32_t RkSecureSocketCertGetSubject(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity) {
  return withCertificate(handle, "RkSecureSocketCertGetSubject",
                         [&](const CertificateInfo& info) { return copyText(info.subject.text, buffer, capacity); });
}

std::int32_t RkSecureSocketCertGetIssuer(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity) {
  return withCertificate(handle, "RkSecureSocketCertGetIssuer",
                         [&](const CertificateInfo& info) { return copyText(info.issuer.text, buffer, capacity); });
}

std::int32_t RkSecureSocketCertGetSigAlgName(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity) {
  return withCertificate(handle, "RkSecureSocketCertGetSigAlgName", [&](const CertificateInfo& info) {
    return copyText(info.signatureAlgorithm, buffer, capacity);
  });
}

std::int32_t RkSecureSocketCertGetVersion(std::int32_t handle) {
  return withCertificate(handle, "RkSecureSocketCertGetVersion",
                         [](const CertificateInfo& info) { return info.version; });
}

std::int32_t RkSecureSocketCertGetNotBefore(std::int32_t handle, char* buffer, std::int32_t capacity,
                                            std::int32_t* flag) {
  return withCertificate(handle, "RkSecureSocketCertGetNotBefore", [&](const CertificateInfo& info) {
    return copyTime(info.notBefore, buffer, capacity, flag);
  });
}

std::int32_t RkSecureSocketCertGetNotAfter(std::int32_t handle, char* buffer, std::int32_t capacity,
                                           std::int32_t* flag) {
  return withCertificate(handle, "RkSecureSocketCertGetNotAfter", [&](const CertificateInfo& info) {
    return copyTime(info.notAfter, buffer, capacity, flag);
  });
}

std::int32_t RkSecureSocketCertGetSerialNumber(std::int32_t handle, std::uint8_t* buffer, std::int32_t capacity) {
  return withCertificate(handle, "RkSecureSocketCertGetSerialNumber", [&](const CertificateInfo& info) {
    std::int32_t count = static_cast<std::int32_t>(info.serialNumber.size());
    if (count == 0) return kError;
    if (!buffer) return count;
    if (capacity < count) return kError;
    std::memcpy(buffer, info.serialNumber.data(), info.serialNumber.size());
    return 0;
  });
}
