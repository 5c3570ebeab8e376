// Run-time name, class and interned-string tables (see name_table.h).
#include "vm/rom/name_table.h"

#include <cstring>
#include <string>
#include <string_view>

#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/rom/modified_utf8.h"
#include "vm/rom/name_keys.h"
#include "vm/rom/rom_image.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

NameEntry* bucketHead(NameTable* table, std::uint32_t bucket) { return fromVmWord<NameEntry>(table->buckets[bucket]); }

// Splits an internal class name at its last '/'; arrays by their innermost class.
struct SplitName {
  // The flag is kept apart from the text because a name such as "/A" has an empty package, which
  // the tables treat as different from having none.
  std::string_view package;
  std::string_view base;
  bool hasPackage;
};

// "java/lang/String" gives package "java/lang" and base "String"; "Foo" gives base "Foo" and no
// package. Both parts are views into the caller's characters, so nothing is copied and they last
// no longer than that text.
SplitName splitClassName(std::string_view name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {{}, name, false};
  return {name.substr(0, slash), name.substr(slash + 1), true};
}

// Gives the descriptor parsers their class keys through classRecordForName. Parsing a descriptor
// can therefore add raw records to the class table for classes that are named but not loaded.
class RuntimeKeyResolver : public TypeKeyResolver {
 public:
  std::uint32_t classKey(std::string_view className) override {
    return classRecordForName(className.data(), static_cast<std::uint32_t>(className.size()))->key;
  }
  std::uint32_t deepArrayKey(std::string_view arrayName) override {
    return classRecordForName(arrayName.data(), static_cast<std::uint32_t>(arrayName.size()))->key;
  }
};

struct PrimitiveArrayKind {
  char letter;
  std::uint32_t typeCode;
  std::uint32_t itemSize;
};
// Item sizes are in bytes. 'V' has no row, which is why "[V" is refused as a class name.
constexpr PrimitiveArrayKind kPrimitiveArrays[] = {
    {'Z', T_BOOLEAN, 1}, {'C', T_CHAR, 2}, {'F', T_FLOAT, 4}, {'D', T_DOUBLE, 8},
    {'B', T_BYTE, 1},    {'S', T_SHORT, 2}, {'I', T_INT, 4},   {'J', T_LONG, 8},
};

// Takes the letter as a number because a base key below 256 is the descriptor letter itself: 'I'
// is 73. Null means that no primitive array has this letter.
const PrimitiveArrayKind* primitiveKind(std::uint32_t letter) {
  for (const auto& kind : kPrimitiveArrays) {
    if (static_cast<std::uint32_t>(kind.letter) == letter) return &kind;
  }
  return nullptr;
}

// A bounded writer that ends the VM when a byte would reach the buffer's last byte.
struct SignatureWriter {
  char* at;
  char* last;  // reserved for the NUL
  // Stopping at last leaves room for the caller's closing NUL: a buffer of size n takes n - 1
  // characters, and one of size 1 takes none.
  void put(char c) {
    if (at >= last) vmFatalError("buffer over flow");
    *at++ = c;
  }
  void put(const char* text, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) put(text[i]);
  }
};

// Turns a type key back into descriptor text. Depth 2 over 'I' comes out as "[[I", and depth 1
// over the class java/lang/String as "[Ljava/lang/String;".
void writeFieldSignature(std::uint32_t key, SignatureWriter& out) {
  // Keys in this top range belong to arrays too deep for the key to hold their depth, so the text
  // comes from the class record. An array's internal name already is its descriptor, hence no 'L'
  // and ';' are added.
  if (key > 0xDFFF) {
    char name[kVmMessageBufferSize];
    ClassRecord* array = classByKey(key);
    getClassNameBuffer(array, name, sizeof name);
    out.put(name, static_cast<std::uint32_t>(std::strlen(name)));
    return;
  }
  std::uint32_t depth = arrayDepthOfKey(key), base = key & kKeyBaseMask;
  for (std::uint32_t i = 0; i < depth; ++i) out.put('[');
  if (base < 256) {
    out.put(static_cast<char>(base));
    return;
  }
  char name[kVmMessageBufferSize];
  getClassNameBuffer(classByKey(base), name, sizeof name);
  out.put('L');
  out.put(name, static_cast<std::uint32_t>(std::strlen(name)));
  out.put(';');
}

