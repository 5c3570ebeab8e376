/*
 * Runs the manager's menu, dialogs and lists as modal loops on the calling thread. Each round
 * draws the whole screen from local state, repaints, then waits for one mailbox event and either
 * changes that state or returns an answer. Keys move the selection on press and confirm on
 * release, while the pointer goes through a small press-and-release tracker. Quit events and a
 * failed wait end each loop with a fixed answer, so a caller is not left hanging at shutdown.
 */
#include "ams/appbase/manager_screens.h"

#include <algorithm>

#include "ams/appbase/ams_mailbox.h"
#include "ams/appbase/manager_display.h"
#include "vmhost/nappvm.h"

namespace {

constexpr std::int32_t kPointerPressed = 256, kPointerReleased = 257, kPointerMoved = 259;
constexpr std::int32_t kKeySelect = 13, kKeyEnd = 19, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr std::int32_t kKeyRotate = 67, kKeyCancel = 113;
constexpr std::int32_t kListPage = 8;

// Bit 0 of a key event's value is set on press and clear on release.
bool pressed(const NAppAmsEvent& e) { return (e.value & 1) != 0; }
bool isKey(const NAppAmsEvent& e, std::int32_t code) { return e.type == kAmsEventInput && e.code == code; }
// The pointer position is packed into one word: 0x00780100 is x 120, y 256. The unsigned shift
// keeps a set top bit from making x negative.
std::int32_t pointX(const NAppAmsEvent& e) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(e.value) >> 16); }
std::int32_t pointY(const NAppAmsEvent& e) { return e.value & 0xFFFF; }

// Pointer handling shared by the screens: a press arms the row under it, a release on
// the armed row answers, a move off the armed row disarms.
struct PointerArm {
  // The row pressed last, or -1 when there is none. A press between rows stores -1 too, so its
  // release answers nothing.
  std::int32_t armed = -1;
  // The row answered by this event, or -1; *selected follows the press.
  std::int32_t handle(const NAppAmsEvent& e, std::int32_t rows, std::int32_t* selected) {
    if (e.type != kAmsEventInput) return -1;
    std::int32_t row = NAppDisplayHitRow(rows, pointX(e), pointY(e));
    if (e.code == kPointerPressed) {
      armed = row;
      if (row >= 0 && selected) *selected = row;
    } else if (e.code == kPointerReleased) {
      std::int32_t answered = armed >= 0 && row == armed ? armed : -1;
      armed = -1;
      return answered;
    } else if (e.code == kPointerMoved && row != armed) {
      armed = -1;
    }
    return -1;
  }
};

void drawDialog(const std::string& title, const std::vector<std::string>& lines, std::size_t first,
                std::size_t shown) {
  std::int32_t f = NAppDisplayFontHeight();
  NAppDisplayFillRect(0, 0, NAppDisplayGetWidth(), NAppDisplayGetHeight(), kDialogBackground);
  NAppDisplayDrawText(10, 20, title.c_str(), static_cast<std::int32_t>(title.size()), 0xFFFFFFFFu);
  // Draws at most shown lines from first on and stops at the end of the text. With font height 16
  // the lines start at y 40, 56, 72. The repaint is left to the caller, which may add button rows
  // first.
  for (std::size_t i = 0; i < shown && first + i < lines.size(); ++i) {
    const std::string& line = lines[first + i];
    NAppDisplayDrawText(10, f + 24 + static_cast<std::int32_t>(i) * f, line.c_str(),
                        static_cast<std::int32_t>(line.size()), kDialogLineColour);
  }
}

// The rotation key in a dialog: the other layout (the VM asked first when one is suspended).
void rotateForDialog() {
  if (quor::NAppVmGetState() == quor::kNAppVmSuspended) NAppDisplayRotateScreen();
  NAppDisplayToggleLayout();
}

std::int32_t okDialog(const std::string& title, const std::vector<std::string>& lines) {
  PointerArm arm;
  for (;;) {
    // Rows are counted as six over the full height, the button being the last, number 5. The same
    // count must go to the hit test below.
    drawDialog(title, lines, 0, lines.size());
    NAppDisplayDrawRow(6, 5, kSelectedRowColour, "OK", 1);
    NAppDisplayEndDraw();
    NAppAmsEvent e;
    // Quit and a failed wait count as OK, the only answer this dialog has.
    if (!NAppAmsWaitEvent(&e) || e.type == kAmsEventQuit) return kDialogAnsweredOk;
    if (isKey(e, kKeySelect) && !pressed(e)) return kDialogAnsweredOk;
    if (isKey(e, kKeyRotate) && pressed(e)) rotateForDialog();
    if (arm.handle(e, 6, nullptr) == 5) return kDialogAnsweredOk;
  }
}

