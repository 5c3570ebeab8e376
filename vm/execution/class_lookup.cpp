// Class lookup and object creation (see class_lookup.h).
#include "vm/execution/class_lookup.h"

#include <cstring>
#include <string>
#include <vector>

#include "vm/classfile/class_loader.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_report.h"
#include "vm/rom/modified_utf8.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

// Turns names into class records, answers subtype questions and creates the instances, arrays and
// strings built on those records. Every object creation passes through an allocation that may
// collect, so a value that is not yet reachable is held in a temporary root, and text lying in the
// heap is copied out first. Strings are built in two steps, the character array and then the
// String that refers to it. Identity hashes come from the shared seed below and are stored with
// the object on first request, in a form that leaves the tag bits of the monitor word clear.
VM_DATA std::uint32_t identityHashSeed = kIdentityHashSeed;

// Starts the sequence over, so the same order of hash requests gives the same hashes again.
void resetIdentityHashSeed() { identityHashSeed = kIdentityHashSeed; }

static ClassRecord* wellKnown(std::uint32_t WellKnownClasses::*slot) {
  return fromVmWord<ClassRecord>(wellKnownClasses()->*slot);
}

ClassRecord* classFromNameWithArrays(const char* name, std::uint32_t offset, std::uint32_t length) {
  return classRecordForName(name + offset, length);
}

ClassRecord* getRawClass(const char* name) {
  return classFromNameWithArrays(name, 0, static_cast<std::uint32_t>(std::strlen(name)));
}

// Requires CLASS_READY so that the method can be used without running an initialiser. A class in
// any other state gives null here, with no attempt to load it.
MethodRecord* findReadyMethod(const char* className, const char* name, const char* descriptor) {
  ClassRecord* clazz = findClassRecordByName(className, static_cast<std::uint32_t>(std::strlen(className)));
  if (!clazz || clazz->status != CLASS_READY) return nullptr;
  return lookupMethodByKey(clazz, nameAndTypeKeyOf(name, descriptor), clazz);
}

// The class returned is loaded but not necessarily initialised; that is left to
// ensureClassInitialized. Array classes skip the status checks.
ClassRecord* getClass(const char* name) {
  ClassRecord* clazz = getRawClass(name);
  if (!clazz) throwWithMessage("java/lang/NoClassDefFoundError", name);
  if (clazz->isArray()) return clazz;
  if (clazz->status == CLASS_RAW) loadClassWithSuperclasses(clazz);
  if (clazz->status == CLASS_RAW || clazz->status == CLASS_ERROR) throwWithMessage("java/lang/NoClassDefFoundError", name);
  return clazz;
}

// Counts the dimensions down to the innermost element and asks for one more. For int[] the depth
// becomes 2 and element code 10 selects the letter I, which gives int[][].
ClassRecord* getArrayClassOf(ClassRecord* clazz) {
  std::uint32_t depth = 1;
  ClassRecord* inner = clazz;
  while (inner->isArray()) {
    ArrayClassRecord* a = asArrayClass(inner);
    ++depth;
    if (a->gcType == GCT_ARRAY) {
      static const char letters[] = "????ZCFDBSIJ";
      return findArrayClass(depth, static_cast<std::uint8_t>(letters[a->element]));
    }
    inner = fromVmWord<ClassRecord>(a->element);
  }
  return findArrayClass(depth, inner->key);
}

char* copyClassName(const ClassRecord* clazz) {
  std::uint32_t size = clazz->baseName->length + (clazz->packageName ? clazz->packageName->length : 0) + 5;
  auto* block = reinterpret_cast<char*>(allocRawBytes(size));
  return getClassNameBuffer(clazz, block, size);
}

bool classImplementsInterface(ClassRecord* clazz, ClassRecord* iface) {
  if (clazz == iface) return true;
  for (ClassRecord* c = clazz; c; c = c->superclass.get()) {
    // Skips only this level: the superclasses may still implement the interface.
    if (!c->interfaces || !c->constantPool) continue;
    auto* list = fromVmWord<std::uint16_t>(c->interfaces);
    for (std::uint16_t i = 0; i < list[0]; ++i) {
      // The list starts with its count, followed by constant pool indexes. The recursion covers
      // interfaces that extend the wanted one.
      auto* direct = fromVmWord<ClassRecord>(c->constantPool->entry(list[1 + i]));
      if (direct && classImplementsInterface(direct, iface)) return true;
    }
  }
  return false;
}

