// A class file as the romizer and the debugging proxy need it: the constant pool, the
// members with their code, constant values and exception tables, and the debugging
// attributes (source file, line numbers, local variables). Parsing is strict; a
// malformed file gives a ClassFileError naming the problem.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quor::romizer {

struct ClassFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PoolEntry {
  std::uint8_t tag = 0;
  std::string utf8;             // Utf8
  std::uint32_t value = 0;      // Integer, Float; high word of Long/Double
  std::uint32_t low = 0;        // low word of Long/Double
  std::uint16_t index1 = 0;     // Class name, String utf8, member class, NameAndType name
  std::uint16_t index2 = 0;     // member NameAndType, NameAndType descriptor
};

struct ExceptionEntry {
  std::uint16_t startPc, endPc, handlerPc, catchType;
};

struct LineNumberEntry {
  std::uint16_t startPc, line;
};

struct LocalVariableEntry {
  std::uint16_t startPc, length, slot;
  std::string name, descriptor;
};

struct MemberInfo {
  std::uint16_t access = 0;
  std::string name;
  std::string descriptor;
  std::uint16_t constantValue = 0;  // fields: pool index, 0 for none
  bool hasCode = false;             // methods
  std::uint16_t maxStack = 0, maxLocals = 0;
  std::vector<std::uint8_t> code;
  std::vector<ExceptionEntry> handlers;
  std::vector<LineNumberEntry> lines;        // in file order
  std::vector<LocalVariableEntry> locals;    // in file order
};

struct ClassFile {
  std::uint16_t minor = 0, major = 0;
  std::vector<PoolEntry> pool;  // index 0 unused
  std::uint16_t access = 0;
  std::string name;        // internal form, "java/lang/Object"
  std::string superName;   // empty for java/lang/Object
  std::vector<std::string> interfaces;
  std::vector<std::uint16_t> interfaceIndexes;
  std::vector<MemberInfo> fields;
  std::vector<MemberInfo> methods;
  std::string sourceFile;  // empty when the file names none

  const std::string& utf8At(std::uint16_t index) const;
  const std::string& classNameAt(std::uint16_t index) const;
};

ClassFile parseClassFile(const std::vector<std::uint8_t>& bytes);

// The words a method descriptor's arguments take, with the receiver unless isStatic; a
// malformed descriptor is read no further than its end.
std::uint32_t descriptorArgumentWords(const std::string& descriptor, bool isStatic);

}  // namespace quor::romizer
