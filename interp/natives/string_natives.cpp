// String, StringBuffer and Long.toString natives, and the resource probe of JarAnalyzer.
//
// Strings never write into their arrays, so they may share one (substring, trim,
// StringBuffer.toString). A StringBuffer whose array a String took over has `shared`
// set and copies it before changing any character below `count`; appends write only
// at or above `count`.
//
// Every native that allocates keeps its objects in rooted locals (the collector may
// move them) and reads their fields again afterwards. Exceptions are thrown from
// inside the native; nothing is pushed then.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "vm/classfile/class_file_stream.h"
#include "vm/execution/class_lookup.h"
#include "vm/classfile/class_path.h"
#include "vm/execution/exceptions.h"
#include "vm/rom/modified_utf8.h"
#include "vm/rom/name_table.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"

using namespace quor;

namespace {

// Heap layout of a StringBuffer. The natives cast a VM word straight to this struct, so the order
// and width of the fields must agree with the Java object's.
struct JavaStringBuffer {
  VmPtr<ClassRecord> clazz;
  std::uint32_t monitor;
  // A String may hold this same array, in which case shared is set.
  VmPtr<JavaArray> value;  // char[]; its length is the capacity
  // Runs from 0 to the capacity. Array elements at or above it may still hold characters of
  // earlier, longer text.
  std::int32_t count;
  // Set by toString and String.newString when they hand the array over, cleared once the buffer
  // has moved to an array of its own.
  std::int32_t shared;  // boolean
};

constexpr const char* kStringIndexException = "java/lang/StringIndexOutOfBoundsException";
constexpr const char* kIndexException = "java/lang/IndexOutOfBoundsException";
constexpr const char* kNullPointerException = "java/lang/NullPointerException";

// Ends the calling native with the index in the message. The text needs at most 27 characters, 11
// for the number and a terminator, 39 in all, so 48 bytes hold it.
[[noreturn]] void throwStringIndexOutOfRange(std::int32_t index) {
  char message[48];
  std::snprintf(message, sizeof message, "String index out of range: %d", index);
  throwWithMessage(kStringIndexException, message);
}

ClassRecord* charArrayClass() { return fromVmWord<ClassRecord>(wellKnownClasses()->primitiveArrays[T_CHAR]); }
ClassRecord* stringClass() { return fromVmWord<ClassRecord>(wellKnownClasses()->string); }

// A plain cast with no test for null or for the class. A native that takes an argument which may
// be null tests it before touching a field.
JavaString* stringParameter(std::uint32_t index) { return fromVmWord<JavaString>(nativeParameter(index)); }
JavaStringBuffer* bufferParameter(std::uint32_t index) {
  return fromVmWord<JavaStringBuffer>(nativeParameter(index));
}
JavaArray* arrayParameter(std::uint32_t index) { return fromVmWord<JavaArray>(nativeParameter(index)); }

// Adds the offset because a trimmed String starts inside its array. The pointer leads into the
// heap, so fetch it again after anything that may allocate.
std::uint16_t* textOf(JavaString* s) { return s->value->chars() + s->offset; }
std::int32_t capacityOf(JavaStringBuffer* b) { return static_cast<std::int32_t>(b->value->length); }

// The text that append and insert use in place of a null String. Callers root the result before
// they make room in the buffer.
JavaString* nullString() { return internString("null", 4, true); }

// Case mapping of ISO-8859-1 letters. 0xDF (sharp s) and 0xFF (y diaeresis) are lower
// case without an upper-case letter in the set, so they map to themselves.
bool isLowerCaseLatin1(std::uint16_t c) {
  // 0xF7, the division sign, sits between the two accented ranges and is left out, as it is no
  // letter.
  return (c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE);
}
bool isUpperCaseLatin1(std::uint16_t c) {
  // Leaves out 0xD7, the multiplication sign, for the same reason.
  return (c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE);
}
// The two cases lie 0x20 apart: 0xE9 becomes 0xC9. Characters outside the lower-case set come back
// unchanged, so the mapping can be applied to whole text.
std::uint16_t toUpperCaseLatin1(std::uint16_t c) { return isLowerCaseLatin1(c) ? c - 0x20 : c; }
std::uint16_t toLowerCaseLatin1(std::uint16_t c) { return isUpperCaseLatin1(c) ? c + 0x20 : c; }

// Works in unsigned arithmetic, where overflow wraps modulo 2^32 as Java's int does; signed
// overflow would be undefined in C++. For "ab" it gives 31 * 97 + 98 = 3105.
std::int32_t hashStringChars(const std::uint16_t* chars, std::int32_t count) {
  std::uint32_t h = 0;
  for (std::int32_t i = 0; i < count; ++i) h = 31 * h + chars[i];
  return static_cast<std::int32_t>(h);
}

// A new String of count characters on a new array; fill writes them. self stays rooted.
template <typename Fill>
JavaString* newStringWith(JavaString*& self, std::int32_t count, Fill fill) {
  // self comes by reference, so the variable rooted here is the caller's own, and a fill that
  // captured it reads the address as it stands after a collection.
  TemporaryRootsScope scope;
  pushTemporaryRoot(&self);
  JavaArray* chars = allocArray(charArrayClass(), count);
  pushTemporaryRoot(&chars);
  auto* string = reinterpret_cast<JavaString*>(allocInstance(stringClass()));
  // Runs after both allocations, so neither the array nor the source text can move while
  // characters are copied. fill itself must not allocate, since string is not rooted.
  fill(chars->chars());
  string->value.set(chars);
  string->offset = 0;
  string->count = count;
  return string;
}

// A new String holding a copy of chars, which must not lie in the heap.
JavaString* newStringOf(const std::uint16_t* chars, std::int32_t count) {
  // chars is not rooted, so a source inside the heap could move during the two allocations and
  // leave the pointer stale. Long.toString passes a buffer on the native stack.
  TemporaryRootsScope scope;
  JavaArray* array = allocArray(charArrayClass(), count);
  pushTemporaryRoot(&array);
  auto* string = reinterpret_cast<JavaString*>(allocInstance(stringClass()));
  std::memcpy(array->chars(), chars, static_cast<std::size_t>(count) * 2);
  string->value.set(array);
  string->offset = 0;
  string->count = count;
  return string;
}

// The buffer's natives keep the receiver in a rooted local; these may allocate.
void expandCapacity(JavaStringBuffer*& self, std::int32_t minimum) {
  // Doubles and adds two, so a run of small appends copies the text seldom: capacity 16 grows to
  // 34, unless minimum is larger, say 40, which is then taken as it is. The sum is 64 bits wide
  // because doubling a large capacity can exceed an int.
  std::int64_t capacity = 2 * static_cast<std::int64_t>(capacityOf(self)) + 2;
  if (minimum > capacity) capacity = minimum;
  if (capacity > static_cast<std::int64_t>(kMaxArrayLength)) throwOutOfMemoryError();
  JavaArray* grown = allocArray(charArrayClass(), static_cast<std::int32_t>(capacity));
  // The old array is read through self after the allocation, because the collector may have moved
  // it. Characters above count carry no text and are not copied.
  std::memcpy(grown->chars(), self->value->chars(), static_cast<std::size_t>(self->count) * 2);
  self->value.set(grown);
  // No String has seen the new array, so callers that have just expanded need no copyWhenShared.
  self->shared = 0;
}

// Must run before a character below count changes, or Strings made from this buffer would change
// with it. The copy keeps the capacity. It may allocate, so pointers into the array have to be
// taken afterwards.
void copyWhenShared(JavaStringBuffer*& self) {
  if (!self->shared) return;
  JavaArray* copy = allocArray(charArrayClass(), capacityOf(self));
  std::memcpy(copy->chars(), self->value->chars(), static_cast<std::size_t>(self->count) * 2);
  self->value.set(copy);
  self->shared = 0;
}

// Room for n more characters at the end.
void reserveAppend(JavaStringBuffer*& self, std::int32_t n) {
  // With room left, a shared array stays shared: appended characters land at or above count,
  // beyond the end of the Strings that use it.
  if (static_cast<std::int64_t>(self->count) + n > capacityOf(self)) expandCapacity(self, self->count + n);
}

// Opens a gap of n characters at offset (already checked against count).
std::uint16_t* openGap(JavaStringBuffer*& self, std::int32_t offset, std::int32_t n) {
  // Either branch leaves the buffer with an array of its own, which the shift below needs since it
  // overwrites characters below the old count. Expanding already copies, so a second copy is
  // avoided.
  if (static_cast<std::int64_t>(self->count) + n > capacityOf(self)) {
    expandCapacity(self, self->count + n);
  } else {
    copyWhenShared(self);
  }
  std::uint16_t* chars = self->value->chars();
  // The ranges may overlap, hence memmove. With count 5, offset 2 and n 3, characters 2 to 4 move
  // to 5 to 7 and count becomes 8. At offset equal to count nothing moves.
  std::memmove(chars + offset + n, chars + offset, static_cast<std::size_t>(self->count - offset) * 2);
  self->count += n;
  // The gap still holds old characters; the caller fills it before anything else allocates.
  return chars + offset;
}

// Runs a buffer native with the receiver rooted; body returns nothing or pushes itself.
template <typename Body>
void withBuffer(Body body) {
  TemporaryRootsScope scope;
  JavaStringBuffer* self = bufferParameter(0);
  pushTemporaryRoot(&self);
  // Passed by reference, so body and the helpers it calls see the receiver's new address after a
  // collection. A plain copy of the pointer would go stale.
  body(self);
}

// Makes no check of its own: reserveAppend must have run for the same n. chars may point into the
// heap, as nothing here allocates.
void appendChars(JavaStringBuffer*& self, const std::uint16_t* chars, std::int32_t n) {
  std::memcpy(self->value->chars() + self->count, chars, static_cast<std::size_t>(n) * 2);
  self->count += n;
}

}  // namespace

