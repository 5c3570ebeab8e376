/*
 * Runs inquiries, service searches and attribute reads against a Bluetooth simulator and reports
 * results as posted events. Each public call packs its arguments into one malloc'd record whose
 * head is the event, and a dispatcher thread later runs the matching worker on it. The inquiry and
 * search workers put a listener in a global slot, then poll the simulator and feed each answer to
 * the listener, which posts device, record and completion events. Attribute reads need no
 * listener: one call, one event. Record bytes stay in a table under a handle until they are taken
 * or the post is refused. Cancels reach a listener through its global or, while the request is
 * still queued, through a pending flag.
 */
#include "net/bluetooth/bt_discovery.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "net/bluetooth/bt_connection.h"
#include "net/bluetooth/bt_data_socket.h"
#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/bt_local_device.h"
#include "net/bluetooth/bt_records.h"
#include "net/bluetooth/bt_sim_link.h"

namespace {

// Between polls that found no event: each poll is a new connection, and polling
// without pause would run the local ports out.
constexpr auto kIdlePollPause = std::chrono::milliseconds(20);
// Polls left unanswered in a row before the inquiry or search ends as failed, and the
// pause after the first (doubled after each).
constexpr std::int32_t kUnansweredPolls = 3;
// With three retries the pauses are 250, 500 and 1000 ms; a fourth unanswered poll in a row ends
// the wait as failed.
constexpr auto kUnansweredPause = std::chrono::milliseconds(250);

// The head must stay the first member of each request struct: the dispatcher carries only a
// JabwtEvent pointer, and the worker casts it back to the full request.
struct InquiryRequest {
  JabwtEvent head;
  std::int32_t accessCode;
};

struct SearchRequest {
  JabwtEvent head;
  std::uint8_t address[6];
  std::int32_t attributeCount;
  std::int32_t uuidCount;
  std::uint8_t data[1];  // the attribute ids (16-bit each), then the UUIDs (16 bytes each)
};

struct RetrieveRequest {
  JabwtEvent head;
  std::uint8_t address[6];
  std::int32_t handle;
  std::int32_t count;
  // The array really holds `count` ids; the record is allocated to the needed length, so sizeof
  // does not give its size.
  std::uint16_t ids[1];
};

// A found record or retrieved attributes: five words, the data behind a handle.
struct RecordPost {
  JabwtEvent head;
  // The handle and length directly follow the head because the poster receives a pointer to the
  // head and reads on from there as 32-bit words.
  std::int32_t handle;
  std::int32_t length;
};

class BtDiscoveryListener {
 public:
  BtDiscoveryListener(std::int32_t callerId, bool isSearch, const std::uint8_t* searched)
      : callerId_(callerId), isSearch_(isSearch) {
    // The object's own address serves as its name towards the simulator, so two listeners alive at
    // the same time cannot share one.
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(this));
    reference_ = text;
    if (searched) searchedAddress_ = BtAddressText(searched);
  }
  virtual ~BtDiscoveryListener() = default;

  const std::string& reference() const { return reference_; }
  // Read without the lock: the flag is set only on the worker's own thread, by the completion
  // methods that its polling loop calls.
  bool completed() const { return completed_; }
  // Called with discoveryLock held, so the lock order is discoveryLock first, then lock_.
  void cancel() {
    std::lock_guard<std::mutex> guard(lock_);
    cancelled_ = true;
  }

  virtual void deviceDiscovered(const BtRemoteDevice& device, const BtDeviceClass& deviceClass);
  virtual void inquiryCompleted(std::int32_t discoveryType);
  virtual void servicesDiscovered(std::int32_t transactionId, const std::vector<BtServiceRecordProxy>& records);
  virtual void serviceSearchCompleted(std::int32_t transactionId, std::int32_t responseCode);
  // The simulator never started the inquiry or search, or stopped answering: the
  // completion reads as an error (terminated after a cancel).
  void failed();

 private:
  void postCompletion(std::int32_t code, std::int32_t status) {
    JabwtEvent event{callerId_, code, status};
    BtPostEvent(&event);
  }
  // For callers that already hold lock_, which is not recursive; calling cancel() there would lock
  // it twice.
  void cancelSearchLocked() { cancelled_ = true; }

