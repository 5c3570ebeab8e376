// The program's settings readers (see settings_readers.h).
#include "device/handset/settings_readers.h"

#include <cstdio>
#include <string>

#include "settings/file_functions.h"
#include "settings/private_profile.h"
#include "settings/project_data.h"
#include "settings/shift_jis_text.h"

namespace quor {

namespace {

// The labels as the string resources 32240 to 32243 hold them.
constexpr const char* kPermissionModesUtf8[] = {"全て許可", "起動毎に確認", "毎回確認", "許可しない"};

// Writes at most size - 1 bytes and a terminator. The text goes through "%s", so percent signs in
// it stay literal. The cut counts bytes and may split a two-byte character.
void copyCut(const std::string& text, char* buffer, std::size_t size) {
  if (buffer && size > 0) std::snprintf(buffer, size, "%s", text.c_str());
}

std::string inModuleDir(const char* file) {
  std::string path = file ? file : "";
  ResolveProgramRelativePath(path);
  return path;
}

}  // namespace

void Settings3dEngineLibraryName(char* buffer, std::size_t size) {
  CProjectData* p = GetCurrentProject();
  // The condition takes in both tests, since || binds tighter than ?:, so the flag is read only
  // when a project exists.
  copyCut(!p || p->m_handset.m_ext.m_3dEngineGeneration ? "lumi3d_v4_rgb555.dll" : "lumi3d_v3_rgb555.dll", buffer, size);
}

std::int32_t IniReadStringInModuleDir(const char* section, const char* key, const char* defaultValue, char* buffer,
                                      std::size_t size, const char* file) {
  if (!buffer || size == 0) return 0;
  std::string value = GetPrivateProfileString(section ? section : "", key ? key : "", defaultValue ? defaultValue : "",
                                              inModuleDir(file), size);
  copyCut(value, buffer, size);
  // Counts what the buffer holds after the cut: "abcdef" with size 4 leaves "abc" and returns 3.
  return static_cast<std::int32_t>(std::string(buffer).size());
}

std::int32_t IniReadIntInModuleDir(const char* section, const char* key, std::int32_t defaultValue, const char* file) {
  return GetPrivateProfileInt(section ? section : "", key ? key : "", defaultValue, inModuleDir(file));
}

const char* SettingsResourceText(std::int32_t n) {
  // Converted once, on the first call, and kept for the life of the program, so the returned
  // pointers stay valid. A label that cannot be converted becomes an empty text, not null.
  static const std::string texts[] = {
      Utf8ToShiftJis(kPermissionModesUtf8[0]).value_or(""), Utf8ToShiftJis(kPermissionModesUtf8[1]).value_or(""),
      Utf8ToShiftJis(kPermissionModesUtf8[2]).value_or(""), Utf8ToShiftJis(kPermissionModesUtf8[3]).value_or("")};
  return n >= 0 && n <= 3 ? texts[n].c_str() : nullptr;
}

const char* PermissionModeLabelUtf8(std::int32_t n) { return n >= 0 && n <= 3 ? kPermissionModesUtf8[n] : nullptr; }

}  // namespace quor
