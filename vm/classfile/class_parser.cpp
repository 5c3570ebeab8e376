// Class-file parser (see class_parser.h).
#include "vm/classfile/class_parser.h"

#include <cstring>
#include <string>
#include <vector>

#include "vm/classfile/class_file_stream.h"
#include "vm/classfile/class_path.h"
#include "vm/classfile/class_restriction.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/rom/name_keys.h"
#include "vm/rom/name_table.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"

// The porting layer's native table lives with the virtual platform; programs that run
// the VM without it (tools, tests) simply find no natives.
RkNativeFunction RkNativeTableLookup(const char* className, const char* methodName) __attribute__((weak));

namespace quor {

namespace {

// Turns the bytes of one class file into a filled class record. The parser works in file order:
// the constant pool is read raw into temporary vectors, a trimmed permanent pool is resolved from
// them, and the later sections take names from the vectors and class records from the permanent
// pool. Bad input raises at once and leaves the record partly filled, so the caller has to reset
// it. readRawClass opens the stream, holds it in place and hands it to parseClassFile; superclass
// checks and instance layout are left to the class loader.
constexpr const char* kFormatError = "java/lang/ClassFormatError";
// Bits outside these masks are dropped on reading, not refused: a field with flags 0x1001 is
// treated as 0x0001.
constexpr std::uint16_t kClassFlagMask = 0x0631;
constexpr std::uint32_t kFieldFlagMask = 0x00DF;
constexpr std::uint32_t kMethodFlagMask = 0x0D3F;
constexpr std::uint32_t ACC_VOLATILE = 0x0040;
constexpr int kMaxArrayDimensions = 255;

// Picks the exception for a missing class. It serves one load: both parseClassFile and a failed
// open clear it.
VM_BSS bool classLoadSwitch;

[[noreturn]] void formatError(const char* message) { throwWithMessage(kFormatError, message); }

template <typename T>
T* permanent(std::uint32_t words) {
  // Sizes are counted in 32-bit words, and a request for none still takes one word.
  return reinterpret_cast<T*>(allocPermanent(words ? words : 1));
}

// ---- names and descriptors ---------------------------------------------------------

bool validModifiedUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<std::uint8_t>(s[i]);
    // Modified UTF-8 writes U+0000 as C0 80, so a plain zero byte is invalid. Refusing it also
    // means the later c_str() calls see the whole string.
    if (c == 0) return false;
    if (c < 0x80) continue;
    // Stray continuation bytes and leads from F0 up get -1: modified UTF-8 has no four-byte form
    // and writes such characters as two three-byte surrogates.
    int follow = c >= 0xC0 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : -1;
    if (follow < 0 || i + static_cast<std::size_t>(follow) >= s.size()) return false;
    for (int k = 1; k <= follow; ++k) {
      auto n = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
      if (n < 0x80 || n > 0xBF) return false;
    }
    i += static_cast<std::size_t>(follow);
  }
  return true;
}

// One field type at s[pos]; advances pos; words counts the slot words.
bool fieldType(const std::string& s, std::size_t& pos, bool allowVoid, int& words) {
  int dimensions = 0;
  while (pos < s.size() && s[pos] == '[') {
    if (++dimensions > kMaxArrayDimensions) return false;
    ++pos;
  }
  if (pos >= s.size()) return false;
  char c = s[pos++];
  // An array is one reference word whatever its elements are: "J" counts 2 words, "[J" counts 1.
  words = dimensions ? 1 : (c == 'J' || c == 'D') ? 2 : 1;
  switch (c) {
    case 'B': case 'C': case 'D': case 'F': case 'I': case 'J': case 'S': case 'Z': return true;
    case 'V':
      words = 0;
      // Void passes just as a plain return type; "[V" is refused even there.
      return allowVoid && dimensions == 0;
    case 'L': {
      std::size_t end = s.find(';', pos);
      if (end == std::string::npos) return false;
      std::string name = s.substr(pos, end - pos);
      // Moves past the semicolon, so that the caller goes on with the next type in a signature.
      pos = end + 1;
      return !name.empty() && name[0] != '[' && isValidClassFileName(name.c_str(), NAME_CLASS);
    }
    default: return false;
  }
}

bool legalFieldType(const std::string& s) {
  // The whole string has to be used up, so "II" fails although its first character is a legal
  // type.
  std::size_t pos = 0;
  int words;
  return fieldType(s, pos, false, words) && pos == s.size();
}

// -> argument words, or -1.
int legalMethodSignature(const std::string& name, const std::string& s) {
  // Adds up the words of the arguments without the receiver: "(I[JD)V" gives 1 + 1 + 2 = 4.
  if (s.empty() || s[0] != '(') return -1;
  std::size_t pos = 1;
  int total = 0;
  while (pos < s.size() && s[pos] != ')') {
    int words;
    if (!fieldType(s, pos, false, words)) return -1;
    total += words;
  }
  if (pos >= s.size()) return -1;
  ++pos;
  // Names that start with '<', such as "<init>", must return void and have nothing after the V.
  if (!name.empty() && name[0] == '<') return s.compare(pos, std::string::npos, "V") == 0 ? total : -1;
  int words;
  return fieldType(s, pos, true, words) && pos == s.size() ? total : -1;
}

