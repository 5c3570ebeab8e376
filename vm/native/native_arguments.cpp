// The native argument interface (see native_arguments.h).
#include "vm/native/native_arguments.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/pinning.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_utf.h"

namespace quor {

namespace {

// State shared by the omNativeIF calls: argumentCount bounds the parameter indexes, and the
// entries say what still has to be unpinned or freed.
VM_BSS NativePinTable pins;

// Indexes start at 1 and count words, so after a long at index 1 the next parameter is at index 3.
// The sign test comes first because the cast would turn a negative index into a huge unsigned one.
// With argumentCount 0, as after a reset, no index is accepted. The result points at the argument
// word itself, so reading through it again after a collection gives the current reference.
std::uint32_t* checkedParam(std::int32_t index) {
  if (index < 1 || static_cast<std::uint32_t>(index) > pins.argumentCount) {
    vmFatalErrorf("omNativeIF: Illegal index %d\n", index);
  }
  return nativeParameterBase() + index;
}

// Reads the argument word anew on each call; callers repeat the call after anything that may
// collect instead of keeping the old pointer. A Java null comes back as nullptr.
JavaArray* arrayParam(std::int32_t index) { return fromVmWord<JavaArray>(*checkedParam(index)); }

// The next entry: an unused one while fewer than 12 were handed out, else one released
// early; the run ends when all are taken.
std::uint32_t takeEntry(NativePinKind kind, void* pointer) {
  // kNativePinEntries is one past the last valid entry and stands for "none found" until the test
  // below.
  std::uint32_t at = kNativePinEntries;
  if (pins.used < kNativePinEntries) {
    at = pins.used++;
  } else {
    // Entries released early are looked for only once used has reached 12, so used never goes
    // beyond the table and entries below it may be PIN_FREE.
    for (std::uint32_t i = 0; i < kNativePinEntries; ++i) {
      if (pins.kinds[i] == PIN_FREE) {
        at = i;
        break;
      }
    }
  }
  if (at == kNativePinEntries) {
    vmFatalErrorf(kind == PIN_ARRAY ? "omNativeIF: number of byte[] ARG must be under %d.\n"
                                    : "omNativeIF: number of String ARG must be under %d.\n",
                  static_cast<int>(kNativePinEntries));
  }
  pins.kinds[at] = kind;
  pins.pointers[at] = pointer;
  return at;
}

// The entry of a pointer of the given kind, or -1.
int findEntry(NativePinKind kind, const void* pointer) {
  // Freed entries do not match, as their kind is PIN_FREE. An array pinned twice has two entries,
  // and the first one is returned, so each release gives back one pin.
  for (std::uint32_t i = 0; i < pins.used && i < kNativePinEntries; ++i) {
    if (pins.kinds[i] == kind && pins.pointers[i] == pointer) return static_cast<int>(i);
  }
  return -1;
}

// Undoes one entry according to its kind. An entry already freed matches neither branch, so the
// sweep at the end of the call can pass over what the native released itself.
void releaseEntry(std::uint32_t i) {
  if (pins.kinds[i] == PIN_ARRAY) objectUnlock(pins.pointers[i]);
  else if (pins.kinds[i] == PIN_BUFFER) freeHeapBuffer(pins.pointers[i]);
  pins.kinds[i] = PIN_FREE;
  pins.pointers[i] = nullptr;
}

// A heap-buffer copy of the array's elements (kind 2). T is the element type of the copy.
template <typename T, typename Fill>
T* copyElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed, Fill fill) {
  // Both flags are set before the early returns: a null or empty array gives nullptr with failed
  // 0, while a failed allocation gives nullptr with failed 1.
  if (isCopy) *isCopy = 0;
  if (failed) *failed = 0;
  JavaArray* array = arrayParam(index);
  if (!array || array->length < 1) return nullptr;
  // The size is worked out in 64 bits: 536870912 longs need 4294967296 bytes, which would wrap to
  // 0 in 32 bits.
  auto* buffer = static_cast<T*>(allocHeapBuffer(static_cast<std::int64_t>(array->length) * sizeof(T)));
  if (!buffer) {
    if (failed) *failed = 1;
    return nullptr;
  }
  // allocHeapBuffer may collect: the array is read again afterwards.
  array = arrayParam(index);
  // The buffer is recorded before it is filled, so from here on the release at the end of the call
  // frees it if the native does not.
  takeEntry(PIN_BUFFER, buffer);
  fill(array, buffer);
  if (isCopy) *isCopy = 1;
  return buffer;
}

// For element types whose Java layout equals the C++ one, where a plain memcpy of length *
// sizeof(T) bytes does: an int[3] copies 12 bytes.
template <typename T>
T* copyRaw(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed) {
  return copyElements<T>(index, isCopy, failed, [](JavaArray* array, T* buffer) {
    std::memcpy(buffer, array->data, static_cast<std::size_t>(array->length) * sizeof(T));
  });
}

// Releasing a copy: the buffer must be one of ours; unless mode is 2 it goes back
// into the whole array first.
template <typename T, typename Store>
std::int32_t releaseCopy(std::int32_t index, T* buffer, std::int32_t mode, Store store) {
  int at = findEntry(PIN_BUFFER, buffer);
  // A pointer the table does not hold, null included, is neither stored nor freed. This also
  // covers a second release of the same buffer, as long as the address has not been handed out
  // again.
  if (at < 0) return 0;
  // The entry is cleared here without releaseEntry, which would free the buffer while store still
  // has to read it. Clearing it also keeps the final sweep from freeing it a second time.
  pins.kinds[at] = PIN_FREE;
  pins.pointers[at] = nullptr;
  JavaArray* array = arrayParam(index);
  // Modes other than 2, 1 included, both write back and free. The store covers the array's full
  // length, so the buffer must be the one made from the same parameter.
  if (mode != kReleaseAbort && array) store(array, buffer);
  return freeHeapBuffer(buffer);
}

template <typename T>
std::int32_t releaseRaw(std::int32_t index, T* buffer, std::int32_t mode) {
  return releaseCopy(index, buffer, mode, [](JavaArray* array, T* from) {
    std::memcpy(array->data, from, static_cast<std::size_t>(array->length) * sizeof(T));
  });
}

// The array parameter and whether start and count lie inside it.
JavaArray* regionArray(std::int32_t index, std::int32_t start, std::int32_t count) {
  JavaArray* array = arrayParam(index);
  // The sum is taken in 64 bits: start 2147483647 with count 1 gives 2147483648 and fails the test
  // instead of wrapping negative. A count of 0 at start == length passes and copies nothing.
  if (!array || start < 0 || count < 0 || static_cast<std::int64_t>(start) + count > array->length) return nullptr;
  return array;
}

template <typename T>
void getRegion(std::int32_t index, std::int32_t start, std::int32_t count, T* to) {
  if (JavaArray* array = regionArray(index, start, count)) {
    // The cast comes before the addition so that start counts elements, not bytes: start 2 in an
    // int array skips 8 bytes.
    std::memcpy(to, reinterpret_cast<const T*>(array->data) + start, static_cast<std::size_t>(count) * sizeof(T));
  }
}

template <typename T>
void setRegion(std::int32_t index, std::int32_t start, std::int32_t count, const T* from) {
  if (JavaArray* array = regionArray(index, start, count)) {
    std::memcpy(reinterpret_cast<T*>(array->data) + start, from, static_cast<std::size_t>(count) * sizeof(T));
  }
}

// The running native's first argument word, below which the results go.
std::uint32_t* firstArgumentWord() {
  // An instance native has its receiver at word 0, and the result replaces it. A static native's
  // arguments begin at word 1, so its result goes there.
  return nativeParameterBase() + (currentNativeIsStatic() ? 1 : 0);
}

void dropArguments() {
  // This test has to precede firstArgumentWord, which relies on a running native for its parameter
  // base and static flag.
  if (!currentNativeMethod()) vmInternalError("native arguments or result outside a native call");
  nativeTakesOperandStack();
  // sp points at the last word pushed, so it stops one below the place of the result and the next
  // push lands on that place: word 0 for an instance native, word 1 for a static one.
  vmRegisters.sp = firstArgumentWord() - 1;
}

}  // namespace

