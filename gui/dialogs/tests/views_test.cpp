// The event view, the phone-event dialog, the push and history views with their timer
// dialogs, and voice recognition: what reaches the handset side's interface, what the
// windows enable and what the dialogs accept.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "child_window_def.h"
#include "dialog_test_support.h"
#include "event_view.h"
#include "gui_thread.h"
#include "handset_event_services.h"
#include "native_device_records.h"
#include "phone_event_dialog.h"
#include "push_history_views.h"
#include "rim_bitmap_frame.h"
#include "view_frames.h"
#include "voice_recognition.h"

namespace {

// Fixture for the view tests. The service tables are reached through global getters, so they are
// reset both before and after a test and changes made by one test cannot leak into the next.
// VoiceTest extends this fixture, so the resets hold there too.
class ViewTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ResetEventViewServices();
    ResetPushLaunchServices();
    EventViewServices& s = GetEventViewServices();
    // The handler is copied before it is replaced. The wrapper notes the letter and then calls the
    // copy; calling s.triggerEvent from inside the wrapper would recurse without end. The reset
    // above keeps wrappers from stacking up from test to test.
    auto trigger = s.triggerEvent;
    s.triggerEvent = [this, trigger](char code) {
      events_.push_back(code);
      trigger(code);
    };
  }
  // The shown hook is dropped first because hooks set by tests may capture their locals by
  // reference, and those are gone by now. The event services must be reset here as well, since the
  // trigger wrapper holds this fixture's pointer.
  void TearDown() override {
    CDialog::SetShownHook({});
    ResetEventViewServices();
    ResetPushLaunchServices();
    DialogTest::TearDown();
  }
  // Calls the handler directly instead of posting, so the handler has returned before the next
  // line checks the controls.
  static void Notify(CMessageTarget& view, WPARAM code, LPARAM parameter = 0) { view.HandleMessage(WM_VM_NOTIFY, code, parameter); }
  // Letters of the triggered events in click order; a test compares the whole string, which also
  // catches missing, extra and reordered events.
  std::string events_;
};

TEST_F(ViewTest, EventButtonsReachTheHandsetAndFollowItsState) {
  // No Karaoke option is set, which is why 62131 is still expected to be disabled once the
  // application has started.
  project_->m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
  project_->m_handset.m_optionPack.m_flags[OptionPack::kQuorVrt] = 1;
  CEventView view;
  for (int id : {62100, 62107, 62117, 62123, 62127, 62131, 62136}) EXPECT_FALSE(view.IsItemEnabled(id)) << id;
  Notify(view, kVmNotifyPowerOn);
  EXPECT_TRUE(view.IsItemEnabled(62136)) << "rotation with the handset on, no application needed";
  EXPECT_FALSE(view.IsItemEnabled(62100));
  Notify(view, kVmNotifyAppStarted);
  for (int id : {62100, 62107, 62117, 62123, 62127}) EXPECT_TRUE(view.IsItemEnabled(id)) << id;
  EXPECT_FALSE(view.IsItemEnabled(62131)) << "no Karaoke option";
  // One button serves both halves of a call: the first click sends Q and turns the caption into
  // the disconnect notice, the second sends R and restores the caption.
  Click(view, 62100);
  EXPECT_EQ(view.ItemText(62100).toStdString(), "音声着信の切断の通知(&V)");
  Click(view, 62100);
  EXPECT_EQ(view.ItemText(62100).toStdString(), "音声着信を通知(&V)");
  Click(view, 62107);
  Click(view, 62117);
  EXPECT_EQ(view.ItemText(62124).toStdString(), "オープン");
  // 62124 shows the present flip state, while the caption of 62123 names what the next click would
  // do, so the two read as opposites after the click.
  Click(view, 62123);
  EXPECT_EQ(view.ItemText(62124).toStdString(), "クローズ");
  EXPECT_EQ(view.ItemText(62123).toStdString(), "フリップをオープン(&F)");
  EXPECT_EQ(events_, "QRWEF");
  Click(view, 62100);  // a pending call ...
  Notify(view, kVmNotifyAppSuspended);  // ... is cleared by the suspension
  EXPECT_EQ(view.ItemText(62100).toStdString(), "音声着信を通知(&V)");
  EXPECT_FALSE(view.IsItemEnabled(62100));
  EXPECT_EQ(view.ItemText(62139).toStdString(), "Portrait");
  Notify(view, kVmNotifyShortcut, 'C');
  EXPECT_EQ(view.Rotation(), 1);
  EXPECT_EQ(view.ItemText(62139).toStdString(), "Landscape");
  Notify(view, kVmNotifyShortcut, 'O');
  EXPECT_EQ(view.ItemText(62132).toStdString(), "外部");
  // The first five letters are from the clicks checked above, Q is the pending call and O the last
  // shortcut. The suspension and the shortcut C, which rotates the view, add no letter.
  EXPECT_EQ(events_, "QRWEFQO");
}

