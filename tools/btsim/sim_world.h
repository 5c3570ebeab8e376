// The simulator's model: one virtual device per connected emulator (made by its bootstrap
// call, gone when its bootstrap connection closes or it shuts down) and the scripted
// devices and faults of the configuration file; the answers to the methods the
// emulator calls.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/btsim/sim_protocol.h"
#include "tools/btsim/sim_sdp.h"

// The reference of a device's discovery agent: the prefix and the device's address.
inline constexpr char kSimAgentPrefix[] = "btsim/DiscoveryAgent/";
// A class of device as the protocol answers it: the struct {majorDeviceClass,
// minorDeviceClass, serviceClass} of the bits.
XmlRpcVariant SimDeviceClassValue(std::int32_t bits);

struct SimDevice {
  std::string address;  // 12 upper-case hexadecimal digits
  std::string name;
  std::int32_t deviceClass = 0;
  std::int32_t discoverable = 0;
  bool scripted = false;  // from the configuration file
  // Registered service records by handle: attribute id to encoded value.
  std::map<std::int32_t, std::map<std::int32_t, SimBytes>> records;
  std::int32_t authenticatedWith = 0, encryptedWith = 0;  // link state asked of any peer
};

// An emulator's inquiry or search listener: the events its polls take, each due at a time.
struct SimListener {
  std::string owner, reference;
  std::deque<std::pair<std::int64_t, XmlRpcVariant>> events;
};

// A call the simulator answers later: an accept until a client comes, a connect until
// the notifier accepts.
struct SimHeldConnect {
  int callId;
  std::string client;
  std::int32_t receiveMtu, transmitMtu;
};

struct SimNotifier {
  std::string reference, owner;
  bool l2cap = false;
  std::int32_t port = 0;  // RFCOMM channel or L2CAP PSM
  std::int32_t receiveMtu = 0, transmitMtu = 0;
  int heldAccept = -1;
  std::deque<SimHeldConnect> waiting;
};

// One end of a connection.
struct SimLink {
  std::string reference, owner, peer;
  std::int32_t receiveMtu = 0, transmitMtu = 0;
};

struct SimScriptedFault {
  std::string method;  // a whole method name, or a suffix beginning with "."
  std::int32_t code = 0;
  std::string text;
  bool asClass = false;
};

class SimWorld {
 public:
  // Lines "device ADDRESS CLASS NAME..." and "fault METHOD CODE faultString|faultClass
  // TEXT..."; false with the line's complaint.
  bool loadConfig(const std::string& text, std::string* error);
  // The new device of a connecting emulator.
  const SimDevice& addClient(const std::string& friendlyName);
  void removeClient(const std::string& address);
  const std::vector<SimDevice>& devices() const { return devices_; }
  // The HTTP answer to a bootstrap call; the new device's address when one was made.
  std::string answerBootstrap(const SimCall& call, int (*openSession)(const std::string& address),
                              std::string* madeAddress);
  // The HTTP answer to a call on the session of the device at `address`; empty when the
  // answer is held (see takeReleased). `callId` names the call among those in flight.
  std::string answer(const SimCall& call, const std::string& address, int callId);
  SimDevice* find(const std::string& address);
  // Answers of held calls that are due now: (call id, HTTP answer).
  std::vector<std::pair<int, std::string>> takeReleased();
  // The call's connection closed: a held answer for it is dropped.
  void forgetCall(int callId);
  // The base of the data ports, as dovra/ConnectionManager.getDataPortBase answers it.
  void setDataPortBase(std::int32_t base) { dataPortBase_ = base; }
  // Milliseconds between the events of an inquiry or a search.
  void setEventStep(std::int32_t milliseconds) { eventStep_ = milliseconds; }

 private:
  const SimScriptedFault* scriptedFault(const std::string& method) const;
  // The services side: inquiry, search, records, connections, link manager. Empty
  // when the method is not one of theirs.
  std::string answerServices(const SimCall& call, SimDevice& self, int callId, bool* handled);
  std::string startInquiry(const SimCall& call, SimDevice& self);
  std::string nextEvent(const std::string& reference, const SimDevice& self);
  std::string searchServices(const SimCall& call, SimDevice& self);
  std::string retrieveAttributes(const SimCall& call);
  std::string recordMethod(const std::string& target, const std::string& name, const SimCall& call);
  std::string serviceDatabase(const std::string& name, const SimCall& call, SimDevice& self);
  std::string listen(const SimCall& call, SimDevice& self, bool l2cap);
  std::string accept(const SimCall& call, int callId);
  std::string connect(const SimCall& call, SimDevice& self, bool l2cap, int callId);
  std::string closeObject(const SimCall& call);
  // Pairs a waiting connect with a waiting accept of the notifier; the answers are released.
  void pair(SimNotifier& notifier);
  void dropObjectsOf(const std::string& address);
  SimNotifier* findNotifier(const std::string& reference);
  SimLink* findLink(const std::string& reference);
  void release(int callId, std::string answer);

  std::vector<SimListener> listeners_;
  std::vector<SimNotifier> notifiers_;
  std::vector<SimLink> links_;
  std::vector<std::pair<int, std::string>> released_;
  std::int32_t nextObject_ = 1;
  std::int32_t nextHandle_ = 0x10001;
  std::int32_t eventStep_ = 200;
  std::int32_t dataPortBase_ = 20000;

  std::vector<SimDevice> devices_;
  std::vector<SimScriptedFault> faults_;
  std::uint32_t nextClient_ = 1;
};

// The class of device of a new emulator's device: a phone (major 0x200, minor
// smartphone 0x0C) offering telephony and object transfer.
inline constexpr std::int32_t kSimClientDeviceClass = 0x50020C;
