// Memory hooks for the engine's tests: malloc-backed, counting the blocks that are out,
// and able to refuse allocations after a budget to drive the out-of-memory paths.
#pragma once

#include <cstdint>

namespace m3gtest {

std::int64_t blocksOut();
// Allocations left before the hooks answer null; negative: no limit.
void setAllocationBudget(std::int64_t allocations);

}  // namespace m3gtest