// While the application is suspended the memory card, the data update and the
// new-arrival marks can be raised (the handset holds their events until the resume); the
// data update only then, the other events only while the application runs.
TEST_F(ViewTest, TheEventsHeldForASuspendedApplicationStayEnabled) {
  project_->m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
  // The card button goes through a service of its own and not through triggerEvent, so it needs
  // its own letter here for the click order to be checked in one string.
  GetEventViewServices().memoryCardChangeByUser = [this] { events_ += 'M'; };
  CEventView view;
  // The order of held matches the columns card, dataUpdate and newArrival of Step, as the loop
  // pairs them by index; the ids in running share the column others.
  const int held[] = {62127, 62141, 62142}, running[] = {62100, 62107, 62117, 62123};
  // The rows are one sequence sent to a single view, so a row's result may depend on those before
  // it. Note that a temporary suspension disables all the buttons checked here, unlike the
  // ordinary one, which keeps the three held ones enabled.
  struct Step {
    WPARAM code;
    bool card, dataUpdate, newArrival, others;
  } steps[] = {
      {kVmNotifyPowerOn, false, false, false, false},
      {kVmNotifyAppStarted, true, false, true, true},
      {kVmNotifyAppSuspended, true, true, true, false},
      {kVmNotifyAppRunning, true, false, true, true},
      {kVmNotifyAppSuspendedTemporarily, false, false, false, false},
      {kVmNotifyAppRunning, true, false, true, true},
      {kVmNotifyAppSuspended, true, true, true, false},
      {kVmNotifyAppStopped, false, false, false, false},
      {kVmNotifyAppStarted, true, false, true, true},
      {kVmNotifyAppSuspended, true, true, true, false},
      {kVmNotifyPowerOff, false, false, false, false},
  };
  for (const Step& step : steps) {
    Notify(view, step.code);
    EXPECT_EQ(view.IsItemEnabled(held[0]), step.card) << step.code;
    EXPECT_EQ(view.IsItemEnabled(held[1]), step.dataUpdate) << step.code;
    EXPECT_EQ(view.IsItemEnabled(held[2]), step.newArrival) << step.code;
    for (int id : running) EXPECT_EQ(view.IsItemEnabled(id), step.others) << step.code << " " << id;
  }
  // The table ended with a power-off; the application is started and suspended again so that the
  // three held buttons can be clicked in that state.
  Notify(view, kVmNotifyAppStarted);
  Notify(view, kVmNotifyAppSuspended);
  EXPECT_TRUE(view.IsSuspended());
  Click(view, 62127);
  Click(view, 62141);
  Click(view, 62142);
  EXPECT_EQ(events_, "MPS");
  // The option is cleared under a live view, then the suspended notice is repeated. The state that
  // enabled all three held buttons before must now enable none, which shows that the option
  // matters as well as the state.
  project_->m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 0;
  Notify(view, kVmNotifyAppSuspended);
  for (int id : held) EXPECT_FALSE(view.IsItemEnabled(id)) << "without Unit1+Unit2: " << id;
}