// Builds the character array first and then the string that points to it, both in permanent space.
// chars must be the count that utf8CharCount gave for these bytes, since it sizes the array and
// bounds the decoding. Linking into the table is left to internString.
JavaString* newInternedString(const char* bytes, std::uint32_t length, std::uint32_t chars) {
  WellKnownClasses* known = wellKnownClasses();
  // Two 16-bit characters share a word, rounded up: 3 characters take (3 + 1) / 2 = 2 words after
  // the header.
  auto* array = reinterpret_cast<JavaArray*>(allocPermanent(JavaArray::kHeaderWords + (chars + 1) / 2));
  array->clazz.word = known->primitiveArrays[T_CHAR];
  array->length = chars;
  const char* cursor = bytes;
  for (std::uint32_t i = 0; i < chars; ++i) array->chars()[i] = utf8DecodeChar(&cursor, bytes + length);
  auto* string = reinterpret_cast<JavaString*>(allocPermanent(JavaString::kInternedWords));
  string->clazz.word = known->string;
  string->value.set(array);
  string->offset = 0;
  string->count = static_cast<std::int32_t>(chars);
  return string;
}

// Decodes the bytes as it compares, so a lookup that finds its string allocates nothing. The count
// test comes first and keeps the loop within both texts.
bool stringEquals(JavaString* s, const char* bytes, std::uint32_t length, std::uint32_t chars) {
  if (static_cast<std::uint32_t>(s->count) != chars) return false;
  // A string may start inside its array, so its first character is at offset and not at index 0.
  const std::uint16_t* value = s->value->chars() + s->offset;
  const char* cursor = bytes;
  for (std::uint32_t i = 0; i < chars; ++i) {
    if (utf8DecodeChar(&cursor, bytes + length) != value[i]) return false;
  }
  return true;
}

// The table may be null, so callers test it before they read the count.
MethodTable* methodsOf(ClassRecord* c) { return fromVmWord<MethodTable>(c->methodTable); }
FieldTable* fieldsOf(ClassRecord* c) { return fromVmWord<FieldTable>(c->fieldTable); }

// Direct interfaces of a class: its pool's Class entries at the listed indexes.
template <typename Visit>
ClassRecord* forEachInterface(ClassRecord* c, Visit visit) {
  // The visitor ends the walk by returning a class, which becomes the result; null lets it go on.
  // A class without an interface list or a pool counts as having no interfaces.
  if (!c->interfaces || !c->constantPool) return nullptr;
  auto* list = fromVmWord<std::uint16_t>(c->interfaces);
  // The first half-word is the count and the pool indexes follow: {2, 5, 9} visits pool entries 5
  // and 9.
  for (std::uint16_t i = 0; i < list[0]; ++i) {
    auto* iface = fromVmWord<ClassRecord>(c->constantPool->entry(list[1 + i]));
    if (iface) {
      if (ClassRecord* found = visit(iface)) return found;
    }
  }
  return nullptr;
}

ClassRecord* objectClass() { return fromVmWord<ClassRecord>(wellKnownClasses()->object); }

// Comparing the words is enough because the name table keeps one entry per text. Two classes
// without a package match as well.
bool samePackage(const ClassRecord* a, const ClassRecord* b) { return a->packageName.word == b->packageName.word; }

// A null caller turns the access check off, and a class sees its own methods whatever their flags.
// Protected methods pass for other callers without a subclass test here; package-private ones need
// the same package.
bool methodAccessibleFrom(const MethodRecord& m, ClassRecord* scanned, ClassRecord* caller) {
  if (!caller || caller == scanned) return true;
  if (m.accessFlags & (ACC_PUBLIC | ACC_PROTECTED)) return true;
  return !(m.accessFlags & ACC_PRIVATE) && samePackage(scanned, caller);
}

// A match that the caller may not access is passed over instead of ending the search, so
// lookupMethodByKey goes on to the superclass.
MethodRecord* findInOwnTable(ClassRecord* c, std::uint32_t key, ClassRecord* caller) {
  MethodTable* table = methodsOf(c);
  if (!table) return nullptr;
  for (std::uint32_t i = 0; i < table->count; ++i) {
    MethodRecord& m = table->methods[i];
    if (m.nameTypeKey == key && methodAccessibleFrom(m, c, caller)) return &m;
  }
  return nullptr;
}

