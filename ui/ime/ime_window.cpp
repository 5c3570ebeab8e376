/*
 * Carries one text entry at a time from request to result, in a single state shared by the VM and
 * GUI threads. ImeWindowShow escapes the initial text and opens the view; while it is shown, edits
 * and keys pass through the typing aids; ImeWindowConfirm marks the entry committed and posts the
 * event; ImeWindowGetTextAndHide then hides the view, strips a pending proposal and unescapes the
 * text. Methods that call the view copy what they need under the lock and release it first.
 */
#include "ui/ime/ime_window.h"

#include <cstdio>
#include <mutex>

#include "vmhost/platform_notify.h"

using quor::DmNotifyInputMethodEvent;

const char16_t* const kImePhoneNumbers[3] = {u"0312345678", u"09012345678", u"117"};

namespace {

// shown and entry are set together but end apart: read-back clears shown, while entry lasts until
// ImeWindowEndEntry or ImeWindowHideAll. committed is what tells a confirmed entry from a
// cancelled one. Callers of ImeWindowGetTextAndHide hold a pointer into buffer, so it is good only
// until the next show or confirmed read-back.
struct ImeState {
  std::mutex lock;
  ImeWindowView* view = nullptr;
  ImeShowRequest request;  // the pointers are not kept beyond the show
  std::u16string buffer;   // the shared text of the entry
  bool shown = false;
  bool suspended = false;
  bool entry = false;
  bool committed = false;
  ImeAidState aids;
};

// A password is kept out of the dictionary as a sensitive entry is, and is never completed.
ImeAidRequest aidRequestOf(const ImeShowRequest& r) {
  bool password = r.password != 0;
  return {r.constraint, r.capitalMode, r.sensitive != 0 || password, r.predictive != 0 && !password};
}

// Built on first use; the language makes that first construction thread-safe.
ImeState& ime() {
  static ImeState state;
  return state;
}

bool needsEscape(char16_t unit) {
  switch (unit) {
    case 0x00A1: case 0x00A3: case 0x00A4: case 0x00A5: case 0x00A7: case 0x00BF: case 0x20AC:
      return true;
    default:
      return unit < 0x20;
  }
}

int hexValue(char16_t unit) {
  if (unit >= '0' && unit <= '9') return unit - '0';
  if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
  if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
  return -1;
}

// U+00A5 takes the two-byte branch and gives C2 A5; U+20AC takes the three-byte branch and gives
// E2 82 AC.
std::string utf8Of(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

// An unknown kind gives an empty string rather than null, so the result can be appended as it is.
const char* constraintName(std::int32_t kind) {
  switch (kind) {
    case kImeAny: return "ANY";
    case kImeEmailAddr: return "MIDP_EMAILADDR";
    case kImeNumeric: return "MIDP_NUMERIC";
    case kImePhoneNumber: return "MIDP_PHONENUMBER";
    case kImeUrl: return "MIDP_URL";
    case kImeDecimal: return "MIDP_DECIMAL";
    case kImeNxclInternet: return "NXCL_INTERNET";
    case kImeNxclHankaku: return "NXCL_HANKAKU";
    default: return "";
  }
}

const char* showModeName(std::int32_t mode) {
  return mode == kImeShowNormal ? "NORMAL" : mode == kImeShowHalfScreen ? "HALF_SCREEN" : "";
}

const char* capitalModeName(std::int32_t mode) {
  return mode == kImeCapsUndefine ? "UNDEFINE" : mode == kImeCapsWord ? "WORD" : mode == kImeCapsSentence ? "SENTENCE" : "";
}

// The client rectangle read again and the window laid out for the show mode: the whole
// rectangle, or its lower half.
ImeLayout layoutFor(ImeWindowView& view, std::int32_t showMode) {
  // Calls the view, so the caller must not hold the lock. A client area from (0, 0) to (240, 320)
  // gives a half screen of 240 by 160 at y 160; an odd height leaves one row free at the bottom.
  std::int32_t x = 0, y = 0, right = 0, bottom = 0;
  view.clientRect(&x, &y, &right, &bottom);
  std::int32_t height = bottom - y;
  print(std::string("# show mode: ") + showModeName(showMode) + "\n");
  if (showMode == kImeShowHalfScreen) return {x, y + height / 2, right - x, height / 2};
  return {x, y, right - x, height};
}

void printRequest(const ImeShowRequest& r) {
  print(std::string("# sensitive: ") + (r.sensitive ? "true" : "false") + "\n");
  print(std::string("# predictive: ") + (r.predictive ? "true" : "false") + "\n");
  print(std::string("# constraints: ") + constraintName(r.constraint) + "\n");
  // At most 64 units are printed; a null mode has length 0 and prints an empty value.
  std::int32_t modeLength = r.inputMode ? (r.inputModeLength < 64 ? r.inputModeLength : 64) : 0;
  print("# input mode: " + utf8Of(std::u16string_view(r.inputMode ? r.inputMode : u"", modeLength)) + "\n");
}

void printInitialText(const ImeShowRequest& r) {
  std::u16string_view text(r.text ? r.text : u"", r.text && r.textLength > 0 ? r.textLength : 0);
  print("## Init text start:\n" + utf8Of(text) + "\n## Init text end:\n");
}

}  // namespace

// Only the pointer is stored and nothing here deletes it. Other methods use their copy after
// releasing the lock, so a replaced view must outlive calls already under way.
void ImeWindowSetView(ImeWindowView* view) {
  std::lock_guard<std::mutex> guard(ime().lock);
  ime().view = view;
}

std::u16string ImeEscapeText(std::u16string_view text, std::size_t limit) {
  std::u16string out(text.substr(0, limit));
  for (std::size_t i = 0; i < out.size(); ++i) {
    char16_t unit = out[i];
    std::u16string expansion;
    if (unit == u'\\') {
      expansion = u"\\\\";
    } else if (needsEscape(unit)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(unit));
      expansion.assign(hex, hex + 6);
    } else {
      continue;
    }
    if (i + expansion.size() > limit) continue;  // not even the expansion fits
    std::size_t grown = out.size() + expansion.size() - 1;
    // The check above guarantees that the cut stops behind index i, so the unit being replaced is
    // still there.
    if (grown > limit) out.resize(out.size() - (grown - limit));  // room from the end
    out.replace(i, 1, expansion);
    // Steps over the expansion, whose own backslash would otherwise be escaped again.
    i += expansion.size() - 1;
  }
  return out;
}

