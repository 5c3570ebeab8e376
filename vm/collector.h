// The garbage collector's entry points used by the allocators. Until the exact
// compacting collector exists, a collection reclaims nothing; the allocators and
// permanent space already call it where they must.
#pragma once

#include <cstdint>

namespace quor {

// Collects with a request of requestWords words (header included) in mind.
void collectGarbage(std::uint32_t requestWords);

// Test and tracing hook called at the start of every collection (null for none).
using CollectionHook = void (*)(std::uint32_t requestWords);
void setCollectionHook(CollectionHook hook);

}  // namespace quor
