// Internal: file names cross between the handset's Shift_JIS and the host's UTF-8
// here, and only here.
#pragma once

#include <cstddef>
#include <string>

// Shift_JIS (CP932) bytes to UTF-8; false when the bytes are not valid Shift_JIS.
bool psaiSjisToHostName(const char* name, std::size_t length, std::string& out);
// UTF-8 to Shift_JIS; false when the name has characters Shift_JIS lacks.
bool psaiHostToSjisName(const std::string& name, std::string& out);
