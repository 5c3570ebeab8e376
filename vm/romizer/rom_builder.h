// The romizer's model of the ROM image: the library's classes laid out, keyed and
// resolved exactly as the VM would have loaded and linked them, ready to be emitted
// as assembly. Names and class keys are assigned with the VM's own key rules
// (vm/rom/name_keys.h), so that run-time entries continue the same sequences.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vm/romizer/class_file.h"

namespace quor::romizer {

struct RomError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// {class, name, descriptor} -> native function symbol.
struct NativeBinding {
  std::string className, name, descriptor, symbol;
};
std::vector<NativeBinding> readNativeTable(const std::string& path);

struct HostName {
  std::string bytes;
  std::uint16_t key = 0;
};

struct HostField {
  const MemberInfo* info = nullptr;
  std::uint32_t nameTypeKey = 0;
  std::uint32_t flags = 0;
  std::uint32_t slot = 0;  // instance word index, or static block word index
};

struct HostMethod {
  const MemberInfo* info = nullptr;
  std::uint32_t nameTypeKey = 0;
  std::uint32_t flags = 0;
  std::uint16_t argumentWords = 0;
  std::string nativeSymbol;
  std::vector<std::uint8_t> code;  // as emitted (runCustomCode gets its one opcode)
  std::uint16_t maxStack = 0, frameSize = 0;
  bool writableCode = false;
};

struct HostClass {
  std::string name;
  int packageName = -1, baseName = -1;  // name ids
  std::uint16_t key = 0;
  std::uint16_t access = 0;
  bool isArray = false;
  const ClassFile* file = nullptr;
  int superclass = -1;
  std::vector<int> interfaces;
  std::int16_t instanceSize = -1;
  bool noInit = false;
  std::vector<HostField> fields;
  std::vector<HostMethod> methods;
  std::vector<std::uint32_t> poolWords;  // resolved entries (labels are emitted from poolRefs)
  std::vector<std::string> poolRefs;     // label per entry, empty for plain values
  std::vector<std::uint8_t> poolTags;
  // Arrays.
  std::uint32_t depth = 0;
  int elementClass = -1;
  std::uint32_t elementCode = 0, itemSize = 0, gcType = 0;
};

struct HostString {
  std::string utf8;
  std::vector<std::uint16_t> chars;
  std::uint32_t offset = 0;
  int link = -1;
};

struct BucketRoom {
  std::uint32_t classes;  // non-array keys given out
  std::uint32_t room;     // keys still free for application classes
};

class RomBuilder {
 public:
  void addClassFile(ClassFile file);
  void setNatives(std::vector<NativeBinding> natives) { natives_ = std::move(natives); }
  // Lays out, keys and resolves everything; throws RomError for an inconsistent library.
  void build();
  void emitAssembly(std::ostream& out) const;
  std::vector<BucketRoom> classBucketRoom() const;
  std::size_t classCount() const { return classes_.size(); }
  std::size_t nativeCount() const { return nativeCount_; }
  std::size_t callSiteCount() const { return callSites_.size(); }

 private:
  int addName(const std::string& bytes);
  int classForName(const std::string& name);
  int findOrAddClass(int packageName, int baseName);
  int arrayClass(std::uint32_t depth, std::uint32_t baseKey);
  int classByKey(std::uint32_t key) const;
  std::uint32_t fieldTypeKey(const std::string& descriptor);
  std::uint32_t methodTypeKey(const std::string& descriptor);
  std::uint32_t nameTypeKey(const std::string& name, const std::string& descriptor);
  int internString(const std::string& utf8);
  int wellKnown(const char* name) const;

  void collectClasses();
  void keyMembers();
  void layOutInstances(int id);
  void layOutStatics();
  void resolvePools();
  void bindNatives();
  std::string resolveField(int classId, const std::string& name, const std::string& descriptor) const;
  std::string resolveMethod(int classId, const std::string& name, const std::string& descriptor, bool interfaceRef) const;
  const HostField* findField(int classId, std::uint32_t ntk, std::string* label) const;
  const HostMethod* findMethod(int classId, std::uint32_t ntk, std::string* label) const;
  // Rewrites library bytecode into quick forms and length-keeping superinstructions.
  void quickenCode();
  void quickenMethod(HostClass& c, HostMethod& m);
  int memberOwner(int classId, std::uint32_t ntk, bool field, int* index) const;

  std::vector<ClassFile> files_;
  std::vector<NativeBinding> natives_;
  std::size_t nativeCount_ = 0;

  std::vector<HostName> names_;
  std::map<std::string, int> nameIndex_;
  std::vector<std::vector<int>> nameBuckets_;  // insertion order (newest last)

  std::vector<HostClass> classes_;
  std::vector<std::vector<int>> classBuckets_;

  std::vector<HostString> strings_;
  std::map<std::string, int> stringIndex_;
  std::vector<int> stringBuckets_;  // head per bucket
  std::uint32_t charCount_ = 0;

  std::uint32_t referenceStatics_ = 0;
  std::vector<std::uint32_t> pristine_;          // static block words
  std::vector<std::string> pristineRefs_;       // label per word, empty for plain values
  std::vector<std::uint16_t> callSites_;       // pool index per quickened ROM call site
  friend class RomEmitter;
};

}  // namespace quor::romizer
