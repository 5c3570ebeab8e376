// Builds small ZIP archives for the reader tests, with knobs to damage them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quor::testing {

struct ZipEntryLayout {
  std::string name = {};
  std::string data = {};
  bool deflate = false;
  std::uint16_t flags = 0;
  // Values written to the central header instead of the true ones.
  std::optional<std::uint16_t> method = std::nullopt;
  std::optional<std::uint32_t> crc = std::nullopt;
  std::optional<std::uint32_t> compressedSize = std::nullopt;
  std::optional<std::uint32_t> uncompressedSize = std::nullopt;
  std::optional<std::uint32_t> localHeaderOffset = std::nullopt;
};

struct ZipLayout {
  std::vector<ZipEntryLayout> entries = {};
  std::string prefix = {};     // bytes before the first local header (a launcher stub)
  std::string comment = {};    // archive comment, counted in the end record
  std::string trailing = {};   // bytes after the end record that the comment length does not count
  std::optional<std::uint32_t> directorySize = std::nullopt;
  std::optional<std::uint32_t> directoryOffset = std::nullopt;
};

std::vector<std::uint8_t> buildZip(const ZipLayout& layout);
std::string deflateRaw(const std::string& data);
std::string manifestText(const std::vector<std::string>& lines);

// A read callback over one global byte vector, for callback-mode tests.
struct CallbackSource {
  static std::vector<std::uint8_t> data;
  static int calls;
  static int emptyReadsFirst;   // this many calls answer 0 before data flows
  static bool alwaysEmpty;
  static int maxChunk;          // largest piece handed out per call
  static void reset(std::vector<std::uint8_t> bytes);
  static std::int32_t read(void* destination, std::int32_t offset, std::int32_t count);
};

}  // namespace quor::testing
