/*
 * Puts questions to the simulator's device manager without holding up the caller. Each request
 * function allocates one event record, with its arguments behind the event head, and submits it
 * with a worker. The worker finds the answer, writes it into the record's status, and posts and
 * frees that same record. Bulk results go straight into the caller's buffer, which the record
 * merely points to. The security mode and authorize questions also have direct forms that run on
 * the calling thread, and their workers use these.
 */
#include "net/bluetooth/bt_device_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/bt_local_device.h"
#include "net/bluetooth/bt_sim_link.h"

namespace {

// The head must stay the first member: workers get a JabwtEvent pointer and cast it back to the
// whole request. The record is released with std::free, so its fields must not need a destructor.
struct KeyRequest {
  JabwtEvent head;
  BtConnectionKey key;
};

struct NameRequest {
  JabwtEvent head;
  std::uint8_t address[6];
  std::uint8_t alwaysAsk;
  std::int32_t size;
  std::uint8_t* buffer;
};

struct BufferRequest {
  JabwtEvent head;
  // Counts six-byte address slots, not bytes.
  std::int32_t count;
  std::uint8_t* buffer;
};

void requireLink() {
  if (!BtSimGetLink()) throw std::runtime_error("LocalDevice not initialised");
}

// The record is gone after this call, so status must be set before it and BtPostEvent must not
// keep the pointer.
void postAndFree(JabwtEvent* record) {
  BtPostEvent(record);
  std::free(record);
}

XmlRpcVariant askDeviceManager(const char* method, const XmlRpcVariant& params = XmlRpcVariant()) {
  requireLink();
  XmlRpcVariant answer;
  BtSimCall(std::string("dovra/DeviceManager.") + method, params, answer);
  return answer;
}

std::int32_t preknownCount(JabwtEvent* record) {
  record->status = askDeviceManager("getPreknownDeviceCount").asInt();
  postAndFree(record);
  return 0;
}

std::int32_t preknownDevices(JabwtEvent* event) {
  auto* request = reinterpret_cast<BufferRequest*>(event);
  XmlRpcVariant answer = askDeviceManager("getPreknownDevices");
  // Stops at the smaller of the slots and the answer: with 4 slots and 2 addresses, bytes 0 to 11
  // are filled and 12 to 23 stay as they were. An entry that is not a string leaves its slot
  // unwritten, and an answer that is not an array leaves all of them so; status is 0 even then.
  for (std::int32_t i = 0; answer.kind() == kXmlRpcArray && i < request->count &&
                           static_cast<std::size_t>(i) < answer.size();
       ++i) {
    XmlRpcVariant text = answer.at(static_cast<std::size_t>(i));
    if (text.kind() == kXmlRpcString) BtAddressFromText(text.asString(), request->buffer + 6 * i);
  }
  event->status = 0;
  postAndFree(event);
  return 0;
}

std::int32_t remoteName(JabwtEvent* event) {
  auto* request = reinterpret_cast<NameRequest*>(event);
  XmlRpcVariant params;
  params[0] = BtAddressText(request->address);
  params[1] = request->alwaysAsk != 0;
  try {
    XmlRpcVariant answer = askDeviceManager("getRemoteFriendlyName", params);
    const std::string& name = answer.asString();
    std::int32_t room = std::max(request->size, 0);
    std::size_t copied = std::min(name.size(), static_cast<std::size_t>(room));
    std::memcpy(request->buffer, name.data(), copied);
    std::memset(request->buffer + copied, 0, static_cast<std::size_t>(room) - copied);
    // Status is the full length of the name, not the bytes copied. A 10-byte name in an 8-byte
    // buffer gives status 10 and no terminating zero; a 3-byte name gives 3, with five zero bytes
    // behind it.
    event->status = static_cast<std::int32_t>(name.size());
  } catch (const XmlRpcException& e) {
    // A fault with code -1 is passed on as -1; other codes are reported as an unreachable device.
    event->status = e.getCode() == -1 ? -1 : kBtWrnUnreachableDevice;
  }
  postAndFree(event);
  return 0;
}

std::int32_t authorize(JabwtEvent* event) {
  event->status = BtAuthorizeNow(&reinterpret_cast<KeyRequest*>(event)->key);
  postAndFree(event);
  return 0;
}

std::int32_t isAuthorized(JabwtEvent* event) {
  event->status = BtConnectionIsAuthorized(reinterpret_cast<KeyRequest*>(event)->key);
  postAndFree(event);
  return 0;
}

std::int32_t isTrusted(JabwtEvent* event) {
  XmlRpcVariant params;
  params[0] = BtAddressText(reinterpret_cast<KeyRequest*>(event)->key.address);
  event->status = askDeviceManager("isTrusted", params).asBool() ? 1 : 0;
  postAndFree(event);
  return 0;
}

std::int32_t securityMode(JabwtEvent* record) {
  record->status = BtGetSecurityMode();
  postAndFree(record);
  return 0;
}

// Shared by the three key questions. The key is copied into the record, so the caller's may go as
// soon as this returns.
std::int32_t submitKey(std::int32_t callerId, std::int32_t code, const BtConnectionKey& key, BtWorker worker) {
  auto* request = reinterpret_cast<KeyRequest*>(BtNewEvent(callerId, sizeof(KeyRequest), code));
  if (!request) return -1;
  request->key = key;
  return BtSubmitRequest(worker, &request->head);
}

}  // namespace