TEST_F(ViewTest, EventViewKeepsItsFormSizeInItsFrame) {
  // Every control is shown, as with all options on and the longest texts.
  project_->m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
  // Forty characters exceed what the caller field displays, so the field holds its longest text
  // while the size is measured.
  project_->m_status.m_event.m_callerName = std::string(40, 'n');
  QMdiArea area;
  area.resize(1200, 900);
  auto* view = new CEventView;
  // The 100 by 100 passed here and the zeros in the placement below must not decide the outcome:
  // the view is expected at 518 by 340 whatever they say.
  CViewFrame* frame = new CViewFrame(view, QSize(100, 100), 0);
  area.addSubWindow(frame);
  CChildWindowDef placement;
  placement.SetPlacement(10, 10, 0, 0, true);
  frame->RestorePlacement(placement);
  area.show();
  frame->show();
  // Pending layout and resize events have to run before the sizes are read.
  QApplication::processEvents();
  EXPECT_EQ(view->size(), QSize(518, 340));
  EXPECT_LE(view->minimumSizeHint().height(), 340) << "the controls fit the form";
  // The frame is larger than the form by its border and title bar, which the helper works out for
  // this frame instead of a fixed number that would change with the style.
  EXPECT_EQ(frame->size(), QSize(518, 340) + SubWindowFrameExtra(frame));
}

// Names are cut by bytes in Shift-JIS, without splitting a character. Forty letters become 35 and
// an ellipsis; 34 letters and a two-byte character make 36 bytes, and as a cut at 35 would leave
// half a character, 34 remain. Exactly 35 bytes stay whole, with no ellipsis.
TEST_F(ViewTest, EventDataIsCutAndTheKindFieldFollowsTheApplication) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {std::string(40, 'n'), std::string(35, 'n') + "…"},
      {std::string(34, 'n') + "\x82\xa0", std::string(34, 'n') + "…"},  // the 35th byte leads "あ"
      {std::string(35, 'n'), std::string(35, 'n')},
  };
  for (const Case& c : cases) {
    project_->m_status.m_event.m_callerName = c.name;
    // A new view for each name, so the text checked is the one shown from the start, without any
    // notification.
    CEventView view;
    EXPECT_EQ(view.ItemText(62104).toStdString(), c.shown);
  }
  project_->m_status.m_event.m_mailKind = 3;
  // 9 has no name in the field, so the parentheses after CVCL are expected to be empty, while 3
  // reads as MMS on the QUOR side.
  project_->m_status.m_event.m_cvclMailKind = 9;
  CEventView view;
  EXPECT_EQ(view.ItemText(62108).toStdString(), "QUOR(MMS) / CVCL()");
  // Once an application of kind 1 runs, the field drops the pair and shows just the mail kind that
  // applies to it.
  GetEventViewServices().applicationKind = [] { return 1; };
  Notify(view, kVmNotifyAppRunning);
  EXPECT_EQ(view.ItemText(62108).toStdString(), "MMS");
}

TEST_F(ViewTest, PhoneEventDialogChecksAndStores) {
  project_->m_status.m_event.m_cvclMailKind = 3;
  CPhoneEventDialog dialog(nullptr);
  // The dialog gets the address of the project's own record, so the test can read the accepted
  // values straight from the project after OK.
  dialog.SetEventRecord(&project_->m_status.m_event);
  dialog.show();
  EXPECT_EQ(dialog.ItemText(14840).toStdString(), "WAP_PUSH");
  EXPECT_EQ(dialog.Item<QLineEdit>(14610)->maxLength(), 16);
  // Full-width text is refused with one message box and the dialog stays open, which lets the same
  // dialog be corrected and accepted below.
  Type(dialog, 14620, "山田");
  dialog.PressOk();
  EXPECT_EQ(Texts(), std::vector<std::string>{"半角英数字で入力してください。"});
  EXPECT_TRUE(dialog.isVisible());
  Type(dialog, 14620, "Yamada");
  // List positions start at 0 but the stored kinds do not: choosing position 0 must store 1.
  Choose(dialog, 14840, 0);
  dialog.PressOk();
  EXPECT_EQ(dialog.result(), IDOK);
  EXPECT_EQ(project_->m_status.m_event.m_callerName, "Yamada");
  EXPECT_EQ(project_->m_status.m_event.m_cvclMailKind, 1);
}

