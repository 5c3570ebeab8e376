// Server sockets: the seven server slots, the RkServerSocket porting functions and the
// listen, accept and close commands. An accepted connection becomes a client slot.
//
// Socket push: a push registration listens on a server slot of its own with an accept
// thread that keeps one accepted connection pending at a time. An application that
// opens a server connection on that port shares the slot: its listen and close are
// reported at once, and its accept takes the pending connection.
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <string>

#include "net/socket/connection_events.h"
#include "net/socket/push_support.h"
#include "net/socket/socket_internal.h"
#include "vm/platform/RkPorting.h"

namespace quor::net {

namespace {

constexpr std::int32_t kAddressLength = 8;
constexpr std::int32_t kListenBacklog = 3;

struct ServerSocketSlot {
  std::atomic<std::int32_t> inUse{0};
  std::atomic<std::int32_t> socket{-1};
  std::int32_t port = 0;  // -1: from the dynamic counter at listen
  PsaiSocketAddress local{};
  std::int32_t sharedWithPush = 0;
};

constexpr std::int32_t kNoPending = -1000;
constexpr std::int32_t kPollMs = 500;

struct PushListener {
  bool inUse = false;        // from registration until its accept thread has left
  bool released = false;     // stop listening has run
  std::int32_t serverHandle = -1;
  std::int32_t port = -1;
  std::string connection;
  std::string filter;
  std::int32_t closed = 0;   // the application's own connection on it is closed
  std::int32_t pending = kNoPending;
  PsaiSocketAddress peer{};
  PsaiThreadId thread = -1;
  // The listening socket after stop listening: shut down (which wakes the accept) but
  // closed only by the accept thread as it leaves, so that its number cannot be given to
  // a new socket while the thread may still be about to accept on it.
  std::int32_t stoppedSocket = -1;
};

PushListener pushListeners[kRkServerSocketSlots];
PsaiMutexId pushMutex = -1;
PsaiEventId pushWake = -1;

ServerSocketSlot serverSlots[kRkServerSocketSlots];
// Process-wide; every listen of a slot opened with port -1 takes the next value.
std::atomic<std::int32_t> dynamicPort{kRkDynamicPortBase};

ServerSocketSlot* slotOf(std::int32_t handle) {
  if (handle < 0 || handle >= kRkServerSocketSlots) return nullptr;
  ServerSocketSlot& slot = serverSlots[handle];
  return slot.inUse ? &slot : nullptr;
}

void freeSlot(ServerSocketSlot& slot) {
  slot.socket = -1;
  slot.port = 0;
  slot.local = {};
  slot.sharedWithPush = 0;
  slot.inUse = 0;
}

// The push listener of a shared server slot, or null. Under the push mutex.
PushListener* listenerOfServer(std::int32_t handle) {
  for (PushListener& listener : pushListeners) {
    if (listener.inUse && !listener.released && listener.serverHandle == handle) return &listener;
  }
  return nullptr;
}

PushListener* listenerOfConnection(const char* connection, std::int32_t length) {
  std::string text(connection ? connection : "", connection && length > 0 ? static_cast<std::size_t>(length) : 0);
  for (PushListener& listener : pushListeners) {
    if (listener.inUse && !listener.released && listener.connection == text) return &listener;
  }
  return nullptr;
}

bool isShared(std::int32_t handle) {
  return handle >= 0 && handle < kRkServerSocketSlots && serverSlots[handle].sharedWithPush;
}

// The accept of an application on a shared slot: waits until the push listener holds a
// pending connection (taken) or the application's side is closed (false, no event).
bool takePending(std::int32_t handle, std::int32_t* socket, PsaiSocketAddress* peer) {
  for (;;) {
    PsaiMutexGet(pushMutex);
    PushListener* listener = listenerOfServer(handle);
    if (!listener || listener->closed) {
      PsaiMutexRelease(pushMutex);
      return false;
    }
    if (listener->pending != kNoPending) {
      *socket = listener->pending;
      *peer = listener->peer;
      listener->pending = kNoPending;
      PsaiMutexRelease(pushMutex);
      PsaiEventSet(pushWake);  // the accept thread may take the next one
      return true;
    }
    PsaiMutexRelease(pushMutex);
    // Several threads wait on the one wake event; the bounded wait covers a reset
    // that another waiter made first.
    PsaiEventWait(pushWake, kPollMs);
    PsaiEventReset(pushWake);
  }
}

std::int32_t pushAcceptThread(std::uintptr_t argument) {
  PushListener& listener = pushListeners[argument];
  for (;;) {
    std::int32_t listening = -1;
    PsaiMutexGet(pushMutex);
    bool stop = listener.released;
    bool waiting = listener.pending != kNoPending;
    if (!stop && listener.serverHandle >= 0) listening = serverSlots[listener.serverHandle].socket;
    PsaiMutexRelease(pushMutex);
    if (stop || listening < 0) break;
    if (waiting) {  // the previous connection has not been claimed or discarded yet
      PsaiEventWait(pushWake, kPollMs);
      PsaiEventReset(pushWake);
      continue;
    }
    PsaiSocketAddress peer{};
    std::int32_t size = 8;
    std::int32_t accepted = PsaiSocketAccept(listening, &peer, &size);
    PsaiMutexGet(pushMutex);
    if (listener.released) {
      PsaiMutexRelease(pushMutex);
      if (accepted >= 0) PsaiSocketClose(accepted);
      break;
    }
    listener.pending = accepted;
    listener.peer = peer;
    PsaiMutexRelease(pushMutex);
    PsaiEventSet(pushWake);
  }
  PsaiMutexGet(pushMutex);
  std::int32_t stopped = listener.stoppedSocket;
  listener = PushListener{};
  PsaiMutexRelease(pushMutex);
  if (stopped >= 0) PsaiSocketClose(stopped);
  PsaiThreadExit();  // frees the thread's slot
}

std::int32_t orError(std::int32_t result) { return result == 0 ? 0 : kSocketError; }

// Listeners bind to any address, as the handset's server connections expect. Address
// reuse lets a server listen again on its port while connections it served still wait out
// their close; it never lets two listeners share a port.
bool bindAnyAddress(std::int32_t socket, std::int32_t port) {
  if (port < 0 || port > 65535) return false;
  PsaiSocketAllowAddressReuse(socket);
  PsaiSocketAddress any{0, static_cast<std::uint16_t>(port)};
  return PsaiSocketBind(socket, &any, kAddressLength) == PSAI_OK;
}

// The next dynamic port that binds. Every run counts from the same base, so a port that
// another run or program holds is passed over rather than failing the listen.
bool bindDynamicPort(std::int32_t socket, std::int32_t* port) {
  for (;;) {
    *port = dynamicPort++;
    if (*port > 65535) {
      nxc_printf("[ServerSocket:listenProc] ERROR: no dynamic port left (%d).\n", *port);
      return false;
    }
    if (bindAnyAddress(socket, *port)) return true;
  }
}

}  // namespace

void performServerListen(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  std::int32_t result = kSocketError;
  if (slot && slot->socket >= 0) {
    std::int32_t port = slot->port;
    bool bound = port == -1 ? bindDynamicPort(slot->socket, &port) : bindAnyAddress(slot->socket, port);
    if (bound && PsaiSocketListen(slot->socket, kListenBacklog) == PSAI_OK) {
      // Port 0 lets the host choose; report the port it bound.
      PsaiSocketAddress bound{};
      std::int32_t size = kAddressLength;
      if (port == 0 && PsaiSocketGetLocalName(slot->socket, &bound, &size) == PSAI_OK) port = bound.port;
      slot->local = {0, static_cast<std::uint16_t>(port)};
      result = 0;
    }
  }
  notifyServerSocket(handle, kCommandListen, result);
}

void performServerAccept(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  PsaiSocketAddress peer{};
  std::int32_t size = kAddressLength;
  std::int32_t accepted = -1;
  if (slot && slot->sharedWithPush) {
    if (!takePending(handle, &accepted, &peer)) return;  // the application closed its side
  } else if (slot) {
    accepted = PsaiSocketAccept(slot->socket, &peer, &size);
  }
  if (accepted < 0) {
    notifyServerSocketAccept(handle, kSocketError, -1);
    return;
  }
  std::int32_t client = takeAcceptedClientSlot(accepted, peer);
  if (client < 0) {
    // No client slot for it: the connection is closed rather than leaked.
    PsaiSocketClose(accepted);
    notifyServerSocketAccept(handle, kSocketError, -1);
    return;
  }
  notifyServerSocketAccept(handle, 0, client);
}

void performServerClose(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  std::int32_t result = kSocketError;
  if (slot) {
    // Closing wakes an accept worker blocked on the listening socket.
    std::int32_t s = slot->socket.exchange(-1);
    if (s >= 0 && closeWaking(s) == PSAI_OK) result = 0;
    freeSlot(*slot);
  }
  notifyServerSocket(handle, kCommandServerClose, result);
}

}  // namespace quor::net

