// The names of control types: fixed codes by what the handler offers, extension codes
// (0x10000000 up, compared unsigned) through the type-name records that the extension
// controller classes register when Java first asks for their type. The list is VM-run
// data: each VM run starts with no record.
#pragma once

#include <cstdint>

#include "media/registry/media_handler.h"

namespace quor {

struct MediaControlTypeName {
  MediaControlTypeName* link;
  std::int32_t type;
  const char* name;  // UTF-8, not terminated
  std::int32_t length;
};

// Puts the record at the head of the list unless it is in the list already.
void registerControlTypeName(MediaControlTypeName* record);
// What an extension controller's nativeGetTypeID answers: its record entered, its type.
inline std::int32_t enterControlType(MediaControlTypeName& record) {
  registerControlTypeName(&record);
  return record.type;
}

// Whether the handler's typed control list holds the type and a record names it: then
// *name and *length are set, else they are left alone.
bool getControlTypeName(const MediaTypedControlList* list, std::int32_t type, const char** name, std::int32_t* length);
// The name of a control type for the handler (UTF-8, terminated); null when the handler
// lacks the control or no name is known.
const char* mediaControlName(const MediaHandler* handler, std::int32_t type, std::int32_t* length);

}  // namespace quor
