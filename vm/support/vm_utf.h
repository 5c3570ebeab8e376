// The VM's converters between UTF-16 and UTF-8 (system properties, option strings,
// native string arguments). They count or convert, and replace, pass through or drop
// what they cannot convert, as the flags say.
#pragma once

#include <cstdint>

enum : std::int32_t {
  VM_UTF_COUNT = 0x02,            // without VM_UTF_COUNT_CONVERTING: only compute the length
  VM_UTF_COUNT_CONVERTING = 0x04, // with VM_UTF_COUNT: run the full rules without writing
  VM_UTF_REPLACE = 0x08,          // replacement character: '?' / U+FFFD, or bits 16-31 of the flags
  VM_UTF_PASS_THROUGH = 0x10,     // without VM_UTF_REPLACE
};

// Converts src[start, end) into dst from dstStart; returns end - start, or -1 for
// bad arguments or when dst filled up (*outBytes then says how far it got).
std::int32_t vmUtf16ToUtf8(const std::uint16_t* src, std::int32_t start, std::int32_t end, std::uint8_t* dst,
                           std::int32_t dstStart, std::int32_t dstSize, std::int32_t* outBytes,
                           std::int32_t* outErrors, std::int32_t flags);

// Converts src[start, end) into dst from dstStart; returns end - start, or -1 when dst
// filled up. A lead byte that ends the input is reported in *outPendingLead (0: none).
std::int32_t vmUtf8ToUtf16(const std::uint8_t* src, std::int32_t start, std::int32_t end, std::uint16_t* dst,
                           std::int32_t dstStart, std::int32_t dstSize, std::int32_t* outUnits,
                           std::int32_t* outPendingLead, std::int32_t* outErrors, std::int32_t flags);
