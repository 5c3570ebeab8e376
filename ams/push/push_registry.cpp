/*
 * Keeps the table of push connections, each bound to a suite and a MIDlet, in step with the
 * listeners of the protocol handlers and with the file on disk. Handlers are registered first;
 * PushRegistryStart then reads the file and starts a listener for each entry, dropping those that
 * find no handler. Adding or removing a single connection undoes its finished steps when the file
 * cannot be written. registryMutex guards the slots and, through the exported lock functions, the
 * alarm table. PushRegistryStop clears the handlers too, so they have to be registered again
 * before another start.
 */
#include "ams/push/push_registry.h"

#include <mutex>
#include <optional>

#include "ams/appbase/midlet_db.h"
#include "ams/appbase/ams_trace.h"
#include "ams/push/push_files.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/RkPorting.h"

namespace {

struct Registry {
  bool started = false;
  std::optional<PushEntry> slots[kPushSlots];
};
Registry registry;
// Not recursive: a thread that holds it, also through PushRegistryLock, must not call a function
// here that locks it. Handler callbacks such as stopListening run under it, so they must not call
// back into those either.
std::mutex registryMutex;

// Newest first; built during start-up, before the push thread runs.
std::vector<const PushProtocolHandler*> handlers;
std::vector<std::string> supportedProtocols;
// While this is false every protocol is accepted; a list that was read but names nothing accepts
// none.
bool protocolListLoaded = false;

std::int32_t len(const std::string& s) { return static_cast<std::int32_t>(s.size()); }

// Lines of at most 127 bytes (a longer one goes on as the next line), CR before LF
// dropped, '#' lines and empty lines skipped, nothing trimmed.
void loadProtocolList() {
  supportedProtocols.clear();
  protocolListLoaded = false;
  std::string path = PsaiGetGuiServices().programFolder() + kPushProtocolListName;
  std::int32_t fd = PsaiFileOpenPath(path.data(), len(path), PSAI_FILE_READ, PsaiFileKind::kSettings);
  if (fd < 0) return;
  std::string line;
  auto finish = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') supportedProtocols.push_back(line);
    line.clear();
  };
  char c = 0;
  while (PsaiFileRead(fd, &c, 1) == 1) {
    if (c == '\n') {
      finish();
    } else {
      line.push_back(c);
      // A line of exactly 127 bytes is finished here; its LF then finishes an empty line, which is
      // skipped.
      if (line.size() == 127) finish();
    }
  }
  finish();
  PsaiFileClose(fd);
  protocolListLoaded = true;
}

bool protocolListed(const std::string& scheme) {
  if (!protocolListLoaded) return true;
  for (const std::string& p : supportedProtocols)
    if (p == scheme) return true;
  return false;
}

// writeDb does not look at the results of PushRecordText, so the lengths are checked here before
// an entry can take a slot.
bool fits(const PushEntry& e) {
  return e.connection.size() <= kPushTextMax && e.midlet.size() <= kPushTextMax && e.filter.size() <= kPushTextMax &&
         e.suite.size() <= kPushTextMax && e.vendor.size() <= kPushTextMax;
}

bool writeDb() {
  std::string bytes;
  for (const auto& slot : registry.slots) {
    if (!slot) continue;
    PushRecordMarker(&bytes);
    PushRecordText(&bytes, slot->connection);
    PushRecordText(&bytes, slot->midlet);
    PushRecordText(&bytes, slot->filter);
    PushRecordText(&bytes, slot->vendor);
    PushRecordText(&bytes, slot->suite);
  }
  return PushFileWrite(kPushDbName, bytes);
}

// A damaged file (an entry cut short, or bytes that are no entry) gives no entries, and the
// emulator's console tells the user so.
std::vector<PushEntry> readDb() {
  std::vector<PushEntry> out;
  std::string bytes;
  if (!PushFileRead(kPushDbName, &bytes)) return out;
  PushRecordReader reader(bytes);
  while (out.size() < static_cast<std::size_t>(kPushSlots) && reader.marker()) {
    PushEntry e;
    if (!reader.text(&e.connection) || !reader.text(&e.midlet) || !reader.text(&e.filter) || !reader.text(&e.vendor) ||
        !reader.text(&e.suite)) {
      out.clear();
      break;
    }
    out.push_back(e);
  }
  // A file with bytes but no entry is damaged, and so is one with anything behind the last entry
  // while slots remain. An empty file is whole, and bytes after kPushSlots entries are not looked
  // at.
  if (out.empty() ? !bytes.empty() : out.size() < static_cast<std::size_t>(kPushSlots) && !reader.atEnd()) {
    NAppConsoleNotice("[PushRegistry] %s is damaged: no registration read\n", kPushDbName);
    out.clear();
  }
  return out;
}

