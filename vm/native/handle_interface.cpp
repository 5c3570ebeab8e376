// Handle-style native interface (see handle_interface.h).
#include "vm/native/handle_interface.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/rom/name_table.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// The address is right just for the moment: anything that can move objects makes it stale, so the
// accessors below call this again instead of keeping the result. An empty handle gives null, which
// the callers have to expect.
template <typename T>
T* held(OmHandle handle) {
  return static_cast<T*>(*handle);
}

// The word of an instance field or the storage of a static one.
std::uint32_t* fieldWords(OmHandle object, OmFieldId field) { return held<JavaObject>(object)->fields + field->slot; }
// A static field's slot holds the address of its storage, while an instance field's slot is a word
// index into the object. The static accessors therefore need no class handle and ignore theirs.
std::uint32_t* staticWords(OmFieldId field) { return fromVmWord<std::uint32_t>(field->slot); }

// One-word values in and out of a word, with the widths of each type.
template <typename T>
T fromWord(std::uint32_t w) {
  // A float's word carries its bit pattern, so a numeric cast would be wrong: 0x3F800000 has to
  // come out as 1.0, not as 1065353216.0.
  if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<float>(w);
  } else {
    // The word 0xFFFFFF80 reads as -128 for Byte and as 128 for Boolean.
    return static_cast<T>(w);  // the low 8 or 16 bits for the narrow types
  }
}
// The inverse of fromWord. Byte -2 becomes 0xFFFFFFFE and Char 0xFFFE becomes 0x0000FFFE, so a
// reader of the whole word sees the value an int would have.
template <typename T>
std::uint32_t toWord(T v) {
  if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<std::uint32_t>(v);
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));  // sign-extended
  } else {
    return static_cast<std::uint32_t>(v);  // zero-extended
  }
}

// Eight-byte values take two words, the low one first: words {2, 1} give 0x0000000100000002.
// Reading them one by one asks for no more than word alignment.
template <typename T>
T loadValue(const std::uint32_t* words) {
  if constexpr (sizeof(T) == 8) {
    std::uint64_t bits = (static_cast<std::uint64_t>(words[1]) << 32) | words[0];
    return std::bit_cast<T>(bits);
  } else {
    return fromWord<T>(words[0]);
  }
}
template <typename T>
void storeValue(std::uint32_t* words, T value) {
  if constexpr (sizeof(T) == 8) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    words[0] = static_cast<std::uint32_t>(bits);
    words[1] = static_cast<std::uint32_t>(bits >> 32);
  } else {
    words[0] = toWord(value);
  }
}

// Array elements are packed at their own size, unlike fields, which take whole words: index 3 of a
// Short array is at byte 6. The index is not checked here.
template <typename T>
std::uint8_t* elementAddress(OmHandle array, std::int32_t index) {
  return reinterpret_cast<std::uint8_t*>(held<JavaArray>(array)->data) + static_cast<std::size_t>(index) * sizeof(T);
}

// The words of parameter index (count of them), after re-entering the native frame when
// the native called back after its epilogue. An index outside the running method's
// arguments (parameter 0 of a static native, a long read from its last word) ends the
// run: parameter i lies i - 1 words above the first argument of a static native.
std::uint32_t* parameterBase() {
  if (!nativeCallActive() && currentNativeMethod()) enterNativeFrame();
  std::uint32_t* base = nativeParameterBase();
  if (!base) vmInternalError("native arguments or result outside a native call");
  return base;
}
std::uint32_t* parameterWords(std::int32_t index, std::uint32_t count = 1) {
  // Called for its effect: the native frame has to be active before the arguments are checked.
  parameterBase();
  // Index 1 of a static native becomes word 0 and its index 0 becomes -1, which is refused; an
  // instance native's index is used as it is. The subtraction is done in 64 bits so that the
  // smallest int cannot overflow.
  std::int64_t first = currentNativeMethod() && currentNativeIsStatic() ? std::int64_t{index} - 1 : index;
  return checkedArgumentWords(first, count, "omHandleIF", index);
}

// Pushes the result words after popping the arguments, then ends the call.
void returnWords(const std::uint32_t* words, int count) {
  if (!currentNativeMethod()) return;
  // The results overwrite the argument slots, so a native must have read its parameters before it
  // returns a value.
  omHandleIF_popArguments();
  // The stack grows upwards and sp points at the topmost word in use, hence the increment before
  // the store.
  for (int i = 0; i < count; ++i) *++vmRegisters.sp = words[i];
  if (nativeCallActive()) finishNativeCall();
}

