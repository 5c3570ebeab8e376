// UDP datagrams: the six slots, the RkUdp porting functions and the procedures of the
// ten UDP tasks.
//
// Datagram push: a registration binds a slot for its port; an application that opens a
// local datagram connection on that port shares the slot (two references), and its close
// leaves the registration bound.
#include "net/socket/rk_udp.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <new>
#include <string>

#include "net/socket/connection_events.h"
#include "net/socket/connection_tasks.h"
#include "net/socket/push_support.h"
#include "net/socket/rk_socket.h"
#include "net/socket/socket_internal.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

using namespace quor::net;

namespace {

// Passed as the address size with each PsaiSocketAddress. Calls that take the size by pointer get
// a local copy of it.
constexpr std::int32_t kAddressLength = 8;
constexpr std::int32_t kTaskCapacity = 6;
constexpr std::int32_t kQueryCapacity = 1;

// A slot is free when inUse is 0. While an open is in progress inUse is 1 and socket is still -1,
// so socketOf refuses the handle until the socket is bound. references counts the owners: an
// application, a push registration, or both.
struct UdpSlot {
  std::int32_t inUse = 0;
  std::int32_t socket = -1;
  std::int32_t port = 0;
  // Filled by connectProc and read by RkUdpGetLocalAddress; until the connect event it holds its
  // default value.
  PsaiSocketAddress local{};
  std::int32_t references = 0;
  // Empty for a slot that only an application holds. RkUdpOpen and pushSlotOf rely on that to tell
  // registrations from ordinary slots.
  std::string connection;  // of a push registration
  std::string filter;
};

// The handle is the index into this table. After UDPResourceInitialize, inUse, socket and
// references change only under udpMutex.
UdpSlot slots[kRkUdpSlots];
PsaiMutexId udpMutex = -1;

// Each slot has its own receiving task because a receive can block for as long as no datagram
// comes. Connects, sends, closes and queries share one task per kind, which makes 1 + 6 + 1 + 1 +
// 1 = 10.
struct Tasks {
  TaskBase* connecting = nullptr;
  TaskBase* receiving[kRkUdpSlots] = {};
  TaskBase* sending = nullptr;
  TaskBase* closing = nullptr;
  TaskBase* querying = nullptr;
};
Tasks tasks;

struct HandleCommand {
  std::int32_t handle;
};
// The pointers are the caller's own. Neither the data nor the host name is copied, so both must
// stay valid until the send event arrives.
struct SendCommand {
  std::int32_t handle;
  const void* data;
  std::int32_t length;
  const char* host;
  std::int32_t hostLength;
  std::int32_t port;
};
// buffer and address belong to the caller and are written on the receiving task, so they must stay
// valid until the receive event arrives.
struct ReceiveCommand {
  std::int32_t handle;
  void* buffer;
  std::int32_t size;
  char* address;
  std::int32_t addressLength;
};
struct QueryCommand {
  std::int32_t hostLength;
  char host[1];  // hostLength bytes and a terminator follow
};

// The slot's socket under the UDP mutex; -1 for an invalid or free handle.
std::int32_t socketOf(std::int32_t handle) {
  if (handle < 0 || handle >= kRkUdpSlots) return -1;
  // The lock covers only the lookup. A close can still run before the caller uses the returned
  // socket, in which case the socket call fails and is reported as an error.
  PsaiMutexGet(udpMutex);
  std::int32_t s = slots[handle].inUse ? slots[handle].socket : -1;
  PsaiMutexRelease(udpMutex);
  return s;
}

// The block is not initialised, so the caller fills in the whole command before queuing it. The
// task procedure that receives the command frees it. A size above sizeof(Command) leaves room for
// the text behind a QueryCommand.
template <typename Command>
Command* newCommand(std::size_t size = sizeof(Command)) {
  void* block = PsaiMemoryAlloc(size);
  return block ? static_cast<Command*>(block) : nullptr;
}

// Turns both a missing task and a refused command into kSocketError. A result of 0 means only that
// the work was queued; its outcome comes through a notify call.
std::int32_t kick(TaskBase* task, void* command) {
  return task && TaskBaseKick(task, command) == 0 ? 0 : kSocketError;
}

// Copies host bytes into a terminated name and resolves it: 0, -1 no memory, -2 unresolved.
std::int32_t getHostByName(const char* host, std::int32_t length, std::uint32_t* address) {
  // The host bytes come with a length and need not end in a zero, while the resolver takes a
  // terminated string. The extra byte holds that terminator.
  char* name = static_cast<char*>(PsaiMemoryAlloc(static_cast<std::size_t>(length) + 1));
  if (!name) {
    nxc_printf("[getHostByName] ERROR: Insufficient memory.\n");
    return -1;
  }
  std::memcpy(name, host, static_cast<std::size_t>(length));
  name[length] = 0;
  std::int32_t result = PsaiSocketGetHostByName(name, address);
  if (result != PSAI_OK) {
    nxc_printf("[getHostByName] ERROR: failed to resolve address:%s, PsaiSocketGetHostByName returned:%d\n", name,
               result);
  }
  PsaiMemoryFree(name);
  return result == PSAI_OK ? 0 : -2;
}

// There is no peer to contact: the step asks the bound socket for its local address and stores it
// in the slot. An invalid handle is still answered with an event, so the caller is not left
// waiting.
void connectProc(void* argument) {
  auto* command = static_cast<HandleCommand*>(argument);
  std::int32_t handle = command->handle;
  PsaiMemoryFree(command);
  std::int32_t s = socketOf(handle);
  std::int32_t result = kSocketError;
  if (s < 0) {
    nxc_printf("[UDP:connectProc] ERROR: Invalid handle:%08xH\n", handle);
  } else {
    PsaiSocketAddress local{};
    std::int32_t size = kAddressLength;
    std::int32_t got = PsaiSocketGetLocalName(s, &local, &size);
    if (got == PSAI_OK) {
      slots[handle].local = local;
      result = 0;
    } else {
      nxc_printf("[connectProc] ERROR: failed to get local address, PsaiSocketGetLocalName() returned:%d\n", got);
    }
  }
  notifyUdp(handle, 0, result);
}

// Resolving may take time, so it is done here and not in RkUdpSendTo. An unknown name therefore
// shows up as a failed send event after the call itself returned 0.
void sendProc(void* argument) {
  SendCommand command = *static_cast<SendCommand*>(argument);
  PsaiMemoryFree(argument);
  std::int32_t s = socketOf(command.handle);
  std::int32_t result = kSocketError;
  std::uint32_t address = 0;
  if (s < 0) {
    nxc_printf("[UDP:sendProc] ERROR: Invalid handle:%08xH\n", command.handle);
  } else if (getHostByName(command.host, command.hostLength, &address) != 0) {
    nxc_printf("[UDP:sendProc] ERROR: failed to resolve address.\n");
  } else {
    PsaiSocketAddress to{address, static_cast<std::uint16_t>(command.port)};
    std::int32_t sent = PsaiSocketSendto(s, command.data, command.length, 0, &to, kAddressLength);
    // A datagram counts as sent only when the full length was taken; a shorter count is reported
    // as a failure. A length of 0 is allowed and succeeds when 0 comes back.
    if (sent == command.length) {
      result = 0;
    } else {
      nxc_printf("[UDP:sendProc] ERROR: failed to send data, ret = %d\n", sent);
    }
  }
  notifyUdp(command.handle, 1, result);
}

// The sender's name when it resolves and fits with its terminator, else its dotted
// address cut to the buffer; the text's length.
std::int32_t writeSenderText(std::uint32_t address, char* buffer, std::int32_t length) {
  // With a 9-byte buffer "localhost" does not fit, since it needs 10 with its terminator, so the
  // dotted address is written instead.
  if (PsaiSocketGetHostByAddr(address, buffer, length) == PSAI_OK) {
    return static_cast<std::int32_t>(strnlen(buffer, static_cast<std::size_t>(length)));
  }
  char dotted[16];
  std::int32_t used = RkFormatDottedAddress(address, dotted, sizeof dotted);
  if (used > length) used = length;
  std::memcpy(buffer, dotted, static_cast<std::size_t>(used));
  return used;
}

void receiveProc(void* argument) {
  ReceiveCommand command = *static_cast<ReceiveCommand*>(argument);
  PsaiMemoryFree(argument);
  std::int32_t s = socketOf(command.handle);
  if (s < 0) {
    nxc_printf("[UDP:receiveProc] ERROR: Invalid handle:%08xH\n", command.handle);
    // The failure form of the event: an error in place of the byte count, no sender text, and port
    // -1.
    notifyUdpReceive(command.handle, kSocketError, 0, -1);
    return;
  }
  PsaiSocketAddress sender{};
  std::int32_t size = kAddressLength;
  // Blocks until a datagram arrives or the socket is closed under it. A datagram longer than the
  // buffer is cut, and count is then the buffer's size.
  std::int32_t count = PsaiSocketRecvfrom(s, command.buffer, command.size, 0, &sender, &size);
  if (count < 0) {
    nxc_printf("[UDP:receiveProc] ERROR: PsaiSocketRecvfrom returned:%d\n", count);
    notifyUdpReceive(command.handle, kSocketError, 0, -1);
    return;
  }
  std::int32_t textLength = writeSenderText(sender.address, command.address, command.addressLength);
  notifyUdpReceive(command.handle, count, textLength, sender.port);
}

// Drops one reference and closes the socket with the last one. With a registration and an
// application on the slot, the application's close takes the count from 2 to 1 and the socket
// stays bound for the registration.
void closeProc(void* argument) {
  auto* command = static_cast<HandleCommand*>(argument);
  std::int32_t handle = command->handle;
  PsaiMemoryFree(command);
  std::int32_t result = kSocketError;
  if (handle < 0 || handle >= kRkUdpSlots) {
    nxc_printf("[UDPTaskProcess:closeProc] ERROR: Invalid handle:%08xH\n", handle);
    notifyUdp(handle, 2, result);
    return;
  }
  PsaiMutexGet(udpMutex);
  UdpSlot& slot = slots[handle];
  std::int32_t toClose = -1;
  if (!slot.inUse) {
    nxc_printf("[UDPTaskProcess:closeProc] ERROR: Invalid handle:%08xH\n", handle);
  } else if (--slot.references > 0) {
    result = 0;  // another owner keeps the socket
  } else {
    // The slot is emptied under the lock and the socket closed after it. New commands on the
    // handle fail from this point on, and the lock is not held while the receiving task is being
    // woken.
    toClose = slot.socket;
    slot = UdpSlot{};
    result = 0;
  }
  PsaiMutexRelease(udpMutex);
  if (toClose >= 0) {
    // Closing wakes the slot's receiving task if it waits for a datagram.
    std::int32_t closed = closeWaking(toClose);
    if (closed != PSAI_OK) {
      nxc_printf("[UDPTaskProcess:closeProc] ERROR: PsaiSocketClose() returned:%d\n", closed);
      result = kSocketError;
    }
  }
  notifyUdp(handle, 2, result);
}

// The command carries its own copy of the name, so it is freed only after the lookup. The answer
// is 1 or 0, not an error code.
void queryProc(void* argument) {
  auto* command = static_cast<QueryCommand*>(argument);
  std::uint32_t address = 0;
  std::int32_t resolved = PsaiSocketGetHostByName(command->host, &address) == PSAI_OK ? 1 : 0;
  PsaiMemoryFree(command);
  notifyUdpQuery(resolved);
}

// Resetting the struct leaves null pointers behind, so a later kick returns kSocketError instead
// of using a destroyed task.
void destroyTasks() {
  TaskBaseDestroy(tasks.connecting);
  for (TaskBase*& task : tasks.receiving) TaskBaseDestroy(task);
  TaskBaseDestroy(tasks.sending);
  TaskBaseDestroy(tasks.closing);
  TaskBaseDestroy(tasks.querying);
  tasks = Tasks{};
}

// Creation stops at the first failure and the tasks already made are destroyed, so the module ends
// up with all ten tasks or none.
std::int32_t UDPTaskProcessInitialize() {
  const char* failure = nullptr;
  if (!(tasks.connecting = TaskBaseCreate(kUdpTaskModule, connectProc, kTaskCapacity))) {
    failure = "connecting";
  } else {
    for (TaskBase*& task : tasks.receiving) {
      if (!(task = TaskBaseCreate(kUdpTaskModule, receiveProc, kTaskCapacity))) {
        failure = "receiving";
        break;
      }
    }
  }
  if (!failure && !(tasks.sending = TaskBaseCreate(kUdpTaskModule, sendProc, kTaskCapacity))) failure = "sending";
  if (!failure && (!(tasks.closing = TaskBaseCreate(kUdpTaskModule, closeProc, kTaskCapacity)) ||
                   !(tasks.querying = TaskBaseCreate(kUdpTaskModule, queryProc, kQueryCapacity)))) {
    failure = "closing";
  }
  if (!failure) return 0;
  nxc_printf("[UDPTaskProcessInitialize] ERROR: Unable to create %s task.", failure);
  destroyTasks();
  return -1;
}

}  // namespace

