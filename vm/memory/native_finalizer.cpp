// Native finalizer registry (see native_finalizer.h).
#include "vm/memory/native_finalizer.h"

namespace quor {

namespace {

NativeFinalizerRecord* registry = nullptr;

}  // namespace

int registerNativeFinalizer(NativeFinalizerRecord* record) {
  if (!record) return 0;
  // Registering a record twice would make the list a cycle.
  for (NativeFinalizerRecord* r = registry; r; r = r->next) {
    if (r == record) return 0;
  }
  record->next = registry;
  registry = record;
  return 0;
}

int runNativeFinalizers(JavaObject* object) {
  ClassRecord* own = object->clazz.get();
  if (!own) return 0;
  for (NativeFinalizerRecord* r = registry; r; r = r->next) {
    // java/lang/Object (the class without a superclass) never matches.
    for (ClassRecord* c = own; c && c->superclass; c = c->superclass.get()) {
      if (c == r->clazz) return r->callback ? r->callback(object) : 0;
    }
  }
  own->noNativeFinalizer = 1;
  return 0;
}

void resetNativeFinalizers() { registry = nullptr; }

}  // namespace quor
