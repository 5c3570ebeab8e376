// The installer's push step: the suite's MIDlet-Push-<n> entries and its SIP push entry,
// with the permission state of the PushRegistry group in the record being installed.
#pragma once

#include <cstdint>

namespace quor {
struct ArchiveContext;
struct AttributeSet;
}  // namespace quor
struct NAppMidletRecord;

// 0, or the failure's install status (910 permission, 911 registration, 907 SIP) after
// its "###[AMS Install Error]" line; the suite's earlier registrations are then kept.
std::int32_t NAppInstallRegisterPush(quor::ArchiveContext* context, quor::AttributeSet* set, NAppMidletRecord* record);