// ---- java/lang/String ------------------------------------------------------------

extern "C" void Java_java_lang_String_charAt() {
  // Needs no rooting, as nothing is allocated between reading the receiver and pushing the result.
  JavaString* self = stringParameter(0);
  std::int32_t index = nativeIntParameter(1);
  if (index < 0 || index >= self->count) throwByClassName(kStringIndexException);
  pushIntResult(textOf(self)[index]);
}

namespace {

// A negative from counts as 0, and one past the end gives -1 because the loop does not start. ch
// is compared as a full int, so a value above 0xFFFF matches no character.
std::int32_t indexOfChar(JavaString* self, std::int32_t ch, std::int32_t from) {
  if (from < 0) from = 0;
  const std::uint16_t* chars = textOf(self);
  for (std::int32_t i = from; i < self->count; ++i) {
    if (chars[i] == ch) return i;
  }
  return -1;
}

}  // namespace

extern "C" void Java_java_lang_String_indexOf_I() {
  pushIntResult(indexOfChar(stringParameter(0), nativeIntParameter(1), 0));
}

extern "C" void Java_java_lang_String_indexOf_II() {
  pushIntResult(indexOfChar(stringParameter(0), nativeIntParameter(1), nativeIntParameter(2)));
}

extern "C" void Java_java_lang_String_lastIndexOfChar() {
  JavaString* self = stringParameter(0);
  std::int32_t ch = nativeIntParameter(1);
  std::int32_t from = nativeIntParameter(2);
  // A start past the end is pulled back to the last character. For an empty String that makes it
  // -1, and like a negative argument it skips the loop and yields -1.
  if (from >= self->count) from = self->count - 1;
  const std::uint16_t* chars = textOf(self);
  std::int32_t found = -1;
  for (std::int32_t i = from; i >= 0; --i) {
    if (chars[i] == ch) {
      found = i;
      break;
    }
  }
  pushIntResult(found);
}

