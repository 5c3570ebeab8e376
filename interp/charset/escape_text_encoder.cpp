// Encoders of Shift_JIS into the escape-coded mail texts: handset mail text
// (plain Shift_JIS with pictogram escapes and SO/SI katakana runs) and
// ISO-2022-JP, both able to fold long lines for mail transport.
#include "interp/charset/jis_codec.h"
#include "interp/charset/sjis_mapping.h"
#include "interp/charset/stream_call.h"
#include "interp/charset/stream_converter.h"

namespace quor {

namespace {

using stream_detail::Conversion;

constexpr unsigned kEsc = 0x1B, kSo = 0x0E, kSi = 0x0F, kCr = 0x0D, kLf = 0x0A;

enum Mode : std::uint32_t {
  kAscii = 0,
  kKanaRun = 1,  // SO ... SI
  kJisRun = 2,   // ESC $ B ... ESC ( B, ISO-2022-JP only
  kFirstPictogramRun = 3,  // pages 0-5: ESC $ G ... SI
};
constexpr std::uint32_t kLastMode = kFirstPictogramRun + kPictogramPageCount - 1;

// State field (bits 28-31): ground, a lead byte or a pending second byte, or the
// rest of an escape sequence or line break still to write.
enum State : std::uint32_t {
  kGround = 0,
  kLeadWaiting = 1,  // stored only by a failed call
  kSecondPending = 2,
  kOpenAfterEsc = 3,        // "$" and the letter of the mode to write
  kOpenAfterDollar = 4,     // the letter
  kCloseAfterEsc = 5,       // "(B"
  kCloseAfterParen = 6,     // "B"
  kCrLfToWrite = 7,
  kLfToWrite = 8,
  kFoldAfterEsc = 9,        // "(B" then CR LF
  kFoldAfterParen = 10,     // "B" then CR LF
};
constexpr std::uint32_t kLastState = kFoldAfterParen;

bool isPictogramRun(std::uint32_t mode) { return mode >= kFirstPictogramRun && mode <= kLastMode; }

// Column limits: open a run only below the first, write a character only below
// the second.
struct FoldLimits {
  unsigned openKana, openJis, openPictogram;
  unsigned asciiByte, asciiPair, kanaRun, jisRun, pictogramRun;
};
constexpr FoldLimits kHandsetLimits = {986, 0, 984, 988, 987, 987, 0, 987};
constexpr FoldLimits kIsoLimits = {986, 981, 984, 988, 988, 987, 984, 987};

struct Invalid {
  int failAt;
  int resumeAt;
};

class EscapeTextEncoder {
 public:
  EscapeTextEncoder(Conversion& c, bool iso, std::uint32_t word)
      : c_(c), iso_(iso), limits_(iso ? kIsoLimits : kHandsetLimits) {
    state_ = word >> 28;
    mode_ = word >> 24 & 0xF;
    column_ = word >> 8 & 0xFFFF;
    byte_ = word & 0xFF;
  }

  bool acceptable() const {
    if (mode_ > kLastMode || state_ > kLastState || state_ == kLeadWaiting) return false;
    if (state_ != kSecondPending && byte_ != 0) return false;
    bool opening = state_ == kOpenAfterEsc || state_ == kOpenAfterDollar;
    bool closingJis = state_ == kCloseAfterEsc || state_ == kCloseAfterParen || state_ == kFoldAfterEsc ||
                      state_ == kFoldAfterParen;
    if (opening && mode_ != kJisRun && !isPictogramRun(mode_)) return false;
    if ((closingJis || state_ == kCrLfToWrite || state_ == kLfToWrite) && mode_ != kAscii) return false;
    return iso_ || mode_ != kJisRun;
  }

  std::uint32_t word(std::uint32_t state, unsigned byte) const {
    return state << 28 | mode_ << 24 | (column_ & 0xFFFF) << 8 | byte;
  }
  std::uint32_t word() const { return word(state_, byte_); }
  bool idle() const { return state_ == kGround && mode_ == kAscii; }

