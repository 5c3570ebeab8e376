/*
 * Builds a keypad button's key list by scanning kPcKeys in order.
 */
#include "pc_key_table.h"

std::string PcKeysOfKeypadButton(int code) {
  std::string names;
  for (const PcKey& key : kPcKeys) {
    if (key.keypad != code) continue;
    if (!names.empty()) names += ", ";
    names += key.name;
  }
  return names;
}
