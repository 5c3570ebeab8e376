// Pinning for native code: a pinned heap block is neither moved nor reclaimed by the
// collector. Pins nest up to 14; the count 15 marks blocks that never move.
#pragma once

#include <cstdint>

namespace quor {

// 1 not in the movable heap (nothing to pin), 0 a heap object, -1 NULL,
// -2 inside the heap but not four-byte aligned, -4 outside the heap (a native variable).
int checkPinnableObject(const void* address);
// 0 pinned (or nothing to pin); -1 the count would pass 14, or NULL; -2 / -4 as above.
int objectLock(void* object);
// 0 unpinned (or nothing to unpin); -1 the count was already 0, or NULL; -2 / -4 as above.
int objectUnlock(void* object);

// Where the invalid-address lines go (the VM's error log); stderr when unset.
using VmErrorLogSink = void (*)(const char* line);
void setVmErrorLogSink(VmErrorLogSink sink);

}  // namespace quor
