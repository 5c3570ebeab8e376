// The bodies of the com/ombrel/lang/LockableByteArray natives: the VM's pin count of
// a byte[] seen from Java code. The stack-style native wrappers pop the array and
// push the boolean these give.
#pragma once

#include "vm/rom/vm_records.h"

namespace quor {

// java/lang/NullPointerException for null.
bool lockableByteArrayIsLocked(JavaArray* array);
// false for null, or when the pin count is full.
bool lockableByteArrayLock(JavaArray* array);
// false for null, or when the array was not pinned.
bool lockableByteArrayUnlock(JavaArray* array);

}  // namespace quor