OmFieldId lookupField(OmHandle clazz, const char* name, const char* signature, bool wantStatic) {
  auto* c = held<ClassRecord>(clazz);
  if (!c || !name || !signature) return nullptr;
  FieldRecord* field = lookupFieldByKey(c, nameAndTypeKeyOf(name, signature));
  // A field of the other kind must be refused, because its slot would be taken for an address
  // instead of an index, or the reverse.
  if (!field || ((field->accessFlags & ACC_STATIC) != 0) != wantStatic) return nullptr;
  return field;
}

}  // namespace

std::uint32_t omHandleIF_getHandleMark() { return temporaryRootsCount(); }

// Handles are released in stack order: with a mark of 4 and three handles declared since, the
// count goes from 7 back to 4. Variables above the mark are no longer updated when objects move,
// so they must not be used afterwards.
void omHandleIF_releaseHandles(std::uint32_t mark) { setTemporaryRootsCount(mark); }

// The variable is cleared before it is registered, so the collector cannot meet an uninitialised
// value in it.
void omHandleIF_declareHandle(OmHandle handle) {
  *handle = nullptr;
  pushTemporaryRootVariable(handle);
}

void omHandleIF_releaseHandlesAndReturnObject(OmHandle handle, std::uint32_t mark) {
  // From the release on, the object is known just by this raw address. Nothing that can move
  // objects may be put between here and the push of the result.
  void* object = *handle;
  omHandleIF_releaseHandles(mark);
  std::uint32_t word = object ? toVmWord(object) : 0;
  returnWords(&word, 1);
}

std::int32_t omHandleIF_getVersion() { return kHandleInterfaceVersion; }

// The two results differ on purpose: for a class that is not ready yet the record is returned
// while the out handle gets null. A null name gives null in both.
ClassRecord* omHandleIF_findClass(const char* className, OmHandle out) {
  ClassRecord* clazz = className ? getRawClass(className) : nullptr;
  *out = clazz && (clazz->isArray() || clazz->status >= CLASS_READY) ? clazz : nullptr;
  return clazz;
}

void omHandleIF_getSuperClass(OmHandle clazz, OmHandle out) { *out = held<ClassRecord>(clazz)->superclass.get(); }

std::int32_t omHandleIF_isAssignableFrom(OmHandle from, OmHandle to) {
  return isAssignableClass(held<ClassRecord>(from), held<ClassRecord>(to)) ? 1 : 0;
}

std::int32_t omHandleIF_throwNew(const char* className, const char* message) {
  if (!currentNativeMethod() || !currentThread() || !className) return -1;
  ClassRecord* found = nullptr;
  // The lookup just proves that the class can be had, since the exception is recorded by name. An
  // error it throws is caught here and becomes -1, so it does not unwind through the native.
  if (catchVmThrow([&] { found = getClass(className); }) || !found) return -1;
  if (!nativeCallActive()) enterNativeFrame();
  // Control comes back to the native, which still has to release its handles and return by itself.
  setPendingNativeException(className, message);
  return 0;
}

void omHandleIF_fatalError(const char* message) { vmFatalError(message); }

void omHandleIF_getObjectClass(OmHandle object, OmHandle out) {
  auto* o = held<JavaObject>(object);
  *out = o ? o->clazz.get() : nullptr;
}

std::int32_t omHandleIF_isInstanceOf(OmHandle object, OmHandle clazz) {
  ClassRecord* target = held<ClassRecord>(clazz);
  ClassRecord* actual = held<JavaObject>(object)->clazz.get();
  // These two tests come before the array test, so an array is still an instance of its own class
  // and of Object.
  if (actual == target || target == fromVmWord<ClassRecord>(wellKnownClasses()->object)) return 1;
  // Element types are not compared: a String[] tested against the class of Object[] gives 0.
  if (actual->isArray() || target->isArray()) return 0;
  for (ClassRecord* c = actual->superclass.get(); c; c = c->superclass.get()) {
    if (c == target) return 1;
  }
  return 0;
}

OmFieldId omHandleIF_getFieldId(OmHandle clazz, const char* name, const char* signature) {
  return lookupField(clazz, name, signature, false);
}

OmFieldId omHandleIF_getStaticFieldId(OmHandle clazz, const char* name, const char* signature) {
  return lookupField(clazz, name, signature, true);
}