extern "C" void Java_java_lang_String_equals() {
  JavaString* self = stringParameter(0);
  JavaString* other = stringParameter(1);
  bool equal = self == other;
  // other can be an object of another class, so its class is compared before count is read from
  // it. The order of these tests matters; a null other simply gives false.
  if (!equal && other && other->clazz.get() == stringClass() && other->count == self->count) {
    equal = std::memcmp(textOf(self), textOf(other), static_cast<std::size_t>(self->count) * 2) == 0;
  }
  pushIntResult(equal);
}

extern "C" void Java_java_lang_String_indexOfString() {
  JavaString* self = stringParameter(0);
  JavaString* str = stringParameter(1);
  std::int32_t from = nativeIntParameter(2);
  if (!str) throwByClassName(kNullPointerException);
  std::int32_t found = -1;
  // A start at or past the end finds nothing, not even an empty pattern. The one exception is an
  // empty pattern in an empty String from 0, which gives 0.
  if (from >= self->count) {
    if (self->count == 0 && from == 0 && str->count == 0) found = 0;
  } else {
    if (from < 0) from = 0;
    if (str->count == 0) {
      found = from;
    } else {
      const std::uint16_t* text = textOf(self);
      const std::uint16_t* pattern = textOf(str);
      // The last start at which the pattern still fits: 5 characters and a pattern of 2 give 3. A
      // pattern longer than the text makes it negative, and the loop is skipped.
      std::int32_t last = self->count - str->count;
      for (std::int32_t i = from; i <= last; ++i) {
        // Testing the first character here spares a memcmp at places that cannot match. The
        // pattern has at least one character in this branch, so count - 1 is not negative.
        if (text[i] == pattern[0] &&
            std::memcmp(text + i + 1, pattern + 1, static_cast<std::size_t>(str->count - 1) * 2) == 0) {
          found = i;
          break;
        }
      }
    }
  }
  pushIntResult(found);
}

