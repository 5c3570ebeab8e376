/*
 * Runs the slow steps of Bluetooth connections on workers and tracks the connections in a slot
 * table. A submit function checks the slot, fills a request whose first member is a JabwtEvent and
 * hands it over with its worker; the worker casts the event back, looks the slot up again, does
 * the work and posts the event with a status. Connect, listen and accept store the simulator's
 * reference in the record, and later control calls use it. A slot must be created before it
 * connects or listens, and a notifier must have listened before it accepts. Releasing a slot is
 * what ends workers waiting on it.
 */
#include "net/bluetooth/bt_connection.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "net/bluetooth/bt_device_manager.h"
#include "net/bluetooth/bt_dispatcher.h"
#include "net/bluetooth/bt_local_device.h"
#include "net/bluetooth/bt_sim_link.h"

namespace {

// How long a connecting side waits for the accepting side's answer byte; the accepting
// side may first ask the user to authorize.
constexpr std::chrono::milliseconds kBtAnswerTimeLimit(static_cast<int>(kBtSimCallTimeLimit * 1000));
// Retries of an accept whose simulator call failed before its time, and the first pause
// (doubled after each failure).
constexpr std::int32_t kBtAcceptRetries = 3;
constexpr std::chrono::milliseconds kBtRetryPause(250);

// Workers keep the record they work on alive; a released slot is empty at once.
std::mutex tableMutex;
// Read and changed only under tableMutex. The pointer is copied out and the lock dropped before
// any socket or simulator work.
std::array<std::shared_ptr<BtConnection>, kBtConnectionSlots> slots;
// Stays true from the release of a slot until RkBluetoothSocketCreate hands it out again. It is
// atomic because BtConnectionIsClosing reads it without the lock.
std::array<std::atomic<bool>, kBtConnectionSlots> closing;

// Serves connect and listen alike. As in the other request types, head must stay the first member,
// because workers cast the JabwtEvent pointer back to the request. The memory goes back through
// std::free, which runs no destructors, so members must be plain data.
struct ConnectRequest {
  JabwtEvent head;
  std::int32_t id;
  std::int32_t psmOrChannel;
  std::int32_t mtuA, mtuB;
  std::int32_t flags;
};

// Accept: the posted words are the head and the new connection's id.
struct AcceptRequest {
  // newId has to follow head directly to be among the posted words; notifierId is input for the
  // worker and must stay behind it.
  JabwtEvent head;
  std::int32_t newId;
  std::int32_t notifierId;
};

struct DataRequest {
  JabwtEvent head;
  std::int32_t id;
  std::int32_t length;
  // Borrowed from the caller: the worker reads or fills this memory directly and does not free it.
  std::uint8_t* data;
};

struct CloseRequest {
  JabwtEvent head;
  std::int32_t id;
};

bool validId(std::int32_t id) { return id >= 0 && id < kBtConnectionSlots; }

// Gives null for an id out of range, an empty slot or a slot of the other kind, so an RFCOMM id
// given to an L2CAP function fails here. The returned pointer keeps the record alive if the slot
// is released meanwhile.
std::shared_ptr<BtConnection> slotOfKind(std::int32_t id, std::int32_t kind) {
  std::shared_ptr<BtConnection> record = BtConnectionAt(id);
  return record && record->key.kind == kind ? record : nullptr;
}

// The request is gone when this returns, so callers must set the status before and read nothing
// from the request after.
void postAndFree(JabwtEvent* record) {
  BtPostEvent(record);
  std::free(record);
}

// The simulator's connect fault codes as results.
std::int32_t connectFaultResult(std::int32_t code) {
  // Code 4 has no case of its own and ends as kBtError, like any unknown code.
  switch (code) {
    case 1: return kBtErrUnknownPsm;
    case 2: return kBtErrSecurityBlock;
    case 3: return kBtErrNoResource;
    case 5: return kBtErrTimeout;
    case 6: return kBtErrUnacceptableParams;
    default: return kBtError;
  }
}

// The data-port base of this run's simulator, or -1 without a link or an answer.
std::int32_t dataPortBase() {
  std::shared_ptr<BtSimLink> link = BtSimGetLink();
  return link ? BtSimDataPortBase(*link) : -1;
}

// Writes three booleans for a connect and four for a listen, starting at position at. With flags 5
// (authenticate and master), a connect at 4 sets params 4 to 6 to true, false, true; a listen at 2
// sets params 2 to 5 to true, false, false, true. The authorize bit is not sent: acceptWorker acts
// on it locally.
void addFlagBooleans(XmlRpcVariant& params, std::size_t at, std::int32_t flags, bool listen) {
  params[static_cast<int>(at)] = (flags & kBtFlagAuthenticate) != 0;
  params[static_cast<int>(at + 1)] = (flags & kBtFlagEncrypt) != 0;
  if (listen) {
    params[static_cast<int>(at + 2)] = false;
    params[static_cast<int>(at + 3)] = (flags & kBtFlagMaster) != 0;
  } else {
    params[static_cast<int>(at + 2)] = (flags & kBtFlagMaster) != 0;
  }
}

// Returns -1 without a call when the simulator never gave a reference. The answer's content is
// ignored, so 0 means only that the call came back without a fault.
std::int32_t closeAtSimulator(const BtConnection& record) {
  if (record.objectRef.empty()) return -1;
  XmlRpcVariant params, ignored;
  params[0] = record.objectRef;
  BtSimCall("dovra/ConnectionManager.close", params, ignored);
  return 0;
}

// The accepting side's one-byte answer: a framed packet of length 1 (L2CAP) or one raw
// byte (RFCOMM). 1 accepted, 0 refused, -1 nothing usable came in time: a socket can
// connect into the listen backlog of a handset whose accept no longer runs.
std::int32_t readAnswerByte(BtConnection& record) {
  std::uint8_t answer = 0;
  // Waiting first puts a bound on a silent peer: after the time limit the result is -1 and no read
  // is tried.
  if (BtDataSocketWaitReadable(record.dataSocket, kBtAnswerTimeLimit) <= 0) return -1;
  std::int32_t n = record.key.kind == kBtKindL2cap ? BtDataSocketReceivePacket(record.dataSocket, &answer, 1)
                                                   : BtDataSocketRead(record.dataSocket, &answer, 1);
  if (n != 1) return -1;
  return answer != 0 ? 1 : 0;
}

// The framing must mirror readAnswerByte: a packet for L2CAP, a raw byte for RFCOMM.
bool sendAnswerByte(BtConnection& record, std::uint8_t answer) {
  std::int32_t n = record.key.kind == kBtKindL2cap ? BtDataSocketSendPacket(record.dataSocket, &answer, 1)
                                                   : BtDataSocketWrite(record.dataSocket, &answer, 1);
  return n == 1;
}

std::int32_t connectWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<ConnectRequest*>(event);
  // Compares just the low 16 bits: 0x30080 gives 0x80 for L2CAP, 0x30090 gives 0x90 for RFCOMM.
  bool l2cap = (event->eventCode & 0xFFFF) == (kBtEventL2capConnected & 0xFFFF);
  // The slot was checked at submission, but it may have been released before this worker got to
  // run.
  std::shared_ptr<BtConnection> record = slotOfKind(request->id, l2cap ? kBtKindL2cap : kBtKindRfcomm);
  if (!record) {
    event->status = kBtError;
    postAndFree(event);
    return 0;
  }
  XmlRpcVariant params, answer;
  params[0] = BtAddressText(record->key.address);
  params[1] = request->psmOrChannel;
  // The argument order depends on the kind: L2CAP has the two MTUs at 2 and 3 and its flags at 4
  // to 6, RFCOMM has its flags at 2 to 4.
  if (l2cap) {
    params[2] = request->mtuA;
    params[3] = request->mtuB;
    addFlagBooleans(params, 4, request->flags, false);
  } else {
    addFlagBooleans(params, 2, request->flags, false);
  }
  try {
    BtSimOutcome outcome = BtSimCallFor(
        l2cap ? "dovra/ConnectionManager.connectL2CAP" : "dovra/ConnectionManager.connectSPP", params, answer);
    // Without the simulator's link there is no peer to reach, only whoever listens on its data port.
    if (answer.kind() != kXmlRpcString) {
      event->status = outcome == BtSimOutcome::timedOut ? kBtErrTimeout : kBtError;
      postAndFree(event);
      return 0;
    }
    // Stored before the data socket is tried, because closeAtSimulator needs the reference to undo
    // the connect if a later step fails.
    record->objectRef = answer.asString();
  } catch (const XmlRpcException& e) {
    event->status = connectFaultResult(e.getCode());
    postAndFree(event);
    return 0;
  }
  if (l2cap && request->mtuA > 0) record->dataSocket.largestFrame = request->mtuA;
  std::int32_t base = dataPortBase();
  // Without a port base no socket is tried. On this and the other failures the slot itself stays
  // taken; it becomes free only through BtConnectionRelease.
  if (base < 0 || BtDataSocketConnect(record->dataSocket, record->key.address, request->psmOrChannel, base) != 0) {
    event->status = kBtError;
    closeAtSimulator(*record);
  } else {
    std::int32_t answerByte = readAnswerByte(*record);
    // Answer 1 completes with 0, a refusal with kBtErrSecurityBlock, and no usable answer with
    // kBtError. In the last two cases the simulator is told to drop the connection.
    event->status = answerByte == 1 ? 0 : answerByte == 0 ? kBtErrSecurityBlock : kBtError;
    if (answerByte != 1) closeAtSimulator(*record);
  }
  postAndFree(event);
  return 0;
}