  // Writes what is left of a sequence; false when the output filled first.
  bool drain() {
    while (state_ != kGround) {
      if (c_.out.full()) return false;
      switch (state_) {
        case kSecondPending: put(byte_); byte_ = 0; state_ = kGround; break;
        case kOpenAfterEsc: put('$'); state_ = kOpenAfterDollar; break;
        case kOpenAfterDollar: put(runLetter()); state_ = kGround; break;
        case kCloseAfterEsc: put('('); state_ = kCloseAfterParen; break;
        case kCloseAfterParen: put('B'); state_ = kGround; break;
        case kFoldAfterEsc: put('('); state_ = kFoldAfterParen; break;
        case kFoldAfterParen: put('B'); state_ = kCrLfToWrite; break;
        case kCrLfToWrite: put(kCr); state_ = kLfToWrite; break;
        case kLfToWrite: put(kLf); state_ = kGround; break;
        default: return false;
      }
    }
    return true;
  }

  // At the end of the input the open run is closed.
  void closeAtEnd() { closeRun(false); }

  bool step(Invalid* inv) {
    unsigned b = c_.src[c_.i];
    if (b == 0) return invalid(inv, c_.i, c_.i + 1);
    if (isSjisLeadByte(b)) return pair(inv, b);
    if (isSjisHalfwidthKana(b)) return iso_ ? isoKana(b) : handsetKana(b);
    return singleByte(b);
  }

 private:
  void put(unsigned b, bool counted = true) {
    c_.out.put(b);
    if (b == kCr || b == kLf)
      column_ = 0;
    else if (counted && column_ < 0xFFFF)
      ++column_;
  }
  unsigned runLetter() const {
    return mode_ == kJisRun ? 'B' : static_cast<unsigned>(pictogramEscapeLetter(static_cast<int>(mode_ - kFirstPictogramRun)));
  }
  bool folding() const { return (c_.options & kFoldLines) != 0; }
  bool invalid(Invalid* inv, int failAt, int resumeAt) {
    *inv = {failAt, resumeAt};
    return false;
  }

  // Writes the first byte of a sequence and as much of the rest as fits.
  void startSequence(unsigned first, State rest, bool counted = true) {
    put(first, counted);
    state_ = rest;
    drain();
  }

  // Leaves the run; with fold a line break follows. The handset's SI that a
  // leaving character writes does not count towards the column.
  void closeRun(bool fold) {
    if (mode_ == kJisRun) {
      mode_ = kAscii;
      startSequence(kEsc, fold ? kFoldAfterEsc : kCloseAfterEsc);
      return;
    }
    mode_ = kAscii;
    startSequence(kSi, fold ? kCrLfToWrite : kGround, iso_ || fold);
  }

  void lineBreak() {
    c_.report |= kReportFolded;
    startSequence(kCr, kLfToWrite);
  }

  // Opens a run unless the line is too full for it, in which case the line is
  // broken first. The character is read again either way.
  bool openRun(std::uint32_t mode, unsigned openLimit) {
    if (folding() && column_ >= openLimit) {
      lineBreak();
      return true;
    }
    mode_ = mode;
    if (mode == kKanaRun)
      startSequence(kSo, kGround);
    else
      startSequence(kEsc, kOpenAfterEsc);
    return true;
  }

  // True when the character has to wait for a fold (already started).
  bool foldBefore(unsigned limit) {
    if (!folding() || column_ < limit) return false;
    if (mode_ == kAscii) {
      lineBreak();
    } else {
      c_.report |= kReportFolded;
      closeRun(true);
    }
    return true;
  }

  void emit(unsigned b1, int b2 = -1) {
    put(b1);
    if (b2 < 0) return;
    if (c_.out.full()) {
      state_ = kSecondPending;
      byte_ = static_cast<unsigned>(b2);
    } else {
      put(static_cast<unsigned>(b2));
    }
  }

  bool take(int n) {
    c_.i += n;
    return true;
  }

  bool pair(Invalid* inv, unsigned lead) {
    if (c_.left() < 2) return invalid(inv, c_.srcLen, c_.srcLen);
    unsigned trail = c_.src[c_.i + 1];
    if (!isSjisTrailByte(trail)) return invalid(inv, c_.i + 1, c_.i + 1);
    std::uint8_t escapeChar;
    int page;
    if (sjisPictogramToEscapeChar(lead, trail, &escapeChar, &page)) {
      c_.report |= kReportPictogram;
      if (!(c_.options & kEncodePictograms)) return take(2);
      std::uint32_t run = kFirstPictogramRun + static_cast<std::uint32_t>(page);
      if (mode_ == run) {
        if (foldBefore(limits_.pictogramRun)) return true;
        emit(escapeChar);
        return take(2);
      }
      if (mode_ == kAscii) return openRun(run, limits_.openPictogram);
      closeRun(false);
      return true;
    }
    if (!iso_) {
      if (mode_ != kAscii) {
        closeRun(false);
        return true;
      }
      if (foldBefore(limits_.asciiPair)) return true;
      emit(lead, static_cast<int>(trail));
      return take(2);
    }
    return jisCharacter(static_cast<std::uint16_t>(lead << 8 | trail), 2);
  }

