// Decoders of UTF-8 and UCS-2 mail text into Shift_JIS.
#include "interp/charset/sjis_mapping.h"
#include "interp/charset/stream_call.h"
#include "interp/charset/stream_converter.h"

namespace quor {

namespace {

using stream_detail::Conversion;
using stream_detail::SjisEmitter;

constexpr std::uint16_t kByteOrderMark = 0xFEFF;

// State field (bits 16-23) of the UTF-8 decoder's word.
constexpr std::uint32_t kUtf8Ground = 0;
constexpr std::uint32_t kUtf8InSequence = 1;  // stored only by a failed call
constexpr std::uint32_t kUtf8SecondPending = 3;

// Encodes one unit; false when it is unmapped. U+FEFF is skipped.
bool convertUnit(Conversion& c, SjisEmitter& e, std::uint16_t unit, bool countPictograms) {
  // Success with nothing emitted: a mark vanishes anywhere in the text, not just at its start, and
  // is not reported as invalid.
  if (unit == kByteOrderMark) return true;
  if (isUnicodePictogram(unit)) {
    // The report bit is set whether or not the pictogram is counted. Leaving it out of the length
    // applies to counting calls alone; a converting call goes on to the lookup.
    c.report |= kReportPictogram;
    if (c.out.counting && !countPictograms) return true;
  }
  std::uint16_t code = unicodeToSjisValue(unit);
  // The lookup answers 0 for an unmapped unit, so 0 is a real result just for U+0000.
  if (code == 0 && unit != 0) return false;
  e.emitCode(c.out, code);
  return true;
}

// How many bytes a UTF-8 lead byte announces; 0 for a byte that starts nothing.
int announcedLength(unsigned lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xF8 && lead <= 0xFB) return 5;
  if (lead >= 0xFC && lead <= 0xFD) return 6;
  // ASCII bytes end here too, but utf8ToSjis takes 0x01 to 0x7F before it looks at the length, so
  // a 0 there means invalid.
  return 0;
}

bool isContinuation(unsigned b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Decodes one sequence at a time and lets the emitter write it as Shift_JIS. An output byte that
// finds no room waits in e.pending and travels to the next call in the state word. Unfinished
// input is not carried over: a sequence cut off by the end of src counts as invalid.
int utf8ToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
               std::uint32_t* state, std::uint32_t* options) {
  auto call = stream_detail::checkConverterCall(src, srcLen, dst, dstLen, next, state, options);
  if (call.error) return call.error;
  Conversion c(src, srcLen, dst, dstLen, call);
  SjisEmitter e;
  // A nonzero word is taken up again if its upper half is 3 and bits 8 to 15 are clear: 0x00030041
  // restores the pending byte 0x41. The word of a failed call is refused here, so the caller has
  // to reset it before going on.
  std::uint32_t st = call.state >> 16;
  if (st == kUtf8SecondPending && (call.state & 0xFF00) == 0)
    e.pending = static_cast<int>(call.state & 0xFF);
  else if (call.state != 0)
    return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, call.state, options);
  bool countPictograms = (call.options & kDecodePictograms) != 0;
  // The held-over byte belongs before anything decoded from this call's input.
  e.flush(c.out);
  while (!c.atEnd() && !c.out.full()) {
    unsigned b = src[c.i];
    int length = announcedLength(b);
    // failAt is the position reported when the call stops on invalid input, resumeAt the one used
    // when the loop goes on. The defaults suit a single bad byte.
    int failAt = c.i, resumeAt = c.i + 1;
    bool ok;
    if (b >= 0x01 && b <= 0x7F) {
      e.emit(c.out, b);
      ok = true;
    } else if (length == 0) {
      ok = false;  // 0, a lone continuation byte, 0xFE, 0xFF
    } else if (length >= 4) {
      // Beyond the BMP: consumed with its continuation bytes and invalid; a
      // six-byte lead takes every continuation byte that follows.
      int k = 1;
      while (c.i + k < srcLen && isContinuation(src[c.i + k]) && (length == 6 || k < length)) ++k;
      // F0 9F 98 80 gives k = 4, so the sequence counts as one invalid item instead of four.
      failAt = c.i + k;
      resumeAt = c.i + k;
      ok = false;
    } else {
      // The lead gives 5 or 4 bits and a continuation byte 6 more: E3 81 82 runs through 0x3 and
      // 0xC1 to 0x3042. At most 16 bits result, so the cast below loses nothing.
      std::uint32_t value = b & (length == 2 ? 0x1F : 0x0F);
      int k = 1;
      for (; k < length && c.i + k < srcLen && isContinuation(src[c.i + k]); ++k) value = value << 6 | (src[c.i + k] & 0x3F);
      ok = k == length;
      if (ok) {
        ok = convertUnit(c, e, static_cast<std::uint16_t>(value), countPictograms);
        // An unmapped character is reported at its lead byte but skipped whole.
        failAt = c.i;
        resumeAt = c.i + length;
      } else {
        failAt = resumeAt = c.i + k;  // the byte that is not a continuation is read again
      }
    }
    if (ok) {
      c.i = resumeAt;
      continue;
    }
    c.report |= kReportInvalid;
    if (!c.skipInvalid()) {
      c.i = failAt;
      return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, kUtf8InSequence << 16 | (b & 0xFF),
                                    options);
    }
    c.i = resumeAt;
  }
  bool pending = e.pending >= 0;
  std::uint32_t word = pending ? (kUtf8SecondPending << 16 | static_cast<std::uint32_t>(e.pending)) : kUtf8Ground;
  // Used-up input is not enough to be done: a pending byte still needs another call.
  return stream_detail::endCall(c, c.atEnd() && !pending, c.out.pos, next, state, word, options);
}