using namespace quor::net;

std::int32_t ServerSocketResourceInitialize() {
  for (ServerSocketSlot& slot : serverSlots) freeSlot(slot);
  return 0;
}

std::int32_t ServerSocketPushInitialize() {
  for (PushListener& listener : pushListeners) listener = PushListener{};
  if ((pushMutex = PsaiMutexCreate()) < 0) return -1;
  if ((pushWake = PsaiEventCreate()) < 0) {
    PsaiMutexDelete(pushMutex);
    pushMutex = -1;
    return -1;
  }
  return 0;
}

void ServerSocketPushFinalize() {
  if (pushMutex < 0) return;
  for (PushListener& listener : pushListeners) {
    PsaiMutexGet(pushMutex);
    std::string connection = listener.inUse && !listener.released ? listener.connection : std::string();
    PsaiMutexRelease(pushMutex);
    if (!connection.empty()) SocketPushStopListening(connection.data(), static_cast<std::int32_t>(connection.size()));
  }
  // The accept threads leave once their listening sockets are closed; the mutex and
  // event they use go only after that (bounded: a thread that stays is left behind).
  for (int waited = 0; waited < 5000; waited += 5) {
    bool running = false;
    PsaiMutexGet(pushMutex);
    for (const PushListener& listener : pushListeners) running = running || listener.inUse;
    PsaiMutexRelease(pushMutex);
    if (!running) break;
    PsaiThreadSleep(5);
  }
  if (pushMutex >= 0) PsaiMutexDelete(pushMutex);
  if (pushWake >= 0) PsaiEventDelete(pushWake);
  pushMutex = pushWake = -1;
}

