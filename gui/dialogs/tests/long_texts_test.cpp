// Long texts in the dialogs at their default size: every one can be read, either shown
// whole or elided in the middle with the whole text in its tooltip. Measured with the
// widget's own font and the room its style gives the text; the pictures are saved under
// QUOR_DIALOG_SCREENSHOT_DIR when that is set.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "dialog_test_support.h"
#include "fitted_line_edit.h"
#include "gui_thread.h"
#include "native_device_dialogs.h"
#include "native_device_records.h"
#include "native_ui_request.h"
#include "option_setting_sheet.h"
#include "phone_event_dialog.h"
#include "project_wizard.h"
#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

namespace {

// The width a line edit gives its text: its contents less the text margins and the two
// pixels the edit keeps on each side.
int TextRoom(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  // A frameless edit gets line width 0, so the style takes no frame off the contents. With
  // contents 200 pixels wide and no text margins the result is 196.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  return contents.marginsRemoved(edit.textMargins()).width() - 4;
}

void SavePicture(QWidget& window, const std::string& name) {
  // Does nothing while the variable is unset. The result of save is not checked, so a picture that
  // cannot be written does not change the test's outcome.
  if (const char* dir = std::getenv("QUOR_DIALOG_SCREENSHOT_DIR"))
    window.grab().toImage().save(QString(dir) + "/" + QString::fromStdString(name) + ".png");
}

// The window that requests are dispatched for: it unpacks wParam as the request code and lParam as
// its argument, and answers 0 to other messages.
class NativeUiWindow : public CMessageTarget {
 public:
  LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    return message == WM_NATIVE_UI_REQUEST ? DispatchNativeUiRequest(this, static_cast<std::uint32_t>(wParam), lParam) : 0;
  }
};

// Copies the text with its terminating zero into the low arena, because requests and records carry
// a 32-bit word where an ordinary 64-bit pointer would not fit.
std::uint32_t LowText(const std::string& text) {
  auto* block = static_cast<char*>(quor::lowArenaAllocZeroed(text.size() + 1));
  std::memcpy(block, text.c_str(), text.size() + 1);
  return quor::toVmWord(block);
}

using Inspect = std::function<void(QWidget& window, CDialogForm& form)>;

class LongTextTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    InstallNativeDeviceHandlers();
    SetNativeUiWindow(&window_);
  }
  void TearDown() override {
    // Modal resets the hook itself; this covers a run that left it early, before the hook's
    // captured locals could be called again.
    CDialog::SetShownHook({});
    SetNativeUiWindow(nullptr);
    DialogTest::TearDown();
  }
  // Runs a dialog modally; `inspect` looks at it once shown, then it is cancelled.
  static void Modal(const std::function<void()>& run, const Inspect& inspect) {
    int shown = 0;
    // The hook runs inside the modal loop that run() starts, so cancelling from it is what lets
    // run() return. It captures locals by reference and must be cleared before this function ends.
    // The count catches both a dialog that did not appear and an unexpected second one.
    CDialog::SetShownHook([&](CDialog& dialog) {
      ++shown;
      // A plain dialog is both the window to picture and the form that holds the controls; the
      // option sheet passes two different objects.
      inspect(dialog, dialog);
      dialog.PressCancel();
    });
    run();
    CDialog::SetShownHook({});
    EXPECT_EQ(shown, 1);
  }
  void Request(std::uint32_t code, LPARAM record, const Inspect& inspect) {
    Modal([&] { DispatchNativeUiRequest(&window_, code, record); }, inspect);
  }
  NativeUiWindow window_;
};

// A folder deep enough that no dialog of a sensible width shows it whole.
const std::string kDeep = "/home/developer/workspaces/handset-applications/2026-winter-release/build-output/"
                          "emulator-projects";

// One row of the table: open prepares the project or the request, shows the dialog and hands its
// window and form to the callback. A false whole does not demand elision; a text that happens to
// fit passes too.
struct Case {
  const char* dialog;
  int id;
  std::string text;  // UTF-8, as the control holds it
  bool whole;        // short enough that it must be shown whole
  std::function<void(const Inspect&)> open;
};

}  // namespace

