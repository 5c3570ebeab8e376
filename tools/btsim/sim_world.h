// The simulator's model: one virtual device per connected emulator (made by its bootstrap
// call, gone when its bootstrap connection closes or it shuts down) and the scripted
// devices and faults of the configuration file; the answers to the methods the
// emulator calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/btsim/sim_protocol.h"

struct SimDevice {
  std::string address;  // 12 upper-case hexadecimal digits
  std::string name;
  std::int32_t deviceClass = 0;
  std::int32_t discoverable = 0;
  bool scripted = false;  // from the configuration file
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
  // The HTTP answer to a call on the session of the device at `address`.
  std::string answer(const SimCall& call, const std::string& address);
  SimDevice* find(const std::string& address);

 private:
  const SimScriptedFault* scriptedFault(const std::string& method) const;

  std::vector<SimDevice> devices_;
  std::vector<SimScriptedFault> faults_;
  std::uint32_t nextClient_ = 1;
};

// The class of device of a new emulator's device: a phone (major 0x200, minor
// smartphone 0x0C) offering telephony and object transfer.
inline constexpr std::int32_t kSimClientDeviceClass = 0x50020C;
