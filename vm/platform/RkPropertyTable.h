// The porting layer's added-property table: the system properties that the platform
// adds to the VM's own (the seven defaults of the table's creation, the media and
// Bluetooth defaults of the platform's start, the SMS centre of the messaging service
// and the developer's -D options). System.getProperty reads it through the handset's
// property lookup (vmhost/handset_properties) after the handset's own getters; it is
// the one table every writer puts into.
#pragma once

#include <cstdint>

namespace quor {

// Capacity 32 with the seven defaults: 0, or -1 when no table can be had.
std::int32_t RkPropertyTableInitialize();
void RkPropertyTableFinalize();
// Names and values are kept by reference. An earlier pair of the same name wins. 0, -1 out of memory.
std::int32_t RkPropertyPut(const char* name, const char* value);
// The value of the first pair whose name is a prefix of the key; null when none.
const char* RkPropertyTableLookup(const char* key);
std::int32_t RkPropertyTableCount();

}  // namespace quor
