// Stream converters of mail text between Shift_JIS (the handset's internal form)
// and the encodings mail travels in.
//
// Call: (src, srcLen, dst, dstLen, next, state, options) -> bytes written, or a
// negative code (stream_codes.h).
// - next (may be null): set to null when all input was consumed and the converter
//   is back in its ground state, else to the first byte not consumed, where the
//   next call starts.
// - state (may be null: 0 used, nothing stored): the converter's state between
//   calls; 0 to begin. A converter accepts every word that a call without error
//   stored, and refuses others with -31962.
// - options (may be null): option bits in, report bits out (the word is
//   overwritten, so set the options again before each call).
// - dst, dstLen, next and state all null or 0: counting; returns the bytes the
//   conversion would write with invalid input skipped.
// Each call must get all the remaining input: input that ends inside a character
// or an escape sequence is invalid. Pure functions; callable from any thread.
#pragma once

#include <cstdint>

namespace quor {

// Encoding numbers the mail code selects converters by.
enum MailEncoding : int {
  kMailHandsetText = 0,
  kMailEucJp = 1,
  kMailIso2022Jp = 2,
  kMailShiftJis = 3,
  kMailUtf8 = 4,
  kMailUcs2 = 5,
};

// Options of the decoders (into Shift_JIS).
constexpr std::uint32_t kDecodePictograms = 0x01;
constexpr std::uint32_t kDecodeKanaToFullwidth = 0x02;  // iso2022jpToSjis only
constexpr std::uint32_t kDecodeCopyOpaque = 0x04;       // copy ESC $ D / ESC $ M segments
constexpr std::uint32_t kSkipInvalid = 0x08;            // decoders and encoders
constexpr std::uint32_t kUcs2BigEndian = 0x10000;
constexpr std::uint32_t kUcs2LittleEndian = 0x20000;

// Options of the encoders (out of Shift_JIS).
constexpr std::uint32_t kEncodePictograms = 0x01;
constexpr std::uint32_t kEncodeKanaToFullwidth = 0x02;  // sjisToIso2022jp only
constexpr std::uint32_t kFoldLines = 0x10;              // escape-coded encoders
constexpr std::uint32_t kEncodeKanaAsShiftOut = 0x20;   // sjisToIso2022jp only, without 0x02

// Report bits.
constexpr std::uint32_t kReportPictogram = 0x01;
constexpr std::uint32_t kReportKana = 0x02;        // decoders: half-width katakana converted
constexpr std::uint32_t kReportOpaque = 0x04;      // decoders: ESC $ D / ESC $ M met
constexpr std::uint32_t kReportInvalid = 0x08;
constexpr std::uint32_t kReportFolded = 0x10;      // encoders: a line was folded
constexpr std::uint32_t kReportIsoKana = 0x22;     // sjisToIso2022jp met half-width katakana

using StreamConverter = int (*)(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                                const std::uint8_t** next, std::uint32_t* state, std::uint32_t* options);

// Decoders: output is Shift_JIS.
int handsetTextToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                      std::uint32_t* state, std::uint32_t* options);
int iso2022jpToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                    std::uint32_t* state, std::uint32_t* options);
int eucjpToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                std::uint32_t* state, std::uint32_t* options);
int utf8ToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
               std::uint32_t* state, std::uint32_t* options);
int ucs2ToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
               std::uint32_t* state, std::uint32_t* options);

// Encoders: input is Shift_JIS.
int sjisToHandsetText(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                      std::uint32_t* state, std::uint32_t* options);
int sjisToIso2022jp(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                    std::uint32_t* state, std::uint32_t* options);
int sjisToEucjp(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                std::uint32_t* state, std::uint32_t* options);
int sjisToUtf8(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
               std::uint32_t* state, std::uint32_t* options);

// The converter for an encoding pair (from, to), or null for a pair the mail code refuses.
StreamConverter streamConverterFor(int from, int to);

}  // namespace quor