  std::string reference_;
  std::int32_t callerId_;
  bool isSearch_;
  // Stays empty for an inquiry; for a search it is the one device whose records are reported.
  std::string searchedAddress_;
  bool completed_ = false, cancelled_ = false;
  // Devices or records handed to the poster so far, counted even if the poster refuses one. It
  // becomes the status of a completion that was not cancelled.
  std::int32_t count_ = 0;
  std::mutex lock_;
};

// Guards both listener pointers and both PendingCancel values. A listener is destroyed only after
// it left its global under this lock, so a cancel that finds a pointer here can still use it.
std::mutex discoveryLock;
BtDiscoveryListener* inquiryListener = nullptr;
BtDiscoveryListener* searchListener = nullptr;

// A cancel that comes while the request still waits for a dispatcher thread, before its
// listener exists, is kept for the listener: else it would be lost.
struct PendingCancel {
  // Requests submitted whose worker has not yet reached its listener slot. While it is 0 and no
  // listener exists, a cancel has nothing to hit and is dropped, so it cannot spoil a later
  // request.
  std::int32_t queued = 0;
  bool cancelled = false;
};
PendingCancel inquiryPending, searchPending;

// Takes a completed listener out of its global before its completion is posted, so that
// the Java side may start the next inquiry or search from the completion at once.
void retire(BtDiscoveryListener* listener) {
  std::lock_guard<std::mutex> guard(discoveryLock);
  if (inquiryListener == listener) inquiryListener = nullptr;
  if (searchListener == listener) searchListener = nullptr;
}

// Guards the table and the handle counter: dispatcher threads add records while BtTakeRecordData
// removes them.
std::mutex recordsLock;
std::map<std::int32_t, std::vector<std::uint8_t>> records;
std::int32_t nextRecordHandle = 1;

std::int32_t keepRecord(std::vector<std::uint8_t> data) {
  std::lock_guard<std::mutex> guard(recordsLock);
  std::int32_t handle = nextRecordHandle;
  // Handles run from 1 to 0x7FFFFFFF and then start at 1 again, so they are never zero or negative
  // and the addition cannot overflow.
  nextRecordHandle = nextRecordHandle == 0x7FFFFFFF ? 1 : nextRecordHandle + 1;
  records[handle] = std::move(data);
  return handle;
}

void dropRecord(std::int32_t handle) {
  std::lock_guard<std::mutex> guard(recordsLock);
  records.erase(handle);
}

// Posts a five-word record whose data waits behind a handle; false when refused.
void postRecord(std::int32_t callerId, std::int32_t code, std::int32_t status, std::vector<std::uint8_t> data) {
  // The length is taken here because the next line moves the vector away.
  RecordPost post{{callerId, code, status}, 0, static_cast<std::int32_t>(data.size())};
  // The data must be in the table before the post, since the receiver may redeem the handle as
  // soon as it sees the event.
  post.handle = keepRecord(std::move(data));
  // A refused post means nobody learns the handle, so the entry would otherwise stay in the table.
  if (BtPostEvent(&post.head) != 0) dropRecord(post.handle);
}

// An answer's element as an int; 0 when it is missing or of another kind.
std::int32_t elementInt(const XmlRpcVariant& answer, std::size_t index) {
  if (answer.kind() != kXmlRpcArray || index >= answer.size()) return 0;
  XmlRpcVariant element = answer.at(index);
  return element.kind() == kXmlRpcInt ? element.asInt() : 0;
}

XmlRpcVariant element(const XmlRpcVariant& answer, std::size_t index) {
  if (answer.kind() != kXmlRpcArray || index >= answer.size()) return XmlRpcVariant();
  return answer.at(index);
}

// The retrieveAttributes answer's data: at most as many bytes as came.
bool retrieve(const std::string& address, std::int32_t handle, const std::vector<std::int32_t>& ids,
              std::int32_t* status, std::vector<std::uint8_t>* data) {
  XmlRpcVariant params, idArray = XmlRpcVariant::makeArray();
  for (std::size_t i = 0; i < ids.size(); ++i) idArray[i] = ids[i];
  params[0] = address;
  params[1] = handle;
  params[2] = idArray;
  XmlRpcVariant answer;
  BtSimCall("dovra/ServiceDiscovery.retrieveAttributes", params, answer);
  *status = answer["status"].kind() == kXmlRpcInt ? answer["status"].asInt() : 0;
  if (*status < 0) return false;
  std::int32_t length = answer["length"].kind() == kXmlRpcInt ? answer["length"].asInt() : 0;
  XmlRpcVariant& bytes = answer["bytes"];
  const XmlRpcVariant::Bytes empty;
  const XmlRpcVariant::Bytes& got = bytes.kind() == kXmlRpcBase64 ? bytes.asBinary() : empty;
  // A length of 10 with 6 bytes received gives 6, a length of 4 gives 4, and a negative length
  // gives 0.
  std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), got.size());
  data->assign(got.begin(), got.begin() + static_cast<long>(n));
  return true;
}

