// The stack-style native toolkit (see native_interface.h).
#include "vm/native/native_interface.h"

#include <cstdio>
#include <cstring>

#include "vm/execution/class_lookup.h"
#include "vm/memory/collector.h"
#include "vm/execution/exceptions.h"
#include "vm/rom/name_table.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_utf.h"

namespace quor {

namespace {

// Runs body as a VM catch frame that also restores the TemporaryRoots count; 0 or the
// caught throwable.
template <typename Body>
std::uint32_t inCatchFrame(Body body) {
  // The count is taken before body runs, because a throw may leave behind roots that body had
  // pushed. Setting it back drops them on the normal path as well, so body cannot leave a root for
  // its caller.
  std::uint32_t mark = temporaryRootsCount();
  std::uint32_t thrown = catchVmThrow(body);
  setTemporaryRootsCount(mark);
  return thrown;
}

// A creator's call: its result, or NULL after handing the exception to the caller.
template <typename T, typename Body>
T* created(Body body) {
  T* result = nullptr;
  // The exception is handed on only after the catch frame has ended, so it goes to the caller and
  // not back into this frame. Creators built on this may return NULL, which their users must test
  // before touching the result.
  if (std::uint32_t thrown = inCatchFrame([&] { result = body(); })) {
    dispatchFromNative(thrown);
    return nullptr;
  }
  return result;
}

// An object's fields as 32-bit words, indexed by slot; a long or double takes two of them. The
// object must not be null.
std::uint32_t* words(const void* object) {
  return const_cast<JavaObject*>(static_cast<const JavaObject*>(object))->fields;
}

// The element data as T. The type is not checked against the array's class, so T must have the
// element's width.
template <typename T>
T* elements(const void* array) {
  return reinterpret_cast<T*>(const_cast<JavaArray*>(static_cast<const JavaArray*>(array))->data);
}

ClassRecord* primitiveArrayClass(ArrayTypeCode code) {
  return fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[code]);
}

ClassRecord* classOf(const void* object) { return static_cast<const JavaObject*>(object)->clazz.get(); }

// For a static field, slot holds the address of the storage, whereas for an instance field it is a
// word index. getClass may load the class, so object pointers held by the caller can be stale
// afterwards unless they are rooted.
std::uint32_t* staticStorage(const char* name, const char* signature, const char* className) {
  return fromVmWord<std::uint32_t>(getStaticField(name, signature, getClass(className))->slot);
}

// The low word comes first: words 5 and 1 give 0x100000005, which is 4294967301.
std::uint64_t twoWords(const std::uint32_t* w) { return (static_cast<std::uint64_t>(w[1]) << 32) | w[0]; }

// A primitive array of n elements of the code's class, filled from source when given.
JavaArray* newPrimitiveArray(ArrayTypeCode code, const void* source, std::int32_t n, std::size_t elementBytes) {
  ClassRecord* clazz = primitiveArrayClass(code);
  JavaArray* array = created<JavaArray>([&] { return allocArray(clazz, n); });
  // source is read after the allocation, which may collect, so it must not point into a heap
  // object that could move. elementBytes has to agree with the code: 3 ints copy 12 bytes.
  if (array && source) std::memcpy(array->data, source, static_cast<std::size_t>(n) * elementBytes);
  return array;
}

}  // namespace

std::uint32_t getFieldIndex(const char* name, const char* signature, ClassRecord* clazz) {
  // A null class is treated like a missing field, and both end the run; no Java exception is
  // raised. The result is a word index for the instance accessors below. Static fields go through
  // getStaticField, since their slot is an address.
  FieldRecord* field = clazz ? lookupFieldByKey(clazz, nameAndTypeKeyOf(name, signature)) : nullptr;
  if (!field) {
    std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "Could not get field. name %s type %s\n", name, signature);
    vmFatalError(vmMessageBuffer);
  }
  return field->slot;
}

std::uint32_t getFieldIndexByClassName(const char* name, const char* signature, const char* className) {
  // getClass runs without a catch frame here, so a throw from the lookup passes through to the
  // caller.
  return getFieldIndex(name, signature, getClass(className));
}

// Z is the JVM's type descriptor for boolean.
std::uint32_t getBooleanFieldIndex(const char* name, ClassRecord* clazz) { return getFieldIndex(name, "Z", clazz); }

