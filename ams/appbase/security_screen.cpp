#include "ams/appbase/security_screen.h"

// Until the permission tables are in, the command has nothing to offer.
std::int32_t NAppSecuritySettingsShow() { return 0; }