void BtDiscoveryListener::deviceDiscovered(const BtRemoteDevice& device, const BtDeviceClass& deviceClass) {
  std::lock_guard<std::mutex> guard(lock_);
  // The simulator keeps sending after a cancel; later devices are dropped here and not counted.
  if (cancelled_) return;
  struct {
    JabwtEvent head;
    std::int32_t deviceClass;
    // Six address bytes and two zero bytes of padding, so that the record stays a whole number of
    // 32-bit words.
    std::uint8_t address[8];
  } found{{callerId_, kBtEventDeviceFound, 0}, deviceClass.bits(), {}};
  BtAddressFromText(BtRemoteDeviceGetAddress(device), found.address);
  BtPostEvent(&found.head);
  ++count_;
}

void BtDiscoveryListener::inquiryCompleted(std::int32_t) {
  // Runs before lock_ is taken: cancel() holds discoveryLock while it waits for lock_, so taking
  // them the other way round here could deadlock. The other completion methods keep the same
  // order.
  retire(this);
  std::lock_guard<std::mutex> guard(lock_);
  completed_ = true;
  // Five devices found give status 5 and none gives 0; after a cancel the count is not reported.
  postCompletion(kBtEventInquiryCompleted, cancelled_ ? kBtWrnTerminated : count_);
}

void BtDiscoveryListener::failed() {
  retire(this);
  std::lock_guard<std::mutex> guard(lock_);
  // Keeps the completion to one post if the listener has already finished.
  if (completed_) return;
  completed_ = true;
  postCompletion(isSearch_ ? kBtEventSearchCompleted : kBtEventInquiryCompleted,
                 cancelled_ ? kBtWrnTerminated : kBtError);
}

void BtDiscoveryListener::servicesDiscovered(std::int32_t, const std::vector<BtServiceRecordProxy>& found) {
  // Held across the retrieve calls below, so a cancel that comes meanwhile waits until this batch
  // is done.
  std::lock_guard<std::mutex> guard(lock_);
  for (const BtServiceRecordProxy& record : found) {
    if (cancelled_) return;
    try {
      std::unique_ptr<BtDataElement> handleElement = BtRecordGetAttributeValue(record, 0);
      // Attribute 0 supplies the handle that the retrieve call sends back to the simulator; a
      // record without it is asked for as handle 0.
      std::int32_t handle = handleElement ? handleElement->intValue : 0;
      std::unique_ptr<BtRemoteDevice> host = BtRecordGetHostDevice(record);
      std::string hostAddress = BtRemoteDeviceGetAddress(*host);
      // Records hosted by another device are skipped without ending the batch. Letter case is
      // ignored, as the two address texts may differ in it.
      if (strcasecmp(hostAddress.c_str(), searchedAddress_.c_str()) != 0) continue;
      std::vector<std::int32_t> ids;
      BtRecordGetAttributeIds(record, ids);
      std::int32_t status = 0;
      std::vector<std::uint8_t> data;
      if (!retrieve(hostAddress, handle, ids, &status, &data)) {
        // A failed retrieval marks the search as cancelled: the remaining records are skipped, and
        // the completion later reports kBtWrnTerminated although nobody called cancel. An
        // exception has the same effect.
        cancelSearchLocked();
        return;
      }
      postRecord(callerId_, kBtEventRecordFound, 0, std::move(data));
      ++count_;
    } catch (...) {
      cancelSearchLocked();
      return;
    }
  }
}

