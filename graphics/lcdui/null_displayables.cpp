// The null-displayable list (see null_displayables.h): a small table in the VM's
// per-run data, so every run starts without a list.
#include "graphics/lcdui/null_displayables.h"

#include <cstring>

#include "vm/execution/class_lookup.h"
#include "vm/native/native_interface.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"

namespace {

constexpr int kMaxNames = 16;
constexpr std::size_t kMaxNameBytes = 128;

// exists is kept apart from count because a list emptied by removals is still there and accepts
// names.
struct NullDisplayableList {
  std::int32_t exists;
  std::int32_t count;
  char names[kMaxNames][kMaxNameBytes];
};
VM_BSS NullDisplayableList list;

int find(const char* name) {
  for (int i = 0; i < list.count; ++i)
    if (std::strcmp(list.names[i], name) == 0) return i;
  return -1;
}

}  // namespace

std::int32_t initNullDisplayableNames() {
  if (list.exists) return 0;
  // The flag must be set before the add, which returns -1 while no list exists.
  list.exists = 1;
  list.count = 0;
  return addNullDisplayableName("javax/microedition/midlet/NullDisplayable");
}

bool hasNullDisplayableNames() { return list.exists != 0; }

std::int32_t addNullDisplayableName(const char* name) {
  if (!list.exists || !name) return -1;
  std::size_t length = std::strlen(name);
  // At most 127 characters fit, leaving a byte for the terminator that the copy of length + 1
  // takes along.
  if (length >= kMaxNameBytes) return -1;
  // Testing for a duplicate before the full table lets a listed name return 0 even with 16
  // entries.
  if (find(name) >= 0) return 0;
  if (list.count >= kMaxNames) return -1;
  std::memcpy(list.names[list.count++], name, length + 1);
  return 0;
}

void removeNullDisplayableName(const char* name) {
  int at = name ? find(name) : -1;
  if (at < 0) return;
  // Later names move down one slot to keep the used entries contiguous: removing index 0 of 3
  // moves 1 to 0 and 2 to 1, leaving count 2.
  for (int i = at; i + 1 < list.count; ++i) std::memcpy(list.names[i], list.names[i + 1], kMaxNameBytes);
  --list.count;
}

std::int32_t isNullDisplayable(const quor::JavaObject* object) {
  if (!object) return 0;
  for (int i = 0; i < list.count; ++i) {
    // A name no loader can read matches nothing; the failed load throws nothing.
    quor::ClassRecord* listed = quor::nativeFindClass(list.names[i]);
    if (!listed) continue;
    for (quor::ClassRecord* c = object->clazz.get(); c && c->superclass; c = c->superclass.get())
      if (c == listed) return 1;
  }
  return 0;
}
