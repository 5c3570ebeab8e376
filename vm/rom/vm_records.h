// The VM's records: names, hash tables, classes, members, constant pools and the
// Java object layouts. They are shared by the ROM image (emitted by the romizer as
// assembly) and by classes loaded at run time (built in permanent space), so every
// field is a fixed-width 32-bit-world field and every size is checked here.
//
// Every pointer field holds an address below 2 GB (low arena or program image);
// VmPtr converts through the one checked conversion of vm_word.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vm/platform/vm_word.h"

namespace quor {

// A 32-bit pointer field of a VM record.
template <typename T>
struct VmPtr {
  std::uint32_t word;

  T* get() const { return fromVmWord<T>(word); }
  T* operator->() const { return get(); }
  void set(const T* p) { word = p ? toVmWord(p) : 0; }
  explicit operator bool() const { return word != 0; }
};

struct ClassRecord;
struct MethodRecord;
struct FieldRecord;
struct ConstantPool;
struct JavaArray;

// ---- names -----------------------------------------------------------------

struct NameEntry {
  VmPtr<NameEntry> next;
  std::uint16_t length;
  std::uint16_t key;
  char bytes[4];  // length bytes of modified UTF-8, then NUL; the record is rounded to words

  static constexpr std::size_t kHeaderBytes = 8;
  static constexpr std::uint32_t wordsFor(std::uint32_t length) { return (kHeaderBytes + length + 1 + 3) / 4; }
};

struct NameTable {
  std::uint32_t bucketCount;
  std::uint32_t count;
  std::uint32_t buckets[1];  // bucketCount heads, 0 = empty

  static constexpr std::uint32_t wordsFor(std::uint32_t buckets) { return 2 + buckets; }
};

constexpr std::uint32_t kNameTableBuckets = 256;
constexpr std::uint32_t kClassTableBuckets = 32;
constexpr std::uint32_t kStringTableBuckets = 32;

// ---- classes ---------------------------------------------------------------

enum ClassStatus : std::int8_t {
  CLASS_ERROR = -1,
  CLASS_RAW = 0,
  CLASS_LOADING = 1,
  CLASS_LOADED = 2,
  CLASS_LINKED = 3,
  CLASS_VERIFIED = 4,
  CLASS_READY = 5,
};

// Class access flag bits (16-bit word).
constexpr std::uint16_t ACC_PUBLIC = 0x0001;
constexpr std::uint16_t ACC_PRIVATE = 0x0002;
constexpr std::uint16_t ACC_PROTECTED = 0x0004;
constexpr std::uint16_t ACC_STATIC = 0x0008;
constexpr std::uint16_t ACC_FINAL = 0x0010;
constexpr std::uint16_t ACC_SUPER = 0x0020;
constexpr std::uint16_t ACC_NATIVE = 0x0100;
constexpr std::uint16_t ACC_INTERFACE = 0x0200;
constexpr std::uint16_t ACC_ABSTRACT = 0x0400;
constexpr std::uint16_t ACC_STRICT = 0x0800;
constexpr std::uint16_t CLASS_FROM_APP_ARCHIVE = 0x0100;
constexpr std::uint16_t CLASS_ARRAY = 0x1000;
constexpr std::uint16_t CLASS_ROM = 0x2000;
constexpr std::uint16_t CLASS_NO_INIT = 0x4000;

// Method access flag bits (32-bit word).
constexpr std::uint32_t ACC_SYNCHRONIZED = 0x0020;
constexpr std::uint32_t METHOD_PRECHECKED = 0x1000;
constexpr std::uint32_t METHOD_RESULT_MASK = 0xC000;
constexpr std::uint32_t METHOD_RESULT_WORD = 0x0000;
constexpr std::uint32_t METHOD_RESULT_LONG = 0x4000;
constexpr std::uint32_t METHOD_RESULT_REF = 0x8000;
constexpr std::uint32_t METHOD_RESULT_VOID = 0xC000;
constexpr std::uint32_t METHOD_NATIVE_BOUND = 0x80000;

// Field access flag bits (32-bit word).
constexpr std::uint32_t FIELD_TWO_WORDS = 0x4000;
constexpr std::uint32_t FIELD_REFERENCE = 0x8000;

struct ClassRecord {
  VmPtr<ClassRecord> clazz;  // java/lang/Class: a class record is a Java object
  std::uint32_t monitor;
  VmPtr<NameEntry> packageName;  // 0 for the unnamed package
  VmPtr<NameEntry> baseName;
  VmPtr<ClassRecord> next;  // class-table chain
  std::uint16_t accessFlags;
  std::uint16_t key;
  VmPtr<ClassRecord> superclass;
  VmPtr<ConstantPool> constantPool;
  std::uint32_t fieldTable;   // FieldTable*, 0 for none
  std::uint32_t methodTable;  // MethodTable*, 0 for none
  std::uint32_t interfaces;   // u16 count, u16 pool indexes; 0 for none
  std::uint32_t staticStorage;
  std::int16_t instanceSize;
  std::int8_t status;
  std::uint8_t noNativeFinalizer;
  std::uint32_t initThread;
  std::uint32_t cleanup;

