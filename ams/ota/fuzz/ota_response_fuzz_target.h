#pragma once

#include <cstddef>
#include <cstdint>

// One input through the response header readers and the URL parser; aborts when a
// result points outside the input.
void fuzzOtaResponse(const std::uint8_t* data, std::size_t size);
