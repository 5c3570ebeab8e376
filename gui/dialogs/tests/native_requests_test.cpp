// The native-device requests sent from a worker thread as the handset side sends them,
// answered through their dialogs with each outcome; what is written back to the record.
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "dialog_test_support.h"
#include "gui_thread.h"
#include "native_device_dialogs.h"
#include "native_device_records.h"
#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

namespace {

// Takes the main window's place as the target of native requests. SetUp registers the fixture's
// instance through SetNativeUiWindow, so what a worker thread passes to SendNativeUiRequest ends
// in HandleMessage and from there in the handler for its code.
class MainWindowStandIn : public CMessageTarget {
 public:
  LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    // wParam carries the request code, lParam the record address or a plain number, depending on
    // the code. Other messages answer 0, which a request would also answer on success.
    return message == WM_NATIVE_UI_REQUEST ? DispatchNativeUiRequest(this, static_cast<std::uint32_t>(wParam), lParam) : 0;
  }
};

// A Shift_JIS text in memory the VM's 32-bit words can address.
std::uint32_t LowText(const std::string& text) {
  // One byte more than the text, so that the copy below takes the terminating zero of c_str()
  // along.
  auto* block = static_cast<char*>(quor::lowArenaAllocZeroed(text.size() + 1));
  std::memcpy(block, text.c_str(), text.size() + 1);
  return quor::toVmWord(block);
}

// Gives a record with each byte zero, in memory that a VM word can address. No constructor of T
// runs, so default member values would not appear; a test sets the fields it needs and the rest
// read as 0, which for an address field means no buffer.
template <typename T>
T* LowRecord() {
  return static_cast<T*>(quor::lowArenaAllocZeroed(sizeof(T)));
}

// Runs each request with two threads: Send starts a worker that blocks in SendNativeUiRequest,
// while the test's own thread keeps the GUI running in GuiWait and the shown hook operates the
// dialog. Callbacks may therefore touch widgets and the test's local variables directly.
class RequestTest : public DialogTest {
 protected:
  // The base fixture comes first, and TearDown undoes the steps with the base last, because the
  // tests work on the project and the recorded boxes it holds.
  void SetUp() override {
    DialogTest::SetUp();
    InstallNativeDeviceHandlers();
    SetNativeUiWindow(&window_);
  }
  void TearDown() override {
    // The hook and the window pointer are global to the dialogs and would outlive this fixture.
    // Clearing them keeps the next test from reaching a destroyed window_.
    CDialog::SetShownHook({});
    SetNativeUiWindow(nullptr);
    DialogTest::TearDown();
  }

  // Sends the request from a worker thread; `answer` acts on the dialog that opens.
  LRESULT Send(std::uint32_t code, LPARAM record, std::function<void(CDialog&)> answer = {}) {
    int shown = 0;
    // The hook refers to shown and answer by reference, so it must be replaced before Send
    // returns; the empty hook set at the end does that.
    CDialog::SetShownHook([&](CDialog& dialog) {
      ++shown;
      // Calling an empty std::function throws, so requests that expect no dialog, or send no
      // answer, are filtered here. The dialog is counted either way.
      if (answer) answer(dialog);
    });
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread sender([&] {
      // The result is stored before done is set, so whoever sees done as true can rely on a
      // finished result.
      result = SendNativeUiRequest(code, record);
      done = true;
    });
    // Waiting comes before join because join would block this thread, and the dialog that the
    // worker waits for could then neither open nor be answered. A false return means the limit
    // passed first.
    bool answered = GuiWait([&] { return done.load(); }, 30000);
    if (!answered) {
      ADD_FAILURE() << "no answer";
      // A dialog left open by a failed expectation is closed so that the sender ends.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->done(IDCANCEL);
      // The cancelled dialog still has to hand its answer back to the worker, which again needs
      // the GUI running. Joining right after done(IDCANCEL) could block for good.
      GuiWait([&] { return done.load(); }, 30000);
    }
    // Besides making result readable here, the join is required: destroying a std::thread that is
    // still joinable ends the whole program.
    sender.join();
    // Overwritten on each Send, not added up, so a test reads the count of its latest request.
    dialogsShown_ = shown;
    CDialog::SetShownHook({});
    return result;
  }

