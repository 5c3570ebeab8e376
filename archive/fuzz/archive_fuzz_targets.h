// Bodies of the archive and descriptor fuzzers, shared with the fixture replay test
// so that every input the fuzzers once crashed on stays checked in the normal suite.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

// Opens data as an archive in memory and through a callback, reads its manifest and
// first entry, and runs the attribute checks over the manifest.
void fuzzArchiveReader(const std::uint8_t* data, std::size_t size);
// Parses data as a descriptor and as a manifest and runs every check and lookup.
void fuzzJadParser(const std::uint8_t* data, std::size_t size);

}  // namespace quor
