// The option manager of the virtual platform: the options of "vmsetting.txt" in the
// program's folder, read once when the GUI's VM interface starts, and the argument
// vector that the enabled ones give the platform at every power on.
//
// The file holds blocks of lines "option: <name>", "param: <value>", "enable: 1";
// the class name is spelled as in the title of its message box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/platform/PlatformOptionEntry.h"

constexpr std::size_t kPlatformOptionPathSize = 260;

class VirtualPlatfromPropertyManager {
 public:
  VirtualPlatfromPropertyManager();
  virtual ~VirtualPlatfromPropertyManager();
  VirtualPlatfromPropertyManager(const VirtualPlatfromPropertyManager&) = delete;
  VirtualPlatfromPropertyManager& operator=(const VirtualPlatfromPropertyManager&) = delete;

  // The path becomes the program's folder followed by the name; the file is loaded
  // when it exists. A null name does nothing.
  void SetOptionFile(const char* fileName);
  // A new vector (new[] strings in a new[] array, no program name) of the enabled
  // options with a name, each followed by its parameter when that is not empty.
  void GetArguments(std::int32_t* count, char*** vector) const;
  static void FreeArguments(std::int32_t count, char** vector);

  std::int32_t GetOptionCount() const { return static_cast<std::int32_t>(entries_.size()); }
  const PlatformOptionEntry* GetOption(std::int32_t index) const { return entries_[index]; }
  const char* GetOptionFilePath() const { return path_; }

 private:
  void LoadOptionFile();
  void DeleteEntries();

  std::vector<PlatformOptionEntry*> entries_;
  char path_[kPlatformOptionPathSize];
};

// The values of an option file in line order (name, parameter, flag per block), or
// false when they do not come out as whole groups of three.
bool PlatformOptionFileValues(const std::string& text, std::vector<std::string>* values);
