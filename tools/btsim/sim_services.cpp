// The simulator's Bluetooth services: inquiry and service search (events the emulator's
// listener polls, one step apart so that a cancel can come between them), service
// records and the service database, the link manager, and connections. Connection
// payload never passes here: both ends talk over their data ports; the simulator pairs
// a connect with an accept and answers both.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "tools/btsim/sim_world.h"

namespace {

// An object reached over XML-RPC is named by a string: one of these prefixes plus an address, a
// running number or, for a record, address/handle. answerServices routes a call by the text before
// its last dot, so a prefix must not change in one place alone.
const char kRemotePrefix[] = "btsim/RemoteDevice/";
const char kRecordPrefix[] = "btsim/Record/";
const char kNotifierPrefix[] = "btsim/Notifier/";
const char kLinkPrefix[] = "btsim/Connection/";
// An inquiry with this code finds a device in any discoverable mode; another code finds just the
// devices set to that same code.
constexpr std::int32_t kGiac = 0x9E8B33;
// listen counts up from here in steps of two, which keeps the PSMs odd.
constexpr std::int32_t kFirstDynamicPsm = 0x1001;
// Stands in for a limit that was not given (zero or less) in transmitMtu.
constexpr std::int32_t kLargestMtu = 65535;
// getNextEvent's answer when no event is due.
constexpr std::int32_t kNoEvent = -1;

// Event times come from the steady clock, so setting the machine's wall clock neither delays
// events nor brings them forward. The value only has meaning next to another one from here.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A text shorter than the prefix is simply unequal; compare cuts the length down and does not
// throw at position 0.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Null when the call has too few parameters. The pointer leads into the call and is good only as
// long as the call is.
const XmlRpcVariant* param(const SimCall& call, std::size_t index) {
  return index < call.params.size() ? &call.params.at(index) : nullptr;
}

// Lenient: a missing or non-array parameter gives an empty list, and elements that are not ints
// are skipped.
std::vector<std::int32_t> intArray(const SimCall& call, std::size_t index) {
  std::vector<std::int32_t> values;
  const XmlRpcVariant* p = param(call, index);
  if (!p || p->kind() != kXmlRpcArray) return values;
  for (std::size_t i = 0; i < p->size(); ++i) {
    XmlRpcVariant v = p->at(i);
    if (v.kind() == kXmlRpcInt) values.push_back(v.asInt());
  }
  return values;
}

// Builds the array a poll hands out: the kind first, then its data. Kinds used here: 1 a device
// found, 0 the inquiry's end, 3 records found, 2 the search's end. Without a valid b the array has
// two elements.
XmlRpcVariant event(std::int32_t kind, XmlRpcVariant a, XmlRpcVariant b = XmlRpcVariant()) {
  XmlRpcVariant e = XmlRpcVariant::makeArray();
  e[0] = kind;
  e[1] = a;
  if (b.valid()) e[2] = b;
  return e;
}

}  // namespace

// The parts keep their bit positions and are not shifted down: 0x5A020C gives major 0x0200, minor
// 0x0C and service 0x5A0000. The two lowest bits belong to no part.
XmlRpcVariant SimDeviceClassValue(std::int32_t bits) {
  XmlRpcVariant parts = XmlRpcVariant::makeStruct();
  parts["majorDeviceClass"] = bits & 0x1F00;
  parts["minorDeviceClass"] = bits & 0xFC;
  parts["serviceClass"] = bits & 0xFFE000;
  return parts;
}

namespace {

// The MTU one end sends with: the other end's receive MTU, below its own limit.
std::int32_t transmitMtu(std::int32_t ownLimit, std::int32_t peerReceive) {
  // Zero or less means "no limit given" on either side: own 0 and peer 672 give 672, own 500 and
  // peer 1000 give 500.
  std::int32_t limit = ownLimit > 0 ? ownLimit : kLargestMtu;
  return std::min(limit, peerReceive > 0 ? peerReceive : kLargestMtu);
}

}  // namespace

// Only queues the answer of a call that was held, that is, whose method returned an empty string.
// It goes out once takeReleased has handed it over.
void SimWorld::release(int callId, std::string answer) { released_.emplace_back(callId, std::move(answer)); }

