// Pinning (see pinning.h).
#include "vm/memory/pinning.h"

#include <cstdio>

#include "vm/memory/heap.h"
#include "vm/support/vm_printf.h"

namespace quor {

namespace {

VmErrorLogSink errorLogSink = nullptr;

void logLine(const char* line) {
  if (errorLogSink) errorLogSink(line);
  else std::fputs(line, stderr);
}

// Prints the low 32 bits of the address.
void logInvalid(const void* address) {
  char line[64];
  bufferPrintf(line, sizeof line, "objectLock/Unlock: invalid object %08x\n",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address)));
  logLine(line);
}

}  // namespace

void setVmErrorLogSink(VmErrorLogSink sink) { errorLogSink = sink; }

// The immovable test comes before the classification, so such an address gives 1 and logs nothing.
// Failures log the address first and, except for null, a second line with the reason.
int checkPinnableObject(const void* address) {
  if (!address) {
    logInvalid(address);
    return -1;
  }
  if (isImmovableAddress(address)) return 1;
  int kind = classifyHeapAddress(address);
  if (kind == -4) {
    logInvalid(address);
    logLine("  not object but C variable\n");
    return -4;
  }
  if (kind == -2) {
    logInvalid(address);
    logLine("  not four-byte aligned\n");
    return -2;
  }
  return 0;
}

int objectLock(void* object) {
  int kind = checkPinnableObject(object);
  if (kind < 0) return kind;
  // Immovable objects succeed without touching a pin count, in objectUnlock as well, so lock and
  // unlock can be paired without knowing the kind of address.
  if (kind == 1) return 0;
  return pinHeapBlock(object) == 0 ? 0 : -1;
}

int objectUnlock(void* object) {
  int kind = checkPinnableObject(object);
  if (kind < 0) return kind;
  if (kind == 1) return 0;
  return unpinHeapBlock(object) == 0 ? 0 : -1;
}

}  // namespace quor
