#include "net/http/http_session.h"

#include "net/http/http_host_services.h"
#include "net/http/http_resources.h"
#include "net/tls/ai_secure_socket.h"
#include "net/tls/certificate_info.h"

#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::int32_t kTunnelBuffer = 4096;

std::int32_t connectFailure(HttpResource* resource, std::int32_t value = kHttpErrorValue) {
  HttpSetSlotError(resource->handle, value);
  return -1;
}

// The server was not reached: the application hears that, not a failure of any kind.
std::int32_t unreachable(HttpResource* resource) { return connectFailure(resource, kHttpConnectFailedValue); }

// The certificate status of the TLS client as the value Java sees.
std::int32_t certificateEventValue(std::int32_t status) {
  switch (status) {
    case kTlsStatusNotYetValid: return kHttpCertificateBase + 6;
    case kTlsStatusExpired: return kHttpCertificateBase + 3;
    case kTlsStatusBrokenChain: return kHttpCertificateBase + 11;
    case kTlsStatusUntrusted: return kHttpCertificateBase + 8;
    case kTlsStatusUnsupportedAlgorithm: return kHttpCertificateBase + 9;
    default: return kHttpCertificateBase + 14;
  }
}

bool sendAll(std::int32_t fd, const char* bytes, std::int32_t count) {
  while (count > 0) {
    std::int32_t n = PsaiSocketSend(fd, bytes, count);
    if (n < 0) return false;
    bytes += n;
    count -= n;
  }
  return true;
}

