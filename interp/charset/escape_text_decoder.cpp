// Decoders of the escape-coded mail texts into Shift_JIS: handset mail text
// (Shift_JIS with pictogram escapes and SO/SI katakana runs, also accepting
// ISO-2022-JP) and plain ISO-2022-JP.
#include "interp/charset/jis_codec.h"
#include "interp/charset/sjis_mapping.h"
#include "interp/charset/stream_call.h"
#include "interp/charset/stream_converter.h"

namespace quor {

namespace {

using stream_detail::Conversion;

constexpr unsigned kEsc = 0x1B, kSo = 0x0E, kSi = 0x0F, kCr = 0x0D, kLf = 0x0A;

// How the next bytes are read. The number is kept in bits 16-23 of the state word between calls.
enum Mode : std::uint32_t {
  kAscii = 0,
  kJisC6226 = 1,
  kJisX0208 = 2,
  kFirstPictogramMode = 3,  // pages 0-5
  // Entered by ESC $ D or ESC $ M; its bytes are copied or dropped without being decoded.
  kOpaque = 9,
  kKana = 10,
};
constexpr std::uint32_t kLastMode = kKana;

// State field (bits 24-31) of the word; only ground and a pending second output
// byte are stored by calls that succeed.
enum State : std::uint32_t {
  kGround = 0,
  // This state, like the JIS and escape ones below, comes out only with a failed call, and a word
  // holding it is refused when passed back.
  kLeadWaiting = 1,
  kSecondPending = 2,
  kJisFirstWaiting = 3,
  kInEscape = 4,
};

struct Invalid {
  int failAt;    // where next points when the call stops
  int resumeAt;  // where the conversion goes on when invalid input is skipped
  // These two go into the state word only when the call stops, to tell what was left incomplete.
  State state = kGround;
  unsigned byte = 0;
};

bool isPictogramMode(std::uint32_t mode) { return mode >= kFirstPictogramMode && mode < kOpaque; }
bool isJisMode(std::uint32_t mode) { return mode == kJisC6226 || mode == kJisX0208; }
// These bytes are not dropped as the second half of a broken pair, so the escape or line end still
// takes effect.
bool endsPair(unsigned b) { return b == kEsc || b == kCr || b == kLf; }

// Keeps the mode and at most one output byte that did not fit; position, output and report flags
// live in the Conversion shared with decodeEscapeText. A successful step consumes at least one
// input byte.
class EscapeTextDecoder {
 public:
  EscapeTextDecoder(Conversion& c, bool iso, std::uint32_t mode) : c_(c), iso_(iso), mode_(mode) {}

  std::uint32_t mode() const { return mode_; }
  int pending() const { return pending_; }
  void setPending(int b) { pending_ = b; }
  void flushPending() {
    if (pending_ >= 0 && !c_.out.full()) {
      c_.out.put(static_cast<unsigned>(pending_));
      pending_ = -1;
    }
  }

  // One step at c_.i; false with *inv filled for invalid input.
  bool step(Invalid* inv) {
    // Needs an input byte and room for one output byte, since emit writes its first byte
    // unchecked. ESC and line ends are tested before the mode, so they work inside any run.
    unsigned b = c_.src[c_.i];
    if (b == kEsc) return escape(inv);
    if (b == kCr || b == kLf) {
      mode_ = kAscii;
      return emitAndTake(1, b);
    }
    // In an ISO-2022-JP double-byte run SI goes to jisPair like the other bytes there.
    if (b == kSi && !(iso_ && isJisMode(mode_))) return shiftIn();
    // Handset text may carry Shift_JIS in any mode, and the mode stays as it is; in ISO-2022-JP
    // these bytes are invalid.
    if (b == 0 || b >= 0x80) {
      if (!iso_ && isSjisLeadByte(b)) return sjisPair(inv);
      if (!iso_ && isSjisHalfwidthKana(b)) return emitAndTake(1, b);
      return invalid(inv, c_.i, c_.i + 1);
    }
    // ISO-2022-JP takes SO in any mode, handset text only in ASCII mode, below.
    if (iso_ && b == kSo) {
      mode_ = kKana;
      return take(1);
    }
    if (mode_ == kAscii) {
      if (b == kSo) {
        mode_ = kKana;
        return take(1);
      }
      return emitAndTake(1, b);
    }
    if (isJisMode(mode_)) return jisPair(inv);
    if (isPictogramMode(mode_)) return pictogram(inv, b);
    if (mode_ == kOpaque) return (c_.options & kDecodeCopyOpaque) ? emitAndTake(1, b) : take(1);
    return kana(inv, b);
  }