std::int32_t BtGetSecurityMode() {
  try {
    return askDeviceManager("getSecurityMode").asInt();
  } catch (...) {
    // Catches everything, a missing link included, so the security mode worker gets a status to
    // post in each case.
    return -1;
  }
}

std::int32_t BtRequestSecurityMode(std::int32_t callerId) {
  JabwtEvent* record = BtNewEvent(callerId, sizeof(JabwtEvent), kBtEventGotSecurityMode);
  return record ? BtSubmitRequest(&securityMode, record) : -1;
}

std::int32_t BtAuthorizeNow(const BtConnectionKey* key) {
  if (!key) return 0;
  XmlRpcVariant params;
  params[0] = BtAddressText(key->address);
  params[1] = key->kind;
  params[2] = key->psmOrChannel;
  bool yes = askDeviceManager("authorize", params).asBool();
  // A no does not clear an authorized bit that was set earlier.
  if (yes) BtConnectionSetAuthorized(*key);
  return yes ? 1 : 0;
}

std::int32_t BtGetPreknownDeviceCount(std::int32_t callerId) {
  JabwtEvent* record = BtNewEvent(callerId, sizeof(JabwtEvent), kBtEventPreknownCount);
  return record ? BtSubmitRequest(&preknownCount, record) : -1;
}

std::int32_t BtGetPreknownDevices(std::int32_t callerId, std::uint8_t* buffer, std::int32_t count) {
  auto* request = reinterpret_cast<BufferRequest*>(BtNewEvent(callerId, sizeof(BufferRequest), kBtEventPreknownDevices));
  if (!request) return -1;
  request->buffer = buffer;
  request->count = count;
  return BtSubmitRequest(&preknownDevices, &request->head);
}

std::int32_t BtGetRemoteFriendlyName(std::int32_t callerId, const std::uint8_t* address, bool alwaysAsk,
                                     std::uint8_t* buffer, std::int32_t size) {
  auto* request = reinterpret_cast<NameRequest*>(BtNewEvent(callerId, sizeof(NameRequest), kBtEventGotRemoteName));
  if (!request) return -1;
  // The address is copied because callers may pass a local; the name buffer is kept as a pointer.
  std::memcpy(request->address, address, 6);
  request->alwaysAsk = alwaysAsk ? 1 : 0;
  request->buffer = buffer;
  request->size = size;
  return BtSubmitRequest(&remoteName, &request->head);
}

std::int32_t BtAuthorize(std::int32_t callerId, const BtConnectionKey& key) {
  return submitKey(callerId, kBtEventAuthorized, key, &authorize);
}

std::int32_t BtIsAuthorized(std::int32_t callerId, const BtConnectionKey& key) {
  return submitKey(callerId, kBtEventGotAuthorized, key, &isAuthorized);
}

std::int32_t BtIsTrusted(std::int32_t callerId, const std::uint8_t* address) {
  // Only the address matters to this question; kind and channel stay zero.
  BtConnectionKey key{};
  std::memcpy(key.address, address, 6);
  return submitKey(callerId, kBtEventGotTrusted, key, &isTrusted);
}
