// Growable arrays (see wex_array.h).
#include "ui/engine/wex_array.h"

#include <cstring>

#include "ui/engine/wex_platform_ops.h"

namespace {

// Keeps a list of 32-bit values in two handle blocks: a tagged record with capacity and count, and
// a data block the record points to. Operations check the record's tag first and lock the data
// block only while values are read or moved. Appending goes through insertion, the one place that
// grows the data. Growth swaps in a new data block, so the array's own handle never changes.
constexpr std::int32_t kInitialCapacity = 8;
constexpr std::int32_t kCapacityLimit = 0x20000000;

#define ARRAY_FIELD(name) offsetof(WexArrayRecord, name)

// A new data block of the doubled capacity with the values copied over; false when refused.
bool grow(WexArrayRecord* record) {
  std::int64_t capacity = static_cast<std::int64_t>(record->capacity) * 2;
  // Doubling from 8 reaches at most 0x10000000 values. The next step, 0x20000000, would need
  // 0x80000000 bytes, more than a signed 32-bit size can hold.
  if (capacity >= kCapacityLimit) return false;
  WexHandle data = wexHandle_alloc(static_cast<std::int32_t>(capacity * 4));
  if (data == kWexInvalidHandle) return false;
  void* to = wexHandle_lock(data);
  void* from = wexHandle_lock(record->data);
  std::memcpy(to, from, static_cast<std::size_t>(record->count) * 4);
  wexHandle_unlock(record->data);
  wexHandle_unlock(data);
  // The old block goes only after the copy, so a refused allocation leaves the array as it was.
  wexHandle_free(record->data);
  record->data = data;
  record->capacity = static_cast<std::int32_t>(capacity);
  return true;
}

}  // namespace

WexHandle wexArray_create() {
  WexHandle array = wexHandle_alloc(sizeof(WexArrayRecord));
  if (array == kWexInvalidHandle) return kWexInvalidHandle;
  WexHandle data = wexHandle_alloc(kInitialCapacity * 4);
  if (data == kWexInvalidHandle) {
    wexHandle_free(array);
    return kWexInvalidHandle;
  }
  auto* record = static_cast<WexArrayRecord*>(wexHandle_lock(array));
  *record = {kWexTagArray, kInitialCapacity, 0, data};
  wexHandle_unlock(array);
  return array;
}

void wexArray_destroy(WexHandle array) {
  // Copied out because the record must be unlocked before its block is freed, and the data handle
  // is still needed then.
  WexHandle data;
  {
    WexLock lock(array, 0, kWexTagArray);
    if (!lock) return;
    auto* record = lock.as<WexArrayRecord>();
    record->tag = 0;
    data = record->data;
  }
  wexHandle_free(data);
  wexHandle_free(array);
}

std::int32_t wexArray_count(WexHandle array) { return wexHandle_readInt(array, 0, kWexTagArray, ARRAY_FIELD(count)); }

std::int32_t wexArray_capacity(WexHandle array) {
  return wexHandle_readInt(array, 0, kWexTagArray, ARRAY_FIELD(capacity));
}

std::int32_t wexArray_get(WexHandle array, std::int32_t index) {
  WexLock lock(array, 0, kWexTagArray);
  if (!lock) return 0;
  auto* record = lock.as<WexArrayRecord>();
  if (index < 0 || index >= record->count) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  auto* values = static_cast<std::int32_t*>(wexHandle_lock(record->data));
  std::int32_t value = values[index];
  wexHandle_unlock(record->data);
  return value;
}

// The count is a valid insertion index, so the value lands just behind the last one.
std::int32_t wexArray_append(WexHandle array, std::int32_t value) {
  return wexArray_insert(array, value, wexArray_count(array));
}

std::int32_t wexArray_insert(WexHandle array, std::int32_t value, std::int32_t index) {
  WexLock lock(array, 0, kWexTagArray);
  if (!lock) return -1;
  auto* record = lock.as<WexArrayRecord>();
  if (index < 0 || index > record->count) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  if (record->count == 0x7FFFFFFF) return -1;
  // Growth comes before the data block is locked, because it replaces the record's data handle.
  if (record->count + 1 > record->capacity && !grow(record)) return -1;
  auto* values = static_cast<std::int32_t*>(wexHandle_lock(record->data));
  // The ranges overlap, hence memmove. With 3 values and index 1, two values move from slots 1-2
  // to slots 2-3.
  std::memmove(values + index + 1, values + index, static_cast<std::size_t>(record->count - index) * 4);
  values[index] = value;
  ++record->count;
  wexHandle_unlock(record->data);
  return 0;
}

void wexArray_remove(WexHandle array, std::int32_t index) {
  WexLock lock(array, 0, kWexTagArray);
  if (!lock) return;
  auto* record = lock.as<WexArrayRecord>();
  if (index < 0 || index >= record->count) return wexRaiseError(kWexErrorBadArgument);
  auto* values = static_cast<std::int32_t*>(wexHandle_lock(record->data));
  // With 3 values and index 1, one value moves down; removing the last moves none. The capacity
  // stays.
  std::memmove(values + index, values + index + 1, static_cast<std::size_t>(record->count - index - 1) * 4);
  --record->count;
  wexHandle_unlock(record->data);
}

// Only the count is reset, so the data block is kept for later insertions.
void wexArray_clear(WexHandle array) { wexHandle_writeInt(array, 0, kWexTagArray, ARRAY_FIELD(count), 0); }
