// Toolkit strings (see wex_string.h).
#include "ui/engine/wex_string.h"

#include <cstring>

#include "ui/engine/wex_platform_ops.h"

namespace {

// Stores each string in one handle block, a header followed directly by its UTF-16 units, and
// edits string buffers in place within a fixed capacity. Two locks are in play: the host's lock,
// held briefly around each header access, and the header's lockCount, which counts outstanding
// wexString_lockChars calls. While that count is not zero, changes and deletion are refused.
// Errors are raised after the host lock has been released, since raising does not return in a VM
// run and these locks are not held by a WexLock.
char16_t* unitsOf(WexStringHeader* header) { return reinterpret_cast<char16_t*>(header + 1); }

// The buffer locked for a change: its "STRB" tag checked, and unlocked while its
// characters are locked (error 5).
WexStringHeader* lockBufferForChange(WexHandle buffer) {
  auto* header = static_cast<WexStringHeader*>(wexHandle_lockTyped(buffer, 0, kWexTagString));
  if (!header) return nullptr;
  std::int32_t error = header->bufferTag != kWexTagStringBuffer ? kWexErrorBadHandle
                       : header->lockCount != 0                  ? kWexErrorBadState
                                                                 : 0;
  // On success the block stays locked, and the caller must unlock it, through failChange when its
  // arguments turn out bad.
  if (error == 0) return header;
  wexHandle_unlock(buffer);
  wexRaiseError(error);
  return nullptr;
}

void failChange(WexHandle buffer) {
  wexHandle_unlock(buffer);
  wexRaiseError(kWexErrorBadArgument);
}

}  // namespace

WexHandle wexString_new(const char16_t* chars, std::int32_t length, std::int32_t capacity, bool buffer) {
  // A null chars is accepted with length 0, which is how wexStringBuffer_create makes an empty
  // buffer.
  if (length < 0 || capacity < length || capacity < 0 || capacity > kWexStringMaxCapacity ||
      (!chars && length > 0)) {
    wexRaiseError(kWexErrorBadArgument);
    return kWexInvalidHandle;
  }
  // There is no room for a terminator; the length field alone marks the end of the text.
  std::int32_t bytes = static_cast<std::int32_t>(sizeof(WexStringHeader)) + capacity * 2;
  WexHandle handle = wexHandle_alloc(bytes);
  if (handle == kWexInvalidHandle) return kWexInvalidHandle;
  auto* header = static_cast<WexStringHeader*>(wexHandle_lock(handle));
  if (!header) return kWexInvalidHandle;
  *header = {kWexTagString, buffer ? kWexTagStringBuffer : 0, 0, length, capacity};
  if (length > 0) std::memcpy(unitsOf(header), chars, static_cast<std::size_t>(length) * 2);
  wexHandle_unlock(handle);
  return handle;
}

WexHandle wexString_create(const char16_t* chars, std::int32_t length) {
  return wexString_new(chars, length, length, false);
}

WexHandle wexStringBuffer_create(std::int32_t capacity) { return wexString_new(nullptr, 0, capacity, true); }

void wexString_delete(WexHandle string) {
  auto* header = static_cast<WexStringHeader*>(wexHandle_lockTyped(string, 0, kWexTagString));
  if (!header) return;
  if (header->lockCount != 0) {
    wexHandle_unlock(string);
    return wexRaiseError(kWexErrorBadState);
  }
  // Clearing the tag makes a stale handle fail the tag check if the block's old contents are still
  // there.
  header->tag = 0;
  wexHandle_unlock(string);
  wexHandle_free(string);
}

char16_t* wexString_lockChars(WexHandle string) {
  auto* header = static_cast<WexStringHeader*>(wexHandle_lockTyped(string, 0, kWexTagString));
  if (!header) return nullptr;
  // One more lock would wrap the count to 0, making a pinned string look unlocked.
  if (header->lockCount == 0xFFFFFFFFu) {
    wexHandle_unlock(string);
    wexRaiseError(kWexErrorLock);
    return nullptr;
  }
  // The first lock keeps the block pinned until the matching unlock; later ones only count.
  if (header->lockCount++ != 0) wexHandle_unlock(string);
  return unitsOf(header);
}

