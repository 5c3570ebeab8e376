/*
 * Converts text between UTF-16, ASCII, Shift_JIS and UTF-8 and decides where each result lives.
 * Most conversions pass through one template that measures the result, picks a buffer, converts
 * and terminates. Short temporaries share one static buffer, so a result lasts only until the next
 * short temporary of any kind; longer ones and all new results are heap buffers that the caller
 * releases. The handle and GUI text functions measure and convert in the same order but allocate
 * for themselves. The static buffer has no lock here, so callers must not convert at the same
 * time.
 */
#include "device/text/text_temporaries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "device/text/utf16_text.h"
#include "interp/charset/sjis_string_core.h"
#include "vm/memory/heap_buffer.h"
#include "vm/support/vm_utf.h"

namespace {

constexpr std::int64_t kTempResultBytes = 510;
constexpr std::uint32_t kSjisReplaced = quor::kSjisCoreReplace;  // "?" / U+FFFD

// Room for the longest temporary result and its terminator, in bytes or in units.
alignas(std::uint16_t) std::uint8_t gTempBuffer[kTempResultBytes + 2];
// The shared empty result: a terminator in either width.
alignas(std::uint16_t) std::uint8_t gEmptyResult[2];

template <class Unit>
Unit* emptyResult(std::int32_t* length) {
  if (length) *length = 0;
  // Written again on each use, since callers get a writable pointer and may have changed the
  // bytes.
  gEmptyResult[0] = gEmptyResult[1] = 0;
  return reinterpret_cast<Unit*>(gEmptyResult);
}

// Ownership is told by address alone, so the release function must get the pointer exactly as it
// was returned.
bool isStatic(const void* result) { return result == gTempBuffer || result == gEmptyResult; }

// Room for units results and a terminator: the static buffer for a short temporary.
template <class Unit>
Unit* resultBuffer(std::int32_t units, bool temporary) {
  // Computed in 64 bits, because a large unit count times two would overflow 32 bits.
  const std::int64_t bytes = static_cast<std::int64_t>(units) * static_cast<std::int64_t>(sizeof(Unit));
  // The limit leaves out the terminator, for which the buffer has two more bytes: 255 units take
  // 510 bytes plus 2.
  if (temporary && bytes <= kTempResultBytes) return reinterpret_cast<Unit*>(gTempBuffer);
  return static_cast<Unit*>(quor::allocHeapBuffer(bytes + static_cast<std::int64_t>(sizeof(Unit))));
}

// Every conversion here: measure the result, take its buffer, convert, terminate. A
// failed temporary answers the shared empty result, a failed new one null.
template <class Unit, class Measure, class Convert>
Unit* convertText(bool temporary, std::int32_t* length, Measure measure, Convert convert) {
  // A negative measure means a bad source. No buffer is taken then, and the failure path below
  // handles the null.
  const std::int32_t units = measure();
  Unit* out = units < 0 ? nullptr : resultBuffer<Unit>(units, temporary);
  const std::int32_t written = out ? convert(out, units) : -1;
  if (written < 0 || written > units) {
    // Copes with all three cases: null and the static buffer are ignored, a heap buffer is freed.
    Utf16ToAsciiTempFree(out);
    return temporary ? emptyResult<Unit>(length) : nullptr;
  }
  // Stays in bounds because written is at most units and the buffer has room for one more.
  out[written] = 0;
  if (length) *length = written;
  return out;
}

bool badSource(const void* text, std::int32_t count) { return !text || count < 0; }

char* asciiText(const std::uint16_t* text, std::int32_t units, std::int32_t* length, bool temporary) {
  // Replacement writes exactly one byte for each unit, so the source length is the result length
  // and no counting pass is needed.
  auto measure = [&] { return badSource(text, units) ? -1 : units; };
  auto convert = [&](char* out, std::int32_t room) {
    std::int32_t written = 0;
    // The core answers the full source length only when everything was converted. A text cut short
    // by a full destination gives another value and counts as a failure.
    return Utf16ToAsciiCore(text, 0, units, reinterpret_cast<std::uint8_t*>(out), 0, room, &written, nullptr,
                            kAsciiReplace) == units
               ? written
               : -1;
  };
  return convertText<char>(temporary, length, measure, convert);
}

char* sjisText(const std::uint16_t* text, std::int32_t units, std::int32_t* length, bool temporary) {
  auto measure = [&] { return Utf16ToSjisLength(text, units); };
  auto convert = [&](char* out, std::int32_t room) {
    int written = 0;
    return quor::utf16ToSjisCore(text, 0, units, reinterpret_cast<std::uint8_t*>(out), 0, room, &written, nullptr,
                                 kSjisReplaced) == units
               ? written
               : -1;
  };
  return convertText<char>(temporary, length, measure, convert);
}

// Shift_JIS bytes into dst[0..room); the units written or -1.
std::int32_t sjisToUnits(const std::uint8_t* bytes, std::int32_t count, std::uint16_t* dst, std::int32_t room) {
  int written = 0;
  // Success means that all source bytes were consumed. The number of units written is reported
  // separately, as it is smaller when there are two-byte characters.
  return quor::sjisToUtf16Core(bytes, 0, count, dst, 0, room, &written, nullptr, nullptr, kSjisReplaced) == count
             ? written
             : -1;
}

std::uint16_t* sjisUnits(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length, bool temporary) {
  auto measure = [&] { return SjisToUtf16Length(bytes, count); };
  auto convert = [&](std::uint16_t* out, std::int32_t room) { return sjisToUnits(bytes, count, out, room); };
  return convertText<std::uint16_t>(temporary, length, measure, convert);
}

// What stands for a character that does not fit: the flags' replacement or the default.
std::uint8_t replacementByte(std::uint32_t flags) {
  // The replacement sits in the flags from bit 16 up: '#' << 16 gives "#". Zero means none was
  // chosen, so a NUL cannot be the replacement.
  const auto chosen = static_cast<std::uint8_t>(flags >> 16);
  return chosen ? chosen : '?';
}
std::uint16_t replacementUnit(std::uint32_t flags) {
  // All 16 upper bits are used here, since the result is a whole UTF-16 unit.
  const auto chosen = static_cast<std::uint16_t>(flags >> 16);
  return chosen ? chosen : 0xFFFD;
}

// The ASCII pair's one loop: characters up to 127 are copied, others are counted as
// unmappable and become what unfitting(character, out) writes (0 to 2 units).
template <class From, class To, class Unfitting>
std::int32_t asciiConvert(const From* src, std::int32_t srcStart, std::int32_t srcEnd, To* dst, std::int32_t dstStart,
                          std::int32_t dstEnd, std::int32_t* outCount, std::int32_t* outUnmappable,
                          std::uint32_t flags, Unfitting unfitting) {
  if (!src || srcStart < 0 || srcEnd < srcStart) return -1;
  const bool counting = flags & kAsciiCount;
  // A plain count gives the source length without reading the text and leaves outUnmappable
  // untouched. The exact count goes through the loop, because dropped or raw characters change the
  // length.
  if (counting && !(flags & kAsciiExact)) {
    if (outCount) *outCount = srcEnd - srcStart;
    return srcEnd - srcStart;
  }
  if (!counting && (!dst || dstStart < 0 || dstEnd < dstStart)) return -1;
  std::int32_t produced = 0, unmappable = 0, i = srcStart;
  for (; i < srcEnd; ++i) {
    // Starts as a plain copy of the character. For one above 127 the callback replaces the
    // contents and says how many units count.
    To units[2] = {static_cast<To>(src[i]), 0};
    std::int32_t n = 1;
    if (src[i] > 127) {
      ++unmappable;
      n = unfitting(src[i], units);
    }
    if (!counting) {
      // Tested before copying, so a two-byte raw character is written whole or not at all.
      if (n > dstEnd - dstStart - produced) break;
      std::copy(units, units + n, dst + dstStart + produced);
    }
    produced += n;
  }
  if (outCount) *outCount = produced;
  if (outUnmappable) *outUnmappable = unmappable;
  // A full destination gives the negated number of characters consumed. With two of three done the
  // answer is -2, and outCount still says how much was written.
  return i < srcEnd ? -(i - srcStart) : srcEnd - srcStart;
}

}  // namespace

