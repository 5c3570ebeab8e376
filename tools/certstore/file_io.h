// Whole-file reads and writes of the store and certificate files. Writers report
// failures with the errno value (0 on success).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quor::certstore {

// No certificate or store comes near this; a larger file (or an endless device such
// as /dev/zero) is refused with EFBIG instead of being read into memory.
constexpr std::size_t kLargestReadBytes = 16 * 1024 * 1024;

struct FileContents {
  std::vector<std::uint8_t> bytes;
  int error = 0;  // errno of a failed open or read; ENOENT when the file is missing,
                  // EFBIG when it holds more than kLargestReadBytes
};

FileContents readWholeFile(const std::string& path);

// Replaces a regular file (or creates one) through a new file in the same folder
// that is renamed over it, so a failed write leaves the old contents in place.
// The old file's permission bits (and owner, when allowed) are kept; a symbolic
// link is followed and the file it names is replaced. Anything that is not a
// regular file (a device, a pipe) is written in place, as it cannot be renamed over.
int replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes);

// Creates or truncates the file and writes the bytes.
int writeFileInPlace(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace quor::certstore