void wexString_unlockChars(WexHandle string) {
  auto* header = static_cast<WexStringHeader*>(wexHandle_lockTyped(string, 0, kWexTagString));
  if (!header) return;
  if (header->lockCount == 0) {
    wexHandle_unlock(string);
    return wexRaiseError(kWexErrorBadState);
  }
  // The result is kept in a local because the header must not be read once the block is unlocked.
  bool last = --header->lockCount == 0;
  wexHandle_unlock(string);
  // The last unlock releases two host locks: the one taken above and the one left by the first
  // wexString_lockChars. With a count of 2, the first call releases just its own and the second
  // releases both.
  if (last) wexHandle_unlock(string);
}

std::int32_t wexString_length(WexHandle string) {
  return wexHandle_readInt(string, 0, kWexTagString, offsetof(WexStringHeader, length));
}

std::int32_t wexStringBuffer_capacity(WexHandle buffer) {
  auto* header = static_cast<WexStringHeader*>(wexHandle_lockTyped(buffer, 0, kWexTagString));
  if (!header) return 0;
  bool isBuffer = header->bufferTag == kWexTagStringBuffer;
  std::int32_t capacity = header->capacity;
  wexHandle_unlock(buffer);
  if (!isBuffer) wexRaiseError(kWexErrorBadHandle);
  return isBuffer ? capacity : 0;
}

void wexStringBuffer_set(WexHandle buffer, const char16_t* chars, std::int32_t length) {
  WexStringHeader* header = lockBufferForChange(buffer);
  if (!header) return;
  if (length < 0 || (!chars && length > 0) || length > header->capacity) return failChange(buffer);
  // The move tolerates a source that overlaps the buffer's own text.
  if (length > 0) std::memmove(unitsOf(header), chars, static_cast<std::size_t>(length) * 2);
  header->length = length;
  wexHandle_unlock(buffer);
}

void wexStringBuffer_insert(WexHandle buffer, const char16_t* chars, std::int32_t count, std::int32_t index) {
  WexStringHeader* header = lockBufferForChange(buffer);
  if (!header) return;
  std::int64_t newLength = static_cast<std::int64_t>(header->length) + count;
  // An index equal to the length is allowed and appends.
  if (count < 0 || (!chars && count > 0) || index < 0 || index > header->length || newLength > header->capacity)
    return failChange(buffer);
  if (count > 0) {
    char16_t* units = unitsOf(header);
    // Inserting 2 units at index 1 of "abcd" moves "bcd" to index 3 and leaves indices 1 and 2 for
    // the new text. The ranges overlap, hence memmove; the copy after it requires that chars lie
    // outside the buffer's text.
    std::memmove(units + index + count, units + index, static_cast<std::size_t>(header->length - index) * 2);
    std::memcpy(units + index, chars, static_cast<std::size_t>(count) * 2);
    header->length = static_cast<std::int32_t>(newLength);
  }
  wexHandle_unlock(buffer);
}

void wexStringBuffer_remove(WexHandle buffer, std::int32_t index, std::int32_t count) {
  WexStringHeader* header = lockBufferForChange(buffer);
  if (!header) return;
  if (index < 0 || count < 0 || static_cast<std::int64_t>(index) + count > header->length) return failChange(buffer);
  char16_t* units = unitsOf(header);
  // Removing 2 units at index 1 of "abcde" moves the last 5 - 1 - 2 = 2 units down to index 1,
  // giving "ade". Units past the new length are left as they were.
  std::memmove(units + index, units + index + count, static_cast<std::size_t>(header->length - index - count) * 2);
  header->length -= count;
  wexHandle_unlock(buffer);
}
