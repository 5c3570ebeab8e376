// Connection events and the open-connection list (see connection_events.h).
#include "vmhost/connection_events.h"

#include <atomic>
#include <initializer_list>

#include "vm/memory/heap_buffer.h"
#include "vm/native/event_queues.h"
#include "vm/native/system_properties.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/host_handles.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_options.h"
#include "vm/support/vm_printf.h"

namespace quor {

namespace {

// One slot for each record kind, 0 to 5. Code that indexes the two tables below checks the kind
// against this bound or passes a named constant.
constexpr std::int32_t kRecordKinds = 6;
// Records live in the VM heap.
const HostHandleKind kConnectionRecordKind{"connection", true};
constexpr const char* kInitializeError = "CONNECTION: initialize error.";
constexpr const char* kIllegalStatus = "CONNECTION: illegal status";

// Installed once by the networking subsystems; they outlive every run.
std::atomic<ConnectionCloser> closers[kRecordKinds];
// An empty slot makes readLimit fall back to defaultLimit.
std::atomic<ConnectionLimitQuery> limitQueries[kRecordKinds];

// The connection queues in creation order, by event kind.
constexpr std::int32_t kQueueOrder[] = {kConnectionEventHttp,   kConnectionEventSocket, kConnectionEventServerSocket,
                                        kConnectionEventUdp,    kConnectionEventSerial, kConnectionEventSecureSocket};
// Event kinds run from 1 to 6, so seven slots let the kind serve directly as the index.
constexpr std::int32_t kEventKinds = 7;  // indexed by event kind, 0 unused

// Plain words read by the posting threads: -1 until ConnectionEventThread made them.
VM_DATA std::int32_t queueIds[kEventKinds] = {-1, -1, -1, -1, -1, -1, -1};
// Kept out of queueIds because this queue has no event kind; it stays -1 until
// omUdpQuery_createQueue has made it.
VM_DATA std::int32_t udpQueryQueue = -1;

struct Limits {
  std::int32_t socket, serverSocket, secureSocket, udp, serial;
};
// Must be filled by omConnection_initialize before the queues are made, since queueCapacity
// multiplies by these values and an unread limit of 0 would give a capacity of 0.
VM_BSS Limits limits;
// Null outside the span from omConnection_initialize to the stop operation; tracking is refused
// then and untracking does nothing.
VM_BSS PtrList* openList;
VM_BSS OpsChainRecord closeOps;

// Placed in neither VM section, so restoring the sections leaves it alone. The code here raises
// arrived but does not lower it.
HttpTestKitWait testKitWait;

std::int32_t defaultLimit(std::int32_t kind) {
  switch (kind) {
    case kConnectionSocket: return 3;
    case kConnectionServerSocket: return 7;
    default: return 6;  // UDP and secure sockets: one porting answer
  }
}

// The slot is loaded once into a local, so the pointer tested is the pointer called even if
// another thread installs a query in between.
std::int32_t readLimit(std::int32_t kind) {
  ConnectionLimitQuery query = limitQueries[kind];
  return query ? query() : defaultLimit(kind);
}

// Non-empty comma-separated names, at least 1.
std::int32_t serialPortCount() {
  const char* ports = lookupSystemProperty("microedition.commports");
  std::int32_t count = 0;
  bool inName = false;
  // A missing property reads as an empty text. "COM1,,COM2" gives 2: the first letter of each name
  // counts, and the doubled comma only clears inName again.
  for (const char* p = ports ? ports : ""; *p; ++p) {
    if (*p == ',') {
      inName = false;
    } else if (!inName) {
      inName = true;
      ++count;
    }
  }
  // The floor of 1 keeps the serial queue's capacity above zero and is why omConnection_initialize
  // does not test this limit.
  return count > 0 ? count : 1;
}

// Checks the record before it touches the porting layer. A closed record is left alone, so closing
// twice calls the closer once.
void closeRecord(ConnectionRecord* record) {
  if (record->state == kConnectionClosed) return;
  if (record->state != kConnectionOpen || record->portingHandle == -1) vmFatalError(kIllegalStatus);
  // Guards the index into closers below.
  if (record->kind < 0 || record->kind >= kRecordKinds) vmFatalError(kIllegalStatus);
  // Marked closed before the closer runs, so a repeated close of this record returns at the first
  // test.
  record->state = kConnectionClosed;
  if (ConnectionCloser closer = closers[record->kind]) closer(record->portingHandle);
}

// Suspend and stop close every open connection; the records stay with their natives.
void closeAll() {
  if (!openList) return;
  // Starts again from the head each time instead of holding a node, because the node is removed
  // inside the loop.
  while (openList->first) {
    auto* record = static_cast<ConnectionRecord*>(openList->first->data);
    // Removal comes before the close, so the record is already off the list when its closer runs.
    ptrListRemove(openList, record);
    closeRecord(record);
  }
}

void closeAllAndDropList() {
  // The records must be closed while the list still exists; only then is its buffer freed and the
  // pointer cleared.
  closeAll();
  if (openList) freeHeapBuffer(openList);
  openList = nullptr;
}

// Suspend emptied the list, so an entry found here was tracked during the suspension, or the
// list's ends disagree.
void checkEmptyOnResume() {
  if (openList && (openList->first || openList->last)) vmFatalError(kIllegalStatus);
}

// Capacities are in ints. By the events × (size + 1) rule of the UDP query queue, 20 ints per
// socket hold four 4-int events, so 3 sockets give 60 ints and room for 12 events.
std::int32_t queueCapacity(std::int32_t kind) {
  switch (kind) {
    case kConnectionEventHttp: return 45;
    case kConnectionEventSocket: return 20 * limits.socket;
    case kConnectionEventServerSocket: return 12 * limits.serverSocket;
    case kConnectionEventUdp: return 35 * limits.udp;
    case kConnectionEventSerial: return 20 * limits.serial;
    default: return 20 * limits.secureSocket;
  }
}

// Sizes include the kind and handle words: a server socket accept takes 2 + 3 = 5 ints, a UDP
// receive 2 + 4 = 6, and the others 2 + 2 = 4.
std::int32_t queueMaxEvent(std::int32_t kind) {
  switch (kind) {
    case kConnectionEventServerSocket: return 5;
    case kConnectionEventUdp: return 6;
    default: return 4;
  }
}

std::int32_t postKind(std::int32_t kind, std::int32_t handle, std::initializer_list<std::int32_t> values) {
  return omConnectionEvents_post(kind, handle, values.begin(), static_cast<std::int32_t>(values.size()));
}

}  // namespace

// A kind out of range is ignored without a report; null empties the slot.
void omConnection_setCloser(std::int32_t kind, ConnectionCloser closer) {
  if (kind >= 0 && kind < kRecordKinds) closers[kind] = closer;
}

// Takes effect at the next omConnection_initialize, because limits are read there and not at each
// use.
void omConnection_setLimitQuery(std::int32_t kind, ConnectionLimitQuery query) {
  if (kind >= 0 && kind < kRecordKinds) limitQueries[kind] = query;
}

void omConnection_initialize() {
  limits.socket = readLimit(kConnectionSocket);
  limits.serverSocket = readLimit(kConnectionServerSocket);
  limits.udp = readLimit(kConnectionUdp);
  limits.secureSocket = readLimit(kConnectionSecureSocket);
  limits.serial = serialPortCount();
  if (limits.socket < 1 || limits.serverSocket < 1 || limits.udp < 1 || limits.secureSocket < 1)
    vmFatalError(kInitializeError);
  openList = static_cast<PtrList*>(allocHeapBuffer(sizeof(PtrList)));
  if (!openList) vmFatalError(kInitializeError);
  ptrListInit(openList);
  // In order: suspend closes what is open, resume checks that nothing is listed, and stop closes
  // and drops the list.
  closeOps = OpsChainRecord{nullptr, &closeAll, &checkEmptyOnResume, &closeAllAndDropList};
  if (!omOpsChain_add(&closeOps)) vmFatalError(kInitializeError);
}

std::int32_t omConnection_getSocketLimit() { return limits.socket; }
std::int32_t omConnection_getServerSocketLimit() { return limits.serverSocket; }
std::int32_t omConnection_getSecureSocketLimit() { return limits.secureSocket; }
std::int32_t omConnection_getUdpLimit() { return limits.udp; }
std::int32_t omConnection_getSerialLimit() { return limits.serial; }

ConnectionRecord* omConnection_newEntry(std::int32_t kind) {
  auto* record = static_cast<ConnectionRecord*>(allocHeapBuffer(sizeof(ConnectionRecord)));
  // With state new and handle -1 the record is not ready to be closed: the native must set both
  // before closeAll can meet it in the list.
  if (record) *record = ConnectionRecord{kConnectionNew, kind, -1};
  return record;
}

void omConnection_freeEntry(ConnectionRecord* record) {
  if (!record) return;
  // The handle goes first, so that no connection int still names the buffer once it is freed. The
  // list is not touched here: a tracked record must be untracked before this call, or closeAll
  // would read freed memory.
  hostHandleRelease(kConnectionRecordKind, record);
  freeHeapBuffer(record);
}

std::int32_t omConnection_handleOf(const ConnectionRecord* record) {
  return hostHandleFor(kConnectionRecordKind, record);
}

ConnectionRecord* omConnection_recordOf(std::int32_t connection) {
  return hostHandleAs<ConnectionRecord>(kConnectionRecordKind, connection);
}

std::int32_t omConnection_track(ConnectionRecord* record) {
  if (!openList || !record) return -1;
  return ptrListAppend(openList, record) == 0 ? 0 : -1;
}

void omConnection_untrack(ConnectionRecord* record) {
  if (openList && record) ptrListRemove(openList, record);
}

std::int32_t omConnection_trackedCount() {
  std::int32_t count = 0;
  for (PtrListNode* n = openList ? openList->first : nullptr; n; n = n->next) ++count;
  return count;
}

std::int32_t omConnectionEvents_createQueues() {
  omEventQueue* queues[6];
  for (std::int32_t i = 0; i < 6; ++i)
    queues[i] = omEventQueue_create(queueCapacity(kQueueOrder[i]), queueMaxEvent(kQueueOrder[i]), false);
  // One group with one priority lets the reader take events of different kinds in the order they
  // were posted.
  omEventGroup* group = omEventGroup_create(queues, 6, 0);
  std::int32_t handle = omEventThread_registerGroups(&group, 1, kEventClassSecond);
  // The ids are published last, so posting threads are refused until the group has its reader.
  for (std::int32_t i = 0; i < 6; ++i) queueIds[kQueueOrder[i]] = omEventQueue_register(queues[i]);
  return handle;
}

std::int32_t omConnectionEvents_post(std::int32_t kind, std::int32_t handle, const std::int32_t* values,
                                     std::int32_t count) {
  if (kind < 1 || kind >= kEventKinds) {
    consolePrintf("----- connection event: unkown queue.\n");
    return 0;
  }
  std::int32_t id = queueIds[kind];
  if (id == -1) {
    consolePrintf("----- connection event: no init queue.\n");
    return 0;
  }
  std::int32_t event[kConnectionEventMaxSize] = {kind, handle};
  // Four values at most fit behind the kind and handle; the test must stay ahead of the copy loop.
  if (count < 0 || count > kConnectionEventMaxSize - 2) return 0;
  for (std::int32_t i = 0; i < count; ++i) event[2 + i] = values[i];
  return omEventQueue_post(id, event, count + 2);
}

std::int32_t DmHttpNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value) {
  if (handle != 0) return postKind(kConnectionEventHttp, handle, {event, value});
  testKitWait.event = event;
  testKitWait.value = value;
  // Set last: a client that sees arrived as 1 then reads the event and value stored before it.
  testKitWait.arrived = 1;
  RkWakeupEventSet();  // the client polls in the VM's wake-up wait
  return 1;
}