// Forgets the entries without releasing them, so anything still held must have gone through
// omNativeIF_releasePinTable first. Old kinds may stay behind, since takeEntry overwrites each
// entry as it hands it out. Until the argument count is set, any parameter access ends the run.
void omNativeIF_resetPinTable() {
  pins.used = 0;
  pins.argumentCount = 0;
}

void omNativeIF_setArgumentCount(std::uint32_t count) { pins.argumentCount = count; }

void omNativeIF_releasePinTable() {
  for (std::uint32_t i = 0; i < pins.used && i < kNativePinEntries; ++i) releaseEntry(i);
  // With used back at 0, a repeated release finds nothing to do.
  pins.used = 0;
}

NativePinTable& omNativeIF_pinTable() { return pins; }

NativeFunction omNativeIF_lookupNative(const char*, const char*) { return nullptr; }

std::int32_t omNativeIF_getParamAsInt(std::int32_t index) { return static_cast<std::int32_t>(*checkedParam(index)); }
// The word's bits are taken as they are, without a numeric conversion: 0x3F800000 is 1.0f.
float omNativeIF_getParamAsFloat(std::int32_t index) { return std::bit_cast<float>(*checkedParam(index)); }
double omNativeIF_getParamAsDouble(std::int32_t index) {
  const std::uint32_t* words = checkedParam(index);
  // The low word comes first: the words 0x00000000 and 0x3FF00000 make 0x3FF0000000000000, which
  // is 1.0.
  return std::bit_cast<double>((static_cast<std::uint64_t>(words[1]) << 32) | words[0]);
}
// Gives the live argument slot, not a copy, so a write through it changes the argument. For a
// long, it is the address of the low word, in the order omNativeIF_returnLong reads.
std::uint32_t* omNativeIF_getParamAddress(std::int32_t index) { return checkedParam(index); }
std::int32_t omNativeIF_getArrayLength(std::int32_t index) {
  JavaArray* array = arrayParam(index);
  // -1 keeps null apart from an empty array, whose length is 0.
  return array ? static_cast<std::int32_t>(array->length) : -1;
}

