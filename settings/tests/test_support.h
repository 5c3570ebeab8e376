// Helpers shared by the settings tests: a temporary folder, a message recorder and
// archive shortcuts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "archive.h"
#include "file_functions.h"
#include "settings_messages.h"

// Owns a new folder below the system's temporary folder and deletes it with everything in it at
// the end of its life. Paths taken from it are of no use after that.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quor_settings_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated
    // buffer instead of the string's constant data.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // A test may have taken away the folder's permissions, which would stop the removal. Errors go
    // to a local code because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  // The result is a plain string, so text such as ": reason" can be appended to it directly.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Records every message shown while it lives.
class MessageRecorder {
 public:
  MessageRecorder() {
    // The sink keeps a pointer to this object, so a recorder must stay in place and must not be
    // copied or moved while installed.
    SetSettingsMessageSink([this](int id, const std::string& text) { messages.emplace_back(id, text); });
  }
  // The sink is cleared, not set back to an earlier one, so recorders cannot be nested.
  ~MessageRecorder() { SetSettingsMessageSink(nullptr); }
  std::vector<std::pair<int, std::string>> messages;
};

// Runs with the program folder set to a fresh temporary folder.
class ProgramFolderScope {
 public:
  ProgramFolderScope() { SetProgramFolder(dir.path()); }
  // The destructor body runs before dir is destroyed, so the program folder setting never points
  // to a deleted folder.
  ~ProgramFolderScope() { SetProgramFolder(""); }
  TempDir dir;
};

// A file that cannot be opened gives the same empty string as an empty file. Tests that must tell
// them apart need a separate check.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Serialize works in both directions: a default CArchive collects bytes, and one built from bytes
// supplies them. The record is taken by value, so storing cannot change the caller's object.
template <class Record>
std::string StoreBytes(Record record) {
  CArchive ar;
  record.Serialize(ar);
  return ar.Bytes();
}

// Reads the bytes into a fresh record and expects every byte to have been used.
template <class Record>
Record LoadRecord(const std::string& bytes) {
  Record record;
  CArchive ar(bytes);
  record.Serialize(ar);
  EXPECT_EQ(ar.Remaining(), 0u);
  return record;
}

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned because a byte such as E9 could be negative as a plain char and
  // give an index outside the digits. Here E9 splits into 14 and 9.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Scoped environment variable.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    // The old value is copied at once, since the pointer from getenv may become invalid when the
    // variable is changed.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvScope() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  // Tells a variable that was unset from one that was set to an empty string, so the destructor
  // can restore either state.
  bool had_ = false;
};
