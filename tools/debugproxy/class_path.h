// The class path the proxy reads class files from: folders and JAR archives, searched in
// order. Files are read through the launcher's class-path folder reader (regular files
// only; a FIFO or a device of that name is not a class file) and archives through the
// handset's JAR reader, so that a damaged or hostile archive is only "not found".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quor::debugproxy {

// Larger class files and archives are not read.
constexpr std::uint32_t kClassFileLimit = 16u << 20;
constexpr std::uint32_t kArchiveLimit = 256u << 20;

class ClassPath {
 public:
  explicit ClassPath(const std::vector<std::string>& entries);
  ~ClassPath();
  ClassPath(const ClassPath&) = delete;
  ClassPath& operator=(const ClassPath&) = delete;

  // The bytes of the first entry of that name ("pkg/Name.class"); nullopt when none holds it.
  std::optional<std::vector<std::uint8_t>> read(const std::string& name);

  struct Entry;

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
};

// What is wrong with the entries of a colon-separated path, one text each: an empty entry,
// a path that does not exist, a file that is no readable JAR, anything but a folder or a
// file. Empty when every entry can serve.
std::vector<std::string> classPathProblems(const std::string& path);
// The entries of a colon-separated path; empty parts are left out.
std::vector<std::string> splitClassPath(const std::string& path);

}  // namespace quor::debugproxy