// Runs after the superclass chain has given nothing. The interfaces of a class that is neither
// abstract nor an interface are skipped, though the walk still continues to its superclass.
MethodRecord* searchInterfaces(ClassRecord* start, std::uint32_t key, ClassRecord* caller) {
  for (ClassRecord* c = start; c; c = c->superclass.get()) {
    if (!(c->accessFlags & (ACC_INTERFACE | ACC_ABSTRACT))) continue;
    MethodRecord* found = nullptr;
    // The recursive lookup also covers the superinterfaces of iface. forEachInterface can return
    // just a class, so the method travels out through found and the returned iface merely stops
    // the walk.
    forEachInterface(c, [&](ClassRecord* iface) -> ClassRecord* {
      found = lookupMethodByKey(iface, key, caller);
      return found ? iface : nullptr;
    });
    if (found) return found;
  }
  return nullptr;
}

bool hasPackageAccessOverride(ClassRecord* start, MethodRecord* resolved) {
  ClassRecord* home = resolved->clazz.get();
  for (ClassRecord* c = start; c; c = c->superclass.get()) {
    if (!samePackage(c, home)) continue;
    MethodTable* table = methodsOf(c);
    for (std::uint32_t i = 0; table && i < table->count; ++i) {
      const MethodRecord& m = table->methods[i];
      if (m.nameTypeKey == resolved->nameTypeKey && !(m.accessFlags & ACC_STATIC) &&
          (m.accessFlags & (ACC_PUBLIC | ACC_PROTECTED)))
        return true;
    }
  }
  return false;
}

}  // namespace

// ---- names ------------------------------------------------------------------------------

NameEntry* nameTableLookupOrAdd(NameTable* table, const char* bytes, std::uint32_t length) {
  // The hash picks the bucket, and the key made below must lead back to that same bucket, because
  // nameTableKeyToName has nothing but the key to go by.
  std::uint32_t bucket = bucketOf(nameHash(bytes, length), table->bucketCount);
  NameEntry* head = bucketHead(table, bucket);
  for (NameEntry* e = head; e; e = e->next.get()) {
    // The lengths are compared first, so memcmp stays inside the entry. The pointer test saves the
    // comparison when the caller passes an entry's own bytes.
    if (e->length == length && (e->bytes == bytes || std::memcmp(e->bytes, bytes, length) == 0)) return e;
  }
  // The head is the newest entry of its bucket, so the next key follows from its key. This holds
  // as long as new entries are linked in at the front.
  std::uint32_t key = nextNameKey(head == nullptr, head ? head->key : 0, bucket, table->bucketCount);
  if (key > kMaxNameKey) vmFatalError("Too many entries in name table");
  // The length is stored in 16 bits: 0xFFFF still fits, while 0x10000 would be stored as 0.
  if (length > 0xFFFF) vmFatalError("Too many entries in name table");
  auto* entry = reinterpret_cast<NameEntry*>(allocPermanent(NameEntry::wordsFor(length)));
  entry->next.set(head);
  entry->length = static_cast<std::uint16_t>(length);
  entry->key = static_cast<std::uint16_t>(key);
  std::memcpy(entry->bytes, bytes, length);
  entry->bytes[length] = 0;
  // The bucket is switched over last, once the entry is filled in and linked to the old head.
  table->buckets[bucket] = toVmWord(entry);
  ++table->count;
  return entry;
}

const char* nameTableKeyToName(NameTable* table, std::uint32_t key, std::uint32_t* length) {
  // The remainder gives the bucket back: with 256 buckets, key 261 is looked for in bucket 5.
  for (NameEntry* e = bucketHead(table, key % table->bucketCount); e; e = e->next.get()) {
    if (e->key == key) {
      // The length may be passed as null. For an unknown key it is left as it was and the result
      // is null.
      if (length) *length = e->length;
      return e->bytes;
    }
  }
  return nullptr;
}

NameEntry* lookupOrAddName(const char* bytes, std::uint32_t offset, std::uint32_t length) {
  return nameTableLookupOrAdd(vmNameTable(), bytes + offset, length);
}

NameEntry* lookupOrAddNameC(const char* name) {
  return nameTableLookupOrAdd(vmNameTable(), name, static_cast<std::uint32_t>(std::strlen(name)));
}

// Adds the name when it is new, so asking for a key can make the table grow.
std::uint16_t nameKeyOf(const char* bytes, std::uint32_t offset, std::uint32_t length) {
  return lookupOrAddName(bytes, offset, length)->key;
}

const char* keyToName(std::uint32_t key, std::uint32_t* length) { return nameTableKeyToName(vmNameTable(), key, length); }

// ---- classes ------------------------------------------------------------------------------