// Each pass compares one level and strips one array dimension from both sides. String[][] to
// Object[][] takes three passes and ends with String against Object, while int[] to Object[] fails
// in the first because their gcType values differ.
bool isAssignableClass(ClassRecord* from, ClassRecord* to) {
  for (;;) {
    if (from == to || to == wellKnown(&WellKnownClasses::object)) return true;
    if (to->isArray()) loadArrayElementClass(asArrayClass(to));
    if (!to->isArray()) {
      // An array is assignable to no interface here, and below, an interface is assignable to no
      // class other than Object, which was accepted above.
      if (to->isInterface()) return !from->isArray() && classImplementsInterface(from, to);
      if (from->isArray() || from->isInterface()) return false;
      for (ClassRecord* c = from->superclass.get(); c; c = c->superclass.get()) {
        if (c == to) return true;
      }
      return false;
    }
    if (!from->isArray()) return false;
    ArrayClassRecord* f = asArrayClass(from);
    ArrayClassRecord* t = asArrayClass(to);
    if (f->gcType != t->gcType) return false;
    // Arrays of primitives have no subtypes, so the element codes have to be equal.
    if (f->gcType == GCT_ARRAY) return f->element == t->element;
    from = fromVmWord<ClassRecord>(f->element);
    to = fromVmWord<ClassRecord>(t->element);
  }
}

bool isSuperclassOrSelf(ClassRecord* clazz, ClassRecord* target) {
  if (clazz == target || target == wellKnown(&WellKnownClasses::object)) return true;
  if (clazz->isArray() || target->isArray()) return false;
  // Ends at a class that is still CLASS_RAW as well as at Object, so an ancestor above an unloaded
  // class is not found.
  for (ClassRecord* c = clazz; c && c != wellKnown(&WellKnownClasses::object) && c->status != CLASS_RAW;
       c = c->superclass.get()) {
    if (c->superclass.get() == target) return true;
  }
  return false;
}

JavaObject* allocInstance(ClassRecord* clazz) {
  // Two words for the class and the monitor come before the fields. The block header is not
  // counted.
  std::uint32_t words = static_cast<std::uint32_t>(clazz->instanceSize) + 2;
  auto* object = reinterpret_cast<JavaObject*>(allocZeroedObject(words, GCT_INSTANCE));
  // Set before anything else can allocate, because traceInstance finds the reference fields
  // through the class. The zeroed block already gives an unlocked monitor and null fields.
  object->clazz.set(clazz);
  reportNewBlock(object);
  return object;
}

JavaArray* allocArray(ClassRecord* arrayClass, std::int32_t length) {
  if (length < 0) throwByClassName("java/lang/NegativeArraySizeException");
  if (static_cast<std::uint32_t>(length) > kMaxArrayLength) throwOutOfMemoryError();
  ArrayClassRecord* a = asArrayClass(arrayClass);
  // Rounds the elements up to whole words and adds class, monitor and length. A char array of 5
  // takes (5 * 2 + 3) / 4 + 3 = 6 words. The 64-bit product keeps a large length from wrapping to
  // a small block.
  std::uint32_t words = static_cast<std::uint32_t>((static_cast<std::uint64_t>(length) * a->itemSize + 3) / 4) + 3;
  auto* array = reinterpret_cast<JavaArray*>(allocZeroedObject(words, static_cast<GcType>(a->gcType)));
  array->clazz.set(arrayClass);
  array->length = static_cast<std::uint32_t>(length);
  reportNewBlock(array);
  return array;
}

JavaArray* allocMultiArray(ClassRecord* arrayClass, const std::int32_t* sizes, std::uint32_t count) {
  // All sizes are checked before the first allocation, so a negative inner size throws even when
  // the outer size is 0.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (sizes[i] < 0) throwByClassName("java/lang/NegativeArraySizeException");
  }
  JavaArray* top = allocArray(arrayClass, sizes[0]);
  if (count == 1 || sizes[0] == 0) return top;
  // Only the top array is a root (class files allow 255 dimensions, far more than the
  // root table): every partial array hangs below it, and the array being filled is
  // found again from the top after each allocation, which may move them all.
  TemporaryRootsScope scope;
  pushTemporaryRoot(&top);
  std::vector<ClassRecord*> classes(count);
  classes[0] = arrayClass;
  for (std::uint32_t d = 1; d < count; ++d) classes[d] = fromVmWord<ClassRecord>(asArrayClass(classes[d - 1])->element);
  std::vector<std::int32_t> next(count, 0);  // next[d]: the child of the depth-d array to make next
  // Follows next from the top down to the array being filled at the given depth. This works
  // because next[k] is not advanced until the whole subtree under it is complete.
  auto arrayAt = [&](std::uint32_t depth) {
    JavaArray* a = top;
    for (std::uint32_t k = 0; k < depth; ++k) a = fromVmWord<JavaArray>(a->data[next[k]]);
    return a;
  };
  std::uint32_t depth = 0;
  for (;;) {
    // This array is full, so go back to its parent and move on to the next sibling. For sizes 2,
    // 3, 4 the loop makes 2 arrays of length 3 and 6 of length 4.
    if (next[depth] == sizes[depth]) {
      if (depth == 0) break;
      ++next[--depth];
      continue;
    }
    JavaArray* child = allocArray(classes[depth + 1], sizes[depth + 1]);
    // The parent is looked up after the allocation. The child has no root of its own, so it has to
    // be stored before the next one.
    arrayAt(depth)->data[next[depth]] = toVmWord(child);
    // Goes down only when the child has elements that are arrays still to be made; otherwise the
    // next sibling follows.
    if (depth + 2 < count && sizes[depth + 1] > 0) {
      next[++depth] = 0;
    } else {
      ++next[depth];
    }
  }
  return top;
}