extern "C" void Java_java_lang_String_hashCode() {
  JavaString* self = stringParameter(0);
  pushIntResult(hashStringChars(textOf(self), self->count));
}

extern "C" void Java_java_lang_String_startsWith() {
  JavaString* self = stringParameter(0);
  JavaString* prefix = stringParameter(1);
  std::int32_t toffset = nativeIntParameter(2);
  if (!prefix) throwByClassName(kNullPointerException);
  bool result = false;
  // A prefix longer than the text makes the difference negative, which no accepted toffset can
  // satisfy, so memcmp stays inside both texts. An empty prefix matches even at toffset equal to
  // count.
  if (toffset >= 0 && toffset <= self->count - prefix->count) {
    result = std::memcmp(textOf(self) + toffset, textOf(prefix), static_cast<std::size_t>(prefix->count) * 2) == 0;
  }
  pushIntResult(result);
}

extern "C" void Java_java_lang_String_compareTo() {
  JavaString* self = stringParameter(0);
  JavaString* other = stringParameter(1);
  if (!other) throwByClassName(kNullPointerException);
  std::int32_t n = self->count < other->count ? self->count : other->count;
  const std::uint16_t* a = textOf(self);
  const std::uint16_t* b = textOf(other);
  // Stands when one text begins with the other: "ab" against "abcd" gives -2. The first differing
  // pair replaces it, so "abc" against "abd" gives 99 - 100 = -1.
  std::int32_t result = self->count - other->count;
  for (std::int32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      result = static_cast<std::int32_t>(a[i]) - static_cast<std::int32_t>(b[i]);
      break;
    }
  }
  pushIntResult(result);
}

namespace {

// Returns self when every character is already in the target case set, else a copy
// with the characters from the first other one mapped.
void convertCase(bool (*inTargetSet)(std::uint16_t), std::uint16_t (*map)(std::uint16_t)) {
  JavaString* self = stringParameter(0);
  std::int32_t count = self->count;
  std::int32_t first = 0;
  while (first < count && inTargetSet(textOf(self)[first])) ++first;
  // Digits, spaces and other characters outside the target set also stop the scan, so "a1" in
  // lower case still gets a new String, though with equal text.
  if (first == count) {
    pushObjectResult(self);
    return;
  }
  // The lambda captures self by reference and calls textOf inside, after the allocations. For
  // "abC1" to lower case, first is 2: "ab" is copied and "C1" is mapped to "c1".
  JavaString* result = newStringWith(self, count, [&](std::uint16_t* out) {
    const std::uint16_t* in = textOf(self);
    std::memcpy(out, in, static_cast<std::size_t>(first) * 2);
    for (std::int32_t i = first; i < count; ++i) out[i] = map(in[i]);
  });
  pushObjectResult(result);
}

}  // namespace

extern "C" void Java_java_lang_String_toLowerCase() { convertCase(isLowerCaseLatin1, toLowerCaseLatin1); }

extern "C" void Java_java_lang_String_toUpperCase() { convertCase(isUpperCaseLatin1, toUpperCaseLatin1); }

extern "C" void Java_java_lang_String_replace() {
  JavaString* self = stringParameter(0);
  auto oldChar = static_cast<std::uint16_t>(nativeParameter(1));
  auto newChar = static_cast<std::uint16_t>(nativeParameter(2));
  std::int32_t count = self->count;
  std::int32_t first = 0;
  while (first < count && textOf(self)[first] != oldChar) ++first;
  // Nothing would change, so the receiver itself is the result and no memory is used.
  if (oldChar == newChar || first == count) {
    pushObjectResult(self);
    return;
  }
  JavaString* result = newStringWith(self, count, [&](std::uint16_t* out) {
    const std::uint16_t* in = textOf(self);
    for (std::int32_t i = 0; i < count; ++i) out[i] = in[i] == oldChar ? newChar : in[i];
  });
  pushObjectResult(result);
}