ClassRecord* classTableFindOrAdd(NameTable* table, NameEntry* package, NameEntry* base) {
  // findClassRecordByName hashes the same parts in the same way; a change to one of the two must
  // be made to both, or existing records are no longer found.
  std::int32_t hash = classHash(package ? package->bytes : nullptr, package ? package->length : 0, package != nullptr,
                                base->bytes, base->length);
  std::uint32_t bucket = bucketOf(hash, table->bucketCount);
  auto* head = fromVmWord<ClassRecord>(table->buckets[bucket]);
  // The next key continues from the newest record that still has a key of this table. Shallow
  // arrays are passed over, since findArrayClass replaces their table key with one made of depth
  // and base.
  ClassRecord* newestNonArray = nullptr;
  for (ClassRecord* c = head; c; c = c->next.get()) {
    // Names are compared by entry and not by text, so package and base must come from the VM's
    // name table.
    if (c->packageName.get() == package && c->baseName.get() == base) return c;
    if (!newestNonArray && isClassTableKey(c->key)) newestNonArray = c;
  }
  std::uint32_t key = nextClassKey(newestNonArray != nullptr, newestNonArray ? newestNonArray->key : 0, bucket,
                                   table->bucketCount);
  // Checked before anything is allocated or linked, so the table is unchanged when the VM ends
  // here.
  if (key & kClassKeyForbiddenBit) vmFatalError("Too many entries in class table");
  // A base name that starts with '[' gets the larger array record, which findArrayClass relies on
  // when it casts the result. The division by 4 turns bytes into words.
  bool isArray = base->length > 0 && base->bytes[0] == '[';
  auto* record = reinterpret_cast<ClassRecord*>(
      allocPermanent((isArray ? sizeof(ArrayClassRecord) : sizeof(ClassRecord)) / 4));
  record->packageName.set(package);
  record->baseName.set(base);
  record->next.set(head);
  record->key = static_cast<std::uint16_t>(key);
  // While the well-known classes are not yet set up, the record is made without its class word.
  if (WellKnownClasses* known = wellKnownClasses()) record->clazz.word = known->clazz;
  // Array records get no raw status here; findArrayClass completes them itself.
  if (!isArray) record->status = CLASS_RAW;
  table->buckets[bucket] = toVmWord(record);
  ++table->count;
  return record;
}

ClassRecord* classTableByKey(NameTable* table, std::uint32_t key) {
  auto* c = fromVmWord<ClassRecord>(table->buckets[classKeyBucket(key, table->bucketCount)]);
  for (; c; c = c->next.get()) {
    if (c->key == key) return c;
  }
  return nullptr;
}

ClassRecord* findOrAddClassRecord(NameEntry* package, NameEntry* base) {
  return classTableFindOrAdd(vmClassTable(), package, base);
}

// Array names hash by their innermost class's package and the bracketed base name.
static SplitName splitForTable(std::string_view name, std::string* scratch) {
  // Example: "[[Ljava/lang/String;" becomes package "java/lang" and base "[[LString;", the form in
  // which findArrayClass stores it. For a packaged array the base is a view of scratch, which must
  // outlive the result.
  if (name.empty() || name[0] != '[') return splitClassName(name);
  std::size_t depth = name.find_first_not_of('[');
  // Primitive arrays such as "[[I" have no package, so the whole name is the base.
  if (depth == std::string_view::npos || name[depth] != 'L') return {{}, name, false};
  // Drops the brackets, the 'L' and the ';': for the 20 characters of "[[Ljava/lang/String;" the
  // depth is 2, and 20 - 2 - 2 = 16 characters remain from position 3.
  SplitName inner = splitClassName(name.substr(depth + 1, name.size() - depth - 2));
  // Without a package there is nothing to take out, so "[LFoo;" already is the stored base.
  if (!inner.hasPackage) return {{}, name, false};
  scratch->assign(name.substr(0, depth + 1));
  scratch->append(inner.base);
  scratch->push_back(';');
  return {inner.package, *scratch, true};
}

// Works on text alone, because fetching name entries would add missing names. A failed search thus
// leaves both the name table and the class table as they were.
ClassRecord* findClassRecordByName(const char* name, std::uint32_t length) {
  std::string scratch;
  SplitName split = splitForTable(std::string_view(name, length), &scratch);
  NameTable* classes = vmClassTable();
  std::int32_t hash =
      classHash(split.package.data(), static_cast<std::uint32_t>(split.package.size()), split.hasPackage,
                split.base.data(), static_cast<std::uint32_t>(split.base.size()));
  for (auto* c = fromVmWord<ClassRecord>(classes->buckets[bucketOf(hash, classes->bucketCount)]); c;
       c = c->next.get()) {
    NameEntry* base = c->baseName.get();
    NameEntry* package = c->packageName.get();
    if (base->length != split.base.size() || std::memcmp(base->bytes, split.base.data(), base->length) != 0) continue;
    // Tells no package from an empty one, which the length comparison below could not do.
    if (split.hasPackage != (package != nullptr)) continue;
    if (package && (package->length != split.package.size() ||
                    std::memcmp(package->bytes, split.package.data(), package->length) != 0))
      continue;
    return c;
  }
  return nullptr;
}

