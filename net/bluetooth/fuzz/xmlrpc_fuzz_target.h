// What the fuzzers and the mutation tests feed arbitrary bytes through: the value reader
// and the response reader (header scan, Content-length, methodResponse). Each aborts when
// a read breaks a rule that must hold for any input.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzzXmlRpcValue(const std::uint8_t* data, std::size_t size);
void fuzzXmlRpcResponse(const std::uint8_t* data, std::size_t size);
