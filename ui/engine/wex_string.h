// The toolkit's strings: fixed strings and string buffers of UTF-16 code units in
// handle blocks {tag "STR$", "STRB" or 0, lock count, length, capacity, units}. The
// units may be read directly only between wexString_lockChars and
// wexString_unlockChars; while locked a string may not change or be deleted.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

struct WexStringHeader {
  std::uint32_t tag;
  std::uint32_t bufferTag;  // "STRB" for a buffer, 0 for a fixed string
  std::uint32_t lockCount;
  std::int32_t length;
  std::int32_t capacity;
};
static_assert(sizeof(WexStringHeader) == 20);

constexpr std::int32_t kWexStringMaxCapacity = 0x3FFFFFF5;

// -1 when the block cannot be had; error 3 (and -1) for bad lengths.
WexHandle wexString_new(const char16_t* chars, std::int32_t length, std::int32_t capacity, bool buffer);
WexHandle wexString_create(const char16_t* chars, std::int32_t length);
WexHandle wexStringBuffer_create(std::int32_t capacity);
void wexString_delete(WexHandle string);
char16_t* wexString_lockChars(WexHandle string);
void wexString_unlockChars(WexHandle string);
std::int32_t wexString_length(WexHandle string);
std::int32_t wexStringBuffer_capacity(WexHandle buffer);
void wexStringBuffer_set(WexHandle buffer, const char16_t* chars, std::int32_t length);
void wexStringBuffer_insert(WexHandle buffer, const char16_t* chars, std::int32_t count, std::int32_t index);
void wexStringBuffer_remove(WexHandle buffer, std::int32_t index, std::int32_t count);