// Array elements are copied bytewise because the data is an array of 32-bit words and an
// eight-byte element need not be aligned for its type. An eight-byte parameter uses up two
// indexes: a static native taking (int, long, int) reads them at 1, 2 and 4.
#define QUOR_HANDLE_IF_TYPED(T, CT)                                                            \
  CT omHandleIF_get##T##Field(OmHandle object, OmFieldId field) {                             \
    return loadValue<CT>(fieldWords(object, field));                                          \
  }                                                                                           \
  void omHandleIF_set##T##Field(OmHandle object, OmFieldId field, CT value) {                 \
    storeValue<CT>(fieldWords(object, field), value);                                         \
  }                                                                                           \
  CT omHandleIF_getStatic##T##Field(OmHandle, OmFieldId field) { return loadValue<CT>(staticWords(field)); } \
  void omHandleIF_setStatic##T##Field(OmHandle, OmFieldId field, CT value) {                  \
    storeValue<CT>(staticWords(field), value);                                                \
  }                                                                                           \
  CT omHandleIF_get##T##ArrayElement(OmHandle array, std::int32_t index) {                    \
    CT value;                                                                                 \
    std::memcpy(&value, elementAddress<CT>(array, index), sizeof value);                      \
    return value;                                                                             \
  }                                                                                           \
  void omHandleIF_set##T##ArrayElement(OmHandle array, std::int32_t index, CT value) {        \
    std::memcpy(elementAddress<CT>(array, index), &value, sizeof value);                      \
  }                                                                                           \
  CT omHandleIF_getParamAs##T(std::int32_t index) {                                           \
    return loadValue<CT>(parameterWords(index, sizeof(CT) == 8 ? 2 : 1));                     \
  }
// Boolean is a plain byte here: a value other than 0 or 1 passes through unchanged.
QUOR_HANDLE_IF_TYPED(Boolean, std::uint8_t)
QUOR_HANDLE_IF_TYPED(Byte, std::int8_t)
QUOR_HANDLE_IF_TYPED(Char, std::uint16_t)
QUOR_HANDLE_IF_TYPED(Short, std::int16_t)
QUOR_HANDLE_IF_TYPED(Int, std::int32_t)
QUOR_HANDLE_IF_TYPED(Long, std::int64_t)
QUOR_HANDLE_IF_TYPED(Float, float)
QUOR_HANDLE_IF_TYPED(Double, double)
#undef QUOR_HANDLE_IF_TYPED

void omHandleIF_getObjectField(OmHandle object, OmFieldId field, OmHandle out) {
  *out = fromVmWord<void>(*fieldWords(object, field));
}
// Null is stored as the word 0 without going through the address conversion; the other object
// setters do the same.
void omHandleIF_setObjectField(OmHandle object, OmFieldId field, OmHandle value) {
  *fieldWords(object, field) = *value ? toVmWord(*value) : 0;
}
void omHandleIF_getStaticObjectField(OmHandle, OmFieldId field, OmHandle out) {
  *out = fromVmWord<void>(*staticWords(field));
}
void omHandleIF_setStaticObjectField(OmHandle, OmFieldId field, OmHandle value) {
  *staticWords(field) = *value ? toVmWord(*value) : 0;
}
void omHandleIF_getObjectArrayElement(OmHandle array, std::int32_t index, OmHandle out) {
  *out = fromVmWord<void>(held<JavaArray>(array)->data[index]);
}
// Object arrays hold one VM word for each element. The caller must have checked the index and that
// the value suits the array's element type.
void omHandleIF_setObjectArrayElement(OmHandle array, std::int32_t index, OmHandle value) {
  held<JavaArray>(array)->data[index] = *value ? toVmWord(*value) : 0;
}
void omHandleIF_getParamAsObject(std::int32_t index, OmHandle out) { *out = fromVmWord<void>(*parameterWords(index)); }

std::int32_t omHandleIF_getStringLength(OmHandle string) {
  auto* s = held<JavaString>(string);
  return s ? s->count : -1;
}

void omHandleIF_getStringRegion(OmHandle string, std::int32_t start, std::int32_t n, std::uint16_t* destination) {
  auto* s = held<JavaString>(string);
  // The sum is made in 64 bits, so a large start cannot wrap past the check. With a count of 5,
  // start 3 and n 2 are accepted, n 3 is not. The caller gets no sign of a refusal and its buffer
  // stays as it was.
  if (!s || start < 0 || n < 1 || static_cast<std::int64_t>(start) + n > s->count) return;
  // A String's characters begin at its offset within the value array, so start counts from there;
  // the factor 2 turns UTF-16 units into bytes.
  std::memcpy(destination, s->value->chars() + s->offset + start, static_cast<std::size_t>(n) * 2);
}