std::int8_t* omNativeIF_getByteArrayParam(std::int32_t index, std::int32_t* length) {
  JavaArray* array = arrayParam(index);
  // A null array is caught before objectLock sees it, and a nonzero result means the array was not
  // pinned; either way no entry is taken.
  if (!array || objectLock(array) != 0) {
    if (length) *length = 0;
    return nullptr;
  }
  takeEntry(PIN_ARRAY, array);
  if (length) *length = static_cast<std::int32_t>(array->length);
  // The pointer leads into the Java array itself, so writes are seen by Java at once. It stays
  // good only while the pin lasts, that is until the byte array is released or the call ends.
  return reinterpret_cast<std::int8_t*>(array->data);
}

char* omNativeIF_getStringParamAsUtf8(std::int32_t index) {
  auto* string = fromVmWord<JavaString>(*checkedParam(index));
  if (!string) return nullptr;
  // Three bytes per unit always suffice (a surrogate pair takes four for two units).
  auto bytes = static_cast<std::int64_t>(string->count) * 3 + 1;
  // The extra byte is for the terminator: 10 units ask for 31 bytes. Failure is fatal here, as
  // there is no failed flag to report it through.
  auto* buffer = static_cast<char*>(allocHeapBuffer(bytes));
  if (!buffer) vmFatalError("omNativeIF: Out of Memory");
  string = fromVmWord<JavaString>(*checkedParam(index));  // the buffer's allocation may have collected
  std::int32_t written = 0, errors = 0;
  // Taken after the second read of the parameter, as a pointer from before the allocation could be
  // stale. The offset is needed because a string's text may begin part way into its char array.
  const std::uint16_t* chars = string->value->chars() + string->offset;
  // The limit passed is bytes - 1, which leaves room for the NUL even when the text fills the
  // rest.
  vmUtf16ToUtf8(chars, 0, string->count, reinterpret_cast<std::uint8_t*>(buffer), 0, static_cast<std::int32_t>(bytes - 1),
                &written, &errors, 0);
  // A negative count is turned into 0, giving an empty string instead of a write in front of the
  // buffer.
  buffer[written < 0 ? 0 : written] = '\0';
  takeEntry(PIN_BUFFER, buffer);
  return buffer;
}

