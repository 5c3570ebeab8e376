// What the socket and datagram push handlers share: reading a push connection string
// and checking a push filter.
#pragma once

#include <cstdint>

// The port after the first "://": nothing or a lone ':' gives 0; ':' and decimal digits
// that make up the rest, with a value up to 65535, give that port; anything else (a host
// name, other characters, a number out of range, an empty string) gives -1.
std::int32_t PushConnectionPort(const char* connection, std::int32_t length);
// 1 to 15 characters, each a digit, '*', '.' or '?'.
bool PushFilterValid(const char* filter, std::int32_t length);
