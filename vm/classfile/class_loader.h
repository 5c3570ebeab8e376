// Class loading and linking: a raw class record and every raw class above it are
// parsed from the class path, then linked from the top down (superclass and
// interface checks, instance layout).
//
// A failed load returns every class this call took out of CLASS_RAW to CLASS_RAW, so
// that a later use loads them again instead of meeting a half-loaded superclass.
#pragma once

#include <cstdint>

namespace quor {

struct ClassRecord;

constexpr std::uint32_t kMaxInstanceWords = 65536;

// Loads and links the class and its unlinked superclasses; raises on every failure
// with the message rewritten to start with this class's name.
void loadClassWithSuperclasses(ClassRecord* clazz);

// Back to a raw record: everything from the superclass field on is cleared.
void clearClassToRaw(ClassRecord* clazz);

}  // namespace quor