std::int32_t submitConnect(std::int32_t callerId, std::int32_t code, std::int32_t id, std::int32_t kind,
                           const std::uint8_t* address, std::int32_t psmOrChannel, std::int32_t mtuA,
                           std::int32_t mtuB, std::int32_t flags) {
  std::shared_ptr<BtConnection> record = slotOfKind(id, kind);
  if (!record) return -1;
  // The address is copied into the record, so the caller's pointer is needed only during this
  // call. The key is set before the request is submitted, as connectWorker takes the address from
  // the record.
  std::memcpy(record->key.address, address, 6);
  record->key.psmOrChannel = psmOrChannel;
  record->mtuA = mtuA;
  record->mtuB = mtuB;
  auto* request = reinterpret_cast<ConnectRequest*>(BtNewEvent(callerId, sizeof(ConnectRequest), code));
  // A -1 from here or from the slot check means that nothing was submitted, so no completion will
  // follow.
  if (!request) return -1;
  request->id = id;
  request->psmOrChannel = psmOrChannel;
  request->mtuA = mtuA;
  request->mtuB = mtuB;
  request->flags = flags;
  return BtSubmitRequest(&connectWorker, &request->head);
}

// Listen: the answer's PSM or channel, or -1 (a fault is swallowed).
std::int32_t listenAtSimulator(std::int32_t id, std::int32_t kind, std::int32_t mtuA, std::int32_t mtuB,
                               std::int32_t flags) {
  // Fetched before the simulator is asked: the data socket needs the address to listen, and a
  // failure at this point leaves no notifier behind there.
  std::uint8_t local[6];
  if (BtGetLocalAddress(local) != 0) return -1;
  std::shared_ptr<BtConnection> record = slotOfKind(id, kind);
  if (!record) return -1;
  // Kept on the notifier because acceptWorker later checks the authorize bit for every peer.
  record->listenFlags = flags;
  bool l2cap = kind == kBtKindL2cap;
  XmlRpcVariant params, answer;
  std::size_t at = 0;
  if (l2cap) {
    params[0] = mtuA;
    params[1] = mtuB;
    at = 2;
    record->mtuA = mtuA;
    record->mtuB = mtuB;
  }
  addFlagBooleans(params, at, flags, true);
  try {
    BtSimCall(l2cap ? "dovra/ConnectionManager.listenL2CAP" : "dovra/ConnectionManager.listenSPP", params, answer);
    // From here on a failure still returns -1 but leaves the reference in the record, so that
    // BtConnectionRelease can close the notifier at the simulator.
    record->objectRef = answer["notifier"].asString();
    record->key.psmOrChannel = answer[l2cap ? "psm" : "channel"].asInt();
  } catch (const XmlRpcException&) {
    return -1;
  }
  std::int32_t base = dataPortBase();
  if (base < 0 || BtDataSocketListen(record->dataSocket, local, record->key.psmOrChannel, base) != 0) return -1;
  return record->key.psmOrChannel;
}

