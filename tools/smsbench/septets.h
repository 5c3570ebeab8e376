// Unpacking of GSM 7-bit default-alphabet text (3GPP TS 23.038 packing:
// least significant bits first, eight characters in seven bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Up to count characters; stops at the last character that lies wholly inside the bytes.
std::vector<uint8_t> BenchUnpackSeptets(const uint8_t* bytes, size_t length, size_t count);