JavaArray* utf8ToCharArray(const char* bytes, std::uint32_t length, std::uint32_t* chars, bool permanent) {
  // Bytes in a heap block (a raw message buffer) may move with the allocation below.
  std::string copy;
  if (classifyHeapAddress(bytes) == 0) {
    copy.assign(bytes, length);
    bytes = copy.data();
  }
  std::uint32_t count = 0;
  // Decodes once just to count, because one character may take several bytes and the array size
  // has to be known before the text is stored.
  for (const char* c = bytes; c < bytes + length; ++count) utf8DecodeChar(&c, bytes + length);
  std::uint32_t words = (count * 2 + 3) / 4 + 3;
  auto* array = reinterpret_cast<JavaArray*>(permanent ? allocPermanent(words) : allocZeroedObject(words, GCT_ARRAY));
  array->clazz.word = wellKnownClasses()->primitiveArrays[T_CHAR];
  array->length = count;
  if (!permanent) reportNewBlock(array);
  const char* cursor = bytes;
  for (std::uint32_t i = 0; i < count; ++i) array->chars()[i] = utf8DecodeChar(&cursor, bytes + length);
  if (chars) *chars = count;
  return array;
}

JavaString* newStringOnChars(JavaArray* chars, std::uint32_t count) {
  TemporaryRootsScope roots;  // the String is allocated next
  // Until the String refers to it, nothing else may keep the character array alive.
  pushTemporaryRoot(&chars);
  auto* string = reinterpret_cast<JavaString*>(allocInstance(wellKnown(&WellKnownClasses::string)));
  string->value.set(chars);
  string->offset = 0;
  string->count = static_cast<std::int32_t>(count);
  return string;
}

JavaString* newStringFromUtf8(const char* bytes, std::uint32_t length) {
  std::uint32_t count = 0;
  JavaArray* chars = utf8ToCharArray(bytes, length, &count, false);
  return newStringOnChars(chars, count);
}

JavaString* newStringFromChars(const std::uint16_t* chars, std::uint32_t count) {
  std::vector<std::uint16_t> copy;
  // Characters inside the heap are copied out first, since the allocation may collect the block
  // they are read from.
  if (classifyHeapAddress(chars) == 0) {
    copy.assign(chars, chars + count);
    chars = copy.data();
  }
  JavaArray* array = allocArray(fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[T_CHAR]),
                                static_cast<std::int32_t>(count));
  if (count > 0) std::memcpy(array->chars(), chars, count * 2u);  // an empty text may come without characters
  return newStringOnChars(array, count);
}

char* getStringContentsSafely(const JavaString* string, char* buffer, std::uint32_t size) {
  std::uint32_t count = static_cast<std::uint32_t>(string->count);
  // The terminator needs room too: a buffer of 256 bytes takes at most 255 characters.
  if (count + 1 > size) vmFatalError("Buffer overflow in getStringContentsSafely()");
  const std::uint16_t* chars = string->value->chars() + string->offset;
  // Keeps only the low byte, so the result is exact for characters up to 0xFF; 0x141 would become
  // 0x41.
  for (std::uint32_t i = 0; i < count; ++i) buffer[i] = static_cast<char>(chars[i]);
  buffer[count] = 0;
  return buffer;
}

std::string javaStringText(const JavaString* string) {
  if (!string) return {};
  const std::uint16_t* chars = string->value->chars() + string->offset;
  auto count = static_cast<std::uint32_t>(string->count);
  // One extra byte leaves room for the terminator during the conversion; pop_back drops it, as
  // std::string keeps its own.
  std::string text(modifiedUtf8Length(chars, count) + 1, '\0');
  charsToModifiedUtf8(chars, count, text.data(), static_cast<std::uint32_t>(text.size()));
  text.pop_back();
  return text;
}

// The result points into the shared message buffer and lasts only until the next use of it. A
// string that does not fit ends the VM.
char* stringToMessageBuffer(const JavaString* string) {
  return getStringContentsSafely(string, vmMessageBuffer, sizeof vmMessageBuffer);
}

std::int32_t computeIdentityHash(JavaObject* object) {
  std::uint32_t* slot = getHashSlot(object);
  // Without a separate slot, the monitor word itself stores the hash.
  if (!slot) slot = &object->monitor;
  if (*slot) return static_cast<std::int32_t>(*slot) >> 2;
  std::uint32_t value = 0;
  // 0 means that no hash has been set, so a seed that leaves only the two low bits is skipped.
  // Those bits are cleared because they are the lock tag; a stored 0x14 is returned as 5.
  while (value == 0) {
    identityHashSeed = identityHashSeed * 0xDEECE66Du + 11u;
    value = identityHashSeed & ~3u;
  }
  *slot = value;
  return static_cast<std::int32_t>(value) >> 2;
}

}  // namespace quor
