// The generated constant tables of the Shift_JIS mapping (built by gen/sjis_table_gen).
// Only sjis_mapping.cpp reads them; everyone else calls the mapping functions.
#pragma once

#include <cstdint>

namespace quor::sjis_tables {

// One row per lead byte 0x81-0x9F, 0xE0-0xFC, indexed by trail byte - 0x40; 0 = no character.
constexpr int kRowCount = 60;
constexpr int kRowWidth = 189;
extern const std::uint16_t kDecodeRows[kRowCount][kRowWidth];

// Unicode page (unit >> 8) -> index into kEncodePages; index 0 is the empty page.
// Entries are the Shift_JIS code (below 0x100 for a single byte), 0 = unmapped.
// Units below 0x80 are not in the table: they are their own byte.
extern const std::uint8_t kEncodePageIndex[256];
extern const std::uint16_t kEncodePages[][256];

}  // namespace quor::sjis_tables