// The CONNECT request to the proxy and its answer up to the blank line.
bool openTunnel(std::int32_t fd, const char* host, std::uint16_t port) {
  char request[kHttpHostSize * 2 + 256];
  int length = std::snprintf(request, sizeof request,
                             "CONNECT %s:%u HTTP/1.1\r\nHost: %s:%u\r\nConnection: Close\r\nContent-Length: 0\r\n"
                             "Proxy-Connection: Keep-Alive\r\nPragma: no-cache\r\n\r\n",
                             host, static_cast<unsigned>(port), host, static_cast<unsigned>(port));
  if (length <= 0 || !sendAll(fd, request, length)) return false;
  std::string answer;
  char buffer[kTunnelBuffer];
  while (answer.find("\r\n\r\n") == std::string::npos && answer.size() < kTunnelBuffer - 1) {
    std::int32_t n = PsaiSocketRecv(fd, buffer, static_cast<std::int32_t>(kTunnelBuffer - 1 - answer.size()));
    if (n <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return answer.compare(0, 7, "HTTP/1.") == 0 && answer.size() >= 12 && answer.compare(9, 3, "200") == 0;
}

// After the handshake: the server's name against the host, as HTTPS asks.
void judgeServerName(HttpResource* resource, AiSecureSocket* tls, const char* host) {
  const CertificateInfo* info = AiSecureSocketGetPeerCertificate(tls);
  std::int32_t value = 0;
  if (!info || (info->subject.components.empty() && info->altDnsNames.empty() && info->altIpAddresses.empty())) {
    value = kHttpCertificateBase + 14;
  } else if (!CertificateNamesHost(*info, host, std::strlen(host))) {
    value = kHttpCertificateBase + 7;
  }
  if (value == 0) {
    HttpNotifySlotEvent(resource->handle, kHttpEventSecured, 0);
    return;
  }
  // Nothing of the request may reach a server that is not the one asked for.
  resource->sendRefused = true;
  HttpNotifySlotEvent(resource->handle, kHttpEventFailed, value);
}

struct SessionSocket {
  AiSecureSocket* tls = nullptr;  // retained
  std::int32_t plain = -1;
};

SessionSocket takeSocket(HttpResource* resource) {
  std::lock_guard<std::mutex> guard(resource->sessionLock);
  SessionSocket socket{resource->tls, resource->plainSocket};
  if (socket.tls) AiSecureSocketRetain(socket.tls);
  return socket;
}

void giveBack(const SessionSocket& socket) {
  if (socket.tls) AiSecureSocketRelease(socket.tls);
}

// Unhooks the session socket from the resource: 1 when there was one, else 0.
int unhook(HttpResource* resource, SessionSocket* socket) {
  std::lock_guard<std::mutex> guard(resource->sessionLock);
  socket->tls = resource->tls;
  socket->plain = resource->plainSocket;
  resource->tls = nullptr;
  resource->plainSocket = -1;
  const bool hadOne = socket->tls || socket->plain >= 0;
  if (hadOne) resource->unhooked = true;
  return hadOne ? 1 : 0;
}

// Waits until data or the end of the stream can be read: 1, 0 when the wait ran out,
// -1 on an error. A close from the caller's thread shuts the socket down, which ends it.
int waitReadable(const SessionSocket& socket, std::int32_t waitMs) {
  if (socket.tls && AiSecureSocketReadable(socket.tls) > 0) return 1;
  return PsaiSocketWaitReadable(socket.tls ? AiSecureSocketGetSocket(socket.tls) : socket.plain, waitMs);
}

// One question to the connection's socket, TLS or plain; -1 without one.
template <typename TlsQuestion, typename PlainQuestion>
std::int32_t askSocket(HttpHandle handle, TlsQuestion askTls, PlainQuestion askPlain) {
  HttpResource* resource = HttpGetResource(handle);
  if (!resource) return -1;
  SessionSocket socket = takeSocket(resource);
  std::int32_t answer = socket.tls ? askTls(socket.tls) : socket.plain >= 0 ? askPlain(socket.plain) : -1;
  giveBack(socket);
  return answer;
}

// False once the caller has closed the connection, whether before or after the socket
// was taken.
bool isHooked(HttpResource* resource, const SessionSocket& socket) {
  std::lock_guard<std::mutex> guard(resource->sessionLock);
  if (resource->unhooked) return false;
  return socket.tls ? resource->tls == socket.tls : resource->plainSocket == socket.plain;
}

const char* dumpTitle(const HttpResource* resource) { return resource->secure ? "[HTTPS]\n" : "[HTTP]\n"; }

}  // namespace

std::int32_t HttpSessionInit() { return AiSecureSocketInit(); }

void HttpSessionTerm() { AiSecureSocketTerm(); }

std::int32_t HttpSessionOpen(HttpHandle handle) {
  HttpResource* resource = HttpGetResource(handle);
  return resource ? HttpSessionConnect(resource) : -1;
}

std::int32_t HttpSessionConnect(HttpResource* resource) {
  if (resource->hostLength >= kHttpHostSize) return connectFailure(resource);
  char host[kHttpHostSize + 1] = {};
  std::memcpy(host, resource->host, static_cast<std::size_t>(resource->hostLength));
  const HttpProxyAnswer& answer = resource->route;
  std::uint32_t address = 0;
  if (PsaiSocketGetHostByName(answer.host.c_str(), &address) != PSAI_OK) return unreachable(resource);

  AiSecureSocket* tls = nullptr;
  if (resource->secure) {
    tls = AiSecureSocketNew();
    if (!tls) return connectFailure(resource);
    AiSecureSocketSetHostName(tls, host);
    std::lock_guard<std::mutex> guard(resource->sessionLock);
    resource->tls = tls;
  }
  std::int32_t fd = PsaiSocketOpen(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) return connectFailure(resource);
  if (tls) {
    if (AiSecureSocketSetSocket(tls, fd) != 0) {
      close(fd);
      return connectFailure(resource);
    }
  } else {
    std::lock_guard<std::mutex> guard(resource->sessionLock);
    resource->plainSocket = fd;
  }
  PsaiSocketAddress peer{address, answer.port};
  if (PsaiSocketConnect(fd, &peer, 8) != PSAI_OK) return unreachable(resource);
  if (!tls) return 0;

  if (answer.viaProxy && !openTunnel(fd, host, resource->port)) return connectFailure(resource);
  SessionSocket socket = takeSocket(resource);
  if (!socket.tls) return connectFailure(resource);  // closed meanwhile
  std::int32_t result = AiSecureSocketStartHandshake(socket.tls);
  if (result == 0) judgeServerName(resource, socket.tls, host);
  giveBack(socket);
  if (result == kTlsHandshakeFailed) return connectFailure(resource, kHttpHandshakeFailedValue);
  if (result == kTlsHandshakeTimedOut) return connectFailure(resource, kHttpHandshakeTimedOutValue);
  if (result < 0) return connectFailure(resource);
  if (result > 0) HttpNotifySlotEvent(resource->handle, kHttpEventFailed, certificateEventValue(result));
  return 0;
}

std::int32_t HttpSessionSend(HttpHandle handle, const std::uint8_t* bytes, std::int32_t count) {
  HttpLog("###[INFO] HttpSessionSend : HttpHandle : %x  SendRequest Length %d\n", handle, count);
  HttpResource* resource = HttpGetResource(handle);
  if (!resource) {
    HttpLog("###[FAILED] HttpSessionSend : HttpHandle : %x  Http Resource allocation was failed.\n", handle);
    return -1;
  }
  if (SettingsGetHttpLogEnabled()) TraceHexDump(dumpTitle(resource), bytes, count);
  std::int32_t sent = -1;
  if (!resource->sendRefused) {
    SessionSocket socket = takeSocket(resource);
    if (socket.tls) {
      sent = AiSecureSocketWrite(socket.tls, bytes, count);
    } else if (socket.plain >= 0) {
      sent = PsaiSocketSend(socket.plain, bytes, count);
    }
    giveBack(socket);
  }
  if (sent < 0) {
    HttpLog("###[INFO] HttpSessionSend : HttpHandle : %x  Error has caused while sending data.\n", handle);
    return -1;
  }
  HttpLog("###[INFO] HttpSessionSend : HttpHandle : %x  Sent deta Length %d\n", handle, sent);
  return sent;
}

std::int32_t HttpSessionRecv(HttpHandle handle, std::uint8_t* buffer, std::int32_t size) {
  HttpLog("###[INFO] HttpSessionRecv : HttpHandle : %x  Receive buff Length %d\n", handle, size);
  HttpResource* resource = HttpGetResource(handle);
  if (!resource) {
    HttpLog("###[FAILED] HttpSessionRecv : HttpHandle : %x  Http Resource allocation was failed.\n", handle);
    return -1;
  }
  SessionSocket socket = takeSocket(resource);
  std::int32_t received = -1;
  std::int32_t failure = kHttpErrorValue;
  if (socket.tls || socket.plain >= 0) {
    int ready = waitReadable(socket, HttpReadWaitMs(resource));
    if (ready == 0) failure = resource->timeouts ? kHttpTimedOutValue : kHttpWaitBoundValue;
    if (ready > 0) {
      received = socket.tls ? AiSecureSocketRead(socket.tls, buffer, size) : PsaiSocketRecv(socket.plain, buffer, size);
    }
  }
  // A close from the caller's thread shows as an end of stream or an error here; it is
  // a failure that says so.
  if (!isHooked(resource, socket)) {
    received = -1;
    failure = kHttpClosedValue;
  }
  if (received < 0) HttpSetSlotError(handle, failure);
  giveBack(socket);
  if (received < 0) {
    HttpLog("###[INFO] HttpSessionRecv : HttpHandle : %x  Error has caused while Receiving data.\n", handle);
    return -1;
  }
  if (received > 0 && SettingsGetHttpLogEnabled()) TraceHexDump(dumpTitle(resource), buffer, received);
  HttpLog("###[INFO] HttpSessionRecv : HttpHandle : %x  Received deta Length %d\n", handle, received);
  return received;
}

// A TLS socket may hold part of a record only: its plaintext, or the peer's close_notify,
// says whether a read would wait.
std::int32_t HttpSessionArrived(HttpHandle handle) {
  return askSocket(
      handle, [](AiSecureSocket* tls) { return AiSecureSocketReadable(tls) > 0 ? 1 : 0; },
      [](std::int32_t plain) { return waitReadable(SessionSocket{nullptr, plain}, 0) != 0 ? 1 : 0; });
}

std::int32_t HttpSessionAvailable(HttpHandle handle) {
  return askSocket(handle, AiSecureSocketAvailable, PsaiSocketAvailable);
}

std::int32_t HttpSessionDisconnect(HttpHandle handle) {
  HttpResource* resource = HttpGetResource(handle);
  if (!resource) return -1;
  SessionSocket socket;
  if (!unhook(resource, &socket)) return 0;
  return socket.tls ? AiSecureSocketClose(socket.tls) : PsaiSocketClose(socket.plain);
}

std::int32_t HttpSessionClose(HttpHandle handle) {
  HttpResource* resource = HttpGetResource(handle);
  if (!resource) return -1;
  SessionSocket socket;
  if (!unhook(resource, &socket)) return 0;
  std::int32_t result;
  if (socket.tls) {
    result = AiSecureSocketClose(socket.tls);
  } else {
    result = shutdown(socket.plain, SHUT_RDWR) == 0 || errno == ENOTCONN ? 0 : -1;
    std::lock_guard<std::mutex> guard(resource->sessionLock);
    resource->socketToClose = socket.plain;
  }
  if (result < 0) {
    HttpSetSlotError(handle, kHttpErrorValue);
    return -1;
  }
  return 0;
}

void HttpSessionRelease(HttpHandle handle) {
  HttpResource* resource = HttpGetResource(handle);
  if (!resource) return;
  std::int32_t fd;
  {
    std::lock_guard<std::mutex> guard(resource->sessionLock);
    fd = resource->socketToClose;
    resource->socketToClose = -1;
  }
  if (fd >= 0) PsaiSocketClose(fd);
}

AiSecureSocket* HttpSessionRetainTls(HttpHandle handle) {
  HttpResource* resource = HttpGetResource(handle);
  if (!resource) return nullptr;
  return takeSocket(resource).tls;
}

void TraceHexDump(const char* title, const std::uint8_t* bytes, std::int32_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = title;
  std::string characters;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t byte = bytes[i];
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
    text += ' ';
    characters += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '_';
    if (characters.size() == 16) {
      text += " : " + characters + "\n";
      characters.clear();
    }
  }
  if (!characters.empty()) {
    text.append(3 * (16 - characters.size()), ' ');
    text += " : " + characters + "\n";
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
