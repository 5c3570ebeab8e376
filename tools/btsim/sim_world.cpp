/*
 * Keeps the list of simulated devices and answers the calls made to them. loadConfig fills in
 * scripted devices and faults; answerBootstrap then adds a client device and opens its session,
 * whose calls go through answer. There a scripted fault comes first, then the check that the
 * device still exists, then answerServices, and last the local device and device manager methods.
 * Addresses in the list are unique and in upper case, which find relies on. An empty answer means
 * the call is held and will be answered later.
 */
#include "tools/btsim/sim_world.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

const char kLocalPrefix[] = "btsim/LocalDevice/";
const char kNotSupported[] = "not supported by this simulator";

// Twelve digits without separators. The cast is needed because isxdigit is undefined for negative
// chars.
bool isAddress(const std::string& text) {
  if (text.size() != 12) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}


}  // namespace

// Stops at the first bad line and names it; what earlier lines added stays in the world. Blank
// lines and those starting with # are skipped but counted.
bool SimWorld::loadConfig(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    auto complain = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (keyword == "device") {
      SimDevice device;
      std::string classText;
      if (!(words >> device.address >> classText)) return complain("device needs ADDRESS CLASS NAME");
      if (!isAddress(device.address)) return complain("the address must be 12 hexadecimal digits");
      char* end = nullptr;
      // Base 0 takes decimal, 0x hexadecimal and leading-zero octal, so 0x5A020C and 5898764 are
      // the same class. Text left after the number is refused.
      long bits = std::strtol(classText.c_str(), &end, 0);
      if (*end || bits < 0 || bits > 0xFFFFFF) return complain("the class of device must be a 24-bit number");
      // The name is the rest of the line and may hold spaces.
      std::getline(words >> std::ws, device.name);
      if (device.name.empty()) return complain("device needs a name");
      // Upper case before the lookup, so that two spellings of one address count as a duplicate.
      device.address = SimUpper(device.address);
      if (find(device.address)) return complain("address " + device.address + " is given twice");
      device.deviceClass = static_cast<std::int32_t>(bits);
      device.discoverable = 0x9E8B33;
      // Keeps removeClient from erasing the device.
      device.scripted = true;
      devices_.push_back(device);
    } else if (keyword == "fault") {
      SimScriptedFault fault;
      std::string form;
      if (!(words >> fault.method >> fault.code >> form) || (form != "faultString" && form != "faultClass"))
        return complain("fault needs METHOD CODE faultString|faultClass TEXT");
      fault.asClass = form == "faultClass";
      std::getline(words >> std::ws, fault.text);
      faults_.push_back(fault);
    } else {
      return complain("unknown keyword " + keyword);
    }
  }
  return true;
}

// Compares exactly, so callers pass upper case. Don't keep the pointer across adding or removing a
// device.
SimDevice* SimWorld::find(const std::string& address) {
  for (SimDevice& device : devices_)
    if (device.address == address) return &device;
  return nullptr;
}

const SimDevice& SimWorld::addClient(const std::string& friendlyName) {
  SimDevice device;
  char address[13];
  do {
    // The mask keeps the counter to six digits, which with the six fixed ones and the final zero
    // fill the 13 chars; 26 ends in 00001A. The loop passes over addresses already taken.
    std::snprintf(address, sizeof address, "0B0D5E%06X", static_cast<unsigned>(nextClient_++ & 0xFFFFFF));
  } while (find(address));
  device.address = address;
  device.name = friendlyName;
  device.deviceClass = kSimClientDeviceClass;
  devices_.push_back(device);
  return devices_.back();
}

void SimWorld::removeClient(const std::string& address) {
  // For a scripted device too, though the device itself stays. The address may be the device's own
  // field, as in shutdown, so it must not be read after the erase below.
  dropObjectsOf(address);
  for (auto it = devices_.begin(); it != devices_.end(); ++it) {
    if (it->address == address && !it->scripted) {
      devices_.erase(it);
      return;
    }
  }
}

const SimScriptedFault* SimWorld::scriptedFault(const std::string& method) const {
  for (const SimScriptedFault& fault : faults_) {
    // A fault written as ".connectSPP" applies to that method on any target; without the dot the
    // whole name must match. The first fitting fault in the configuration wins.
    bool suffix = fault.method[0] == '.' && method.size() >= fault.method.size() &&
                  method.compare(method.size() - fault.method.size(), fault.method.size(), fault.method) == 0;
    if (suffix || method == fault.method) return &fault;
  }
  return nullptr;
}