void stopListening(const std::string& connection) {
  if (const PushProtocolHandler* h = PushHandlerFor(connection)) h->stopListening(connection.data(), len(connection));
}

// Handler codes other than the ones named here become kPushOtherFailure, so callers meet a closed
// set.
std::int32_t startListening(const PushEntry& e) {
  const PushProtocolHandler* h = PushHandlerFor(e.connection);
  if (!h) return kPushNoHandler;
  std::int32_t r = h->startListening(e.connection.data(), len(e.connection), e.filter.data(), len(e.filter));
  if (r == 0 || r == kPushBadConnection || r == kPushBadFilter || r == kPushNoListener) return r;
  return kPushOtherFailure;
}

// The caller holds registryMutex, and the pointer is good only as long as it does.
std::optional<PushEntry>* slotOf(const std::string& connection) {
  for (auto& slot : registry.slots)
    if (slot && slot->connection == connection) return &slot;
  return nullptr;
}

}  // namespace

void PushRegistryLock() { registryMutex.lock(); }
void PushRegistryUnlock() { registryMutex.unlock(); }

// The pointer itself is kept, so the handler must live until PushRegistryStop. A protocol that is
// not listed is left out and still gives 0; -1 is only for a null handler.
std::int32_t PushRegisterProtocol(const PushProtocolHandler* handler) {
  if (!handler) return -1;
  if (!protocolListLoaded || supportedProtocols.empty()) loadProtocolList();
  if (!protocolListed(std::string(handler->scheme, static_cast<std::size_t>(handler->schemeLength)))) return 0;
  handlers.insert(handlers.begin(), handler);
  return 0;
}

const PushProtocolHandler* PushHandlerFor(const std::string& connection) {
  for (const PushProtocolHandler* h : handlers) {
    std::size_t n = static_cast<std::size_t>(h->schemeLength);
    // Something must follow the scheme: a connection equal to it does not match. The first match
    // wins, which is the handler registered last.
    if (n < connection.size() && connection.compare(0, n, h->scheme, n) == 0) return h;
  }
  return nullptr;
}

std::string PushHandlerPermission(const std::string& connection) {
  const PushProtocolHandler* h = PushHandlerFor(connection);
  return h ? std::string(h->permission, static_cast<std::size_t>(h->permissionLength)) : std::string();
}

void PushRegistryStart() {
  std::vector<PushEntry> stored = readDb();
  std::lock_guard<std::mutex> lock(registryMutex);
  registry = Registry{};
  registry.started = true;
  std::size_t next = 0;
  for (const PushEntry& e : stored) {
    // Entries are packed from slot 0: when the second of three is refused, the third goes to slot
    // 1. readDb returns at most kPushSlots entries, which keeps next in range.
    if (!fits(e) || startListening(e) != 0) {
      nxc_printf("[PushRegistry] registration of %s dropped: its handler refused it\n", e.connection.c_str());
      continue;
    }
    registry.slots[next++] = e;
  }
}

void PushRegistryStop() {
  std::lock_guard<std::mutex> lock(registryMutex);
  // Without a start the slots are empty, and writing them would wipe the stored registrations. The
  // listeners are stopped before handlers is cleared because stopListening looks the handler up
  // there.
  if (registry.started) {
    writeDb();
    for (const auto& slot : registry.slots)
      if (slot) stopListening(slot->connection);
  }
  registry = Registry{};
  handlers.clear();
  supportedProtocols.clear();
  protocolListLoaded = false;
}

bool PushRegistryStarted() {
  std::lock_guard<std::mutex> lock(registryMutex);
  return registry.started;
}

std::int32_t PushRegistryAdd(const PushEntry& entry) {
  if (!fits(entry)) return kPushOtherFailure;
  // Listening starts first, so the handler can refuse the connection or the filter before a slot
  // is touched; each later failure has to stop it again. A full table gives kPushNoListener, a
  // code that handlers can give too.
  std::int32_t r = startListening(entry);
  if (r != 0) return r;
  std::lock_guard<std::mutex> lock(registryMutex);
  std::optional<PushEntry>* free = nullptr;
  for (auto& slot : registry.slots)
    if (!free && !slot) free = &slot;
  if (!free) {
    stopListening(entry.connection);
    return kPushNoListener;
  }
  *free = entry;
  if (!writeDb()) {
    free->reset();
    stopListening(entry.connection);
    return kPushOtherFailure;
  }
  return 0;
}