std::int32_t yesNoDialog(const std::string& title, const std::vector<std::string>& lines) {
  PointerArm arm;
  std::int32_t selected = 4;  // "Yes" row
  std::size_t first = 0;
  // Five lines show at a time, so seven lines can scroll to first = 2 at most; five or fewer do
  // not scroll.
  std::size_t lastFirst = lines.size() > 5 ? lines.size() - 5 : 0;
  for (;;) {
    drawDialog(title, lines, first, 5);
    NAppDisplayDrawRow(6, 4, selected == 4 ? kSelectedRowColour : kRowColour, "Yes", 1);
    NAppDisplayDrawRow(6, 5, selected == 5 ? kSelectedRowColour : kRowColour, "No", 1);
    NAppDisplayEndDraw();
    NAppAmsEvent e;
    if (!NAppAmsWaitEvent(&e) || e.type == kAmsEventQuit) return kDialogNo;
    if (e.type != kAmsEventInput) continue;
    if ((e.code == kKeyUp || e.code == kKeyDown) && pressed(e)) selected = selected == 4 ? 5 : 4;
    if (e.code == kKeyLeft && pressed(e) && first > 0) --first;
    if (e.code == kKeyRight && pressed(e) && first < lastFirst) ++first;
    if (e.code == kKeySelect && !pressed(e)) {
      // The row is shown pressed for the answer by key; a pointer answer returns without it.
      NAppDisplayDrawPressedRow(6, selected, kSelectedRowColour, selected == 4 ? "Yes" : "No", 1);
      NAppDisplayEndDraw();
      return selected == 4 ? kDialogYes : kDialogNo;
    }
    if (e.code == kKeyRotate && pressed(e)) {
      rotateForDialog();
      selected = 4;
      first = 0;
    }
    std::int32_t row = arm.handle(e, 6, &selected);
    if (row == 4 || row == 5) return row == 4 ? kDialogYes : kDialogNo;
    // A press in the text area hits one of rows 0 to 3 and moves selected there; this puts it back
    // on "Yes".
    if (selected != 4 && selected != 5) selected = 4;
  }
}

}  // namespace

// Returns the chosen item's value. 0 also stands for quit or a failed wait and -1 for a push
// launch, so an item with either value looks the same to the caller.
std::int32_t NAppMenuSelect(const std::vector<NAppMenuItem>& items) {
  std::int32_t rows = static_cast<std::int32_t>(items.size());
  std::int32_t selected = 0;
  PointerArm arm;
  for (;;) {
    NAppDisplayFillRect(0, 0, NAppDisplayGetWidth(), NAppDisplayGetHeight(), kMenuBackground);
    for (std::int32_t i = 0; i < rows; ++i)
      NAppDisplayDrawRow(rows, i, i == selected ? kSelectedRowColour : kRowColour, items[i].text, 1);
    NAppDisplayEndDraw();
    NAppAmsEvent e;
    if (!NAppAmsWaitEvent(&e)) return 0;
    if (e.type == kAmsEventPushLaunch) return -1;
    if (e.type == kAmsEventQuit) return 0;
    if (e.type != kAmsEventInput) continue;
    if (e.code == kKeySelect && !pressed(e)) return items[selected].value;
    if (e.code == kKeyEnd) NAppAmsPostEvent(kAmsEventQuit, nullptr, 0, 0);  // the slot is free: just taken
    // Adding rows before the remainder keeps it from going negative: from item 0 of 5, up gives (0
    // + 4) % 5 = 4.
    if (e.code == kKeyUp && pressed(e)) selected = (selected + rows - 1) % rows;
    if (e.code == kKeyDown && pressed(e)) selected = (selected + 1) % rows;
    if (e.code == kKeyRotate && pressed(e)) {
      NAppDisplayToggleLayout();
      selected = 0;
    }
    std::int32_t row = arm.handle(e, rows, &selected);
    if (row >= 0) return items[row].value;
  }
}

std::int32_t NAppDialogShowLines(const std::string& title, const std::vector<std::string>& lines, std::int32_t kind) {
  if (kind == kDialogOk) return okDialog(title, lines);
  if (kind == kDialogYesNo) return yesNoDialog(title, lines);
  // Another kind, message-only included, draws nothing here and answers No; the two callers in
  // this code handle message-only themselves.
  return kDialogNo;
}

