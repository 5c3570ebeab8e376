/*
 * Carries packets over one UDP socket between the messaging protocols and the configured server.
 * WmaTransportStart resolves the server, empties the listener table, binds the socket and starts
 * the receive thread, so listeners must be registered after it. The thread picks a listener by the
 * first byte of a datagram, and the listener fetches the decoded packet with WmaPacketRead during
 * that call. Writers encode on their own stack and share the socket, which is replaced when a
 * receive fails.
 */
#include "net/wma/wma_transport.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "net/wma/wma_settings.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

namespace {

constexpr std::int32_t kAddressLength = 8;
constexpr std::int32_t kListeners = 3;
constexpr std::int32_t kRebindPauseMs = 100;

struct ListenerEntry {
  bool inUse;
  std::uint8_t protocol;
  WmaListener callback;
};

// -1 means no socket. It is closed through exchange(-1), so the receive thread and
// WmaTransportStop cannot both close the same descriptor.
std::atomic<std::int32_t> transportSocket{-1};
std::uint32_t serverAddress = 0;
std::atomic<bool> stopping{false};
std::atomic<bool> receiving{false};
PsaiThreadId receiveThread = -1;
ListenerEntry listeners[kListeners];

// Written and read only on the receive thread (the listeners run there).
std::uint8_t receiveBuffer[kWmaDatagramMax];
bool held = false;
// Its fields point into receiveBuffer, so they are valid only until the next receive; a listener
// must copy the bytes it wants to keep.
WmaPacket heldPacket;

std::int32_t bindClientSocket() {
  std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return -1;
  PsaiSocketAddress any{0, WmaGetClientPort()};
  if (PsaiSocketBind(s, &any, kAddressLength) != PSAI_OK) {
    PsaiSocketClose(s);
    return -1;
  }
  return s;
}

WmaListener listenerFor(std::uint8_t protocol) {
  for (const ListenerEntry& entry : listeners) {
    if (entry.inUse && entry.protocol == protocol) return entry.callback;
  }
  return nullptr;
}

void closeSocket(std::int32_t s) {
  if (s < 0) return;
  PsaiSocketShutdown(s, 2);  // wakes the receive thread where it waits
  PsaiSocketClose(s);
}

// Hands one received datagram to its listener. Network input is checked before any
// field is used: a datagram that is malformed or not from the server is dropped with a
// log line and never acknowledged.
void dispatch(std::int32_t length, const PsaiSocketAddress& from) {
  // receiveLoop passes only lengths above 0, so the first byte has arrived even when the header is
  // incomplete.
  WmaListener listener = listenerFor(receiveBuffer[0]);
  if (!listener) return;
  if (length < static_cast<std::int32_t>(kWmaHeaderSize)) {
    listener(kWmaShortDatagram, 0);
    return;
  }
  if (from.address != serverAddress) {
    nxc_printf("[WMA] dropped a datagram that did not come from the server.\n");
    return;
  }
  WmaPacket packet;
  WmaDecodeResult result = WmaPacketDecode(receiveBuffer, static_cast<std::size_t>(length), &packet);
  if (result != WmaDecodeResult::ok) {
    nxc_printf("[WMA] dropped a malformed datagram of %d bytes.\n", length);
    return;
  }
  heldPacket = packet;
  // The packet can be read only while the listener runs; held is cleared afterwards even if the
  // listener did not fetch it.
  held = true;
  listener(kWmaDatagramArrived, length);
  held = false;
}

std::int32_t receiveLoop(std::uintptr_t) {
  receiving = true;
  struct Leave {
    // Runs at both returns of the loop, which is how WmaTransportStop sees that the thread is
    // done.
    ~Leave() { receiving = false; }
  } leave;
  for (;;) {
    PsaiSocketAddress from{};
    std::int32_t size = kAddressLength;
    std::int32_t s = transportSocket;
    std::int32_t n = s >= 0 ? PsaiSocketRecvfrom(s, receiveBuffer, sizeof receiveBuffer, 0, &from, &size) : -1;
    // Checked before n, because WmaTransportStop ends the receive by closing the socket; otherwise
    // the loop would take that for an error and bind again.
    if (stopping) return 0;
    if (n <= 0) {
      // If the new bind fails, the socket is -1 and the next turn comes straight back here, so the
      // pause keeps the retries about 100 ms apart.
      closeSocket(transportSocket.exchange(-1));
      PsaiThreadSleep(kRebindPauseMs);
      if (stopping) return 0;
      transportSocket = bindClientSocket();
      continue;
    }
    dispatch(n, from);
  }
}

bool parseOption(const char* name, const char* option, const char* value) {
  if (std::strcmp(name, option) != 0) return false;
  std::size_t length = std::strlen(value);
  if (std::strcmp(option, "-wma_client_port") == 0) WmaSetClientPort(value, length);
  if (std::strcmp(option, "-wma_server_port") == 0) WmaSetServerPort(value, length);
  if (std::strcmp(option, "-wma_server_name") == 0) WmaSetServerName(value, length);
  // True means that the option name matched, not that the setter accepted the value; a refused
  // value leaves the setting as it was.
  return true;
}

}  // namespace

