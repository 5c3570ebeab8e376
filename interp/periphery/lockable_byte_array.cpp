#include "interp/periphery/lockable_byte_array.h"

#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"

namespace quor {

// A null array has no header to read; Java code gets the exception it would get from
// any other use of a null array.
bool lockableByteArrayIsLocked(JavaArray* array) {
  if (!array) throwByClassName("java/lang/NullPointerException");
  return headerOf(array)->pinCount() != 0;
}

bool lockableByteArrayLock(JavaArray* array) { return array && pinHeapBlock(array) == 0; }

bool lockableByteArrayUnlock(JavaArray* array) { return array && unpinHeapBlock(array) == 0; }

}  // namespace quor
