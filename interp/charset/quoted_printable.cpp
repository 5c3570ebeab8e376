// Quoted-printable encoding and decoding of mail text, and the header (Q) form.
#include "interp/charset/transfer_call.h"
#include "interp/charset/transfer_encoding.h"

namespace quor {

namespace {

using stream_detail::Output;

// The limit is checked after an item is written. A line of 72 can still take a three-character
// escape, giving 75, and the "=" of the soft break makes 76, the most that quoted-printable
// allows.
constexpr unsigned kMaxLineLength = 72;

// Low half of the encoder's state word beyond a partly written hex escape (1-2).
constexpr std::uint32_t kCrLfToWrite = 0x100;
constexpr std::uint32_t kLfToWrite = 0x200;
// The encoder puts the line length in the high half of the word: a soft break owed after 73
// characters is 0x00490300.
constexpr std::uint32_t kSoftBreakToWrite = 0x300;

// "=" (0x3D) is left out because it starts an escape. Space and tab are left out too, since the
// encoder must look at what follows them.
bool isPrintable(unsigned b) { return (b >= 0x21 && b <= 0x3C) || (b >= 0x3E && b <= 0x7E); }
bool isCrLfAt(const std::uint8_t* src, int srcLen, int i) { return i + 1 < srcLen && src[i] == '\r' && src[i + 1] == '\n'; }

int hexValue(unsigned c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

// Moves tail one step per byte written: soft break, CR LF, LF, then 0. When the output fills up,
// tail therefore names exactly what is still owed, and false tells the caller to save it.
bool writeBreak(Output& out, std::uint32_t& tail) {
  while (tail != 0) {
    if (out.full()) return false;
    switch (tail) {
      case kSoftBreakToWrite: out.put('='); tail = kCrLfToWrite; break;
      case kCrLfToWrite: out.put('\r'); tail = kLfToWrite; break;
      default: out.put('\n'); tail = 0; break;
    }
  }
  return true;
}

// One input item of the encoder: its output and how many input bytes it takes.
struct EncodedItem {
  std::uint8_t bytes[3];
  unsigned length;
  // 2 occurs only for a CR LF pair, and the encoder uses it as the test for a line break.
  int consumed;
};

EncodedItem encodeItem(const std::uint8_t* src, int srcLen, int i) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  unsigned b = src[i];
  // Only the full pair is a line break. A lone CR or LF falls through and becomes =0D or =0A.
  if (isCrLfAt(src, srcLen, i)) return {{'\r', '\n', 0}, 2, 2};
  // White space right before a line break is escaped, as =20 or =09, because mail transport may
  // strip it there. At the end of the input it stays literal.
  bool literal = isPrintable(b) || ((b == ' ' || b == '\t') && !isCrLfAt(src, srcLen, i + 1));
  if (literal) return {{static_cast<std::uint8_t>(b), 0, 0}, 1, 1};
  return {{'=', static_cast<std::uint8_t>(kHex[b >> 4]), static_cast<std::uint8_t>(kHex[b & 0xF])}, 3, 1};
}

// Both decoders run through here. A line break is written by way of tail, so it can be split
// between calls; every other item gives at most one byte and needs no state.
int decodeQuoted(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                 std::uint32_t* state, bool underscoreIsSpace) {
  auto call = stream_detail::checkTransferCall(src, dst, dstLen, next, state);
  if (call.error) return call.error;
  if (srcLen < 0) srcLen = 0;
  if (srcLen == 0 && call.state == 0) return 0;
  Output out{dst, dstLen, call.counting};
  std::uint32_t tail = call.state == kCrLfToWrite || call.state == kLfToWrite ? call.state : 0;
  int i = 0;
  for (;;) {
    if (!writeBreak(out, tail)) {
      stream_detail::finishTransferCall(next, state, src + i, tail);
      return out.pos;
    }
    if (i >= srcLen) break;
    unsigned b = src[i];
    if (isCrLfAt(src, srcLen, i)) {
      // The pair is consumed before it is written, so a resumed call finds what is left of it in
      // the state alone.
      tail = kCrLfToWrite;
      i += 2;
      continue;
    }
    int value = -1;
    int consumed = 1;
    if (b == '=') {
      if (isCrLfAt(src, srcLen, i + 1)) {
        i += 3;  // soft line break
        continue;
      }
      // "=41" gives "A". If two hex digits do not follow, the "=" is kept as text and the bytes
      // after it are decoded on their own.
      int hex = i + 2 < srcLen ? decodeHexPair(src[i + 1], src[i + 2]) : -1;
      value = hex >= 0 ? hex : '=';
      consumed = hex >= 0 ? 3 : 1;
    } else if (underscoreIsSpace && b == '_') {
      value = ' ';
    } else if (isPrintable(b) || b == ' ' || b == '\t') {
      value = static_cast<int>(b);
    }
    // Bytes that matched no case, such as control characters, a lone CR or LF and bytes from 0x7F
    // up, still have value -1 and are dropped.
    if (value >= 0) {
      if (out.full()) {
        // Nothing of this item has been consumed, so the next call decodes it again from its first
        // byte.
        stream_detail::finishTransferCall(next, state, src + i, 0);
        return out.pos;
      }
      out.put(static_cast<unsigned>(value));
    }
    i += consumed;
  }
  stream_detail::finishTransferCall(next, state, nullptr, 0);
  return out.pos;
}

}  // namespace

int decodeHexPair(unsigned high, unsigned low) {
  int h = hexValue(high), l = hexValue(low);
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// An interrupted item is encoded again on the next call, which skips the bytes already out. The
// caller must therefore go on from *next, with the same state word.
int quotedPrintableEncode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                          const std::uint8_t** next, std::uint32_t* state) {
  auto call = stream_detail::checkTransferCall(src, dst, dstLen, next, state);
  if (call.error) return call.error;
  if (srcLen < 0) srcLen = 0;
  std::uint32_t low = call.state & 0xFFFF;
  // Empty input still has work to do when a line break is owed from the call before.
  if (srcLen == 0 && low < kCrLfToWrite) return 0;
  Output out{dst, dstLen, call.counting};
  unsigned lineLength = call.state >> 16;
  std::uint32_t tail = low >= kCrLfToWrite ? low : 0;
  unsigned written = low < kCrLfToWrite ? low : 0;
  int i = 0;
  for (;;) {
    if (tail != 0) {
      if (!writeBreak(out, tail)) {
        stream_detail::finishTransferCall(next, state, src + i, lineLength << 16 | tail);
        return out.pos;
      }
      lineLength = 0;
    }
    if (i >= srcLen) break;
    EncodedItem item = encodeItem(src, srcLen, i);
    for (unsigned k = written; k < item.length; ++k) {
      if (out.full()) {
        // A CR LF copied from the input is consumed once its CR is out.
        if (item.consumed == 2 && k > 0) {
          stream_detail::finishTransferCall(next, state, src + i + 2, kLfToWrite);
          return out.pos;
        }
        // k is the number of bytes already out: after "=E" on a line of 10 the word is 0x000A0002.
        // The line length grows only when the item is complete.
        stream_detail::finishTransferCall(next, state, src + i, lineLength << 16 | k);
        return out.pos;
      }
      out.put(item.bytes[k]);
    }
    written = 0;
    i += item.consumed;
    if (item.consumed == 2) {
      lineLength = 0;
      continue;
    }
    lineLength += item.length;
    bool endOfLineNext = i >= srcLen || isCrLfAt(src, srcLen, i);
    // The break is put off to the next turn. None is added before a real line break or at the end
    // of the input, where it would serve no purpose.
    if (lineLength > kMaxLineLength && !endOfLineNext) tail = kSoftBreakToWrite;
  }
  stream_detail::finishTransferCall(next, state, nullptr, 0);
  return out.pos;
}

int quotedPrintableDecode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                          const std::uint8_t** next, std::uint32_t* state) {
  return decodeQuoted(src, srcLen, dst, dstLen, next, state, false);
}

// "_" stands for a space here, so a real underscore has to arrive as "=5F".
int qEncodingDecode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                    std::uint32_t* state) {
  return decodeQuoted(src, srcLen, dst, dstLen, next, state, true);
}

}  // namespace quor