void WmaApplyOptions(std::int32_t argc, const char* const* argv) {
  // Stops one short of the end, so an option with no value after it is ignored.
  for (std::int32_t i = 0; i + 1 < argc; ++i) {
    for (const char* option : {"-wma_client_port", "-wma_server_port", "-wma_server_name"}) {
      if (argv[i] && argv[i + 1] && parseOption(argv[i], option, argv[i + 1])) break;
    }
  }
}

std::int32_t WmaTransportStart() {
  stopping = false;
  std::string name = WmaGetServerName();
  if (name.empty()) name = "localhost";
  if (PsaiSocketGetHostByName(name.c_str(), &serverAddress) != PSAI_OK) return -1;
  for (ListenerEntry& entry : listeners) entry = ListenerEntry{false, 0, nullptr};
  held = false;
  std::int32_t s = bindClientSocket();
  if (s < 0) return -1;
  transportSocket = s;
  receiveThread = PsaiThreadCreate(receiveLoop, 0, 3, 2048);
  if (receiveThread < 0 || PsaiThreadStart(receiveThread) != PSAI_OK) {
    // Undoes the steps already taken, so a failed start leaves no thread and no open socket.
    if (receiveThread >= 0) PsaiThreadDelete(receiveThread);
    receiveThread = -1;
    closeSocket(transportSocket.exchange(-1));
    return -1;
  }
  return 0;
}

void WmaTransportStop() {
  stopping = true;
  closeSocket(transportSocket.exchange(-1));
  if (receiveThread < 0) return;
  // The thread leaves once its receive returns; a bounded wait, then it is told to end.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (receiving && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (receiving) PsaiThreadTerminate(receiveThread);
  PsaiThreadDelete(receiveThread);
  receiveThread = -1;
}

std::int32_t WmaRegisterListener(std::uint8_t protocol, WmaListener listener) {
  // The answer -2 covers both a protocol that already has a listener and a full table.
  if (listenerFor(protocol)) return -2;
  for (ListenerEntry& entry : listeners) {
    if (!entry.inUse) {
      entry = ListenerEntry{true, protocol, listener};
      return 0;
    }
  }
  return -2;
}

std::int32_t WmaPacketWrite(std::uint8_t protocol, const WmaPacket& packet) {
  std::int32_t s = transportSocket;
  if (s < 0) return -4;
  if (!listenerFor(protocol)) return -3;
  // Each writer encodes into its own buffer, so the VM thread's sends and the receive
  // thread's acknowledgements never share one.
  std::uint8_t datagram[kWmaDatagramMax];
  // The protocol number is set in a copy, as the caller's packet is const; the copy still points
  // at the caller's field bytes.
  WmaPacket out = packet;
  out.protocol = protocol;
  std::size_t length = WmaPacketEncode(out, datagram, sizeof datagram);
  if (length == 0) return -4;
  PsaiSocketAddress server{serverAddress, WmaGetServerPort()};
  PsaiSocketSendto(s, datagram, static_cast<std::int32_t>(length), 0, &server, kAddressLength);
  return 0;
}

std::int32_t WmaPacketRead(std::uint8_t, WmaPacket* packet) {
  // A packet can be fetched once in each listener call: the first read clears held, and a second
  // answers -6.
  if (!held || !packet) return -6;
  *packet = heldPacket;
  held = false;
  return 0;
}