  static void Ok(CDialog& dialog) { dialog.PressOk(); }
  static void Cancel(CDialog& dialog) { dialog.PressCancel(); }
  // Sends a real key event instead of calling PressCancel, so the dialog's own key handling
  // decides the outcome.
  static void Escape(CDialog& dialog) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
  }

  // Registered by address in SetUp, so it has to live as long as requests may arrive; as a member
  // it lasts until after TearDown.
  MainWindowStandIn window_;
  int dialogsShown_ = 0;
};

TEST_F(RequestTest, BarcodeOutcomesAndData) {
  // Paired by index with results below: radio 21051 is entry 2 and must answer -210. A new outcome
  // needs an entry in both arrays and a larger loop bound.
  const int radios[] = {21050, 21055, 21051, 21052, 21053, 21054};
  const LRESULT results[] = {0, -1, -210, -211, -4, -99};
  for (int i = 0; i < 6; ++i) {
    // A fresh zeroed record for each outcome, so a status of 0 after a failure shows that nothing
    // was written, not that an earlier value was left over.
    auto* record = LowRecord<BarcodeRecord>();
    record->mode = 1;
    LRESULT r = Send(kNativeUiBarcode, reinterpret_cast<LPARAM>(record), [&](CDialog& d) {
      Click(d, radios[i]);
      // Typed for the failing outcomes too. The dialog after the loop must open with this text
      // already in place.
      Type(d, 21020, "4901234567894");
      Ok(d);
    });
    EXPECT_EQ(r, results[i]) << i;
    EXPECT_EQ(record->status, i == 0 ? 1 : 0) << "only success writes the record";
  }
  auto* record = LowRecord<BarcodeRecord>();
  // The second part sends 300 characters: length reports the full 300, while data holds the first
  // 254 before its terminating zero. A reader of the record must not take length as the number of
  // stored bytes.
  record->mode = 2;
  std::string longText(300, 'a');
  EXPECT_EQ(Send(kNativeUiBarcode, reinterpret_cast<LPARAM>(record),
                 [&](CDialog& d) {
                   EXPECT_EQ(d.ItemText(21020).toStdString(), "4901234567894") << "the last accepted text";
                   // Half-width katakana is refused although it is half-width; the check wants
                   // letters and digits. Since the dialog stays open, the next Type works on the
                   // same one.
                   Type(d, 21020, "ｶﾅ");
                   d.PressOk();  // refused: the dialog stays
                   Type(d, 21020, longText);
                   Ok(d);
                 }),
            0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"半角英数字で入力してください。"});
  EXPECT_EQ(record->length, 300);
  EXPECT_EQ(std::string(record->data), std::string(254, 'a'));
  EXPECT_EQ(record->dataType, 2);
  // Cancel answers -1, the same value as the second radio button, so the caller cannot tell the
  // two apart.
  EXPECT_EQ(Send(kNativeUiBarcode, reinterpret_cast<LPARAM>(LowRecord<BarcodeRecord>()), Cancel), -1);
}

