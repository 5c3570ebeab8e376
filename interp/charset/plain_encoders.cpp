// Encoders of Shift_JIS into EUC-JP and UTF-8 mail text.
#include "interp/charset/jis_codec.h"
#include "interp/charset/sjis_mapping.h"
#include "interp/charset/stream_call.h"
#include "interp/charset/stream_converter.h"

namespace quor {

namespace {

using stream_detail::Conversion;
using stream_detail::SjisEmitter;

// State field (bits 16-23) of the EUC-JP encoder's word.
constexpr std::uint32_t kEucLeadWaiting = 1;  // stored only by a failed call
// The low byte of the word holds that second byte: a waiting 0xA4 is stored as 0x000200A4.
constexpr std::uint32_t kEucSecondPending = 2;

// State field (bits 24-31) of the UTF-8 encoder's word, with the character's
// length in bits 16-23 and the bytes still to write below.
constexpr std::uint32_t kUtf8LeadWaiting = 1;  // stored only by a failed call
// U+3042 is E3 81 82 in UTF-8. If only E3 fits, the word is 0x02038182; once 81 is out as well, it
// is 0x03030082.
constexpr std::uint32_t kUtf8TwoPending = 2;   // second << 8 | third
constexpr std::uint32_t kUtf8OnePending = 3;   // the last byte

}  // namespace

// Converts one character per turn and lets the emitter hold a second byte that finds no room. That
// byte travels in the state word, so the next call must write it before reading any input.
int sjisToEucjp(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                std::uint32_t* state, std::uint32_t* options) {
  auto call = stream_detail::checkConverterCall(src, srcLen, dst, dstLen, next, state, options);
  if (call.error) return call.error;
  Conversion c(src, srcLen, dst, dstLen, call);
  SjisEmitter e;
  // Just two kinds of word are accepted: 0, and a pending second byte with bits 8-15 clear. Any
  // other word, the lead-waiting one included, ends the call with the word handed back unchanged.
  if (call.state >> 16 == kEucSecondPending && (call.state & 0xFF00) == 0)
    e.pending = static_cast<int>(call.state & 0xFF);
  else if (call.state != 0)
    return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, call.state, options);
  e.flush(c.out);
  while (!c.atEnd() && !c.out.full()) {
    unsigned b = src[c.i];
    bool lead = isSjisLeadByte(b);
    // A lead byte takes the next byte whatever it is.
    int consumed = lead ? (c.left() >= 2 ? 2 : 1) : 1;
    // A NUL byte counts as invalid, and so does a lead byte that is the last byte of the input.
    bool ok = b != 0 && !(lead && consumed < 2);
    // A pictogram is reported and passed over without output. Reading src[c.i + 1] stays in bounds
    // because ok together with lead means two bytes are left.
    if (ok && lead && isSjisPictogram(static_cast<std::uint16_t>(b << 8 | src[c.i + 1]))) {
      c.report |= kReportPictogram;
    } else if (ok) {
      std::uint8_t euc[2];
      int used;
      int n = sjisCharToEuc(src + c.i, c.left(), euc, &used);
      ok = n > 0;
      if (ok) e.emit(c.out, euc[0], n == 2 ? euc[1] : -1);
    }
    if (!ok) {
      c.report |= kReportInvalid;
      // When the error is not skipped, c.i still stands on the bad character, and a bad lead byte
      // is also recorded in the state word.
      if (!c.skipInvalid()) {
        std::uint32_t word = lead ? (kEucLeadWaiting << 16 | b) : 0;
        return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, word, options);
      }
    }
    c.i += consumed;
  }
  // The output can fill up between the two bytes of a character. The input may then be used up
  // while the call is still unfinished, so both conditions are tested for the end.
  bool pending = e.pending >= 0;
  std::uint32_t word = pending ? (kEucSecondPending << 16 | static_cast<std::uint32_t>(e.pending)) : 0;
  return stream_detail::endCall(c, c.atEnd() && !pending, c.out.pos, next, state, word, options);
}