std::string SimWorld::answerBootstrap(const SimCall& call, int (*openSession)(const std::string&),
                                      std::string* madeAddress) {
  if (const SimScriptedFault* fault = scriptedFault(call.method)) return SimFault(fault->code, fault->text, fault->asClass);
  if (call.method != "DiscoveryService.launchSurrogateVStack") return SimFault(-1, "unknown method " + call.method);
  std::string name = SimTextParam(call, 0);
  // The device must exist before its session, which is opened by address. If no port can be had it
  // is removed again, and madeAddress is left alone.
  const SimDevice& device = addClient(name.empty() ? "client" : name);
  int port = openSession(device.address);
  if (port <= 0) {
    removeClient(device.address);
    return SimFault(-1, "no session port");
  }
  *madeAddress = device.address;
  return SimAnswer(XmlRpcVariant(static_cast<std::int32_t>(port)));
}

std::string SimWorld::answer(const SimCall& call, const std::string& address, int callId) {
  if (const SimScriptedFault* fault = scriptedFault(call.method)) return SimFault(fault->code, fault->text, fault->asClass);
  SimDevice* self = find(address);
  // A session can outlive its device, for instance after shutdown.
  if (!self) return SimFault(-1, "this device has shut down");
  bool handled = false;
  std::string served = answerServices(call, *self, callId, &handled);
  if (handled) return served;
  const std::string& method = call.method;
  std::size_t point = method.rfind('.');
  std::string target = point == std::string::npos ? method : method.substr(0, point);
  std::string name = point == std::string::npos ? std::string() : method.substr(point + 1);
  std::int32_t number = 0;
  if (method == "javax/bluetooth/LocalDevice.getLocalDevice") return SimAnswer(kLocalPrefix + self->address);
  // Only the caller's own reference matches; another device's ends as not supported.
  if (target == kLocalPrefix + self->address) {
    if (name == "getFriendlyName") return SimAnswer(self->name);
    if (name == "getBluetoothAddress") return SimAnswer(self->address);
    if (name == "getDiscoverable") return SimAnswer(self->discoverable);
    if (name == "getDiscoveryAgent") return SimAnswer(kSimAgentPrefix + self->address);
    if (name == "getDeviceClass") return SimAnswer(SimDeviceClassValue(self->deviceClass));
    if (name == "setDiscoverable") {
      if (!SimIntParam(call, 0, &number)) return SimFault(-1, "setDiscoverable needs an int mode");
      // An unknown mode is answered false and changes nothing; it is not a fault.
      bool known = number == 0 || (number >= 0x9E8B00 && number <= 0x9E8B3F);
      if (known) self->discoverable = number;
      return SimAnswer(known);
    }
  }
  if (target == "dovra/DeviceManager") {
    if (name == "shutdown") {
      // This erases the device self points to, so nothing may use self afterwards.
      removeClient(self->address);
      return SimAnswer(true);
    }
    if (name == "setDeviceClass") {
      if (!SimIntParam(call, 0, &number) || number < 0 || number > 0xFFFFFF)
        return SimFault(-1, "setDeviceClass needs a 24-bit int");
      self->deviceClass = number;
      return SimAnswer(XmlRpcVariant(std::int32_t{0}));
    }
    if (name == "getSecurityMode") return SimAnswer(XmlRpcVariant(std::int32_t{0}));
    if (name == "getPreknownDeviceCount") return SimAnswer(XmlRpcVariant(std::int32_t{0}));
    if (name == "getPreknownDevices") return SimAnswer(XmlRpcVariant::makeArray());
    if (name == "getRemoteFriendlyName") {
      SimDevice* other = find(SimUpper(SimTextParam(call, 0)));
      if (!other) return SimFault(1, "no device " + SimTextParam(call, 0));
      return SimAnswer(other->name);
    }
    if (name == "authorize") return SimAnswer(true);
    if (name == "isTrusted") return SimAnswer(false);
  }
  // Also reached by unknown methods of the targets above.
  return SimFault(-1, method + ": " + kNotSupported);
}
