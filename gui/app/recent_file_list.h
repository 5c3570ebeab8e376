// The four most recently used project files, newest first, kept in
// "<config folder>/QUOR SDK Emuration Application/quor_emulator.ini" under
// [Recent File List] File1..File4 (where Windows keeps them in the registry).
#pragma once

#include <string>
#include <vector>

class CRecentFileList {
 public:
  static constexpr int kSize = 4;
  static constexpr unsigned kFirstCommand = 57616;

  // Reads the list from the settings file.
  void Load();
  void Save() const;
  // Puts the path first (moving it when present) and saves the list.
  void Add(const std::string& path);
  void Remove(int index);
  const std::vector<std::string>& Entries() const { return entries_; }
  // "&1 path" as the menu shows it.
  static std::string MenuText(int index, const std::string& path);
  static std::string SettingsFilePath();

 private:
  std::vector<std::string> entries_;
};