// Works like sjisToEucjp, but up to two bytes of a character can be left over, so the state word
// also carries the character's full length.
int sjisToUtf8(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
               std::uint32_t* state, std::uint32_t* options) {
  auto call = stream_detail::checkConverterCall(src, srcLen, dst, dstLen, next, state, options);
  if (call.error) return call.error;
  Conversion c(src, srcLen, dst, dstLen, call);
  std::uint32_t st = call.state >> 24, length = call.state >> 16 & 0xFF;
  // The bytes still to write, in order.
  std::uint8_t pending[2];
  int pendingCount = 0;
  if (st == kUtf8TwoPending && length == 3) {
    pending[0] = static_cast<std::uint8_t>(call.state >> 8);
    pending[1] = static_cast<std::uint8_t>(call.state);
    pendingCount = 2;
  } else if (st == kUtf8OnePending && (length == 2 || length == 3) && (call.state & 0xFF00) == 0) {
    pending[0] = static_cast<std::uint8_t>(call.state);
    pendingCount = 1;
  } else if (call.state != 0) {
    return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, call.state, options);
  }
  // Writes as many waiting bytes as fit and keeps the rest in order at the front of pending.
  auto flush = [&] {
    int k = 0;
    while (k < pendingCount && !c.out.full()) c.out.put(pending[k++]);
    if (k == 1 && pendingCount == 2) pending[0] = pending[1];
    pendingCount -= k;
  };
  flush();
  bool countPictograms = (call.options & kEncodePictograms) != 0;
  // A new character starts only when the previous one is completely out; otherwise its bytes would
  // overwrite pending.
  while (pendingCount == 0 && !c.atEnd() && !c.out.full()) {
    unsigned b = src[c.i];
    int failAt = c.i, consumed = 1;
    bool ok = b != 0;
    std::uint16_t unit = static_cast<std::uint16_t>(b);
    if (ok && isSjisLeadByte(b)) {
      // With 0x81 0x20 the second byte is no trail byte, so just 0x81 is dropped and 0x20 is then
      // converted as a space. sjisToEucjp takes both bytes in that case.
      ok = c.left() >= 2 && isSjisTrailByte(src[c.i + 1]);
      failAt = c.i + 1;  // a byte that is not a trail byte is read again
      consumed = ok ? 2 : 1;
    }
    bool skip = false;
    // Bytes below 0x80 keep their own value as the unit and need no decoding.
    if (ok && b >= 0x80) {
      int used;
      bool defined;
      unit = decodeSjisChar(src + c.i, consumed, &used, &defined);
      ok = defined;
      if (ok && isUnicodePictogram(unit)) {
        c.report |= kReportPictogram;
        // Without kEncodePictograms a counting call leaves pictograms out of the total, while a
        // writing call still encodes them.
        skip = c.out.counting && !countPictograms;
      }
    }
    if (!ok) {
      c.report |= kReportInvalid;
      if (!c.skipInvalid()) {
        c.i = failAt > c.srcLen ? c.srcLen : failAt;
        std::uint32_t word = isSjisLeadByte(b) ? (kUtf8LeadWaiting << 24 | b) : 0;
        return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, word, options);
      }
      c.i += consumed;
      continue;
    }
    // The input advances before the output is complete, because whatever does not fit lives on in
    // pending and the character is not read again.
    c.i += consumed;
    if (skip) continue;
    std::uint8_t utf8[3];
    int n = encodeUtf8Char(unit, utf8);
    length = static_cast<std::uint32_t>(n);
    for (int k = 1; k < n; ++k) pending[k - 1] = utf8[k];
    pendingCount = n - 1;
    c.out.put(utf8[0]);
    flush();
  }
  std::uint32_t word = 0;
  if (pendingCount == 2)
    word = kUtf8TwoPending << 24 | 3u << 16 | static_cast<std::uint32_t>(pending[0]) << 8 | pending[1];
  else if (pendingCount == 1)
    word = kUtf8OnePending << 24 | length << 16 | pending[0];
  return stream_detail::endCall(c, c.atEnd() && pendingCount == 0, c.out.pos, next, state, word, options);
}

// One side of the pair must be Shift_JIS. Other pairs, such as EUC-JP to UTF-8, give nullptr, as
// does Shift_JIS to itself, so callers must test the result.
StreamConverter streamConverterFor(int from, int to) {
  if (to == kMailShiftJis) {
    switch (from) {
      case kMailHandsetText: return handsetTextToSjis;
      case kMailEucJp: return eucjpToSjis;
      case kMailIso2022Jp: return iso2022jpToSjis;
      case kMailUtf8: return utf8ToSjis;
      default: break;
    }
  }
  if (from == kMailShiftJis) {
    switch (to) {
      case kMailHandsetText: return sjisToHandsetText;
      case kMailEucJp: return sjisToEucjp;
      case kMailIso2022Jp: return sjisToIso2022jp;
      case kMailUtf8: return sjisToUtf8;
      case kMailUcs2: return ucs2ToSjis;  // this pair selects the UCS-2 decoder
      default: break;
    }
  }
  return nullptr;
}

}  // namespace quor