FieldRecord* getStaticField(const char* name, const char* signature, ClassRecord* clazz) {
  FieldRecord* field = clazz ? lookupFieldByKey(clazz, nameAndTypeKeyOf(name, signature)) : nullptr;
  // The static flag matters because callers use slot as an address; an instance field's small
  // index would be taken for a pointer.
  if (!field || !(field->accessFlags & ACC_STATIC)) {
    std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "Could not get Static field. name %s type %s\n", name,
                  signature);
    vmFatalError(vmMessageBuffer);
  }
  return field;
}

// The index comes from getFieldIndex for the object's class. Neither it nor the object is checked
// here, so a wrong pair reads some other word.
std::int32_t getIntField(std::uint32_t index, const void* object) {
  return static_cast<std::int32_t>(words(object)[index]);
}
void setIntField(std::uint32_t index, void* object, std::int32_t value) {
  words(object)[index] = static_cast<std::uint32_t>(value);
}
void* getObjectField(std::uint32_t index, const void* object) { return fromVmWord<void>(words(object)[index]); }
void setObjectField(std::uint32_t index, void* object, const void* value) {
  // References are kept as VM words with 0 for null, so null is written as 0 without going through
  // toVmWord.
  words(object)[index] = value ? toVmWord(value) : 0;
}
// A boolean field fills a whole word. The setter stores the int as given, so callers pass 0 or 1.
std::int32_t getBooleanField(std::uint32_t index, const void* object) { return getIntField(index, object); }
void setBooleanField(std::uint32_t index, void* object, std::int32_t value) { setIntField(index, object, value); }
std::int8_t getByteField(std::uint32_t index, const void* object) {
  return static_cast<std::int8_t>(words(object)[index]);
}
void setByteField(std::uint32_t index, void* object, std::int32_t value) {
  // The value is cut to 8 bits and sign-extended over the word: 200 is stored as -56, so reading
  // the field as an int also gives -56.
  setIntField(index, object, static_cast<std::int8_t>(value));
}
std::int16_t getShortField(std::uint32_t index, const void* object) {
  return static_cast<std::int16_t>(words(object)[index]);
}
void setShortField(std::uint32_t index, void* object, std::int32_t value) {
  // As for bytes, with 16 bits: 40000 is stored as -25536.
  setIntField(index, object, static_cast<std::int16_t>(value));
}
// Floats travel as raw bits, so no conversion can alter them; 1.0f is 0x3F800000.
std::uint32_t getFloatField(std::uint32_t index, const void* object) { return words(object)[index]; }
void setFloatField(std::uint32_t index, void* object, std::uint32_t bits) { words(object)[index] = bits; }
// The address points into the object and is good only while the object stays where it is.
std::uint32_t* getFloatFieldAddress(std::uint32_t index, void* object) { return words(object) + index; }

std::int32_t getIntFieldByName(const char* name, const char* signature, const void* object) {
  // The ByName accessors search the field by the object's own class on each call, and a missing
  // field ends the run. For repeated access, get the index once and use the indexed accessors.
  return getIntField(getFieldIndex(name, signature, classOf(object)), object);
}
void setIntFieldByName(const char* name, const char* signature, void* object, std::int32_t value) {
  setIntField(getFieldIndex(name, signature, classOf(object)), object, value);
}
void* getObjectFieldByName(const char* name, const char* signature, const void* object) {
  return getObjectField(getFieldIndex(name, signature, classOf(object)), object);
}
void setObjectFieldByName(const char* name, const char* signature, void* object, const void* value) {
  setObjectField(getFieldIndex(name, signature, classOf(object)), object, value);
}
std::int64_t getLongFieldByName(const char* name, const void* object) {
  // getFieldIndex names the first of two neighbouring words, the low half; the high half is the
  // next one.
  return static_cast<std::int64_t>(twoWords(words(object) + getFieldIndex(name, "J", classOf(object))));
}
void setLongFieldByName(const char* name, void* object, std::uint32_t low, std::uint32_t high) {
  std::uint32_t* w = words(object) + getFieldIndex(name, "J", classOf(object));
  w[0] = low;
  w[1] = high;
}
std::uint32_t getFloatFieldByName(const char* name, const void* object) {
  return getFloatField(getFieldIndex(name, "F", classOf(object)), object);
}
void setFloatFieldByName(const char* name, void* object, std::uint32_t bits) {
  setFloatField(getFieldIndex(name, "F", classOf(object)), object, bits);
}
std::uint64_t getDoubleFieldByName(const char* name, const void* object) {
  // The result is the double's bit pattern, not its value: 1.0 comes back as 0x3FF0000000000000.
  return twoWords(words(object) + getFieldIndex(name, "D", classOf(object)));
}
void setDoubleFieldByName(const char* name, void* object, std::uint32_t low, std::uint32_t high) {
  std::uint32_t* w = words(object) + getFieldIndex(name, "D", classOf(object));
  w[0] = low;
  w[1] = high;
}

