// System properties: the platform's property service answers first, then the VM's
// built-in table. Keys and values are NUL-terminated UTF-8; the platform works in
// UTF-16. VM thread only: an answer of the platform lives in one shared buffer and is
// valid until the next lookup.
#pragma once

#include <cstdint>

namespace quor {

// The platform's property service (the application manager's RkPropertyGetString):
// the UTF-16 value and its length in units, or null when it does not know the key.
using PlatformPropertyGetString = const std::uint16_t* (*)(const std::uint16_t* key, std::int32_t keyLength,
                                                           std::int32_t* valueLength);
// null: a platform that knows no key.
void setPlatformPropertySource(PlatformPropertyGetString source);

constexpr std::int32_t kPropertyBufferBytes = 512;
constexpr std::int32_t kPropertyKeyUnits = kPropertyBufferBytes / 2;

void initPropertyBuffer();
const char* lookupSystemProperty(const char* key);
const char* lookupBuiltInProperty(const char* key);

}  // namespace quor