void BtDiscoveryListener::serviceSearchCompleted(std::int32_t, std::int32_t responseCode) {
  retire(this);
  std::lock_guard<std::mutex> guard(lock_);
  completed_ = true;
  // The answer for a response code that no branch below names, such as 3.
  std::int32_t status = -1;
  // A cancel wins over the response code. Codes 1 and 4 are treated alike and decided by the
  // count: three records give status 3, none gives kBtWrnNoRecords.
  if (cancelled_) status = kBtWrnTerminated;
  else if (responseCode == 1 || responseCode == 4) status = count_ > 0 ? count_ : kBtWrnNoRecords;
  else if (responseCode == 2) status = kBtWrnTerminated;
  else if (responseCode == 6) status = -260;
  postCompletion(kBtEventSearchCompleted, status);
}

// One answer of getNextEvent dispatched; false when it held no event.
bool dispatchEvent(BtDiscoveryListener& listener, const XmlRpcVariant& event) {
  // An event is an array led by its kind; anything else is no event (not a completion).
  if (event.kind() != kXmlRpcArray || event.size() == 0 || event.at(0).kind() != kXmlRpcInt) return false;
  // The first element selects the call and the rest are its arguments: [2, 7, 1] becomes
  // serviceSearchCompleted(7, 1). Arguments that are missing or of the wrong kind turn into 0 or
  // empty text, so a short completion event still ends the polling.
  switch (elementInt(event, 0)) {
    case 0:
      listener.inquiryCompleted(elementInt(event, 1));
      return true;
    case 1: {
      XmlRpcVariant reference = element(event, 1), classValue = element(event, 2);
      BtRemoteDevice device;
      device.object.reference = reference.kind() == kXmlRpcString ? reference.asString() : std::string();
      listener.deviceDiscovered(device, BtDeviceClassFromValue(classValue));
      return true;
    }
    case 2:
      listener.serviceSearchCompleted(elementInt(event, 1), elementInt(event, 2));
      return true;
    case 3: {
      // Here the record references come first and the transaction id second, unlike in the search
      // completion event.
      XmlRpcVariant references = element(event, 1);
      std::vector<BtServiceRecordProxy> found;
      for (std::size_t i = 0; references.kind() == kXmlRpcArray && i < references.size(); ++i) {
        XmlRpcVariant text = references.at(i);
        found.push_back({text.kind() == kXmlRpcString ? text.asString() : std::string()});
      }
      listener.servicesDiscovered(elementInt(event, 2), found);
      return true;
    }
    default:
      return false;
  }
}

// Until the listener completed; a simulator that stops answering fails it.
void pollUntilCompleted(BtDiscoveryListener& listener) {
  std::int32_t unanswered = 0;
  // Ends only through a completion event or failed(); a cancel alone does not stop it, because the
  // completion must still be posted.
  while (!listener.completed()) {
    XmlRpcVariant event;
    if (BtSimCallFor(listener.reference() + ".getNextEvent", XmlRpcVariant(), event) != BtSimOutcome::answered) {
      // The shift doubles the pause: 250 ms times 1, 2, then 4. A pause that returns false also
      // ends the wait at once.
      if (unanswered == kUnansweredPolls || !BtSimPause(kUnansweredPause * (1 << unanswered), nullptr)) {
        listener.failed();
        return;
      }
      ++unanswered;
      continue;
    }
    // Only failures in a row count, so an answered poll restores the full number of retries.
    unanswered = 0;
    // After a real event the next poll follows at once, which drains a burst of events without
    // delay.
    if (!dispatchEvent(listener, event)) std::this_thread::sleep_for(kIdlePollPause);
  }
}

// The listener in its global for the worker's length.
class ListenerSlot {
 public:
  // Claims the global or throws when another listener holds it. After a throw the destructor does
  // not run, so the running listener keeps its place, and BtRunJob reports the refused request
  // with status -1.
  ListenerSlot(BtDiscoveryListener*& global, PendingCancel& pending, std::unique_ptr<BtDiscoveryListener> made,
               const char* busy)
      : global_(global) {
    std::lock_guard<std::mutex> guard(discoveryLock);
    // Counted down before the busy check, so a refused request does not stay counted as queued.
    if (pending.queued > 0) --pending.queued;
    if (global_) throw std::runtime_error(busy);
    listener_ = std::move(made);
    global_ = listener_.get();
    // Done under the same lock that publishes the listener, so a cancel lands either in the
    // pending flag or on the listener, never between them. The flag is then cleared so that it
    // affects one request only.
    if (pending.cancelled) listener_->cancel();
    pending.cancelled = false;
  }
  // Clears the global before the member is destroyed, which also covers a worker left by an
  // exception. After a normal completion the pointer is already gone and this changes nothing.
  ~ListenerSlot() { retire(listener_.get()); }
  BtDiscoveryListener& operator*() { return *listener_; }