// The swap leaves the queue empty, so an answer is handed out once.
std::vector<std::pair<int, std::string>> SimWorld::takeReleased() {
  std::vector<std::pair<int, std::string>> out;
  out.swap(released_);
  return out;
}

// Takes a held call out of the accept slot or the waiting queue without answering it. Otherwise
// pair could match a live peer with a call nobody is waiting on.
void SimWorld::forgetCall(int callId) {
  for (SimNotifier& n : notifiers_) {
    if (n.heldAccept == callId) n.heldAccept = -1;
    n.waiting.erase(std::remove_if(n.waiting.begin(), n.waiting.end(),
                                   [callId](const SimHeldConnect& h) { return h.callId == callId; }),
                    n.waiting.end());
  }
}

// Null when there is none. The pointer leads into notifiers_, so don't keep it across a listen or
// a close.
SimNotifier* SimWorld::findNotifier(const std::string& reference) {
  for (SimNotifier& n : notifiers_)
    if (n.reference == reference) return &n;
  return nullptr;
}

SimLink* SimWorld::findLink(const std::string& reference) {
  for (SimLink& l : links_)
    if (l.reference == reference) return &l;
  return nullptr;
}

// Removes what a device owns when it leaves. Calls held at its notifiers are answered first,
// because their ids are lost with the notifier and the callers would wait on. The peer's end of a
// connection is a link of its own and stays.
void SimWorld::dropObjectsOf(const std::string& address) {
  for (SimNotifier& n : notifiers_) {
    if (n.owner != address) continue;
    if (n.heldAccept >= 0) release(n.heldAccept, SimFault(-1, "the notifier is closed"));
    for (const SimHeldConnect& h : n.waiting) release(h.callId, SimFault(1, "the service is gone"));
  }
  notifiers_.erase(std::remove_if(notifiers_.begin(), notifiers_.end(),
                                  [&](const SimNotifier& n) { return n.owner == address; }),
                   notifiers_.end());
  links_.erase(std::remove_if(links_.begin(), links_.end(), [&](const SimLink& l) { return l.owner == address; }),
               links_.end());
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const SimListener& l) { return l.owner == address; }),
                   listeners_.end());
}

// Answers a call if it belongs to a service here; otherwise sets handled to false and the caller
// goes on looking. An empty string with handled true means that the call is held and its answer
// will come through release.
std::string SimWorld::answerServices(const SimCall& call, SimDevice& self, int callId, bool* handled) {
  *handled = true;
  const std::string& method = call.method;
  // Splits at the last dot: "btsim/Connection/7.getReceiveMTU" becomes target "btsim/Connection/7"
  // and name "getReceiveMTU". Without a dot the name is empty.
  std::size_t point = method.rfind('.');
  std::string target = point == std::string::npos ? method : method.substr(0, point);
  std::string name = point == std::string::npos ? std::string() : method.substr(point + 1);
  if (target == kSimAgentPrefix + self.address && name == "startInquiry") return startInquiry(call, self);
  // Matched by name alone, since the target is the reference the client itself chose for its
  // listener and has no fixed prefix.
  if (name == "getNextEvent") return nextEvent(target, self);
  // The address is read out of the reference without a lookup, so this works even after the device
  // has gone. The -1 leaves out the terminating zero that sizeof counts.
  if (startsWith(target, kRemotePrefix) && name == "getBluetoothAddress")
    return SimAnswer(target.substr(sizeof kRemotePrefix - 1));
  if (startsWith(target, kRecordPrefix)) return recordMethod(target, name, call);
  if (target == "dovra/ServiceDiscovery") {
    if (name == "searchServices") return searchServices(call, self);
    if (name == "retrieveAttributes") return retrieveAttributes(call);
  }
  if (target == "dovra/ServiceDatabase") return serviceDatabase(name, call, self);
  if (target == "dovra/LinkManager") {
    std::int32_t query = 0;
    // Checked before the method name, so an unknown device is a fault for any link manager call.
    // Stored addresses are upper case and find compares exactly, hence SimUpper.
    if (!find(SimUpper(SimTextParam(call, 0)))) return SimFault(-1, "no device " + SimTextParam(call, 0));
    if (name == "authenticate") {
      // Kept on the calling device as one flag, not per peer; checkStatus reads it back whichever
      // known device is asked about.
      self.authenticatedWith = 1;
      return SimAnswer(XmlRpcVariant(std::int32_t{1}));
    }
    if (name == "encrypt") {
      const XmlRpcVariant* on = param(call, 1);
      // A missing or non-boolean parameter counts as switching encryption off.
      self.encryptedWith = on && on->kind() == kXmlRpcBoolean && XmlRpcVariant(*on).asBool() ? 1 : 0;
      return SimAnswer(XmlRpcVariant(std::int32_t{1}));
    }
    // Query 1 reads the authentication flag, 2 the encryption flag, and other numbers give 0.
    // Without an int the call falls through as not handled.
    if (name == "checkStatus" && SimIntParam(call, 1, &query))
      return SimAnswer(XmlRpcVariant(query == 1 ? self.authenticatedWith : query == 2 ? self.encryptedWith : 0));
  }
  if (target == "dovra/ConnectionManager") {
    if (name == "listenSPP") return listen(call, self, false);
    if (name == "listenL2CAP") return listen(call, self, true);
    // accept and connect get the call's id because they may have to hold the call until the other
    // end turns up.
    if (name == "acceptSPP" || name == "acceptL2CAP") return accept(call, callId);
    if (name == "connectSPP") return connect(call, self, false, callId);
    if (name == "connectL2CAP") return connect(call, self, true, callId);
    if (name == "close") return closeObject(call);
    if (name == "getDataPortBase") return SimAnswer(XmlRpcVariant(dataPortBase_));
    if (name == "getPeer") {
      SimLink* link = findLink(SimTextParam(call, 0));
      return link ? SimAnswer(link->peer) : SimFault(-1, "no connection " + SimTextParam(call, 0));
    }
  }
  if (startsWith(target, kLinkPrefix) && (name == "getTransmitMTU" || name == "getReceiveMTU")) {
    SimLink* link = findLink(target);
    if (!link) return SimFault(-1, "no connection " + target);
    return SimAnswer(XmlRpcVariant(name == "getTransmitMTU" ? link->transmitMtu : link->receiveMtu));
  }
  *handled = false;
  return std::string();
}

