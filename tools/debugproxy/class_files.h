// The classes of the class path as the debugger sees them: each class file read and
// parsed once (by the romizer's strict reader), looked up by the VM's class signature.
// A class the path lacks, or whose file is malformed, is named once on stderr.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tools/debugproxy/class_path.h"
#include "vm/romizer/class_file.h"

namespace quor::debugproxy {

using romizer::ClassFile;
using romizer::MemberInfo;

class ClassFiles {
 public:
  explicit ClassFiles(const std::vector<std::string>& classPath) : path_(classPath) {}

  // The class file of a class signature ("Lpkg/Name;"); null for arrays, for names that
  // are not class names, and for classes the path does not hold. Any thread.
  std::shared_ptr<const ClassFile> find(const std::string& signature);

 private:
  std::mutex lock_;
  ClassPath path_;
  std::map<std::string, std::shared_ptr<const ClassFile>> parsed_;  // by signature; null: none
};

// The method of a method id (its index in the class file's method table, counting from 1,
// as the agent counts after its handshake); null when there is none.
const MemberInfo* methodOfId(const ClassFile& file, std::uint32_t methodId);
// The method id of the file's method index.
std::uint32_t methodIdOfIndex(std::size_t index);
// Argument words of a method descriptor, the receiver included for an instance method.
std::uint32_t argumentWords(const MemberInfo& method);
// The offset of the instruction that ends at offset (a call, when offset is where a
// caller resumes); offset itself when no instruction ends there.
std::int64_t instructionEndingAt(const MemberInfo& method, std::int64_t offset);

}  // namespace quor::debugproxy