  // A double-byte character inside the JIS X 0208 run, taking `consumed` bytes.
  bool jisCharacter(std::uint16_t sjis, int consumed) {
    if (mode_ == kAscii) return openRun(kJisRun, limits_.openJis);
    if (mode_ != kJisRun) {
      closeRun(false);
      return true;
    }
    if (foldBefore(limits_.jisRun)) return true;
    std::uint8_t jis[2];
    sjisToJis(sjis >> 8, sjis & 0xFF, jis);
    emit(jis[0], jis[1]);
    return take(consumed);
  }

  bool handsetKana(unsigned b) {
    if (mode_ == kKanaRun) {
      if (foldBefore(limits_.kanaRun)) return true;
      emit(b - 0x80);
      return take(1);
    }
    if (mode_ == kAscii) return openRun(kKanaRun, limits_.openKana);
    closeRun(false);
    return true;
  }

  bool isoKana(unsigned b) {
    c_.report |= kReportIsoKana;
    if (c_.options & kEncodeKanaToFullwidth) {
      unsigned mark = c_.left() >= 2 ? c_.src[c_.i + 1] : 0;
      if (!takesVoicedMark(b, mark)) mark = 0;
      return jisCharacter(halfwidthKanaToFullwidth(b, mark), mark ? 2 : 1);
    }
    if (!(c_.options & kEncodeKanaAsShiftOut)) return take(1);
    return handsetKana(b);
  }

  bool singleByte(unsigned b) {
    bool spaceInKanaRun = b == ' ' && mode_ == kKanaRun && (!iso_ || (c_.options & kEncodeKanaAsShiftOut));
    if (mode_ != kAscii && !spaceInKanaRun) {
      closeRun(false);
      return true;
    }
    bool lineEnd = b == kCr || b == kLf;
    if (!lineEnd && foldBefore(spaceInKanaRun ? limits_.kanaRun : limits_.asciiByte)) return true;
    emit(b);
    return take(1);
  }

  Conversion& c_;
  bool iso_;
  FoldLimits limits_;
  std::uint32_t state_, mode_;
  unsigned column_, byte_;
};

int encodeEscapeText(bool iso, const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen,
                     const std::uint8_t** next, std::uint32_t* state, std::uint32_t* options) {
  auto call = stream_detail::checkConverterCall(src, srcLen, dst, dstLen, next, state, options);
  if (call.error) return call.error;
  Conversion c(src, srcLen, dst, dstLen, call);
  EscapeTextEncoder e(c, iso, call.state);
  if (!e.acceptable()) {
    c.report |= kReportInvalid;
    return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, call.state, options);
  }
  for (;;) {
    if (!e.drain()) break;
    if (c.out.full()) break;
    if (c.atEnd()) {
      if (e.idle()) break;
      e.closeAtEnd();
      continue;
    }
    Invalid inv{};
    if (e.step(&inv)) continue;
    c.report |= kReportInvalid;
    if (!c.skipInvalid()) {
      c.i = inv.failAt;
      return stream_detail::endCall(c, false, kStreamInvalidInput, next, state, e.word(), options);
    }
    c.i = inv.resumeAt;
  }
  bool done = c.atEnd() && e.idle();
  return stream_detail::endCall(c, done, c.out.pos, next, state, e.word(), options);
}

}  // namespace

int sjisToHandsetText(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                      std::uint32_t* state, std::uint32_t* options) {
  return encodeEscapeText(false, src, srcLen, dst, dstLen, next, state, options);
}

int sjisToIso2022jp(const std::uint8_t* src, int srcLen, std::uint8_t* dst, int dstLen, const std::uint8_t** next,
                    std::uint32_t* state, std::uint32_t* options) {
  return encodeEscapeText(true, src, srcLen, dst, dstLen, next, state, options);
}

}  // namespace quor