  bool isArray() const { return accessFlags & CLASS_ARRAY; }
  bool isInterface() const { return accessFlags & ACC_INTERFACE; }
};

// Fields 1 to 7 as in ClassRecord.
struct ArrayClassRecord {
  VmPtr<ClassRecord> clazz;
  std::uint32_t monitor;
  VmPtr<NameEntry> packageName;
  VmPtr<NameEntry> baseName;
  VmPtr<ClassRecord> next;
  std::uint16_t accessFlags;
  std::uint16_t key;
  std::uint32_t element;  // ClassRecord* for reference arrays, newarray type code for primitive ones
  std::uint32_t itemSize;
  std::uint32_t gcType;
  std::uint32_t flags;  // ARRAY_ELEMENT_UNSETTLED until loadArrayElementClass ran

  ClassRecord* asClass() { return reinterpret_cast<ClassRecord*>(this); }
};

constexpr std::uint32_t ARRAY_ELEMENT_UNSETTLED = 1;

// newarray element type codes.
enum ArrayTypeCode : std::uint32_t {
  T_BOOLEAN = 4, T_CHAR = 5, T_FLOAT = 6, T_DOUBLE = 7, T_BYTE = 8, T_SHORT = 9, T_INT = 10, T_LONG = 11,
};

inline ArrayClassRecord* asArrayClass(ClassRecord* c) { return reinterpret_cast<ArrayClassRecord*>(c); }

// ---- members ---------------------------------------------------------------

struct MethodRecord {
  std::uint32_t nameTypeKey;
  std::uint32_t code;  // bytecode, native function, or 0 (abstract)
  std::uint32_t handlers;
  std::uint32_t stackMaps;
  std::uint16_t codeLength;
  std::uint16_t maxStack;
  std::uint32_t accessFlags;
  VmPtr<ClassRecord> clazz;
  std::uint16_t frameSize;
  std::uint16_t argumentWords;

  std::uint16_t nameKey() const { return nameTypeKey & 0xFFFF; }
  std::uint16_t typeKey() const { return nameTypeKey >> 16; }
};

struct MethodTable {
  std::uint32_t count;
  MethodRecord methods[1];
};

struct FieldRecord {
  std::uint32_t nameTypeKey;
  std::uint32_t accessFlags;
  VmPtr<ClassRecord> clazz;
  std::uint32_t slot;  // instance word index, or the address of the static's slot

  std::uint16_t nameKey() const { return nameTypeKey & 0xFFFF; }
  std::uint16_t typeKey() const { return nameTypeKey >> 16; }
};

struct FieldTable {
  std::uint32_t count;
  FieldRecord fields[1];
};

struct HandlerEntry {
  std::uint16_t startPc;
  std::uint16_t endPc;  // exclusive
  std::uint16_t handlerPc;
  std::uint16_t catchType;  // pool index of the catch class, 0 = any
};

struct HandlerTable {
  std::uint32_t count;
  HandlerEntry entries[1];
};

// ---- constant pools ---------------------------------------------------------

enum ConstantTag : std::uint8_t {
  CONSTANT_Utf8 = 1, CONSTANT_Integer = 3, CONSTANT_Float = 4, CONSTANT_Long = 5, CONSTANT_Double = 6,
  CONSTANT_Class = 7, CONSTANT_String = 8, CONSTANT_Fieldref = 9, CONSTANT_Methodref = 10,
  CONSTANT_InterfaceMethodref = 11, CONSTANT_NameAndType = 12,
};
constexpr std::uint8_t CONSTANT_RESOLVED = 0x80;

// Word 0 = n, words 1..n-1 the entries, then n tag bytes (tag i belongs to index i).
struct ConstantPool {
  std::uint32_t count;
  std::uint32_t entries[1];  // entries[i] is index i; entries[0] is the count itself