// The output is never longer than the input, so text cut to kImeMaxSize before the call still fits
// afterwards.
std::u16string ImeUnescapeText(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit != u'\\') {
      out += unit;
      continue;
    }
    if (i + 1 == text.size()) break;  // a backslash at the very end is dropped
    char16_t next = text[i + 1];
    if (next == u'\\') {
      out += u'\\';
      // Uses up the second backslash, so that an escaped backslash followed by "u0041" stays
      // literal text and does not turn into "A".
      ++i;
    } else if (next == u'u') {
      int value = 0;
      // All six units from the backslash on must lie inside the text: a sequence at index 0 needs
      // a size of at least 6.
      bool digits = i + 5 < text.size();
      for (std::size_t k = 2; digits && k < 6; ++k) {
        int d = hexValue(text[i + k]);
        if (d < 0) digits = false;
        else value = value * 16 + d;
      }
      if (digits) {
        char line[16];
        std::snprintf(line, sizeof line, "## %04x\n", value);
        print(line);
        out += static_cast<char16_t>(value);
        // Five here and one from the loop pass the whole sequence.
        i += 5;
      }
      // without four digits the backslash goes and the "u" stays
    } else {
      out += unit;  // a backslash before anything else stays
    }
  }
  return out;
}

std::int32_t ImeWindowShow(const ImeShowRequest& request) {
  ImeState& s = ime();
  printRequest(request);
  ImeWindowView* view;
  std::u16string text;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    view = s.view;
    s.request = request;
    // The caller's pointers need to last only for this call; later methods read just the plain
    // values of the request.
    s.request.text = nullptr;
    s.request.inputMode = nullptr;
    std::int32_t length = request.text && request.textLength > 0 ? request.textLength : 0;
    if (length > kImeMaxSize) length = kImeMaxSize;
    s.buffer = ImeEscapeText(std::u16string_view(request.text ? request.text : u"", length), kImeMaxSize);
    text = s.buffer;
    // Without this reset a confirmation of the previous entry would make a cancelled one return
    // text.
    s.committed = false;
    s.aids = ImeAidState{};
  }
  // The control takes twice the maximum, as the handset's edit control did.
  std::int32_t maxChars = 2 * (request.maxSize >= 0 ? request.maxSize : kImeMaxSize);
  // committed is still false here, so the read-back that follows the event returns 0.
  if (!view) {
    print("# no input-method window: the entry ends at once\n");
    DmNotifyInputMethodEvent();
    std::lock_guard<std::mutex> guard(s.lock);
    s.shown = s.entry = true;
    return 0;
  }
  ImeLayout layout = layoutFor(*view, request.showMode);
  print(std::string("# capital mode: ") + capitalModeName(request.capitalMode) + "\n");
  printInitialText(request);
  view->show(layout, text, maxChars, request.password != 0, request.constraint == kImePhoneNumber,
             request.lineBreaks != 0);
  // In a fresh entry, shown is still false while the view fills its control, so changes reported
  // during show() pass through the typing aids untouched.
  std::lock_guard<std::mutex> guard(s.lock);
  s.shown = s.entry = true;
  return 0;
}