TEST_F(RequestTest, CameraPathIsRequiredForSuccess) {
  const int radios[] = {22050, 22051, 22052, 22053, 22054, 22055, 22056, 22057};
  const LRESULT results[] = {0, -201, -202, -203, -204, -205, -4, -99};
  for (int i = 0; i < 8; ++i) {
    auto* record = LowRecord<CameraRecord>();
    // Eight bytes hold seven characters and the zero, so "/tmp/picture.jpg" must arrive as
    // "/tmp/pi". The same size goes into bufferSize.
    auto* out = static_cast<char*>(quor::lowArenaAllocZeroed(8));
    record->fileName = quor::toVmWord(out);
    record->bufferSize = 8;
    record->quality = 2;
    // Cleared on each pass so that the check inside the callback sees the message of this dialog
    // alone.
    boxes_.clear();
    LRESULT r = Send(kNativeUiCamera, reinterpret_cast<LPARAM>(record), [&](CDialog& d) {
      EXPECT_EQ(d.ItemText(22061).toStdString(), "QUALITY_FINE");
      // The record sets nothing but the file name buffer, its size and the quality; the text
      // behind this item stays at address 0 and is shown as "(null)".
      EXPECT_EQ(d.ItemText(22063).toStdString(), "(null)");
      Click(d, radios[i]);
      // For the seven failing outcomes this press ends the dialog. With success selected it is
      // refused, and the branch below types a path and presses again.
      d.PressOk();  // an empty path is refused with success only
      if (i == 0) {
        EXPECT_EQ(Texts(), std::vector<std::string>{"ファイルのパスを設定してください。"});
        Type(d, 20020, "/tmp/picture.jpg");
        Ok(d);
      }
    });
    EXPECT_EQ(r, results[i]) << i;
    EXPECT_EQ(std::string(out), i == 0 ? "/tmp/pi" : "") << "bounded by the buffer";
  }
}

// In these dialogs the chosen list position alone decides the result. Each case lists its expected
// results in list order, so entry i of the list must answer results[i].
TEST_F(RequestTest, ListOutcomesMapToResults) {
  struct Case {
    std::uint32_t code;
    int listId;
    std::vector<LRESULT> results;
  };
  // One record per request serves all entries of its list; the remainder and TV launch records
  // stay zeroed because their dialogs are sent without any input.
  auto* mail = LowRecord<MailSendRecord>();
  mail->subject = LowText("Hello");
  auto* remainder = LowRecord<MailRemainderRecord>();
  auto* tv = LowRecord<TvLaunchRecord>();
  auto* save = LowRecord<FileSaveRecord>();
  save->path = LowText("/ms/a.jpg");
  // Runs parallel to records below, so both must keep the same order. Case 4, for example, is the
  // TV launch: its entry 1 chooses the second line of list 29010 and expects -4.
  const Case cases[] = {
      {kNativeUiVoiceCall, 27020, {0, -1, -301, -302, -303, -304, -4, -99}},
      {kNativeUiImport, 24510, {0, -1, -5, -6, -4, -99}},
      {kNativeUiMailSend, 20050, {0, -1, -2, -4}},
      {kNativeUiMailRemainder, 20050, {0, -1}},
      {kNativeUiTvLaunch, 29010, {0, -4}},
      {kNativeUiTvState, 29510, {0, -2, -3, -99}},
      {kNativeUiFileSave, 30530, {0, -18, -21, -23}},
  };
  LPARAM records[] = {static_cast<LPARAM>(LowText("0312345678")), 0, reinterpret_cast<LPARAM>(mail),
                      reinterpret_cast<LPARAM>(remainder), reinterpret_cast<LPARAM>(tv), 0, reinterpret_cast<LPARAM>(save)};
  // LowText gives a VM word, but the voice call takes the host address of the number itself, so
  // the word is turned back into a pointer here.
  records[0] = reinterpret_cast<LPARAM>(quor::fromVmWord<char>(static_cast<std::uint32_t>(records[0])));
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    for (std::size_t i = 0; i < cases[c].results.size(); ++i) {
      LRESULT r = Send(cases[c].code, records[c], [&](CDialog& d) {
        Choose(d, cases[c].listId, static_cast<int>(i));
        Ok(d);
      });
      EXPECT_EQ(r, cases[c].results[i]) << "case " << c << " entry " << i;
    }
  }
  // Cancel has no common value: the TV launch answers -4 and the TV state -99, each equal to the
  // last entry of its list.
  EXPECT_EQ(Send(kNativeUiTvLaunch, reinterpret_cast<LPARAM>(tv), Cancel), -4);
  EXPECT_EQ(Send(kNativeUiTvState, 0, Cancel), -99);
  // Escape on the mail dialogs is no success, whatever their list holds.
  EXPECT_EQ(Send(kNativeUiMailSend, reinterpret_cast<LPARAM>(mail), Escape), -1);
  EXPECT_EQ(Send(kNativeUiMailRemainder, reinterpret_cast<LPARAM>(remainder), Escape), -1);
}

