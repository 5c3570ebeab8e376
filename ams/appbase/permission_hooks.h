// What the installer asks of the permission store for one installation: load the
// domain's tables and select the application, check its declared permissions, the
// default states of a new application, and the release afterwards.
#pragma once

#include <cstdint>

namespace quor {
struct ArchiveContext;
struct AttributeSet;
}  // namespace quor

bool NAppPermissionsPrepare(std::uint32_t domain, const char* name, std::uint32_t nameLength, const char* vendor,
                            std::uint32_t vendorLength);
bool NAppPermissionsDeclaredOk(quor::ArchiveContext* parser, quor::AttributeSet* set);
void NAppPermissionsDefaults(std::uint32_t* groupCount, std::uint32_t states[40]);
void NAppPermissionsRelease();
