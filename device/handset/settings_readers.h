// Readers of the program's own settings beside the open project's: the 3D engine library
// to load, profile (ini) values of files beside the program, and the permission
// interaction modes' labels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

// "lumi3d_v4_rgb555.dll" without a project or with the 3D generation flag set, else
// "lumi3d_v3_rgb555.dll"; cut to the buffer.
void Settings3dEngineLibraryName(char* buffer, std::size_t size);
// Profile reads with the file name resolved against the program folder first.
std::int32_t IniReadStringInModuleDir(const char* section, const char* key, const char* defaultValue, char* buffer,
                                      std::size_t size, const char* file);
std::int32_t IniReadIntInModuleDir(const char* section, const char* key, std::int32_t defaultValue, const char* file);
// The four permission interaction modes (n 0 to 3), Shift_JIS; null for another n.
const char* SettingsResourceText(std::int32_t n);
// The same texts in UTF-8.
const char* PermissionModeLabelUtf8(std::int32_t n);

}  // namespace quor
