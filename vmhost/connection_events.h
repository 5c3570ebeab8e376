// Connection events and the VM's list of open connections. The network workers (HTTP,
// sockets, server sockets, secure sockets, UDP, serial ports) report what happened to
// a connection with the Dm*Notify* functions below; each posts {event kind, porting
// handle, values...} into the connection queue of its kind, which the Java
// ConnectionEventThread reads as one group in posting order. The connection natives
// keep a ConnectionRecord per connection in the open-connection list, which the VM
// closes when it suspends or stops.
//
// Threads: the Dm functions run on any thread and never block (a missing or full queue
// refuses the event: result or log line). Records, the list and the limits belong to
// the VM thread (natives and module callbacks).
//
// A record lives in a heap buffer, so its address fits a Java int. On suspend and stop
// open records are closed through the closer installed per kind (omConnection_setCloser);
// a record still new, or open without a handle, is fatal "CONNECTION: illegal status", and
// resume needs the list empty. Limits (defaults 3 sockets, 7 server sockets, 6 UDP, 6
// secure; serial ports as named in "microedition.commports") are read once per run.
#pragma once

#include <atomic>
#include <cstdint>

namespace quor {

// ConnectionRecord kinds (what the close operation of a connection is).
enum : std::int32_t {
  kConnectionHttp = 0,
  kConnectionSocket = 1,
  kConnectionServerSocket = 2,
  kConnectionSecureSocket = 3,
  kConnectionUdp = 4,
  kConnectionSerial = 5,
};
enum : std::int32_t { kConnectionNew = 0, kConnectionOpen = 1, kConnectionClosed = 2 };

// 12 bytes in the VM heap (a heap buffer): the natives hand Java the connection's int, an
// opaque host handle (vm/platform/host_handles.h) that names the record until it is freed.
struct ConnectionRecord {
  std::int32_t state;
  std::int32_t kind;
  std::int32_t portingHandle;  // -1 none
};

// Connection-event kinds (the first int of an event; they differ from record kinds).
enum : std::int32_t {
  kConnectionEventSocket = 1,
  kConnectionEventServerSocket = 2,
  kConnectionEventSecureSocket = 3,
  kConnectionEventUdp = 4,
  kConnectionEventSerial = 5,
  kConnectionEventHttp = 6,
};
// The largest connection event in ints (ConnectionEventThread.nativeMaxSize).
constexpr std::int32_t kConnectionEventMaxSize = 6;

// The porting layer's side, installed by the networking subsystems before a VM runs;
// each may be null (the stand-in: nothing to close, the handset's default limits).
// Closers: HttpClose, RkSocketClose, RkServerSocketClose, RkSecureSocketClose,
// RkUdpClose, RkCommClose by record kind; the result is ignored.
using ConnectionCloser = std::int32_t (*)(std::int32_t portingHandle);
void omConnection_setCloser(std::int32_t kind, ConnectionCloser closer);
// Limit queries by record kind: RkSocketGetMaxSessions (3) for kind 1,
// RkServerSocketGetMaxSessions (7) for kind 2, 6 for secure sockets and UDP.
using ConnectionLimitQuery = std::int32_t (*)();
void omConnection_setLimitQuery(std::int32_t kind, ConnectionLimitQuery query);

// The networking module's start (each VM start): reads the limits (the serial limit is
// the number of non-empty names in "microedition.commports", at least 1), makes the
// list and links its close operations into the operations chain. Fatal
// "CONNECTION: initialize error." for a limit below 1 or no memory.
void omConnection_initialize();
// Limits read at the start of this run (0 before).
std::int32_t omConnection_getSocketLimit();
std::int32_t omConnection_getServerSocketLimit();
std::int32_t omConnection_getSecureSocketLimit();
std::int32_t omConnection_getUdpLimit();
std::int32_t omConnection_getSerialLimit();

// State 0, handle -1; null when the heap has no room.
ConnectionRecord* omConnection_newEntry(std::int32_t kind);
// Also takes the record's handle back.
void omConnection_freeEntry(ConnectionRecord* record);
// The record's connection int; 0 when the handle table is full.
std::int32_t omConnection_handleOf(const ConnectionRecord* record);
// The record a connection int names; null for anything but a live handle of a record.
ConnectionRecord* omConnection_recordOf(std::int32_t connection);
// 0 appended, negative when no list node could be had (or no list exists).
std::int32_t omConnection_track(ConnectionRecord* record);
void omConnection_untrack(ConnectionRecord* record);
// Records in the list (tests and diagnostics).
std::int32_t omConnection_trackedCount();

// ConnectionEventThread.initEventQueue: the six queues (HTTP, socket, server socket,
// UDP, serial, secure socket) in one group, one reader of the second class; its handle.
std::int32_t omConnectionEvents_createQueues();
// Posts {kind, handle, values...}: 1 posted, 0 refused (unknown kind, no queue, full).
std::int32_t omConnectionEvents_post(std::int32_t kind, std::int32_t handle, const std::int32_t* values,
                                     std::int32_t count);

// The notifications of the network workers.
// HTTP: handle 0 is the test-kit client's own connection (its wait record, result 1).
std::int32_t DmHttpNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value);
// Events 1 to 5 become codes 0 to 4; others are ignored (0).
std::int32_t DmSocketNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value);
// 1001 -> code 0, 1002 -> code 1; others ignored.
std::int32_t DmServerSocketNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value);
std::int32_t DmServerSocketNotifyAccept(std::int32_t handle, std::int32_t value, std::int32_t acceptedHandle);
std::int32_t DmSecureSocketNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value);
// Types 0 connect, 1 send, 2 close become codes 0, 1, 3.
std::int32_t DmNotifyUdpEvent(std::int32_t handle, std::int32_t type, std::int32_t value);
// {2, byte count (-30000 failed), sender address text length, sender port}.
std::int32_t DmNotifyUdpReceive(std::int32_t handle, std::int32_t byteCount, std::int32_t addressLength,
                                std::int32_t port);
inline std::int32_t DmNotifyUdpReceiveEvent(std::int32_t handle, std::int32_t byteCount, std::int32_t addressLength,
                                            std::int32_t port) {
  return DmNotifyUdpReceive(handle, byteCount, addressLength, port);
}
// The UDP host-name query queue (QueryEventListenerThread.initNativeEventQueue): events
// × (size + 1) ints, variable-size, second class; the reader's handle.
std::int32_t omUdpQuery_createQueue(std::int32_t events, std::int32_t size);
std::int32_t DmNotifyUdpQueryEvent(std::int32_t value);
std::int32_t DmCommNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value);

// The test-kit client's wait record for its own HTTP connection (handle 0).
struct HttpTestKitWait {
  std::atomic<std::int32_t> event{0};
  std::atomic<std::int32_t> value{0};
  std::atomic<std::int32_t> arrived{0};  // set after event and value
};
HttpTestKitWait& omTestKit_httpWait();

// Each VM start: no queues, no list, limits unread.
void omConnectionEvents_reset();

}  // namespace quor
