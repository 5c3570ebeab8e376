// The names under which an installed application's files lie in the application folder:
// MIDlet-Name, one space, MIDlet-Vendor, "_" and the suffix "jad", "jar" or "chk", with
// every byte other than a digit, an ASCII letter, a space, "." or "_" written as "00"
// and its two lower-case hex digits. The result is plain ASCII without separators, so
// no name from a descriptor can reach outside the folder.
#pragma once

#include <cstdint>
#include <string>

struct NAppMidletRecord;

// Host file names hold at most 255 bytes; longer escaped names are refused (empty).
constexpr std::size_t kInstalledNameMax = 255;

std::string NAppEscapedInstalledName(const std::string& name, const std::string& vendor, const char* suffix);
// New texts (malloc) with their length; none (length -1) when the name cannot be made.
char* NAppMakeInstalledFileName(const NAppMidletRecord* record, bool jad, std::int32_t* length);
char* NAppMakeCheckFileName(const char* name, std::int32_t nameLength, const char* vendor, std::int32_t vendorLength,
                            std::int32_t* length);
// Reads the application's pre-check verdict (its check file) for the VM's next start.
void NAppAmsLoadPrecheckResult(const char* name, std::int32_t nameLength, const char* vendor, std::int32_t vendorLength);
