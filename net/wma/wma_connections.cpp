// The messaging connection layer: ten connection slots with their queues of received
// messages, the RkWma porting functions, the dispatcher the protocols report to, and
// the push entries that collect messages for registered URLs before an application runs.
#include <cstdlib>
#include <deque>
#include <list>
#include <memory>
#include <mutex>

#include "net/wma/wma_internal.h"
#include "vm/platform/RkPorting.h"

namespace {

using MessageQueue = std::deque<std::unique_ptr<RkWmaMessage>>;

// RkWmaOpen sets inUse before it knows the protocol, so a slot in use can still have a null
// protocol and protocolHandle -1; users of the slot check for that.
struct ConnectionSlot {
  bool inUse = false;
  MessageQueue queue;
  std::int32_t protocolHandle = -1;
  const WmaProtocolOps* protocol = nullptr;
};

// The connection text is the key. It must equal, byte for byte, the URL given to RkWmaOpen and the
// push address a protocol reports.
struct PushEntry {
  std::string connection;
  std::string filter;
  MessageQueue queue;
};

// One lock for the slots, the push list and every queue: the receive thread appends,
// the VM thread opens, closes and takes, the push registry polls.
std::mutex layerMutex;
ConnectionSlot slots[kWmaConnections];
std::list<PushEntry> pushEntries;  // newest first
WmaVmCallback vmCallback = nullptr;

const WmaProtocolOps* protocolFor(const std::string& scheme) {
  // The whole scheme must match: "smsx" names no protocol.
  for (const WmaProtocolOps* ops : {&WmaSmsProtocol(), &WmaCbsProtocol()}) {
    if (scheme == ops->scheme) return ops;
  }
  return nullptr;
}

// Must be called with layerMutex released: the mutex is not recursive, so a callback that called
// RkWmaReceive while this thread held the lock would deadlock.
void post(std::int32_t handle, std::int32_t event, std::int32_t value) {
  if (vmCallback) vmCallback(handle, event, value);
}

// Appends under the lock; false when the queue is at its limit (the message is dropped).
bool enqueue(MessageQueue& queue, RkWmaMessage* message) {
  if (queue.size() >= kWmaQueueLimit) {
    nxc_printf("[WMA] message queue full: a received message was dropped.\n");
    // The queue owns a message only once it accepts it, so a refused one is freed here. Either way
    // the caller must not use the pointer again.
    delete message;
    return false;
  }
  queue.emplace_back(message);
  return true;
}

// Takes over message on every path: it is queued or deleted. A received message goes to the slot
// when connection is 0 to kWmaConnections - 1, otherwise to the push entry whose text equals
// pushAddress. A slot number that is not in use does not fall back to the push list.
void dispatcher(std::int32_t connection, std::int32_t event, std::int32_t value, RkWmaMessage* message,
                const std::string& pushAddress) {
  if (event != kWmaEventReceived) {
    delete message;
    post(connection, event, value);
    return;
  }
  if (!message) return;
  // Becomes true only when a slot's queue accepted the message. One stored for a push entry raises
  // no event until RkWmaOpen moves it to a slot.
  bool posted = false;
  {
    std::lock_guard<std::mutex> guard(layerMutex);
    if (connection >= 0 && connection < kWmaConnections) {
      if (slots[connection].inUse) {
        posted = enqueue(slots[connection].queue, message);
      } else {
        delete message;
      }
    } else {
      PushEntry* entry = nullptr;
      for (PushEntry& e : pushEntries) {
        if (e.connection == pushAddress) {
          entry = &e;
          break;
        }
      }
      if (entry) {
        enqueue(entry->queue, message);
      } else {
        delete message;  // neither a connection nor a push registration wants it
      }
    }
  }
  if (posted) post(connection, kWmaEventReceived, 0);
}

// The caller must hold layerMutex, and the pointer is good only while it is held, since RkWmaClose
// may reset the slot.
ConnectionSlot* slotOf(std::int32_t handle) {
  if (handle < 0 || handle >= kWmaConnections || !slots[handle].inUse) return nullptr;
  return &slots[handle];
}

// The port text of a URL as a number: -1 when absent, not decimal or above 65535.
std::int32_t portOf(const WmaUrlParts& url) {
  if (!url.hasPort || url.portText.empty()) return -1;
  std::int32_t value = 0;
  for (char c : url.portText) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value at 65535 or less before the next multiplication, so it
    // cannot overflow: "65536" passes as 6553, then becomes 65536 and gives -1.
    if (value > 65535) return -1;
  }
  return value;
}

// Needs layerMutex held. The first match is the newest registration, because new entries go in at
// the front.
PushEntry* pushEntryFor(const std::string& connection) {
  for (PushEntry& entry : pushEntries) {
    if (entry.connection == connection) return &entry;
  }
  return nullptr;
}

}  // namespace

