// An oracle for the handset's Shift_JIS mapping computed at run time from the
// host's iconv CP932 and the handset's documented differences from it. It shares
// nothing with the generated tables.
#pragma once

#include <cstdint>
#include <optional>

namespace cs_test {

// The UTF-16 unit of a Shift_JIS code (single byte when the high byte is 0).
std::optional<std::uint16_t> oracleDecode(std::uint16_t code);
// The Shift_JIS code of a unit (below 0x100 for a single byte).
std::optional<std::uint16_t> oracleEncode(std::uint16_t unit);

}  // namespace cs_test