std::int32_t UDPResourceInitialize() {
  for (UdpSlot& slot : slots) slot = UdpSlot{};
  if (UDPTaskProcessInitialize() != 0) {
    nxc_printf("[UDPResourceInitialize] ERROR: Failed to initialize tasks.\n");
    return -1;
  }
  // The mutex comes last, so if it cannot be created the tasks have to be taken down again before
  // returning.
  if ((udpMutex = PsaiMutexCreate()) < 0) {
    nxc_printf("[UDPResourceInitialize] ERROR: Failed to create mutex.\n");
    destroyTasks();
    return -1;
  }
  return 0;
}

// The tasks go before the mutex because their procedures lock it. Setting udpMutex to -1 keeps a
// second call from deleting it twice.
void UDPResourceFinalize() {
  destroyTasks();
  if (udpMutex >= 0) PsaiMutexDelete(udpMutex);
  udpMutex = -1;
}

// Returns a slot index, or -1. A null host means a local endpoint, which may share a
// registration's slot; a given host skips that search and is otherwise only checked for its
// length. Unlike the other operations this one runs in the caller and raises no event.
std::int32_t RkUdpOpen(const char* host, std::int32_t hostLength, std::int32_t port) {
  if (host && hostLength < 1) {
    nxc_printf("[RkUdpOpen] ERROR: invalid address length");
    return -1;
  }
  PsaiMutexGet(udpMutex);
  if (!host) {
    // A local endpoint on a port a push registration holds shares its slot.
    for (std::int32_t i = 0; i < kRkUdpSlots; ++i) {
      UdpSlot& slot = slots[i];
      if (!slot.inUse || slot.connection.empty()) continue;
      // Port -1 means that no port was named, and it matches a registration whose own string asked
      // for port 0. Any other port is compared with the one really bound, so a registration for 0
      // that got, say, 5000 is also found by opening 5000.
      bool match = port == -1 ? PushConnectionPort(slot.connection.data(), static_cast<std::int32_t>(slot.connection.size())) == 0
                              : slot.port == port;
      if (match) {
        ++slot.references;
        PsaiMutexRelease(udpMutex);
        return i;
      }
    }
  }
  std::int32_t handle = -1;
  for (std::int32_t i = 0; i < kRkUdpSlots; ++i) {
    if (!slots[i].inUse) {
      handle = i;
      // The slot is reserved under the lock and the socket is opened outside it, so a concurrent
      // open cannot pick the same slot. If opening or binding fails, the slot is reset below.
      slots[i].inUse = 1;
      break;
    }
  }
  PsaiMutexRelease(udpMutex);
  if (handle < 0) {
    nxc_printf("[RkUdpOpen] ERROR: insufficient resource.\n");
    return -1;
  }
  std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_DGRAM, 0);
  std::int32_t bound = -1;
  if (s < 0) {
    nxc_printf("[RkUdpOpen] ERROR: PsaiSocketOpen() returned:%d\n", s);
  } else {
    // A negative port becomes 0, which lets the system choose one. Address 0 accepts datagrams on
    // all local interfaces.
    PsaiSocketAddress any{0, static_cast<std::uint16_t>(port < 0 ? 0 : port)};
    bound = PsaiSocketBind(s, &any, kAddressLength);
    if (bound != PSAI_OK) {
      nxc_printf("[RkUdpOpen] ERROR: PsaiSocketBind() returned:%d\n", bound);
      PsaiSocketClose(s);
    }
  }
  PsaiMutexGet(udpMutex);
  if (s >= 0 && bound == PSAI_OK) {
    slots[handle].socket = s;
    slots[handle].port = port;
    slots[handle].references = 1;
  } else {
    slots[handle] = UdpSlot{};
    handle = -1;
  }
  PsaiMutexRelease(udpMutex);
  return handle;
}