std::int32_t listenWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<ConnectRequest*>(event);
  std::int32_t kind = event->eventCode == kBtEventL2capListening ? kBtKindL2cap : kBtKindRfcomm;
  event->status = listenAtSimulator(request->id, kind, request->mtuA, request->mtuB, request->flags);
  postAndFree(event);
  return 0;
}

std::int32_t submitListen(std::int32_t callerId, std::int32_t code, std::int32_t id, std::int32_t kind,
                          std::int32_t mtuA, std::int32_t mtuB, std::int32_t flags) {
  if (!slotOfKind(id, kind)) return -1;
  auto* request = reinterpret_cast<ConnectRequest*>(BtNewEvent(callerId, sizeof(ConnectRequest), code));
  if (!request) return -1;
  request->id = id;
  // A listen does not choose its number: the simulator's answer supplies the PSM or channel, which
  // becomes the completion's status.
  request->psmOrChannel = 0;
  request->mtuA = mtuA;
  request->mtuB = mtuB;
  request->flags = flags;
  return BtSubmitRequest(&listenWorker, &request->head);
}

// A new slot of the kind, or -1.
std::int32_t allocate(std::int32_t kind) {
  std::int32_t id = -1;
  if (RkBluetoothSocketCreate(&id, kind) != 0) return -1;
  return id;
}

