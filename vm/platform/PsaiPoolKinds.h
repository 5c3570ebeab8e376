// Internal: the makers of the five pools, each defined beside the calls that use
// its pool, called once in pool order by PsaiPool.cpp.
#pragma once

#include "vm/platform/PsaiPool.h"

PsaiResourcePool* psaiMakeEventPool();
PsaiResourcePool* psaiMakeThreadPool();
PsaiResourcePool* psaiMakeMemoryPool();
PsaiResourcePool* psaiMakeTimerPool();
PsaiResourcePool* psaiMakeMutexPool();
