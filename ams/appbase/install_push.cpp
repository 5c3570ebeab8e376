/*
 * Registers the push entries of a suite being installed and turns a failure into an install
 * status. One attribute lookup, built over the open attribute set, serves the ordinary push
 * registration first and the SIP registration second. The SIP step therefore runs only after the
 * first has succeeded, and its failure does not undo the first.
 */
#include "ams/appbase/install_push.h"

#include <cstring>
#include <string>

#include "ams/appbase/ams_trace.h"
#include "ams/appbase/midlet_db.h"
#include "archive/nappjad.h"
#include "ams/push/push_service.h"
#include "ams/push/sip_push.h"
#include "ams/security/permission_store.h"

std::int32_t NAppInstallRegisterPush(quor::ArchiveContext* context, quor::AttributeSet* set, NAppMidletRecord* record) {
  // A missing attribute returns false and leaves *value untouched. When trimming yields no text,
  // the raw value is taken with its own length.
  PushAttributeLookup attributes = [&](const std::string& name, std::string* value) {
    std::int32_t length = 0, status = 0;
    const char* text =
        quor::NAppJadGetAttribute(context, set, name.data(), static_cast<std::int32_t>(name.size()), &length, &status);
    if (!text) return false;
    std::int32_t trimmed = 0;
    const char* t = quor::NAppJadTrim(text, length, &trimmed, &status);
    value->assign(t ? t : text, static_cast<std::size_t>(t ? trimmed : length));
    return true;
  };
  bool trusted = record->domain != 0;
  // The group's state word in the record being installed: a granted answer is kept there.
  std::int32_t group = quor::RkPermissionFindGroupOfName(
      kPushRegistryPermission, static_cast<std::int32_t>(std::strlen(kPushRegistryPermission)));
  // Null when the group is unknown or lies beyond the record's group count, so no pointer outside
  // groupStates is handed on.
  std::uint32_t* state =
      group >= 0 && static_cast<std::uint32_t>(group) < record->groupCount ? &record->groupStates[group] : nullptr;
  std::int32_t pushed = PushRegisterFromDescriptor(attributes, trusted, state);
  if (pushed == -2) {
    NAppConsoleLine("###[AMS Install Error](18): Permission for PushRegistry is not granted.\n");
    return 910;
  }
  if (pushed < 0) {
    NAppConsoleLine("###[AMS Install Error](19): Failed to register push application.\n");
    return 911;
  }
  if (std::int32_t sip = SipPushRegisterFromDescriptor(attributes, trusted); sip < 0) {
    TracePrintf("[OTA installer] SIP push registration failed(%d)\n", sip);
    return 907;
  }
  return 0;
}