 private:
  BtDiscoveryListener*& global_;
  std::unique_ptr<BtDiscoveryListener> listener_;
};

// Frees the event only on normal return. If anything throws, the event must still be intact,
// because BtRunJob posts it as the completion with status -1 and then frees it.
std::int32_t inquiryWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<InquiryRequest*>(event);
  // Comes before the link check so that the queued count goes down even when the simulator link is
  // absent.
  ListenerSlot listener(inquiryListener, inquiryPending,
                        std::make_unique<BtDiscoveryListener>(event->callerId, false, nullptr),
                        "Error already inruiqing");
  std::shared_ptr<BtSimLink> link = BtSimGetLink();
  if (!link) throw std::runtime_error("LocalDevice not initialised");
  const BtSimObject& agent = BtSimDiscoveryAgent(*link);
  XmlRpcVariant params, started;
  params[0] = request->accessCode;
  params[1] = (*listener).reference();
  agent.call(".startInquiry", params, started);
  // A refused start still yields a completion event, with kBtError or, after a cancel,
  // kBtWrnTerminated.
  if (started.asBool()) pollUntilCompleted(*listener);
  else (*listener).failed();
  std::free(event);
  return 0;
}

std::int32_t searchWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<SearchRequest*>(event);
  XmlRpcVariant params, ids = XmlRpcVariant::makeArray(), uuids = XmlRpcVariant::makeArray();
  params[0] = BtAddressText(request->address);
  const std::uint8_t* data = request->data;
  for (std::int32_t i = 0; i < request->attributeCount; ++i) {
    std::uint16_t id;
    // Copied bytewise because the ids lie in a byte array; they are in the machine's own byte
    // order, as BtSearchServices stored them.
    std::memcpy(&id, data + 2 * i, 2);
    ids[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(id);
  }
  // With 2 attributes and 1 UUID the ids fill bytes 0 to 3 and the UUID bytes 4 to 19.
  const std::uint8_t* uuidBytes = data + 2 * request->attributeCount;
  for (std::int32_t i = 0; i < request->uuidCount; ++i) uuids[static_cast<std::size_t>(i)] = BtUuidText(uuidBytes + 16 * i);
  params[1] = ids;
  params[2] = uuids;
  ListenerSlot listener(searchListener, searchPending, std::make_unique<BtDiscoveryListener>(event->callerId, true, request->address),
                        "Error already searching");
  params[3] = (*listener).reference();
  XmlRpcVariant ignored;
  // Only whether the call was answered matters; its value is ignored, since results come through
  // the polled events.
  bool started = BtSimCallFor("dovra/ServiceDiscovery.searchServices", params, ignored) == BtSimOutcome::answered;
  try {
    if (started) pollUntilCompleted(*listener);
    else (*listener).failed();
  } catch (const XmlRpcException& e) {
    // The request's head already carries kBtEventSearchCompleted, so posting it with an error
    // status serves as the completion. Fault code -1 stays -1 and any other becomes -260.
    event->status = e.getCode() == -1 ? -1 : -260;
    BtPostEvent(event);
  }
  std::free(event);
  return 0;
}

// Each path posts one event and frees the request: failures reuse the request's head with a
// negative status, success sends the larger record with a data handle.
std::int32_t retrieveWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<RetrieveRequest*>(event);
  std::vector<std::int32_t> ids(request->ids, request->ids + request->count);
  std::int32_t status = 0;
  std::vector<std::uint8_t> data;
  try {
    if (!retrieve(BtAddressText(request->address), request->handle, ids, &status, &data)) {
      event->status = status;
      BtPostEvent(event);
      std::free(event);
      return status;
    }
  } catch (const XmlRpcException& e) {
    status = e.getCode() == -1 ? -1 : -260;
    event->status = status;
    BtPostEvent(event);
    std::free(event);
    return status;
  }
  // Saved first, because the request is freed before the result is posted.
  std::int32_t callerId = event->callerId;
  std::free(event);
  postRecord(callerId, kBtEventAttributesRetrieved, status, std::move(data));
  return status;
}