std::int32_t acceptWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<AcceptRequest*>(event);
  bool l2cap = (event->eventCode & 0xFFFF) == (kBtEventL2capAccepted & 0xFFFF);
  std::int32_t kind = l2cap ? kBtKindL2cap : kBtKindRfcomm;
  std::int32_t notifierId = request->notifierId;
  // 0 is also a valid slot id, so newId means something only when the status is 0.
  request->newId = 0;
  std::shared_ptr<BtConnection> notifier = slotOfKind(notifierId, kind);
  event->status = notifier ? 0 : kBtError;
  // Both tests are needed. The closing flag turns false again once the slot is reused, while
  // released stays set on this old record. The lambda uses notifier unchecked, so it may be called
  // only inside the loop.
  auto ended = [&] { return BtConnectionIsClosing(notifierId) || notifier->released; };
  std::int32_t failures = 0;
  while (notifier) {
    XmlRpcVariant params, answer;
    params[0] = notifier->objectRef;
    BtSimOutcome outcome;
    try {
      outcome = BtSimCallFor(l2cap ? "dovra/ConnectionManager.acceptL2CAP" : "dovra/ConnectionManager.acceptSPP",
                             params, answer);
    } catch (const XmlRpcException&) {
      // A fault ends the accept without a retry. Here and below, kBtWrnTerminated tells a notifier
      // that was closed apart from a real error.
      event->status = ended() ? kBtWrnTerminated : kBtError;
      break;
    }
    if (answer.kind() != kXmlRpcString) {
      // This must come before the timeout case, or an accept on a closed notifier would keep
      // asking again.
      if (ended() || BtSimIsShuttingDown()) {
        event->status = ended() ? kBtWrnTerminated : kBtError;
        break;
      }
      // No peer within a call's time limit: one may come later, so ask again at once.
      if (outcome == BtSimOutcome::timedOut) {
        // Only failures in a row count: a call that lasted its full time starts the count afresh.
        failures = 0;
        continue;
      }
      // A call that failed before its time: the simulator is gone or lies. Retry a few
      // times with growing pauses, then fail the accept.
      if (failures == kBtAcceptRetries || !BtSimPause(kBtRetryPause * (1 << failures), ended)) {
        event->status = ended() ? kBtWrnTerminated : kBtError;
        break;
      }
      ++failures;
      continue;
    }
    // A slot is taken only once the simulator reports a peer, so a waiting accept uses none. With
    // a full table allocate gives -1, BtConnectionAt turns that into null, and the accept ends
    // with kBtError.
    std::int32_t newId = allocate(kind);
    std::shared_ptr<BtConnection> accepted = BtConnectionAt(newId);
    if (!accepted || BtDataSocketAccept(notifier->dataSocket, accepted->dataSocket) != 0) {
      // The new record has no simulator reference yet, so this release closes its socket and frees
      // the slot without a call to the simulator.
      if (accepted) BtConnectionRelease(newId);
      event->status = ended() ? kBtWrnTerminated : kBtError;
      break;
    }
    accepted->objectRef = answer.asString();
    XmlRpcVariant peerParams, peer;
    peerParams[0] = accepted->objectRef;
    BtSimCall("dovra/ConnectionManager.getPeer", peerParams, peer);
    // A peer address that cannot be parsed becomes six zero bytes; the accept goes on.
    if (!BtAddressFromText(peer.asString(), accepted->key.address)) std::memset(accepted->key.address, 0, 6);
    // The accepted side takes its PSM or channel and MTUs from the notifier. The key must be
    // complete before BtAuthorizeNow below receives it.
    accepted->key.psmOrChannel = notifier->key.psmOrChannel;
    accepted->mtuA = notifier->mtuA;
    accepted->mtuB = notifier->mtuB;
    if (l2cap && notifier->mtuA > 0) accepted->dataSocket.largestFrame = notifier->mtuA;
    std::uint8_t answerByte = 1;
    if (notifier->listenFlags & kBtFlagAuthorize) answerByte = BtAuthorizeNow(&accepted->key) ? 1 : 0;
    // The byte is sent for a refusal too, so that the connecting side gets kBtErrSecurityBlock
    // instead of waiting out its time limit.
    if (sendAnswerByte(*accepted, answerByte) && answerByte) {
      event->status = 0;
      request->newId = newId;
      break;
    }
    // A refused peer, or one whose answer could not be sent, does not end the accept: its slot is
    // given back and the loop waits for the next peer.
    BtConnectionRelease(newId);
  }
  // During shutdown the completion is dropped, but the request is still freed.
  if (!BtSimIsShuttingDown()) BtPostEvent(event);
  std::free(event);
  return 0;
}