// The video camera copies the chosen path into the caller's buffer on success only.
TEST_F(RequestTest, VideoCameraShowsTheRequestAndAnswersThePath) {
  auto* record = LowRecord<VideoRecord>();
  auto* parameters = static_cast<std::int32_t*>(quor::lowArenaAllocZeroed(2 * sizeof(std::int32_t)));
  parameters[0] = 1;
  parameters[1] = 1;
  // The two numbers travel by VM address, as the path buffer does, so both blocks must come from
  // the low arena.
  record->input = quor::toVmWord(parameters);
  char* path = static_cast<char*>(quor::lowArenaAllocZeroed(32));
  record->fileName = quor::toVmWord(path);
  record->bufferSize = 32;
  // Filled inside the callback and checked after Send, when the dialog is already gone.
  std::string mode, size;
  EXPECT_EQ(Send(kNativeUiVideoCamera, reinterpret_cast<LPARAM>(record),
                 [&](CDialog& d) {
                   mode = d.ItemText(22210).toStdString();
                   size = d.ItemText(22211).toStdString();
                   Type(d, 20020, "/tmp/clip.3gp");
                   Ok(d);
                 }),
            0);
  EXPECT_EQ(mode, "非制限モード");
  EXPECT_EQ(size, "1");
  EXPECT_STREQ(path, "/tmp/clip.3gp");
  // Emptied because the success above filled it. The last check can then show that neither the
  // failed nor the cancelled request wrote a path.
  path[0] = '\0';
  EXPECT_EQ(Send(kNativeUiVideoCamera, reinterpret_cast<LPARAM>(record),
                 [](CDialog& d) {
                   Click(d, 22251);
                   Ok(d);
                 }),
            -4);
  EXPECT_EQ(Send(kNativeUiVideoCamera, reinterpret_cast<LPARAM>(record), Cancel), -1);
  EXPECT_STREQ(path, "");
}

// The browser and platform requests show their URL (only the browser's may be edited).
TEST_F(RequestTest, UrlRequestsShowTheirUrl) {
  // The editable column is compared with the edit's read-only state, so the expectation at the end
  // is negated.
  const struct {
    std::uint32_t code;
    const char* caption;
    bool editable;
  } cases[] = {{kNativeUiBrowser, "サンプルダイアログ", true}, {kNativeUiPlatformRequest, "プラットフォームリクエスト", false}};
  // Passed as a plain host pointer, with no record and no low arena around it: these two requests
  // take the text itself as their parameter.
  static const char url[] = "http://127.0.0.1:8080/a/very/long/path/index.html?query=1";
  for (const auto& c : cases) {
    std::string caption, shown;
    bool readOnly = false;
    EXPECT_EQ(Send(c.code, reinterpret_cast<LPARAM>(url),
                   [&](CDialog& d) {
                     caption = d.windowTitle().toStdString();
                     shown = d.ItemText(21510).toStdString();
                     readOnly = d.Item<QLineEdit>(21510)->isReadOnly();
                     Ok(d);
                   }),
              0)
        << c.caption;
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(shown, url) << c.caption;
    EXPECT_EQ(readOnly, !c.editable) << c.caption;
  }
}

