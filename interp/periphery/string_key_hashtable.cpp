/*
 * Looks up and inserts String keys directly in the heap objects of a java/util/Hashtable, without
 * running its Java code. An operation checks its arguments, fetches the cached field slots, hashes
 * the key and walks one bucket's chain; get returns the value found, while put either replaces it
 * or links a new entry at the chain's head. The slots are resolved on first use and shared by
 * later calls. Put allocates the entry, so its order of refusals, allocation and linking matters.
 */
#include "interp/periphery/string_key_hashtable.h"

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Word indexes of the instance fields, found in the class records by name and type
// once per VM run (the field order is not something the natives may rely on).
struct HashtableLayout {
  std::uint32_t table, count, threshold;
  std::uint32_t hash, key, value, next;
  ClassRecord* entryClass;
  // A separate flag is needed because 0 is a valid slot: slots count from the first instance
  // field.
  std::uint32_t ready;
};

VM_BSS HashtableLayout cachedLayout;

std::uint32_t fieldSlot(ClassRecord* clazz, const char* name, const char* descriptor) {
  FieldRecord* field = lookupFieldByKey(clazz, nameAndTypeKeyOf(name, descriptor));
  if (!field) vmFatalErrorf("missing field %s of the hashtable classes", name);
  return field->slot;
}

const HashtableLayout& layout() {
  if (!cachedLayout.ready) {
    ClassRecord* hashtable = getClass("java/util/Hashtable");
    ClassRecord* entry = getClass("java/util/HashtableEntry");
    // The braced list is evaluated before the assignment, so ready becomes 1 together with the
    // full set of slots.
    cachedLayout = {fieldSlot(hashtable, "table", "[Ljava/util/HashtableEntry;"),
                    fieldSlot(hashtable, "count", "I"),
                    fieldSlot(hashtable, "threshold", "I"),
                    fieldSlot(entry, "hash", "I"),
                    fieldSlot(entry, "key", "Ljava/lang/Object;"),
                    fieldSlot(entry, "value", "Ljava/lang/Object;"),
                    fieldSlot(entry, "next", "Ljava/util/HashtableEntry;"),
                    entry,
                    1};
  }
  return cachedLayout;
}

ClassRecord* stringClass() { return fromVmWord<ClassRecord>(wellKnownClasses()->string); }

// A field slot counts from the first instance field, after the two header words.
std::uint32_t& word(JavaObject* object, std::uint32_t slot) { return object->fields[slot]; }

template <typename T>
T* objectAt(JavaObject* object, std::uint32_t slot) {
  return fromVmWord<T>(word(object, slot));
}

// A String is a window of count characters into its value array, starting at offset. The cast
// comes first so that offset counts 16-bit units, not bytes.
const std::uint16_t* stringChars(const JavaString* s) {
  return reinterpret_cast<const std::uint16_t*>(s->value->data) + s->offset;
}

JavaArray* bucketsOf(JavaObject* table, const HashtableLayout& l) { return objectAt<JavaArray>(table, l.table); }

std::uint32_t* bucketSlot(JavaArray* buckets, std::int32_t hash) {
  // Clearing the sign bit keeps the index non-negative: hash -1 becomes 2147483647, which in 3
  // buckets gives index 1. The length must not be 0, which the callers check.
  auto index = static_cast<std::uint32_t>(hash & 0x7FFFFFFF) % buckets->length;
  return reinterpret_cast<std::uint32_t*>(buckets->data) + index;
}

JavaObject* findEntry(JavaObject* table, JavaString* key, std::int32_t hash, const HashtableLayout& l) {
  JavaArray* buckets = bucketsOf(table, l);
  if (!buckets || buckets->length == 0) return nullptr;
  for (JavaObject* e = fromVmWord<JavaObject>(*bucketSlot(buckets, hash)); e; e = objectAt<JavaObject>(e, l.next)) {
    // The stored hash is compared first, which spares the character comparison for most other keys
    // sharing the bucket.
    if (static_cast<std::int32_t>(word(e, l.hash)) == hash && stringKeysEqual(objectAt<JavaObject>(e, l.key), key))
      return e;
  }
  return nullptr;
}

void throwNullPointer() { throwByClassName("java/lang/NullPointerException"); }

}  // namespace

std::int32_t hashStringKey(const JavaString* key) {
  const std::uint16_t* chars = stringChars(key);
  std::uint32_t h = 0;
  // Unsigned arithmetic wraps modulo 2^32 as Java's int does. For "ab" h goes to 97, then to 31 *
  // 97 + 98 = 3105.
  for (std::int32_t i = 0; i < key->count; ++i) h = 31 * h + chars[i];
  return static_cast<std::int32_t>(h);
}

bool stringKeysEqual(const JavaObject* stored, const JavaString* key) {
  if (stored == reinterpret_cast<const JavaObject*>(key)) return true;
  if (!stored || stored->clazz.get() != stringClass()) return false;
  const auto* other = reinterpret_cast<const JavaString*>(stored);
  if (other->count != key->count) return false;
  const std::uint16_t* a = stringChars(other);
  const std::uint16_t* b = stringChars(key);
  for (std::int32_t i = 0; i < key->count; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

JavaObject* stringKeyHashtableGet(JavaObject* table, JavaString* key) {
  if (!key) throwNullPointer();
  const HashtableLayout& l = layout();
  JavaObject* entry = findEntry(table, key, hashStringKey(key), l);
  return entry ? objectAt<JavaObject>(entry, l.value) : nullptr;
}

bool stringKeyHashtableContainsKey(JavaObject* table, JavaString* key) {
  // Put refuses null values, so a null from get means there is no such key.
  return stringKeyHashtableGet(table, key) != nullptr;
}

JavaObject* stringKeyHashtablePut(JavaObject* table, JavaString* key, JavaObject* value) {
  if (!key || !value) throwNullPointer();
  // The native's key is declared Object: anything but a String would be read as one.
  if (key->clazz.get() != stringClass()) throwByClassName("java/lang/ClassCastException");
  const HashtableLayout& l = layout();
  std::int32_t hash = hashStringKey(key);
  // Replacing comes before the threshold check, so a full table still accepts new values for keys
  // it holds.
  if (JavaObject* entry = findEntry(table, key, hash, l)) {
    JavaObject* old = objectAt<JavaObject>(entry, l.value);
    word(entry, l.value) = toVmWord(value);
    return old;
  }
  auto count = static_cast<std::int32_t>(word(table, l.count));
  if (count >= static_cast<std::int32_t>(word(table, l.threshold)))
    throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  JavaArray* before = bucketsOf(table, l);
  if (!before || before->length == 0) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  // The allocation may collect and move objects: everything held across it is a root.
  TemporaryRootsScope roots;
  pushTemporaryRoot(&table);
  pushTemporaryRoot(&key);
  pushTemporaryRoot(&value);
  // The roots are the addresses of the locals, so the collector can update them when it moves the
  // objects; before is not rooted and must not be used from here on.
  JavaObject* entry = allocInstance(l.entryClass);
  word(entry, l.hash) = static_cast<std::uint32_t>(hash);
  word(entry, l.key) = toVmWord(key);
  word(entry, l.value) = toVmWord(value);
  std::uint32_t* head = bucketSlot(bucketsOf(table, l), hash);  // read after the allocation
  // The new entry takes over the old head before the bucket points to it, so the rest of the chain
  // stays reachable.
  word(entry, l.next) = *head;
  *head = toVmWord(entry);
  word(table, l.count) = static_cast<std::uint32_t>(count + 1);
  return nullptr;
}

}  // namespace quor