extern "C" void Java_java_lang_String_regionMatches() {
  JavaString* self = stringParameter(0);
  bool ignoreCase = nativeIntParameter(1) != 0;
  std::int32_t toffset = nativeIntParameter(2);
  JavaString* other = stringParameter(3);
  std::int32_t ooffset = nativeIntParameter(4);
  std::int32_t len = nativeIntParameter(5);
  if (!other) throwByClassName(kNullPointerException);
  // The differences are taken in 64 bits, so an extreme len cannot wrap round. A negative len
  // passes when the offsets fit; the loop then does not run and the result is true.
  if (ooffset < 0 || toffset < 0 || toffset > static_cast<std::int64_t>(self->count) - len ||
      ooffset > static_cast<std::int64_t>(other->count) - len) {
    pushIntResult(0);
    return;
  }
  const std::uint16_t* a = textOf(self) + toffset;
  const std::uint16_t* b = textOf(other) + ooffset;
  for (std::int32_t i = 0; i < len; ++i) {
    if (a[i] == b[i]) continue;
    if (ignoreCase) {
      std::uint16_t ua = toUpperCaseLatin1(a[i]);
      std::uint16_t ub = toUpperCaseLatin1(b[i]);
      // Compares in upper case first, then in lower case. Characters without a partner in the
      // Latin-1 mapping, 0xDF and 0xFF among them, match just themselves.
      if (ua == ub || toLowerCaseLatin1(ua) == toLowerCaseLatin1(ub)) continue;
    }
    pushIntResult(0);
    return;
  }
  pushIntResult(1);
}

extern "C" void Java_java_lang_String_newString() {
  JavaString* self = stringParameter(0);
  JavaStringBuffer* buffer = bufferParameter(1);
  if (!buffer) throwByClassName(kNullPointerException);
  // Takes over the buffer's array without a copy. The text starts at element 0 and offset is not
  // written here, so the receiver's offset has to be 0 already, as in a new object.
  self->value.set(buffer->value.get());
  self->count = buffer->count;
  // From here on the buffer copies the array before it changes a character this String shows.
  buffer->shared = 1;
  pushObjectResult(self);
}

extern "C" void Java_java_lang_String_trim() {
  JavaString* self = stringParameter(0);
  std::int32_t start = 0;
  std::int32_t end = self->count;
  while (start < end && textOf(self)[start] <= 0x20) ++start;
  while (end > start && textOf(self)[end - 1] <= 0x20) --end;
  if (start == 0 && end == self->count) {
    pushObjectResult(self);
    return;
  }
  // The result shares the receiver's array. "  ab " gives start 2 and end 4, hence offset + 2 and
  // count 2; blank text gives a String of count 0. The receiver is rooted because its fields are
  // read after the allocation.
  TemporaryRootsScope scope;
  pushTemporaryRoot(&self);
  auto* trimmed = reinterpret_cast<JavaString*>(allocInstance(stringClass()));
  trimmed->value.set(self->value.get());
  trimmed->offset = self->offset + start;
  trimmed->count = end - start;
  pushObjectResult(trimmed);
}

// ---- java/lang/StringBuffer ------------------------------------------------------

extern "C" void Java_java_lang_StringBuffer_append_String() {
  withBuffer([](JavaStringBuffer*& self) {
    JavaString* str = stringParameter(1);
    if (!str) str = nullString();
    pushTemporaryRoot(&str);
    // str is rooted by now because this may allocate; its text is fetched afterwards.
    reserveAppend(self, str->count);
    appendChars(self, textOf(str), str->count);
    pushObjectResult(self);
  });
}

extern "C" void Java_java_lang_StringBuffer_append_I() {
  withBuffer([](JavaStringBuffer*& self) {
    // to_chars, not snprintf: a format string parsed on every append cost more than the
    // rest of the append, and building text from numbers is what MIDlets do all the time.
    char text[16];
    // The longest int, -2147483648, takes 11 characters. to_chars writes no terminator, so the
    // length comes from the end pointer it returns.
    int n = static_cast<int>(std::to_chars(text, text + sizeof text, nativeIntParameter(1)).ptr - text);
    reserveAppend(self, n);
    std::uint16_t chars[16];
    for (int i = 0; i < n; ++i) chars[i] = static_cast<std::uint8_t>(text[i]);
    appendChars(self, chars, n);
    pushObjectResult(self);
  });
}

