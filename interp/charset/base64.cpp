// Base64 (76-character lines ended by CR LF) for mail bodies.
#include "interp/charset/transfer_call.h"
#include "interp/charset/transfer_encoding.h"

namespace quor {

namespace {

using stream_detail::Output;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 19 groups of four characters make the 76-character line.
constexpr unsigned kGroupsPerLine = 19;

// Low half of the encoder's state word: what remains of a line break or the
// closing equals signs.
constexpr std::uint32_t kCrLfToWrite = 0x100;
constexpr std::uint32_t kLfToWrite = 0x200;
// Each value names the next character due, and writing it moves to the following one, so "==" runs
// 0x400, 0x500, 0x100, 0x200, 0. Being multiples of 0x100, they share the state's low half with
// the character count in its low byte.
constexpr std::uint32_t kTwoEqualsToWrite = 0x400;
constexpr std::uint32_t kOneEqualsToWrite = 0x500;

// Writes the pending tail; false when the output filled (tail holds what is left).
bool writeTail(Output& out, std::uint32_t& tail) {
  while (tail != 0) {
    if (out.full()) return false;
    switch (tail) {
      case kTwoEqualsToWrite: out.put('='); tail = kOneEqualsToWrite; break;
      case kOneEqualsToWrite: out.put('='); tail = kCrLfToWrite; break;
      case kCrLfToWrite: out.put('\r'); tail = kLfToWrite; break;
      default: out.put('\n'); tail = 0; break;
    }
  }
  return true;
}

int sextet(unsigned c) {
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

int base64Encode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                 std::uint32_t* state) {
  auto call = stream_detail::checkTransferCall(src, dst, dstLen, next, state);
  if (call.error) return call.error;
  if (srcLen < 0) srcLen = 0;
  Output out{dst, dstLen, call.counting};
  // The state word holds the groups on the current line in its high half, and below them either a
  // pending tail or the number of characters already written of an unfinished group.
  std::uint32_t lineGroups = call.state >> 16;
  std::uint32_t tail = call.state & 0xFF00;
  unsigned written = call.state & 0xFF;
  if (srcLen == 0 && tail == 0) return 0;
  if (!writeTail(out, tail)) {
    stream_detail::finishTransferCall(next, state, src, lineGroups << 16 | tail);
    return out.pos;
  }
  // A tail ends in a line break, so once it is out the line count restarts.
  if (call.state & 0xFF00) lineGroups = 0;
  int i = 0;
  while (i < srcLen) {
    int groupBytes = srcLen - i < 3 ? srcLen - i : 3;
    unsigned bits = static_cast<unsigned>(src[i]) << 16;
    if (groupBytes > 1) bits |= static_cast<unsigned>(src[i + 1]) << 8;
    if (groupBytes > 2) bits |= src[i + 2];
    unsigned dataChars = static_cast<unsigned>(groupBytes) + 1;
    // A group cut off by a full output is encoded again from its first byte, skipping the
    // characters already written; the caller must therefore resume exactly at next.
    for (unsigned k = written; k < dataChars; ++k) {
      if (out.full()) {
        stream_detail::finishTransferCall(next, state, src + i, lineGroups << 16 | k);
        return out.pos;
      }
      out.put(kAlphabet[bits >> (18 - 6 * k) & 0x3F]);
    }
    written = 0;
    i += groupBytes;
    // A group is short only at the end of the input. One byte gives two data characters: 0x4D
    // becomes "TQ", then "==" and the line break.
    if (groupBytes == 1) {
      tail = kTwoEqualsToWrite;
    } else if (groupBytes == 2) {
      tail = kOneEqualsToWrite;
    } else if (++lineGroups == kGroupsPerLine || i == srcLen) {
      // The end of the input breaks the line even when it is not full.
      tail = kCrLfToWrite;
    }
    if (tail != 0) {
      if (!writeTail(out, tail)) {
        // The group is consumed by now, so only the tail remains; a later call with no input can
        // still write it.
        stream_detail::finishTransferCall(next, state, src + i, lineGroups << 16 | tail);
        return out.pos;
      }
      lineGroups = 0;
    }
  }
  stream_detail::finishTransferCall(next, state, nullptr, 0);
  return out.pos;
}

int base64Decode(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                 std::uint32_t* state) {
  auto call = stream_detail::checkTransferCall(src, dst, dstLen, next, state);
  if (call.error) return call.error;
  if (srcLen < 1) return 0;
  Output out{dst, dstLen, call.counting};
  // The state counts the bytes of the current group already written, at most 2; other values count
  // as 0.
  unsigned written = call.state <= 2 ? call.state : 0;
  int i = 0;
  for (;;) {
    while (i < srcLen && src[i] != '=' && sextet(src[i]) < 0) ++i;
    // A full output sends next back here, so the whole group is decoded again.
    int groupStart = i;
    unsigned bits = 0;
    int chars = 0;
    bool ended = false;
    while (chars < 4 && i < srcLen) {
      unsigned c = src[i];
      if (c == '=') {
        ended = true;
        break;
      }
      int v = sextet(c);
      ++i;
      // Characters outside the alphabet, such as line breaks, are skipped even inside a group.
      if (v < 0) continue;
      bits = bits << 6 | static_cast<unsigned>(v);
      ++chars;
    }
    unsigned bytes = 0;
    if (chars == 4) {
      bytes = 3;
    } else if (ended) {
      // Three characters carry two whole bytes, two carry one, and the shift lines them up as in a
      // full group. Input that runs out mid-group without an equals sign yields no bytes for it.
      bytes = chars == 3 ? 2 : chars == 2 ? 1 : 0;
      bits <<= 6 * (4 - chars);
    }
    for (unsigned k = written; k < bytes; ++k) {
      if (out.full()) {
        stream_detail::finishTransferCall(next, state, src + groupStart, k);
        return out.pos;
      }
      out.put(bits >> (16 - 8 * k) & 0xFF);
    }
    written = 0;
    if (chars < 4 || ended) break;
  }
  stream_detail::finishTransferCall(next, state, nullptr, 0);
  return out.pos;
}

}  // namespace quor
