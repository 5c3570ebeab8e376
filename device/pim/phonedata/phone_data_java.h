// What the phone-data natives share: Java texts copied out of the heap, NUL-separated
// UTF-16 lists built from String arrays (device/text/string_lists.h turns lists back
// into them), and field lookups.
// Copies live in host memory, so no collection can move what a porting call reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/rom/vm_records.h"

namespace quor {

using Units = std::vector<std::uint16_t>;

// The String's characters and a terminator; empty for null.
Units JavaTextWithTerminator(const void* string);
// Up to `look` elements of the array (null and empty ones skipped), at most `count`
// taken, each followed by a terminator, the list closed by one more; empty when the
// array is null, count is 0 or less, or no text is taken.
Units JavaListOf(const void* array, std::int32_t look, std::int32_t count);

// A String of the units up to the first 0 (at most max); the String creators end the
// run when the heap is full.
JavaString* NewStringFromUnits(const std::uint16_t* units, std::int32_t max);

// 0 when the class is found; sets *clazz.
bool FindJavaClass(const char* name, ClassRecord** clazz);

}  // namespace quor
