// Control type names (see control_type_names.h) and MediaControl.nativeGetControlName.
#include "media/natives/control_type_names.h"

#include <cstring>

#include "media/natives/media_native_support.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {

namespace {

constexpr std::uint32_t kFirstExtensionType = 0x10000000;

// The newest record of this VM run; null: none yet (the list is only its end).
VM_BSS MediaControlTypeName* gTypeNames;

// One fixed code with its name and a test of whether a given handler has that control.
struct FixedName {
  std::int32_t type;
  const char* name;
  bool (*offered)(const MediaHandler&);
};

// A handler without controllers gets an empty table, so the tests below can read a member without
// checking the pointer first.
const MediaControllerTable& tableOf(const MediaHandler& h) {
  static const MediaControllerTable kNone;
  return h.controllers ? *h.controllers : kNone;
}

// Most tests look in the controller table, but Volume, Event and User depend on the handler itself
// and Multi on its extension. ToneSeq is offered by every handler. Each code appears once, so the
// order has no effect on the result.
const FixedName kFixedNames[] = {
    {1, "Volume", [](const MediaHandler& h) { return h.volumeFunctions != nullptr; }},
    {2, "Speed", [](const MediaHandler& h) { return tableOf(h).speed != nullptr; }},
    {3, "Tempo", [](const MediaHandler& h) { return tableOf(h).tempo != nullptr; }},
    {4, "Stop", [](const MediaHandler& h) { return tableOf(h).stop != nullptr; }},
    {5, "Pitch", [](const MediaHandler& h) { return tableOf(h).pitch != nullptr; }},
    {16, "Video", [](const MediaHandler& h) { return tableOf(h).video != nullptr; }},
    {17, "Frame", [](const MediaHandler& h) { return tableOf(h).frame != nullptr; }},
    {18, "Snapshot", [](const MediaHandler& h) { return tableOf(h).snapshot != nullptr; }},
    {256, "MetaData", [](const MediaHandler& h) { return tableOf(h).metadata != nullptr; }},
    {512, "MIDI", [](const MediaHandler& h) { return tableOf(h).midi != nullptr; }},
    {1024, "Record", [](const MediaHandler& h) { return tableOf(h).record != nullptr; }},
    {4096, "ToneSeq", [](const MediaHandler&) { return true; }},
    {4352, "Sync", [](const MediaHandler& h) { return tableOf(h).sync != nullptr; }},
    {4480, "Multi", [](const MediaHandler& h) { return h.extension && h.extension->multi; }},
    {0xFFFF, "Event", [](const MediaHandler& h) { return h.eventFunctions != nullptr; }},
    {0x10000, "User", [](const MediaHandler& h) { return h.userFunctions != nullptr; }},
};

}  // namespace

// The search comes first because linking a record twice would close the list into a ring. With B
// linked to A, entering A again would link A to B, and a walk for an unknown type would never end.
void registerControlTypeName(MediaControlTypeName* record) {
  for (const MediaControlTypeName* r = gTypeNames; r; r = r->link)
    if (r == record) return;
  // The old head has to be stored in the record before the head moves, or the older records would
  // be lost.
  record->link = gTypeNames;
  gTypeNames = record;
}

bool getControlTypeName(const MediaTypedControlList* list, std::int32_t type, const char** name, std::int32_t* length) {
  // A registered name is not enough: this handler's own list has to hold the type as well.
  if (!media_natives::FindTypedControl(list, type)) return false;
  // The walk starts at the newest record, so of two records with the same type the later one wins.
  for (const MediaControlTypeName* r = gTypeNames; r; r = r->link) {
    if (r->type != type) continue;
    *name = r->name;
    *length = r->length;
    return true;
  }
  return false;
}

const char* mediaControlName(const MediaHandler* handler, std::int32_t type, std::int32_t* length) {
  if (!handler) return nullptr;
  // The cast makes a negative type count as large: -1 becomes 0xFFFFFFFF and is looked up as an
  // extension code, while 0x10000 is still a fixed one.
  if (static_cast<std::uint32_t>(type) >= kFirstExtensionType) {
    const char* name = nullptr;
    if (!handler->extension || !getControlTypeName(handler->extension->typed, type, &name, length)) return nullptr;
    return name;
  }
  for (const FixedName& fixed : kFixedNames) {
    if (fixed.type != type) continue;
    // The code is known but the handler lacks the control. No later entry can match, so the search
    // ends here.
    if (!fixed.offered(*handler)) return nullptr;
    *length = static_cast<std::int32_t>(std::strlen(fixed.name));
    return fixed.name;
  }
  // A code below the extension range that is not in the table has no name, and *length is left
  // unset.
  return nullptr;
}

}  // namespace quor

using namespace quor;

extern "C" {

// (handler, control type)
void Java_com_ombrel_media_core_MediaControl_nativeGetControlName() {
  std::int32_t length = 0;
  const char* name = mediaControlName(media_natives::HandlerParameter(0), nativeIntParameter(1), &length);
  // The length counts only when there is a name. Otherwise Java gets null.
  pushObjectResult(name ? nativeNewStringFromUtf8(name, length) : nullptr);
}

}  // extern "C"