 private:
  bool take(int n) {
    c_.i += n;
    return true;
  }
  // A second byte that does not fit is parked, so the character's input can be consumed whole and
  // the next call starts by writing that byte.
  void emit(unsigned b1, int b2 = -1) {
    c_.out.put(b1);
    if (b2 < 0) return;
    if (c_.out.full())
      pending_ = b2;
    else
      c_.out.put(static_cast<unsigned>(b2));
  }
  bool emitAndTake(int n, unsigned b1, int b2 = -1) {
    emit(b1, b2);
    return take(n);
  }
  bool invalid(Invalid* inv, int failAt, int resumeAt, State state = kGround, unsigned byte = 0) {
    *inv = {failAt, resumeAt, state, byte};
    return false;
  }

  bool shiftIn() {
    if (!iso_) {
      // Worked out before mode_ changes, because SI is copied only when it closes a copied opaque
      // segment.
      bool copy = mode_ == kOpaque && (c_.options & kDecodeCopyOpaque);
      mode_ = kAscii;
      return copy ? emitAndTake(1, kSi) : take(1);
    }
    if (mode_ == kAscii) return emitAndTake(1, kSi);
    if (isPictogramMode(mode_)) c_.report |= kReportPictogram;
    mode_ = kAscii;
    return take(1);
  }

  bool sjisPair(Invalid* inv) {
    unsigned lead = c_.src[c_.i];
    if (c_.left() < 2) return invalid(inv, c_.srcLen, c_.srcLen, kLeadWaiting, lead);
    unsigned trail = c_.src[c_.i + 1];
    if (isSjisTrailByte(trail)) return emitAndTake(2, lead, static_cast<int>(trail));
    // After a bad trail byte, a line end or ESC is read again while any other byte is dropped with
    // the lead: 0x82 0x0A resumes at 0x0A, 0x82 0x20 after both.
    if (endsPair(trail)) return invalid(inv, c_.i + 1, c_.i + 1, kLeadWaiting, lead);
    return invalid(inv, c_.i + 1, c_.i + 2, kLeadWaiting, lead);
  }

  bool jisPair(Invalid* inv) {
    unsigned j1 = c_.src[c_.i];
    if (c_.left() < 2) return invalid(inv, c_.srcLen, c_.srcLen, kJisFirstWaiting, j1);
    unsigned j2 = c_.src[c_.i + 1];
    if (endsPair(j2)) return invalid(inv, c_.i + 1, c_.i + 1, kJisFirstWaiting, j1);
    std::uint8_t sjis[2];
    int n = j2 == 0 ? 0 : jisToSjis(j1, j2, sjis);
    if (n == 0) return invalid(inv, c_.i + 1, c_.i + 2, kJisFirstWaiting, j1);
    // A control byte in a JIS run stands alone; the byte after it is read again.
    if (n == 1) return emitAndTake(1, sjis[0]);
    return emitAndTake(2, sjis[0], sjis[1]);
  }

  bool pictogram(Invalid* inv, unsigned b) {
    // Without the option the characters vanish unchecked, and no pictogram is reported.
    if (!(c_.options & kDecodePictograms)) return take(1);
    std::uint16_t code = escapeCharToSjisPictogram(b, static_cast<int>(mode_ - kFirstPictogramMode));
    if (code == 0) return invalid(inv, c_.i, c_.i + 1);
    c_.report |= kReportPictogram;
    return emitAndTake(1, code >> 8, code & 0xFF);
  }

  bool kana(Invalid* inv, unsigned b) {
    // Controls, space and DEL have no katakana and pass through unchanged.
    if (b < 0x21 || b == 0x7F) return emitAndTake(1, b);
    if (b >= 0x60) return invalid(inv, c_.i, c_.i + 1);
    // 0x21-0x5F maps to the Shift_JIS halfwidth range 0xA1-0xDF.
    unsigned halfwidth = b + 0x80;
    if (!iso_ || !(c_.options & kDecodeKanaToFullwidth)) return emitAndTake(1, halfwidth);
    // The following byte is shifted alike to see whether it is a sound mark: 0x36 0x5E becomes
    // 0xB6 0xDE, which merge into one fullwidth character taking both bytes.
    unsigned mark = c_.left() >= 2 ? c_.src[c_.i + 1] + 0x80u : 0;
    if (!takesVoicedMark(halfwidth, mark)) mark = 0;
    std::uint16_t code = halfwidthKanaToFullwidth(halfwidth, mark);
    c_.report |= kReportKana;
    return emitAndTake(mark ? 2 : 1, code >> 8, code & 0xFF);
  }