std::int32_t DmSocketNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value) {
  if (event < 1 || event > 5) return 0;
  // Event 1 is posted as code 0 and event 5 as code 4.
  std::int32_t posted = postKind(kConnectionEventSocket, handle, {event - 1, value});
  if (!posted) consolePrintf("SOCKET: event notification failure\n");
  return posted;
}

std::int32_t DmServerSocketNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value) {
  std::int32_t code;
  if (event == 1001) {
    code = 0;
  } else if (event == 1002) {
    code = 1;
  } else {
    return 0;
  }
  // The trailing 0 fills the word where an accept carries its new handle, so both events have five
  // ints.
  std::int32_t posted = postKind(kConnectionEventServerSocket, handle, {code, value, 0});
  if (!posted) consolePrintf("SERVER SOCKET: event notification failure\n");
  return posted;
}

std::int32_t DmServerSocketNotifyAccept(std::int32_t handle, std::int32_t value, std::int32_t acceptedHandle) {
  // Code 2 marks an accept; DmServerSocketNotifyEvent uses 0 and 1.
  std::int32_t posted = postKind(kConnectionEventServerSocket, handle, {2, value, acceptedHandle});
  if (!posted) consolePrintf("SERVER SOCKET: acception event notification failure\n");
  return posted;
}

std::int32_t DmSecureSocketNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value) {
  return postKind(kConnectionEventSecureSocket, handle, {event, value});
}

