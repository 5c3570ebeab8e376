// Packs a host directory into a stored ZIP (see class_dir_archive.h).
#include "tools/vmrun/tests/class_dir_archive.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vm/classfile/crc32.h"

namespace quor {

namespace {

// ZIP fields are little-endian, so the low byte goes first and bits above 16 are dropped. Through
// put32, 0x04034b50 becomes the bytes 50 4B 03 04.
void put16(std::vector<char>& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

// One pass over the files appends each local header, name and content to zip and collects the
// matching directory entry in central, which goes behind the last file, followed by the end
// record. An existing folder without files thus gives a 22-byte archive, not an empty vector.
std::vector<char> packDirectoryAsZip(const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<char> zip, central;
  std::error_code error;
  if (!fs::is_directory(directory, error)) return zip;
  std::uint32_t count = 0;
  for (const auto& item : fs::recursive_directory_iterator(directory, error)) {
    if (!item.is_regular_file()) continue;
    std::string name = fs::relative(item.path(), directory).generic_string();
    std::ifstream in(item.path(), std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint32_t crc = crc32Update(0, data.data(), data.size());
    // Taken before the local header is appended, because the directory entry must point at that
    // header. With a 7-character name and 100 bytes of data first, the second file starts at 30 +
    // 7 + 100 = 137.
    auto offset = static_cast<std::uint32_t>(zip.size());
    auto size = static_cast<std::uint32_t>(data.size());
    put32(zip, 0x04034b50);
    put16(zip, 10); put16(zip, 0); put16(zip, 0); put16(zip, 0); put16(zip, 0);
    // The entries are stored uncompressed (method 0), so the compressed and the plain size are the
    // same number.
    put32(zip, crc); put32(zip, size); put32(zip, size);
    put16(zip, static_cast<std::uint32_t>(name.size())); put16(zip, 0);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());
    put32(central, 0x02014b50);
    put16(central, 20); put16(central, 10); put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0);
    put32(central, crc); put32(central, size); put32(central, size);
    put16(central, static_cast<std::uint32_t>(name.size())); put16(central, 0); put16(central, 0);
    put16(central, 0); put16(central, 0); put32(central, 0); put32(central, offset);
    central.insert(central.end(), name.begin(), name.end());
    ++count;
  }
  // Must be read before central is appended, since the end record gives the place where the
  // directory begins.
  auto centralOffset = static_cast<std::uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  put32(zip, 0x06054b50);
  put16(zip, 0); put16(zip, 0); put16(zip, count); put16(zip, count);
  put32(zip, static_cast<std::uint32_t>(central.size())); put32(zip, centralOffset); put16(zip, 0);
  return zip;
}

}  // namespace quor