// The service side of a launch as seen by the test: record is lent out by address so that the
// view's writes can be read back, installed and check are the answers to give, and posted counts
// the events sent.
struct PushRecorder {
  NAppPushEventRecord record{};
  int installed = 0;
  int check = 0;
  int posted = 0;
};

TEST_F(ViewTest, PushAndHistoryLaunchButtonsFollowTheManagerState) {
  project_->m_status.m_timerDetail.m_midletName = "Game";
  project_->m_status.m_timerDetail.m_midletVendor = "Acme";
  project_->m_status.m_timerHistory = TimerHistorySet();
  project_->m_status.m_timerHistory.m_midletName = "Game";
  project_->m_status.m_timerHistory.m_midletVendor = "Acme";
  CPush_Notify push;
  CHistoryLaunchS history;
  push.show();
  history.show();
  EXPECT_FALSE(push.IsItemEnabled(1013)) << "disabled until the manager allows";
  EXPECT_FALSE(history.IsItemEnabled(1034));
  // 3 sets bits 0 and 1; the launch also needs bit 2, so 7 is the value that enables both buttons.
  Notify(push, kVmNotifyAmsState, 3);
  EXPECT_FALSE(push.IsItemEnabled(1013)) << "bit 2 missing";
  Notify(push, kVmNotifyAmsState, 7);
  Notify(history, kVmNotifyAmsState, 7);
  EXPECT_TRUE(push.IsItemEnabled(1013));
  EXPECT_TRUE(history.IsItemEnabled(1034));
  // The same notice has different effects: the push button stays enabled while the history button
  // goes off and waits for a new manager state.
  Notify(push, kVmNotifyAppStarted);
  Notify(history, kVmNotifyAppStarted);
  EXPECT_TRUE(push.IsItemEnabled(1013));
  EXPECT_FALSE(history.IsItemEnabled(1034)) << "until the next code 32";

  PushRecorder recorder;
  PushLaunchServices& s = GetPushLaunchServices();
  s.getEventRecord = [&] {
    // The record is cleared on each request, so values left by an earlier launch cannot make a
    // check pass.
    recorder.record = NAppPushEventRecord{};
    return &recorder.record;
  };
  s.checkApplication = [&] { return recorder.check; };
  s.postEvent = [&](NAppPushEventRecord*) { ++recorder.posted; };
  // With check at 0 the event is posted. The record carries the names from the timer detail, and
  // vendorLength is 4 for the four bytes of "Acme".
  Click(push, 1013);
  EXPECT_EQ(recorder.posted, 1);
  EXPECT_EQ(std::string(recorder.record.name), "Game");
  EXPECT_EQ(recorder.record.vendorLength, 4);
  // A negative answer stops the launch before posting, so the count stays at 1. -2 has a message
  // of its own, while -7 gets the general one with the number added.
  recorder.check = -2;
  Click(push, 1013);
  recorder.check = -7;
  Click(push, 1013);
  EXPECT_EQ(recorder.posted, 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"指定されたK!アプリはインストールされていません。",
                                               "指定されたK!アプリに問題があります。(-7)"}));
}