// Checks array names, then leaves them to findArrayClass; other names are split, their parts
// entered in the name table and the record found or added. Null means an empty or malformed name.
ClassRecord* classRecordForName(const char* name, std::uint32_t length) {
  std::string_view text(name, length);
  if (text.empty()) return nullptr;
  if (text[0] == '[') {
    // Names reach here from Class.forName too: anything but one element type is no class.
    std::size_t depth = text.find_first_not_of('[');
    if (depth == std::string_view::npos) return nullptr;
    std::uint32_t baseKey;
    if (text[depth] == 'L') {
      // 'L', at least one character and ';' must follow the brackets: "[LA;" passes with 4
      // characters at depth 1, "[L;" with 3 does not.
      if (length < depth + 3 || text.back() != ';') return nullptr;
      ClassRecord* element = classRecordForName(name + depth + 1, length - static_cast<std::uint32_t>(depth) - 2);
      // Brackets belong in front of the 'L', so a name such as "[L[I;;" is refused.
      if (!element || element->isArray()) return nullptr;
      baseKey = element->key;
    } else {
      // Exactly one known letter may follow the brackets: "[I" passes, "[II" and "[V" give null.
      if (depth + 1 != length || !primitiveKind(static_cast<std::uint8_t>(text[depth]))) return nullptr;
      baseKey = static_cast<std::uint8_t>(text[depth]);
    }
    return findArrayClass(static_cast<std::uint32_t>(depth), baseKey);
  }
  std::string scratch;
  SplitName split = splitForTable(text, &scratch);
  NameEntry* package = split.hasPackage ? lookupOrAddName(split.package.data(), 0, static_cast<std::uint32_t>(split.package.size())) : nullptr;
  NameEntry* base = lookupOrAddName(split.base.data(), 0, static_cast<std::uint32_t>(split.base.size()));
  return findOrAddClassRecord(package, base);
}

// Finds or builds the array class, and the classes of its lower dimensions with it. A base key
// below 256 is a primitive letter, a higher one a class key; if it fits neither, the result is
// null.
ClassRecord* findArrayClass(std::uint32_t depth, std::uint32_t baseKey) {
  if (depth > 509) vmFatalError("Sprintf buffer overflow");
  ClassRecord* innermost = baseKey >= 256 ? classByKey(baseKey) : nullptr;
  const PrimitiveArrayKind* kind = baseKey < 256 ? primitiveKind(baseKey) : nullptr;
  if (!innermost && !kind) return nullptr;
  // Base name: the brackets, then the letter or 'L' + innermost base name + ';'.
  std::string base(depth, '[');
  // An array shares the package entry of its innermost class, so both package comparison and name
  // lookup work for arrays too.
  NameEntry* package = nullptr;
  if (kind) {
    base.push_back(kind->letter);
  } else {
    base.push_back('L');
    base.append(innermost->baseName->bytes, innermost->baseName->length);
    base.push_back(';');
    package = innermost->packageName.get();
  }
  NameEntry* baseName = lookupOrAddName(base.data(), 0, static_cast<std::uint32_t>(base.size()));
  auto* record = asArrayClass(findOrAddClassRecord(package, baseName));
  // The array flag marks a finished record. A new one still has its table key, which is replaced
  // below: a shallow array's key holds depth and base, so classByKey can work from the key alone,
  // while a deeper one keeps the low bits of its table key under kDeepArrayKey.
  if (record->accessFlags & CLASS_ARRAY) return record->asClass();
  // A new record: settle its key and element.
  record->key = static_cast<std::uint16_t>(depth > kMaxShallowArrayDepth ? (kDeepArrayKey | (record->key & kKeyBaseMask))
                                                                         : arrayTypeKey(depth, baseKey));
  // Arrays are abstract and final; public when their element is (primitive elements are).
  record->accessFlags = CLASS_ARRAY | ACC_ABSTRACT | ACC_FINAL;
  // The element word has two meanings: a type code for a one-dimensional primitive array, a class
  // word for the others. The item size and gcType set with it must agree with that.
  if (depth == 1 && kind) {
    record->element = kind->typeCode;
    record->itemSize = kind->itemSize;
    record->gcType = GCT_ARRAY;
    record->accessFlags |= ACC_PUBLIC;
  } else {
    // Recursion reaches depth 1 one step at a time: building "[[[I" also makes "[[I" and "[I". At
    // depth 1 the innermost class itself is the element.
    ClassRecord* element = depth == 1 ? innermost : findArrayClass(depth - 1, baseKey);
    record->element = toVmWord(element);
    record->itemSize = 4;
    record->gcType = GCT_OBJECTARRAY;
    // The element's public flag counts once the element is loaded or, for an array, once its own
    // element is settled. Until then the array is marked unsettled and stays without ACC_PUBLIC.
    bool settled = element->isArray() ? !(asArrayClass(element)->flags & ARRAY_ELEMENT_UNSETTLED)
                                      : element->status >= CLASS_LOADED;
    if (settled) record->accessFlags |= element->accessFlags & ACC_PUBLIC;
    else record->flags = ARRAY_ELEMENT_UNSETTLED;
  }
  return record->asClass();
}

