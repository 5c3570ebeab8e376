/*
 * Exchanges SIP messages with one configured server over a datagram socket. Options are applied
 * first; the start then binds the socket and runs a receive thread, which parses each datagram,
 * answers requests and matches responses to the waiting registration. A MESSAGE is queued for the
 * single receiver, whose owner reads the oldest one and then releases it. stateMutex guards the
 * receiver, queue and registration, and the notifier's functions are called after it is released.
 */
#include "net/wma/sip_service.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "net/wma/sip_wire.h"
#include "vm/native/vm_hooks.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

namespace {

constexpr std::int32_t kAddressLength = 8;
// The most a UDP datagram can carry over IPv4: 65535 less 20 bytes of IP header and 8 of UDP
// header.
constexpr std::int32_t kDatagramMax = 65507;
constexpr std::uint32_t kRegisterTimeoutMs = 5000;
constexpr std::int32_t kReceiverHandle = 1;

struct Settings {
  std::string serverName = "127.0.0.1";
  // Without a port above 0 the service does not start.
  std::int32_t serverPort = -1;
  std::int32_t clientPort = 0;
  std::string user = "handset";
};

// A delivered message, its texts owned here; the view handed to readers points into it.
struct PendingMessage {
  std::int32_t id = 0;
  std::string nickname, applicationName, vendor, version, message, infoUrl, contentType, data;
  // These flags tell an absent header from an empty one: absent becomes a null text in the view,
  // empty a non-null text of length 0.
  bool hasNickname = false, hasPushInfo = false, hasVersion = false, hasMessage = false, hasInfoUrl = false,
       hasContentType = false, hasData = false;

  // The view borrows these strings, so it holds only while this object lives unchanged.
  SipMessageView view() const {
    auto text = [](bool present, const std::string& s) {
      return present ? SipText{s.data(), static_cast<std::int32_t>(s.size())} : SipText{};
    };
    SipMessageView v;
    v.nickname = text(hasNickname, nickname);
    v.hasPushInfo = hasPushInfo;
    v.applicationName = text(hasPushInfo, applicationName);
    v.vendor = text(hasPushInfo, vendor);
    v.version = text(hasVersion, version);
    v.message = text(hasMessage, message);
    v.infoUrl = text(hasInfoUrl, infoUrl);
    // A content type without a body is not passed on.
    v.contentType = text(hasData && hasContentType, contentType);
    v.applicationData = hasData ? reinterpret_cast<const std::uint8_t*>(data.data()) : nullptr;
    v.applicationDataLength = hasData ? static_cast<std::int32_t>(data.size()) : 0;
    return v;
  }
};

Settings settings;
std::mutex stateMutex;  // receiver, pending messages, registration, notifier
std::atomic<std::int32_t> serviceSocket{-1};
std::atomic<bool> stopping{false};
std::thread receiveThread;
// Both addresses are set before the receive thread starts, which is why it reads them without the
// lock.
PsaiSocketAddress server{};
PsaiSocketAddress local{};
bool receiverOpen = false;
std::deque<PendingMessage> pending;
std::int32_t nextMessageId = 1;
// 0 is not registered, 1 is waiting for the answer, 2 is registered.
std::int32_t registration = 0;
// Raised whenever a registration begins or ends and at the stop, so that a late timer can tell it
// belongs to an earlier one.
std::uint32_t registerGeneration = 0;
std::int64_t registerCseq = 0;
std::string registerCallId, registerTag;
PsaiTimerId registerTimer = -1;
SipServiceNotifier notifier;

// The first number of the event gives its kind: 1 for a message, 2 for a registration.
void postMessageEvent(std::int32_t receiver, std::int32_t message) {
  const std::int32_t event[3] = {1, receiver, message};
  quor::postSipEvent(event, 3, 0);
}
void postRegistrationEvent(std::int32_t state) {
  const std::int32_t event[3] = {2, state, 0};
  quor::postSipEvent(event, 3, 0);
}

std::string dotted(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF);
  return text;
}

// The counter keeps two texts apart even when the clock has not moved between the calls.
std::string uniqueText(const char* prefix) {
  static std::atomic<std::uint32_t> counter{0};
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return prefix + std::to_string(static_cast<std::uint64_t>(now) % 1000000007u) + "x" + std::to_string(++counter);
}

void sendText(const std::string& text, const PsaiSocketAddress& to) {
  std::int32_t s = serviceSocket;
  // The result is not looked at; a REGISTER that gets lost is ended by its timer. After the stop
  // has taken the socket, nothing is sent.
  if (s >= 0) PsaiSocketSendto(s, text.data(), static_cast<std::int32_t>(text.size()), 0, &to, kAddressLength);
}