// Changes flags only and returns without waiting for the worker to finish. The caller still
// receives the completion event.
void cancel(BtDiscoveryListener* const& global, PendingCancel& pending) {
  std::lock_guard<std::mutex> guard(discoveryLock);
  if (global) global->cancel();
  else if (pending.queued > 0) pending.cancelled = true;
}

std::int32_t submitDiscovery(BtWorker worker, JabwtEvent* record, PendingCancel& pending) {
  {
    std::lock_guard<std::mutex> guard(discoveryLock);
    // Must precede the submit: a dispatcher thread may run the worker before BtSubmitRequest
    // returns, and a later increment would leave the count one too high.
    ++pending.queued;
  }
  std::int32_t result = BtSubmitRequest(worker, record);
  if (result != 0) {
    std::lock_guard<std::mutex> guard(discoveryLock);
    // No worker will run to count it down. The record itself was already freed by BtSubmitRequest.
    --pending.queued;
  }
  return result;
}

}  // namespace

std::int32_t BtStartInquiry(std::int32_t callerId, std::int32_t accessCode) {
  // The completion code is set at creation so that a failure posted straight from this record
  // already reads as an inquiry completion.
  auto* request = reinterpret_cast<InquiryRequest*>(BtNewEvent(callerId, sizeof(InquiryRequest), kBtEventInquiryCompleted));
  if (!request) return -1;
  request->accessCode = accessCode;
  return submitDiscovery(&inquiryWorker, &request->head, inquiryPending);
}

std::int32_t BtSearchServices(std::int32_t callerId, const std::uint8_t* address, const std::uint16_t* attributes,
                              std::int32_t attributeCount, const std::uint8_t* uuids, std::int32_t uuidCount) {
  // Negative counts are refused before they are converted to size_t, where they would become huge
  // sizes.
  if (attributeCount < 0 || uuidCount < 0) return -1;
  // Two attributes and one UUID need 2 * 2 + 16 = 20 bytes.
  std::size_t data = 2 * static_cast<std::size_t>(attributeCount) + 16 * static_cast<std::size_t>(uuidCount);
  auto* request = reinterpret_cast<SearchRequest*>(
      BtNewEvent(callerId, offsetof(SearchRequest, data) + data + 1, kBtEventSearchCompleted));
  if (!request) return -1;
  std::memcpy(request->address, address, 6);
  request->attributeCount = attributeCount;
  request->uuidCount = uuidCount;
  // With a count of 0 the source pointer is not touched, so it may be null.
  if (attributeCount > 0) std::memcpy(request->data, attributes, 2 * static_cast<std::size_t>(attributeCount));
  if (uuidCount > 0) std::memcpy(request->data + 2 * attributeCount, uuids, 16 * static_cast<std::size_t>(uuidCount));
  return submitDiscovery(&searchWorker, &request->head, searchPending);
}

std::int32_t BtRetrieveAttributes(std::int32_t callerId, const std::uint8_t* address, std::int32_t handle,
                                  const std::uint16_t* attributes, std::int32_t count) {
  if (count < 0) return -1;
  auto* request = reinterpret_cast<RetrieveRequest*>(BtNewEvent(
      callerId, offsetof(RetrieveRequest, ids) + 2 * static_cast<std::size_t>(count) + 2, kBtEventAttributesRetrieved));
  if (!request) return -1;
  std::memcpy(request->address, address, 6);
  request->handle = handle;
  request->count = count;
  if (count > 0) std::memcpy(request->ids, attributes, 2 * static_cast<std::size_t>(count));
  // Submitted directly, without a pending count, because attribute reads have no cancel.
  return BtSubmitRequest(&retrieveWorker, &request->head);
}

void BtCancelInquiry() { cancel(inquiryListener, inquiryPending); }
void BtCancelServiceSearch() { cancel(searchListener, searchPending); }

bool BtTakeRecordData(std::int32_t handle, std::int32_t room, std::vector<std::uint8_t>* data) {
  std::lock_guard<std::mutex> guard(recordsLock);
  auto found = records.find(handle);
  if (found == records.end()) return false;
  // For 40 bytes of data a room of 40 succeeds. A room of 39 fails, and a second try with more
  // room finds nothing.
  bool fits = room >= static_cast<std::int32_t>(found->second.size());
  // The move must come before the erase, which destroys the entry.
  if (fits) *data = std::move(found->second);
  records.erase(found);
  return fits;
}