std::int32_t submitAccept(std::int32_t callerId, std::int32_t code, std::int32_t id, std::int32_t kind) {
  if (!slotOfKind(id, kind)) return -1;
  auto* request = reinterpret_cast<AcceptRequest*>(BtNewEvent(callerId, sizeof(AcceptRequest), code));
  if (!request) return -1;
  request->newId = 0;
  request->notifierId = id;
  return BtSubmitRequest(&acceptWorker, &request->head);
}

// Send, receive, write and read: the worker's operation on the slot's data socket. A
// slot released while the operation waits gives -1, not an end of stream.
std::int32_t dataWorker(JabwtEvent* event) {
  auto* request = reinterpret_cast<DataRequest*>(event);
  std::int32_t code = event->eventCode;
  bool l2cap = code == kBtEventL2capSent || code == kBtEventL2capReceived;
  std::shared_ptr<BtConnection> record = slotOfKind(request->id, l2cap ? kBtKindL2cap : kBtKindRfcomm);
  std::int32_t result = -1;
  if (record) {
    BtDataSocket& socket = record->dataSocket;
    switch (code) {
      case kBtEventL2capSent: result = BtDataSocketSendPacket(socket, request->data, request->length); break;
      case kBtEventL2capReceived: result = BtDataSocketReceivePacket(socket, request->data, request->length); break;
      case kBtEventRfcommWritten: result = BtDataSocketWrite(socket, request->data, request->length); break;
      default: result = BtDataSocketRead(socket, request->data, request->length); break;
    }
    // Checked after the operation, since the release may have happened while it was blocked and
    // its result then says nothing about the stream.
    if (record->released) result = -1;
  }
  event->status = result;
  // Sends and writes post their completion even during shutdown; receives and reads do not.
  bool postsAlways = code == kBtEventL2capSent || code == kBtEventRfcommWritten;
  if (postsAlways || !BtSimIsShuttingDown()) BtPostEvent(event);
  std::free(event);
  return 0;
}

