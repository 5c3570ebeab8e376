#include <zlib.h>

#include "archive/archive_reader.h"

namespace quor {

// zlib's CRC-32 is the ZIP one: reflected polynomial, all-ones start, final complement.
std::uint32_t omArchive_crc32(const void* data, std::uint32_t length) {
  uLong crc = crc32(0L, Z_NULL, 0);
  if (data == nullptr || length == 0) return static_cast<std::uint32_t>(crc);
  return static_cast<std::uint32_t>(crc32(crc, static_cast<const Bytef*>(data), length));
}

}  // namespace quor
