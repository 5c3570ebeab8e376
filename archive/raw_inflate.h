// Raw DEFLATE decoding with the archive reader's exactness rule.
//
// A JAR entry is accepted only when its deflate stream ends exactly at the
// compressed size and yields exactly the uncompressed size; anything else is a
// damaged or crafted entry. zlib does the decoding for now; the VM's own inflater
// may take its place behind this function.
#pragma once

#include <cstdint>

namespace quor {

// Hands out the next piece of compressed input: sets *chunk and returns its length
// (1 or more), or a negative value when the input cannot be read.
using InflateChunkSource = std::int32_t (*)(void* source, const std::uint8_t** chunk);

// True when the stream decoded completely, consumed exactly compressedSize bytes
// and produced exactly outputSize bytes into destination.
bool inflateRawExact(InflateChunkSource next, void* source, std::uint32_t compressedSize,
                     std::uint8_t* destination, std::uint32_t outputSize);

}  // namespace quor