std::int32_t WmaInitialize(WmaVmCallback callback) {
  std::lock_guard<std::mutex> guard(layerMutex);
  for (ConnectionSlot& slot : slots) slot = ConnectionSlot{};
  pushEntries.clear();
  vmCallback = callback;
  WmaSetProtocolListener(dispatcher);
  return 0;
}

void WmaFinalize() {
  WmaSetProtocolListener(nullptr);
  std::lock_guard<std::mutex> guard(layerMutex);
  for (ConnectionSlot& slot : slots) slot = ConnectionSlot{};
  pushEntries.clear();
  vmCallback = nullptr;
}

std::int32_t RkWmaOpen(const char* url, std::int32_t length, std::int32_t* handle) {
  *handle = -1;
  std::string text(url ? url : "", url && length > 0 ? static_cast<std::size_t>(length) : 0);
  std::int32_t index = -1;
  {
    std::lock_guard<std::mutex> guard(layerMutex);
    for (std::int32_t i = 0; i < kWmaConnections; ++i) {
      if (!slots[i].inUse) {
        index = i;
        // The slot is reserved before the protocol is opened, because open is given the slot
        // number and messages reported for it must find it in use. Each failure after this point
        // must call release, or the slot would stay taken.
        slots[i].inUse = true;
        break;
      }
    }
  }
  if (index < 0) return RK_WMA_ERROR_CONNECTION_CANT_CREATE;
  auto release = [index] {
    std::lock_guard<std::mutex> guard(layerMutex);
    slots[index] = ConnectionSlot{};
  };
  if (text.find(':') == std::string::npos) {
    release();
    return RK_WMA_ERROR_PROTOCOL_DOESNOT_EXIST;
  }
  WmaUrlParts url_ = WmaParseUrl(text);
  const WmaProtocolOps* protocol = protocolFor(url_.scheme);
  if (!protocol) {
    release();
    return RK_WMA_ERROR_PROTOCOL_DOESNOT_EXIST;
  }
  // Called without the lock, as a report made by the protocol during open would enter dispatcher
  // and wait for it. An empty host asks for a server connection; a negative result is passed on as
  // the error code.
  std::int32_t protocolHandle = protocol->open(index, url_.host, portOf(url_), url_.host.empty());
  if (protocolHandle < 0) {
    release();
    return protocolHandle;
  }
  std::size_t moved = 0;
  {
    std::lock_guard<std::mutex> guard(layerMutex);
    slots[index].protocol = protocol;
    slots[index].protocolHandle = protocolHandle;
    if (PushEntry* entry = pushEntryFor(text)) {
      moved = entry->queue.size();
      for (auto& message : entry->queue) slots[index].queue.push_back(std::move(message));
      entry->queue.clear();
    }
  }
  // Sends one event for each moved message after the lock is released: three waiting messages give
  // three kWmaEventReceived events.
  for (std::size_t i = 0; i < moved; ++i) post(index, kWmaEventReceived, 0);
  *handle = index;
  return RK_WMA_OK;
}

std::int32_t RkWmaClose(std::int32_t handle) {
  const WmaProtocolOps* protocol;
  std::int32_t protocolHandle;
  {
    std::lock_guard<std::mutex> guard(layerMutex);
    ConnectionSlot* slot = slotOf(handle);
    if (!slot) return RK_WMA_ERROR_IO_ERROR;
    protocol = slot->protocol;
    protocolHandle = slot->protocolHandle;
  }
  // The slot stays in use while the protocol closes, so RkWmaOpen cannot hand out its number
  // before that call returns. The reset afterwards also frees unread messages.
  if (protocol) protocol->close(protocolHandle);
  std::lock_guard<std::mutex> guard(layerMutex);
  slots[handle] = ConnectionSlot{};
  return RK_WMA_OK;
}

std::int32_t RkWmaNumberOfSegments(std::int32_t handle, const RkWmaMessage& message) {
  std::lock_guard<std::mutex> guard(layerMutex);
  ConnectionSlot* slot = slotOf(handle);
  if (!slot) return RK_WMA_ERROR_IO_ERROR;
  // Runs with layerMutex held, so a protocol's segments function must not call back into this
  // layer.
  return slot->protocol ? slot->protocol->segments(slot->protocolHandle, message) : 0;
}

std::int32_t RkWmaNumberOfSegmentsByUrl(const char* url, std::int32_t length, const RkWmaMessage& message) {
  std::string text(url ? url : "", url && length > 0 ? static_cast<std::size_t>(length) : 0);
  if (text.find(':') == std::string::npos) return RK_WMA_ERROR_PROTOCOL_DOESNOT_EXIST;
  WmaUrlParts parts = WmaParseUrl(text);
  const WmaProtocolOps* protocol = protocolFor(parts.scheme);
  return protocol ? protocol->segmentsByUrl(parts.host, portOf(parts), parts.host.empty(), message) : 0;
}

