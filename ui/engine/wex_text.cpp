// Text measurement and line breaking (see wex_text.h).
#include "ui/engine/wex_text.h"

#include <algorithm>

#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_string.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kSpace = u' ';

// Lets the range checks and the whole-text measurements treat handle -1 as an empty text without
// reading a string block.
std::int32_t lengthOf(WexHandle string) { return string == kWexInvalidHandle ? 0 : wexString_length(string); }

// The sum is taken in 64 bits so that an overflow shows: start 0x7FFFFFFF with count 1 gives
// 0x80000000 and is refused instead of wrapping to a negative number. Handle -1 has length 0, so
// there only start 0 with count 0 passes.
bool rangeOk(WexHandle string, std::int32_t start, std::int32_t count) {
  std::int64_t end = static_cast<std::int64_t>(start) + count;
  if (start < 0 || count < 0 || end > 0x7FFFFFFF || end > lengthOf(string)) {
    wexRaiseError(kWexErrorBadArgument);
    return false;
  }
  return true;
}

// The string's units locked for the length of a scope.
class Chars {
 public:
  explicit Chars(WexHandle string)
      : string_(string), chars_(string == kWexInvalidHandle ? nullptr : wexString_lockChars(string)) {}
  ~Chars() {
    if (chars_) wexString_unlockChars(string_);
  }
  Chars(const Chars&) = delete;
  Chars& operator=(const Chars&) = delete;
  // Null for handle -1; otherwise the pointer may be used only while this object lives.
  const char16_t* get() const { return chars_; }

 private:
  WexHandle string_;
  const char16_t* chars_;
};

// Leading characters of the first line (a line feed included) whose run stays within
// width, one character more at a time.
std::int32_t fitByCharacter(std::int32_t font, const char16_t* chars, std::int32_t count, std::int32_t width) {
  std::int32_t n = 0;
  // Each step measures the whole prefix again instead of adding up single widths. If every unit
  // adds 6 and width is 20, the prefix of 18 fits and the one of 24 does not, so the result is 3.
  // A first unit that is too wide gives 0.
  while (n < count && wexFont_charsWidth(font, chars, n + 1) <= width)
    if (chars[n++] == kLineFeed) break;
  return n;
}

// A line that ends at a word keeps the spaces after it, even past the width where they
// show nothing, so that the next line never starts with a space.
std::int32_t withHangingSpaces(const char16_t* chars, std::int32_t n, std::int32_t remaining) {
  // Zero must stay zero: otherwise leading spaces would pass for a fitted line and the forced cut
  // in wexText_breakLine would not run. With "ab  cd" and n 2 the result is 4.
  if (n == 0) return 0;
  while (n < remaining && chars[n] == kSpace) ++n;
  return n;
}

}  // namespace

std::int32_t wexText_firstLineLength(const char16_t* chars, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i)
    if (chars[i] == kLineFeed) return i + 1;
  return count;
}

std::int32_t wexText_rangeWidth(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t count) {
  // An empty range leaves before the lock. That covers handle -1 as well, whose units are null and
  // must not reach the pointer arithmetic below.
  if (!rangeOk(string, start, count) || count == 0) return 0;
  Chars chars(string);
  return wexFont_charsWidth(font, chars.get() + start, count);
}

std::int32_t wexText_width(std::int32_t font, WexHandle string) {
  return wexText_rangeWidth(font, string, 0, lengthOf(string));
}

std::int32_t wexText_measureLine(std::int32_t font, WexHandle string, std::int32_t* width, std::int32_t* height) {
  *width = wexText_width(font, string);
  *height = wexFont_getHeight(font);
  return *height;
}

void wexText_measureFirstLine(std::int32_t font, WexHandle string, std::int32_t* width, std::int32_t* height) {
  *height = wexFont_getHeight(font);
  *width = 0;
  if (string == kWexInvalidHandle) return;
  std::int32_t first;
  {
    // The inner scope gives the lock back before wexText_rangeWidth takes its own.
    Chars chars(string);
    first = wexText_firstLineLength(chars.get(), lengthOf(string));
  }
  *width = wexText_rangeWidth(font, string, 0, first);
}

