// The ZIP CRC-32 (ISO 3309 / ITU-T V.42, reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

// Continues crc over the bytes; start with 0.
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t length);

}  // namespace quor
