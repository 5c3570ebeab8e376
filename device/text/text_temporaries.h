// Conversions of UTF-16 text to single-byte (ASCII or Shift_JIS) text and back, for
// natives that hand a text to a porting function for the length of one call. A
// "temporary" result of up to 510 bytes (255 units for UTF-16 results) lies in one
// shared static buffer and is valid only until the next temporary conversion; a longer
// one comes from the VM's heap buffers. A conversion that fails answers the shared empty
// result with length 0, so callers always get a terminated text.
// The VM thread's helpers: not for other threads (the static buffer is shared).
#pragma once

#include <cstdint>

#include "vm/memory/native_handles.h"

// Flags of the ASCII converter pair, the same bits as the Shift_JIS cores'.
constexpr std::uint32_t kAsciiCount = 0x02;    // alone: the source length, nothing converted
constexpr std::uint32_t kAsciiExact = 0x04;    // with kAsciiCount: count the output exactly
constexpr std::uint32_t kAsciiReplace = 0x08;  // replacement in bits 16-23 ("?" / U+FFFD when 0)
constexpr std::uint32_t kAsciiRaw = 0x10;      // without kAsciiReplace: copy what does not fit

// The ASCII converter pair over src[srcStart..srcEnd) into dst[dstStart..dstEnd).
// *outCount: the output units (or the count); *outUnmappable: characters that did not
// fit. Answers the source units consumed, or their negated number when the destination
// filled up first; -1 for bad arguments.
std::int32_t Utf16ToAsciiCore(const std::uint16_t* src, std::int32_t srcStart, std::int32_t srcEnd,
                              std::uint8_t* dst, std::int32_t dstStart, std::int32_t dstEnd, std::int32_t* outCount,
                              std::int32_t* outUnmappable, std::uint32_t flags);
std::int32_t AsciiToUtf16Core(const std::uint8_t* src, std::int32_t srcStart, std::int32_t srcEnd,
                              std::uint16_t* dst, std::int32_t dstStart, std::int32_t dstEnd, std::int32_t* outCount,
                              std::int32_t* outUnmappable, std::uint32_t flags);

// UTF-16 to NUL-terminated ASCII; characters above 127 become "?". *length: bytes
// without the terminator.
char* Utf16ToAsciiTemp(const std::uint16_t* text, std::int32_t units, std::int32_t* length);
// The same in a new heap buffer (freeHeapBuffer, or Utf16ToAsciiTempFree); null on failure.
char* Utf16ToAsciiNew(const std::uint16_t* text, std::int32_t units, std::int32_t* length);
// Frees a result of any conversion here unless it is the static buffer or the shared
// empty result.
void Utf16ToAsciiTempFree(const void* result);

// UTF-16 to NUL-terminated Shift_JIS, unmappable characters replaced by "?".
char* Utf16ToSjisTemp(const std::uint16_t* text, std::int32_t units, std::int32_t* length);
char* Utf16ToSjisNew(const std::uint16_t* text, std::int32_t units, std::int32_t* length);
// The bytes Utf16ToSjisTemp would give; -1 for bad arguments.
std::int32_t Utf16ToSjisLength(const std::uint16_t* text, std::int32_t units);
// The Shift_JIS bytes of one character packed big-endian ("?" for an unmappable one).
std::uint32_t Utf16CharToSjisCode(std::uint16_t character);

// The UTF-16 units the Shift_JIS bytes convert to; -1 for bad arguments.
std::int32_t SjisToUtf16Length(const std::uint8_t* bytes, std::int32_t count);
// Shift_JIS (or UTF-8) to 0-terminated UTF-16; bad bytes become U+FFFD. *length: units
// without the terminator.
std::uint16_t* SjisToUtf16Temp(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length);
std::uint16_t* SjisToUtf16New(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length);
std::uint16_t* Utf8ToUtf16Temp(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length);
// The UTF-16 text (no terminator) in a new movable block under a native handle, locked
// only while it is written; 0 on failure.
quor::NativeHandle SjisToUtf16Handle(const std::uint8_t* bytes, std::int32_t count, std::int32_t* length);

// A GUI text in Shift_JIS as a new zeroed, NUL-terminated UTF-8 buffer (free it with
// Utf8BufferFree); *length: its bytes. Null for null text.
char* MultiByteToNewUtf8(const char* text, std::int32_t* length);
void Utf8BufferFree(char* buffer);