std::int32_t submitData(std::int32_t callerId, std::int32_t code, std::int32_t id, std::int32_t kind,
                        std::uint8_t* data, std::int32_t length) {
  if (!slotOfKind(id, kind)) return -1;
  auto* request = reinterpret_cast<DataRequest*>(BtNewEvent(callerId, sizeof(DataRequest), code));
  if (!request) return -1;
  request->id = id;
  // The bytes are not copied, so the buffer must outlive the request, not just this call.
  request->data = data;
  request->length = length;
  return BtSubmitRequest(&dataWorker, &request->head);
}

std::int32_t closeWorker(JabwtEvent* event) {
  // The slot is already empty when the completion is posted. The status is -1 if another close
  // came first or the record had no simulator reference.
  event->status = BtConnectionRelease(reinterpret_cast<CloseRequest*>(event)->id);
  // The local copy holds the head alone, so the id is not part of what is posted.
  JabwtEvent copy = *event;
  std::free(event);
  BtPostEvent(&copy);
  return 0;
}

std::int32_t mtu(std::int32_t id, const char* method) {
  std::shared_ptr<BtConnection> record = slotOfKind(id, kBtKindL2cap);
  if (!record) return -1;
  try {
    XmlRpcVariant answer;
    // The method is called on the connection's own reference, not on the connection manager, and
    // blocks the calling thread. A fault or an answer that is no integer gives -1.
    BtSimCall(record->objectRef + method, XmlRpcVariant(), answer);
    return answer.kind() == kXmlRpcInt ? answer.asInt() : -1;
  } catch (const XmlRpcException&) {
    return -1;
  }
}

struct SlotRequest {
  JabwtEvent head;
  std::int32_t id;
};

std::int32_t mtuWorker(JabwtEvent* event) {
  std::int32_t id = reinterpret_cast<SlotRequest*>(event)->id;
  // The getters look the slot up again, so a connection closed since submission completes with -1.
  event->status = event->eventCode == kBtEventGotTransmitMtu ? BtL2capGetTransmitMtu(id) : BtL2capGetReceiveMtu(id);
  postAndFree(event);
  return 0;
}

std::int32_t submitMtu(std::int32_t callerId, std::int32_t code, std::int32_t id) {
  if (!slotOfKind(id, kBtKindL2cap)) return -1;
  auto* request = reinterpret_cast<SlotRequest*>(BtNewEvent(callerId, sizeof(SlotRequest), code));
  if (!request) return -1;
  request->id = id;
  return BtSubmitRequest(&mtuWorker, &request->head);
}

std::int32_t peerAddress(std::int32_t id, std::int32_t kind, std::uint8_t* address) {
  std::shared_ptr<BtConnection> record = slotOfKind(id, kind);
  if (!record) return -1;
  // This is the address stored by submitConnect or acceptWorker, so it can be read before a
  // connect has completed; a fresh slot gives zeros.
  std::memcpy(address, record->key.address, 6);
  return 0;
}

// Compares field by field and leaves out the key's unused bytes, so their content cannot make
// equal keys differ.
bool sameKey(const BtConnectionKey& a, const BtConnectionKey& b) {
  return std::memcmp(a.address, b.address, 6) == 0 && a.kind == b.kind && a.psmOrChannel == b.psmOrChannel;
}

}  // namespace

std::int32_t RkBluetoothSocketCreate(std::int32_t* id, std::int32_t kind) {
  if (kind != kBtKindL2cap && kind != kBtKindRfcomm) return -1;
  std::lock_guard<std::mutex> guard(tableMutex);
  // The lowest free slot wins: with 0 and 2 taken the new id is 1. Clearing the closing flag under
  // the same lock keeps a new connection from looking closed. With all 16 taken the result is -1
  // and id is left as it was.
  for (std::int32_t i = 0; i < kBtConnectionSlots; ++i) {
    if (slots[i]) continue;
    auto record = std::make_shared<BtConnection>();
    record->key.kind = kind;
    slots[i] = record;
    closing[i] = false;
    *id = i;
    return 0;
  }
  return -1;
}