// Registration ends (answered or timed out): state and the event, outside the lock.
void finishRegistration(bool registered) {
  void (*tell)(std::int32_t) = nullptr;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    // The answer and the timer can both arrive here; the first one moves the state away from 1 and
    // the second finds nothing to do.
    if (registration != 1) return;
    registration = registered ? 2 : 0;
    ++registerGeneration;
    if (registerTimer >= 0) PsaiTimerStop(registerTimer);
    registerTimer = -1;
    // Chosen under the lock but called after it, so the callback may call the service again
    // without deadlocking on stateMutex.
    tell = notifier.registration ? notifier.registration : postRegistrationEvent;
  }
  // The callback gets 1 for success, while SipServiceRegistrationStatus reports 2.
  tell(registered ? 1 : 0);
}

void registerTimedOut(std::uintptr_t generation) {
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (generation != registerGeneration || registration != 1) return;
    // This timer has already fired, so finishRegistration must not stop it.
    registerTimer = -1;
  }
  nxc_printf("[SIP] the registrar did not answer.\n");
  finishRegistration(false);
}

void handleResponse(const SipWireMessage& response) {
  std::string_view method;
  std::int64_t cseq = SipWireCseq(SipWireHeader(response, "CSeq"), &method);
  // A provisional answer below 200 leaves the registration waiting and its timer running.
  if (response.status < 200 || method != "REGISTER") return;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    // Only the answer to the latest REGISTER counts; one to an earlier attempt carries a lower
    // CSeq.
    if (registration != 1 || cseq != registerCseq || SipWireHeader(response, "Call-ID", 'i') != registerCallId) return;
  }
  // Any final status from 300 up, a 401 challenge included, ends as not registered.
  finishRegistration(response.status < 300);
}

PendingMessage messageOf(const SipWireMessage& request) {
  PendingMessage m;
  m.nickname = SipWireNickname(SipWireHeader(request, "From", 'f'));
  m.hasNickname = !m.nickname.empty();
  auto take = [&](const char* name, std::string* out, bool* present) {
    *present = SipWireHasHeader(request, name);
    *out = std::string(SipWireHeader(request, name));
  };
  bool hasName = false, hasVendor = false;
  take("X-Push-App-Name", &m.applicationName, &hasName);
  take("X-Push-Vendor", &m.vendor, &hasVendor);
  // One of the two headers is enough. The other then appears as an empty text, which is below the
  // least length of 1 in SipCheckMessage.
  m.hasPushInfo = hasName || hasVendor;
  take("X-Push-Version", &m.version, &m.hasVersion);
  take("X-Push-Message", &m.message, &m.hasMessage);
  take("X-Push-Info-URL", &m.infoUrl, &m.hasInfoUrl);
  take("Content-Type", &m.contentType, &m.hasContentType);
  // The compact name is tried only when the long one is absent.
  if (!m.hasContentType) take("c", &m.contentType, &m.hasContentType);
  m.hasData = !request.body.empty();
  // Copied because the body is a view into the receive buffer, which the next datagram overwrites.
  m.data = std::string(request.body);
  return m;
}

// A MESSAGE: pending for the open receiver; the status of the answer.
std::int32_t deliver(const SipWireMessage& request) {
  PendingMessage message = messageOf(request);
  SipServiceNotifier tell;
  std::int32_t id = 0;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!receiverOpen) return 480;
    // When the queue is full the new message is refused and the waiting ones stay.
    if (pending.size() >= static_cast<std::size_t>(kSipPendingMessagesMax)) return 486;
    id = message.id = nextMessageId++;
    // A copy is queued: once the lock is released another thread may remove it, while the view for
    // the notifier below still needs the local one.
    pending.push_back(message);
    tell = notifier;
  }
  if (tell.request) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    tell.request(message.view(),
                 static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  }
  (tell.message ? tell.message : postMessageEvent)(kReceiverHandle, id);
  return 200;
}

const char* reasonOf(std::int32_t status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 405: return "Method Not Allowed";
    case 480: return "Temporarily Unavailable";
    case 486: return "Busy Here";
    default: return "Server Internal Error";
  }
}

