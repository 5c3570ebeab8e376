// Throwing from VM code (see exceptions.h).
#include "vm/exceptions.h"

#include "vm/vm_data_sections.h"
#include "vm/vm_fatal.h"

namespace quor {

VM_BSS std::uint32_t vmPreallocatedOutOfMemoryError;

void throwThrowable(std::uint32_t throwable) {
  if (throwable == 0) vmFatalError("THROW called with NULL");
  throw VmThrow{throwable};
}

void throwWithMessage(const char* className, const char* message) {
  // Instances need class lookup and allocation of the execution core; until then every
  // throw by name ends the run with the text a linkage error gives.
  vmFatalErrorf("%s: %s.", className, message);
}

void throwOutOfMemoryError() { throwThrowable(vmPreallocatedOutOfMemoryError); }

}  // namespace quor