extern "C" void Java_java_lang_StringBuffer_append_C() {
  withBuffer([](JavaStringBuffer*& self) {
    auto c = static_cast<std::uint16_t>(nativeParameter(1));
    reserveAppend(self, 1);
    // c lies on the native stack, so a collection in reserveAppend cannot move it.
    appendChars(self, &c, 1);
    pushObjectResult(self);
  });
}

namespace {

void appendArray(std::int32_t offset, std::int32_t len, bool checkRange) {
  withBuffer([&](JavaStringBuffer*& self) {
    JavaArray* array = arrayParameter(1);
    if (!array) throwByClassName(kNullPointerException);
    // Without a range check the whole array is appended from offset 0. With one, the sum is 64
    // bits wide, so two large arguments cannot wrap round to a small value and pass.
    if (!checkRange) {
      len = static_cast<std::int32_t>(array->length);
    } else if (offset < 0 || len < 0 || static_cast<std::int64_t>(offset) + len > array->length) {
      throwByClassName(kIndexException);
    }
    pushTemporaryRoot(&array);
    reserveAppend(self, len);
    // The address is worked out after reserveAppend, which may have moved the array.
    appendChars(self, array->chars() + offset, len);
    pushObjectResult(self);
  });
}

}  // namespace

extern "C" void Java_java_lang_StringBuffer_append_CArray() { appendArray(0, 0, false); }

extern "C" void Java_java_lang_StringBuffer_append_CArrayII() {
  appendArray(nativeIntParameter(2), nativeIntParameter(3), true);
}

extern "C" void Java_java_lang_StringBuffer_toString() {
  withBuffer([](JavaStringBuffer*& self) {
    auto* string = reinterpret_cast<JavaString*>(allocInstance(stringClass()));
    // Shares the array instead of copying it. After toString on "abc", append('d') writes element
    // 3, which the String with its count of 3 does not show, while setCharAt(0, ..) moves the
    // buffer to a copy first.
    string->value.set(self->value.get());
    string->offset = 0;
    string->count = self->count;
    // Set after the allocation, so a failed toString leaves the buffer unshared and spares a
    // needless copy later.
    self->shared = 1;
    pushObjectResult(string);
  });
}

extern "C" void Java_java_lang_StringBuffer_ensureCapacity() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t minimum = nativeIntParameter(1);
    // A zero or negative minimum does nothing. Growth follows expandCapacity's rule, so asking for
    // 17 with a capacity of 16 gives 34.
    if (capacityOf(self) < minimum) expandCapacity(self, minimum);
  });
}

extern "C" void Java_java_lang_StringBuffer_charAt() {
  JavaStringBuffer* self = bufferParameter(0);
  std::int32_t index = nativeIntParameter(1);
  if (index < 0 || index >= self->count) throwStringIndexOutOfRange(index);
  pushIntResult(self->value->chars()[index]);
}

extern "C" void Java_java_lang_StringBuffer_setLength() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t newLength = nativeIntParameter(1);
    if (newLength < 0) throwStringIndexOutOfRange(newLength);
    if (capacityOf(self) < newLength) expandCapacity(self, newLength);
    if (self->count < newLength) {
      copyWhenShared(self);
      // Clears the new characters, since elements above count may hold text from before an earlier
      // cut. Going from 3 to 6 zeroes elements 3 to 5.
      std::memset(self->value->chars() + self->count, 0, static_cast<std::size_t>(newLength - self->count) * 2);
      self->count = newLength;
    } else {
      self->count = newLength;
      // After a cut, appends write at the lower count, over characters a String may still show, so
      // a shared array has to be given up now.
      if (self->shared) {
        if (newLength == 0) {
          // Nothing is left to keep, so a small new array is cheaper than a copy with the old
          // capacity.
          JavaArray* fresh = allocArray(charArrayClass(), 16);
          self->value.set(fresh);
          self->shared = 0;
        } else {
          // count is already lowered, so just the characters that remain are copied.
          copyWhenShared(self);
        }
      }
    }
  });
}