// A shallow array key goes to findArrayClass, so a lookup by key may create the array class. Keys
// of the class table are just searched for and give null when absent.
ClassRecord* classByKey(std::uint32_t key) {
  if (isClassTableKey(key)) return classTableByKey(vmClassTable(), key);
  return findArrayClass(arrayDepthOfKey(key), key & kKeyBaseMask);
}

// Reverses the split made for the tables: package "java/lang" with base "[[LString;" gives
// "[[Ljava/lang/String;". Returns buffer.
char* getClassNameBuffer(const ClassRecord* clazz, char* buffer, std::uint32_t size) {
  if (size < 2) vmFatalError("getClassNameBuffer: buffer length is too short");
  std::string name;
  const NameEntry* base = clazz->baseName.get();
  const NameEntry* package = clazz->packageName.get();
  std::string_view baseText(base->bytes, base->length);
  if (package) {
    std::string_view packageText(package->bytes, package->length);
    std::size_t letter = baseText.find('L');
    // The '[' test is needed because a plain base such as "List" also contains an 'L'. In an array
    // base the first 'L' follows the brackets, and the package goes right after it.
    if (!baseText.empty() && baseText[0] == '[' && letter != std::string_view::npos) {
      name.append(baseText.substr(0, letter + 1)).append(packageText).push_back('/');
      name.append(baseText.substr(letter + 1));
    } else {
      name.append(packageText).push_back('/');
      name.append(baseText);
    }
  } else {
    name.append(baseText);
  }
  // One byte is kept for the NUL: with size 8, "java/lang/String" is cut to the 7 characters
  // "java/la".
  std::size_t n = name.size() < size - 1 ? name.size() : size - 1;
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return buffer;
}

// ---- descriptors ------------------------------------------------------------------------------

std::uint16_t fieldDescriptorToKey(const char* bytes, std::uint32_t offset, std::uint32_t length) {
  RuntimeKeyResolver resolver;
  std::uint32_t consumed = 0;
  std::int32_t key = parseFieldTypeKey(bytes + offset, length, &consumed, resolver, false);
  // A descriptor must be used up completely: "II" parses as one int but leaves a character over,
  // so it is an error.
  if (key < 0 || consumed != length) throwWithMessage("java/lang/ClassFormatError", "Bad field signature");
  return static_cast<std::uint16_t>(key);
}

std::uint16_t methodDescriptorToKey(const char* bytes, std::uint32_t offset, std::uint32_t length) {
  RuntimeKeyResolver resolver;
  std::uint8_t compressed[kMaxCompressedSignature];
  std::uint32_t compressedLength = 0;
  if (!compressMethodSignature(bytes + offset, length, resolver, compressed, sizeof compressed, &compressedLength)) {
    throwWithMessage("java/lang/ClassFormatError", "Bad method signature");
  }
  // The compressed signature is entered in the name table like a name, and its name key serves as
  // the type key. Equal signatures thus get equal keys, and methods can be matched by comparing
  // integers.
  return nameKeyOf(reinterpret_cast<const char*>(compressed), 0, compressedLength);
}