std::uint32_t returnKind(const std::string& signature) {
  // Needs a signature that legalMethodSignature has accepted, since the character after ')' is
  // read without a check.
  char c = signature[signature.find(')') + 1];
  if (c == 'V') return METHOD_RESULT_VOID;
  if (c == 'J' || c == 'D') return METHOD_RESULT_LONG;
  if (c == 'L' || c == '[') return METHOD_RESULT_REF;
  return METHOD_RESULT_WORD;
}

// ---- the parse -------------------------------------------------------------------

class ClassParser {
 public:
  ClassParser(ClassRecord* clazz, ClassFileStream* stream, bool fromApp, bool fromAppJar)
      : clazz_(clazz), s_(stream), fromApp_(fromApp), fromAppJar_(fromAppJar) {}

  void run() {
    // The order is that of the file and cannot change: the stream is read forward, and the
    // sections after the pool look up names and classes in it.
    header();
    constantPool();
    identity();
    interfaces();
    fields();
    methods();
    skipAttributes(s_, rawCount_, isUtf8Entry, this);
    // The class must end exactly where the stream does; a single byte left over is refused.
    if (classStreamReadByte(s_) >= 0) throwClassFileSizeMismatch();
    classStreamClose(s_);
    if (ClassRecord* classClass = findClassRecordByName("java/lang/Class", 15)) clazz_->clazz.set(classClass);
  }

 private:
  static bool isUtf8Entry(std::uint32_t index, void* self) {
    // No range check is needed, because skipAttributes has compared the index with rawCount_
    // first.
    return static_cast<ClassParser*>(self)->tags_[index] == CONSTANT_Utf8;
  }

  std::uint32_t u1() { return static_cast<std::uint32_t>(classStreamReadU1(s_)); }
  std::uint32_t u2() { return classStreamReadU2(s_); }
  std::uint32_t u4() { return classStreamReadU4(s_); }

  void header() {
    if (u4() != 0xCAFEBABE) formatError("Bad magic value");
    // The minor version is read just to move past it; the major version alone decides.
    u2();
    std::uint32_t major = u2();
    if (major < 45 || major > 48) formatError("Bad version information");
  }

  const std::string& utf8(std::uint32_t index) {
    // Works on the raw index range, so it also reaches Utf8 entries that were trimmed from the
    // permanent pool. The reference stays valid while the parser lives, as strings_ is not resized
    // after the pool is read.
    if (index == 0 || index >= rawCount_ || tags_[index] != CONSTANT_Utf8) formatError("Bad Utf8 index");
    return strings_[index];
  }