std::int32_t RkUdpConnect(std::int32_t handle) {
  auto* command = newCommand<HandleCommand>();
  if (!command) {
    nxc_printf("[UDPTaskProcessInitiateConnecting] ERROR: Insufficient memory.\n");
    return kSocketError;
  }
  command->handle = handle;
  return kick(tasks.connecting, command);
}

std::int32_t RkUdpSendTo(std::int32_t handle, const void* data, std::int32_t length, const char* host,
                         std::int32_t hostLength, std::int32_t port) {
  // A zero length passes, since an empty datagram is valid, but the host needs at least one byte.
  if (!data || length < 0 || !host || hostLength < 1) {
    nxc_printf("[RkUdpSendTo] ERROR: Invalid parameter\n");
    return kSocketError;
  }
  auto* command = newCommand<SendCommand>();
  if (!command) {
    nxc_printf("[UDPTaskProcessInitiateSending] ERROR: Insufficient memory.\n");
    return kSocketError;
  }
  *command = SendCommand{handle, data, length, host, hostLength, port};
  return kick(tasks.sending, command);
}

std::int32_t RkUdpReceiveFrom(std::int32_t handle, void* buffer, std::int32_t size, char* address,
                              std::int32_t addressLength) {
  if (!buffer || size < 1 || !address || addressLength < 1) {
    nxc_printf("[RkUdpReceiveFrom] ERROR: Invalid parameter\n");
    return kSocketError;
  }
  // The handle is checked here, unlike in the other queued calls, because it selects the receiving
  // task. A free slot within the range is still accepted and fails later in the event.
  if (handle < 0 || handle >= kRkUdpSlots) return kSocketError;
  auto* command = newCommand<ReceiveCommand>();
  if (!command) {
    nxc_printf("[UDPTaskProcessInitiateReceiving] ERROR: Insufficient memory.\n");
    return -1;
  }
  *command = ReceiveCommand{handle, buffer, size, address, addressLength};
  return kick(tasks.receiving[handle], command);
}