std::int32_t Utf16ToAsciiCore(const std::uint16_t* src, std::int32_t srcStart, std::int32_t srcEnd,
                              std::uint8_t* dst, std::int32_t dstStart, std::int32_t dstEnd, std::int32_t* outCount,
                              std::int32_t* outUnmappable, std::uint32_t flags) {
  return asciiConvert(src, srcStart, srcEnd, dst, dstStart, dstEnd, outCount, outUnmappable, flags,
                      [flags](std::uint16_t unit, std::uint8_t out[2]) {
                        // Replacement wins when both the replace and the raw flag are set.
                        if (flags & kAsciiReplace) {
                          out[0] = replacementByte(flags);
                          return 1;
                        }
                        if (!(flags & kAsciiRaw)) return 0;  // dropped
                        // High byte first: 0x3042 becomes 30 42.
                        out[0] = static_cast<std::uint8_t>(unit >> 8);
                        out[1] = static_cast<std::uint8_t>(unit);
                        return 2;
                      });
}

std::int32_t AsciiToUtf16Core(const std::uint8_t* src, std::int32_t srcStart, std::int32_t srcEnd,
                              std::uint16_t* dst, std::int32_t dstStart, std::int32_t dstEnd, std::int32_t* outCount,
                              std::int32_t* outUnmappable, std::uint32_t flags) {
  return asciiConvert(src, srcStart, srcEnd, dst, dstStart, dstEnd, outCount, outUnmappable, flags,
                      [flags](std::uint8_t byte, std::uint16_t out[2]) {
                        if (flags & kAsciiReplace) {
                          out[0] = replacementUnit(flags);
                          return 1;
                        }
                        if (!(flags & kAsciiRaw)) return 0;  // dropped
                        // Every byte has a unit of the same value, so raw copying takes one unit
                        // and leaves the second slot unused.
                        out[0] = byte;
                        return 1;
                      });
}

