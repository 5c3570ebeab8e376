/*
 * Turns the option file into the platform's argument vector. SetOptionFile builds the path and
 * loads the file, PlatformOptionFileValues flattens its lines into one list of values, and
 * LoadOptionFile cuts that list into groups of three, one heap entry each, owned by the manager.
 * GetArguments copies the enabled entries into fresh arrays, which the caller gives back through
 * FreeArguments.
 */
#include "vm/platform/VirtualPlatfromPropertyManager.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/VirtualPlatformHost.h"

namespace {

constexpr const char* kMessageTitle = "VirtualPlatfromPropertyManager";
constexpr std::size_t kMessageTextLimit = 255;

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR, LF and CR LF each end one line; skipping the LF of a pair avoids an extra empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool startsWith(const std::string& line, const char* keyword, std::string* value) {
  std::size_t length = std::strlen(keyword);
  // The keyword must stand at the very start of the line; an indented one does not match.
  if (line.compare(0, length, keyword) != 0) return false;
  std::size_t start = line.find_first_not_of(' ', length);
  if (start == std::string::npos) {
    value->clear();
  } else {
    // The value ends at the next space: "param: a b" yields "a".
    std::size_t end = line.find(' ', start);
    *value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return true;
}

}  // namespace

bool PlatformOptionFileValues(const std::string& text, std::vector<std::string>* values) {
  values->clear();
  bool blockOpen = false;
  bool paramSeen = false;
  bool enableSeen = false;
  bool lastIsNamelessOption = false;
  for (const std::string& line : splitLines(text)) {
    std::string value;
    if (startsWith(line, "option:", &value)) {
      values->push_back(value);
      blockOpen = true;
      paramSeen = enableSeen = false;
      lastIsNamelessOption = value.empty();
      continue;
    }
    if (!blockOpen) continue;
    if (startsWith(line, "param:", &value)) {
      // Only the first "param:" and the first "enable:" of a block count, which limits a block to
      // three values.
      if (paramSeen) continue;
      paramSeen = true;
    } else if (startsWith(line, "enable:", &value)) {
      if (enableSeen) continue;
      enableSeen = true;
    } else {
      continue;
    }
    values->push_back(value);
    lastIsNamelessOption = false;
  }
  // A nameless "option:" line that ends the file opens nothing.
  if (lastIsNamelessOption) values->pop_back();
  // A block without its "enable:" line gives 2 values and fails; a text without options gives 0
  // and passes as an empty list.
  return values->size() % 3 == 0;
}

VirtualPlatfromPropertyManager::VirtualPlatfromPropertyManager() { std::memset(path_, 0, sizeof path_); }

VirtualPlatfromPropertyManager::~VirtualPlatfromPropertyManager() { DeleteEntries(); }

void VirtualPlatfromPropertyManager::DeleteEntries() {
  for (PlatformOptionEntry* entry : entries_) delete entry;
  entries_.clear();
}

void VirtualPlatfromPropertyManager::SetOptionFile(const char* fileName) {
  if (!fileName) return;
  std::string path = PsaiGetGuiServices().programFolder() + fileName;
  // The path member has a fixed size; a longer path is not supported, so nothing is
  // read rather than a truncated path that names another file.
  if (path.size() >= sizeof path_) {
    std::memset(path_, 0, sizeof path_);
    return;
  }
  std::memcpy(path_, path.c_str(), path.size() + 1);
  struct stat info{};
  if (stat(path_, &info) == 0) LoadOptionFile();
}

void VirtualPlatfromPropertyManager::LoadOptionFile() {
  std::string text;
  if (!PsaiHostFileRead(path_, PsaiFileKind::kSettings, &text)) {
    DeleteEntries();
    return;
  }
  std::vector<std::string> values;
  // Parsed before the old entries are deleted, so an invalid file leaves the previous options in
  // force, whereas an unreadable one empties the list.
  if (!PlatformOptionFileValues(text, &values)) {
    char message[kMessageTextLimit + 1];
    // The path can be up to 259 characters long, so snprintf may cut the message at 255.
    std::snprintf(message, sizeof message, "%s is invalid.", path_);
    GetVirtualPlatformHost().ShowMessageBox(kMessageTitle, message);
    return;
  }
  DeleteEntries();
  for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
    auto* entry = new PlatformOptionEntry;
    entry->SetName(values[i].c_str());
    entry->SetParameter(values[i + 1].c_str());
    // Any value other than exactly "1", such as "01" or an empty one, leaves the option disabled.
    entry->SetEnabled(values[i + 2] == "1");
    entries_.push_back(entry);
  }
}

namespace {

char* copyArgument(const char* text) {
  std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

bool hasText(const char* text) { return text && *text; }

}  // namespace

void VirtualPlatfromPropertyManager::GetArguments(std::int32_t* count, char*** vector) const {
  // The first pass counts and the second fills, so both must apply the same tests or the array
  // would overflow. An enabled "-a" with parameter "5" and an enabled "-b" without one need 3
  // slots.
  std::int32_t total = 0;
  for (const PlatformOptionEntry* entry : entries_) {
    if (!entry->IsEnabled() || !hasText(entry->GetName())) continue;
    total += hasText(entry->GetParameter()) ? 2 : 1;
  }
  // At least one slot, so the caller gets an array to free even when the count is 0.
  char** arguments = new char*[total > 0 ? total : 1];
  std::int32_t n = 0;
  for (const PlatformOptionEntry* entry : entries_) {
    if (!entry->IsEnabled() || !hasText(entry->GetName())) continue;
    arguments[n++] = copyArgument(entry->GetName());
    if (hasText(entry->GetParameter())) arguments[n++] = copyArgument(entry->GetParameter());
  }
  *count = n;
  *vector = arguments;
}

void VirtualPlatfromPropertyManager::FreeArguments(std::int32_t count, char** vector) {
  // A null vector is accepted because VirtualPlatformThread also calls this before it has built
  // any arguments.
  if (!vector) return;
  for (std::int32_t i = 0; i < count; ++i) delete[] vector[i];
  delete[] vector;
}