std::int32_t DmNotifyUdpEvent(std::int32_t handle, std::int32_t type, std::int32_t value) {
  // Code 2 is left out because DmNotifyUdpReceive posts it. The range test below protects this
  // index.
  static constexpr std::int32_t kCodes[] = {0, 1, 3};
  if (type < 0 || type > 2) {
    consolePrintf("[DmNotifyUdpEvent] Invalid event type:%d\n", type);
    return 0;
  }
  return postKind(kConnectionEventUdp, handle, {kCodes[type], value});
}

std::int32_t DmNotifyUdpReceive(std::int32_t handle, std::int32_t byteCount, std::int32_t addressLength,
                                std::int32_t port) {
  return postKind(kConnectionEventUdp, handle, {2, byteCount, addressLength, port});
}

std::int32_t omUdpQuery_createQueue(std::int32_t events, std::int32_t size) {
  // Ten events of size 1 ask for 10 × 2 = 20 ints.
  omEventQueue* queue = omEventQueue_create(events * (size + 1), size, false);
  std::int32_t handle = omEventThread_registerQueue(queue, kEventClassSecond);
  udpQueryQueue = omEventQueue_register(queue);
  return handle;
}

std::int32_t DmNotifyUdpQueryEvent(std::int32_t value) {
  if (udpQueryQueue == -1) {
    consolePrintf("UDP query event queue is not initialized.\n");
    return 0;
  }
  // This event carries neither kind nor handle, so it bypasses omConnectionEvents_post.
  const std::int32_t event[1] = {value};
  return omEventQueue_post(udpQueryQueue, event, 1);
}

std::int32_t DmCommNotifyEvent(std::int32_t handle, std::int32_t event, std::int32_t value) {
  std::int32_t posted = postKind(kConnectionEventSerial, handle, {event, value});
  if (!posted) consolePrintf("[DmCommNotifyEvent(%d,%d,%d)]: event notification failure.\n", handle, event, value);
  return posted;
}

HttpTestKitWait& omTestKit_httpWait() { return testKitWait; }

// Has to run before omConnection_initialize, whose limits and list it would otherwise wipe. The
// list pointer is dropped without freeing; closeAllAndDropList is the path that frees it.
void omConnectionEvents_reset() {
  for (std::int32_t& id : queueIds) id = -1;
  udpQueryQueue = -1;
  limits = Limits{};
  openList = nullptr;
  closeOps = OpsChainRecord{};
}

}  // namespace quor
