// The ROM image: the pre-linked library that the romizer emits as assembly and links
// into the program. quorRomImage describes where its tables lie; the tables
// themselves are laid out as the records of vm_records.h.
//
// Read-only parts sit in .rodata; the writable tables (class records, table headers
// and buckets, the well-known class table) in "vmdata"; the static block and the
// call-site cache in "vmbss", so that the data-section reset restores them.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

constexpr std::uint32_t kRomImageMagic = 0x524F4D31;  // "ROM1"

// Slots of the well-known class table.
struct WellKnownClasses {
  std::uint32_t primitiveArrays[12];  // indexed by newarray type code 4..11; 0..3 unused
  std::uint32_t object, clazz, string, thread, system, throwable, error;
  std::uint32_t initNameType, clinitNameType, runNameType, mainNameType;
};
static_assert(sizeof(WellKnownClasses) == 23 * 4);

struct RomImage {
  std::uint32_t magic;
  std::uint32_t nameTable;    // NameTable*
  std::uint32_t classTable;   // NameTable*
  std::uint32_t stringTable;  // NameTable*
  std::uint32_t wellKnown;    // WellKnownClasses*
  std::uint32_t staticBlock;  // word 0 = reference statics N, then N reference slots, then the rest
  std::uint32_t staticBlockWords;
  std::uint32_t pristineStatics;
  std::uint32_t callSiteTable;  // u16 pool index per ROM call site
  std::uint32_t callSiteCount;
  std::uint32_t callSiteCache;  // one word per site
  std::uint32_t bytecodeStart, bytecodeEnd;
  std::uint32_t classRecordsStart, classRecordsEnd;
  std::uint32_t stringsStart, stringsEnd;
  std::uint32_t sharedChars;    // the char[] every ROM string shares
  std::uint32_t runCustomCode;  // MethodRecord*
  std::uint32_t classCount;     // class and array records
  std::uint32_t nativeCount;
};

// Null when the program carries no image (unit tests of the tables alone).
const RomImage* romImage();

NameTable* vmNameTable();
NameTable* vmClassTable();
NameTable* vmStringTable();
WellKnownClasses* wellKnownClasses();
MethodRecord* runCustomCodeMethod();

bool isRomBytecodeAddress(const void* address);
bool isRomClass(const void* classRecord);
// True when a class of the image lies in the package (internal form, no trailing '/').
bool romHoldsPackage(const char* package, std::uint32_t length);
// Where the image's objects lie (its strings and the char array they share), copied from
// the image once, before main, so that monitor operations test an object without a call.
struct RomObjectBounds {
  std::uintptr_t start, end, sharedChars;
};
extern const RomObjectBounds kRomObjects;
inline bool isRomObject(const void* object) {
  auto a = reinterpret_cast<std::uintptr_t>(object);
  return (a >= kRomObjects.start && a < kRomObjects.end) || (kRomObjects.sharedChars && a == kRomObjects.sharedChars);
}

// Copies the pristine static block over the ROM static block and clears the call-site cache.
void resetRomStatics();

// Follows the superclass chain while classes are below CLASS_LINKED; the last one passed, or null.
ClassRecord* topmostUnlinkedSuperclass(ClassRecord* clazz);

// Settles an array class's public bit from its innermost element class.
void loadArrayElementClass(ArrayClassRecord* arrayClass);

// A permanent list {n, n slots}; its address is stored in *where.
void newPointerList(std::uint32_t slots, std::uint32_t** where);

}  // namespace quor
