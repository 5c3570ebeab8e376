// Internal: how PSAI file names become host paths. Names are Shift_JIS and may use
// '\' as separator; host paths are UTF-8 with '/'.
#pragma once

#include <cstdint>
#include <string>

// Converts a name to host form (UTF-8, '/' separators); false for bad Shift_JIS.
bool psaiToHostPath(const char* text, std::int32_t length, std::string& out);

// A name an application may choose, placed in folder: false for names of 260 bytes
// or more, absolute names (leading '/' or '\', drive letters) and ".." components.
bool psaiResolveApplicationNameIn(const std::string& folder, const char* name, std::int32_t length,
                                  std::string& path);
// The same in the open project's application folder, which is created when missing and
// locked for this process (false with errno EBUSY while another process holds it); inside
// the program folder no folder on the way may be a link (false, errno ELOOP).
bool psaiResolveApplicationName(const char* name, std::int32_t length, std::string& path);

// The emulator's own files: an absolute path ('/') is kept; any other path, after one
// leading '\' is dropped, lies in the program folder and may not contain "..".
bool psaiResolveProgramPathIn(const std::string& programFolder, const char* path, std::int32_t length,
                              std::string& out);
bool psaiResolveProgramPath(const char* path, std::int32_t length, std::string& out);
