// The handle-style native interface, its handle scopes and object queries: natives
// of this style keep every object in a handle (a native variable registered on
// TemporaryRoots), so the collector keeps the object alive wherever it is.
#pragma once

#include <cstdint>

#include "vm/vm_records.h"

namespace quor {

// A handle: the address of a native variable holding an object address (or NULL).
using OmHandle = void**;

constexpr std::int32_t kHandleInterfaceVersion = 0x10000;

std::uint32_t omHandleIF_getHandleMark();
void omHandleIF_releaseHandles(std::uint32_t mark);
// Stores NULL in the variable and registers it as a root until released.
void omHandleIF_declareHandle(OmHandle handle);
std::int32_t omHandleIF_getVersion();

// Stores the object's class (word 0) into the out handle.
void omHandleIF_getObjectClass(OmHandle object, OmHandle out);
// The String's count, or -1 for NULL.
std::int32_t omHandleIF_getStringLength(OmHandle string);
// Copies characters start .. start + n - 1 as UTF-16 units; nothing unless the range
// lies inside the String and n is at least 1.
void omHandleIF_getStringRegion(OmHandle string, std::int32_t start, std::int32_t n, std::uint16_t* destination);
// The array's length, or -1 for NULL.
std::int32_t omHandleIF_getArrayLength(OmHandle array);

}  // namespace quor
