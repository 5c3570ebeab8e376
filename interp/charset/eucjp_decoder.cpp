// Decoder of EUC-JP mail text into Shift_JIS.
#include "interp/charset/jis_codec.h"
#include "interp/charset/stream_call.h"
#include "interp/charset/stream_converter.h"

namespace quor {

namespace {

using stream_detail::Conversion;
using stream_detail::SjisEmitter;

// SS2 leads one half-width katakana byte. SS3 leads a three-byte character, which is measured
// below but always counts as invalid.
constexpr unsigned kSs2 = 0x8E, kSs3 = 0x8F;

// State field (bits 16-23) of the word.
constexpr std::uint32_t kGround = 0;
constexpr std::uint32_t kFirstByteWaiting = 1;  // stored only by a failed call
constexpr std::uint32_t kSecondPending = 3;

bool isEucByte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }

}  // namespace

int eucjpToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                std::uint32_t* state, std::uint32_t* options) {
  auto call = stream_detail::checkConverterCall(src, srcLen, dst, dstLen, next, state, options);
  if (call.error) return call.error;
  Conversion c(src, srcLen, dst, dstLen, call);
  SjisEmitter e;
  // The only non-zero state accepted is a held-over output byte, so the word stored by a failed
  // call is refused if it is passed back in.
  if (call.state >> 16 == kSecondPending && (call.state & 0xFF00) == 0)
    e.pending = static_cast<int>(call.state & 0xFF);
  else if (call.state != 0)
    return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, call.state, options);
  // The held byte completes a character already read, so it has to go out before any new input.
  e.flush(c.out);
  while (!c.atEnd() && !c.out.full()) {
    unsigned b = src[c.i];
    int failAt = c.i, resumeAt = c.i + 1;
    bool ok = false;
    if (b >= 0x01 && b <= 0x7F) {
      e.emit(c.out, b);
      ok = true;
    } else if (b == kSs2 || b == kSs3 || isEucByte(b)) {
      // Count the bytes that fit their place; one that does not is read again.
      int need = b == kSs3 ? 3 : 2;
      // 0xA4 0x41 stops at k = 1, so 0x41 is read again as ASCII. A lead byte cut off by the end
      // of the input is invalid too; it is not kept for the next call.
      int k = 1;
      while (k < need && c.i + k < srcLen && (b == kSs2 ? src[c.i + k] >= 0xA1 && src[c.i + k] <= 0xDF
                                                         : isEucByte(src[c.i + k])))
        ++k;
      failAt = resumeAt = c.i + k;
      if (k == need && b != kSs3) {
        std::uint8_t sjis[2];
        int consumed;
        int n = eucCharToSjis(src + c.i, 2, sjis, &consumed);
        ok = n > 0;
        if (ok) e.emit(c.out, sjis[0], n == 2 ? sjis[1] : -1);
      }
    }
    if (ok) {
      c.i = resumeAt;
      continue;
    }
    c.report |= kReportInvalid;
    if (!c.skipInvalid()) {
      // After a broken multibyte character this is past the bytes that fitted; for a stray byte
      // such as 0x00 it is the byte itself.
      c.i = failAt;
      return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, kFirstByteWaiting << 16 | b,
                                    options);
    }
    c.i = resumeAt;
  }
  // If 0x82 0xA0 had room only for 0x82, the word is 0x300A0 and the call is not finished, even
  // with all input read.
  bool pending = e.pending >= 0;
  std::uint32_t word = pending ? (kSecondPending << 16 | static_cast<std::uint32_t>(e.pending)) : kGround;
  return stream_detail::endCall(c, c.atEnd() && !pending, c.out.pos, next, state, word, options);
}

}  // namespace quor
