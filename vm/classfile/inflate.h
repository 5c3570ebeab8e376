// DEFLATE (RFC 1951) decoders: one for the class path, reading compressed input
// through a 256-byte VM buffer, and one for the host's archive library, fetching one
// byte per call and taking its table memory from the caller.
//
// Both insist that the stream uses exactly the given compressed length (no byte
// more, none less) and yields exactly the expected length; anything else fails.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

// (stream, destination, count) -> bytes delivered; 0 or less when none.
using InflateReadFunction = int (*)(void* stream, void* destination, int count);
// (source, fetch state) -> the next byte.
using InflateFetchFunction = int (*)(const void* source, void* fetchState);

struct InflateMemoryContext {
  void* (*allocate)(void* context, std::size_t bytes);  // null on failure
  void (*release)(void* context, void* block);
  void* context;
};

// Decodes into *output (room for expectedLength bytes) and advances *output past the
// bytes written. 1 on success, 0 on failure. Allocates nothing, so a heap block given
// as output stays where it is during the decode.
int inflateJarData(void* stream, InflateReadFunction read, std::uint32_t compressedLength, std::uint8_t** output,
                   std::uint32_t expectedLength);

int inflateRaw(InflateMemoryContext* memory, const void* source, InflateFetchFunction fetch,
               std::uint32_t compressedLength, std::uint8_t** output, std::uint32_t expectedLength,
               void* fetchState);

}  // namespace quor
