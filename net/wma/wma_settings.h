// Host and port settings of the messaging link between the emulator's SMS/CBS
// transport and the messaging test server. Process-wide; set from the start-up
// options before the transport (or smsbench) opens its socket.
//
// The defaults are client port 10000, server port 10001 and server "localhost". smsbench
// (tools/smsbench) links the same library and packet code, so both ends agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint16_t kWmaDefaultClientPort = 10000;
inline constexpr uint16_t kWmaDefaultServerPort = 10001;
inline constexpr size_t kWmaServerNameMax = 255;

// Decimal digits only, value at most 65535; an empty text sets 0.
// 0 on success, -1 (setting unchanged) otherwise.
int WmaSetClientPort(const char* text, size_t length);
int WmaSetServerPort(const char* text, size_t length);

// At most 255 bytes; 0 on success, -1 (setting unchanged) otherwise.
int WmaSetServerName(const char* text, size_t length);

uint16_t WmaGetClientPort();
uint16_t WmaGetServerPort();
// The name as set, empty when none was set.
std::string WmaGetServerName();

// Back to the defaults (used where one process starts the link more than once).
void WmaResetSettings();