// On a return of 0, *text and *length are left unwritten.
std::int32_t ImeWindowGetTextAndHide(const char16_t** text, std::int32_t* length) {
  ImeState& s = ime();
  ImeWindowView* view;
  bool committed;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Cleared before hide(), so that late edit changes and keys no longer reach the typing aids.
    s.shown = false;
    view = s.view;
    committed = s.committed;
  }
  ImeEditState typed;
  if (view) {
    view->hide();
    // Read after hide(), so a view must keep its contents while hidden.
    if (committed) typed = view->contents();
  }
  if (!committed) return 0;
  std::lock_guard<std::mutex> guard(s.lock);
  // The control may hold up to twice the maximum, so the escaped text is cut here.
  if (typed.text.size() > static_cast<std::size_t>(kImeMaxSize)) typed.text.resize(kImeMaxSize);
  // Must run before unescaping: the caret and selection are indices into the escaped text, and
  // unescaping shifts them.
  ImeReadBack(typed, aidRequestOf(s.request), s.aids);
  s.buffer = ImeUnescapeText(typed.text);
  *text = s.buffer.c_str();
  *length = static_cast<std::int32_t>(s.buffer.size());
  return 1;
}

void ImeWindowEndEntry() {
  std::lock_guard<std::mutex> guard(ime().lock);
  ime().entry = false;
}

void ImeWindowUpdateClientRect() {
  ImeState& s = ime();
  ImeWindowView* view;
  std::int32_t showMode;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    view = s.view;
    showMode = s.request.showMode;
  }
  if (view) view->move(layoutFor(*view, showMode));
}

// Reports entry, not shown, so the flag stays set between the read-back and ImeWindowEndEntry.
std::int32_t ImeWindowGetShownFlag() {
  std::lock_guard<std::mutex> guard(ime().lock);
  return ime().entry ? 1 : 0;
}

// The view is called after the lock is let go: it waits for the GUI thread, whose key
// handling may be waiting for the lock in ImeWindowConfirm at that moment.
std::int32_t ImeWindowSuspend() {
  ImeState& s = ime();
  ImeWindowView* hideIn = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // A repeated suspension stops here, so one suspension posts one event.
    if (!s.shown || s.suspended) return 1;
    s.suspended = true;
    hideIn = s.view;
  }
  DmNotifyInputMethodEvent();
  if (hideIn) hideIn->hide();
  return 1;
}

std::int32_t ImeWindowShowPending() {
  ImeState& s = ime();
  ImeWindowView* showIn = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // If the entry was read back while suspended, shown is already false and the window stays
    // hidden.
    if (s.shown && s.suspended) showIn = s.view;
    s.suspended = false;
  }
  if (showIn) showIn->showAgain();
  return 1;
}

std::int32_t ImeWindowHideAll() {
  ImeState& s = ime();
  ImeWindowView* hideIn = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.shown) hideIn = s.view;
    // Clearing suspended too keeps a later resumption from bringing the closed window back. No
    // event is posted on this path.
    s.shown = s.entry = s.suspended = false;
  }
  if (hideIn) hideIn->hide();
  return 1;
}

void ImeWindowConfirm() {
  {
    // The flag must be set before the event goes out, since the reader it wakes looks at
    // committed; the lock is released before the notification.
    std::lock_guard<std::mutex> guard(ime().lock);
    ime().committed = true;
  }
  // No Java reader (a run that never asked for one): the window stays, nothing is lost.
  if (DmNotifyInputMethodEvent() != 1) print("# input-method event not delivered\n");
}

// Leaves committed as ImeWindowShow set it, false, which makes the read-back return 0.
void ImeWindowCancel() {
  if (DmNotifyInputMethodEvent() != 1) print("# input-method event not delivered\n");
}

bool ImeWindowEditChanged(ImeEditState& edit) {
  ImeState& s = ime();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.shown) return false;
  // Capitals come first so that the dictionary looks up and learns the word as it will stand in
  // the control. Both results are stored before they are combined, so the second step runs even
  // when the first changed something.
  bool capital = ImeAutoCapitalize(edit, s.request.capitalMode);
  bool completed = ImeDictionaryComplete(edit, aidRequestOf(s.request), s.aids);
  return capital || completed;
}

ImeKeyAnswer ImeWindowEditKey(ImeEditKey key, bool release) {
  ImeState& s = ime();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.shown) return ImeKeyAnswer::kPass;
  return ImeCompletionKeys(key, release, s.aids);
}

// A request of 200 stays 200 and 9000 becomes 5120; a negative request comes back unchanged.
std::int32_t RkWexTextInputMaxSize(std::int32_t, std::int32_t requested) {
  return requested < kImeMaxSize ? requested : kImeMaxSize;
}

std::int32_t RkWexTextInputVerify(const char16_t*, std::int32_t, std::int32_t) { return 1; }