std::int32_t RkUdpClose(std::int32_t handle) {
  auto* command = newCommand<HandleCommand>();
  if (!command) {
    nxc_printf("[UDPTaskProcessInitiateClosing] ERROR: Insufficient memory.\n");
    return kSocketError;
  }
  command->handle = handle;
  return kick(tasks.closing, command);
}

std::int32_t RkUdpGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t length) {
  if (socketOf(handle) < 0) {
    nxc_printf("[RkUdpGetLocalAddress] ERROR: Invalid handle:%08xH\n", handle);
    return kSocketError;
  }
  // Gives the address stored by connectProc, so call it after the connect event. A buffer too
  // short for the whole text gets an error, not a cut address.
  return RkFormatDottedAddress(slots[handle].local.address, buffer, length);
}

std::int32_t RkUdpGetLocalPort(std::int32_t handle) {
  std::int32_t s = socketOf(handle);
  if (s < 0) {
    nxc_printf("[RkUdpGetLocalPort] ERROR: Invalid handle:%08xH\n", handle);
    return kSocketError;
  }
  PsaiSocketAddress local{};
  std::int32_t size = kAddressLength;
  // The port is asked from the socket because slot.port can hold the -1 that was passed to the
  // open, not the port the system chose.
  return PsaiSocketGetLocalName(s, &local, &size) == PSAI_OK ? local.port : kSocketError;
}