  std::uint32_t& entry(std::uint32_t index) { return (&count)[index]; }
  std::uint8_t* tags() { return reinterpret_cast<std::uint8_t*>(&count + count); }
  std::uint8_t tag(std::uint32_t index) { return tags()[index]; }
  static constexpr std::uint32_t wordsFor(std::uint32_t n) { return n + (n + 3) / 4; }
};

// ---- objects ------------------------------------------------------------------

// One header word in front of every heap block.
enum GcType : std::uint32_t {
  GCT_FREE = 0, GCT_NOPOINTERS = 1, GCT_INSTANCE = 2, GCT_ARRAY = 3, GCT_OBJECTARRAY = 4,
  GCT_METHODTABLE = 5, GCT_POINTERLIST = 6, GCT_EXECSTACK = 7, GCT_THREAD = 8, GCT_MONITOR = 9,
  GCT_WEAKPOINTERLIST = 10, GCT_WEAKREFERENCE = 11, GCT_PERMANENT = 12, GCT_OMALLOC = 13,
};

struct ObjectHeader {
  std::uint32_t word;

  static constexpr std::uint32_t kMarkBit = 0x1;
  static constexpr std::uint32_t kPinMask = 0x1E;
  static constexpr std::uint32_t kPinShift = 1;
  static constexpr std::uint32_t kTypeMask = 0x1E0;
  static constexpr std::uint32_t kTypeShift = 5;
  static constexpr std::uint32_t kSizeShift = 9;
  static constexpr std::uint32_t kMaxSize = (1u << 23) - 1;
  static constexpr std::uint32_t kPermanentPin = 15;

  std::uint32_t size() const { return word >> kSizeShift; }
  GcType type() const { return static_cast<GcType>((word & kTypeMask) >> kTypeShift); }
  std::uint32_t pinCount() const { return (word & kPinMask) >> kPinShift; }
  static constexpr std::uint32_t make(std::uint32_t size, GcType type) {
    return (size << kSizeShift) | (static_cast<std::uint32_t>(type) << kTypeShift);
  }
};

inline ObjectHeader* headerOf(const void* object) {
  return reinterpret_cast<ObjectHeader*>(const_cast<std::uint32_t*>(static_cast<const std::uint32_t*>(object)) - 1);
}

struct JavaObject {
  VmPtr<ClassRecord> clazz;
  std::uint32_t monitor;
  std::uint32_t fields[1];
};

struct JavaArray {
  VmPtr<ClassRecord> clazz;  // an ArrayClassRecord
  std::uint32_t monitor;
  std::uint32_t length;
  std::uint32_t data[1];

  std::uint16_t* chars() { return reinterpret_cast<std::uint16_t*>(data); }
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(data); }
  static constexpr std::uint32_t kHeaderWords = 3;
};

struct JavaString {
  VmPtr<ClassRecord> clazz;
  std::uint32_t monitor;
  VmPtr<JavaArray> value;  // char[]
  std::int32_t offset;
  std::int32_t count;
  std::uint32_t internLink;  // only in interned strings

  static constexpr std::uint32_t kInstanceWords = 3;  // value, offset, count
  static constexpr std::uint32_t kInternedWords = 6;
};

// Monitor word of ROM strings and of their shared char array: unlocked, hash present.
constexpr std::uint32_t kRomObjectMonitor = 0x4;

static_assert(sizeof(VmPtr<int>) == 4 && std::is_trivially_copyable_v<VmPtr<int>>);
static_assert(NameEntry::kHeaderBytes == offsetof(NameEntry, bytes));
static_assert(sizeof(ClassRecord) == 60);
static_assert(offsetof(ClassRecord, instanceSize) == 48 && offsetof(ClassRecord, initThread) == 52);
static_assert(sizeof(ArrayClassRecord) == 40);
static_assert(offsetof(ArrayClassRecord, key) == offsetof(ClassRecord, key));
static_assert(sizeof(MethodRecord) == 32);
static_assert(sizeof(FieldRecord) == 16);
static_assert(sizeof(HandlerEntry) == 8);
static_assert(offsetof(MethodTable, methods) == 4 && offsetof(FieldTable, fields) == 4);
static_assert(offsetof(HandlerTable, entries) == 4);
static_assert(offsetof(NameTable, buckets) == 8);
static_assert(sizeof(ObjectHeader) == 4);
static_assert(offsetof(JavaObject, fields) == 8);
static_assert(offsetof(JavaArray, data) == 12);
static_assert(sizeof(JavaString) == 24);
static_assert(std::is_trivially_copyable_v<ClassRecord> && std::is_standard_layout_v<ClassRecord>);

}  // namespace quor