std::int32_t getStaticIntField(const char* name, const char* signature, const char* className) {
  // The static accessors take a class name, so each call may load the class and collect; a
  // caller's unrooted object pointers do not survive that.
  return static_cast<std::int32_t>(*staticStorage(name, signature, className));
}
void setStaticIntField(const char* name, const char* signature, const char* className, std::int32_t value) {
  *staticStorage(name, signature, className) = static_cast<std::uint32_t>(value);
}
void* getStaticObjectField(const char* name, const char* signature, const char* className) {
  return fromVmWord<void>(*staticStorage(name, signature, className));
}
void setStaticObjectField(const char* name, const char* signature, const char* className, void* value) {
  // Finding the class may load it, and loading may collect.
  TemporaryRootsScope roots;
  // Roots the variable itself, so a collection that moves the object updates value. The scope
  // drops the root on return.
  pushTemporaryRootVariable(&value);
  // Must come before value is turned into a VM word: a word made earlier could name the object's
  // old place.
  std::uint32_t* storage = staticStorage(name, signature, className);
  *storage = value ? toVmWord(value) : 0;
}
std::int64_t getStaticLongField(const char* name, const char* className) {
  return static_cast<std::int64_t>(twoWords(staticStorage(name, "J", className)));
}
void setStaticLongField(const char* name, const char* className, std::uint32_t low, std::uint32_t high) {
  std::uint32_t* w = staticStorage(name, "J", className);
  w[0] = low;
  w[1] = high;
}
std::uint32_t getStaticFloatField(const char* name, const char* className) {
  return *staticStorage(name, "F", className);
}
void setStaticFloatField(const char* name, const char* className, std::uint32_t bits) {
  *staticStorage(name, "F", className) = bits;
}
std::uint64_t getStaticDoubleField(const char* name, const char* className) {
  return twoWords(staticStorage(name, "D", className));
}
void setStaticDoubleField(const char* name, const char* className, std::uint32_t low, std::uint32_t high) {
  std::uint32_t* w = staticStorage(name, "D", className);
  w[0] = low;
  w[1] = high;
}

namespace {
std::int32_t arrayLength(const void* array) {
  // The length is in the same header field whatever the element type, so one reader serves the
  // typed getters below. The array must not be null.
  return static_cast<std::int32_t>(static_cast<const JavaArray*>(array)->length);
}
}  // namespace