void handleRequest(const SipWireMessage& request, SipWireResult parsed, const PsaiSocketAddress& from) {
  // Without these the request cannot be answered at all.
  for (const auto& [name, compact] : {std::pair{"Via", 'v'}, {"From", 'f'}, {"To", 't'}, {"Call-ID", 'i'}}) {
    if (!SipWireHasHeader(request, name, compact)) {
      nxc_printf("[SIP] dropped a request without %s.\n", name);
      return;
    }
  }
  std::string_view method;
  // The CSeq is checked before anything is delivered, so a request dropped here leaves no message
  // behind.
  if (SipWireCseq(SipWireHeader(request, "CSeq"), &method) < 0) {
    nxc_printf("[SIP] dropped a request without a valid CSeq.\n");
    return;
  }
  // SIP never answers an ACK.
  if (request.method == "ACK") return;
  std::int32_t status = 405;
  // Tested before the method, so a MESSAGE with a wrong length gets 400 and is never queued.
  if (parsed == SipWireResult::badLength) {
    nxc_printf("[SIP] refused a request whose Content-Length does not match the datagram.\n");
    status = 400;
  } else if (request.method == "MESSAGE") {
    status = deliver(request);
  } else if (request.method == "OPTIONS") {
    status = 200;
  }
  std::string extra = status == 405 || request.method == "OPTIONS" ? "Allow: MESSAGE, OPTIONS\r\n" : "";
  // The answer goes to the address the datagram came from, not to one read from its Via.
  sendText(SipWireResponse(request, status, reasonOf(status), uniqueText("t"), extra), from);
}

void handleDatagram(const char* data, std::int32_t length, const PsaiSocketAddress& from) {
  // Only the address is compared; the server may send from another port than the configured one.
  if (from.address != server.address) {
    nxc_printf("[SIP] dropped a datagram that did not come from the server.\n");
    return;
  }
  SipWireMessage message;
  SipWireResult parsed = SipWireParse(std::string_view(data, static_cast<std::size_t>(length)), &message);
  if (parsed != SipWireResult::ok && parsed != SipWireResult::badLength) {
    nxc_printf("[SIP] dropped a malformed datagram of %d bytes.\n", length);
    return;
  }
  if (message.request) {
    handleRequest(message, parsed, from);
  } else if (parsed == SipWireResult::ok) {
    // A response with a wrong length is dropped silently, and the registration goes on waiting.
    handleResponse(message);
  }
}

void receiveLoop() {
  // Static, so these 64 KB are not on the thread's stack. Every run of the loop shares it, so an
  // old thread must have ended before a new one starts.
  static char buffer[kDatagramMax + 1];
  while (!stopping) {
    PsaiSocketAddress from{};
    std::int32_t size = kAddressLength;
    std::int32_t n = PsaiSocketRecvfrom(serviceSocket, buffer, kDatagramMax, 0, &from, &size);
    // Tested before the result, so neither the waking datagram nor the error after a shutdown is
    // handled as input.
    if (stopping) return;
    if (n < 0) {
      // Keeps a lasting socket error from turning the loop into a busy one.
      PsaiThreadSleep(50);
      continue;
    }
    handleDatagram(buffer, n, from);
  }
}

bool parsePort(const char* text, std::int32_t* port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // The whole text must be a number: "" and "5060x" are refused and leave the port as it was. 0 is
  // accepted.
  if (!*text || *end || value < 0 || value > 65535) return false;
  *port = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

// To be called before SipServiceStart, since the settings are written here without the lock.
void SipServiceApplyOptions(std::int32_t argc, const char* const* argv) {
  // Starts from the defaults, so options of an earlier call do not linger.
  settings = Settings{};
  // Moves on by one and not by two, so an unknown option without a value does not hide the pair
  // after it.
  for (std::int32_t i = 0; i + 1 < argc; ++i) {
    const char* name = argv[i];
    const char* value = argv[i + 1];
    if (!name || !value) continue;
    if (!std::strcmp(name, "-sip_server_name") && *value) settings.serverName = value;
    if (!std::strcmp(name, "-sip_server_port") && !parsePort(value, &settings.serverPort))
      nxc_printf("[SIP] ignored the server port %s.\n", value);
    if (!std::strcmp(name, "-sip_client_port") && !parsePort(value, &settings.clientPort))
      nxc_printf("[SIP] ignored the client port %s.\n", value);
    if (!std::strcmp(name, "-sip_user") && *value) settings.user = value;
  }
}

// Returns 0 when running, also if it already was, 1 when no server port is set, and -1 when
// resolving, binding or starting the thread fails.
std::int32_t SipServiceStart() {
  if (serviceSocket >= 0) return 0;
  if (settings.serverPort <= 0) return 1;
  std::uint32_t address = 0;
  if (PsaiSocketGetHostByName(settings.serverName.c_str(), &address) != PSAI_OK) {
    nxc_printf("[SIP] cannot resolve the server %s.\n", settings.serverName.c_str());
    return -1;
  }
  std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_DGRAM, 0);
  PsaiSocketAddress any{0, static_cast<std::uint16_t>(settings.clientPort)};
  std::int32_t length = kAddressLength;
  // The local name is read back because REGISTER has to state the port really bound, whatever the
  // configured client port was.
  if (s < 0 || PsaiSocketBind(s, &any, kAddressLength) != PSAI_OK ||
      PsaiSocketGetLocalName(s, &local, &length) != PSAI_OK) {
    nxc_printf("[SIP] cannot bind the client port %d.\n", settings.clientPort);
    if (s >= 0) PsaiSocketClose(s);
    return -1;
  }
  // Toward a server on this machine the handset is reached at loopback too.
  if ((address >> 24) == 127) local.address = address;
  server = {address, static_cast<std::uint16_t>(settings.serverPort)};
  stopping = false;
  // Set before the thread exists, because the loop reads its socket from here.
  serviceSocket = s;
  try {
    receiveThread = std::thread(receiveLoop);
  } catch (const std::system_error&) {
    nxc_printf("[SIP] cannot start the receive thread.\n");
    serviceSocket = -1;
    PsaiSocketClose(s);
    return -1;
  }
  return 0;
}

