// Whether a MicroEdition-Profile value names MIDP 2.0: one of its comma-separated fields,
// trimmed of spaces and tabs, is exactly "MIDP-2.0".
#pragma once

#include <cstdint>

bool FepProfileNamesMidp20(const char* value, std::int32_t length);