namespace {

// The socket's send buffer size, which the host reports above the largest datagram.
std::int32_t datagramLength(std::int32_t handle, const char* name) {
  std::int32_t s = socketOf(handle);
  if (s < 0) {
    nxc_printf("[%s] ERROR: Invalid handle:%08xH\n", name, handle);
    return kSocketError;
  }
  std::int32_t value = 0;
  std::int32_t size = sizeof value;
  if (PsaiSocketGetOption(s, PSAI_SOCKOPT_SNDBUF, &value, &size) != PSAI_OK) return kSocketError;
  // A datagram can be no larger than the send buffer or the protocol limit, so the smaller of the
  // two is returned. The nominal and the maximum length both come from here and are equal.
  return value > kRkUdpMaxDatagram ? kRkUdpMaxDatagram : value;
}

}  // namespace

std::int32_t RkUdpGetNominalLength(std::int32_t handle) { return datagramLength(handle, "RkUdpGetNominalLength"); }
std::int32_t RkUdpGetMaximumLength(std::int32_t handle) { return datagramLength(handle, "RkUdpGetMaximumLength"); }

std::int32_t RkUdpQueryHostname(const char* host, std::int32_t hostLength) {
  if (!host || hostLength < 1) {
    nxc_printf("[RkUdpQueryHostname] ERROR: Invalid parameter\n");
    return kSocketError;
  }
  // host[1] already counts the terminator, so adding hostLength is enough: for "localhost" the
  // nine bytes fill host[0] to host[8] and the zero goes to host[9].
  auto* command = newCommand<QueryCommand>(sizeof(QueryCommand) + static_cast<std::size_t>(hostLength));
  if (!command) {
    nxc_printf("[UDPTaskProcessInitiateQuerying] ERROR: Insufficient memory.\n");
    return kSocketError;
  }
  command->hostLength = hostLength;
  // The name is copied, unlike the one in a send, so the caller may release its text as soon as
  // the call returns.
  std::memcpy(command->host, host, static_cast<std::size_t>(hostLength));
  command->host[hostLength] = 0;
  return kick(tasks.querying, command);
}