  bool escape(Invalid* inv) {
    int at = c_.i;
    if (c_.left() < 3) {
      // ESC followed by something other than an intermediate byte goes with it.
      if (c_.left() == 2 && !isIntermediate(c_.src[at + 1])) return invalid(inv, at + 1, at + 2);
      // An escape cut off by the end of the input is an error; it is not held over for the next
      // call.
      return invalid(inv, c_.srcLen, c_.srcLen, kInEscape);
    }
    unsigned intermediate = c_.src[at + 1], final = c_.src[at + 2];
    if (!isIntermediate(intermediate)) return invalid(inv, at + 1, at + 2);
    std::uint32_t mode;
    // Tested before designatedMode, which looks up other letters after "$" as pictogram pages.
    if (intermediate == '$' && (final == 'D' || final == 'M')) return opaqueSegment(inv);
    // With an unknown final byte only ESC is skipped, and the rest is read as ordinary bytes in
    // the current mode.
    if (!designatedMode(intermediate, final, &mode)) return invalid(inv, at + 2, at + 1, kInEscape);
    mode_ = mode;
    return take(3);
  }

  static bool isIntermediate(unsigned b) { return b == '$' || b == '&' || b == '('; }

  // Sets *mode only when it returns true. A pictogram letter of page 2 gives mode 5.
  static bool designatedMode(unsigned intermediate, unsigned final, std::uint32_t* mode) {
    if (intermediate == '$') {
      if (final == '@') return *mode = kJisC6226, true;
      if (final == 'B') return *mode = kJisX0208, true;
      int page = pictogramPageOfLetter(final);
      if (page >= 0) return *mode = kFirstPictogramMode + static_cast<std::uint32_t>(page), true;
      return false;
    }
    if (intermediate == '&') return final == '@' ? (*mode = kJisX0208, true) : false;
    if (final == 'B' || final == 'J') return *mode = kAscii, true;
    if (final == 'I') return *mode = kKana, true;
    return false;
  }

  // ESC $ D or ESC $ M: copied from the "$" on with the option, else dropped
  // (handset text) or invalid (ISO-2022-JP).
  bool opaqueSegment(Invalid* inv) {
    c_.report |= kReportOpaque;
    if (c_.options & kDecodeCopyOpaque) {
      mode_ = kOpaque;
      // Taking ESC alone leaves "$" and the letter for step to copy singly, so a full output can
      // stop between them.
      return emitAndTake(1, kEsc);
    }
    if (iso_) return invalid(inv, c_.i + 2, c_.i + 3);
    mode_ = kOpaque;
    return take(3);
  }

  Conversion& c_;
  bool iso_;
  std::uint32_t mode_;
  // -1 means none, since 0 is a possible byte value.
  int pending_ = -1;
};

int decodeEscapeText(bool iso, const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                     const std::uint8_t** next, std::uint32_t* state, std::uint32_t* options) {
  auto call = stream_detail::checkConverterCall(src, srcLen, dst, dstLen, next, state, options);
  if (call.error) return call.error;
  Conversion c(src, srcLen, dst, dstLen, call);
  // For example, 0x020200A0 is second byte 0xA0 still to write, in JIS X 0208 mode.
  std::uint32_t st = call.state >> 24, mode = call.state >> 16 & 0xFF, byte = call.state & 0xFF;
  bool accepted = mode <= kLastMode && ((st == kGround && byte == 0) || st == kSecondPending);
  bool report = !call.counting;
  // A refused word is handed back unchanged, before any input is read.
  if (!accepted) return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, call.state, options, report);
  EscapeTextDecoder d(c, iso, mode);
  if (st == kSecondPending) d.setPending(static_cast<int>(byte));
  // The parked byte must precede new output. If there is no room it stays parked and the loop does
  // not run.
  d.flushPending();
  while (!c.atEnd() && !c.out.full()) {
    Invalid inv{};
    if (d.step(&inv)) continue;
    c.report |= kReportInvalid;
    if (!c.skipInvalid()) {
      // Without skipping, next points at the failure and the word records the mode and the
      // incomplete item.
      c.i = inv.failAt;
      std::uint32_t word = static_cast<std::uint32_t>(inv.state) << 24 | d.mode() << 16 | inv.byte;
      return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, word, options, report);
    }
    c.i = inv.resumeAt;
  }
  // Reading all the input is not enough to be done: a parked byte needs another call.
  bool pendingByte = d.pending() >= 0;
  std::uint32_t word = pendingByte ? (kSecondPending << 24 | d.mode() << 16 | static_cast<std::uint32_t>(d.pending()))
                                   : d.mode() << 16;
  return stream_detail::endCall(c, c.atEnd() && !pendingByte, c.out.pos, next, state, word, options, report);
}

}  // namespace

int handsetTextToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                      std::uint32_t* state, std::uint32_t* options) {
  return decodeEscapeText(false, src, srcLen, dst, dstLen, next, state, options);
}

int iso2022jpToSjis(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                    std::uint32_t* state, std::uint32_t* options) {
  return decodeEscapeText(true, src, srcLen, dst, dstLen, next, state, options);
}

}  // namespace quor
