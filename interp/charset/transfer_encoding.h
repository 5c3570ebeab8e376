// Transfer encodings of mail text: Base64 and quoted-printable both ways, and the
// header (Q) form of quoted-printable decoding.
//
// Streaming call: (src, srcLen, dst, dstLen, next, state) -> bytes written.
// - src null: -31965. srcLen below 1 with nothing pending: 0.
// - dst, next and state all null and dstLen 0: counting (the output length).
// - Otherwise dst, next and state must all be given and dstLen be at least 1.
// - When the output fills, *next is where the next call starts and *state says how
//   much of the interrupted unit is already written; when everything is written
//   *next and *state are 0. A call with srcLen 0 finishes what an earlier call left
//   pending (the closing "=" signs and line break of Base64, for instance).
// The converters keep their state only in the caller's state word.
#pragma once

#include <cstdint>

namespace quor {

int base64Encode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                 std::uint32_t* state);
int base64Decode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                 std::uint32_t* state);
int quotedPrintableEncode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                          const std::uint8_t** next, std::uint32_t* state);
int quotedPrintableDecode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                          const std::uint8_t** next, std::uint32_t* state);
int qEncodingDecode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                    std::uint32_t* state);

// Two hex digits (either case) to a byte; -1 when either is not a hex digit.
int decodeHexPair(unsigned high, unsigned low);

}  // namespace quor