namespace {

// The slot of a push registration's exact connection string, or -1. Under the mutex.
std::int32_t pushSlotOf(const char* connection, std::int32_t length) {
  if (!connection || length < 1) return -1;
  std::string text(connection, static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < kRkUdpSlots; ++i) {
    if (slots[i].inUse && slots[i].connection == text) return i;
  }
  return -1;
}

}  // namespace

// Returns 0, or -1 for a bad connection string, -2 for a bad filter, -4 when no slot or socket is
// available, and -100 when the port cannot be bound.
std::int32_t UDPPushStartListening(const char* connection, std::int32_t length, const char* filter,
                                   std::int32_t filterLength) {
  std::int32_t port = PushConnectionPort(connection, length);
  if (port < 0) return -1;
  if (!PushFilterValid(filter, filterLength)) return -2;
  PsaiMutexGet(udpMutex);
  std::int32_t handle = -1;
  for (std::int32_t i = 0; i < kRkUdpSlots && handle < 0; ++i) {
    if (!slots[i].inUse) handle = i;
  }
  // Reserving the slot first allows the bind to run without the lock. Both failure paths below
  // must reset the slot, or it would stay taken for good.
  if (handle >= 0) slots[handle].inUse = 1;
  PsaiMutexRelease(udpMutex);
  if (handle < 0) return -4;
  std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) {
    PsaiMutexGet(udpMutex);
    slots[handle] = UdpSlot{};
    PsaiMutexRelease(udpMutex);
    return -4;
  }
  PsaiSocketAddress any{0, static_cast<std::uint16_t>(port)};
  PsaiSocketAddress bound{};
  std::int32_t size = kAddressLength;
  if (PsaiSocketBind(s, &any, kAddressLength) != PSAI_OK || PsaiSocketGetLocalName(s, &bound, &size) != PSAI_OK) {
    PsaiSocketClose(s);
    PsaiMutexGet(udpMutex);
    slots[handle] = UdpSlot{};
    PsaiMutexRelease(udpMutex);
    return -100;
  }
  PsaiMutexGet(udpMutex);
  UdpSlot& slot = slots[handle];
  slot.socket = s;
  slot.port = bound.port;  // the port that was bound when the registration asked for 0
  slot.references = 1;
  // Storing the string last, together with the socket and under one lock, means that a search sees
  // the registration either complete or not at all.
  slot.connection.assign(connection, static_cast<std::size_t>(length));
  slot.filter.assign(filter, static_cast<std::size_t>(filterLength));
  PsaiMutexRelease(udpMutex);
  return 0;
}