// The sample dialog shows the three input values and answers the edited ones on OK only.
TEST_F(RequestTest, SampleDialogEditsThreeValues) {
  auto* record = LowRecord<SampleRecord>();
  // Input and output are separate blocks of three numbers. The output stays zero until OK, which
  // lets the Cancel case be told from an answer equal to the input.
  auto* input = static_cast<std::int32_t*>(quor::lowArenaAllocZeroed(3 * sizeof(std::int32_t)));
  auto* output = static_cast<std::int32_t*>(quor::lowArenaAllocZeroed(3 * sizeof(std::int32_t)));
  input[0] = 1;
  input[1] = 2;
  input[2] = 3;
  record->input = quor::toVmWord(input);
  record->output = quor::toVmWord(output);
  EXPECT_EQ(Send(kNativeUiSample, reinterpret_cast<LPARAM>(record), Cancel), -1);
  EXPECT_EQ(output[0], 0) << "nothing answered on Cancel";
  std::string first;
  EXPECT_EQ(Send(kNativeUiSample, reinterpret_cast<LPARAM>(record),
                 [&](CDialog& d) {
                   first = d.ItemText(27510).toStdString();
                   // Just the middle value is edited, so the answer 1, 9, 3 proves that untouched
                   // values are copied to the output as well.
                   Type(d, 27520, "9");
                   Ok(d);
                 }),
            0);
  EXPECT_EQ(first, "1");
  EXPECT_EQ(output[0], 1);
  EXPECT_EQ(output[1], 9);
  EXPECT_EQ(output[2], 3);
  // A missing record answers -1, the same as Cancel.
  EXPECT_EQ(Send(kNativeUiSample, 0), -1);
}

TEST_F(RequestTest, FileViewChoosesItsDialogByExtension) {
  // The table fixes how a name is matched: "movie.3GP" shows that case is ignored, "x.pd" that
  // part of a known extension is not enough, and "readme" that a name without a dot is unknown.
  // Unknown names answer -102 and open nothing.
  struct Case {
    const char* name;
    std::int32_t mode;
    LRESULT result;
    const char* dialog;  // nullptr: none opens
    const char* text;
    const char* label;
  } cases[] = {
      {"movie.3GP", 1, 0, "ネイティブ再生", "movie.3GP", "パス名"},
      {"x.pdf", 3, 0, "ドキュメントビュ－ワ", "FILE_TYPE_PDF( 2048 バイト) ", "再生ﾌｧｲﾙ名:"},
      {"song.mp3", 2, 0, "ネイティブ再生", "song.mp3", "パス名（添付ファイル)"},
      {"a.xyz", 1, -102, nullptr, "", ""},
      {"x.pd", 1, -102, nullptr, "", ""},
      {"readme", 1, -102, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    auto* record = LowRecord<FileViewRecord>();
    record->mode = c.mode;
    record->fileName = LowText(c.name);
    // Needed for the document case, whose text shows the size: 2048 appears in "FILE_TYPE_PDF(
    // 2048 バイト) ". The playback dialog shows the file name instead.
    record->dataSize = 2048;
    std::string caption, text, label;
    LRESULT r = Send(kNativeUiFileView, reinterpret_cast<LPARAM>(record), [&](CDialog& d) {
      caption = d.windowTitle().toStdString();
      text = d.ItemText(20020).toStdString();
      label = d.ItemText(20010).toStdString();
      // Unlike in most requests here, Cancel counts as success: a viewer has nothing to refuse, so
      // the expected result is 0 whenever a dialog opened.
      Cancel(d);
    });
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(dialogsShown_, c.dialog ? 1 : 0) << c.name;
    // Without a dialog the three strings were never filled, so comparing them would mean nothing.
    if (!c.dialog) continue;
    EXPECT_EQ(caption, c.dialog);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(label, c.label);
  }
  auto* none = LowRecord<FileViewRecord>();
  // No file name at all answers -4, which keeps it apart from the -102 of an unknown extension.
  EXPECT_EQ(Send(kNativeUiFileView, reinterpret_cast<LPARAM>(none)), -4);
}

TEST_F(RequestTest, RequestsAnsweredWithoutDialogs) {
  project_->m_handset.m_storage.m_cardWriteAttribute = 2;
  // These requests take a plain number as their parameter, not a record. For the transition, 0 and
  // 5 are refused with -1, while 1 is accepted further down.
  struct Case {
    std::uint32_t code;
    LPARAM parameter;
    LRESULT result;
  } cases[] = {
      {kNativeUiTransition, 0, -1}, {kNativeUiTransition, 5, -1}, {kNativeUiMemoryCard, 1, 0}, {kNativeUiMemoryCard, 0, 3},
      {kNativeUiSpeaker, 1, 2},     {kNativeUiSpeaker, 2, 1},     {kNativeUiRemoteControlAbort, 0, -99},
  };
  // Send is called without an answer here; a dialog that opened by mistake would stay open until
  // the wait limit and be reported as "no answer".
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.code, c.parameter), c.result) << std::hex << c.code << " " << c.parameter;
    EXPECT_EQ(dialogsShown_, 0);
  }
  EXPECT_TRUE(boxes_.empty());
  // An accepted transition shows a message box, which the fixture records in boxes_, not a dialog
  // that the shown hook would count.
  EXPECT_EQ(Send(kNativeUiTransition, 1), 0);
  // An ASSERT, because the next lines would index an empty vector if no box came.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "機能遷移");
  EXPECT_EQ(boxes_[0].text, "Fメニュー画面へ遷移します。");
}

