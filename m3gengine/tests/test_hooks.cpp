/*
 * Every block handed out has a Prefix with its size in front of it, which tells the realloc hook
 * how much to copy. Realloc goes through the alloc and free hooks, so the count and the budget
 * apply to it as well. The counters are plain globals without locking, so the tests have to call
 * the engine from one thread.
 */
#include "test_hooks.h"

#include <cstdlib>
#include <cstring>

#include "m3g/m3g_engine.h"

namespace {
std::int64_t outstanding = 0;
std::int64_t budget = -1;

// The alignment pads the prefix to 16 bytes, so the address behind it keeps a 16-byte alignment.
struct alignas(16) Prefix {
  std::int32_t length;
};
}  // namespace

namespace m3gtest {
std::int64_t blocksOut() { return outstanding; }
void setAllocationBudget(std::int64_t allocations) { budget = allocations; }
}  // namespace m3gtest

void* m3gHostAlloc(std::int32_t, std::int32_t size) {
  if (size < 0) return nullptr;
  if (budget == 0) return nullptr;
  if (budget > 0) --budget;
  auto* p = static_cast<Prefix*>(std::calloc(1, sizeof(Prefix) + std::size_t(size)));
  if (!p) return nullptr;
  p->length = size;
  ++outstanding;
  return p + 1;
}

void* m3gHostRealloc(void* block, std::int32_t size) {
  if (size < 0) return nullptr;
  // The old block is freed only after the new one is filled, so a refused realloc leaves it valid.
  // Even shrinking uses up one allocation of the budget.
  void* grown = m3gHostAlloc(0, size);
  if (!grown || !block) return grown;
  const std::int32_t old = (static_cast<Prefix*>(block) - 1)->length;
  std::memcpy(grown, block, std::size_t(old < size ? old : size));
  m3gHostFree(block);
  return grown;
}

void m3gHostFree(void* block) {
  if (!block) return;
  std::free(static_cast<Prefix*>(block) - 1);
  --outstanding;
}