char* Utf16ToAsciiTemp(const std::uint16_t* text, std::int32_t units, std::int32_t* length) {
  return asciiText(text, units, length, true);
}

char* Utf16ToAsciiNew(const std::uint16_t* text, std::int32_t units, std::int32_t* length) {
  return asciiText(text, units, length, false);
}

void Utf16ToAsciiTempFree(const void* result) {
  if (result && !isStatic(result)) quor::freeHeapBuffer(const_cast<void*>(result));
}

char* Utf16ToSjisTemp(const std::uint16_t* text, std::int32_t units, std::int32_t* length) {
  return sjisText(text, units, length, true);
}

char* Utf16ToSjisNew(const std::uint16_t* text, std::int32_t units, std::int32_t* length) {
  return sjisText(text, units, length, false);
}

std::int32_t Utf16ToSjisLength(const std::uint16_t* text, std::int32_t units) {
  if (badSource(text, units)) return -1;
  int count = 0;
  // Uses the same replacement flag as the conversion, so that the measured length matches what is
  // written later. A null destination is fine, since this only counts.
  quor::utf16ToSjisCore(text, 0, units, nullptr, 0, 0, &count, nullptr,
                        quor::kSjisCoreCount | quor::kSjisCoreExact | kSjisReplaced);
  return count;
}

std::uint32_t Utf16CharToSjisCode(std::uint16_t character) {
  std::uint8_t bytes[4] = {};
  int written = 0;
  quor::utf16ToSjisCore(&character, 0, 1, bytes, 0, 4, &written, nullptr, kSjisReplaced);
  std::uint32_t code = 0;
  // Earlier bytes move up as later ones come in: 82, then A0, gives 0x82A0.
  for (int i = 0; i < written; ++i) code = code << 8 | bytes[i];
  return code;
}