void omHandleIF_newString(const std::uint16_t* chars, std::int32_t n, OmHandle out) {
  *out = n < 0 ? nullptr : newStringFromChars(chars, static_cast<std::uint32_t>(n));
}

void omHandleIF_newStringUtf(const char* utf8, OmHandle out) {
  *out = utf8 ? newStringFromUtf8(utf8, static_cast<std::uint32_t>(std::strlen(utf8))) : nullptr;
}

std::int32_t omHandleIF_getArrayLength(OmHandle array) {
  auto* a = held<JavaArray>(array);
  return a ? static_cast<std::int32_t>(a->length) : -1;
}

namespace {

// The element data range [byteOffset, byteOffset + byteCount) when it lies in the array.
std::uint8_t* rawRegion(OmHandle array, std::int32_t byteOffset, std::int32_t byteCount) {
  auto* a = held<JavaArray>(array);
  if (!a || byteOffset < 0 || byteCount < 0) return nullptr;
  // The limit is in bytes, not elements: an int array of length 3 has 12, so offset 8 with 4 bytes
  // fits and with 8 bytes does not.
  std::int64_t bytes = static_cast<std::int64_t>(a->length) * asArrayClass(a->clazz.get())->itemSize;
  if (static_cast<std::int64_t>(byteOffset) + byteCount > bytes) return nullptr;
  return reinterpret_cast<std::uint8_t*>(a->data) + byteOffset;
}

}  // namespace

void omHandleIF_getRawArrayRegion(OmHandle array, std::int32_t byteOffset, std::int32_t byteCount, void* destination) {
  // An empty region copies nothing: the other side may then be null (an empty
  // user parameter has no bytes), and memcpy must not be handed a null pointer.
  if (byteCount == 0) return;
  // The address points into the object itself and must be used at once, with no VM call before the
  // copy.
  if (std::uint8_t* from = rawRegion(array, byteOffset, byteCount)) {
    std::memcpy(destination, from, static_cast<std::size_t>(byteCount));
  }
}

void omHandleIF_setRawArrayRegion(OmHandle array, std::int32_t byteOffset, std::int32_t byteCount, const void* source) {
  // This comes before the array is looked at, so an empty write is accepted for a null array too.
  if (byteCount == 0) return;
  if (std::uint8_t* to = rawRegion(array, byteOffset, byteCount)) {
    std::memcpy(to, source, static_cast<std::size_t>(byteCount));
  }
}

void omHandleIF_getThis(OmHandle out) { *out = fromVmWord<void>(*parameterWords(0)); }

void omHandleIF_getClassPointer(OmHandle out) {
  MethodRecord* method = currentNativeMethod();
  *out = method ? method->clazz.get() : nullptr;
}

VmThread* omHandleIF_popArguments() {
  if (!currentNativeMethod()) return currentThread();  // a cleanup callback has no stack of its own
  // Taken before the operand stack changes, because this call may first have to enter the native
  // frame again.
  std::uint32_t* base = parameterBase();
  nativeTakesOperandStack();
  // The new top is the word just below the first argument. For an instance native the base is the
  // receiver's word, so one is subtracted; for a static native the base already lies one below
  // argument 1.
  vmRegisters.sp = currentNativeIsStatic() ? base : base - 1;
  return currentThread();
}

// Pushes nothing, but still removes the arguments and ends the call.
void omHandleIF_returnVoid() { returnWords(nullptr, 0); }

void omHandleIF_returnInt(std::int32_t value) {
  auto word = static_cast<std::uint32_t>(value);
  returnWords(&word, 1);
}

// The low word is pushed first and so lies at the lower address, the order loadValue expects.
void omHandleIF_returnLong(std::uint32_t low, std::uint32_t high) {
  const std::uint32_t words[2] = {low, high};
  returnWords(words, 2);
}

// Takes the bit pattern, not a number: 1.0 is passed as 0x3F800000.
void omHandleIF_returnFloat(std::uint32_t bits) { returnWords(&bits, 1); }

void omHandleIF_returnDouble(std::uint32_t low, std::uint32_t high) { omHandleIF_returnLong(low, high); }

}  // namespace quor