TEST_F(RequestTest, FlagDialogsKeepTheirBits) {
  // 0x13 is 16 + 2 + 1: the bits 1 and 2 check the first two boxes, and 16 has no box. The answer
  // is 3, so a bit the dialog does not show is dropped.
  EXPECT_EQ(Send(kNativeUiDataUpdate, 0x13,
                 [](CDialog& d) {
                   EXPECT_TRUE(d.IsChecked(23010));
                   EXPECT_TRUE(d.IsChecked(23020));
                   EXPECT_FALSE(d.IsChecked(23030));
                   Ok(d);
                 }),
            3);
  // Starting from nothing, the fourth box alone answers 8, one bit per box in order.
  EXPECT_EQ(Send(kNativeUiDataUpdate, 0,
                 [](CDialog& d) {
                   Click(d, 23040);
                   Ok(d);
                 }),
            8);
  // The request gives bit 2 and the click adds bit 1, so the answer is 3: the given flag is kept
  // and not replaced.
  EXPECT_EQ(Send(kNativeUiNewArrival, 2,
                 [](CDialog& d) {
                   Click(d, 22510);
                   Ok(d);
                 }),
            3);
  EXPECT_EQ(Send(kNativeUiNewArrival, 1, Cancel), -1);
}

TEST_F(RequestTest, SecurityDomainFromOptionsOrDialog) {
  // A choice other than 0 in the options answers the request directly. Setting it back to 0 below
  // makes the same request ask through the dialog.
  project_->m_option.m_installDomainChoice = 2;
  EXPECT_EQ(Send(kNativeUiSecurity, 0), 2);
  EXPECT_EQ(dialogsShown_, 0);
  project_->m_option.m_installDomainChoice = 0;
  SetMode(0);
  EXPECT_EQ(Send(kNativeUiSecurity, 0,
                 [](CDialog& d) {
                   EXPECT_TRUE(d.IsChecked(31010));
                   EXPECT_FALSE(d.IsItemShown(31012)) << "two buttons outside OperatorDomain";
                   Click(d, 31011);
                   Ok(d);
                 }),
            2);
  // In this mode the third button is shown, and choosing it answers 3; the request before had two
  // buttons and could answer no more than 2.
  SetMode(2);
  EXPECT_EQ(Send(kNativeUiSecurity, 0,
                 [](CDialog& d) {
                   Click(d, 31012);
                   Ok(d);
                 }),
            3);
}

