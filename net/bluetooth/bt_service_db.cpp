/*
 * Queues link manager and service database calls for the dispatcher threads. The public functions
 * pack their arguments into a request record, and linkWorker or recordWorker picks the simulator
 * method by the record's event code, so code and request layout must match. A worker frees its
 * record only once the simulator has answered: should the call throw, BtRunJob still needs the
 * record to post status -1. BtCreateRecord alone asks on the calling thread, and createRecord
 * wraps it as a job.
 */
#include "net/bluetooth/bt_service_db.h"

#include <cstdlib>
#include <cstring>

#include "net/bluetooth/bt_data_socket.h"
#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/bt_sim_link.h"

namespace {

struct LinkRequest {
  JabwtEvent head;
  std::uint8_t address[6];
  std::int32_t value;  // encryption on, or the state query
};

// The handle follows the head directly, as in RegisteredRecord: when a registration throws,
// BtRunJob posts four words of this request, the fourth being the 0 that BtRegisterRecord passed.
struct RecordRequest {
  JabwtEvent head;
  std::int32_t handle;
  std::int32_t length;
  std::uint8_t bytes[1];  // `length` bytes
};

// Registering posts the handle as a fourth word.
struct RegisteredRecord {
  // The code 0x40010 has 4 in its high 16 bits, so a post copies these three words and the handle.
  JabwtEvent head;
  std::int32_t handle;
};

std::int32_t askInt(const char* method, const XmlRpcVariant& params) {
  XmlRpcVariant answer;
  BtSimCall(method, params, answer);
  return answer.asInt();
}

std::int32_t linkWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<LinkRequest*>(event);
  XmlRpcVariant params;
  params[0] = BtAddressText(request->address);
  const char* method = "dovra/LinkManager.authenticate";
  if (event->eventCode == kBtEventEncryptionSet) {
    params[1] = request->value != 0;
    method = "dovra/LinkManager.encrypt";
  } else if (event->eventCode == kBtEventLinkState) {
    params[1] = request->value;
    method = "dovra/LinkManager.checkStatus";
  }
  std::int32_t answer = askInt(method, params);
  // Only the link state is clamped: a negative answer reads as 0, while authenticate and encrypt
  // pass theirs on.
  if (event->eventCode == kBtEventLinkState && answer < 0) answer = 0;
  // A code with 3 in its high 16 bits posts just the head, so a copy on the stack is enough and
  // the request can be freed first.
  JabwtEvent copy = *event;
  copy.status = answer;
  std::free(event);
  BtPostEvent(&copy);
  return 0;
}

std::int32_t recordWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<RecordRequest*>(event);
  XmlRpcVariant params;
  if (event->eventCode == kBtEventRecordRegistered) {
    params[0] = XmlRpcVariant(request->bytes, static_cast<std::size_t>(request->length));
    RegisteredRecord posted{*event, askInt("dovra/ServiceDatabase.registerRecord", params)};
    posted.head.status = 0;
    std::free(event);
    BtPostEvent(&posted.head);
    return 0;
  }
  params[0] = request->handle;
  const char* method = "dovra/ServiceDatabase.unregisterRecord";
  if (event->eventCode == kBtEventRecordUpdated) {
    params[1] = XmlRpcVariant(request->bytes, static_cast<std::size_t>(request->length));
    method = "dovra/ServiceDatabase.updateRecord";
  }
  JabwtEvent copy = *event;
  copy.status = askInt(method, params);
  std::free(event);
  BtPostEvent(&copy);
  return 0;
}

std::int32_t submitLink(std::int32_t callerId, std::int32_t code, const std::uint8_t* address, std::int32_t value) {
  auto* request = reinterpret_cast<LinkRequest*>(BtNewEvent(callerId, sizeof(LinkRequest), code));
  if (!request) return -1;
  std::memcpy(request->address, address, 6);
  request->value = value;
  return BtSubmitRequest(&linkWorker, &request->head);
}

std::int32_t submitRecord(std::int32_t callerId, std::int32_t code, std::int32_t handle, const std::uint8_t* bytes,
                          std::int32_t length) {
  // Checked before the cast to size_t, where -1 would turn into a huge size.
  if (length < 0) return -1;
  // The bytes start at offset 20, after five 32-bit words, so a 10-byte record asks for 20 + 10 +
  // 1 = 31.
  auto* request = reinterpret_cast<RecordRequest*>(
      BtNewEvent(callerId, offsetof(RecordRequest, bytes) + static_cast<std::size_t>(length) + 1, code));
  if (!request) return -1;
  request->handle = handle;
  request->length = length;
  // Removal passes a null pointer with length 0, which must not reach memcpy.
  if (length > 0) std::memcpy(request->bytes, bytes, static_cast<std::size_t>(length));
  return BtSubmitRequest(&recordWorker, &request->head);
}

}  // namespace

std::int32_t BtAuthenticate(std::int32_t callerId, const std::uint8_t* address) {
  return submitLink(callerId, kBtEventAuthenticated, address, 0);
}

std::int32_t BtSetEncryption(std::int32_t callerId, const std::uint8_t* address, std::int32_t on) {
  return submitLink(callerId, kBtEventEncryptionSet, address, on);
}

std::int32_t BtGetLinkState(std::int32_t callerId, const std::uint8_t* address, std::int32_t query) {
  return submitLink(callerId, kBtEventLinkState, address, query);
}

std::int32_t BtRegisterRecord(std::int32_t callerId, const std::uint8_t* record, std::int32_t length) {
  return submitRecord(callerId, kBtEventRecordRegistered, 0, record, length);
}

std::int32_t BtUpdateRecord(std::int32_t callerId, std::int32_t handle, const std::uint8_t* record,
                            std::int32_t length) {
  return submitRecord(callerId, kBtEventRecordUpdated, handle, record, length);
}

std::int32_t BtRemoveRecord(std::int32_t callerId, std::int32_t handle) {
  return submitRecord(callerId, kBtEventRecordRemoved, handle, nullptr, 0);
}

std::int32_t BtCreateRecord() {
  // A fault, an answer that is no int or no answer at all: a failed call.
  try {
    XmlRpcVariant answer;
    BtSimCall("dovra/ServiceDatabase.createRecord", XmlRpcVariant(), answer);
    return answer.kind() == kXmlRpcInt ? answer.asInt() : 0;
  } catch (const XmlRpcException&) {
    return 0;
  }
}

namespace {

// A fault has already become handle 0 in BtCreateRecord, so it completes with status 0, not -1.
std::int32_t createRecord(JabwtEvent* record) {
  record->status = BtCreateRecord();
  BtPostEvent(record);
  std::free(record);
  return 0;
}

}  // namespace

std::int32_t BtRequestCreateRecord(std::int32_t callerId) {
  JabwtEvent* record = BtNewEvent(callerId, sizeof(JabwtEvent), kBtEventRecordCreated);
  return record ? BtSubmitRequest(&createRecord, record) : -1;
}