extern "C" void Java_java_lang_StringBuffer_getChars() {
  JavaStringBuffer* self = bufferParameter(0);
  std::int32_t srcBegin = nativeIntParameter(1);
  std::int32_t srcEnd = nativeIntParameter(2);
  JavaArray* dst = arrayParameter(3);
  std::int32_t dstBegin = nativeIntParameter(4);
  if (!dst) throwByClassName(kNullPointerException);
  // The source range is checked in full before the destination, and nothing is written until both
  // hold. The buffer is just read, so a shared array needs no copy.
  if (srcBegin < 0) throwStringIndexOutOfRange(srcBegin);
  if (srcEnd < 0 || srcEnd > self->count) throwStringIndexOutOfRange(srcEnd);
  if (srcBegin > srcEnd) throwWithMessage(kStringIndexException, "srcBegin > srcEnd");
  std::int32_t n = srcEnd - srcBegin;
  // 64 bits: a huge dstBegin must not wrap round into the array.
  if (dstBegin < 0 || static_cast<std::int64_t>(dstBegin) + n > dst->length) throwByClassName(kIndexException);
  std::memmove(dst->chars() + dstBegin, self->value->chars() + srcBegin, static_cast<std::size_t>(n) * 2);
}

extern "C" void Java_java_lang_StringBuffer_setCharAt() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t index = nativeIntParameter(1);
    auto c = static_cast<std::uint16_t>(nativeParameter(2));
    if (index < 0 || index >= self->count) throwStringIndexOutOfRange(index);
    // Comes after the index check, so a failing call does not copy, and before the array is
    // fetched, since it may replace it.
    copyWhenShared(self);
    self->value->chars()[index] = c;
  });
}

extern "C" void Java_java_lang_StringBuffer_delete() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t start = nativeIntParameter(1);
    std::int32_t end = nativeIntParameter(2);
    if (start < 0) throwStringIndexOutOfRange(start);
    // An end past the text means up to the end: with count 5, delete(2, 99) becomes 2 to 5 and
    // leaves 2 characters. The next check, made after this, also rejects a start beyond count.
    if (end > self->count) end = self->count;
    if (start > end) throwByClassName(kStringIndexException);
    std::int32_t n = end - start;
    // An empty range leaves a shared array shared.
    if (n > 0) {
      copyWhenShared(self);
      std::uint16_t* chars = self->value->chars();
      std::memmove(chars + start, chars + end, static_cast<std::size_t>(self->count - end) * 2);
      self->count -= n;
    }
    pushObjectResult(self);
  });
}

extern "C" void Java_java_lang_StringBuffer_deleteCharAt() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t index = nativeIntParameter(1);
    if (index < 0 || index >= self->count) throwByClassName(kStringIndexException);
    copyWhenShared(self);
    std::uint16_t* chars = self->value->chars();
    // Closes the hole by moving the tail down one place: with count 5 and index 1, three
    // characters move. For the last character the size is 0.
    std::memmove(chars + index, chars + index + 1, static_cast<std::size_t>(self->count - index - 1) * 2);
    self->count -= 1;
    pushObjectResult(self);
  });
}

namespace {

// offset may equal count, which inserts at the end.
void checkInsertOffset(JavaStringBuffer* self, std::int32_t offset) {
  if (offset < 0 || offset > self->count) throwByClassName(kStringIndexException);
}

}  // namespace

extern "C" void Java_java_lang_StringBuffer_insert_String() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t offset = nativeIntParameter(1);
    JavaString* str = stringParameter(2);
    checkInsertOffset(self, offset);
    if (!str) str = nullString();
    pushTemporaryRoot(&str);
    std::uint16_t* gap = openGap(self, offset, str->count);
    // gap points into the array the buffer now has, and str's text is read after openGap may have
    // moved it. A String that shared the buffer's old array still reads its unshifted text there.
    std::memcpy(gap, textOf(str), static_cast<std::size_t>(str->count) * 2);
    pushObjectResult(self);
  });
}

extern "C" void Java_java_lang_StringBuffer_insert_CArray() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t offset = nativeIntParameter(1);
    JavaArray* array = arrayParameter(2);
    if (!array) throwByClassName(kNullPointerException);
    // Checked before openGap, which trusts the offset.
    checkInsertOffset(self, offset);
    pushTemporaryRoot(&array);
    auto n = static_cast<std::int32_t>(array->length);
    std::uint16_t* gap = openGap(self, offset, n);
    std::memcpy(gap, array->chars(), static_cast<std::size_t>(n) * 2);
    pushObjectResult(self);
  });
}