std::int32_t RkBluetoothSocketClose(std::int32_t callerId, std::int32_t id, std::int32_t kind) {
  if (kind != kBtKindL2cap && kind != kBtKindRfcomm) return -1;
  return BtConnectionClose(callerId, id);
}

std::int32_t BtL2capConnect(std::int32_t callerId, std::int32_t id, const std::uint8_t* address, std::int32_t psm,
                            std::int32_t mtuA, std::int32_t mtuB, std::int32_t flags) {
  return submitConnect(callerId, kBtEventL2capConnected, id, kBtKindL2cap, address, psm, mtuA, mtuB, flags);
}

std::int32_t BtRfcommConnect(std::int32_t callerId, std::int32_t id, const std::uint8_t* address,
                             std::int32_t channel, std::int32_t flags) {
  return submitConnect(callerId, kBtEventRfcommConnected, id, kBtKindRfcomm, address, channel, 0, 0, flags);
}

std::int32_t BtL2capListen(std::int32_t callerId, std::int32_t id, std::int32_t mtuA, std::int32_t mtuB,
                          std::int32_t flags) {
  return submitListen(callerId, kBtEventL2capListening, id, kBtKindL2cap, mtuA, mtuB, flags);
}

std::int32_t BtRfcommListen(std::int32_t callerId, std::int32_t id, std::int32_t flags) {
  return submitListen(callerId, kBtEventRfcommListening, id, kBtKindRfcomm, 0, 0, flags);
}

std::int32_t BtL2capAccept(std::int32_t callerId, std::int32_t id) {
  return submitAccept(callerId, kBtEventL2capAccepted, id, kBtKindL2cap);
}

std::int32_t BtRfcommAccept(std::int32_t callerId, std::int32_t id) {
  return submitAccept(callerId, kBtEventRfcommAccepted, id, kBtKindRfcomm);
}

std::int32_t BtL2capGetTransmitMtu(std::int32_t id) { return mtu(id, ".getTransmitMTU"); }
std::int32_t BtL2capGetReceiveMtu(std::int32_t id) { return mtu(id, ".getReceiveMTU"); }

std::int32_t BtL2capRequestTransmitMtu(std::int32_t callerId, std::int32_t id) {
  return submitMtu(callerId, kBtEventGotTransmitMtu, id);
}

std::int32_t BtL2capRequestReceiveMtu(std::int32_t callerId, std::int32_t id) {
  return submitMtu(callerId, kBtEventGotReceiveMtu, id);
}

std::int32_t BtL2capSend(std::int32_t callerId, std::int32_t id, const std::uint8_t* data, std::int32_t length) {
  // The const is cast away because DataRequest carries the pointer for both directions.
  return submitData(callerId, kBtEventL2capSent, id, kBtKindL2cap, const_cast<std::uint8_t*>(data), length);
}

std::int32_t BtL2capReceive(std::int32_t callerId, std::int32_t id, std::uint8_t* buffer, std::int32_t size) {
  return submitData(callerId, kBtEventL2capReceived, id, kBtKindL2cap, buffer, size);
}

std::int32_t BtL2capIsReady(std::int32_t id) {
  std::shared_ptr<BtConnection> record = slotOfKind(id, kBtKindL2cap);
  // A missing slot counts as not ready, 0, whereas BtRfcommAvailable reports it as -1.
  return record ? BtDataSocketPacketReady(record->dataSocket) : 0;
}

std::int32_t BtRfcommWrite(std::int32_t callerId, std::int32_t id, const std::uint8_t* data, std::int32_t length) {
  return submitData(callerId, kBtEventRfcommWritten, id, kBtKindRfcomm, const_cast<std::uint8_t*>(data), length);
}