  void constantPool() {
    // The stored count is one more than the highest index, and index 0 is unused. A count of 0
    // still gets one element, so tags_[0] exists.
    rawCount_ = u2();
    tags_.assign(rawCount_ ? rawCount_ : 1, 0);
    raw_.assign(rawCount_ ? rawCount_ : 1, 0);
    strings_.assign(rawCount_ ? rawCount_ : 1, std::string());
    for (std::uint32_t i = 1; i < rawCount_; ++i) {
      std::uint32_t tag = u1();
      tags_[i] = static_cast<std::uint8_t>(tag);
      switch (tag) {
        case CONSTANT_Utf8: {
          std::string& bytes = strings_[i];
          bytes.resize(u2());
          classStreamReadBytes(s_, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
          if (!validModifiedUtf8(bytes)) formatError("Bad Utf8 string");
          break;
        }
        case CONSTANT_Integer: case CONSTANT_Float: raw_[i] = u4(); break;
        case CONSTANT_Long: case CONSTANT_Double:
          // A 64-bit constant takes two indexes, so the second must lie inside the pool too: with
          // a count of 5, a Long at index 4 is refused.
          if (i + 1 >= rawCount_) formatError("Bad 64-bit constant");
          raw_[i] = u4();
          raw_[i + 1] = u4();
          // Tag 0 keeps the second half from being referred to as a constant, and the extra step
          // stops the loop from reading a tag for it.
          tags_[++i] = 0;
          break;
        case CONSTANT_Class: case CONSTANT_String: raw_[i] = u2(); break;
        case CONSTANT_Fieldref: case CONSTANT_Methodref: case CONSTANT_InterfaceMethodref:
        case CONSTANT_NameAndType: {
          std::uint32_t first = u2();
          // Two 16-bit indexes share the word, the first in the low half. They are read in
          // separate statements to keep the file's order.
          raw_[i] = first | (u2() << 16);
          break;
        }
        default: formatError("Invalid constant pool entry");
      }
    }
    // Utf8 entries at the end of the pool are cut off, since the permanent pool has no use for
    // them. With Class, Utf8, String, Utf8, Utf8 at indexes 1 to 5, the count becomes 4.
    keptCount_ = 1;
    for (std::uint32_t i = 1; i < rawCount_; ++i) {
      if (tags_[i] != CONSTANT_Utf8) keptCount_ = i + 1;
    }
    // A Long/Double's second half has tag 0 but belongs to a kept entry.
    for (std::uint32_t i = 1; i + 1 < rawCount_; ++i) {
      if ((tags_[i] == CONSTANT_Long || tags_[i] == CONSTANT_Double) && keptCount_ == i + 1) keptCount_ = i + 2;
    }
    pool_ = permanent<ConstantPool>(ConstantPool::wordsFor(keptCount_));
    pool_->count = keptCount_;
    for (std::uint32_t i = 1; i < keptCount_; ++i) {
      // Utf8 entries between kept ones remain as empty places with tag 0, so that the other
      // indexes still match those in the bytecode.
      pool_->tags()[i] = tags_[i] == CONSTANT_Utf8 ? 0 : tags_[i];
      pool_->entry(i) = raw_[i];
    }
    clazz_->constantPool.set(pool_);
    // Resolving waits until the whole pool has been read, because an entry may refer to a later
    // one. It reads from raw_ and tags_, which do not change, so the order of resolving does not
    // matter.
    for (std::uint32_t i = 1; i < keptCount_; ++i) resolveEntry(i);
  }

  void resolveEntry(std::uint32_t i) {
    switch (tags_[i]) {
      case CONSTANT_Class: {
        const std::string& name = utf8(raw_[i]);
        if (!isValidClassFileName(name.c_str(), NAME_CLASS)) formatError("Bad class, field or method name");
        // Every class an application's class names passes here: its superclass and
        // interfaces, its class constants, array classes and the classes of its member
        // references.
        if (fromAppJar_) {
          char usedBy[256];
          checkApplicationClassReference(name.c_str(), getClassNameBuffer(clazz_, usedBy, sizeof usedBy));
        }
        ClassRecord* target = classRecordForName(name.c_str(), static_cast<std::uint32_t>(name.size()));
        if (!target) formatError("Bad class, field or method name");
        // The entry now holds the record's VM word, which classEntry relies on. The named class
        // may still be raw at this point.
        pool_->entry(i) = toVmWord(target);
        break;
      }
      case CONSTANT_String: {
        const std::string& text = utf8(raw_[i]);
        pool_->entry(i) = toVmWord(internString(text.c_str(), static_cast<std::uint32_t>(text.size()), true));
        break;
      }
      case CONSTANT_NameAndType: pool_->entry(i) = nameAndType(raw_[i] & 0xFFFF, raw_[i] >> 16); break;
      case CONSTANT_Fieldref: case CONSTANT_Methodref: case CONSTANT_InterfaceMethodref: memberRef(i); break;
      default: break;
    }
  }

  std::uint32_t nameAndType(std::uint32_t nameIndex, std::uint32_t typeIndex) {
    const std::string& name = utf8(nameIndex);
    const std::string& type = utf8(typeIndex);
    std::uint32_t typeKey;
    // The first character of the type tells a method from a field, and each has its own name rule,
    // type check and key function.
    if (!type.empty() && type[0] == '(') {
      if (!isValidClassFileName(name.c_str(), NAME_METHOD)) formatError("Bad class, field or method name");
      if (legalMethodSignature(name, type) < 0) formatError("Bad method signature");
      typeKey = methodDescriptorToKey(type.c_str(), 0, static_cast<std::uint32_t>(type.size()));
    } else {
      if (!isValidClassFileName(name.c_str(), NAME_FIELD)) formatError("Bad class, field or method name");
      if (!legalFieldType(type)) formatError("Bad field signature");
      typeKey = fieldDescriptorToKey(type.c_str(), 0, static_cast<std::uint32_t>(type.size()));
    }
    std::uint32_t nameKey = nameKeyOf(name.c_str(), 0, static_cast<std::uint32_t>(name.size()));
    // Name key in the low half, type key in the high half: 0x0012 and 0x0345 give 0x03450012.
    // Field and method records use the same layout.
    return nameKey | (typeKey << 16);
  }

  void memberRef(std::uint32_t i) {
    // A member reference is only checked here. Its pool entry keeps the two raw indexes, the class
    // in the low half and the name and type in the high half.
    std::uint32_t classIndex = raw_[i] & 0xFFFF, ntIndex = raw_[i] >> 16;
    // Ranges are tested before the tags are indexed. Index 0 needs no test of its own, because its
    // tag is 0 and matches neither kind.
    if (classIndex >= rawCount_ || tags_[classIndex] != CONSTANT_Class || ntIndex >= rawCount_ ||
        tags_[ntIndex] != CONSTANT_NameAndType) {
      formatError("Bad field or method reference");
    }
    const std::string& name = utf8(raw_[ntIndex] & 0xFFFF);
    const std::string& type = utf8(raw_[ntIndex] >> 16);
    bool isMethodType = !type.empty() && type[0] == '(';
    // A field reference must not have a method type. Method references must have one, and may not
    // name the class initializer, which bytecode cannot call.
    if (tags_[i] == CONSTANT_Fieldref ? isMethodType : (!isMethodType || name == "<clinit>")) {
      formatError("Bad name/type reference");
    }
  }

  ClassRecord* classEntry(std::uint32_t index) {
    // Indexes beyond keptCount_ belong to trimmed Utf8 entries or lie outside the pool, so neither
    // can be a class.
    if (index == 0 || index >= keptCount_) formatError("Bad constant index");
    if (pool_->tag(index) != CONSTANT_Class) formatError("Bad constant tag");
    return fromVmWord<ClassRecord>(pool_->entry(index));
  }

  void identity() {
    std::uint32_t flags = u2() & kClassFlagMask;
    bool isInterface = flags & ACC_INTERFACE, isFinal = flags & ACC_FINAL, isAbstract = flags & ACC_ABSTRACT;
    // An interface must be abstract and not final, so 0x0601 passes and 0x0201 fails. Another
    // class may be final or abstract but not both.
    if (isInterface ? (!isAbstract || isFinal) : (isFinal && isAbstract)) formatError("Bad class access flags");
    // This flag comes from the caller, not the file, and is added after the checks so that it
    // takes no part in them.
    if (fromApp_) flags |= CLASS_FROM_APP_ARCHIVE;
    clazz_->accessFlags = static_cast<std::uint16_t>(flags);
    // The file must define the very record being loaded; one that holds a class of another name is
    // reported as not found.
    if (classEntry(u2()) != clazz_) throwByClassName("java/lang/NoClassDefFoundError");
    std::uint32_t superIndex = u2();
    // Index 0 is accepted here for a class without a superclass. checkSuperclass in the loader
    // later refuses it for classes other than java/lang/Object.
    clazz_->superclass.set(superIndex ? classEntry(superIndex) : nullptr);
  }

  void interfaces() {
    std::uint32_t count = u2();
    if (!count) return;
    // Room for a count and count indexes of 16 bits each, rounded up to words: 3 interfaces need 4
    // halfwords, and (3 + 2) / 2 gives 2 words.
    auto* list = permanent<std::uint16_t>((count + 2) / 2);
    list[0] = static_cast<std::uint16_t>(count);
    for (std::uint32_t i = 1; i <= count; ++i) {
      std::uint32_t index = u2();
      // Called for its checks alone. The list stores pool indexes, and the loader turns them into
      // records through the pool when it links the class.
      classEntry(index);
      list[i] = static_cast<std::uint16_t>(index);
    }
    clazz_->interfaces = toVmWord(list);
  }

  void checkFieldFlags(std::uint32_t flags) {
    bool ok;
    if (clazz_->isInterface()) {
      // Interface fields must have exactly these three flags; one missing or one extra is refused.
      ok = flags == (ACC_PUBLIC | ACC_STATIC | ACC_FINAL);
    } else {
      int visibility = !!(flags & ACC_PUBLIC) + !!(flags & ACC_PRIVATE) + !!(flags & ACC_PROTECTED);
      // At most one visibility flag may be set, none meaning package access, and a final field
      // cannot be volatile.
      ok = visibility <= 1 && !((flags & ACC_FINAL) && (flags & ACC_VOLATILE));
    }
    if (!ok) formatError("Bad field access flags");
  }

  // The static field's ConstantValue index, 0 for none.
  std::uint32_t fieldAttributes(bool isStatic) {
    std::uint32_t count = u2(), constant = 0;
    bool seen = false;
    for (std::uint32_t a = 0; a < count; ++a) {
      const std::string& name = utf8(u2());
      std::uint32_t length = u4();
      // On an instance field a ConstantValue is skipped like an unknown attribute, without a look
      // at its length or index.
      if (!isStatic || name != "ConstantValue") {
        classStreamSkip(s_, length);
        continue;
      }
      if (length != 2) formatError("Bad ConstantValue length");
      if (seen) formatError("Duplicate ConstantValue attribute");
      seen = true;
      constant = u2();
      // Zero has to be refused, because the return value 0 means that the field has no constant.
      if (constant == 0) formatError("Bad constant index");
    }
    return constant;
  }

  void fields() {
    std::uint32_t count = u2();
    if (!count) return;
    // One word for the count and four words for each field record.
    auto* table = permanent<FieldTable>(1 + count * 4);
    table->count = count;
    // Constants wait here until the loop ends: a static field's place depends on how many
    // reference fields the class has, which is not known before.
    std::vector<std::uint32_t> constants(count);
    std::vector<char> firstTypeChar(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      FieldRecord& f = table->fields[i];
      std::uint32_t flags = u2() & kFieldFlagMask;
      const std::string& name = utf8(u2());
      const std::string& type = utf8(u2());
      checkFieldFlags(flags);
      if (!isValidClassFileName(name.c_str(), NAME_FIELD)) formatError("Bad class, field or method name");
      if (!legalFieldType(type)) formatError("Bad field signature");
      std::uint32_t typeKey = fieldDescriptorToKey(type.c_str(), 0, static_cast<std::uint32_t>(type.size()));
      f.nameTypeKey = nameKeyOf(name.c_str(), 0, static_cast<std::uint32_t>(name.size())) | (typeKey << 16);
      // These two flags are derived from the type and added after the flag checks. Static storage
      // and the loader's instance layout both size fields by them.
      if (type[0] == 'J' || type[0] == 'D') flags |= FIELD_TWO_WORDS;
      if (type[0] == 'L' || type[0] == '[') flags |= FIELD_REFERENCE;
      f.accessFlags = flags;
      f.clazz.set(clazz_);
      firstTypeChar[i] = type[0];
      constants[i] = fieldAttributes(flags & ACC_STATIC);
    }
    clazz_->fieldTable = toVmWord(table);
    staticStorage(table, constants, firstTypeChar);
    for (std::uint32_t i = 0; i < count; ++i) {
      for (std::uint32_t j = 0; j < i; ++j) {
        // Name and type are compared together, so two fields may share a name if their types
        // differ.
        if (table->fields[i].nameTypeKey == table->fields[j].nameTypeKey) formatError("Duplicate field found");
      }
    }
  }

  void staticStorage(FieldTable* table, const std::vector<std::uint32_t>& constants, const std::vector<char>& types) {
    // The first pass counts and the second hands out places. Word 0 of the block holds the number
    // of references, which come next, followed by the other values. For static int a, String b and
    // long c the block has 5 words: b at 1, a at 2, c at 3 and 4.
    std::uint32_t references = 0, others = 0;
    for (std::uint32_t i = 0; i < table->count; ++i) {
      const FieldRecord& f = table->fields[i];
      if (!(f.accessFlags & ACC_STATIC)) continue;
      if (f.accessFlags & FIELD_REFERENCE) ++references;
      else others += f.accessFlags & FIELD_TWO_WORDS ? 2 : 1;
    }
    if (!references && !others) return;
    auto* block = permanent<std::uint32_t>(1 + references + others);
    block[0] = references;
    std::uint32_t nextReference = 1, nextOther = 1 + references;
    for (std::uint32_t i = 0; i < table->count; ++i) {
      FieldRecord& f = table->fields[i];
      if (!(f.accessFlags & ACC_STATIC)) continue;
      bool isReference = f.accessFlags & FIELD_REFERENCE;
      std::uint32_t* slot = block + (isReference ? nextReference++ : nextOther);
      if (!isReference) nextOther += f.accessFlags & FIELD_TWO_WORDS ? 2 : 1;
      // A static field's slot is the address of its storage. An instance field's slot is a word
      // offset, set later by layOutInstance.
      f.slot = toVmWord(slot);
      if (constants[i]) initialValue(slot, constants[i], isReference, types[i]);
    }
    clazz_->staticStorage = toVmWord(block);
  }

  void initialValue(std::uint32_t* slot, std::uint32_t index, bool isReference, char type) {
    if (index >= keptCount_) formatError("Bad constant index");
    std::uint8_t want;
    if (isReference) {
      want = CONSTANT_String;
    } else {
      switch (type) {
        // The small integer types share the Integer constant, as the class-file format has no
        // narrower ones.
        case 'B': case 'C': case 'I': case 'S': case 'Z': want = CONSTANT_Integer; break;
        case 'F': want = CONSTANT_Float; break;
        case 'J': want = CONSTANT_Long; break;
        case 'D': want = CONSTANT_Double; break;
        default: formatError("Bad signature found");
      }
    }
    if (pool_->tag(index) != want) formatError("Bad constant tag");
    if (want == CONSTANT_Long || want == CONSTANT_Double) {
      // The pool keeps the high word first, as in the file, so the halves are swapped here. For
      // 0x0000000100000002 the slot gets 2 and then 1. Reading index + 1 stays in range because
      // the pool keeps both halves.
      slot[0] = pool_->entry(index + 1);  // low word first
      slot[1] = pool_->entry(index);
    } else {
      slot[0] = pool_->entry(index);
    }
  }

  void checkMethodFlags(const std::string& name, std::uint32_t flags) {
    int visibility = !!(flags & ACC_PUBLIC) + !!(flags & ACC_PRIVATE) + !!(flags & ACC_PROTECTED);
    bool ok = visibility <= 1;
    if (clazz_->isInterface()) {
      // Interface methods must be public and abstract and not static. An interface's "<clinit>"
      // does not get here, since method() leaves it out.
      ok = ok && (flags & (ACC_PUBLIC | ACC_STATIC | ACC_ABSTRACT)) == (ACC_PUBLIC | ACC_ABSTRACT);
    } else if (flags & ACC_ABSTRACT) {
      ok = ok && !(flags & (ACC_PRIVATE | ACC_STATIC | ACC_FINAL | ACC_SYNCHRONIZED | ACC_NATIVE | ACC_STRICT));
    }
    // Constructors may carry a visibility flag and strict, nothing else. In an interface this
    // clashes with the abstract flag required above, so a constructor there always fails.
    if (name == "<init>") ok = ok && !(flags & ~(ACC_PUBLIC | ACC_PRIVATE | ACC_PROTECTED | ACC_STRICT));
    if (!ok) formatError("Bad method access flags");
  }

  void methods() {
    std::uint32_t count = u2();
    if (!count) return;
    // One word for the count, then the records, whose size in words is taken from the type.
    auto* table = permanent<MethodTable>(1 + count * (sizeof(MethodRecord) / 4));
    table->count = count;
    clazz_->methodTable = toVmWord(table);
    for (std::uint32_t i = 0; i < count; ++i) method(table->methods[i]);
    for (std::uint32_t i = 0; i < count; ++i) {
      for (std::uint32_t j = 0; j < i; ++j) {
        if (table->methods[i].nameTypeKey == table->methods[j].nameTypeKey) formatError("Duplicate method found");
      }
    }
  }

  void method(MethodRecord& m) {
    std::uint32_t flags = u2() & kMethodFlagMask;
    const std::string name = utf8(u2());
    const std::string type = utf8(u2());
    // The declared flags of a class initializer are ignored and replaced by static, so it skips
    // checks that would refuse it in an interface.
    if (name == "<clinit>") flags = ACC_STATIC;
    else checkMethodFlags(name, flags);
    if (!isValidClassFileName(name.c_str(), NAME_METHOD)) formatError("Bad class, field or method name");
    int words = legalMethodSignature(name, type);
    if (words < 0) formatError("Bad method signature");
    // The receiver takes one more word: "(IJ)V" needs 3 words as a static method and 4 as an
    // instance method. The limit below counts it too.
    if (!(flags & ACC_STATIC)) ++words;
    if (words > static_cast<int>(kMaxMethodArgumentWords)) formatError("More than 255 method arguments");
    std::uint32_t typeKey = methodDescriptorToKey(type.c_str(), 0, static_cast<std::uint32_t>(type.size()));
    m.nameTypeKey = nameKeyOf(name.c_str(), 0, static_cast<std::uint32_t>(name.size())) | (typeKey << 16);
    m.clazz.set(clazz_);
    m.argumentWords = static_cast<std::uint16_t>(words);
    flags |= returnKind(type);
    bool bodiless = flags & (ACC_NATIVE | ACC_ABSTRACT);
    bool haveCode = false, haveExceptions = false;
    std::uint32_t attributes = u2();
    for (std::uint32_t a = 0; a < attributes; ++a) {
      const std::string& attribute = utf8(u2());
      std::uint32_t length = u4();
      if (attribute == "Code") {
        // The same error covers a second Code attribute and a Code attribute on a native or
        // abstract method.
        if (bodiless || haveCode) formatError("Duplicate Code attribute");
        haveCode = true;
        // The body reports how many bytes it used, and that must match the declared length, or the
        // next attribute would be read from the wrong place.
        if (codeAttribute(m) != length) formatError("Bad Code attribute length");
      } else if (attribute == "Exceptions") {
        if (haveExceptions) formatError("Duplicate exception table");
        haveExceptions = true;
        std::uint32_t n = u2();
        if (length != 2 + 2 * n) formatError("Bad exception attribute");
        for (std::uint32_t k = 0; k < n; ++k) {
          std::uint32_t index = u2();
          if (!index) formatError("Bad exception attribute");
          // Thrown classes are checked as pool entries but not stored.
          classEntry(index);
        }
      } else {
        classStreamSkip(s_, length);
      }
    }
    if (!bodiless && !haveCode) formatError("Missing code attribute");
    // frameSize holds the number of locals from the Code attribute. The arguments, receiver
    // included, are part of the locals, so fewer locals than argument words is an error.
    if (!bodiless && m.frameSize < m.argumentWords) formatError("Bad frame size");
    // Must come before bindNative, which tests these flags and adds one to them.
    m.accessFlags = flags;
    if (flags & ACC_NATIVE) bindNative(m, name);
  }

  void bindNative(MethodRecord& m, const std::string& name) {
    char className[512];
    getClassNameBuffer(clazz_, className, sizeof className);
    // The lookup is a weak symbol and is null when nothing defines it, so it is tested before the
    // call.
    RkNativeFunction function = RkNativeTableLookup ? RkNativeTableLookup(className, name.c_str()) : nullptr;
    if (function) {
      // For a bound native method the code word holds the function's address instead of bytecode,
      // and the flag marks this. A native without a function still parses and stays unbound.
      m.code = toVmWord(reinterpret_cast<const void*>(function));
      m.accessFlags |= METHOD_NATIVE_BOUND;
    }
    // A private native "finalize" becomes the class's cleanup function, except in a class without
    // a superclass. The loader passes it on to subclasses that have none.
    if (name == "finalize" && (m.accessFlags & ACC_PRIVATE) && clazz_->superclass) clazz_->cleanup = m.code;
  }

  // -> the bytes the Code attribute held.
  std::uint32_t codeAttribute(MethodRecord& m) {
    std::uint32_t maxStack = u2(), maxLocals = u2(), codeLength = u4();
    // Both limits are tested before anything is allocated and before the values are cut to 16 bits
    // below.
    if (codeLength >= kMaxCodeLength) {
      throwWithMessage("java/lang/OutOfMemoryError", "Maximum byte code length (32kB) exceeded");
    }
    if (maxStack + maxLocals > kMaxLocalsAndStack) {
      throwWithMessage("java/lang/OutOfMemoryError", "Maximum size of locals and stack exceeded");
    }
    // Bytes are rounded up to whole words: 5 bytes of code take 2 words.
    auto* code = permanent<std::uint8_t>((codeLength + 3) / 4);
    classStreamReadBytes(s_, code, codeLength);
    m.code = toVmWord(code);
    // The code length, stack limit and frame size must be set before the attributes are read,
    // because stackMap takes its limits from them.
    m.codeLength = static_cast<std::uint16_t>(codeLength);
    m.maxStack = static_cast<std::uint16_t>(maxStack);
    m.frameSize = static_cast<std::uint16_t>(maxLocals);
    std::uint32_t handlers = handlerTable(m, codeLength);
    // Twelve bytes are fixed: 2 + 2 + 4 for the limits and the code length, 2 for the handler
    // count and 2 for the attribute count. A handler adds 8, so 5 code bytes with one handler make
    // 25.
    std::uint32_t consumed = 10 + codeLength + 2 + 8 * handlers;
    std::uint32_t attributes = u2();
    bool haveStackMap = false;
    for (std::uint32_t a = 0; a < attributes; ++a) {
      const std::string& attribute = utf8(u2());
      std::uint32_t length = u4();
      // Six bytes for the name index and length, then the contents.
      consumed += 6 + length;
      if (attribute != "StackMap") {
        classStreamSkip(s_, length);
        continue;
      }
      if (haveStackMap) formatError("Duplicate StackMap attribute");
      haveStackMap = true;
      if (stackMap(m) != length) formatError("Bad attribute size");
    }
    return consumed;
  }

  std::uint32_t handlerTable(MethodRecord& m, std::uint32_t codeLength) {
    std::uint32_t count = u2();
    if (!count) return 0;
    auto* table = permanent<HandlerTable>(1 + count * 2);
    table->count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
      HandlerEntry& h = table->entries[i];
      std::uint32_t start = u2(), end = u2(), handler = u2(), type = u2();
      // The end is exclusive and so may equal the code length, while the start and the handler
      // must lie inside the code. An empty range is refused.
      if (start >= codeLength || end > codeLength || start >= end || handler >= codeLength) {
        formatError("Bad exception handler found");
      }
      // Type 0 names no class and catches everything, so there is no pool entry to check.
      if (type) classEntry(type);
      h = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(end), static_cast<std::uint16_t>(handler),
           static_cast<std::uint16_t>(type)};
    }
    m.handlers = toVmWord(table);
    return count;
  }

  // Reads one frame's slot list (count, types) into out; -> bytes consumed.
  std::uint32_t stackMapSlots(std::vector<std::uint16_t>& out, std::uint32_t limit, std::uint32_t codeLength) {
    std::uint32_t items = u2(), consumed = 2;
    // Reserves the place of the count, which is filled in at the end because some items take two
    // slots. Items with tags 1 and 4 give the list 3, 1, 4, 9.
    std::size_t countAt = out.size();
    out.push_back(0);
    std::uint32_t slots = 0;
    for (std::uint32_t k = 0; k < items; ++k) {
      std::uint32_t tag = u1();
      ++consumed;
      std::uint16_t type;
      if (tag <= 6) {
        type = static_cast<std::uint16_t>(tag);
      } else if (tag == 7) {
        type = static_cast<std::uint16_t>(classEntry(u2())->key);
        consumed += 2;
      } else if (tag == 8) {
        std::uint32_t pc = u2();
        consumed += 2;
        if (pc >= codeLength) formatError("Bad NewObject");
        // Packs the code offset into 16 bits with bit 12 set as a mark: the low 12 bits stay and
        // the higher ones move up by one. Offset 0x0005 becomes 0x1005 and 0x1234 becomes 0x3234;
        // offsets up to 0x7FFF fit.
        type = static_cast<std::uint16_t>((pc & 0x0FFF) | 0x1000 | ((pc >> 12) << 13));
      } else {
        formatError("Bad stack map");
      }
      // The limit counts slots rather than items, so it is tested again before the second slot of
      // a two-slot type.
      if (slots >= limit) formatError("Bad stack map");
      out.push_back(type);
      ++slots;
      if (tag == 3 || tag == 4) {
        if (slots >= limit) formatError("Bad stack map");
        out.push_back(tag == 3 ? 10 : 9);
        ++slots;
      }
    }
    out[countAt] = static_cast<std::uint16_t>(slots);
    return consumed;
  }

  // Frames with equal contents share one block. -> bytes consumed.
  std::uint32_t stackMap(MethodRecord& m) {
    std::uint32_t frames = u2(), consumed = 2;
    // Word 0 is the frame count, followed by the block addresses and then the code offsets. With 2
    // frames the blocks are at 1 and 2 and the offsets at 3 and 4.
    auto* map = permanent<std::uint32_t>(1 + 2 * frames);
    map[0] = frames;
    std::vector<std::vector<std::uint16_t>> seen;
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t f = 0; f < frames; ++f) {
      std::uint32_t pc = u2();
      consumed += 2;
      // Holds the locals list and then the stack list, each led by its own count, so equal vectors
      // mean equal frames.
      std::vector<std::uint16_t> contents;
      consumed += stackMapSlots(contents, m.frameSize, m.codeLength);
      consumed += stackMapSlots(contents, m.maxStack, m.codeLength);
      std::uint32_t block = 0;
      // Searches the distinct frames so far and stops at a match; 0 stands for no block found.
      for (std::size_t k = 0; k < seen.size() && !block; ++k) {
        if (seen[k] == contents) block = blocks[k];
      }
      if (!block) {
        auto* bytes = permanent<std::uint16_t>(static_cast<std::uint32_t>((contents.size() + 1) / 2));
        std::memcpy(bytes, contents.data(), contents.size() * 2);
        block = toVmWord(bytes);
        seen.push_back(contents);
        blocks.push_back(block);
      }
      map[1 + f] = block;
      // The offset is kept outside the shared block, since frames at different offsets can have
      // the same contents.
      map[1 + frames + f] = pc;
    }
    m.stackMaps = toVmWord(map);
    return consumed;
  }

  ClassRecord* clazz_;
  ClassFileStream* s_;
  bool fromApp_;
  bool fromAppJar_;
  // rawCount_ bounds indexes into the vectors below, keptCount_ those into pool_. The two must not
  // be mixed, as the permanent pool may be shorter.
  std::uint32_t rawCount_ = 0, keptCount_ = 0;
  std::vector<std::uint8_t> tags_;
  std::vector<std::uint32_t> raw_;
  std::vector<std::string> strings_;
  ConstantPool* pool_ = nullptr;
};

}  // namespace