extern "C" void Java_java_lang_StringBuffer_insert_C() {
  withBuffer([](JavaStringBuffer*& self) {
    std::int32_t offset = nativeIntParameter(1);
    auto c = static_cast<std::uint16_t>(nativeParameter(2));
    checkInsertOffset(self, offset);
    *openGap(self, offset, 1) = c;
    pushObjectResult(self);
  });
}

extern "C" void Java_java_lang_StringBuffer_reverse() {
  withBuffer([](JavaStringBuffer*& self) {
    copyWhenShared(self);
    std::uint16_t* chars = self->value->chars();
    std::int32_t count = self->count;
    // Swaps from the middle outwards. With count 5, k starts at 1 and swaps 1 with 3, then 0 with
    // 4; element 2 stays. An empty buffer starts at -1 and skips the loop, and a single character
    // is swapped with itself.
    for (std::int32_t k = (count - 2) / 2; k >= 0; --k) {
      std::uint16_t t = chars[k];
      chars[k] = chars[count - 1 - k];
      chars[count - 1 - k] = t;
    }
    pushObjectResult(self);
  });
}

// ---- java/lang/String.intern, java/lang/Long.toString ----------------------------

extern "C" void Java_java_lang_String_intern() {
  JavaString* self = stringParameter(0);
  // Modified UTF-8, the form the interned-string table keys on.
  const std::uint16_t* chars = textOf(self);
  std::uint32_t count = static_cast<std::uint32_t>(self->count);
  // One byte more than the text for a terminator, dropped again below so that the length given to
  // internString covers just the text. The bytes lie outside the VM heap and stay put if interning
  // allocates.
  std::string bytes(modifiedUtf8Length(chars, count) + 1, '\0');
  charsToModifiedUtf8(chars, count, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  bytes.pop_back();
  pushObjectResult(internString(bytes.data(), static_cast<std::uint32_t>(bytes.size()), true));
}

extern "C" void Java_java_lang_Long_toString() {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::int64_t value = nativeLongParameter(0);
  // Index 2, because the long before it takes two parameter slots.
  std::int32_t radix = nativeIntParameter(2);
  if (radix < 2 || radix > 36) radix = 10;
  // Room for the longest result: the most negative long in radix 2 has 64 digits and a sign. It is
  // filled from the end, as the lowest digit comes first.
  std::uint16_t buffer[65];
  int at = 65;
  bool negative = value < 0;
  // Digits come from the negative value, so that the most negative one needs no case.
  if (!negative) value = -value;
  // Remainders of a negative value are zero or negative, hence the minus in the index. For -255 in
  // radix 16, -15 gives 'f' and value becomes -15, which ends the loop; the line after it writes
  // the second 'f', and the sign makes "-ff".
  while (value <= -radix) {
    buffer[--at] = static_cast<std::uint8_t>(kDigits[-(value % radix)]);
    value /= radix;
  }
  // Writes the leading digit, and for 0 the single "0", as the loop does not run then.
  buffer[--at] = static_cast<std::uint8_t>(kDigits[-value]);
  if (negative) buffer[--at] = '-';
  pushObjectResult(newStringOf(buffer + at, 65 - at));
}

// ---- jp/co/dovra/cldc/util/JarAnalyzer ---------------------------------------------

// Whether a resource of that name can be opened along the class path. The probe opens
// and closes it at once. A system-package name is never looked up (the application's
// archive may not supply one, and finding it there would end the run), so it is absent.
extern "C" void Java_jp_co_dovra_cldc_util_JarAnalyzer_isPresent() {
  JavaString* name = stringParameter(0);
  if (!name) throwByClassName(kNullPointerException);
  std::string bytes;
  for (std::int32_t i = 0; i < name->count; ++i) {
    // Keeps the low byte of each character, as ResourceInputStream.open does; a zero byte ends the
    // name.
    auto c = static_cast<char>(textOf(name)[i] & 0xFF);
    if (c == 0) break;
    bytes.push_back(c);
  }
  bool present = false;
  // An empty name counts as absent and is not looked up.
  if (!bytes.empty() && !isSystemPackageName(bytes.c_str(), "/app.jar")) {
    ClassFileStream* stream = openResourceStream(bytes.c_str());
    if (stream) {
      classStreamClose(stream);
      present = true;
    }
  }
  pushIntResult(present);
}