void SipServiceStop() {
  // The exchange lets only one of several callers go on to stop the service.
  std::int32_t s = serviceSocket.exchange(-1);
  if (s < 0) return;
  stopping = true;
  PsaiSocketShutdown(s, 2);  // wakes the receive thread where it waits
  // A datagram to ourselves also ends a receive that shutdown does not wake.
  std::int32_t waker = PsaiSocketOpen(AF_INET, SOCK_DGRAM, 0);
  if (waker >= 0) {
    PsaiSocketSendto(waker, "", 0, 0, &local, kAddressLength);
    PsaiSocketClose(waker);
  }
  // Joined without holding stateMutex, which the thread may need to finish its last datagram. The
  // socket is closed only afterwards, so the loop never receives on a closed one.
  if (receiveThread.joinable()) receiveThread.join();
  PsaiSocketClose(s);
  std::lock_guard<std::mutex> lock(stateMutex);
  receiverOpen = false;
  pending.clear();
  // A registration still waiting ends here without an event.
  registration = 0;
  ++registerGeneration;
  if (registerTimer >= 0) PsaiTimerStop(registerTimer);
  registerTimer = -1;
}

bool SipServiceRunning() { return serviceSocket >= 0; }

// There is one receiver at a time, and it begins with an empty queue. -1 means the service is not
// running or the receiver is already open.
std::int32_t SipServiceReceiverOpen() {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (serviceSocket < 0 || receiverOpen) return -1;
  receiverOpen = true;
  pending.clear();
  return kReceiverHandle;
}

std::int32_t SipServiceReceiverClose(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (!receiverOpen || handle != kReceiverHandle) return kSipError;
  receiverOpen = false;
  pending.clear();
  return 0;
}

// The reader runs with stateMutex held, so it must not call service functions that lock it, and it
// must copy what it wants to keep. The message stays at the front, and reading again gives the
// same one until it is released.
std::int32_t SipServiceGetMessage(std::int32_t handle, SipMessageReader reader, void* target) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (!receiverOpen || handle != kReceiverHandle || pending.empty() || !reader) return kSipError;
  return reader(pending.front().view(), target);
}

std::int32_t SipServiceReleaseMessage(std::int32_t handle) {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (!receiverOpen || handle != kReceiverHandle || pending.empty()) return kSipError;
  pending.pop_front();
  return 0;
}

std::int32_t SipServiceRegistrationStatus() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return registration;
}

// A result of 0 means that the request was handed over for sending, not that the handset is
// registered; the outcome follows as an event. Calling again while waiting starts a new attempt
// with a fresh timer.
std::int32_t SipServiceRegister() {
  SipRegisterRequest request;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (serviceSocket < 0) return kSipError;
    // The Call-ID and tag are made once and kept, even across a stop, while the CSeq rises with
    // each attempt.
    if (registerCallId.empty()) {
      registerCallId = uniqueText("c") + "@" + dotted(local.address);
      registerTag = uniqueText("f");
    }
    registration = 1;
    std::uint32_t generation = ++registerGeneration;
    if (registerTimer >= 0) PsaiTimerStop(registerTimer);
    // Started before the request is sent, so even an immediate answer finds the timer to stop.
    registerTimer = PsaiTimerStart(registerTimedOut, kRegisterTimeoutMs, generation);
    request.server = settings.serverName;
    request.serverPort = server.port;
    request.user = settings.user;
    request.localAddress = dotted(local.address);
    request.localPort = local.port;
    request.callId = registerCallId;
    request.fromTag = registerTag;
    request.branch = "z9hG4bK" + uniqueText("b");
    request.cseq = ++registerCseq;
  }
  sendText(SipWireRegister(request), server);
  return 0;
}

// The struct is copied; null brings back the default events.
void SipServiceSetNotifier(const SipServiceNotifier* n) {
  std::lock_guard<std::mutex> lock(stateMutex);
  notifier = n ? *n : SipServiceNotifier{};
}
