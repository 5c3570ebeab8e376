// Text that a handler function writes into a caller's buffer of UTF-16 characters and
// counts: tried in a VM heap buffer of a first size, then once more in one of exactly
// the count the function asked for.
#pragma once

#include <cstdint>

#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

namespace quor::media_natives {

enum class EmptyText { kNull, kEmptyString };

// Pushes the String the function gives, `call(buffer, capacity)` answering the count
// (negative on failure); null when it fails or a buffer cannot be had, and for a count
// of 0 as `empty` says.
template <typename Call>
void PushGrownText(Call call, std::int32_t firstCapacity = 128, EmptyText empty = EmptyText::kEmptyString) {
  std::int32_t capacity = firstCapacity;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto* buffer = static_cast<std::uint16_t*>(allocHeapBuffer(static_cast<std::int64_t>(capacity) * 2));
    if (!buffer) return pushObjectResult(nullptr);
    std::int32_t count = call(buffer, capacity);
    if (count > capacity && attempt == 0) {
      freeHeapBuffer(buffer);
      capacity = count;
      continue;
    }
    JavaString* text = nullptr;
    if (count > 0 && count <= capacity) text = nativeNewStringFromChars(buffer, count);
    else if (count == 0 && empty == EmptyText::kEmptyString) text = nativeNewStringFromChars(buffer, 0);
    freeHeapBuffer(buffer);
    return pushObjectResult(text);
  }
}

}  // namespace quor::media_natives
