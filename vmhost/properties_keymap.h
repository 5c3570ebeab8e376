// The porting layer's small option table and the VM's key map for the key natives; the
// added-property table is the platform layer's (vm/platform/RkPropertyTable.h).
#pragma once

#include <cstdint>

#include "vm/platform/RkPropertyTable.h"

namespace quor {

// "key_sample_1"/"key_sample_2"; null for others.
const char* RkOptionLookup(const char* key);

struct KeyMapEntry {
  std::int32_t code;
  const char* name;
  std::int32_t nameLength;
};
constexpr std::int32_t kKeyMapSlots = 27;
constexpr std::int32_t kExtraKeyBase = 256;
// Back to the built-in table with the two application keys as extra keys.
void omKeyMap_reset();
// Slot 0-26, 256 + n for extra key n, -1 unknown.
std::int32_t omKeyMap_findKey(std::int32_t code);
// The code of a slot or extra index; other values unchanged.
std::int32_t omKeyMap_codeOf(std::int32_t slot);
// The name of a key code and its length (the standard slots, the extra keys, then the
// keys that reach the application under their own code); null and 0 when none.
const char* omKeyMap_nameOf(std::int32_t code, std::int32_t* length);
// Copies a standard table over the built-in one except the empty slots; keeps extra keys by reference.
void omKeyMap_install(const KeyMapEntry* standard, const KeyMapEntry* extra, std::int32_t extraCount);

}  // namespace quor
