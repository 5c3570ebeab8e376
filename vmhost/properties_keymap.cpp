// Options and the key map (see properties_keymap.h).
#include "vmhost/properties_keymap.h"

#include <cstring>

namespace quor {

namespace {

constexpr KeyMapEntry kBuiltIn[kKeyMapSlots] = {
    {48, "NUM0", 4}, {49, "NUM1", 4},  {50, "NUM2", 4},   {51, "NUM3", 4},    {52, "NUM4", 4},     {53, "NUM5", 4},
    {54, "NUM6", 4}, {55, "NUM7", 4},  {56, "NUM8", 4},   {57, "NUM9", 4},    {42, "STAR", 4},     {35, "POUND", 5},
    {0, nullptr, 0}, {0, nullptr, 0},  {0, nullptr, 0},   {0, nullptr, 0},    {-2, "LEFT", 4},     {-1, "UP", 2},
    {-5, "RIGHT", 5}, {-6, "DOWN", 4}, {-20, "SELECT", 6}, {-21, "SOFT1", 5}, {-22, "SOFT2", 5},   {-23, "SOFT3", 5},
    {0, nullptr, 0}, {-10, "SEND", 4}, {-8, "CLEAR", 5}};
constexpr KeyMapEntry kApplicationKeys[] = {{-30, "APPLICATION_1", 13}, {-31, "APPLICATION_2", 13}};

KeyMapEntry keyMap[kKeyMapSlots];
const KeyMapEntry* extraKeys = kApplicationKeys;
std::int32_t extraCount = 2;
bool keyMapReady = false;

void ensureKeyMap() {
  if (!keyMapReady) omKeyMap_reset();
}

bool emptySlot(std::int32_t slot) { return (slot >= 12 && slot <= 15) || slot == 24; }

}  // namespace

const char* RkOptionLookup(const char* key) {
  if (!std::strcmp(key, "key_sample_1")) return "property_sample_1";
  if (!std::strcmp(key, "key_sample_2")) return "property_sample_2";
  return nullptr;
}

void omKeyMap_reset() {
  std::memcpy(keyMap, kBuiltIn, sizeof keyMap);
  extraKeys = kApplicationKeys;
  extraCount = 2;
  keyMapReady = true;
}

std::int32_t omKeyMap_findKey(std::int32_t code) {
  ensureKeyMap();
  for (std::int32_t i = 0; i < kKeyMapSlots; ++i)
    if (!emptySlot(i) && keyMap[i].code == code) return i;
  for (std::int32_t n = 0; n < extraCount; ++n)
    if (extraKeys[n].code == code) return kExtraKeyBase + n;
  return -1;
}

std::int32_t omKeyMap_codeOf(std::int32_t slot) {
  ensureKeyMap();
  if (slot >= 0 && slot < kKeyMapSlots) return keyMap[slot].code;
  if (slot >= kExtraKeyBase && slot < kExtraKeyBase + extraCount) return extraKeys[slot - kExtraKeyBase].code;
  return slot;
}

const char* omKeyMap_nameOf(std::int32_t code, std::int32_t* length) {
  ensureKeyMap();
  for (const KeyMapEntry& e : keyMap)
    if (e.name && e.code == code) return *length = e.nameLength, e.name;
  for (std::int32_t n = 0; n < extraCount; ++n)
    if (extraKeys[n].code == code) return *length = extraKeys[n].nameLength, extraKeys[n].name;
  *length = 0;
  return nullptr;
}

void omKeyMap_install(const KeyMapEntry* standard, const KeyMapEntry* extra, std::int32_t extras) {
  ensureKeyMap();
  if (standard)
    for (std::int32_t i = 0; i < kKeyMapSlots; ++i)
      if (!emptySlot(i)) keyMap[i] = standard[i];
  if (extra) {
    extraKeys = extra;
    extraCount = extras;
  }
}

}  // namespace quor