// Pins instead of copying, so isCopy stays 0 and native writes need no copying back. The release
// likewise takes the parameter index and no buffer.
std::int8_t* omNativeIF_getByteArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed) {
  if (isCopy) *isCopy = 0;
  if (failed) *failed = 0;
  std::int32_t length = 0;
  return omNativeIF_getByteArrayParam(index, &length);
}

std::int32_t* omNativeIF_getBooleanArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed) {
  // Java keeps one byte per boolean while the native sees 32-bit ints, so copyRaw does not fit: a
  // boolean[3] becomes a 12-byte buffer.
  return copyElements<std::int32_t>(index, isCopy, failed, [](JavaArray* array, std::int32_t* buffer) {
    const auto* bytes = reinterpret_cast<const std::int8_t*>(array->data);
    for (std::uint32_t i = 0; i < array->length; ++i) buffer[i] = bytes[i];
  });
}
std::uint16_t* omNativeIF_getCharArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed) {
  return copyRaw<std::uint16_t>(index, isCopy, failed);
}
std::int32_t* omNativeIF_getIntArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed) {
  return copyRaw<std::int32_t>(index, isCopy, failed);
}
std::int64_t* omNativeIF_getLongArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed) {
  return copyRaw<std::int64_t>(index, isCopy, failed);
}
double* omNativeIF_getDoubleArrayElements(std::int32_t index, std::int32_t* isCopy, std::int32_t* failed) {
  return copyRaw<double>(index, isCopy, failed);
}

std::int32_t omNativeIF_releaseByteArrayElements(std::int32_t index) {
  JavaArray* array = arrayParam(index);
  // Matching by address works because a pinned array does not move, so the parameter still equals
  // the recorded pointer.
  int at = array ? findEntry(PIN_ARRAY, array) : -1;
  if (at < 0) return 0;
  releaseEntry(static_cast<std::uint32_t>(at));
  return 1;
}

std::int32_t omNativeIF_releaseBooleanArrayElements(std::int32_t index, std::int32_t* buffer, std::int32_t mode) {
  return releaseCopy(index, buffer, mode, [](JavaArray* array, const std::int32_t* from) {
    auto* bytes = reinterpret_cast<std::int8_t*>(array->data);
    // Compares with 0 instead of narrowing: 256 is stored as 1, where a cast to a byte would make
    // it 0.
    for (std::uint32_t i = 0; i < array->length; ++i) bytes[i] = from[i] != 0 ? 1 : 0;
  });
}
std::int32_t omNativeIF_releaseCharArrayElements(std::int32_t index, std::uint16_t* buffer, std::int32_t mode) {
  return releaseRaw(index, buffer, mode);
}
std::int32_t omNativeIF_releaseIntArrayElements(std::int32_t index, std::int32_t* buffer, std::int32_t mode) {
  return releaseRaw(index, buffer, mode);
}
std::int32_t omNativeIF_releaseLongArrayElements(std::int32_t index, std::int64_t* buffer, std::int32_t mode) {
  return releaseRaw(index, buffer, mode);
}
std::int32_t omNativeIF_releaseDoubleArrayElements(std::int32_t index, double* buffer, std::int32_t mode) {
  return releaseRaw(index, buffer, mode);
}