std::int32_t NAppDialogShow(const std::string& title, const std::string& message, std::int32_t kind) {
  // Message-only draws one frame and returns 1 at once without waiting for an event, so the
  // message stays until something else is drawn.
  if (kind == kDialogMessageOnly) {
    drawDialog(title, {message}, 0, 1);
    NAppDisplayEndDraw();
    return 1;
  }
  return NAppDialogShowLines(title, {message}, kind);
}

std::vector<std::string> NAppWrapText(const std::string& text) {
  constexpr std::size_t kWidth = 16, kMaxLines = 256;
  std::vector<std::string> lines;
  std::string line;
  auto push = [&](std::string done) {
    // Lines past the 256th are dropped without notice, which bounds the result for a very long
    // text.
    if (lines.size() < kMaxLines) lines.push_back(std::move(done));
  };
  for (char c : text) {
    if (c == '\n') {
      push(line);
      line.clear();
      continue;
    }
    if (line.size() == kWidth) {
      // The break is made when a 17th character arrives, at the last space so far. "Install the
      // application now" fills up at "Install the appl", gives the line "Install the", and carries
      // "appl" on to become "application now". Without a space the line is cut at 16.
      std::size_t space = line.rfind(' ');
      if (space != std::string::npos) {
        push(line.substr(0, space));
        line.erase(0, space + 1);
      } else {
        push(line);
        line.clear();
      }
    }
    line += c;
  }
  // A text ending in a newline has already pushed its last line, so no empty one is added.
  if (!line.empty()) push(line);
  return lines;
}

std::int32_t NAppDialogShowWrapped(const std::string& title, const std::string& text, std::int32_t kind) {
  std::vector<std::string> lines = NAppWrapText(text);
  if (kind == kDialogMessageOnly) {
    drawDialog(title, lines, 0, lines.size());
    NAppDisplayEndDraw();
    return 1;
  }
  return NAppDialogShowLines(title, lines, kind);
}

// Returns the index of the chosen text, or -1 when the list is empty, cancelled, or interrupted by
// a push launch, a quit or a failed wait.
std::int32_t NAppListSelect(const std::vector<std::string>& texts) {
  std::int32_t count = static_cast<std::int32_t>(texts.size());
  if (count == 0) return -1;
  std::int32_t selected = 0;
  PointerArm arm;
  for (;;) {
    // The page follows from the selection: item 10 is row 2 of page 1.
    std::int32_t page = selected / kListPage;
    NAppDisplayFillRect(0, 0, NAppDisplayGetWidth(), NAppDisplayGetHeight(), kMenuBackground);
    for (std::int32_t row = 0; row < kListPage; ++row) {
      std::int32_t item = page * kListPage + row;
      if (item >= count) break;
      NAppDisplayDrawRow(kListPage, row, item == selected ? kSelectedRowColour : kRowColour, texts[item].c_str(), 0);
    }
    NAppDisplayEndDraw();
    NAppAmsEvent e;
    if (!NAppAmsWaitEvent(&e) || e.type == kAmsEventPushLaunch || e.type == kAmsEventQuit) return -1;
    if (e.type != kAmsEventInput) continue;
    bool down = pressed(e);
    if (e.code == kKeySelect && !down) return selected;
    if (e.code == kKeyCancel && !down) return -1;
    if (e.code == kKeyUp && down) selected = (selected + count - 1) % count;
    if (e.code == kKeyDown && down) selected = (selected + 1) % count;
    // Left and right move by a page of 8 and do not keep the row at the ends: left from item 3
    // goes to the last item, right past the end goes to item 0.
    if (e.code == kKeyLeft && down) selected = selected - kListPage < 0 ? count - 1 : selected - kListPage;
    if (e.code == kKeyRight && down) selected = selected + kListPage >= count ? 0 : selected + kListPage;
    if (e.code == kKeyRotate && down) {
      NAppDisplayToggleLayout();
      selected = 0;
    }
    // page is still the one drawn, so a pointer row maps to the item seen there: row 3 on page 1
    // is item 11. After a key changed the page, pageSelected may lie outside 0 to 7, and adding
    // the page back restores the same selection.
    std::int32_t pageSelected = selected - page * kListPage;
    std::int32_t row = arm.handle(e, kListPage, &pageSelected);
    if (page * kListPage + pageSelected < count) selected = page * kListPage + pageSelected;
    // The hit test knows eight rows even on a short last page; rows without an item are ignored.
    if (row >= 0 && page * kListPage + row < count) return page * kListPage + row;
  }
}