TEST_F(ViewTest, TimerDialogValidation) {
  PushRecorder recorder;
  PushLaunchServices& s = GetPushLaunchServices();
  s.getEventRecord = [&] {
    recorder.record = NAppPushEventRecord{};
    return &recorder.record;
  };
  s.isApplicationInstalled = [&](NAppPushEventRecord*) { return recorder.installed; };
  std::string longName;
  // The same name takes 44 bytes in Shift-JIS, so the outcome depends on which encoding is
  // measured.
  for (int i = 0; i < 22; ++i) longName += "\x82\xa0";  // 22 double-byte characters: 66 UTF-8 bytes
  struct Case {
    std::string name, vendor;
    int installed;
    std::string message;  // empty: accepted
  } cases[] = {
      {"", "", 0, ""},
      {"Game", "", 0, "入力必須項目が入力されていません。"},
      {longName, "Acme", 0, "指定されたアプリ名称は長すぎます。"},
      {"Game", "Acme", -1, "指定されたK!アプリはインストールされていません。"},
      {"Game", "Acme", 0, ""},
  };
  for (const Case& c : cases) {
    // "old" marks an untouched target: a refused input must leave it in place, and an accepted one
    // must replace it, even with an empty name.
    project_->m_status.m_timerDetail.m_midletName = "old";
    project_->m_status.m_timerDetail.m_midletVendor = "old";
    recorder.installed = c.installed;
    CTimerLaunchDlg dialog(nullptr);
    dialog.SetTarget(&project_->m_status.m_timerDetail);
    dialog.show();
    dialog.SetItemText(1026, SjisToQString(c.name));
    dialog.SetItemText(1027, SjisToQString(c.vendor));
    boxes_.clear();
    dialog.PressOk();
    if (c.message.empty()) {
      EXPECT_EQ(dialog.result(), IDOK) << c.name;
      EXPECT_EQ(project_->m_status.m_timerDetail.m_midletName, c.name);
    } else {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(project_->m_status.m_timerDetail.m_midletName, "old");
    }
  }
}

// Callbacks may arrive from the recognition's worker while the test reads, hence the mutex. The
// log is global because the callback is a plain function that receives just a cookie and a code.
struct CallbackLog {
  std::mutex mutex;
  std::vector<int> codes;
};
CallbackLog g_callbacks;

void RecordCallback(std::int32_t cookie, std::int32_t code) {
  std::lock_guard<std::mutex> lock(g_callbacks.mutex);
  // The tests start every recognition with cookie 77. Any other value is logged as -100000, which
  // no expected list contains, so a mixed-up cookie fails the comparison.
  g_callbacks.codes.push_back(cookie == 77 ? code : -100000);
}

// Returns a copy made under the lock, so callers can compare it while further codes come in.
std::vector<int> Callbacks() {
  std::lock_guard<std::mutex> lock(g_callbacks.mutex);
  return g_callbacks.codes;
}

// Adds what recognition needs to open its dialog: native device handlers and a window that takes
// the UI requests. The language is set to 0 for each test, and the global log starts empty.
class VoiceTest : public ViewTest {
 protected:
  class Window : public CMessageTarget {
   public:
    LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
      return message == WM_NATIVE_UI_REQUEST ? DispatchNativeUiRequest(this, static_cast<std::uint32_t>(wParam), lParam) : 0;
    }
  };
  void SetUp() override {
    ViewTest::SetUp();
    InstallNativeDeviceHandlers();
    SetNativeUiWindow(&window_);
    VoiceRecogReset();
    VoiceRecogSetLanguage(0);
    std::lock_guard<std::mutex> lock(g_callbacks.mutex);
    g_callbacks.codes.clear();
  }
  void TearDown() override {
    // Detached before the fixture ends, since window_ is a member and the global pointer would
    // outlive it.
    SetNativeUiWindow(nullptr);
    VoiceRecogSetLanguage(1);
    ViewTest::TearDown();
  }
  // Waits until the callbacks hold `count` codes.
  bool WaitCallbacks(std::size_t count) {
    // The count covers the whole test, not one recognition: the log is not cleared in between, so
    // a second run that adds two codes waits for four.
    return GuiWait([&] { return Callbacks().size() >= count; }, 30000);
  }
  Window window_;
};