TEST_F(RequestTest, PositionRequestsUpdateTheProjectOnSuccessOnly) {
  auto* record = LowRecord<DevicePositionRecord>();
  EXPECT_EQ(Send(kNativeUiDevicePosition, reinterpret_cast<LPARAM>(record),
                 [](CDialog& d) {
                   // One above the upper limit of 32400000. The press is refused with a message,
                   // and the same dialog then takes 1000.
                   Type(d, 11210, "32400001");
                   d.PressOk();
                   Type(d, 11210, "1000");
                   Ok(d);
                 }),
            0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"-32400000 から 32400000 までの整数を入力してください。"});
  EXPECT_EQ(record->latitude, 1000);
  EXPECT_EQ(std::string(record->text), "Remove From Spec at 2005.11.08");
  EXPECT_EQ(project_->m_status.m_location.m_latitude, 1000);
  EXPECT_TRUE(project_->IsModified());
  // The success above set the flag. It is cleared so that the failing request can be seen to leave
  // the project unmodified.
  project_->SetModified(false);
  EXPECT_EQ(Send(kNativeUiDevicePosition, reinterpret_cast<LPARAM>(record),
                 [](CDialog& d) {
                   Type(d, 11210, "2000");
                   // Selects a failure outcome. The typed 2000 is valid but must not reach the
                   // project, where 1000 has to remain.
                   Click(d, 11228);
                   Ok(d);
                 }),
            -99);
  EXPECT_EQ(project_->m_status.m_location.m_latitude, 1000);
  EXPECT_FALSE(project_->IsModified());

  auto* orientation = LowRecord<OrientationRecord>();
  EXPECT_EQ(Send(kNativeUiOrientation, reinterpret_cast<LPARAM>(orientation),
                 [](CDialog& d) {
                   // 45.5 and -10 have exact float values, so the results can be compared with
                   // plain equality.
                   Type(d, 11304, "45.5");
                   Click(d, 11309);  // roll given
                   Type(d, 11310, "-10");
                   Ok(d);
                 }),
            0);
  EXPECT_EQ(orientation->azimuth, 45.5f);
  std::uint32_t pitchBits;
  // A value that was not given is marked by a bit pattern, so the four bytes are copied and
  // compared as an integer; a float comparison need not tell such a pattern from others.
  std::memcpy(&pitchBits, &orientation->pitch, 4);
  EXPECT_EQ(pitchBits, kNotGivenBits);
  EXPECT_EQ(orientation->roll, -10.0f);

  project_->m_handset.m_optionPack.m_flags[OptionPack::kLocationApi] = 1;
  auto* position = LowRecord<PositionRecord>();
  EXPECT_EQ(Send(kNativeUiLocation, reinterpret_cast<LPARAM>(position),
                 [](CDialog& d) {
                   Type(d, 11361, "35.25");
                   // Switches the altitude on before it is typed, in the way the roll was given
                   // above. The vertical accuracy is left alone and must come back as not given.
                   Click(d, 11364);
                   Type(d, 11365, "120");
                   Ok(d);
                 }),
            0);
  // The record keeps 4-byte packing: its doubles are read by value, never bound to a reference.
  const double latitude = position->latitude;
  EXPECT_EQ(latitude, 35.25);
  EXPECT_EQ(position->altitude, 120.0f);
  std::uint32_t accuracyBits;
  std::memcpy(&accuracyBits, &position->verticalAccuracy, 4);
  EXPECT_EQ(accuracyBits, kNotGivenBits);
  // Success also updates the project, here in a location setting of its own, separate from the
  // latitude set by the device position.
  EXPECT_EQ(project_->m_status.m_jsr179Location.m_latitude, 35.25);
}