std::int32_t UDPPushStopListening(const char* connection, std::int32_t length) {
  PsaiMutexGet(udpMutex);
  std::int32_t handle = pushSlotOf(connection, length);
  std::int32_t toClose = -1;
  if (handle >= 0) {
    UdpSlot& slot = slots[handle];
    // The strings are cleared even when an application still holds the slot. The registration can
    // then no longer be found or shared, while the application keeps the socket until its own
    // close brings the count to 0.
    slot.connection.clear();
    slot.filter.clear();
    if (--slot.references <= 0) {
      toClose = slot.socket;
      slot = UdpSlot{};
    }
  }
  PsaiMutexRelease(udpMutex);
  if (handle < 0) return -100;
  // A failed close is only traced. The registration is already gone, so the caller still gets 0,
  // and -100 is kept for an unknown connection.
  if (toClose >= 0 && closeWaking(toClose) != PSAI_OK) nxc_printf("[UDPPushSupport] ERROR: Failed to close socket\n");
  return 0;
}

bool UDPPushHasPendingData(const char* connection, std::int32_t length) {
  PsaiMutexGet(udpMutex);
  std::int32_t handle = pushSlotOf(connection, length);
  std::int32_t s = handle >= 0 ? slots[handle].socket : -1;
  PsaiMutexRelease(udpMutex);
  // The socket is asked after the lock is released. An unknown registration gives -1 and counts as
  // having nothing pending.
  return s >= 0 && PsaiSocketAvailable(s) > 0;
}

std::int32_t UDPPushDiscardPendingData(const char* connection, std::int32_t length) {
  PsaiMutexGet(udpMutex);
  std::int32_t handle = pushSlotOf(connection, length);
  std::int32_t s = handle >= 0 ? slots[handle].socket : -1;
  PsaiMutexRelease(udpMutex);
  // Checking for waiting data first keeps the read below from blocking the caller; with nothing
  // waiting the answer is -100, as for an unknown registration.
  if (s < 0 || PsaiSocketAvailable(s) <= 0) return -100;
  // One byte of it is read; the rest of the datagram is dropped with it.
  std::uint8_t byte = 0;
  PsaiSocketAddress from{};
  std::int32_t size = kAddressLength;
  return PsaiSocketRecvfrom(s, &byte, 1, 0, &from, &size) < 0 ? -100 : 0;
}
