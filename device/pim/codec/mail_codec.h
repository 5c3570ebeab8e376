// The conversions of the mail and address data at their edges: keyword codes of MIME
// header values, header lines and encoded words, base64 and quoted-printable, and the
// drivers of the character-set converters. Texts are Shift_JIS byte strings.
#pragma once

#include <cstdint>
#include <string>

#include "interp/charset/stream_converter.h"

class CInputStream;
class COutputStream;

namespace pim {

// Content-Type codes: family in the high bits, subtype in the low ones.
enum MimeContentTypeCode : int {
  kMimeTextPlain = 0x100,
  kMimeTextEnriched = 0x101,
  kMimeTextOther = 0x10F,
  kMimeMessageRfc822 = 0x201,
  kMimeMessagePartial = 0x202,
  kMimeMessageExternalBody = 0x203,
  kMimeMessageOther = 0x20F,
  kMimeApplication = 0x400,
  kMimeImage = 0x800,
  kMimeAudio = 0x1000,
  kMimeVideo = 0x2000,
  kMimeMultipartMixed = 0x4001,
  kMimeMultipartAlternative = 0x4002,
  kMimeMultipartParallel = 0x4003,
  kMimeMultipartDigest = 0x4004,
  kMimeMultipartOther = 0x400F,
};
constexpr int kMimeTextBit = 0x100;
constexpr int kMimeMessageBit = 0x200;
constexpr int kMimeMultipartBit = 0x4000;

enum MimeTransferEncoding : int {
  kTransferUnknown = 0,
  kTransfer7bit = 1,
  kTransfer8bit = 2,
  kTransferBinary = 3,
  kTransferQuotedPrintable = 4,
  kTransferBase64 = 5,
};

enum TransferCodingCode : int {
  kCodingBase64 = 0,
  kCodingQuotedPrintable = 1,
  kCodingQ = 2,
  kCodingPlain = 3,
};

// The flags and work size this subsystem converts with: replace what cannot convert.
constexpr std::uint32_t kConvertFlags = 8;
constexpr int kConvertWorkSize = 1024;

// 0 when the first n bytes are equal with ASCII letters folded; both texts must hold n bytes.
int CompareNoCasePrefix(const char* a, const char* b, std::size_t n);
// True when text begins with keyword, ignoring case.
bool StartsWithNoCase(const std::string& text, std::size_t at, const char* keyword);
bool EqualsNoCase(const std::string& a, const char* b);

// The code of a Content-Type value; the charset of "text/plain;" or the boundary of a
// multipart value goes into parameter (left alone when there is none).
int GetContentTypeCode(const std::string& value, std::string* parameter);
int GetTransferEncodingCode(const std::string& value);
std::string GetFilenameParameter(const std::string& value);

// Appends one unfolded header line from [at, end) to out (line ends before continuation
// lines removed, their blanks kept); returns where the next line starts, or null when the
// data has ended.
const char* ReadUnfoldedHeaderLine(const char* at, const char* end, std::string& out);

// A header value for writing: double-byte runs become ISO-2022-JP base64 encoded words;
// after column 78 plain text folds before its next blank, a long run of double-byte
// text into further encoded words on continuation lines.
void EncodeHeaderText(const std::string& text, int startColumn, COutputStream& out);

// Base64 of the whole input without line breaks; false for an empty input.
bool Base64EncodeStream(CInputStream& in, COutputStream& out);
void QuotedPrintableEncodeStream(CInputStream& in, COutputStream& out, bool keepLineEnds);
// False at a bad escape; what came before it is written.
bool QuotedPrintableDecodeStream(CInputStream& in, COutputStream& out);
void RemoveSoftLineBreaks(CInputStream& in, COutputStream& out);

// Drives a character-set converter of the (from, to) pair of quor::MailEncoding numbers over the whole remaining
// input; true when it produced output.
bool ConvertCharsetStream(CInputStream& in, int from, COutputStream& out, int to,
                          std::uint32_t flags = kConvertFlags, int workSize = kConvertWorkSize);
// On success dst becomes the converted source and the result is true; else dst stays.
bool ConvertCStringEncoding(const std::string& src, int from, std::string& dst, int to,
                            std::uint32_t flags = kConvertFlags, int workSize = kConvertWorkSize);
bool ConvertTransferCodingStream(CInputStream& in, int from, COutputStream& out, int to,
                                 int workSize = kConvertWorkSize);
// The source decoded, or the source itself when decoding gives nothing.
std::string Base64DecodeText(const std::string& src);
std::string QuotedPrintableDecodeText(const std::string& src);

}  // namespace pim