std::int32_t SocketPushStartListening(const char* connection, std::int32_t length, const char* filter,
                                      std::int32_t filterLength) {
  std::int32_t port = PushConnectionPort(connection, length);
  if (port < 0) return -1;
  if (!PushFilterValid(filter, filterLength)) return -2;
  std::int32_t handle = -1;
  for (std::int32_t i = 0; i < kRkServerSocketSlots && handle < 0; ++i) {
    std::int32_t expected = 0;
    if (serverSlots[i].inUse.compare_exchange_strong(expected, 1)) handle = i;
  }
  if (handle < 0) return -4;
  ServerSocketSlot& slot = serverSlots[handle];
  slot.sharedWithPush = 1;
  slot.port = port;
  std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_STREAM, 0);
  if (s < 0) {
    freeSlot(slot);
    return -4;
  }
  PsaiSocketAddress bound{};
  std::int32_t size = kAddressLength;
  // Like the application's own server sockets, on every interface; address reuse lets a
  // registration listen again after a power cycle.
  if (!bindAnyAddress(s, port) || PsaiSocketListen(s, kListenBacklog) != PSAI_OK ||
      PsaiSocketGetLocalName(s, &bound, &size) != PSAI_OK) {
    PsaiSocketClose(s);
    freeSlot(slot);
    return -100;
  }
  slot.socket = s;
  slot.local = {0, bound.port};
  PsaiMutexGet(pushMutex);
  std::int32_t index = -1;
  for (std::int32_t i = 0; i < kRkServerSocketSlots && index < 0; ++i) {
    if (!pushListeners[i].inUse) index = i;
  }
  if (index >= 0) {
    PushListener& listener = pushListeners[index];
    listener = PushListener{};
    listener.inUse = true;
    listener.serverHandle = handle;
    listener.port = port;
    listener.connection.assign(connection, static_cast<std::size_t>(length));
    listener.filter.assign(filter, static_cast<std::size_t>(filterLength));
    listener.thread = PsaiThreadCreate(pushAcceptThread, static_cast<std::uintptr_t>(index), kTaskPriorityBelowNormal,
                                       kSocketTaskStack);
    if (listener.thread < 0 || PsaiThreadStart(listener.thread) != PSAI_OK) {
      if (listener.thread >= 0) PsaiThreadDelete(listener.thread);
      listener = PushListener{};
      index = -1;
    }
  }
  PsaiMutexRelease(pushMutex);
  if (index < 0) {
    closeWaking(slot.socket.exchange(-1));
    freeSlot(slot);
    return -100;
  }
  return 0;
}