// Works out the whole inquiry at once and queues it with due times; nextEvent deals it out. With a
// step of 100 ms and two devices answering, they are due at 100 and 200 and the end at 300.
std::string SimWorld::startInquiry(const SimCall& call, SimDevice& self) {
  std::int32_t code = 0;
  std::string reference = SimTextParam(call, 1);
  if (!SimIntParam(call, 0, &code) || reference.empty()) return SimFault(-1, "startInquiry needs a code and a listener");
  SimListener listener{self.address, reference, {}};
  std::int64_t due = nowMs();
  for (const SimDevice& other : devices_) {
    // Mode 0 does not answer at all. A device in the general mode is not found by an inquiry with
    // a different code.
    bool answers = other.discoverable != 0 && (code == kGiac || other.discoverable == code);
    if (other.address == self.address || !answers) continue;
    due += eventStep_;
    listener.events.emplace_back(due, event(1, kRemotePrefix + other.address, SimDeviceClassValue(other.deviceClass)));
  }
  // One step after the last device, so even an inquiry that finds nothing takes a step and can be
  // cancelled.
  listener.events.emplace_back(due + eventStep_, event(0, XmlRpcVariant(std::int32_t{0})));
  // Added, not replaced: if the reference is already in use, nextEvent drains the older listener
  // first.
  listeners_.push_back(listener);
  return SimAnswer(true);
}

// Hands out at most one event per poll, and only to the device that owns the listener.
std::string SimWorld::nextEvent(const std::string& reference, const SimDevice& self) {
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    SimListener& listener = listeners_[i];
    if (listener.owner != self.address || listener.reference != reference) continue;
    // Events are queued in order of due time, so looking at the front is enough.
    if (listener.events.empty() || listener.events.front().first > nowMs()) {
      XmlRpcVariant none = XmlRpcVariant::makeArray();
      none[0] = kNoEvent;
      return SimAnswer(none);
    }
    XmlRpcVariant next = listener.events.front().second;
    listener.events.pop_front();
    // The listener goes with its last event, the end event; a further poll with that reference is
    // a fault.
    if (listener.events.empty()) listeners_.erase(listeners_.begin() + static_cast<long>(i));
    return SimAnswer(next);
  }
  return SimFault(-1, "no listener " + reference);
}