std::int32_t PushJavaRegisterResult(std::int32_t result) {
  switch (result) {
    case 0:
    case kPushBadConnection:
    case kPushBadFilter:
      return result;
    case kPushNoHandler:
      return kPushNoHandlerJava;
    case kPushNoListener:
      return -5;
    default:
      return kPushOtherFailure;
  }
}

std::int32_t PushRegistryRemove(const std::string& connection) {
  std::lock_guard<std::mutex> lock(registryMutex);
  std::optional<PushEntry>* slot = slotOf(connection);
  if (!slot) return kPushNotRegistered;
  PushEntry kept = **slot;
  slot->reset();
  // The listener is stopped only after the file is written, so a failed write needs just the slot
  // put back.
  if (!writeDb()) {
    *slot = kept;  // the file still names it: so does the registry
    return kPushOtherFailure;
  }
  stopListening(connection);
  return 0;
}

void PushRegistryRemoveSuite(const std::string& suite, const std::string& vendor) {
  std::lock_guard<std::mutex> lock(registryMutex);
  bool removed = false;
  for (auto& slot : registry.slots) {
    if (slot && slot->suite == suite && slot->vendor == vendor) {
      stopListening(slot->connection);
      slot.reset();
      removed = true;
    }
  }
  if (removed && !writeDb()) nxc_printf("[PushRegistry] failed to write %s\n", kPushDbName);
}

// A null entry makes this a plain test for presence; otherwise the caller gets a copy that stays
// good after the unlock.
bool PushRegistryFind(const std::string& connection, PushEntry* entry) {
  std::lock_guard<std::mutex> lock(registryMutex);
  std::optional<PushEntry>* slot = slotOf(connection);
  if (slot && entry) *entry = **slot;
  return slot != nullptr;
}

std::vector<std::string> PushRegistryConnections(const std::string& suite, const std::string& vendor,
                                                 bool available) {
  std::lock_guard<std::mutex> lock(registryMutex);
  std::vector<std::string> out;
  for (const auto& slot : registry.slots) {
    if (!slot || slot->suite != suite || slot->vendor != vendor) continue;
    if (available) {
      const PushProtocolHandler* h = PushHandlerFor(slot->connection);
      if (!h || !h->hasPendingInput(slot->connection.data(), len(slot->connection))) continue;
    }
    out.push_back(slot->connection);
  }
  return out;
}

std::vector<PushEntry> PushRegistryEntries() {
  std::lock_guard<std::mutex> lock(registryMutex);
  std::vector<PushEntry> out;
  for (const auto& slot : registry.slots)
    if (slot) out.push_back(*slot);
  return out;
}

void PushPurgeUninstalled() {
  // The loop runs over a copy because PushRegistryRemove takes the lock and empties slots itself.
  for (const PushEntry& e : PushRegistryEntries()) {
    if (NAppMidletDbFind(e.suite.data(), len(e.suite), e.vendor.data(), len(e.vendor), nullptr) < 0)
      PushRegistryRemove(e.connection);
  }
}

void PushDiscardPendingInput(const std::string& connection) {
  if (connection.empty()) return;
  if (const PushProtocolHandler* h = PushHandlerFor(connection))
    h->discardPendingInput(connection.data(), len(connection));
}

PushSnapshot PushRegistrySnapshot(const std::string& suite, const std::string& vendor) {
  PushSnapshot s{suite, vendor, {}, {}};
  // PushRegistryEntries locks for itself, so the lock for the alarm table is taken only after it
  // returns.
  for (const PushEntry& e : PushRegistryEntries())
    if (e.suite == suite && e.vendor == vendor) s.entries.push_back(e);
  std::lock_guard<std::mutex> lock(registryMutex);
  s.alarms = AlarmCollectSuite(suite, vendor);
  return s;
}

void PushRegistryRestore(const PushSnapshot& snapshot) {
  // Whatever the suite holds now goes first, which frees the slots and listeners that the old
  // entries need. The lock is taken only for the alarms, as the registry calls lock for
  // themselves.
  PushRegistryRemoveSuite(snapshot.suite, snapshot.vendor);
  for (const PushEntry& e : snapshot.entries)
    if (PushRegistryAdd(e) != 0) nxc_printf("[PushRegistry] %s could not be registered again\n", e.connection.c_str());
  std::lock_guard<std::mutex> lock(registryMutex);
  AlarmRemoveSuite(snapshot.suite, snapshot.vendor);
  for (const PushAlarmEntry& a : snapshot.alarms) AlarmRegister(a);
}