std::uint32_t nameAndTypeKeyOf(const char* name, const char* descriptor) {
  std::uint32_t nameKey = nameKeyOf(name, 0, static_cast<std::uint32_t>(std::strlen(name)));
  std::uint32_t length = static_cast<std::uint32_t>(std::strlen(descriptor));
  // The opening parenthesis decides between method and field. Their type keys come from different
  // numberings, so a key says nothing about which of the two it is.
  std::uint32_t typeKey = descriptor[0] == '(' ? methodDescriptorToKey(descriptor, 0, length)
                                               : fieldDescriptorToKey(descriptor, 0, length);
  // The name key fills the low half and the type key the high half: name 5 and type 7 give
  // 0x00070005.
  return nameKey | (typeKey << 16);
}

char* change_Key_to_FieldSignature_inBuffer(std::uint32_t key, char* buffer, std::int32_t size) {
  if (size < 1) vmFatalError("change_Key_to_FieldSignature_inBuffer: buffer length is too short");
  SignatureWriter out{buffer, buffer + size - 1};
  writeFieldSignature(key, out);
  *out.at = 0;
  // Points at the closing NUL and not at the start of the buffer, so a caller can measure the text
  // or append to it.
  return out.at;
}

char* change_Key_to_MethodSignature_inBuffer(std::uint32_t key, char* buffer, std::int32_t size) {
  if (size < 1) vmFatalError("change_Key_to_MethodSignature_inBuffer: buffer length is too short");
  std::uint32_t length = 0;
  const char* compressed = keyToName(key, &length);
  std::uint16_t keys[257];
  // An unknown key or a signature that cannot be expanded gives a count below 1, and the text is
  // then just "()".
  std::int32_t n = compressed ? expandMethodSignature(reinterpret_cast<const std::uint8_t*>(compressed), length, keys, 257) : -1;
  SignatureWriter out{buffer, buffer + size - 1};
  out.put('(');
  // The last key is the return type: with n = 3, keys 0 and 1 go between the parentheses and key 2
  // after them.
  for (std::int32_t i = 0; i + 1 < n; ++i) writeFieldSignature(keys[i], out);
  out.put(')');
  if (n > 0) writeFieldSignature(keys[n - 1], out);
  *out.at = 0;
  return out.at;
}

// The signature is built in a buffer on the caller's stack, so it must be copied before that
// function returns. The extra byte takes the NUL along.
static char* copyToRawBytes(const char* text) {
  std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
  auto* block = reinterpret_cast<char*>(allocRawBytes(length + 1));
  std::memcpy(block, text, length + 1);
  return block;
}

char* fieldSignatureOfKey(std::uint32_t key) {
  char signature[kVmMessageBufferSize];
  change_Key_to_FieldSignature_inBuffer(key, signature, sizeof signature);
  return copyToRawBytes(signature);
}

char* methodSignatureOfKey(std::uint32_t key) {
  char signature[kVmMessageBufferSize];
  change_Key_to_MethodSignature_inBuffer(key, signature, sizeof signature);
  return copyToRawBytes(signature);
}

// ---- members ------------------------------------------------------------------------------

FieldRecord* lookupFieldByKey(ClassRecord* clazz, std::uint32_t nameTypeKey) {
  // The whole superclass chain is searched before the interfaces, so a superclass field wins over
  // an interface field of the same key, even if the interface is nearer.
  for (ClassRecord* c = clazz; c; c = c->superclass.get()) {
    FieldTable* table = fieldsOf(c);
    for (std::uint32_t i = 0; table && i < table->count; ++i) {
      if (table->fields[i].nameTypeKey == nameTypeKey) return &table->fields[i];
    }
  }
  for (ClassRecord* c = clazz; c; c = c->superclass.get()) {
    FieldRecord* found = nullptr;
    // The recursion also takes in the superinterfaces of iface.
    forEachInterface(c, [&](ClassRecord* iface) -> ClassRecord* {
      found = lookupFieldByKey(iface, nameTypeKey);
      return found ? iface : nullptr;
    });
    if (found) return found;
  }
  return nullptr;
}

MethodRecord* lookupMethodByKey(ClassRecord* clazz, std::uint32_t nameTypeKey, ClassRecord* caller) {
  // An array has no methods of its own here, so the search starts at Object.
  ClassRecord* start = clazz->isArray() ? objectClass() : clazz;
  for (ClassRecord* c = start; c; c = c->superclass.get()) {
    // The nearest accessible match wins; interfaces are tried after the chain has run out.
    if (MethodRecord* m = findInOwnTable(c, nameTypeKey, caller)) return m;
  }
  return searchInterfaces(start, nameTypeKey, caller);
}

