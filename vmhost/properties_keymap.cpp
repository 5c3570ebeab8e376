// Options and the key map (see properties_keymap.h).
#include "vmhost/properties_keymap.h"

#include <cstring>

namespace quor {

namespace {

// Translates between key codes, slot numbers and key names, and answers two fixed option keys. A
// changeable 27-slot table starts as a copy of the built-in one and stands beside a pointer and
// count for the extra keys; lookups try the slots first, then the extras. Each key-map function
// but the reset itself fills the table on first use, so no start call is needed.
constexpr KeyMapEntry kBuiltIn[kKeyMapSlots] = {
    {48, "NUM0", 4}, {49, "NUM1", 4},  {50, "NUM2", 4},   {51, "NUM3", 4},    {52, "NUM4", 4},     {53, "NUM5", 4},
    {54, "NUM6", 4}, {55, "NUM7", 4},  {56, "NUM8", 4},   {57, "NUM9", 4},    {42, "STAR", 4},     {35, "POUND", 5},
    {0, nullptr, 0}, {0, nullptr, 0},  {0, nullptr, 0},   {0, nullptr, 0},    {-2, "LEFT", 4},     {-1, "UP", 2},
    {-5, "RIGHT", 5}, {-6, "DOWN", 4}, {-20, "SELECT", 6}, {-21, "SOFT1", 5}, {-22, "SOFT2", 5},   {-23, "SOFT3", 5},
    {0, nullptr, 0}, {-10, "SEND", 4}, {-8, "CLEAR", 5}};
// The position gives the extra index: -30 is found as 256 and -31 as 257.
constexpr KeyMapEntry kApplicationKeys[] = {{-30, "APPLICATION_1", 13}, {-31, "APPLICATION_2", 13}};
// The keys that reach an application under their own code, named after the PC keys that
// send them: every code a Canvas gets is a valid key code, which has a name. They belong
// to no slot and no extra key, so they have no game action.
constexpr KeyMapEntry kPlainKeys[] = {
    {66, "B", 1},      {68, "D", 1},      {71, "G", 1},      {72, "H", 1},      {73, "I", 1},   {74, "J", 1},
    {75, "K", 1},      {76, "L", 1},      {78, "N", 1},      {82, "R", 1},      {84, "T", 1},   {85, "U", 1},
    {86, "V", 1},      {88, "X", 1},      {89, "Y", 1},      {90, "Z", 1},      {112, "DELETE", 6},
    {121, "F10", 3},   {124, "F13", 3},   {125, "F14", 3},   {126, "F15", 3},   {127, "F16", 3},
    {128, "F17", 3},   {129, "F18", 3},   {130, "F19", 3},   {131, "F20", 3},   {132, "F21", 3},
    {133, "F22", 3},   {134, "F23", 3},   {135, "F24", 3}};

KeyMapEntry keyMap[kKeyMapSlots];
const KeyMapEntry* extraKeys = kApplicationKeys;
std::int32_t extraCount = 2;
bool keyMapReady = false;

void ensureKeyMap() {
  if (!keyMapReady) omKeyMap_reset();
}

// These are the positions of the {0, nullptr, 0} rows above. Without this test a search for code 0
// would find slot 12.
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

// Code -2 gives slot 16. A plain key such as 66 gives -1, because kPlainKeys is not searched here.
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
  // The plain name is a last resort: if an installed slot has code 66 but no name, the answer is
  // null, not "B".
  for (const KeyMapEntry& e : kPlainKeys)
    if (e.code == code && omKeyMap_findKey(code) < 0) return *length = e.nameLength, e.name;
  *length = 0;
  return nullptr;
}

void omKeyMap_install(const KeyMapEntry* standard, const KeyMapEntry* extra, std::int32_t extras) {
  // Must come first: otherwise the first lookup after an install would reset the map and lose the
  // installed keys.
  ensureKeyMap();
  // The array is read by slot number up to 26, so it needs all 27 entries. A null argument leaves
  // that part of the map as it is.
  if (standard)
    for (std::int32_t i = 0; i < kKeyMapSlots; ++i)
      if (!emptySlot(i)) keyMap[i] = standard[i];
  if (extra) {
    // Only the pointer is kept, so the caller's array must live until the next reset or
    // replacement.
    extraKeys = extra;
    extraCount = extras;
  }
}

}  // namespace quor
