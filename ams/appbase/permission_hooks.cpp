#include "ams/appbase/permission_hooks.h"

// Without permission tables every application has no function groups.
bool NAppPermissionsPrepare(std::uint32_t, const char*, std::uint32_t, const char*, std::uint32_t) { return true; }
bool NAppPermissionsDeclaredOk(quor::ArchiveContext*, quor::AttributeSet*) { return true; }
void NAppPermissionsDefaults(std::uint32_t* groupCount, std::uint32_t*) { *groupCount = 0; }
void NAppPermissionsRelease() {}