namespace {

// The chosen byte order rides in the top two bits of the word, so later calls do not look for a
// mark.
constexpr std::uint32_t kBigEndianBit = 0x80000000u;
constexpr std::uint32_t kLittleEndianBit = 0x40000000u;
constexpr std::uint32_t kUcs2Ground = 0;
constexpr std::uint32_t kUcs2FirstByteWaiting = 1;  // stored only by a failed call
constexpr std::uint32_t kUcs2SecondPending = 2;

}  // namespace

int ucs2ToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
               std::uint32_t* state, std::uint32_t* options) {
  auto call = stream_detail::checkConverterCall(src, srcLen, dst, dstLen, next, state, options);
  if (call.error) return call.error;
  Conversion c(src, srcLen, dst, dstLen, call);
  SjisEmitter e;
  std::uint32_t order = call.state & (kBigEndianBit | kLittleEndianBit);
  std::uint32_t st = call.state >> 16 & 0x3FFF;
  // With no order bit the word must be 0, a first call. Otherwise exactly one order bit is
  // required, with a valid state field: 0x80020041 passes, 0xC0000000 does not.
  bool accepted = order == 0 ? call.state == 0
                             : order != (kBigEndianBit | kLittleEndianBit) &&
                                   (st == kUcs2SecondPending || (st == kUcs2Ground && (call.state & 0xFFFF) == 0)) &&
                                   (call.state & 0xFF00) == 0;
  auto fail = [&](std::uint32_t word) {
    c.report |= kReportInvalid;
    return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, word, options);
  };
  if (!accepted) return fail(call.state);
  if (order == 0) {
    // The byte order is fixed on the first call: by option, else by the mark.
    if (call.options & kUcs2BigEndian) {
      // An option leaves c.i at 0; a leading mark in that order then reads as U+FEFF and
      // convertUnit drops it.
      order = kBigEndianBit;
    } else if (call.options & kUcs2LittleEndian) {
      order = kLittleEndianBit;
    } else if (srcLen >= 2 && src[0] == 0xFE && src[1] == 0xFF) {
      order = kBigEndianBit;
      c.i = 2;
    } else if (srcLen >= 2 && src[0] == 0xFF && src[1] == 0xFE) {
      order = kLittleEndianBit;
      c.i = 2;
    } else {
      // Word 0 lets the next call count as a first call again and choose an order.
      return fail(0);
    }
  }
  if (st == kUcs2SecondPending) e.pending = static_cast<int>(call.state & 0xFF);
  bool bigEndian = order == kBigEndianBit;
  e.flush(c.out);
  while (!c.atEnd() && !c.out.full()) {
    if (c.left() < 2) {
      c.report |= kReportInvalid;
      if (!c.skipInvalid()) {
        unsigned b = src[c.i];
        // The odd last byte counts as consumed; its value remains in the low byte of the failure
        // word.
        c.i = srcLen;
        return fail(order | kUcs2FirstByteWaiting << 16 | b);
      }
      c.i = srcLen;
      break;
    }
    unsigned hi = src[c.i + (bigEndian ? 0 : 1)], lo = src[c.i + (bigEndian ? 1 : 0)];
    std::uint16_t unit = static_cast<std::uint16_t>(hi << 8 | lo);
    // U+0000 is refused here because convertUnit would let it through.
    bool ok = unit != 0 && convertUnit(c, e, unit, true);
    if (!ok) {
      c.report |= kReportInvalid;
      // c.i still stands at the bad unit, and the kept order makes the word acceptable to a later
      // call.
      if (!c.skipInvalid()) return fail(order);
    }
    c.i += 2;
  }
  bool pending = e.pending >= 0;
  std::uint32_t word = order | (pending ? (kUcs2SecondPending << 16 | static_cast<std::uint32_t>(e.pending)) : 0);
  return stream_detail::endCall(c, c.atEnd() && !pending, c.out.pos, next, state, word, options);
}

}  // namespace quor
