// Base64 and quoted-printable over streams, and the drivers of the character-set code's
// stream converters and transfer encodings.
#include <vector>

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/string_output_stream.h"
#include "input_streams.h"
#include "interp/charset/stream_converter.h"
#include "interp/charset/transfer_encoding.h"
#include "output_streams.h"

namespace pim {

namespace {

using TransferFn = int (*)(const std::uint8_t*, int, std::uint8_t*, int, const std::uint8_t**, std::uint32_t*);

// The converters work on a pointer range, so the whole rest of the stream is collected in memory
// first. A read of zero or less ends the loop, which makes an error look the same as the end.
std::vector<std::uint8_t> readRemaining(CInputStream& in) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  for (;;) {
    const int got = in.Read(chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

// Calls the converter until it reports that nothing is left; false when the first call
// produces nothing. The closing call with no input lets encoders finish their padding.
template <typename Call>
bool driveConverter(const std::vector<std::uint8_t>& input, int workSize, COutputStream& out, Call call) {
  // Sizes below 16, including zero and negative ones, are raised so that each call has some room
  // to write.
  if (workSize < 16) workSize = 16;
  std::vector<std::uint8_t> work(static_cast<std::size_t>(workSize));
  std::uint8_t none = 0;
  // An empty vector may have a null data pointer; a real byte with a length of zero keeps the
  // pointer valid.
  const std::uint8_t* pos = input.empty() ? &none : input.data();
  const std::uint8_t* const end = pos + input.size();
  // Lives across all calls of one conversion, so that a converter can resume in the middle of the
  // text.
  std::uint32_t state = 0;
  bool produced = false;
  bool first = true;
  for (;;) {
    const std::uint8_t* next = nullptr;
    const int n = call(pos, static_cast<int>(end - pos), work.data(), workSize, &next, &state);
    // An error after some output ends the run but still returns true; what was written stays in
    // the stream.
    if (n < 0) return produced;
    if (first && n == 0) return false;
    first = false;
    if (n > 0) {
      out.Write(work.data(), n);
      produced = true;
    }
    // A null next pointer is the normal end. One equal to the end of the input leads to another
    // call with zero bytes.
    if (!next) return produced;
    // A call that neither consumes nor writes would repeat forever.
    if (next < pos || next > end || (n == 0 && next == pos)) return produced;
    pos = next;
  }
}

// One side must be plain: there is no direct way from one coding to another, and pairs without a
// function give null, which the caller turns into false.
TransferFn transferCodingFor(int from, int to) {
  if (to == kCodingPlain) {
    switch (from) {
      case kCodingBase64: return quor::base64Decode;
      case kCodingQuotedPrintable: return quor::quotedPrintableDecode;
      case kCodingQ: return quor::qEncodingDecode;
      default: return nullptr;
    }
  }
  if (from == kCodingPlain) {
    switch (to) {
      case kCodingBase64: return quor::base64Encode;
      case kCodingQ: return quor::quotedPrintableEncode;
      default: return nullptr;
    }
  }
  return nullptr;
}

// A stream over the bytes of a string (the string outlives it).
CMemoryInputStream inputOf(const std::string& text) { return CMemoryInputStream::FromString(text); }

}  // namespace

bool ConvertCharsetStream(CInputStream& in, int from, COutputStream& out, int to, std::uint32_t flags,
                          int workSize) {
  const quor::StreamConverter converter = quor::streamConverterFor(from, to);
  // Checked before reading, so a refused pair leaves the input stream where it was.
  if (!converter) return false;
  const std::vector<std::uint8_t> input = readRemaining(in);
  if (input.empty()) return false;
  return driveConverter(input, workSize, out,
                        [&](const std::uint8_t* s, int n, std::uint8_t* d, int dn, const std::uint8_t** next,
                            std::uint32_t* state) {
                            // The converter takes the options by pointer; a new copy for each call
                            // means that it starts from the caller's flags every time.
                            std::uint32_t options = flags;
                            return converter(s, n, d, dn, next, state, &options);
                        });
}

bool ConvertCStringEncoding(const std::string& src, int from, std::string& dst, int to, std::uint32_t flags,
                            int workSize) {
  CMemoryInputStream in = inputOf(src);
  CStringOutputStream out;
  if (!ConvertCharsetStream(in, from, out, to, flags, workSize)) return false;
  // Written only after success, which leaves the destination as it was on failure.
  out.ToString(dst);
  return true;
}

bool ConvertTransferCodingStream(CInputStream& in, int from, COutputStream& out, int to, int workSize) {
  const TransferFn coding = transferCodingFor(from, to);
  // As with character sets, an unsupported pair is refused before the stream is read.
  if (!coding) return false;
  const std::vector<std::uint8_t> input = readRemaining(in);
  if (input.empty()) return false;
  return driveConverter(input, workSize, out,
                        [&](const std::uint8_t* s, int n, std::uint8_t* d, int dn, const std::uint8_t** next,
                            std::uint32_t* state) { return coding(s, n, d, dn, next, state); });
}

namespace {

std::string decodedOrSource(const std::string& src, int coding) {
  CMemoryInputStream in = inputOf(src);
  CStringOutputStream out;
  // Falls back to the source when nothing could be decoded, empty input included. Once some bytes
  // came out, the result is the decoded part, even if an error stopped the rest.
  return ConvertTransferCodingStream(in, coding, out, kCodingPlain) ? out.Take() : src;
}

}  // namespace

std::string Base64DecodeText(const std::string& src) { return decodedOrSource(src, kCodingBase64); }

std::string QuotedPrintableDecodeText(const std::string& src) { return decodedOrSource(src, kCodingQuotedPrintable); }

bool Base64EncodeStream(CInputStream& in, COutputStream& out) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::vector<std::uint8_t> input = readRemaining(in);
  if (input.empty()) return false;
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((input.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= input.size(); i += 3) {
    // Three bytes form 24 bits, cut into four 6-bit indexes. "abc" is 0x616263, which gives 24,
    // 22, 9 and 35, or "YWJj". The top index needs no mask because nothing lies above bit 23.
    const std::uint32_t v = input[i] << 16 | input[i + 1] << 8 | input[i + 2];
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  // One or two bytes are left, and the missing ones count as zero bits. "a" gives indexes 24 and
  // 16, then two padding signs: "YQ=="; "ab" fills three characters and gets one sign.
  if (i < input.size()) {
    const bool two = i + 1 < input.size();
    const std::uint32_t v = input[i] << 16 | (two ? input[i + 1] << 8 : 0);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += two ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  out.WriteString(text);
  return true;
}

void QuotedPrintableEncodeStream(CInputStream& in, COutputStream& out, bool keepLineEnds) {
  static const char kHex[] = "0123456789ABCDEF";
  std::uint8_t chunk[1024];
  std::string encoded;
  for (;;) {
    // Each byte is encoded on its own, so a chunk may end anywhere, even between CR and LF.
    const int got = in.Read(chunk, sizeof chunk);
    if (got <= 0) break;
    encoded.clear();
    for (int i = 0; i < got; ++i) {
      const std::uint8_t b = chunk[i];
      const bool lineEnd = b == '\r' || b == '\n';
      // The equals sign must be escaped because it starts every escape; tab stays plain whatever
      // the flag says. No soft line breaks are added, so long lines stay long.
      if ((lineEnd && keepLineEnds) || (b >= 32 && b <= 126 && b != '=') || b == '\t' || b == ' ') {
        encoded += static_cast<char>(b);
      } else {
        encoded += '=';
        encoded += kHex[b >> 4];
        encoded += kHex[b & 15];
      }
    }
    out.WriteString(encoded);
  }
}

// Decodes straight into the output, so on a bad escape the bytes before it are already written and
// the caller must look at the result.
bool QuotedPrintableDecodeStream(CInputStream& in, COutputStream& out) {
  for (int b = in.ReadByte(); b >= 0; b = in.ReadByte()) {
    if (b != '=') {
      out.WriteByte(static_cast<std::uint8_t>(b));
      continue;
    }
    const int high = in.ReadByte();
    // Does not read again once the first digit is missing; an escape cut off by the end of the
    // input then fails below.
    const int low = high < 0 ? -1 : in.ReadByte();
    if (low < 0) return false;
    const int value = quor::decodeHexPair(static_cast<unsigned>(high), static_cast<unsigned>(low));
    if (value < 0) return false;
    out.WriteByte(static_cast<std::uint8_t>(value));
  }
  return true;
}

// Removes only the breaks and leaves escapes such as "=3D" for a later decoding step.
void RemoveSoftLineBreaks(CInputStream& in, COutputStream& out) {
  auto next = [&in]() {
    const int b = in.ReadByte();
    return b == 0xFF ? -1 : b;
  };
  for (int b = next(); b >= 0; b = next()) {
    if (b != '=') {
      out.WriteByte(static_cast<std::uint8_t>(b));
      continue;
    }
    const int after = next();
    // An equals sign at the very end or before LF is dropped together with what follows it.
    if (after < 0 || after == '\n') continue;
    if (after == '\r') {
      const int third = next();
      // After a lone CR the third byte is ordinary text and must be written back: "=", CR, "X"
      // becomes "X".
      if (third >= 0 && third != '\n') out.WriteByte(static_cast<std::uint8_t>(third));
      continue;
    }
    // Not a soft break, so the equals sign goes out again with the byte that was read ahead.
    out.WriteByte('=');
    out.WriteByte(static_cast<std::uint8_t>(after));
  }
}

}  // namespace pim
