// Class files by signature (see class_files.h).
#include "tools/debugproxy/class_files.h"

#include <cstdio>

#include "vm/rom/opcodes.h"

namespace quor::debugproxy {

namespace {

// Finds the parsed class file of a VM signature and answers questions about its methods. find
// turns the signature into a path name, reads and parses the file, and keeps the result, null
// included. The functions after it map method ids to table entries and walk bytecode, holding no
// state.
constexpr std::uint16_t kAccStatic = 0x0008;

// "pkg/Name" of "Lpkg/Name;" when it is a class name whose segments are neither empty
// nor "." or "..", so that it stays inside the folders it is looked up in.
bool internalNameOf(const std::string& signature, std::string* name) {
  if (signature.size() < 3 || signature.front() != 'L' || signature.back() != ';') return false;
  *name = signature.substr(1, signature.size() - 2);
  std::size_t at = 0;
  // The <= lets a trailing slash show up as an empty last segment: "a/" is refused at at == 2.
  while (at <= name->size()) {
    std::size_t slash = name->find('/', at);
    if (slash == std::string::npos) slash = name->size();
    std::string segment = name->substr(at, slash - at);
    // A NUL would cut the name short where it is later passed on as a C string.
    if (segment.empty() || segment == "." || segment == ".." || segment.find('\0') != std::string::npos) {
      return false;
    }
    at = slash + 1;
  }
  return true;
}

}  // namespace

std::shared_ptr<const ClassFile> ClassFiles::find(const std::string& signature) {
  // Held through reading and parsing, so a class is parsed once and path_, which opens archives
  // lazily, serves one thread at a time.
  std::lock_guard<std::mutex> lock(lock_);
  auto known = parsed_.find(signature);
  // A stored null counts as known: no second search, no second message.
  if (known != parsed_.end()) return known->second;
  std::shared_ptr<const ClassFile> file;
  std::string name;
  if (internalNameOf(signature, &name)) {
    std::optional<std::vector<std::uint8_t>> bytes = path_.read(name + ".class");
    if (!bytes) {
      std::fprintf(stderr, "quor_debug_proxy: the class path has no %s.class\n", name.c_str());
    } else {
      try {
        file = std::make_shared<const ClassFile>(romizer::parseClassFile(*bytes));
      } catch (const romizer::ClassFileError& e) {
        std::fprintf(stderr, "quor_debug_proxy: %s.class is not a usable class file: %s\n", name.c_str(), e.what());
      }
      // Otherwise another class's methods and lines would be shown under this signature.
      if (file && file->name != name) {
        std::fprintf(stderr, "quor_debug_proxy: %s.class holds the class %s\n", name.c_str(), file->name.c_str());
        file = nullptr;
      }
    }
  }
  parsed_[signature] = file;
  return file;
}

const MemberInfo* methodOfId(const ClassFile& file, std::uint32_t methodId) {
  // Id 1 is methods[0]; id 0 must be refused before the subtraction wraps around.
  if (methodId == 0 || methodId > file.methods.size()) return nullptr;
  return &file.methods[methodId - 1];
}

std::uint32_t methodIdOfIndex(std::size_t index) { return static_cast<std::uint32_t>(index + 1); }

std::uint32_t argumentWords(const MemberInfo& method) {
  return romizer::descriptorArgumentWords(method.descriptor, method.access & kAccStatic);
}

// Instructions vary in length, so the walk must start at 0. With instructions at 0, 1 and 4,
// offset 4 gives 1, while offset 3 falls inside one and comes back as 3.
std::int64_t instructionEndingAt(const MemberInfo& method, std::int64_t offset) {
  auto length = static_cast<std::uint32_t>(method.code.size());
  std::uint32_t at = 0;
  while (at < offset && at < length) {
    std::uint32_t next = at + instructionLength(method.code.data(), at, length);
    if (next == at) break;  // an opcode the VM does not know: no walking past it
    if (next == offset) return at;
    at = next;
  }
  return offset;
}

}  // namespace quor::debugproxy