std::int32_t getIntArrayLength(const void* array) { return arrayLength(array); }
std::int32_t getObjectArrayLength(const void* array) { return arrayLength(array); }
std::int32_t getBooleanArrayLength(const void* array) { return arrayLength(array); }
std::int32_t getByteArrayLength(const void* array) { return arrayLength(array); }
std::int32_t getShortArrayLength(const void* array) { return arrayLength(array); }
std::int32_t getFloatArrayLength(const void* array) { return arrayLength(array); }
// The data pointers lead into the heap object. They go stale when the array moves, so pin it or do
// nothing that may collect while using one.
std::int32_t* getIntArrayData(void* array) { return elements<std::int32_t>(array); }
std::int8_t* getByteArrayData(void* array) { return elements<std::int8_t>(array); }
std::int16_t* getShortArrayData(void* array) { return elements<std::int16_t>(array); }
std::uint32_t* getFloatArrayData(void* array) { return elements<std::uint32_t>(array); }
// The element accessors do not check i against the length; the caller must keep it from 0 to
// length - 1.
std::int32_t getIntArrayElement(const void* array, std::int32_t i) { return elements<std::int32_t>(array)[i]; }
void setIntArrayElement(void* array, std::int32_t i, std::int32_t value) { elements<std::int32_t>(array)[i] = value; }
void* getObjectArrayElement(const void* array, std::int32_t i) {
  // Object arrays hold VM words, so an element has to be converted and cannot be read as a host
  // pointer.
  return fromVmWord<void>(elements<std::uint32_t>(array)[i]);
}
void setObjectArrayElement(void* array, std::int32_t i, const void* value) {
  // No array store check is made: the caller must pass a value that suits the element class.
  elements<std::uint32_t>(array)[i] = value ? toVmWord(value) : 0;
}
std::int32_t getBooleanArrayElement(const void* array, std::int32_t i) { return elements<std::int8_t>(array)[i]; }
void setBooleanArrayElement(void* array, std::int32_t i, std::int32_t value) {
  // A boolean element is one byte and the value is cut to it, so 256 would be stored as 0; pass 0
  // or 1.
  elements<std::int8_t>(array)[i] = static_cast<std::int8_t>(value);
}
std::int8_t getByteArrayElement(const void* array, std::int32_t i) { return elements<std::int8_t>(array)[i]; }
void setByteArrayElement(void* array, std::int32_t i, std::int32_t value) {
  elements<std::int8_t>(array)[i] = static_cast<std::int8_t>(value);
}
std::int16_t getShortArrayElement(const void* array, std::int32_t i) { return elements<std::int16_t>(array)[i]; }
void setShortArrayElement(void* array, std::int32_t i, std::int32_t value) {
  // Only the low 16 bits are kept: 40000 is stored as -25536.
  elements<std::int16_t>(array)[i] = static_cast<std::int16_t>(value);
}
std::uint32_t getFloatArrayElement(const void* array, std::int32_t i) { return elements<std::uint32_t>(array)[i]; }
void setFloatArrayElement(void* array, std::int32_t i, std::uint32_t bits) { elements<std::uint32_t>(array)[i] = bits; }

JavaString* stringLock(JavaString* string) {
  objectLock(string);
  // The text is in a separate char array, so pinning the string alone would not keep a pointer
  // from getStringChars good. Pair each call with stringUnlock.
  objectLock(string->value.get());
  return string;
}

int stringUnlock(JavaString* string) {
  objectUnlock(string);
  // The result tells about the char array only; that of unlocking the string itself is dropped.
  return objectUnlock(string->value.get());
}

std::int32_t getStringLength(const JavaString* string) { return string->count; }
// The text starts at offset in the char array and runs for count units: offset 2 and count 3 cover
// units 2 to 4. It has no terminator to rely on.
std::uint16_t* getStringChars(JavaString* string) { return string->value->chars() + string->offset; }
// The start of the whole char array, which is the string's first unit only when the offset is 0;
// add getStringOffset to reach the text.
std::uint16_t* getStringValueData(JavaString* string) { return string->value->chars(); }
std::int32_t getStringOffset(const JavaString* string) { return string->offset; }

// The last argument is the element size in bytes for the copy and must match the type code. A null
// source skips the copy.
JavaArray* nativeNewByteArray(const void* source, std::int32_t n) { return newPrimitiveArray(T_BYTE, source, n, 1); }
JavaArray* nativeNewIntArray(const void* source, std::int32_t n) { return newPrimitiveArray(T_INT, source, n, 4); }
JavaArray* nativeNewBooleanArray(const void* source, std::int32_t n) {
  return newPrimitiveArray(T_BOOLEAN, source, n, 1);
}

JavaArray* nativeNewStringArray(std::int32_t n) {
  ClassRecord* clazz = getArrayClassOf(fromVmWord<ClassRecord>(wellKnownClasses()->string));
  return created<JavaArray>([&] { return allocArray(clazz, n); });
}

JavaArray* nativeNewObjectArray(ClassRecord* elementClass, std::int32_t n) {
  // The array class is fetched before created, so a throw during that lookup is not caught here;
  // one from the allocation is.
  ClassRecord* clazz = getArrayClassOf(elementClass);
  return created<JavaArray>([&] { return allocArray(clazz, n); });
}

