// What the socket and datagram push handlers share: reading a push connection string,
// checking a push filter, and the address their listeners bind.
#pragma once

#include <cstdint>

// The port after the first "://": nothing or a lone ':' gives 0; ':' and decimal digits
// that make up the rest, with a value up to 65535, give that port; anything else (a host
// name, other characters, a number out of range, an empty string) gives -1.
std::int32_t PushConnectionPort(const char* connection, std::int32_t length);
// 1 to 15 characters, each a digit, '*', '.' or '?'.
bool PushFilterValid(const char* filter, std::int32_t length);

// Push listeners wait for the emulated network's peers on this machine: they bind the
// loopback address (host order), at the first registration and when restored at power-on.
constexpr std::uint32_t kPushListenAddress = 0x7F000001;
