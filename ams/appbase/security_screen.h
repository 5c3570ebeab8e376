// The Setting command: the MIDP 2.0 permission settings of an installed application on
// the handset screen (application, group, mode, conflict, result).
#pragma once

#include <cstdint>

std::int32_t NAppSecuritySettingsShow();