std::int32_t SjisToUtf16Length(const std::uint8_t* bytes, std::int32_t count) {
  if (badSource(bytes, count)) return -1;
  int units = 0;
  quor::sjisToUtf16Core(bytes, 0, count, nullptr, 0, 0, &units, nullptr, nullptr,
                        quor::kSjisCoreCount | quor::kSjisCoreExact | kSjisReplaced);
  return units;
}

std::uint16_t* SjisToUtf16Temp(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length) {
  return sjisUnits(bytes, count, length, true);
}

std::uint16_t* SjisToUtf16New(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length) {
  return sjisUnits(bytes, count, length, false);
}

std::uint16_t* Utf8ToUtf16Temp(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length) {
  auto measure = [&] {
    std::int32_t units = 0, pending = 0;
    // Counts with the same replacement flag as the conversion below, so the room measured here is
    // enough for malformed input too.
    if (badSource(bytes, count) ||
        vmUtf8ToUtf16(bytes, 0, count, nullptr, 0, 0, &units, &pending, nullptr,
                      VM_UTF_COUNT | VM_UTF_COUNT_CONVERTING | VM_UTF_REPLACE) < 0)
      return -1;
    return units;
  };
  auto convert = [&](std::uint16_t* out, std::int32_t room) {
    std::int32_t units = 0, pending = 0;
    return vmUtf8ToUtf16(bytes, 0, count, out, 0, room, &units, &pending, nullptr, VM_UTF_REPLACE) < 0 ? -1 : units;
  };
  return convertText<std::uint16_t>(true, length, measure, convert);
}

quor::NativeHandle SjisToUtf16Handle(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length) {
  const std::int32_t units = SjisToUtf16Length(bytes, count);
  if (units < 0) return 0;
  // Room for the units alone. The block has no terminator, so its user needs the length.
  const quor::NativeHandle handle = quor::allocHandleMemory(static_cast<std::int64_t>(units) * 2);
  if (handle == 0) return 0;
  auto* block = static_cast<std::uint16_t*>(quor::lockHandle(handle));
  const std::int32_t written = block ? sjisToUnits(bytes, count, block, units) : -1;
  // Unlocked on success and on failure alike: the caller gets an unlocked handle, and the failure
  // path can free it.
  if (block) quor::unlockHandle(handle);
  if (written < 0) {
    quor::freeHandle(handle);
    return 0;
  }
  // Set only on success, so after a 0 handle the caller's length is unchanged.
  if (length) *length = written;
  return handle;
}

// The conversion uses the system's own Shift_JIS mapping, so no C library locale is
// needed (and none is changed: the whole program would see it).
char* MultiByteToNewUtf8(const char* text, std::int32_t* length) {
  if (!text) return nullptr;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  const auto count = static_cast<std::int32_t>(std::strlen(text));
  // Cannot be -1 here, as the text is not null and strlen gives the count.
  const std::int32_t units = SjisToUtf16Length(bytes, count);
  auto* utf16 = static_cast<char16_t*>(std::calloc(static_cast<std::size_t>(units) + 1, sizeof(char16_t)));
  if (!utf16) return nullptr;
  const std::int32_t converted = sjisToUnits(bytes, count, reinterpret_cast<std::uint16_t*>(utf16), units);
  // The first call only measures. The second writes into a buffer with one extra byte for the
  // terminator.
  const std::int32_t size = converted < 0 ? -1 : Utf16ToUtf8Encode(nullptr, utf16, converted, true);
  char* utf8 = size < 0 ? nullptr : static_cast<char*>(std::calloc(static_cast<std::size_t>(size) + 1, 1));
  if (utf8) {
    const std::int32_t written = Utf16ToUtf8Encode(reinterpret_cast<std::uint8_t*>(utf8), utf16, converted, false);
    // Without the terminator, and left as it was when the function answers null.
    if (length) *length = written;
  }
  std::free(utf16);
  return utf8;
}

// Matches the calloc above. These buffers must not go to Utf16ToAsciiTempFree, which returns
// memory to the VM heap.
void Utf8BufferFree(char* buffer) { std::free(buffer); }
