// The input-method window: text entry of the handset typed on the PC. A window of the
// emulator lies over the emulated screen inside the main LCD window, holding an edit
// control in which the developer types with the PC keyboard and the PC's own input
// method. This module keeps the entry's state (the request, the shared text buffer, the
// shown/suspended/entry flags and the commit flag) and its text rules; the GUI installs
// the window itself as an ImeWindowView. Show and read-back run on the VM thread, the
// view's callbacks on the GUI thread; one lock guards what both touch.
//
// The view is never called with the lock held: it waits for the GUI thread, whose key
// handling may want the lock. The request is printed as "# constraints: ..." and
// "## Init text start:" lines; what the control cannot carry is escaped ("\u%04x",
// "\\") and unescaped at read-back. Ctrl released confirms and Escape cancels, both
// posting the input-method event. The VM host tells the window of suspensions, resumptions
// and stops (NAppVmServices); Java reaches it through the internal class
// jp.co.dovra.cldc.im.InputMethod, which the library's text classes use.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ime/ime_typing_aids.h"

// Constraint kinds, capital modes and show modes of a request.
enum : std::int32_t {
  kImeAny = 0, kImeEmailAddr = 1, kImeNumeric = 2, kImePhoneNumber = 3, kImeUrl = 4, kImeDecimal = 5,
  kImeNxclInternet = 100, kImeNxclHankaku = 101,
};
enum : std::int32_t { kImeCapsUndefine = 0, kImeCapsWord = 1, kImeCapsSentence = 2 };
enum : std::int32_t { kImeShowNormal = 0, kImeShowHalfScreen = 1 };

constexpr std::int32_t kImeMaxSize = 5120;

// What opens an entry.
struct ImeShowRequest {
  std::int32_t origin = 0;  // 1 from the toolkit text box; InputMethod.show's first argument otherwise
  const char16_t* text = nullptr;
  std::int32_t textLength = 0;
  std::int32_t maxSize = -1;  // units; -1 none
  std::int32_t constraint = kImeAny;
  std::int32_t lineBreaks = 0;
  std::int32_t password = 0;
  std::int32_t sensitive = 0;
  std::int32_t predictive = 0;
  std::int32_t capitalMode = kImeCapsUndefine;
  const char16_t* inputMode = nullptr;
  std::int32_t inputModeLength = 0;
  std::int32_t showMode = kImeShowNormal;
};

// Where the window lies inside the LCD window's client area.
struct ImeLayout {
  std::int32_t x, y, width, height;
};

// The GUI's window. Every call comes from the VM thread or the VM event callback; the
// view does its work on the GUI thread and returns when it is done.
class ImeWindowView {
 public:
  virtual ~ImeWindowView() = default;
  // The LCD window's client rectangle (x, y, right, bottom).
  virtual void clientRect(std::int32_t* x, std::int32_t* y, std::int32_t* right, std::int32_t* bottom) = 0;
  // Shows the window at the layout with the (escaped) text, the control limited to
  // maxChars, the password character '*' when asked, and the phone-number list over the
  // control for a phone-number entry. Enter types nothing without line breaks.
  virtual void show(const ImeLayout& layout, const std::u16string& text, std::int32_t maxChars, bool password,
                    bool phoneList, bool lineBreaks) = 0;
  virtual void move(const ImeLayout& layout) = 0;
  virtual void hide() = 0;
  // Shows the hidden window again as it was.
  virtual void showAgain() = 0;
  virtual std::u16string text() = 0;
  // The text with the caret and the selection, for the read-back of the typing aids.
  virtual ImeEditState contents() {
    ImeEditState edit;
    edit.text = text();
    edit.caret = edit.selectionStart = edit.selectionEnd = static_cast<std::int32_t>(edit.text.size());
    return edit;
  }
};

// Installs the window (null: none; entries then end at once with no text).
void ImeWindowSetView(ImeWindowView* view);

std::int32_t ImeWindowShow(const ImeShowRequest& request);
// 1 with the confirmed text (into the shared buffer; *text and *length), 0 when the entry
// was cancelled. Hides the window.
std::int32_t ImeWindowGetTextAndHide(const char16_t** text, std::int32_t* length);
void ImeWindowEndEntry();
void ImeWindowUpdateClientRect();
inline std::int32_t ImeWindowGetMaxSize() { return kImeMaxSize; }
// The entry flag: the manager keeps handset keys from the VM while it is set.
std::int32_t ImeWindowGetShownFlag();
// The VM event callback: a suspension or pause hides an open window (and tells Java
// that the entry ended), a resumption shows it again, a stop closes it.
std::int32_t ImeWindowSuspend();
std::int32_t ImeWindowShowPending();
std::int32_t ImeWindowHideAll();

// From the view on the GUI thread: the user confirmed (Ctrl released, a number picked)
// or cancelled (Escape, "CANCEL"). Either ends the entry on the Java side.
void ImeWindowConfirm();
void ImeWindowCancel();

// From the view on the GUI thread, the typing aids: each change of the control's text
// (true: set the changed text, caret and selection back into the control) and each
// editing key (swallowed, passed on, or an accepted proposal: the caret goes to the end of
// the selection).
bool ImeWindowEditChanged(ImeEditState& edit);
ImeKeyAnswer ImeWindowEditKey(ImeEditKey key, bool release);

// Host hooks of the toolkit's text input: the maximum a text input may take (the
// requested one below the window's limit, else the limit) and the host's text check,
// which takes every text (checks by constraint kind are the Java side's).
std::int32_t RkWexTextInputMaxSize(std::int32_t handle, std::int32_t requested);
std::int32_t RkWexTextInputVerify(const char16_t* units, std::int32_t length, std::int32_t constraint);

// The three telephone numbers of the phone-number list, after "CANCEL" and "EDIT".
extern const char16_t* const kImePhoneNumbers[3];

// Text rules of the control. Units below U+0020, U+00A1, U+00A3, U+00A4, U+00A5, U+00A7,
// U+00BF and U+20AC become "\u" and four lower-case hex digits, a backslash two; the
// result holds at most limit units (an expansion that would pass it cuts as many units
// from the end; one that cannot fit at all leaves its unit as it is).
std::u16string ImeEscapeText(std::u16string_view text, std::size_t limit);
// The read-back: "\\" is one backslash, "\u" and four hex digits (either case) the unit
// (printing "## %04x"), a backslash before "u" without four digits and one at the end
// are dropped, one before any other unit stays.
std::u16string ImeUnescapeText(std::u16string_view text);
