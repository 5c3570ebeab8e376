/*
 * Starts and stops the networking services as one group, under one mutex and one flag. Options
 * stored by NetSetStartOptions are read only while NetEnsureServices performs a start, so they
 * must be set before it; later ones wait for the next start. A start first connects the services'
 * events and closers to the VM host, then brings up sockets, messaging and SIP. After
 * NetStopServices, the next NetEnsureServices starts everything again.
 */
#include "net/natives/net_services.h"

#include <mutex>
#include <string>
#include <vector>

#include "vmhost/connection_events.h"
#include "vmhost/dm_notify.h"
#include "net/socket/connection_events.h"
#include "net/socket/rk_comm.h"
#include "net/socket/rk_socket.h"
#include "net/socket/rk_udp.h"
#include "net/tls/rk_secure_socket.h"
#include "net/wma/rk_wma.h"
#include "net/wma/sip_service.h"
#include "net/wma/wma_transport.h"
#include "vm/platform/RkPorting.h"

namespace {

// Guards the flag and the options. It is held for the whole start, so a second caller returns only
// when the start is complete. It is not recursive: nothing called during a start or stop may call
// back into a function that locks it.
std::mutex servicesMutex;
bool started = false;
// Owned copies, so the caller's argv need not outlive NetSetStartOptions.
std::vector<std::string> options;

// An array rather than a pointer, so that sizeof counts its characters: 10 with the terminator,
// hence a length of 9 where it is passed on.
const char kOwnNumber[] = "+12345678";

void installHostSeams() {
  quor::net::ConnectionNotifications n;
  n.socketEvent = [](std::int32_t h, std::int32_t e, std::int32_t v) { quor::DmSocketNotifyEvent(h, e, v); };
  n.serverSocketEvent = [](std::int32_t h, std::int32_t e, std::int32_t v) { quor::DmServerSocketNotifyEvent(h, e, v); };
  n.serverSocketAccept = [](std::int32_t h, std::int32_t r, std::int32_t c) { quor::DmServerSocketNotifyAccept(h, r, c); };
  n.udpEvent = [](std::int32_t h, std::int32_t t, std::int32_t v) { quor::DmNotifyUdpEvent(h, t, v); };
  n.udpReceive = [](std::int32_t h, std::int32_t c, std::int32_t l, std::int32_t p) { quor::DmNotifyUdpReceive(h, c, l, p); };
  n.udpQuery = [](std::int32_t v) { quor::DmNotifyUdpQueryEvent(v); };
  n.commEvent = [](std::int32_t h, std::int32_t e, std::int32_t v) { quor::DmCommNotifyEvent(h, e, v); };
  quor::net::SetConnectionNotifications(&n);
  SetSecureSocketNotifier(
      [](std::int32_t h, std::int32_t e, std::int32_t v) { quor::DmSecureSocketNotifyEvent(h, e, v); });
  // Closers are registered by connection kind, so a record can be closed without its owner knowing
  // the service behind it.
  quor::omConnection_setCloser(quor::kConnectionSocket, RkSocketClose);
  quor::omConnection_setCloser(quor::kConnectionServerSocket, RkServerSocketClose);
  quor::omConnection_setCloser(quor::kConnectionSecureSocket, RkSecureSocketClose);
  quor::omConnection_setCloser(quor::kConnectionUdp, RkUdpClose);
  quor::omConnection_setCloser(quor::kConnectionSerial, RkCommClose);
  quor::omConnection_setLimitQuery(quor::kConnectionSocket, RkSocketGetMaxSessions);
  quor::omConnection_setLimitQuery(quor::kConnectionServerSocket, RkServerSocketGetMaxSessions);
}

// A failure is only printed and the start goes on, so one failing service does not hold back the
// others.
void check(std::int32_t result, const char* name) {
  if (result != 0) nxc_printf("%s() Failed.\n", name);
}

}  // namespace

void NetSetStartOptions(std::int32_t argc, const char* const* argv) {
  std::lock_guard<std::mutex> guard(servicesMutex);
  options.clear();
  // A null entry is kept as an empty string, since a std::string cannot be built from null.
  for (std::int32_t i = 0; i < argc; ++i) options.emplace_back(argv[i] ? argv[i] : "");
}

void NetRegisterProperties() { SmsRegisterProperties(); }

void NetEnsureServices() {
  std::lock_guard<std::mutex> guard(servicesMutex);
  if (started) return;
  // Set before the steps run, so a service that failed is not tried again until after a stop.
  started = true;
  installHostSeams();
  check(SocketResourceInitialize(), "SocketResourceInitialize");
  check(SocketTaskInitialize(), "SocketTaskInitialize");
  check(ServerSocketResourceInitialize(), "ServerSocketResourceInitialize");
  check(ServerSocketPushInitialize(), "ServerSocketPushInitialize");
  check(UDPResourceInitialize(), "UDPResourceInitialize");
  check(SecureSocketResourceInitialize(), "SecureSocketResourceInitialize");
  check(CommConnectionResourceInitialize(), "CommConnectionResourceInitialize");
  // These pointers reach into the strings of options, which cannot change while the mutex is held.
  std::vector<const char*> argv;
  for (const std::string& option : options) argv.push_back(option.c_str());
  WmaApplyOptions(static_cast<std::int32_t>(argv.size()), argv.data());
  WmaTransportStart();  // without a link, sends fail and nothing arrives
  SmsInitialize(kOwnNumber, sizeof kOwnNumber - 1);
  CbsInitialize(kOwnNumber, sizeof kOwnNumber - 1);
  WmaInitialize(quor::DmWmaNotifyEvent);
  SipServiceApplyOptions(static_cast<std::int32_t>(argv.size()), argv.data());
  // Only a negative result counts as failure here, unlike in check, where any nonzero one does.
  if (SipServiceStart() < 0) nxc_printf("SipServiceStart() Failed.\n");
}

void NetStopServices() {
  std::lock_guard<std::mutex> guard(servicesMutex);
  if (!started) return;
  started = false;
  ServerSocketPushFinalize();
  SocketTaskFinalize();
  UDPResourceFinalize();
  SecureSocketResourceFinalize();
  CommConnectionResourceFinalize();
  WmaTransportStop();
  WmaFinalize();
  SipServiceStop();
  // The notifiers are removed last, so they stay in place while the services shut down.
  quor::net::SetConnectionNotifications(nullptr);
  SetSecureSocketNotifier(nullptr);
}
