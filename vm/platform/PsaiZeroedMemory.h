// PsaiMemoryAllocZeroed: a block of the platform's native memory (Psai.h's
// PsaiMemoryAlloc, freed with PsaiMemoryFree) that reads as zeros. Memory the process
// never wrote is left untouched, so a large block that is never used costs no pages.
#pragma once

#include <cstddef>

void* PsaiMemoryAllocZeroed(std::size_t size);