// In the region calls a refused range leaves the destination untouched and reports nothing, so a
// caller that needs to know must check the length itself.
void omNativeIF_getByteArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int8_t* to) {
  getRegion(index, start, count, to);
}
void omNativeIF_getCharArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::uint16_t* to) {
  getRegion(index, start, count, to);
}
void omNativeIF_getIntArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int32_t* to) {
  getRegion(index, start, count, to);
}
void omNativeIF_getLongArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int64_t* to) {
  getRegion(index, start, count, to);
}
void omNativeIF_getDoubleArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, double* to) {
  getRegion(index, start, count, to);
}
void omNativeIF_getBooleanArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, std::int32_t* to) {
  if (JavaArray* array = regionArray(index, start, count)) {
    // start advances by single bytes here, while to advances by 32-bit ints.
    const auto* bytes = reinterpret_cast<const std::int8_t*>(array->data) + start;
    for (std::int32_t i = 0; i < count; ++i) to[i] = bytes[i];
  }
}
void omNativeIF_setByteArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const std::int8_t* from) {
  setRegion(index, start, count, from);
}
void omNativeIF_setCharArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count,
                                   const std::uint16_t* from) {
  setRegion(index, start, count, from);
}
void omNativeIF_setIntArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const std::int32_t* from) {
  setRegion(index, start, count, from);
}
void omNativeIF_setLongArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const std::int64_t* from) {
  setRegion(index, start, count, from);
}
void omNativeIF_setDoubleArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count, const double* from) {
  setRegion(index, start, count, from);
}
void omNativeIF_setBooleanArrayRegion(std::int32_t index, std::int32_t start, std::int32_t count,
                                      const std::int32_t* from) {
  if (JavaArray* array = regionArray(index, start, count)) {
    auto* bytes = reinterpret_cast<std::int8_t*>(array->data) + start;
    // Nonzero ints are stored as 1, as when a boolean copy is released.
    for (std::int32_t i = 0; i < count; ++i) bytes[i] = from[i] != 0 ? 1 : 0;
  }
}

std::int32_t omNativeIF_throwNew(const char* className, const char* message) {
  if (!currentNativeMethod() || !currentThread()) return 0;
  ClassRecord* found = nullptr;
  // The class is looked up inside a catch so that a failed lookup becomes result 0 and does not
  // unwind through the native.
  if (catchVmThrow([&] { found = getClass(className); }) || !found) return 0;
  // Only records the exception; control returns to the native, which goes on running until it
  // returns by itself.
  setPendingNativeException(className, message);
  return 1;
}

void omNativeIF_returnVoid() { dropArguments(); }
void omNativeIF_returnInt(std::int32_t value) {
  dropArguments();
  *++vmRegisters.sp = static_cast<std::uint32_t>(value);
}
// Pushes the float's bit pattern, so 1.0f leaves 0x3F800000 on the stack.
void omNativeIF_returnFloat(float value) { omNativeIF_returnInt(std::bit_cast<std::int32_t>(value)); }
void omNativeIF_returnLong(const std::uint32_t* words) {
  std::uint32_t low = words[0], high = words[1];  // words may be a parameter slot below the result
  dropArguments();
  *++vmRegisters.sp = low;
  *++vmRegisters.sp = high;
}
// The low word is pushed first and the high word ends on top, matching what
// omNativeIF_getParamAsDouble reads: 1.0 is low 0 and high 0x3FF00000.
void omNativeIF_returnDouble(std::uint32_t low, std::uint32_t high) {
  dropArguments();
  *++vmRegisters.sp = low;
  *++vmRegisters.sp = high;
}
void omNativeIF_returnStringFromUtf8(const char* text) {
  // The string is made before the arguments are dropped, so the stack is still as the native had
  // it during the allocation. A null text returns Java null.
  JavaString* string = text ? newStringFromUtf8(text, static_cast<std::uint32_t>(std::strlen(text))) : nullptr;
  dropArguments();
  *++vmRegisters.sp = string ? toVmWord(string) : 0;
}

}  // namespace quor
