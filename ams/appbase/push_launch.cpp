/*
 * Carries one push launch at a time to the application manager through a single slot guarded by
 * slotLock. NAppAmsLaunchByPush fills the slot and tells the manager, or has the platform start
 * one. NAppAmsCheckPendingPush then gets permission and marks the push accepted,
 * NAppAmsAcceptedPush copies it out, and NAppAmsPushSlotRelease makes room for the next.
 * Separately, one static record serves callers that fill in a push themselves and check it against
 * the installed applications.
 */
#include "ams/appbase/push_launch.h"

#include <cstring>
#include <vector>
#include <mutex>

#include "ams/appbase/ams_mailbox.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_installer.h"
#include "ams/appbase/app_manager.h"
#include "ams/appbase/manager_screens.h"
#include "ams/appbase/midlet_db.h"
#include "ams/appbase/platform_main.h"
#include "archive/nappjad.h"
#include "ams/push/push_registry.h"
#include "ams/push/sip_push.h"
#include "vmhost/nappvm.h"

namespace {

// A slot goes from free to pending to accepted and back to free; a refused push goes from pending
// straight to free. Only a free slot takes a new push.
constexpr std::int32_t kSlotFree = 0, kSlotPending = 1, kSlotAccepted = 2;

std::mutex slotLock;
std::int32_t slotState = kSlotFree;
NAppPushEvent slotEvent{};
std::string slotConnection;  // at most 255 bytes: the registry holds no longer ones

std::string text(const char* field, std::uint32_t length) { return std::string(field, length); }

// Shared by NAppPushGetEventRecord and NAppPushCheckApplication and not covered by slotLock, so
// one caller at a time may use it.
NAppPushEvent guiRecord{};

// The class of the archive's first MIDlet (MIDlet-1, third field), or empty.
std::string firstMidletClass(const std::string& jar) {
  constexpr std::int32_t kContextBytes = 384000;
  // Working memory handed to the context, so it has to outlive NAppJadDestroyContext below.
  std::vector<unsigned char> block(kContextBytes);
  std::int32_t status = 0;
  quor::ArchiveContext* context = quor::NAppJadCreateContext(kContextBytes, block.data(), &status);
  if (!context) return std::string();
  quor::ArchiveHandle* archive =
      quor::NAppJadOpenArchive(context, static_cast<std::int32_t>(jar.size()), jar.data(), nullptr, &status);
  quor::AttributeSet* manifest = archive ? quor::NAppJadOpenManifest(context, archive, &status) : nullptr;
  std::string found;
  std::int32_t length = 0, fieldLength = 0;
  const char* value = manifest ? quor::NAppJadGetAttribute(context, manifest, "MIDlet-1", 8, &length, &status) : nullptr;
  // Exactly three fields are required: "Game, /i.png, pkg.Main" yields index 2, "pkg.Main", while
  // a value with two fields leaves the result empty.
  if (value && quor::NAppJadCountFields(value, length) == 3) {
    const char* field = quor::NAppJadGetField(value, length, 2, &fieldLength, &status);
    std::int32_t trimmed = 0;
    const char* t = field ? quor::NAppJadTrim(field, fieldLength, &trimmed, &status) : nullptr;
    if (t && trimmed > 0) found.assign(t, static_cast<std::size_t>(trimmed));
  }
  if (manifest) quor::NAppJadCloseAttributes(context, manifest);
  if (archive) quor::NAppJadCloseArchive(context, archive);
  quor::NAppJadDestroyContext(context);
  return found;
}

class ManagerPushHost : public PushHostServices {
 public:
  std::int32_t launch(const NAppPushEvent& event, const char* connection) override {
    return NAppAmsLaunchByPush(&event, connection);
  }
  std::int32_t ask(const std::string& title, const std::string& question) override {
    // An installation from the command line asks nothing.
    if (NAppAmsCommandLineInstall()) return kDialogYes;
    return NAppDialogShowWrapped(title, question, kDialogYesNo);
  }
};
ManagerPushHost pushHost;

}  // namespace

// Returns 0 when the push took the slot or its application already runs, -1 for no event or an
// application that is not installed, and kPushLaunchBusy when another push holds the slot.
std::int32_t NAppAmsLaunchByPush(const NAppPushEvent* event, const char* connection) {
  if (!event) return -1;
  std::string name = text(event->name, event->nameLength), vendor = text(event->vendor, event->vendorLength);
  if (NAppMidletDbFind(name.data(), static_cast<std::int32_t>(name.size()), vendor.data(),
                       static_cast<std::int32_t>(vendor.size()), nullptr) < 0)
    return -1;
  bool sip = SipConnectionIsSip(connection) != 0;
  bool suspended = quor::NAppVmGetState() == quor::kNAppVmSuspended;
  // A running application needs no launch, except that a SIP push arriving while the VM is
  // suspended still goes through the slot.
  if ((!sip || !suspended) && NAppAmsIsRunning(name, vendor)) return 0;
  bool taken = false;
  {
    std::lock_guard<std::mutex> lock(slotLock);
    if (slotState == kSlotFree) {
      slotEvent = *event;
      slotState = kSlotPending;
      slotConnection = connection ? connection : "";
      taken = true;
    }
  }
  // In standby there is no manager to tell: the platform starts one, which looks at the slot first.
  if (!NAppAmsAlive()) {
    NAppPlatformRequestManagerStart();
    return taken ? 0 : kPushLaunchBusy;
  }
  // Posted even when this push found the slot busy, so the manager is told again about the one
  // already waiting.
  NAppAmsPostEvent(kAmsEventPushLaunch, nullptr, 0, 0);
  return taken ? 0 : kPushLaunchBusy;
}

