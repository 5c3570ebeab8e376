// Class-wide native finalizers: natives of other subsystems register a callback for a
// class; the collector offers every dying instance of that class (or of a subclass) to
// it, and a non-zero result keeps the object for one more collection.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

using NativeFinalizerCallback = int (*)(void* object);

// Caller-owned records (static storage), linked newest first.
struct NativeFinalizerRecord {
  NativeFinalizerRecord* next;
  ClassRecord* clazz;
  NativeFinalizerCallback callback;
};

int registerNativeFinalizer(NativeFinalizerRecord* record);
// Offers the object to the first record of its class or a superclass below
// java/lang/Object and returns the callback's result; with no such record the class's
// no-native-finalizer byte is set (it is not asked again) and 0 is returned.
int runNativeFinalizers(JavaObject* object);
// An empty registry (every VM start).
void resetNativeFinalizers();

}  // namespace quor