void setClassLoadSwitch(bool on) { classLoadSwitch = on; }

void parseClassFile(ClassRecord* clazz, ClassFileStream* stream, bool fromApplicationArchive, bool fromAppJar) {
  // Cleared before parsing, so a superclass found missing later in the same load is reported as
  // NoClassDefFoundError even when the first class was asked for with the switch on.
  classLoadSwitch = false;
  ClassParser(clazz, stream, fromApplicationArchive, fromAppJar).run();
}

void readRawClass(ClassRecord* clazz) {
  ClassFileStream* stream = openClassFile(clazz);
  if (!stream) {
    // The loader has already marked the class as loading, so the status is put back before the
    // raise.
    clazz->status = CLASS_RAW;
    // The switch is copied and cleared before the raise, so that it cannot affect a later load.
    bool forName = classLoadSwitch;
    classLoadSwitch = false;
    char name[512];
    getClassNameBuffer(clazz, name, sizeof name);
    throwWithMessage(forName ? "java/lang/ClassNotFoundException" : "java/lang/NoClassDefFoundError", name);
  }
  const ClassPathState& where = classPathState();
  // The parser reads the stream's bytes in place while it allocates: the block must not move.
  struct Pin {
    // Holds the stream only when both calls in the initializer return 0. Otherwise it is null and
    // the destructor unpins nothing.
    void* block;
    ~Pin() {
      if (block) unpinHeapBlock(block);
    }
  } pin{classifyHeapAddress(stream) == 0 && pinHeapBlock(stream) == 0 ? stream : nullptr};
  parseClassFile(clazz, stream, where.foundInApp || where.foundInTck, where.foundInApp);
}

}  // namespace quor