MethodRecord* lookupOverridingMethod(ClassRecord* receiver, MethodRecord* resolved) {
  // A private method cannot be overridden, so the receiver's class does not matter.
  if (resolved->accessFlags & ACC_PRIVATE) return resolved;
  ClassRecord* start = receiver->isArray() ? objectClass() : receiver;
  ClassRecord* home = resolved->clazz.get();
  bool packageRuleTried = false;
  for (ClassRecord* c = start; c; c = c->superclass.get()) {
    MethodTable* table = methodsOf(c);
    for (std::uint32_t i = 0; table && i < table->count; ++i) {
      MethodRecord& m = table->methods[i];
      // A static method with the same key overrides nothing and is passed over.
      if (m.nameTypeKey != resolved->nameTypeKey || (m.accessFlags & ACC_STATIC)) continue;
      // Reaching the declaring class means that nothing below it overrides the method.
      if (c == home) return &m;
      if (!(m.accessFlags & ACC_PRIVATE) && (resolved->accessFlags & (ACC_PUBLIC | ACC_PROTECTED))) return &m;
      // From here on the usual case is a package-private method, which a class of the same package
      // may override directly.
      if (samePackage(c, home)) return &m;
      // One try is enough: it scans everything above the first candidate, and a later candidate
      // would scan just a part of that.
      if (!packageRuleTried) {
        packageRuleTried = true;
        if (hasPackageAccessOverride(c->superclass.get(), resolved)) return &m;
      }
      // This candidate does not override, so the search leaves this table and moves to the
      // superclass.
      break;
    }
  }
  return nullptr;
}

// Looks in the class's own table alone; inherited static methods are not found.
MethodRecord* findStaticMethod(ClassRecord* clazz, std::uint32_t nameTypeKey) {
  MethodTable* table = methodsOf(clazz);
  for (std::uint32_t i = 0; table && i < table->count; ++i) {
    MethodRecord& m = table->methods[i];
    if (m.nameTypeKey == nameTypeKey && (m.accessFlags & ACC_STATIC)) return &m;
  }
  return nullptr;
}

// ---- interned strings ----------------------------------------------------------------------

JavaString* internString(const char* bytes, std::uint32_t length, bool create) {
  NameTable* table = vmStringTable();
  // Hashes the encoded bytes and not the decoded characters, so a string and a later lookup meet
  // in one bucket when their bytes are the same.
  std::uint32_t bucket = bucketOf(nameHash(bytes, length), table->bucketCount);
  std::int32_t chars = utf8CharCount(bytes, length);
  if (chars < 0) vmFatalError("Bad UTF string");
  // Strings are chained through internLink, a bare word, where the other tables use a next
  // reference.
  for (auto* s = fromVmWord<JavaString>(table->buckets[bucket]); s; s = fromVmWord<JavaString>(s->internLink)) {
    if (stringEquals(s, bytes, length, static_cast<std::uint32_t>(chars))) return s;
  }
  // With create false this is a pure lookup, and null says that the string is not interned.
  if (!create) return nullptr;
  JavaString* string = newInternedString(bytes, length, static_cast<std::uint32_t>(chars));
  // The link to the old head must be stored before the bucket is overwritten, or the rest of the
  // chain would be lost.
  string->internLink = table->buckets[bucket];
  table->buckets[bucket] = toVmWord(string);
  ++table->count;
  return string;
}

// ---- VM end ---------------------------------------------------------------------------------

template <typename Next>
static void purgeTable(NameTable* table, Next nextOf) {
  for (std::uint32_t b = 0; table && b < table->bucketCount; ++b) {
    // Entries made at run time were put in front of those of the image, so taking heads off until
    // one lies outside the heap removes them: run-time B, run-time A, image R leaves R. Adding
    // entries at the back would break this.
    while (table->buckets[b] && isInHeapBlock(fromVmWord<void>(table->buckets[b]))) {
      table->buckets[b] = nextOf(table->buckets[b]);
    }
  }
}

// The links are read from the very entries being dropped, so this has to run while the heap's
// memory can still be read.
void purgeRuntimeTableEntries() {
  purgeTable(vmNameTable(), [](std::uint32_t e) { return fromVmWord<NameEntry>(e)->next.word; });
  purgeTable(vmStringTable(), [](std::uint32_t s) { return fromVmWord<JavaString>(s)->internLink; });
  purgeTable(vmClassTable(), [](std::uint32_t c) { return fromVmWord<ClassRecord>(c)->next.word; });
  if (const RomImage* image = romImage()) fromVmWord<std::uint32_t>(image->staticBlock)[0] = 0;
}

}  // namespace quor