// Like startInquiry, queues the outcome for polling. Records must carry all the wanted UUIDs to
// match.
std::string SimWorld::searchServices(const SimCall& call, SimDevice& self) {
  std::string reference = SimTextParam(call, 3);
  if (reference.empty()) return SimFault(-1, "searchServices needs a listener");
  const XmlRpcVariant* uuidParam = param(call, 2);
  std::vector<std::string> wanted;
  // A missing or non-array parameter leaves the list empty, and then every record of the device
  // matches.
  for (std::size_t i = 0; uuidParam && uuidParam->kind() == kXmlRpcArray && i < uuidParam->size(); ++i) {
    XmlRpcVariant uuid = uuidParam->at(i);
    if (uuid.kind() == kXmlRpcString) wanted.push_back(SimUpper(uuid.asString()));
  }
  SimListener listener{self.address, reference, {}};
  std::int64_t due = nowMs() + eventStep_;
  const std::int32_t transaction = 1;
  SimDevice* host = find(SimUpper(SimTextParam(call, 0)));
  if (!host) {
    // An unknown device is not a fault of the call: the call is answered true and the search ends
    // with code 6, where a search that was carried out ends with 1.
    listener.events.emplace_back(due, event(2, XmlRpcVariant(transaction), XmlRpcVariant(std::int32_t{6})));
  } else {
    XmlRpcVariant found = XmlRpcVariant::makeArray();
    std::size_t count = 0;
    for (const auto& [handle, attributes] : host->records) {
      std::vector<std::string> has = SimRecordUuids(attributes);
      bool all = true;
      for (const std::string& uuid : wanted) all = all && std::find(has.begin(), has.end(), uuid) != has.end();
      if (all) found[count++] = kRecordPrefix + host->address + "/" + std::to_string(handle);
    }
    // Without a match there is no records event and the end is due after one step; with one, the
    // records come after one step and the end after two.
    if (count > 0) {
      listener.events.emplace_back(due, event(3, found, XmlRpcVariant(transaction)));
      due += eventStep_;
    }
    listener.events.emplace_back(due, event(2, XmlRpcVariant(transaction), XmlRpcVariant(std::int32_t{1})));
  }
  listeners_.push_back(listener);
  return SimAnswer(true);
}

// Failure is told by a status of -1 inside a normal answer, not by a fault.
std::string SimWorld::retrieveAttributes(const SimCall& call) {
  std::int32_t handle = 0;
  SimDevice* host = find(SimUpper(SimTextParam(call, 0)));
  XmlRpcVariant answer = XmlRpcVariant::makeStruct();
  if (!host || !SimIntParam(call, 1, &handle) || !host->records.count(handle)) {
    answer["status"] = -1;
    return SimAnswer(answer);
  }
  // The count above makes sure the handle exists; the index operator would otherwise add an empty
  // record.
  SimBytes data = SimWriteRecord(host->records[handle], intArray(call, 2));
  answer["status"] = 0;
  answer["bytes"] = XmlRpcVariant(data.data(), data.size());
  answer["length"] = static_cast<std::int32_t>(data.size());
  return SimAnswer(answer);
}

std::string SimWorld::recordMethod(const std::string& target, const std::string& name, const SimCall& call) {
  std::string rest = target.substr(sizeof kRecordPrefix - 1);
  // What follows the prefix is address/handle, such as ADDRESS/65537. Without a slash host stays
  // null and the call is a fault.
  std::size_t slash = rest.find('/');
  SimDevice* host = slash == std::string::npos ? nullptr : find(rest.substr(0, slash));
  std::int32_t handle = slash == std::string::npos ? 0 : std::atoi(rest.c_str() + slash + 1);
  if (!host || !host->records.count(handle)) return SimFault(-1, "no record " + target);
  const std::map<std::int32_t, SimBytes>& attributes = host->records[handle];
  if (name == "getHostDevice") return SimAnswer(kRemotePrefix + host->address);
  if (name == "getAttributeIDs") {
    XmlRpcVariant ids = XmlRpcVariant::makeArray();
    std::size_t i = 0;
    for (const auto& entry : attributes) ids[i++] = entry.first;
    return SimAnswer(ids);
  }
  std::int32_t id = 0;
  if (name == "getAttributeValue" && SimIntParam(call, 0, &id)) {
    auto found = attributes.find(id);
    if (found == attributes.end()) return SimFault(-1, "no attribute " + std::to_string(id));
    return SimAnswer(SimElementValue(found->second));
  }
  return SimFault(-1, target + "." + name + ": not supported by this simulator");
}

