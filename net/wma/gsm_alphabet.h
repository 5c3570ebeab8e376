// The GSM 7-bit default alphabet of 3GPP TS 23.038: UCS-2 text to septets (escape 0x1B
// and nine characters of the extension table), septet packing least significant bit
// first, and the way back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The septets of the text, or false when a character has no default-alphabet form.
bool WmaTextToSeptets(const std::uint16_t* text, std::size_t count, std::vector<std::uint8_t>* septets);
// The number of septets the text needs (extension characters take 2); -1 when a
// character has no form or the text is empty.
std::int32_t WmaSeptetCount(const std::uint16_t* text, std::size_t count);
// Packs septets into bytes (ceil(7n / 8) of them).
std::vector<std::uint8_t> WmaPackSeptets(const std::vector<std::uint8_t>& septets);
// Up to count septets that lie wholly inside the bytes.
std::vector<std::uint8_t> WmaUnpackSeptets(const std::uint8_t* bytes, std::size_t length, std::size_t count);
// Septets to UCS-2: an escape followed by a septet outside the extension table, and
// septets without a character, yield nothing.
std::vector<std::uint16_t> WmaSeptetsToText(const std::vector<std::uint8_t>& septets);
