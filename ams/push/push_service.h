// Push support as the application manager sees it: start and end with the platform,
// the push thread that hands pending pushes and due alarms to the manager every 500 ms,
// registration from an application's attributes at install time, removal at uninstall,
// and the permission decisions of installation and launch.
//
// Start (with the platform) starts the networking services, registers the handlers,
// reads both files and starts the push thread. Each tick hands the manager the first
// slot with pending input, else the latest due alarm (every past alarm then goes), through
// PushHostServices::launch; a refused launch discards the input. The end stops the
// thread cooperatively, writes both files and stops every listener.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The push launch record handed to the application manager.
struct NAppPushEvent {
  char name[256];
  std::uint32_t nameLength;
  char vendor[256];
  std::uint32_t vendorLength;
  char midlet[256];
  std::uint32_t midletLength;
};

constexpr std::int32_t kPushLaunchBusy = 1;

// What push asks of the application manager.
class PushHostServices {
 public:
  virtual ~PushHostServices() = default;
  // NAppAmsLaunchByPush: 0 accepted or ignored, kPushLaunchBusy another push waits for
  // its question (this one not taken), negative refused. connection may be null.
  virtual std::int32_t launch(const NAppPushEvent&, const char*) { return -1; }
  // A yes/no question on the handset screen: 2 for yes.
  virtual std::int32_t ask(const std::string&, const std::string&) { return 0; }
};
void PushSetHostServices(PushHostServices* services);  // null: nothing launches, every question is no
PushHostServices& PushHost();

// 0, or -10 when the socket or datagram push cannot start. Later calls do nothing until
// PushAMSFinalize.
std::int32_t PushAMSInitialize();
void PushAMSFinalize();

// One tick of the push thread at the time now: 1 something was handed to the manager,
// 0 nothing waited, -1 the manager refused (the connection's input is then discarded),
// kPushLaunchBusy the manager had another push waiting: a due alarm stays in the table
// for a later tick, as a connection keeps its input.
std::int32_t PushEventTick(std::uint64_t now);
// Tests: no thread; ticks are run by hand.
void PushSetThreadEnabled(bool enabled);

// An application's attributes by name (descriptor values first); false when absent.
using PushAttributeLookup = std::function<bool(const std::string& name, std::string* value)>;

// Install-time registration of the MIDlet-Push-<n> attributes. checkDeclared is set for
// the trusted domains; state is the application's state word of the PushRegistry group
// (null: no tables, nothing to ask). 0, or -1 bad attribute, -2 permission, -3 refused
// by the registry, -4 no handler for a declared scheme. On failure the suite's earlier
// entries and alarms are as they were.
std::int32_t PushRegisterFromDescriptor(const PushAttributeLookup& attributes, bool checkDeclared,
                                        std::uint32_t* state);
// 1 when name is one of the comma-separated fields of MIDlet-Permissions.
std::int32_t PushCheckDeclaredPermission(const PushAttributeLookup& attributes, const std::string& name);
// Decides, asking when the state says so; a yes on a blanket state sets the granted bit.
bool PushAskUserPermission(const std::string& suite, const std::string& vendor, std::uint32_t* state);
// At push launch: the installed suite's PushRegistry state, asked when needed and saved.
std::int32_t PushCheckLaunchPermission(const std::string& vendor, const std::string& suite);
// At uninstall: the suite's entries and alarms go.
std::int32_t PushUnregisterSuite(const std::string& vendor, const std::string& suite);

constexpr const char* kPushRegistryPermission = "javax.microedition.io.PushRegistry";
