#include "ams/appbase/push_launch.h"

#include <cstring>
#include <mutex>

#include "ams/appbase/ams_mailbox.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_manager.h"
#include "ams/appbase/manager_screens.h"
#include "ams/appbase/midlet_db.h"
#include "ams/appbase/platform_main.h"
#include "ams/push/push_registry.h"
#include "ams/push/sip_push.h"
#include "ams/vmhost/nappvm.h"

namespace {

constexpr std::int32_t kSlotFree = 0, kSlotPending = 1, kSlotAccepted = 2;

std::mutex slotLock;
std::int32_t slotState = kSlotFree;
NAppPushEvent slotEvent{};
std::string slotConnection;  // at most 255 bytes: the registry holds no longer ones

std::string text(const char* field, std::uint32_t length) { return std::string(field, length); }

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

std::int32_t NAppAmsLaunchByPush(const NAppPushEvent* event, const char* connection) {
  if (!event) return -1;
  std::string name = text(event->name, event->nameLength), vendor = text(event->vendor, event->vendorLength);
  if (NAppMidletDbFind(name.data(), static_cast<std::int32_t>(name.size()), vendor.data(),
                       static_cast<std::int32_t>(vendor.size()), nullptr) < 0)
    return -1;
  bool sip = SipConnectionIsSip(connection) != 0;
  bool suspended = quor::NAppVmGetState() == quor::kNAppVmSuspended;
  if ((!sip || !suspended) && NAppAmsIsRunning(name, vendor)) return 0;
  {
    std::lock_guard<std::mutex> lock(slotLock);
    if (slotState == kSlotFree) {
      slotEvent = *event;
      slotState = kSlotPending;
      slotConnection = connection ? connection : "";
    }
  }
  // In standby there is no manager to tell: the platform starts one, which looks at the slot first.
  if (!NAppAmsAlive()) {
    NAppPlatformRequestManagerStart();
    return 0;
  }
  NAppAmsPostEvent(kAmsEventPushLaunch, nullptr, 0, 0);
  return 0;
}

std::int32_t NAppAmsCheckPendingPush() {
  NAppPushEvent event;
  {
    std::lock_guard<std::mutex> lock(slotLock);
    if (slotState == kSlotFree) return 0;
    if (slotState == kSlotAccepted) return 1;
    event = slotEvent;
  }
  // The question may take a while: the slot stays pending meanwhile.
  bool allowed = PushCheckLaunchPermission(text(event.vendor, event.vendorLength), text(event.name, event.nameLength)) == 1;
  std::lock_guard<std::mutex> lock(slotLock);
  slotState = allowed ? kSlotAccepted : kSlotFree;
  return allowed ? 1 : 3;
}

bool NAppAmsAcceptedPush(NAppPushEvent* event, std::string* connection) {
  std::lock_guard<std::mutex> lock(slotLock);
  if (slotState != kSlotAccepted) return false;
  *event = slotEvent;
  *connection = slotConnection;
  return true;
}

void NAppAmsPushSlotRelease() {
  std::lock_guard<std::mutex> lock(slotLock);
  slotState = kSlotFree;
}

void NAppAmsPushForgetConnection() {
  std::string connection;
  {
    std::lock_guard<std::mutex> lock(slotLock);
    connection.swap(slotConnection);
  }
  PushDiscardPendingInput(connection);
  SipNotifySuite(connection.c_str());
}

std::int32_t NAppPushStart() {
  {
    std::lock_guard<std::mutex> lock(slotLock);
    slotState = kSlotFree;
    slotConnection.clear();
  }
  PushSetHostServices(&pushHost);
  return PushAMSInitialize();
}

void NAppPushStop() {
  PushAMSFinalize();
  PushSetHostServices(nullptr);
}