// Works on the caller's own records. They live in the device, where searchServices and
// recordMethod find them.
std::string SimWorld::serviceDatabase(const std::string& name, const SimCall& call, SimDevice& self) {
  std::int32_t handle = 0;
  // Only reserves a handle; nothing can be found under it until registerRecord stores a record.
  if (name == "createRecord") return SimAnswer(XmlRpcVariant(nextHandle_++));
  // registerRecord takes the bytes first; the other methods take the handle first. Unreadable
  // bytes matter only to register and update, so unregister may leave them out.
  const XmlRpcVariant* bytes = param(call, name == "registerRecord" ? 0 : 1);
  std::map<std::int32_t, SimBytes> attributes;
  bool readable = bytes && bytes->kind() == kXmlRpcBase64 && SimReadRecord(XmlRpcVariant(*bytes).asBinary(), &attributes);
  if (name == "registerRecord") {
    if (!readable) return SimFault(-1, "not a service record");
    // The handle the record carries, when the simulator gave it out and it is free.
    auto given = attributes.find(0);
    handle = 0;
    // Attribute 0 must be a type byte 0x0A and four bytes, highest first: 0A 00 01 00 05 is handle
    // 65541.
    if (given != attributes.end() && given->second.size() == 5 && given->second[0] == 0x0A)
      handle = static_cast<std::int32_t>(given->second[1] << 24 | given->second[2] << 16 | given->second[3] << 8 |
                                         given->second[4]);
    // Numbers at or above nextHandle_ were not given out yet; taking one would let a later handle
    // collide with it.
    if (handle <= 0 || handle >= nextHandle_ || self.records.count(handle)) handle = nextHandle_++;
    // Rewritten so that the record states the handle it is stored under, even when a new one was
    // chosen. updateRecord does the same.
    attributes[0] = SimUint4Element(static_cast<std::uint32_t>(handle));
    self.records[handle] = attributes;
    return SimAnswer(XmlRpcVariant(handle));
  }
  if (!SimIntParam(call, 0, &handle) || !self.records.count(handle)) return SimFault(-1, "no record of this device");
  if (name == "updateRecord") {
    if (!readable) return SimFault(-1, "not a service record");
    attributes[0] = SimUint4Element(static_cast<std::uint32_t>(handle));
    // Replaces the whole record; attributes absent from the new bytes are gone.
    self.records[handle] = attributes;
    return SimAnswer(XmlRpcVariant(std::int32_t{0}));
  }
  if (name == "unregisterRecord") {
    self.records.erase(handle);
    return SimAnswer(XmlRpcVariant(std::int32_t{0}));
  }
  return SimFault(-1, "dovra/ServiceDatabase." + name + ": not supported by this simulator");
}

std::string SimWorld::listen(const SimCall& call, SimDevice& self, bool l2cap) {
  SimNotifier notifier;
  notifier.reference = kNotifierPrefix + std::to_string(nextObject_++);
  notifier.owner = self.address;
  notifier.l2cap = l2cap;
  if (l2cap) {
    // An MTU of zero or less is settled later, in pair.
    SimIntParam(call, 0, &notifier.receiveMtu);
    SimIntParam(call, 1, &notifier.transmitMtu);
  }
  std::int32_t port = l2cap ? kFirstDynamicPsm : 1;
  // Starts over after each step up, since the next number may belong to a notifier already passed:
  // with 2 and 1 taken in that order, the passes try 1, 2, then 3. Numbers are counted per device
  // and protocol, so two devices can both have channel 1.
  for (bool taken = true; taken;) {
    taken = false;
    for (const SimNotifier& n : notifiers_)
      if (n.owner == self.address && n.l2cap == l2cap && n.port == port) taken = true;
    if (taken) port += l2cap ? 2 : 1;
  }
  if (!l2cap && port > 30) return SimFault(3, "no free RFCOMM channel");
  notifier.port = port;
  notifiers_.push_back(notifier);
  XmlRpcVariant answer = XmlRpcVariant::makeStruct();
  answer["notifier"] = notifier.reference;
  answer[l2cap ? "psm" : "channel"] = port;
  return SimAnswer(answer);
}

