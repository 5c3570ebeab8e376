// The two string cores over the Shift_JIS mapping, with flags for counting,
// replacement and pass-through. Everything that converts Shift_JIS text ends here.
#pragma once

#include <cstdint>

namespace quor {

// Flags of both cores.
constexpr std::uint32_t kSjisCoreCount = 0x02;     // alone: quick count, nothing converted
constexpr std::uint32_t kSjisCoreExact = 0x04;     // with 0x02: convert fully, store nothing
constexpr std::uint32_t kSjisCoreReplace = 0x08;   // replacement character in bits 16-31 (0: default)
constexpr std::uint32_t kSjisCorePassThrough = 0x10;  // only without 0x08

// Converts src[srcStart..srcEnd) into dst[dstStart..dstEnd). Returns the units
// consumed, or -1 for bad arguments or a full output (then *outDstPos holds the
// position reached). *outDstPos: end position, or the count when counting.
int utf16ToSjisCore(const std::uint16_t* src, int srcStart, int srcEnd, std::uint8_t* dst, int dstStart, int dstEnd,
                    int* outDstPos, int* outUnmapped, std::uint32_t flags);

// Converts the bytes src[srcStart..srcEnd) into dst[dstStart..dstEnd); a null dst
// counts. pendingLead (may be null) carries a lead byte between calls: it is set
// when the input ends in a lead byte and never cleared here. Returns the bytes
// consumed, or -1 for bad arguments or a full output (*outDstPos then untouched).
int sjisToUtf16Core(const std::uint8_t* src, int srcStart, int srcEnd, std::uint16_t* dst, int dstStart, int dstEnd,
                    int* outDstPos, std::uint8_t* pendingLead, int* outBadBytes, std::uint32_t flags);

}  // namespace quor