TEST_F(VoiceTest, GrammarTable) {
  // Language 0 takes letters, blanks, apostrophes and hyphens but no digits; language 1 refuses
  // Latin words and takes half-width kana. Parsing stops at the first END, so "5:b" behind it is
  // ignored. A sole empty word gives -5, yet an empty word followed by another is kept. The
  // 498-letter word breaks the word limit too, but the result is -1 and not -3: the total length
  // is checked first.
  struct Case {
    int language;
    std::string text;
    int result;
    std::vector<std::string> words;
  } cases[] = {
      {0, "1:yes 2:no 3:good morning END", 0, {"yes", "no", "good morning"}},
      {1, "1:yes 2:no 3:good morning END", -4, {}},
      {1, "1:\xb2\xb4 END", 0, {"\xb2\xb4"}},
      {0, "10000:a END", -5, {}},
      {0, "1:yes", -5, {}},
      {0, "1:" + std::string(21, 'a') + " END", -3, {}},
      {0, "1:" + std::string(498, 'a') + " END", -1, {}},
      {0, "1:a END5:b END", 0, {"a"}},
      {0, "1: END", -5, {}},
      {0, "1: 2:b END", 0, {"", "b"}},
      {0, "", -5, {}},
      {0, "x1:a END", -5, {}},
      {0, "1:it's-ok END", 0, {"it's-ok"}},
      {0, "1:a1 END", -4, {}},
  };
  for (const Case& c : cases) {
    VoiceRecogSetLanguage(c.language);
    VoiceGrammar grammar;
    EXPECT_EQ(VoiceRecogParseGrammar(c.text.c_str(), &grammar), c.result) << c.text;
    std::vector<std::string> words;
    for (int i = 0; i < grammar.count; ++i) words.emplace_back(grammar.words[i]);
    if (c.result == 0) {
      EXPECT_EQ(words, c.words) << c.text;
    }
    // The caller owns the words and both arrays. This also runs for refused grammars, so the
    // parser has to leave a count and pointers that can be freed, or null, on failure.
    for (int i = 0; i < grammar.count; ++i) std::free(grammar.words[i]);
    std::free(grammar.words);
    std::free(grammar.ids);
  }
  EXPECT_EQ(VoiceRecogStart("1:a END", 0, 0, 0, RecordCallback, 77), -8);
  EXPECT_EQ(VoiceRecogStart("1:a END", 0, 0, 21, RecordCallback, 77), -8);
  EXPECT_EQ(VoiceRecogStart("1:a END", 10001, 0, 1, RecordCallback, 77), -11);
  EXPECT_EQ(VoiceRecogStart("1:a END", 0, -1, 1, RecordCallback, 77), -12);
  EXPECT_EQ(VoiceRecogGetCandidateWord(21), 0);
}

