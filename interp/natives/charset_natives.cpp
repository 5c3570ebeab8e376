// Shift_JIS reader and writer natives over the system's one Shift_JIS mapping.
// The natives never allocate, so the arrays stay where they are while converting.
#include <algorithm>
#include <cstdint>

#include "interp/charset/sjis_string_core.h"
#include "interp/charset/string_conversion.h"
#include "vm/execution/class_lookup.h"
#include "vm/native/native_invoke.h"

using namespace quor;

namespace {

JavaArray* arrayParameter(std::uint32_t index) { return fromVmWord<JavaArray>(nativeParameter(index)); }

// start..end inside an array of length: 0 <= start <= end <= length.
bool validRange(const JavaArray* array, std::int32_t start, std::int32_t end) {
  return array && start >= 0 && start <= end && static_cast<std::uint32_t>(end) <= array->length;
}

bool validSlice(const JavaArray* array, std::int32_t off, std::int32_t len) {
  return array && off >= 0 && len >= 0 && static_cast<std::uint32_t>(off) <= array->length &&
         static_cast<std::uint32_t>(len) <= array->length - static_cast<std::uint32_t>(off);
}

bool hasFirstSlot(const JavaArray* array) { return array && array->length >= 1; }

std::int32_t* ints(JavaArray* array) { return reinterpret_cast<std::int32_t*>(array->data); }

}  // namespace

// SJIS_Writer.convert(char[] src, int start, int end, byte[] dst, int dstStart, int dstEnd, int[] written)
extern "C" void Java_com_ombrel_util_i18n_SJIS_Writer_convert() {
  JavaArray* src = arrayParameter(1);
  std::int32_t start = nativeIntParameter(2), end = nativeIntParameter(3);
  JavaArray* dst = arrayParameter(4);
  std::int32_t dstStart = nativeIntParameter(5), dstEnd = nativeIntParameter(6);
  JavaArray* written = arrayParameter(7);
  if (!validRange(src, start, end) || !validRange(dst, dstStart, dstEnd) || start >= end || dstStart >= dstEnd ||
      !hasFirstSlot(written)) {
    pushIntResult(0);
    return;
  }
  // Unit by unit, so that a full output tells how many characters went in.
  std::int32_t position = dstStart;
  std::int32_t consumed = 0;
  bool full = false;
  for (std::int32_t i = start; i < end; ++i) {
    std::int32_t reached = position;
    int unmapped = 0;
    if (utf16ToSjisCore(src->chars(), i, i + 1, dst->bytes(), position, dstEnd, &reached, &unmapped,
                        kSjisCoreReplace) < 0) {
      full = true;
      break;
    }
    position = reached;
    ++consumed;
  }
  ints(written)[0] = position - dstStart;
  pushIntResult(full ? -consumed : consumed);
}

// SJIS_Writer.sizeOf(char[] c, int off, int len): the exact byte count.
extern "C" void Java_com_ombrel_util_i18n_SJIS_Writer_sizeOf() {
  JavaArray* chars = arrayParameter(1);
  std::int32_t off = nativeIntParameter(2), len = nativeIntParameter(3);
  if (len < 1 || !validSlice(chars, off, len)) {
    pushIntResult(0);
    return;
  }
  std::int32_t count = 0;
  int unmapped = 0;
  utf16ToSjisCore(chars->chars(), off, off + len, nullptr, 0, 0, &count, &unmapped,
                  kSjisCoreCount | kSjisCoreExact | kSjisCoreReplace);
  pushIntResult(count);
}

// SJIS_Reader.convert(byte[] src, int start, int end, char[] dst, int dstStart, int dstEnd, int[] written,
//                     byte[] pending)
extern "C" void Java_com_ombrel_util_i18n_SJIS_Reader_convert() {
  JavaArray* src = arrayParameter(1);
  std::int32_t start = nativeIntParameter(2), end = nativeIntParameter(3);
  JavaArray* dst = arrayParameter(4);
  std::int32_t dstStart = nativeIntParameter(5), dstEnd = nativeIntParameter(6);
  JavaArray* written = arrayParameter(7);
  JavaArray* pending = arrayParameter(8);
  if (!validRange(src, start, end) || !validRange(dst, dstStart, dstEnd) || start >= end || dstStart >= dstEnd ||
      !hasFirstSlot(written) || !hasFirstSlot(pending)) {
    pushIntResult(0);
    return;
  }
  const std::uint8_t* bytes = src->bytes();
  std::uint16_t* chars = dst->chars();
  std::int32_t position = dstStart;
  std::int32_t at = start;
  std::uint8_t lead = pending->bytes()[0];
  if (lead != 0) {
    // The byte after a split lead byte completes it (or both are bad together).
    std::uint8_t cell = lead;
    sjisToUtf16Core(bytes, at, at + 1, chars, position, dstEnd, &position, &cell, nullptr, kSjisCoreReplace);
    ++at;
  }
  // Each byte gives at most one character: take no more bytes than there are free slots.
  std::int32_t room = dstEnd - position;
  std::int32_t take = std::min(end - at, room);
  std::uint8_t cell = 0;
  if (take > 0) {
    sjisToUtf16Core(bytes, at, at + take, chars, position, dstEnd, &position, &cell, nullptr, kSjisCoreReplace);
  }
  pending->bytes()[0] = cell;
  std::int32_t consumed = at + take - start;
  ints(written)[0] = position - dstStart;
  pushIntResult(at + take < end ? -consumed : consumed);
}

// SJIS_Reader.sizeOf(byte[] b, int off, int len): the characters the bytes give.
extern "C" void Java_com_ombrel_util_i18n_SJIS_Reader_sizeOf() {
  JavaArray* bytes = arrayParameter(1);
  std::int32_t off = nativeIntParameter(2), len = nativeIntParameter(3);
  if (len < 1 || !validSlice(bytes, off, len)) {
    pushIntResult(0);
    return;
  }
  pushIntResult(sjisToUtf16Length(bytes->bytes() + off, len));
}