// Returns 0 with nothing waiting, 1 when the push is accepted, now or earlier, and 3 when
// permission was refused and the slot freed.
std::int32_t NAppAmsCheckPendingPush() {
  NAppPushEvent event;
  {
    std::lock_guard<std::mutex> lock(slotLock);
    if (slotState == kSlotFree) return 0;
    if (slotState == kSlotAccepted) return 1;
    // Copied so the permission check runs without slotLock; holding it would block every other
    // push for as long as the question is open.
    event = slotEvent;
  }
  // The question may take a while: the slot stays pending meanwhile.
  bool allowed = PushCheckLaunchPermission(text(event.vendor, event.vendorLength), text(event.name, event.nameLength)) == 1;
  std::lock_guard<std::mutex> lock(slotLock);
  slotState = allowed ? kSlotAccepted : kSlotFree;
  return allowed ? 1 : 3;
}

// Leaves the slot accepted, so further pushes stay busy until NAppAmsPushSlotRelease. On false
// neither output is written.
bool NAppAmsAcceptedPush(NAppPushEvent* event, std::string* connection) {
  std::lock_guard<std::mutex> lock(slotLock);
  if (slotState != kSlotAccepted) return false;
  *event = slotEvent;
  *connection = slotConnection;
  return true;
}

// Keeps slotConnection, which NAppAmsPushForgetConnection takes separately.
void NAppAmsPushSlotRelease() {
  std::lock_guard<std::mutex> lock(slotLock);
  slotState = kSlotFree;
}

void NAppAmsPushForgetConnection() {
  std::string connection;
  {
    std::lock_guard<std::mutex> lock(slotLock);
    // Swapping empties the shared string under the lock, and the calls below then work on the
    // local copy with the lock released.
    connection.swap(slotConnection);
  }
  PushDiscardPendingInput(connection);
  SipNotifySuite(connection.c_str());
}

// Hands out the same static record each time, wiped first, so an earlier caller's contents are
// lost.
NAppPushEvent* NAppPushGetEventRecord() {
  guiRecord = NAppPushEvent{};
  return &guiRecord;
}

std::int32_t NAppIsApplicationInstalled(const NAppPushEvent* event) {
  if (!event) return -2;
  return NAppMidletDbFind(event->name, static_cast<std::int32_t>(event->nameLength), event->vendor,
                          static_cast<std::int32_t>(event->vendorLength), nullptr) == 0
             ? 0
             : -1;
}

// Returns 1 when installed and readable, -2 when not found, -4 when the JAR cannot be read. A
// class name that is missing or longer than kPushTextMax leaves event->midlet as it was, still
// with 1.
std::int32_t NAppAmsCheckInstalled(NAppPushEvent* event) {
  NAppMidletRecord r;
  if (!event || NAppMidletDbFind(event->name, static_cast<std::int32_t>(event->nameLength), event->vendor,
                                 static_cast<std::int32_t>(event->vendorLength), &r) < 0) {
    TracePrintf("--- Application is not installed.\n");
    return -2;
  }
  std::string jar;
  if (!NAppReadApplicationFile(NAppMidletRecordText(r.jarName, r.jarNameLength), &jar)) {
    TracePrintf("--- Application data is abnormal.\n");
    return -4;
  }
  std::string midlet = firstMidletClass(jar);
  if (!midlet.empty() && midlet.size() <= kPushTextMax) {
    std::memcpy(event->midlet, midlet.data(), midlet.size());
    event->midletLength = static_cast<std::uint32_t>(midlet.size());
  }
  return 1;
}

std::int32_t NAppPushCheckApplication() { return NAppAmsCheckInstalled(&guiRecord); }

void NAppPushPostEvent(const NAppPushEvent* event) {
  if (event) NAppAmsLaunchByPush(event, nullptr);
}

std::int32_t NAppPushStart() {
  {
    std::lock_guard<std::mutex> lock(slotLock);
    slotState = kSlotFree;
    slotConnection.clear();
  }
  // Set before PushAMSInitialize so the registry has a host to launch and ask through from its
  // start; NAppPushStop clears it only after finalizing.
  PushSetHostServices(&pushHost);
  return PushAMSInitialize();
}

void NAppPushStop() {
  PushAMSFinalize();
  PushSetHostServices(nullptr);
}