TEST_F(VoiceTest, RecognitionThroughTheDialog) {
  // The hook plays the user and runs while the dialog is shown. Its first OK is refused for too
  // many candidates, and the dialog stays open for the corrected second attempt.
  CDialog::SetShownHook([](CDialog& d) {
    EXPECT_EQ(d.Item<QComboBox>(28520)->count(), 3);
    EXPECT_FALSE(d.IsItemEnabled(28533)) << "rows beyond the word count";
    EXPECT_EQ(d.ItemText(28531).toStdString(), "no");
    EXPECT_EQ(VoiceRecogStart("1:a END", 0, 0, 1, RecordCallback, 77), 512) << "busy while the dialog is open";
    Choose(d, 28520, 2);  // three candidates with a maximum of two
    d.PressOk();
    Choose(d, 28520, 1);
    // Position 2 in the first row is "maybe", whose grammar id is 7. The second row keeps its
    // preset "no", id 6, which gives the two candidates read back below.
    Choose(d, 28530, 2);
    Type(d, 28560, "1200");
    d.PressOk();
  });
  ASSERT_EQ(VoiceRecogStart("5:yes 6:no 7:maybe END", 100, 100, 2, RecordCallback, 77), 0);
  ASSERT_TRUE(WaitCallbacks(2));
  // 256 comes first, then the number of candidates, here 2.
  EXPECT_EQ(Callbacks(), (std::vector<int>{256, 2}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"警告：認識候補数が最大値を超えています."});
  EXPECT_EQ(VoiceRecogGetCandidateWord(1), 7);
  EXPECT_EQ(VoiceRecogGetCandidateScore(1), 1200);
  EXPECT_EQ(VoiceRecogGetCandidateWord(2), 6);

  // An error outcome reports its code and keeps the last result.
  CDialog::SetShownHook([](CDialog& d) {
    Click(d, 28514);
    d.PressOk();
  });
  // The first worker may still be finishing, in which case the start is refused as busy, so it is
  // retried until it returns 0. That ends the wait, so just one recognition is started.
  GuiWait([] { return VoiceRecogStart("1:yes END", 0, 0, 1, RecordCallback, 77) == 0; }, 30000);
  ASSERT_TRUE(WaitCallbacks(4));
  EXPECT_EQ(Callbacks()[3], 512);
  EXPECT_EQ(VoiceRecogGetCandidateWord(1), 7);
}

TEST_F(VoiceTest, StopEndsTheDialogWithOneCallback) {
  std::atomic<bool> stopped{false};
  std::thread handset;
  // The handset thread stops the recognition while the dialog is open.
  CDialog::SetShownHook([&](CDialog&) {
    handset = std::thread([&] {
      VoiceRecogStop();
      stopped = true;
    });
  });
  ASSERT_EQ(VoiceRecogStart("1:yes 2:no END", 0, 0, 1, RecordCallback, 77), 0);
  bool ended = GuiWait([&] { return stopped.load(); }, 30000);
  // Joined before the assertion: a failed ASSERT leaves the test at once, and destroying a thread
  // that is still joinable terminates the program. If the hook did not run, there is nothing to
  // join.
  if (handset.joinable()) handset.join();
  ASSERT_TRUE(ended);
  GuiWait([] { return false; }, 200);  // the worker has nothing more to report
  EXPECT_EQ(Callbacks(), (std::vector<int>{256, 1024}));
}

TEST_F(VoiceTest, AbortEndsTheDialogAndOnlyAnErrorChoiceIsReported) {
  struct Case {
    int outcome;  // radio button chosen before the abort, 0 none
    std::vector<int> callbacks;
  } cases[] = {{0, {256}}, {28514, {256, 512}}};
  for (const Case& c : cases) {
    {
      // The inner block releases the lock before the recognition starts; held any longer, it would
      // block RecordCallback.
      std::lock_guard<std::mutex> lock(g_callbacks.mutex);
      g_callbacks.codes.clear();
    }
    std::atomic<bool> aborted{false};
    std::thread handset;
    // The application is suspended while the dialog is open.
    CDialog::SetShownHook([&](CDialog& d) {
      if (c.outcome) Click(d, c.outcome);
      handset = std::thread([&] {
        VoiceRecogAbort();
        aborted = true;
      });
    });
    // The worker of the case before may still be finishing.
    ASSERT_TRUE(GuiWait([] { return VoiceRecogStart("1:yes 2:no END", 0, 0, 1, RecordCallback, 77) == 0; }, 30000));
    bool ended = GuiWait([&] { return aborted.load(); }, 30000);
    if (handset.joinable()) handset.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(GuiWait([&] { return Callbacks().size() >= c.callbacks.size(); }, 30000));
    // The wait above ends as soon as enough codes are there, so this pause gives a surplus one
    // time to show up in the comparison.
    GuiWait([] { return false; }, 200);  // nothing more arrives
    EXPECT_EQ(Callbacks(), c.callbacks) << c.outcome;
  }
}

}  // namespace