JavaObject* nativeNewObject(ClassRecord* clazz) {
  JavaObject* object = created<JavaObject>([&] { return allocInstance(clazz); });
  // A class with a cleanup word needs its callback registered for each new instance; a word of 0
  // means there is none.
  if (object && clazz->cleanup) {
    TemporaryRootsScope roots;
    // The object is not yet reachable from Java, so it is rooted while the registration may
    // allocate. If it moves, the variable is updated and the right pointer is returned below.
    pushTemporaryRoot(&object);
    auto cleanup = reinterpret_cast<CleanupCallback>(fromVmWord<void>(clazz->cleanup));
    if (std::uint32_t thrown = inCatchFrame([&] { addCleanupCallback(reinterpret_cast<void**>(&object), cleanup); })) {
      dispatchFromNative(thrown);
      // An object whose cleanup could not be registered is not handed out, so callers do not get
      // one that would miss its cleanup.
      return nullptr;
    }
  }
  return object;
}

std::string getStringUtf8(JavaString* string) {
  std::int32_t length = getStringLength(string);
  // Three bytes a unit always suffice.
  std::string text(static_cast<std::size_t>(length) * 3, '\0');
  std::int32_t written = 0, errors = 0;
  // Pinned for the conversion, which works on a raw pointer into the char array. The result was
  // sized beforehand, so the pin covers just this step.
  stringLock(string);
  vmUtf16ToUtf8(getStringChars(string), 0, length, reinterpret_cast<std::uint8_t*>(text.data()), 0,
                static_cast<std::int32_t>(text.size()), &written, &errors, 0);
  stringUnlock(string);
  // Cuts the unused tail: a single é reserves 3 bytes, writes 2 and ends with length 2. A negative
  // count gives an empty string.
  text.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
  return text;
}

JavaString* nativeNewStringFromUtf8(const char* bytes, std::int32_t byteCount) {
  JavaString* string = nullptr;
  // Unlike the array and object creators, any throwable here ends the run, so callers need no NULL
  // test. A negative byte count is taken as 0, since the cast would make it huge.
  if (inCatchFrame([&] { string = newStringFromUtf8(bytes, static_cast<std::uint32_t>(byteCount < 0 ? 0 : byteCount)); })) {
    nativeFatalOutOfMemory();
  }
  return string;
}

JavaString* nativeNewStringFromChars(const std::uint16_t* chars, std::int32_t count) {
  JavaString* string = nullptr;
  // count is in UTF-16 units, and a negative one again means an empty string. A throw is fatal as
  // above.
  if (inCatchFrame([&] { string = newStringFromChars(chars, static_cast<std::uint32_t>(count < 0 ? 0 : count)); })) {
    nativeFatalOutOfMemory();
  }
  return string;
}

JavaArray* nativeNewIntMatrix(std::int32_t rows, std::int32_t columns) {
  ClassRecord* clazz = getClass("[[I");
  return created<JavaArray>([&] {
    // Thrown inside the body so that created catches it and passes it on the same way as a failed
    // allocation.
    if (rows < 0 || columns < 0) throwByClassName("java/lang/NegativeArraySizeException");
    // The outer dimension comes first: rows 2 and columns 3 make an int[2][3].
    const std::int32_t sizes[2] = {rows, columns};
    return allocMultiArray(clazz, sizes, 2);
  });
}

void nativeThrow(const char* className) {
  // The exception is raised inside a catch frame just to obtain the throwable, which is then
  // handed to the native's caller. If making it throws something else, such as a failure to load
  // the class, that is what gets dispatched.
  dispatchFromNative(inCatchFrame([&] { throwByClassName(className); }));
}

void nativeThrowWithMessage(const char* className, const char* message) {
  dispatchFromNative(inCatchFrame([&] { throwWithMessage(className, message); }));
}

void nativeThrowOutOfMemory() { dispatchFromNative(inCatchFrame([] { throwOutOfMemoryError(); })); }

void nativeFatalError(const char* message) { vmFatalError(message); }

void nativeFatalOutOfMemory() { vmFatalError("OutOfMemoryError"); }

void nativeExitVm(int code) { exitVmWithCode(code); }

ClassRecord* nativeFindClass(const char* className) {
  ClassRecord* clazz = nullptr;
  // A throw from the lookup is dropped and becomes null, so the caller sees a missing class as a
  // plain result and no exception stays to be handled.
  if (inCatchFrame([&] { clazz = getClass(className); })) return nullptr;
  return clazz;
}

// The base is tested first, so without native parameters the result is null and parameter 0 is not
// read.
JavaObject* getNativeReceiver() { return nativeParameterBase() ? nativeObjectParameter(0) : nullptr; }

}  // namespace quor