std::int32_t BtRfcommRead(std::int32_t callerId, std::int32_t id, std::uint8_t* buffer, std::int32_t length) {
  return submitData(callerId, kBtEventRfcommRead, id, kBtKindRfcomm, buffer, length);
}

std::int32_t BtRfcommAvailable(std::int32_t id) {
  std::shared_ptr<BtConnection> record = slotOfKind(id, kBtKindRfcomm);
  return record ? BtDataSocketAvailable(record->dataSocket) : -1;
}

std::int32_t BtL2capGetPeerAddress(std::int32_t id, std::uint8_t* address) {
  return peerAddress(id, kBtKindL2cap, address);
}

std::int32_t BtRfcommGetPeerAddress(std::int32_t id, std::uint8_t* address) {
  return peerAddress(id, kBtKindRfcomm, address);
}

std::int32_t BtConnectionClose(std::int32_t callerId, std::int32_t id) {
  // Two closes may both pass this check before a worker runs; the second then completes with -1,
  // as the slot is empty.
  if (!BtConnectionAt(id)) return -1;
  auto* request = reinterpret_cast<CloseRequest*>(BtNewEvent(callerId, sizeof(CloseRequest), kBtEventSocketClosed));
  if (!request) return -1;
  request->id = id;
  return BtSubmitRequest(&closeWorker, &request->head);
}

std::shared_ptr<BtConnection> BtConnectionAt(std::int32_t id) {
  // Accepts any id, so the -1 of allocate or BtConnectionFindByKey can be passed in directly and
  // gives null.
  if (!validId(id)) return nullptr;
  std::lock_guard<std::mutex> guard(tableMutex);
  return slots[id];
}

std::int32_t BtConnectionFindByKey(const BtConnectionKey& key) {
  std::lock_guard<std::mutex> guard(tableMutex);
  // Keys need not be unique: two accepted connections from one peer on the same PSM share one, and
  // the lowest slot is returned.
  for (std::int32_t i = 0; i < kBtConnectionSlots; ++i)
    if (slots[i] && sameKey(slots[i]->key, key)) return i;
  return -1;
}

bool BtConnectionSetAuthorized(const BtConnectionKey& key) {
  std::shared_ptr<BtConnection> record = BtConnectionAt(BtConnectionFindByKey(key));
  if (!record) return false;
  record->state |= kBtStateAuthorized;
  return true;
}

std::int32_t BtConnectionIsAuthorized(const BtConnectionKey& key) {
  std::shared_ptr<BtConnection> record = BtConnectionAt(BtConnectionFindByKey(key));
  return record && (record->state & kBtStateAuthorized) ? 1 : 0;
}

std::int32_t BtConnectionRelease(std::int32_t id) {
  std::shared_ptr<BtConnection> record;
  {
    std::lock_guard<std::mutex> guard(tableMutex);
    if (!validId(id)) return -1;
    // Moving the pointer out empties the slot under the lock, so of several releases only one gets
    // the record and goes on to close it.
    record = std::move(slots[id]);
    if (record) closing[id] = true;
  }
  if (!record) return -1;
  // Wakes a read or an accept that waits on the socket; its worker sees `released`.
  record->released = true;
  // Done after the lock is dropped, so a slow socket or simulator does not hold up other users of
  // the table. released must be set first, or a woken worker could take the closed socket for an
  // end of stream.
  BtDataSocketClose(record->dataSocket);
  // The slot is free by now whatever is returned; -1 here only means that the simulator had
  // nothing to close.
  if (record->objectRef.empty()) return -1;
  try {
    return closeAtSimulator(*record);
  } catch (const XmlRpcException&) {
    return -1;
  }
}

// An id outside the table counts as closing, which also keeps it from indexing the array.
bool BtConnectionIsClosing(std::int32_t id) { return !validId(id) || closing[id]; }

void BtConnectionCloseAll() {
  // Empty slots just return -1, which is ignored along with the other results.
  for (std::int32_t id = 0; id < kBtConnectionSlots; ++id) BtConnectionRelease(id);
}
