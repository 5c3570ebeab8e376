// The bodies of the image decoder fuzzers, shared with the replay test: each takes any
// bytes, must never crash or read outside them, and must free all it allocated
// (it aborts when platform memory is left behind).
#pragma once

#include <cstddef>
#include <cstdint>

void fuzzPngDecode(const std::uint8_t* data, std::size_t size);
void fuzzJpegDecode(const std::uint8_t* data, std::size_t size);
void fuzzBmpEncode(const std::uint8_t* data, std::size_t size);
// RkImageCreateFromData with the PNG and JPEG entries in the decoder table.
void fuzzImageData(const std::uint8_t* data, std::size_t size);