std::int32_t RkWmaSend(std::int32_t handle, const RkWmaMessage& message) {
  const WmaProtocolOps* protocol;
  std::int32_t protocolHandle;
  {
    std::lock_guard<std::mutex> guard(layerMutex);
    ConnectionSlot* slot = slotOf(handle);
    if (!slot || !slot->protocol) return RK_WMA_ERROR_IO_ERROR;
    protocol = slot->protocol;
    protocolHandle = slot->protocolHandle;
  }
  // The lock is already released, so a slow send does not keep the receive thread from queueing
  // messages.
  return protocol->send(protocolHandle, message);
}

std::int32_t RkWmaGetMessageInfo(std::int32_t handle, RkWmaMessageInfo* info) {
  std::lock_guard<std::mutex> guard(layerMutex);
  ConnectionSlot* slot = slotOf(handle);
  if (!slot) return RK_WMA_ERROR_IO_ERROR;
  if (slot->queue.empty()) return RK_WMA_ERROR_NO_DATA_RECEIVED;
  // Looks at the oldest message and leaves it queued, so a caller can learn the sizes before
  // RkWmaReceive removes it. Only the length that belongs to the type is filled; the other is 0.
  const RkWmaMessage& m = *slot->queue.front();
  bool text = m.type == kWmaMessageText;
  *info = {m.type, static_cast<std::int32_t>(m.address.size()), text ? static_cast<std::int32_t>(m.text.size()) : 0,
           text ? 0 : static_cast<std::int32_t>(m.binary.size())};
  return RK_WMA_OK;
}

std::int32_t RkWmaReceive(std::int32_t handle, RkWmaMessage* message) {
  std::lock_guard<std::mutex> guard(layerMutex);
  ConnectionSlot* slot = slotOf(handle);
  if (!slot) return RK_WMA_ERROR_IO_ERROR;
  if (slot->queue.empty()) return RK_WMA_ERROR_NO_DATA_RECEIVED;
  *message = std::move(*slot->queue.front());
  slot->queue.pop_front();
  return RK_WMA_OK;
}

std::int32_t WmaPushStartListening(const char* connection, std::int32_t length, const char* filter,
                                   std::int32_t filterLength) {
  if (!connection || length < 1) return -1;
  if (!filter || filterLength < 1) return -2;
  std::string text(connection, static_cast<std::size_t>(length));
  std::string filterText(filter, static_cast<std::size_t>(filterLength));
  WmaUrlParts parts = WmaParseUrl(text);
  const WmaProtocolOps* protocol = protocolFor(parts.scheme);
  if (!protocol) return -3;
  // Push connections have no host and a port of 1 to 5 digits up to 65535.
  std::int32_t port = portOf(parts);
  // The last test makes the port the end of the text: portText must be as long as whatever follows
  // the last colon, which is four characters for a text ending in ":5000".
  if (!parts.host.empty() || port < 0 || port > 65535 || parts.portText.size() != text.size() - text.rfind(':') - 1) {
    return -1;
  }
  if (!protocol->acceptsFilter(filterText)) return -2;
  std::lock_guard<std::mutex> guard(layerMutex);
  // A second registration of the same text hides the earlier one until WmaPushStopListening erases
  // the newer.
  pushEntries.push_front(PushEntry{text, filterText, {}});
  return 0;
}

std::int32_t WmaPushStopListening(const char* connection, std::int32_t length) {
  std::string text(connection ? connection : "", connection && length > 0 ? static_cast<std::size_t>(length) : 0);
  std::lock_guard<std::mutex> guard(layerMutex);
  for (auto it = pushEntries.begin(); it != pushEntries.end(); ++it) {
    if (it->connection == text) {
      pushEntries.erase(it);
      return 0;
    }
  }
  return -1;
}

bool WmaPushHasPendingData(const char* connection, std::int32_t length) {
  std::string text(connection ? connection : "", connection && length > 0 ? static_cast<std::size_t>(length) : 0);
  std::lock_guard<std::mutex> guard(layerMutex);
  PushEntry* entry = pushEntryFor(text);
  return entry && !entry->queue.empty();
}

std::int32_t WmaPushDiscardPendingData(const char* connection, std::int32_t length) {
  std::string text(connection ? connection : "", connection && length > 0 ? static_cast<std::size_t>(length) : 0);
  std::lock_guard<std::mutex> guard(layerMutex);
  PushEntry* entry = pushEntryFor(text);
  if (!entry || entry->queue.empty()) return 1;
  // Drops only the oldest waiting message, so emptying the queue takes one call for each message,
  // until the answer is 1.
  entry->queue.pop_front();
  return 0;
}
