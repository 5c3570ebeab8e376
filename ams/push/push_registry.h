// The push registry: the connection modules' push handlers, the supported-protocol list
// beside the program, up to 12 registrations kept in "_pushdb" in the application folder,
// and the operations of installation, uninstallation and the Java PushRegistry. All
// registry state lives outside the VM sections: it outlives every VM run, and "_pushdb"
// outlives the emulator.
//
// A "_pushdb" entry holds connection, MIDlet class, filter, vendor and suite; texts above
// 255 bytes are refused at registration, and a damaged file gives an empty registry and
// a console line. The handlers are socket, datagram, sms, cbs and the SIP stand-in
// "quorsipmsg"; at start each stored entry is offered to its handler again. One mutex
// guards the slots and the alarm table. The Java side of PushRegistry makes its own
// checks (the class among the suite's MIDlet-<n>, permissions, one registration per
// connection, unregistering only by the owning suite).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ams/push/alarm_table.h"

// One connection module's push handler; the registry keeps the pointer.
struct PushProtocolHandler {
  const char* scheme;
  std::int32_t schemeLength;
  const char* permission;
  std::int32_t permissionLength;
  // 0, or -1 connection refused, -2 filter refused, -4 no listener free, other errors.
  std::int32_t (*startListening)(const char* connection, std::int32_t length, const char* filter,
                                 std::int32_t filterLength);
  std::int32_t (*stopListening)(const char* connection, std::int32_t length);
  bool (*hasPendingInput)(const char* connection, std::int32_t length);
  std::int32_t (*discardPendingInput)(const char* connection, std::int32_t length);
};

// One registration (UTF-8 texts).
struct PushEntry {
  std::string connection, midlet, filter, suite, vendor;
};

constexpr std::int32_t kPushSlots = 12;
constexpr std::size_t kPushTextMax = 255;  // what "_pushdb" and the launch record can hold
constexpr const char* kPushDbName = "_pushdb";
constexpr const char* kPushProtocolListName = "PushSupportedProtocol.list";

// Registry results.
constexpr std::int32_t kPushBadConnection = -1, kPushBadFilter = -2, kPushNoHandlerJava = -3,
                       kPushNoListener = -4, kPushNoHandler = -5, kPushNotRegistered = -6,
                       kPushStringFailure = -8, kPushOtherFailure = -100;

// 0 (also when the supported-protocol list leaves it out), -1 for a null handler.
std::int32_t PushRegisterProtocol(const PushProtocolHandler* handler);
// The handler for a connection string: the newest whose scheme is a proper prefix of it.
const PushProtocolHandler* PushHandlerFor(const std::string& connection);
// The permission name of the handler for the connection's scheme; empty when none.
std::string PushHandlerPermission(const std::string& connection);

// Start: empties the slots, reads "_pushdb" and offers every entry to its handler again
// (refused ones are dropped). Stop: writes "_pushdb", stops every listener, forgets all
// entries, the handlers and the protocol list.
void PushRegistryStart();
void PushRegistryStop();
bool PushRegistryStarted();

// 0, or kPushBadConnection, kPushBadFilter, kPushNoHandler, kPushNoListener (no slot
// either), kPushOtherFailure. Texts above 255 bytes are refused with kPushOtherFailure.
std::int32_t PushRegistryAdd(const PushEntry& entry);
// The Java result of a PushRegistryAdd result: -3 no handler, -5 no slot or listener.
std::int32_t PushJavaRegisterResult(std::int32_t result);
// 0, kPushNotRegistered, or kPushOtherFailure when "_pushdb" cannot be written.
std::int32_t PushRegistryRemove(const std::string& connection);
void PushRegistryRemoveSuite(const std::string& suite, const std::string& vendor);
bool PushRegistryFind(const std::string& connection, PushEntry* entry);
// The suite's connections in slot order; with available only those with input waiting.
std::vector<std::string> PushRegistryConnections(const std::string& suite, const std::string& vendor,
                                                 bool available);
// The entries in slot order (tests and the purge).
std::vector<PushEntry> PushRegistryEntries();
// Removes the entries of suites that "_MIDletDB" does not hold.
void PushPurgeUninstalled();
// Has the connection's handler drop its waiting input.
void PushDiscardPendingInput(const std::string& connection);

// A suite's entries and alarms, to put back when a re-registration fails.
struct PushSnapshot {
  std::string suite, vendor;
  std::vector<PushEntry> entries;
  std::vector<PushAlarmEntry> alarms;
};
PushSnapshot PushRegistrySnapshot(const std::string& suite, const std::string& vendor);
// Removes what the suite has now and registers the snapshot's entries and alarms again.
void PushRegistryRestore(const PushSnapshot& snapshot);

// The registry's lock (shared with the alarm table); not recursive.
void PushRegistryLock();
void PushRegistryUnlock();
