// Test helpers for the archive reader and the inflaters: raw DEFLATE data from the
// system zlib (an independent producer, loaded at run time so that the VM never links
// it) and a small ZIP writer whose every field a test can falsify.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quor::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// zlib's compress2 output without its 2-byte header and 4-byte Adler-32 trailer.
inline Bytes zlibDeflate(const Bytes& input, int level) {
  using Compress2 = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long, int);
  // Loaded on the first call and never closed, so later calls reuse the same handle.
  static void* library = dlopen("libz.so.1", RTLD_NOW);
  if (!library) throw std::runtime_error("libz.so.1 not found");
  auto compress2 = reinterpret_cast<Compress2>(dlsym(library, "compress2"));
  // compress2 needs room for data that does not shrink: 1000 input bytes get 1000 + 10 + 64 =
  // 1074. It then replaces size with the length written, which the cut below relies on.
  unsigned long size = input.size() + input.size() / 100 + 64;
  Bytes out(size);
  if (compress2(out.data(), &size, input.data(), input.size(), level) != 0) throw std::runtime_error("compress2");
  return Bytes(out.begin() + 2, out.begin() + static_cast<long>(size) - 4);
}

// Starts from 0, zlib's initial value, and passes all data in one call.
inline std::uint32_t referenceCrc32(const Bytes& data) {
  using Crc32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned);
  static void* library = dlopen("libz.so.1", RTLD_NOW);
  auto crc32 = reinterpret_cast<Crc32>(dlsym(library, "crc32"));
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<unsigned>(data.size())));
}

// Method 8 deflates data; any other method stores it unchanged. For the sizes and the checksum, -1
// means the real value, while 0 or more is written as given into both the local header and the
// directory. The data itself stays as it is.
struct ZipEntry {
  std::string name;
  Bytes data;
  std::uint16_t method = 8;
  // Falsifications; the defaults write a sound entry.
  std::int64_t uncompressedSize = -1;
  std::int64_t compressedSize = -1;
  std::int64_t crc = -1;
  std::uint16_t flags = 0;
  int level = 6;
};

struct ZipLayout {
  // Offsets in the archive do not include these bytes, as if the archive had been appended to
  // another file.
  std::size_t leadingBytes = 0;
  std::string comment;
  int commentLengthDelta = 0;  // written comment length minus the real one
};

// Writes the low byte first and drops everything above 16 bits.
inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// One pass writes each entry to file and its directory record to a separate buffer, because the
// directory must follow the last entry. The end record comes after both.
inline Bytes buildZip(const std::vector<ZipEntry>& entries, const ZipLayout& layout = {}) {
  Bytes file(layout.leadingBytes, 'x');
  Bytes directory;
  for (const ZipEntry& e : entries) {
    Bytes stored = e.method == 8 ? zlibDeflate(e.data, e.level) : e.data;
    auto crc = static_cast<std::uint32_t>(e.crc >= 0 ? e.crc : referenceCrc32(e.data));
    auto csize = static_cast<std::uint32_t>(e.compressedSize >= 0 ? e.compressedSize : stored.size());
    auto usize = static_cast<std::uint32_t>(e.uncompressedSize >= 0 ? e.uncompressedSize : e.data.size());
    // Must be taken before the header is appended. With a one-letter name and five stored bytes,
    // the first entry takes 30 + 1 + 5 = 36 bytes, so the second starts at 36, whatever
    // leadingBytes is.
    auto localOffset = static_cast<std::uint32_t>(file.size() - layout.leadingBytes);
    put32(file, 0x04034B50);
    put16(file, 20), put16(file, e.flags), put16(file, e.method), put32(file, 0);
    put32(file, crc), put32(file, csize), put32(file, usize);
    put16(file, static_cast<std::uint32_t>(e.name.size())), put16(file, 0);
    file.insert(file.end(), e.name.begin(), e.name.end());
    file.insert(file.end(), stored.begin(), stored.end());
    // The directory repeats the values of the local header, including falsified ones, and adds the
    // offset of that header.
    put32(directory, 0x02014B50);
    put16(directory, 20), put16(directory, 20), put16(directory, e.flags), put16(directory, e.method);
    put32(directory, 0), put32(directory, crc), put32(directory, csize), put32(directory, usize);
    put16(directory, static_cast<std::uint32_t>(e.name.size())), put16(directory, 0), put16(directory, 0);
    put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, localOffset);
    directory.insert(directory.end(), e.name.begin(), e.name.end());
  }
  auto directoryOffset = static_cast<std::uint32_t>(file.size() - layout.leadingBytes);
  file.insert(file.end(), directory.begin(), directory.end());
  put32(file, 0x06054B50);
  put16(file, 0), put16(file, 0);
  put16(file, static_cast<std::uint32_t>(entries.size())), put16(file, static_cast<std::uint32_t>(entries.size()));
  put32(file, static_cast<std::uint32_t>(directory.size())), put32(file, directoryOffset);
  // Only the length field changes: comment "abc" with delta -1 writes 2, but all three characters
  // still follow.
  put16(file, static_cast<std::uint32_t>(static_cast<int>(layout.comment.size()) + layout.commentLengthDelta));
  file.insert(file.end(), layout.comment.begin(), layout.comment.end());
  return file;
}

}  // namespace quor::test