TEST_F(RequestTest, InfraredDialogShowsEntriesAndIsAborted) {
  auto* entries = static_cast<InfraredEntry*>(quor::lowArenaAllocZeroed(3 * sizeof(InfraredEntry)));
  const unsigned char bytes[] = {0x01, 0xff, 0x00, 0x02};
  auto* data = static_cast<unsigned char*>(quor::lowArenaAllocZeroed(sizeof bytes));
  std::memcpy(data, bytes, sizeof bytes);
  // Just the middle entry gets data. Its 32 bits are the four bytes above, and typing index 1 must
  // find it.
  entries[1].data = quor::toVmWord(data);
  entries[1].dataBits = 32;
  entries[1].repeatCount = 2;
  auto* record = LowRecord<InfraredRecord>();
  record->entries = quor::toVmWord(entries);
  record->count = 3;
  LRESULT abortResult = 0;
  std::thread aborter;
  LRESULT r = Send(kNativeUiRemoteControl, reinterpret_cast<LPARAM>(record), [&](CDialog& d) {
    EXPECT_EQ(d.ItemText(25030).toStdString(), "(0 ～ 2)");
    // Three entries allow the indexes 0 to 2, so 5 empties the list and no old entry stays
    // visible. Typing 1 next fills it again.
    Type(d, 25011, "5");
    EXPECT_EQ(d.Item<QComboBox>(25020)->count(), 0);
    Type(d, 25011, "1");
    auto* list = d.Item<QComboBox>(25020);
    ASSERT_EQ(list->count(), 16);
    EXPECT_EQ(list->itemText(0).toStdString(), "送信データ 1");
    EXPECT_EQ(list->itemText(11).toStdString(), "データサイズ(送信ビット数):32");
    EXPECT_EQ(list->itemText(13).toStdString(), "0000:  01 ff");
    EXPECT_EQ(list->itemText(15).toStdString(), "リピート回数:2");
    // The abort comes from another handset thread while the dialog is open.
    aborter = std::thread([&] { abortResult = SendNativeUiRequest(kNativeUiRemoteControlAbort, 0); });
  });
  // Joined before abortResult is read, since the other thread writes it. The abort itself answers
  // 0, and the request it ended answers -99.
  aborter.join();
  EXPECT_EQ(r, -99);
  EXPECT_EQ(abortResult, 0);

  // The same record with no entries: the index edit is disabled and the range text is replaced,
  // yet OK still answers 0.
  record->count = 0;
  EXPECT_EQ(Send(kNativeUiRemoteControl, reinterpret_cast<LPARAM>(record),
                 [](CDialog& d) {
                   EXPECT_EQ(d.ItemText(25030).toStdString(), "送信データなし");
                   EXPECT_FALSE(d.IsItemEnabled(25011));
                   Ok(d);
                 }),
            0);
  // Button 25040 closes the dialog by itself, so no OK follows. Its answer is the same -1 as
  // Cancel.
  EXPECT_EQ(Send(kNativeUiRemoteControl, reinterpret_cast<LPARAM>(record), [](CDialog& d) { Click(d, 25040); }), -1);
  EXPECT_EQ(Send(kNativeUiRemoteControl, reinterpret_cast<LPARAM>(record), Cancel), -1);
  // The window's close box ends with -99, and the dialog is gone for the next abort.
  EXPECT_EQ(Send(kNativeUiRemoteControl, reinterpret_cast<LPARAM>(record), [](CDialog& d) { d.close(); }), -99);
  EXPECT_EQ(SendNativeUiRequest(kNativeUiRemoteControlAbort, 0), -99);
}

TEST_F(RequestTest, TextInputIsCutToItsLength) {
  // Four two-byte Shift_JIS characters cut to 3 keep six bytes: the length counts characters, so a
  // pair is not split.
  EXPECT_EQ(CFepDlg::CutToLength("\x82\xa0\x82\xa2\x82\xa4\x82\xa6", 3), "\x82\xa0\x82\xa2\x82\xa4");
  // A line break counts as one character: "a" and "\r\n" make two, and both bytes of the break are
  // kept.
  EXPECT_EQ(CFepDlg::CutToLength("a\r\nbc", 2), "a\r\n");
  EXPECT_EQ(CFepDlg::Description(2, 256, 10, 7).toStdString(), "初期入力モード:\r\nEMAIL\r\n最大長:10\r\n改行:有効\r\n");
  auto* record = LowRecord<TextInputRecord>();
  // The zeroed record has no output address, so the request is refused with -1.
  EXPECT_EQ(Send(kNativeUiTextInput, reinterpret_cast<LPARAM>(record)), -1) << "no output buffer";
  auto* out = static_cast<char*>(quor::lowArenaAllocZeroed(16));
  record->output = quor::toVmWord(out);
  record->outputSize = 16;
  // Smaller than the buffer on purpose. The 11 characters of "hello world" would fit into 16
  // bytes, so "hell" shows that maxLength does the cutting, even when the user just presses OK.
  record->maxLength = 4;
  record->initialText = LowText("hello world");
  EXPECT_EQ(Send(kNativeUiTextInput, reinterpret_cast<LPARAM>(record), Ok), 0);
  EXPECT_EQ(std::string(out), "hell");
}

}  // namespace