// Each row runs against a new project. Its dialog is opened, the edit is checked to hold the full
// text, and the measured width decides the rest: a text that fits is done, a wider one needs the
// tooltip and a properly elided display.
TEST_F(LongTextTest, EveryTextCanBeReadWholeOrElidedWithItsTooltip) {
  const std::string url = "http://content.example.co.jp/handset/applications/download/catalogue/index.html?"
                          "category=games&page=12&sort=newest&session=0123456789abcdef";
  const std::string address = "a.rather.long.sender.address.for.the.mail.arrival.event@mail.handset-operator.example.ne.jp";
  const std::string sender = "Notification service of the handset operator's mail centre (automatic sender)";
  const std::string movie = "recorded_sample_movie_for_the_native_playback_dialog_2026_12_16_0830.3gp";
  // A copy out of a temporary project, so the expected defaults stay independent of what the rows
  // write. The strings are Shift-JIS and are converted for the table.
  const EventInfo defaults = CProjectData("demo").m_status.m_event;
  auto phoneEvent = [this](const Inspect& inspect) {
    CPhoneEventDialog dialog(nullptr);
    // The dialog gets the current project's own record, looked up when the row runs, so a row must
    // set its field before calling this.
    dialog.SetEventRecord(&project_->m_status.m_event);
    Modal([&] { dialog.DoModal(); }, inspect);
  };
  auto optionSheet = [this](bool logging, const Inspect& inspect) {
    project_->m_option.m_consoleToLogFile = logging ? 1 : 0;
    project_->m_option.m_logFile = kDeep + "/demo/logs/console-output.txt";
    COptionSettingSheet sheet(32013, nullptr);
    bool shown = false;
    // The sheet is not opened through Modal, so a zero timer does the inspecting: it fires once
    // DoModal's event loop runs. The window is the sheet, while the controls are looked up on its
    // active page.
    QTimer::singleShot(0, &sheet, [&] {
      shown = true;
      inspect(sheet, *sheet.GetActivePage());
      sheet.PressCancel();
    });
    sheet.DoModal();
    EXPECT_TRUE(shown);
  };
  const std::vector<Case> cases = {
      {"save-as projects folder", 10103, kDeep, false,
       [this](const Inspect& inspect) {
         project_->SetProjectsFolder(kDeep);
         CSaveProjectDialog dialog(*project_, nullptr);
         Modal([&] { dialog.DoModal(); }, inspect);
       }},
      {"save-as resource folder", 10106, kDeep + "/resource", false,
       [this](const Inspect& inspect) {
         project_->SetResourceFolder(kDeep + "/resource");
         CSaveProjectDialog dialog(*project_, nullptr);
         Modal([&] { dialog.DoModal(); }, inspect);
       }},
      {"browser request URL", 21510, url, false,
       [this, url](const Inspect& inspect) { Request(kNativeUiBrowser, static_cast<LPARAM>(LowText(url)), inspect); }},
      {"platform request URL", 21510, url, false,
       [this, url](const Inspect& inspect) {
         Request(kNativeUiPlatformRequest, static_cast<LPARAM>(LowText(url)), inspect);
       }},
      {"document viewer", 20020, "FILE_TYPE_PDF( 2048 バイト) ", true,
       [this](const Inspect& inspect) {
         // The block is zeroed, so fields not set here read as 0. The size 2048 is the number that
         // the expected text shows.
         auto* record = static_cast<FileViewRecord*>(quor::lowArenaAllocZeroed(sizeof(FileViewRecord)));
         record->mode = 3;
         record->fileName = LowText("document.pdf");
         record->dataSize = 2048;
         Request(kNativeUiFileView, static_cast<LPARAM>(quor::toVmWord(record)), inspect);
       }},
      {"native playback", 20020, movie, false,
       [this, movie](const Inspect& inspect) {
         auto* record = static_cast<FileViewRecord*>(quor::lowArenaAllocZeroed(sizeof(FileViewRecord)));
         record->mode = 1;
         record->fileName = LowText(movie);
         Request(kNativeUiFileView, static_cast<LPARAM>(quor::toVmWord(record)), inspect);
       }},
      {"phone-event mail address", 14730, address, false,
       [this, address, phoneEvent](const Inspect& inspect) {
         // Plain ASCII, so the bytes are the same in the record's Shift-JIS and in the table's
         // UTF-8.
         project_->m_status.m_event.m_mailAddress = address;
         phoneEvent(inspect);
       }},
      {"phone-event sender name", 14720, sender, false,
       [this, sender, phoneEvent](const Inspect& inspect) {
         project_->m_status.m_event.m_mailSenderName = sender;
         phoneEvent(inspect);
       }},
      {"phone-event default mail address", 14730, SjisToQString(defaults.m_mailAddress).toStdString(), true, phoneEvent},
      {"phone-event default sender name", 14720, SjisToQString(defaults.m_mailSenderName).toStdString(), true,
       phoneEvent},
      {"option sheet log path", 14120, kDeep + "/demo/logs/console-output.txt", false,
       [optionSheet](const Inspect& inspect) { optionSheet(true, inspect); }},
      {"option sheet log path, logging off", 14120, kDeep + "/demo/logs/console-output.txt", false,
       [optionSheet](const Inspect& inspect) { optionSheet(false, inspect); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    project_ = std::make_unique<CProjectData>("demo");
    // Has to follow directly, since the assignment above destroyed the project that was current
    // until now.
    SetCurrentProject(project_.get());
    bool inspected = false;
    // A failed ASSERT in here leaves only this callback. The opener still cancels the dialog, so
    // the loop goes on to the next row instead of hanging.
    c.open([&](QWidget& window, CDialogForm& form) {
      inspected = true;
      // Taken before the checks, so a failing row leaves its picture as well.
      SavePicture(window, std::string(c.dialog));
      auto* edit = form.Item<QLineEdit>(c.id);
      ASSERT_NE(edit, nullptr);
      QString text = QString::fromStdString(c.text);
      // Compares what the control holds, not what it draws; the measurements below mean something
      // only if this is the full text.
      ASSERT_EQ(form.ItemText(c.id).toStdString(), c.text) << "the control holds the whole text";
      ASSERT_TRUE(edit->isVisible());
      int room = TextRoom(*edit);
      int needed = edit->fontMetrics().horizontalAdvance(text);
      if (needed <= room) return;  // shown whole
      // Reached only by a text wider than its room, so a row marked whole fails here.
      EXPECT_FALSE(c.whole) << "needs " << needed << " pixels, has " << room;
      EXPECT_EQ(edit->toolTip().toStdString(), c.text) << "clipped without the whole text in a tooltip";
      // Elided: the beginning and the end of the text around one ellipsis, in the room.
      auto* fitted = dynamic_cast<CFittedLineEdit*>(edit);
      ASSERT_NE(fitted, nullptr) << "an edit that cannot elide";
      EXPECT_FALSE(edit->hasFocus()) << "with the focus the text scrolls instead";
      QString shown = fitted->ShownText();
      int ellipsis = shown.indexOf(QChar(0x2026));
      // Rejects both a missing ellipsis (-1) and one at the very start (0), which would show
      // nothing of the beginning.
      ASSERT_GT(ellipsis, 0) << shown.toStdString();
      EXPECT_TRUE(text.startsWith(shown.left(ellipsis))) << shown.toStdString();
      // The part after the ellipsis must be the text's own end: for "abcde…xyz" the index is 5, so
      // "abcde" is checked as the start and "xyz" as the end.
      EXPECT_TRUE(text.endsWith(shown.mid(ellipsis + 1))) << shown.toStdString();
      // The size counts the ellipsis, so the smallest passing value, 21, means 20 characters of
      // the text itself.
      EXPECT_GT(shown.size(), 20) << "too little of the text shown: " << shown.toStdString();
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(shown), room);
    });
    EXPECT_TRUE(inspected);
  }
}
