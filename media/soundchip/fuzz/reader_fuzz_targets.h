// The bodies of the media reader fuzzers, shared with their replay test: each reads
// arbitrary bytes and aborts when what it read breaks the reader's own bounds.
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzSmfReader(const std::uint8_t* data, std::size_t size);
void FuzzSmafReader(const std::uint8_t* data, std::size_t size);
void FuzzWavReader(const std::uint8_t* data, std::size_t size);
void FuzzToneSequence(const std::uint8_t* data, std::size_t size);