std::int32_t wexText_breakLine(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t width,
                               std::int32_t force, std::int32_t allowEmpty) {
  if (string == kWexInvalidHandle) return -1;
  std::int32_t length = wexString_length(string);
  if (start < 0 || start > length) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  std::int32_t remaining = length - start;
  if (remaining == 0) return -1;
  Chars locked(string);
  const char16_t* chars = locked.get() + start;
  // A negative width fits nothing. The host's answer is clamped on the next line because it then
  // serves as an index into the locked units.
  std::int32_t n = width < 0 ? 0 : wexFont_fitChars(font, chars, remaining, width);
  n = withHangingSpaces(chars, std::clamp(n, 0, remaining), remaining);
  // A line feed just past the fit still ends this line; left behind, it would come back as an
  // extra empty line. With "ab\ncd" and room for two units, n goes from 2 to 3.
  if (n < remaining && chars[n] == kLineFeed) ++n;
  // A line feed only matters within the n units that fit: the scan stops there, so that
  // breaking a long text into lines costs its length, not its length times its lines.
  n = wexText_firstLineLength(chars, std::min(n, remaining));
  // Only the value 1 forces a cut. A line feed at the start has already made n 1, so an empty line
  // does not come here.
  if (force == 1 && n == 0) {
    n = fitByCharacter(font, chars, remaining, width);
    // Spaces after a line feed belong to the next line, so they are not drawn into this one.
    if (n > 0 && chars[n - 1] != kLineFeed) n = withHangingSpaces(chars, n, remaining);
    // Taking one unit that is too wide keeps a caller's loop moving forward.
    if (allowEmpty == 0 && n == 0) n = 1;
  }
  return n;
}

// For a start inside the text the result is at least 1, so a caller that adds it to start reaches
// the end and then gets -1.
std::int32_t wexText_nextLine(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t width) {
  return wexText_breakLine(font, string, start, width, 1, 0);
}

// Tries three breaks in turn: whole words at width, whole words at laterWidth, then a forced cut
// at width. The last may still give 0 when not even one unit fits. At the end of the text all
// three give -1, which is passed on.
std::int32_t wexText_breakLineTwoWidths(std::int32_t font, WexHandle string, std::int32_t start,
                                        std::int32_t width, std::int32_t laterWidth) {
  std::int32_t a = wexText_breakLine(font, string, start, width, 0, 1);
  if (a > 0) return a;
  if (wexText_breakLine(font, string, start, laterWidth, 0, 1) > 0) return 0;
  return wexText_breakLine(font, string, start, width, 1, 1);
}

void wexText_measureRange(std::int32_t font, WexHandle string, std::int32_t start, std::int32_t count,
                          std::int32_t maxWidth, std::int32_t* width, std::int32_t* height) {
  std::int32_t fontHeight = wexFont_getHeight(font);
  *width = 0;
  *height = fontHeight;
  if (string == kWexInvalidHandle || !rangeOk(string, start, count)) return;
  // The whole text measured as one run is the limit here, yet line feeds still split it into
  // lines.
  if (maxWidth < 0) maxWidth = wexText_width(font, string);
  std::int32_t total = 0;
  for (std::int32_t at = start;;) {
    // A line may be wider than maxWidth through its hanging spaces or a single forced unit, so the
    // width reported below is capped. A line feed at the very end adds no further line: "ab\n"
    // counts as one.
    std::int32_t n = wexText_nextLine(font, string, at, maxWidth);
    if (n <= 0) break;
    total += fontHeight;
    *width = std::min(maxWidth, std::max(*width, wexText_rangeWidth(font, string, at, n)));
    at += n;
  }
  *height = std::max(total, fontHeight);
}

void wexText_measureBlock(std::int32_t font, WexHandle string, std::int32_t maxWidth, std::int32_t* width,
                          std::int32_t* height) {
  wexText_measureRange(font, string, 0, lengthOf(string), maxWidth, width, height);
}

void wexText_measureMasked(std::int32_t font, WexHandle string, std::int32_t maxWidth, std::int32_t* width,
                           std::int32_t* height) {
  std::int32_t fontHeight = wexFont_getHeight(font);
  if (string == kWexInvalidHandle) {
    *width = 0;
    *height = fontHeight;
    return;
  }
  static const char16_t kStar = u'*';
  std::int32_t length = wexString_length(string);
  std::int32_t s = wexFont_charsWidth(font, &kStar, 1);
  // A star without width would divide by zero, hence the test; the next line then puts one star on
  // each line, as it does when fewer than two fit.
  std::int32_t perLine = maxWidth < 0 ? length : (s > 0 ? maxWidth / s : 0);
  if (s < 1 || perLine < 2) perLine = 1;
  // Rounds up, with one line for an empty text. Stars 6 wide in a maxWidth of 20 give 3 per line,
  // so 7 characters take (7 + 2) / 3 = 3 lines. The reported width is that of a full line, 18,
  // even when the text is shorter.
  std::int32_t lines = std::max<std::int32_t>(1, (length + perLine - 1) / perLine);
  *width = s * perLine;
  *height = lines * fontHeight;
}