std::int32_t SocketPushStopListening(const char* connection, std::int32_t length) {
  PsaiMutexGet(pushMutex);
  PushListener* listener = listenerOfConnection(connection, length);
  std::int32_t handle = listener ? listener->serverHandle : -1;
  std::int32_t listening = -1;
  if (listener) {
    if (listener->pending >= 0) PsaiSocketClose(listener->pending);
    listener->pending = kNoPending;
    listener->closed = 1;
    listener->released = true;
    if (handle >= 0) listening = serverSlots[handle].socket.exchange(-1);
    // The accept thread closes it as it leaves (see stoppedSocket).
    listener->stoppedSocket = listening;
  }
  PsaiMutexRelease(pushMutex);
  if (handle >= 0) {
    if (listening >= 0) PsaiSocketShutdown(listening, 2);  // wakes the blocking accept
    freeSlot(serverSlots[handle]);
    PsaiEventSet(pushWake);
  }
  return 0;
}

bool SocketPushHasPendingData(const char* connection, std::int32_t length) {
  PsaiMutexGet(pushMutex);
  PushListener* listener = listenerOfConnection(connection, length);
  bool pending = listener && listener->pending >= 0;
  PsaiMutexRelease(pushMutex);
  return pending;
}

std::int32_t SocketPushDiscardPendingData(const char* connection, std::int32_t length) {
  PsaiMutexGet(pushMutex);
  PushListener* listener = listenerOfConnection(connection, length);
  if (listener && listener->pending >= 0) PsaiSocketClose(listener->pending);
  if (listener) listener->pending = kNoPending;
  PsaiMutexRelease(pushMutex);
  if (listener) PsaiEventSet(pushWake);
  return listener ? 0 : -1;
}

std::int32_t RkServerSocketGetMaxSessions() { return kRkServerSocketSlots; }

std::int32_t RkServerSocketOpen(std::int32_t port) {
  if (pushMutex >= 0) {
    // A push registration that listens on the port: the application shares it.
    PsaiMutexGet(pushMutex);
    std::int32_t shared = -1;
    for (const PushListener& listener : pushListeners) {
      if (listener.inUse && !listener.released && listener.port == port) shared = listener.serverHandle;
    }
    PsaiMutexRelease(pushMutex);
    if (shared >= 0) return shared;
  }
  for (std::int32_t i = 0; i < kRkServerSocketSlots; ++i) {
    std::int32_t expected = 0;
    if (!serverSlots[i].inUse.compare_exchange_strong(expected, 1)) continue;
    ServerSocketSlot& slot = serverSlots[i];
    std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
      freeSlot(slot);
      return -1;
    }
    slot.socket = s;
    slot.port = port;
    slot.local = {};
    return i;
  }
  return -1;
}

std::int32_t RkServerSocketListen(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  if (isShared(handle)) {
    PsaiMutexGet(pushMutex);
    if (PushListener* listener = listenerOfServer(handle)) listener->closed = 0;
    PsaiMutexRelease(pushMutex);
    notifyServerSocket(handle, kCommandListen, 0);
    return 0;
  }
  return orError(kickConnectTask(kCommandListen, handle));
}

std::int32_t RkServerSocketAccept(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickAcceptWorker(handle));
}

std::int32_t RkServerSocketClose(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  if (isShared(handle)) {
    // The listener stays for push; a waiting accept of the application ends without event.
    PsaiMutexGet(pushMutex);
    if (PushListener* listener = listenerOfServer(handle)) {
      if (listener->pending >= 0) PsaiSocketClose(listener->pending);
      listener->pending = kNoPending;
      listener->closed = 1;
    }
    PsaiMutexRelease(pushMutex);
    PsaiEventSet(pushWake);
    notifyServerSocket(handle, kCommandServerClose, 0);
    return 0;
  }
  return orError(kickCloseTask(kCommandServerClose, handle, -1));
}

std::int32_t RkServerSocketGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t length) {
  ServerSocketSlot* slot = slotOf(handle);
  return slot ? formatLocalAddress(slot->socket, buffer, length) : kSocketError;
}

std::int32_t RkServerSocketGetLocalPort(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  return slot ? slot->local.port : kSocketError;
}
