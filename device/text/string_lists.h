// Java String arrays and NUL-separated UTF-16 lists: each item ended by a 0 unit, one
// more 0 unit after the last. Natives hand lists of addresses and numbers to porting
// functions this way and turn the lists they get back into String arrays.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

// Over the first length elements, the non-null, non-empty Strings up to maxItems of
// them: the sum of their characters + 1, plus 1 for the list's end; 0 for a null array
// or maxItems below 1.
std::int32_t StringArrayUtf16Size(const void* array, std::int32_t maxItems, std::int32_t length);
// Writes those Strings as a list into buffer (StringArrayUtf16Size units); *count: the
// units written, the final 0 included (0 when the size is 0).
void StringArrayToUtf16List(const void* array, std::int32_t maxItems, std::int32_t length, std::uint16_t* buffer,
                            std::int32_t* count);
// A new String array of capacity elements filled from a list of units units: an item's
// leading tab is dropped and an empty item leaves its element null; the list ends at a
// double 0, after capacity items or when the units run out. *count: the items taken.
// Null with java/lang/OutOfMemoryError raised when the array cannot be created.
quor::JavaArray* Utf16ListToStringArray(const std::uint16_t* list, std::int32_t units, std::int32_t capacity,
                                        std::int32_t* count);