std::string SimWorld::accept(const SimCall& call, int callId) {
  SimNotifier* notifier = findNotifier(SimTextParam(call, 0));
  if (!notifier) return SimFault(-1, "no notifier " + SimTextParam(call, 0));
  if (notifier->heldAccept >= 0) return SimFault(-1, "an accept is already waiting");
  // Set before pair, which needs both ends. If a client is already waiting, the answer is queued
  // at once, yet the call still returns empty.
  notifier->heldAccept = callId;
  pair(*notifier);
  return std::string();
}

std::string SimWorld::connect(const SimCall& call, SimDevice& self, bool l2cap, int callId) {
  std::int32_t port = 0;
  SimDevice* host = find(SimUpper(SimTextParam(call, 0)));
  if (!host || !SimIntParam(call, 1, &port)) return SimFault(5, "no device " + SimTextParam(call, 0) + " in reach");
  for (SimNotifier& notifier : notifiers_) {
    if (notifier.owner != host->address || notifier.l2cap != l2cap || notifier.port != port) continue;
    // Zero MTUs stand for "not given"; RFCOMM leaves them so.
    SimHeldConnect held{callId, self.address, 0, 0};
    if (l2cap) {
      SimIntParam(call, 2, &held.receiveMtu);
      SimIntParam(call, 3, &held.transmitMtu);
    }
    // Joins the queue even when no accept is waiting; a later accept picks up the oldest client.
    notifier.waiting.push_back(held);
    pair(notifier);
    return std::string();
  }
  return SimFault(1, std::string(l2cap ? "no L2CAP service at PSM " : "no RFCOMM service at channel ") +
                         std::to_string(port));
}

// Matches at most one client with the held accept. accept and connect both call it after adding
// their side, so no matching pair is left lying.
void SimWorld::pair(SimNotifier& notifier) {
  if (notifier.heldAccept < 0 || notifier.waiting.empty()) return;
  SimHeldConnect client = notifier.waiting.front();
  notifier.waiting.pop_front();
  SimLink server{kLinkPrefix + std::to_string(nextObject_++), notifier.owner, client.client, 0, 0};
  SimLink near{kLinkPrefix + std::to_string(nextObject_++), client.client, notifier.owner, 0, 0};
  if (notifier.l2cap) {
    // Both receive MTUs must be settled before the transmit ones, which depend on the opposite
    // end. Server receive 1000 and transmit 0, client receive 0 and transmit 500: the client
    // receives 672, the server sends 672 and the client sends 500.
    server.receiveMtu = notifier.receiveMtu > 0 ? notifier.receiveMtu : 672;
    near.receiveMtu = client.receiveMtu > 0 ? client.receiveMtu : 672;
    server.transmitMtu = transmitMtu(notifier.transmitMtu, near.receiveMtu);
    near.transmitMtu = transmitMtu(client.transmitMtu, server.receiveMtu);
  }
  // The links are stored before the answers are queued, so a reference is valid by the time its
  // client learns it.
  links_.push_back(server);
  links_.push_back(near);
  release(notifier.heldAccept, SimAnswer(server.reference));
  release(client.callId, SimAnswer(near.reference));
  notifier.heldAccept = -1;
}

// Closes a notifier or one end of a connection. The other end stays open until its owner closes it
// or leaves. Both loops return right after the erase, which invalidates the iterator.
std::string SimWorld::closeObject(const SimCall& call) {
  std::string reference = SimTextParam(call, 0);
  for (auto it = notifiers_.begin(); it != notifiers_.end(); ++it) {
    if (it->reference != reference) continue;
    if (it->heldAccept >= 0) release(it->heldAccept, SimFault(-1, "the notifier is closed"));
    for (const SimHeldConnect& h : it->waiting) release(h.callId, SimFault(1, "the service is gone"));
    notifiers_.erase(it);
    return SimAnswer(true);
  }
  for (auto it = links_.begin(); it != links_.end(); ++it) {
    if (it->reference != reference) continue;
    links_.erase(it);
    return SimAnswer(true);
  }
  return SimFault(-1, "no object " + reference);
}
