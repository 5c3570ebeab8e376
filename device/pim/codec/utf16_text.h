// Shift_JIS texts of the personal-data models handed over in UTF-16 units, single and
// as NUL-separated lists read from counted-string streams.
#pragma once

#include <cstdint>
#include <string>

class CInputStream;
class COutputStream;

namespace pim {

// -1 when the length cannot be computed.
int Utf16LengthOf(const std::string& sjis);
// Length plus 1, or 0 for an empty text; 0 also when a limit above 0 is exceeded.
int Utf16SizeWithTerminator(const std::string& sjis, int limit = 0);
// Converts what fits in capacity - 1 units and a NUL; *written counts the NUL.
bool StringToUtf16(const std::string& sjis, std::uint16_t* buffer, int capacity, int* written);
// The units a NUL-separated list of the stream's strings needs, its final NUL included.
int SumUtf16ListSizes(CInputStream& strings, int maximumCount, int* byteBudget, int* count);
bool ReadUtf16List(CInputStream& strings, int maximumCount, std::uint16_t* buffer, int capacity, int* totalUnits,
                   int* count);
// The whole input's UTF-16 length; at most maximumUnits (0: all) units are written.
int StreamSjisToUtf16(CInputStream& in, COutputStream& out, int maximumUnits);
// Converts at most maximumUnits (0: all) of the input's 16-bit units to Shift_JIS.
int StreamUtf16ToSjis(CInputStream& in, COutputStream& out, int maximumUnits);

// Whole-text forms for the device functions and the tests.
std::u16string SjisToUtf16Text(const std::string& sjis);
std::string Utf16ToSjisText(const std::u16string& text);

}  // namespace pim
