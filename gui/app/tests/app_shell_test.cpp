// The GUI shell's own layer: synchronous sends across threads, responders, key codes,
// the broadcaster, the VM-interface object, LCD buffers and the console view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "console_view.h"
#include "emulator_app.h"
#include "vm/platform/log/emu_log.h"
#include "gui_thread.h"
#include "key_mapping.h"
#include "lcd_screen_buffer.h"
#include "native_ui_request.h"
#include "project_data.h"
#include "recent_file_list.h"
#include "ui_responders.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vm/platform/host_files.h"
#include "vm/platform/low_arena.h"
#include "win_vm_interface.h"

namespace {

// Drives the GUI shell from the test's main thread, which doubles as the GUI thread, while worker
// threads send messages and requests to it. A send from a worker completes when the GUI thread
// serves it, in GuiWait or in a modal dialog's loop, so the tests keep one of those running or
// leave it out on purpose. Message targets and responders stand in for windows and dialogs and
// record what arrives. The VM tests add a platform main that runs on the platform thread and
// records through a static fixture pointer under a mutex. The console tests need a VM interface in
// place before text is shown.
class FunctionTarget : public CMessageTarget {
 public:
  // Must be set before the first message arrives, since calling an empty std::function throws.
  std::function<LRESULT(std::uint32_t, WPARAM, LPARAM)> handler;
  LRESULT HandleMessage(std::uint32_t m, WPARAM w, LPARAM l) override { return handler(m, w, l); }
};

// Records each delivery and the thread it ran on.
class RecordingTarget : public CMessageTarget {
 public:
  // The text is copied out of the parameter during delivery, so it stays readable after the
  // sender's buffer is gone.
  struct Message {
    std::uint32_t message;
    WPARAM code;
    std::string text;
    bool onGuiThread;
  };
  // Has no lock of its own: it relies on deliveries arriving on the GUI thread, which is also
  // where the tests read it.
  std::vector<Message> messages;
  // While true, a non-zero parameter is read as a C string unless the code is 8, 32 or 33. A test
  // that sends plain numbers under other codes must clear it, or the number is dereferenced.
  bool textParameter = true;
  LRESULT HandleMessage(std::uint32_t m, WPARAM w, LPARAM l) override {
    // A zero parameter is never dereferenced and is recorded as "0"; a pointer to an empty string
    // is recorded as "".
    std::string text = (textParameter && l && w != 8 && w != 32 && w != 33) ? reinterpret_cast<const char*>(l) : std::to_string(l);
    messages.push_back({m, w, text, IsGuiThread()});
    return 0;
  }
};

class ShellTest : public ::testing::Test {
 protected:
  // Runs once for each suite derived from this fixture, so the application is created by the first
  // and reused by the rest. QApplication keeps referring to argc and argv, which is why they are
  // static.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "app_shell_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitGuiThread();
  }
  // The responders are lambdas that refer to a test's locals or to its fixture, so they must not
  // stay installed into the next test.
  void TearDown() override {
    SetMessageBoxResponder({});
    SetFileDialogResponder({});
  }
};

TEST_F(ShellTest, WorkerSendReturnsTheHandlersResultFromTheGuiThread) {
  FunctionTarget target;
  std::atomic<bool> ranOnGui{false};
  target.handler = [&](std::uint32_t m, WPARAM w, LPARAM l) -> LRESULT {
    ranOnGui = IsGuiThread();
    return static_cast<LRESULT>(m + w + l);
  };
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The result is stored before done is set, so once the wait on done ends the result can be
    // read.
    result = SendMessageSync(&target, WM_VM_NOTIFY, 5, 7);
    done = true;
  });
  // The GUI thread waits for the worker, which itself waits for the GUI: GuiWait serves it.
  ASSERT_TRUE(GuiWait([&] { return done.load(); }, 5000));
  worker.join();
  // The handler adds message, code and parameter: 0x1410 + 5 + 7 = 0x141C, which shows that the
  // three arrive unchanged.
  EXPECT_EQ(result, static_cast<LRESULT>(0x1410 + 12));
  EXPECT_TRUE(ranOnGui);
}

// Nothing serves sends here, so the handler has to be called directly: a send queued for the GUI
// thread would wait for the very thread that is blocked in it.
TEST_F(ShellTest, SendFromTheGuiThreadRunsAtOnce) {
  FunctionTarget target;
  target.handler = [](std::uint32_t, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w * 2); };
  EXPECT_EQ(SendMessageSync(&target, WM_USER, 21, 0), 42);
}

TEST_F(ShellTest, WorkerRequestIsAnsweredInsideAModalDialog) {
  std::vector<std::string> shown;
  SetMessageBoxResponder([&](const MessageBoxCall& call) {
    shown.push_back(call.text);
    return IDOK;
  });
  FunctionTarget frame;
  // Completes the chain of a real request: the worker's send reaches this handler on the GUI
  // thread, the dispatcher opens the alert, and the responder above answers in place of the
  // message box.
  frame.handler = [&](std::uint32_t m, WPARAM w, LPARAM l) -> LRESULT { return DispatchNativeUiRequest(&frame, w, l); };
  SetNativeUiWindow(&frame);
  QDialog dialog;
  std::atomic<LRESULT> result{-1};
  std::thread worker;
  // A zero timer fires once exec() is running its loop, so the request is made while the modal
  // dialog is what serves the GUI thread.
  QTimer::singleShot(0, &dialog, [&] {
    worker = std::thread([&] {
      result = SendNativeUiRequest(kNativeUiAlert, reinterpret_cast<LPARAM>("hello from the handset"));
      // A widget may be closed only on the GUI thread, so the worker posts the accept. It does so
      // after its request has returned, hence an accepted dialog means that the request was
      // answered.
      PostToGuiThread([&] { dialog.accept(); });
    });
  });
  QTimer::singleShot(5000, &dialog, [&] { dialog.reject(); });  // never hang the suite
  int closedBy = dialog.exec();
  worker.join();
  SetNativeUiWindow(nullptr);
  EXPECT_EQ(closedBy, QDialog::Accepted);
  // The alert request answers 0 although the responder returned IDOK; the starting value of -1
  // shows that an answer was really stored.
  EXPECT_EQ(result, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "hello from the handset");
}

// The window closes while a handset thread waits for its dialog: the thread is answered
// -1 at once (the event loop that would have served it is ending), and a request made
// after the close is refused with -4 without waiting.
TEST_F(ShellTest, RequestWaitingWhileTheWindowClosesIsAnsweredMinusOne) {
  FunctionTarget frame;
  std::atomic<int> shown{0};
  // Returns 7, a value the test expects nowhere, so a request that was served by mistake shows up
  // in the result as well as in the counter.
  frame.handler = [&](std::uint32_t, WPARAM, LPARAM) -> LRESULT {
    ++shown;
    return 7;
  };
  SetNativeUiWindow(&frame);
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  std::atomic<bool> started{false};
  // The GUI thread does not serve sends here, as when the loop is about to end.
  std::thread worker([&] {
    started = true;
    result = SendNativeUiRequest(NativeUiCode("DPHN"), 0);
    done = true;
  });
  // On a loaded machine the worker may take long to be scheduled at all: the close must
  // come after its request, not before it (that one would be refused with -4).
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The flag is raised just before the request is made, so this pause gives the worker time to get
  // from the one to the other.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done);
  CloseNativeUiRequests();
  // Polls for up to 5 seconds (500 × 10 ms) with plain sleeps. GuiWait would serve the waiting
  // send and hide whether the close released it.
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(done) << "the waiting request was not released by the close";
  worker.join();
  EXPECT_EQ(result, -1);
  // Joined without serving any sends, so this request can end only by being refused at once.
  std::thread late([&] { result = SendNativeUiRequest(NativeUiCode("DPHN"), 0); });
  late.join();
  EXPECT_EQ(result, -4);
  // Serves whatever is still queued, so a cancelled send left in the queue would run the handler
  // now and raise the counter.
  ServeIncomingSends();
  EXPECT_EQ(shown, 0) << "a cancelled request never reaches its handler";
  SetNativeUiWindow(nullptr);
}

// Two threads ask at once while the first dialog is open: the second is shown over the
// first from the dialog's own loop, and each thread gets its own answer.
TEST_F(ShellTest, TwoRequestsAtOnceAreBothAnswered) {
  FunctionTarget frame;
  std::atomic<int> open{0}, deepest{0};
  frame.handler = [&](std::uint32_t, WPARAM code, LPARAM value) -> LRESULT {
    // Both handler calls run nested on the GUI thread: the first raises the count to 1, the
    // second, entered from the first dialog's loop, to 2. Handled one after the other they would
    // reach only 1.
    deepest = std::max(deepest.load(), ++open);
    QDialog dialog;  // modal: its loop serves the other request
    QTimer::singleShot(300, &dialog, [&] { dialog.accept(); });
    // The nested call has to return first: the outer dialog is accepted after 300 ms, but its
    // exec() returns only when the inner one, opened about 50 ms later, has finished too.
    dialog.exec();
    --open;
    return static_cast<LRESULT>(value * 10);
  };
  SetNativeUiWindow(&frame);
  std::atomic<LRESULT> first{0}, second{0};
  std::atomic<int> finished{0};
  std::thread a([&] {
    first = SendNativeUiRequest(NativeUiCode("DPHN"), 1);
    ++finished;
  });
  std::thread b([&] {
    // Puts the second request well inside the 300 ms for which the first dialog is open.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    second = SendNativeUiRequest(NativeUiCode("DBRW"), 2);
    ++finished;
  });
  ASSERT_TRUE(GuiWait([&] { return finished.load() == 2; }, 5000)) << "a request was left waiting";
  a.join();
  b.join();
  SetNativeUiWindow(nullptr);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 20);
  EXPECT_EQ(deepest, 2) << "the second dialog opened while the first was shown";
}

TEST_F(ShellTest, NativeRequestWithoutWindowAnswersMinusFour) {
  SetNativeUiWindow(nullptr);
  EXPECT_EQ(SendNativeUiRequest(kNativeUiAlert, 0), -4);
  EXPECT_EQ(kNativeUiAlert, 0x414C5254u);
  // The dispatcher answers 0 for this code, even without a frame, whereas the missing window above
  // is answered by the sender with -4.
  EXPECT_EQ(DispatchNativeUiRequest(nullptr, NativeUiCode("ZZZZ"), 0), 0);
}

// A chosen file answers 1 and a cancelled dialog 2. The size counts the terminator, so a buffer of
// 8 takes the first 7 characters of the path, "/very/l", and a zero; a cancel leaves the old text
// as it was.
TEST_F(ShellTest, FileRequestCutsTheChosenPathToTheBuffer) {
  SetFileDialogResponder([](const FileDialogCall& call, std::string* chosen) {
    *chosen = "/very/long/path/app.jad";
    return true;
  });
  char buffer[8] = "x.jad";
  NativeFileDialogRecord record;
  record.file = buffer;
  record.fileSize = sizeof(buffer);
  EXPECT_EQ(DispatchNativeUiRequest(nullptr, kNativeUiGetFile, reinterpret_cast<LPARAM>(&record)), 1);
  EXPECT_STREQ(buffer, "/very/l");
  SetFileDialogResponder([](const FileDialogCall&, std::string*) { return false; });
  std::strcpy(buffer, "keep");
  EXPECT_EQ(DispatchNativeUiRequest(nullptr, kNativeUiGetFile, reinterpret_cast<LPARAM>(&record)), 2);
  EXPECT_STREQ(buffer, "keep");
}

// The keypad flag separates keys that Qt reports under one code: 5 on the keypad is 96 + 5 = 101,
// on the top row it is the character code 53. Function keys count from 112, so F6 is 117 and F24
// is 135.
TEST_F(ShellTest, QtKeysBecomeVirtualKeys) {
  struct Case {
    int qtKey;
    bool keypad;
    int virtualKey;
  } cases[] = {
      {Qt::Key_5, true, 101},      {Qt::Key_5, false, 53},  {Qt::Key_PageUp, false, 33}, {Qt::Key_C, false, 67},
      {Qt::Key_F6, false, 117},    {Qt::Key_F24, false, 135}, {Qt::Key_Pause, false, 19}, {Qt::Key_Return, false, 13},
      {Qt::Key_Asterisk, true, 106}, {Qt::Key_Minus, true, 109}, {Qt::Key_Slash, true, 111}, {Qt::Key_Delete, false, 46},
  };
  for (const Case& c : cases) EXPECT_EQ(QtKeyToVirtualKey(c.qtKey, c.keypad), c.virtualKey) << c.qtKey;
  // The last constructor argument marks an auto-repeat, which is what sets the previous-down flag;
  // a first press must leave it clear.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QString("2"), true);
  EXPECT_TRUE(MapQtKey(repeat).flagWord & kKeyFlagPreviousDown);
  QKeyEvent first(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QString("2"), false);
  EXPECT_FALSE(MapQtKey(first).flagWord & kKeyFlagPreviousDown);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier);
  EXPECT_TRUE(MapQtKey(release).flagWord & kKeyFlagReleased);
}

// An answer of -1 means that the PC key has no handset key. Several PC keys may share one: 48 on
// the top row and 96 on the keypad both give 96, and 46 and 112 both give 112.
TEST_F(ShellTest, PcKeysMapToHandsetKeys) {
  struct Case {
    int pc, handset;
  } cases[] = {
      {8, 8},     {13, 13},  {19, 19},   {33, 41},   {34, 43},   {35, 44},   {36, 42},   {37, 37},
      {40, 40},   {46, 112}, {112, 112}, {48, 96},   {57, 105},  {96, 96},   {105, 105}, {106, 106},
      {109, 95},  {111, 95}, {113, 113}, {116, 116}, {120, 120}, {135, 135}, {'A', 'A'}, {'N', 'N'},
      {'Z', 'Z'}, {'C', -1}, {'E', -1},  {'F', 'F'}, {'M', 'M'}, {'O', 'O'}, {'P', -1},  {'Q', -1},
      {'S', -1},  {'W', -1}, {107, -1},  {110, -1},  {117, -1},  {118, -1},  {119, -1},  {9, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MapPcKeyToHandsetKey(c.pc), c.handset) << c.pc;
}

// Attaching the same receiver twice must still give one delivery. The broadcaster is declared
// first and so destroyed last, which keeps it alive for receivers that leave it in their
// destructor.
TEST_F(ShellTest, BroadcastReachesEachReceiverOnceAndDestroyedReceiversLeave) {
  CNotifyBroadcaster broadcaster;
  RecordingTarget window;
  window.textParameter = false;
  auto receiver = std::make_unique<CNotifyReceiver>();
  receiver->SetWindow(&window);
  broadcaster.Attach(receiver.get());
  broadcaster.Attach(receiver.get());
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The worker's broadcast needs the GUI thread to deliver, which the GuiWait below provides;
    // done is set after the broadcast has returned.
    broadcaster.Broadcast(WM_VM_NOTIFY, 32, 7);
    done = true;
  });
  ASSERT_TRUE(GuiWait([&] { return done.load(); }, 5000));
  worker.join();
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_TRUE(window.messages[0].onGuiThread);
  EXPECT_EQ(window.messages[0].code, 32u);
  receiver.reset();
  broadcaster.Broadcast(WM_VM_NOTIFY, 33, 0);  // must not reach the destroyed receiver
  EXPECT_EQ(window.messages.size(), 1u);
}

// The VM interface with a platform that only records what reaches it.
class VmInterfaceTest : public ShellTest {
 protected:
  // The order matters: the static callbacks need current_, and the program folder and the
  // message-box responder must be in place before Start, which reads the option file and reports a
  // bad one in a box.
  void SetUp() override {
    current_ = this;
    ASSERT_TRUE(programFolder_.isValid());
    PsaiDefaultHeadlessGui().setProgramFolder(programFolder_.path().toStdString());
    SetMessageBoxResponder([this](const MessageBoxCall& call) {
      boxes_.push_back(call);
      return IDOK;
    });
    vm_ = CWinVMInterface::Create();
    SetVMInterface(vm_);
    vm_->Start();
    receiver_.SetWindow(&window_);
    vm_->AttachWindow(&receiver_);
    SetVirtualPlatformMain(&RecordingMain);
    EmuLogSetThreshold(EMU_LOG_DEBUG);
    // The sink is a plain function pointer, so the lambda captures nothing and gets the fixture
    // through its first parameter.
    EmuLogSetSink([](void* self, const char* text, std::size_t length) {
      static_cast<VmInterfaceTest*>(self)->log_.append(text, length);
    }, this);
  }
  // The platform main: the handlers record, the power key's release ends it.
  static std::int32_t RecordingMain(std::int32_t argc, char** argv) {
    {
      std::lock_guard<std::mutex> lock(current_->mutex_);
      current_->arguments_.assign(argv, argv + argc);
    }
    PsaiKeySetHandler(&RecordKey);
    PsaiPointerSetHandler(&RecordPointer);
    std::unique_lock<std::mutex> lock(current_->mutex_);
    // The condition is checked before waiting, so a stop set before this point is not lost. It is
    // cleared afterwards so that a later power-on in the same test waits again.
    current_->stopChanged_.wait(lock, [] { return current_->stop_; });
    current_->stop_ = false;
    return 0;
  }
  // Bit 0 of the flags is set for a press, so the power key (19) stops the main on its release and
  // not on its press.
  static std::int32_t RecordKey(std::int32_t code, std::int32_t flags) {
    std::lock_guard<std::mutex> lock(current_->mutex_);
    current_->keys_.emplace_back(code, flags);
    if (code == 19 && !(flags & 1)) {
      current_->stop_ = true;
      current_->stopChanged_.notify_all();
    }
    return 0;
  }
  static std::int32_t RecordPointer(std::int32_t message, std::int32_t param) {
    std::lock_guard<std::mutex> lock(current_->mutex_);
    current_->messages_.emplace_back(message, param);
    return 0;
  }
  // Power goes off first, while the fixture, the log sink and the VM interface that the platform
  // thread uses still exist. The global pointer is cleared before the object it refers to is
  // destroyed.
  void TearDown() override {
    PowerOffAndWait();
    EmuLogSetSink(nullptr, nullptr);
    SetVirtualPlatformMain(nullptr);
    SetCurrentProject(nullptr);
    SetVMInterface(nullptr);
    CWinVMInterface::Destroy(vm_);
    PsaiDefaultHeadlessGui().setProgramFolder(GetProgramFolderPath());
    ShellTest::TearDown();
  }
  // A fresh VM interface that reads the option file with this text at its start.
  void RestartWithOptionFile(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Start reads it. The platform must be off by now, since the old interface is destroyed below.
    std::ofstream(programFolder_.path().toStdString() + "/vmsetting.txt") << text;
    SetVMInterface(nullptr);
    CWinVMInterface::Destroy(vm_);
    vm_ = CWinVMInterface::Create();
    SetVMInterface(vm_);
    vm_->AttachWindow(&receiver_);
    vm_->Start();
  }
  std::vector<std::string> Arguments() {
    std::lock_guard<std::mutex> lock(mutex_);
    return arguments_;
  }
  // Returns once a key has reached the platform's handler, so keys and pointer events that a test
  // sends next are not lost to a thread still starting.
  void PowerOnWithProject() {
    SetCurrentProject(&project_);
    vm_->PowerOn();
    ASSERT_TRUE(GuiWait([&] { return KeysReady(); }, 5000));
  }
  // Sends a trial key at each poll and then clears the record, so the trial keys do not show up in
  // what a test reads later. The lock is taken after KeyEvent because RecordKey takes the same
  // mutex, which is not recursive.
  bool KeysReady() {
    // The platform thread installs its handlers right after it starts.
    vm_->KeyEvent(250, 1);
    std::lock_guard<std::mutex> lock(mutex_);
    bool ready = !keys_.empty();
    keys_.clear();
    return ready;
  }
  // The power key ends the platform, whose thread then powers off and broadcasts.
  void PowerOffAndWait() {
    if (!vm_->IsPowerOn()) return;
    vm_->KeyEvent(19, 1);
    vm_->KeyEvent(19, 0);
    // The platform thread's broadcast is a send to this thread, so it must be served while
    // waiting; a plain sleep would hold up the power-off.
    ASSERT_TRUE(GuiWait([&] {
      for (const auto& m : window_.messages)
        if (m.code == kVmNotifyPowerOff) return true;
      return false;
    }, 5000));
    // The power-off broadcast comes from the platform thread just before it ends.
    ASSERT_TRUE(GuiWait([] { return CWinVMInterface::LivePlatformThreads() == 0; }, 5000));
  }
  std::vector<std::pair<int, int>> Keys() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_;
  }

  CWinVMInterface* vm_ = nullptr;
  CProjectData project_{"demo"};
  // Declared before the receiver that points to it, and so destroyed after it.
  RecordingTarget window_;
  CNotifyReceiver receiver_;
  // Guards what the platform side and the tests share: keys_, messages_, arguments_ and stop_.
  std::mutex mutex_;
  std::vector<std::pair<int, int>> keys_;
  std::vector<std::pair<int, int>> messages_;
  std::string log_;
  std::condition_variable stopChanged_;
  bool stop_ = false;
  std::vector<std::string> arguments_;
  QTemporaryDir programFolder_;
  std::vector<MessageBoxCall> boxes_;
  // The platform main and its handlers are plain functions without a context parameter, so they
  // find the running fixture here.
  static VmInterfaceTest* current_;
};

VmInterfaceTest* VmInterfaceTest::current_ = nullptr;

TEST_F(VmInterfaceTest, PowerOnWithoutProjectDoesNothing) {
  // An earlier power-on in the same process sets this variable, so it is removed first; otherwise
  // the last check would say nothing about this test.
  unsetenv("SIM_HOST");
  vm_->PowerOn();
  EXPECT_FALSE(vm_->IsPowerOn());
  EXPECT_TRUE(window_.messages.empty());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(getenv("SIM_HOST"), nullptr);
}

TEST_F(VmInterfaceTest, PowerOnBroadcastsOnceAndASecondPowerOnIsRefused) {
  PowerOnWithProject();
  EXPECT_STREQ(getenv("SIM_HOST"), "localhost");
  EXPECT_STREQ(getenv("SIM_FRIENDLY_NAME"), "BTdata");
  EXPECT_NE(log_.find("POWER ON"), std::string::npos);
  // The second power-on leaves a line in the log but no message, so the window still has just the
  // first broadcast.
  vm_->PowerOn();
  EXPECT_NE(log_.find("ALREADY ON"), std::string::npos);
  ASSERT_EQ(window_.messages.size(), 1u);
  EXPECT_EQ(window_.messages[0].code, kVmNotifyPowerOn);
  EXPECT_FALSE(vm_->Exit());
  EXPECT_NE(log_.find("Fail exit"), std::string::npos);
}

// Key 42 arrives as two presses, 37 and 38, and 'M' reaches the window instead of the platform.
// For PC keys the second argument becomes the upper half of the flags: 0x404C gives 0x404C0000,
// with the low bits 1 for a press and 2 for a repeat, together 3.
TEST_F(VmInterfaceTest, KeyEventsFollowTheHandsetRules) {
  PowerOnWithProject();
  vm_->KeyEvent(42, 1);
  vm_->KeyEvent('M', 1);
  vm_->KeyEvent('M', 0);
  EXPECT_FALSE(vm_->OnPcKeyDown('C', 0));
  EXPECT_TRUE(vm_->OnPcKeyDown(101, 0x004C));
  EXPECT_TRUE(vm_->OnPcKeyDown(101, 0x404C));  // auto-repeat
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0], std::make_pair(37, 1));
  EXPECT_EQ(keys[1], std::make_pair(38, 1));
  EXPECT_EQ(keys[2], std::make_pair(101, static_cast<int>(0x004C0000 | 1)));
  EXPECT_EQ(keys[3], std::make_pair(101, static_cast<int>(0x404C0000 | 3)));
  ASSERT_EQ(window_.messages.size(), 2u);  // power on, then the 'M' shortcut on its release
  EXPECT_EQ(window_.messages[1].code, kVmNotifyShortcut);
  EXPECT_EQ(window_.messages[1].text, std::to_string('M'));
}

// Ctrl is no handset key, but the device-control key mask asks whether it is held.
TEST_F(VmInterfaceTest, CtrlIsHeldBetweenItsPressAndItsRelease) {
  PowerOnWithProject();
  EXPECT_FALSE(CWinVMInterface::IsPcCtrlKeyHeld());
  // The answer is false, as for a PC key without a handset key, yet the press is still noted; the
  // two results are independent.
  EXPECT_FALSE(vm_->OnPcKeyDown(17, 0x001D));
  EXPECT_TRUE(CWinVMInterface::IsPcCtrlKeyHeld());
  EXPECT_TRUE(vm_->OnPcKeyDown(38, 0x0148));
  EXPECT_TRUE(CWinVMInterface::IsPcCtrlKeyHeld()) << "another key leaves it held";
  EXPECT_FALSE(vm_->OnPcKeyUp(17, 0xC01D));
  EXPECT_FALSE(CWinVMInterface::IsPcCtrlKeyHeld());
}

TEST_F(VmInterfaceTest, KeysPassThePlatformThreadsFilter) {
  PowerOnWithProject();
  vm_->KeyEvent(60, 0);  // a release of a key that is not down is dropped
  vm_->KeyEvent(60, 1);
  vm_->KeyEvent(60, 0);
  vm_->KeyEvent(60, 0);
  vm_->KeyEvent(41, 1);  // a diagonal: both arrows pressed, then both released once
  vm_->KeyEvent(41, 0);
  vm_->KeyEvent(41, 0);
  // Seven events leave six records: the two surplus releases of 60 and the second release of 41
  // are dropped, while the first press and release of 41 count twice, as 39 and then 38.
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{60, 1}, {60, 0}, {39, 1}, {38, 1}, {39, 0}, {38, 0}}));
}

TEST_F(VmInterfaceTest, WithoutOptionFileThePlatformGetsTheEmulatorCommandLine) {
  // The quotes keep a path with a space together and are removed before the platform sees it.
  vm_->SetEmulatorArguments({"demo.cjp", "-direct", "\"/a b/c.jad\""});
  PowerOnWithProject();
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"demo.cjp", "-direct", "/a b/c.jad"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(VmInterfaceTest, OptionFileGivesTheArgumentsAndABadOneIsReportedInABox) {
  // The entry with enable 1 passes on its option and its parameter, the one with enable 0 adds
  // nothing. With a valid file the arguments set on the interface below are not used.
  RestartWithOptionFile("option: -direct\nparam: /apps/x.jad\nenable: 1\noption: -shutdown\nparam:\nenable: 0\n");
  EXPECT_TRUE(boxes_.empty());
  vm_->SetEmulatorArguments({"-ignored"});
  PowerOnWithProject();
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"-direct", "/apps/x.jad"}));
  PowerOffAndWait();

  RestartWithOptionFile("option: -direct\nparam: a.jad\n");  // no enable line
  ASSERT_EQ(boxes_.size(), 1u);
  // Compared letter for letter, so the spelling must match the caption that the program uses.
  EXPECT_EQ(boxes_[0].caption, "VirtualPlatfromPropertyManager");
  EXPECT_EQ(boxes_[0].text, programFolder_.path().toStdString() + "/vmsetting.txt is invalid.");
  EXPECT_EQ(boxes_[0].type, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(VmInterfaceTest, TimeComesFromThePlatformThreadOnlyWhileOn) {
  // Arbitrary starting values that show whether GetTime wrote anything.
  std::uint32_t high = 77, low = 88;
  vm_->GetTime(&high, &low);
  EXPECT_EQ(high, 77u);  // off: untouched
  EXPECT_EQ(low, 88u);
  PowerOnWithProject();
  vm_->GetTime(&high, &low);
  EXPECT_EQ(high, 0u);
  std::uint32_t again = 0, againLow = 0;
  vm_->GetTime(&again, &againLow);
  // The unsigned difference also holds when the counter wraps: from 0xFFFFFFF0 to 0x10 it is 0x20.
  // A step back by 1 would give 0xFFFFFFFF and fail.
  EXPECT_LT(againLow - low, 0x80000000u);  // the clock does not run backwards
}

TEST_F(VmInterfaceTest, AThreadObjectDeletedWhileItsRunEndsIsDeletedOnce) {
  PowerOnWithProject();
  // The deletion waits in the object's destructor for the thread, which then ends
  // normally and reports its power off: that report must leave the object alone.
  std::thread deleter([this] { vm_->DeleteVmObject(0); });
  // Waits until a trial key no longer arrives, which shows that the interface has let go of the
  // object and that the deletion is under way.
  ASSERT_TRUE(GuiWait([this] {
    vm_->KeyEvent(251, 1);  // reaches the platform only while the object is held
    std::lock_guard<std::mutex> lock(mutex_);
    bool held = !keys_.empty();
    keys_.clear();
    return !held;
  }, 5000));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set by hand, since the power key can no longer reach RecordKey.
    stop_ = true;
    stopChanged_.notify_all();
  }
  deleter.join();
  EXPECT_EQ(CWinVMInterface::LivePlatformThreads(), 0);
  // This wait is meant to run out: for 200 ms it serves whatever arrives late, so a second
  // deletion or a late report has a chance to show.
  EXPECT_FALSE(GuiWait([] { return CWinVMInterface::LivePlatformThreads() != 0; }, 200));
  for (const auto& m : window_.messages) EXPECT_NE(m.code, kVmNotifyPowerOff);
  vm_->PowerOff();  // the flag stays on after a bare deletion; switch it off for the teardown
}

TEST_F(VmInterfaceTest, PointerReleaseSendsReleasedThenClicked) {
  PowerOnWithProject();
  vm_->OnPointerPressed(1, 10, 20);
  vm_->OnPointerReleased(1, 10, 20);
  // Taken after the pointer calls, because RecordPointer locks the same mutex.
  std::lock_guard<std::mutex> lock(mutex_);
  // The x position is in the upper 16 bits and y in the lower: 10 and 20 give 0x000A0014.
  int packed = (10 << 16) | 20;
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[0], std::make_pair(256, packed));
  EXPECT_EQ(messages_[1], std::make_pair(257, packed));
  EXPECT_EQ(messages_[2], std::make_pair(258, packed));
}

// States 0, 1 and 3 carry the suite's name under codes of their own; 2 and 4 share code 4 with an
// empty text. The name provider is static, so it is removed again before the next test.
TEST_F(VmInterfaceTest, VmStatesBroadcastTheirCodes) {
  CWinVMInterface::SetSuiteNameProvider([] { return std::string("Game"); });
  struct Case {
    int state;
    WPARAM code;
    const char* text;
  } cases[] = {{0, 6, "Game"}, {1, 5, "Game"}, {3, 7, "Game"}, {2, 4, ""}, {4, 4, ""}};
  for (const Case& c : cases) {
    window_.messages.clear();
    vm_->SetVmState(c.state);
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0].code, c.code) << c.state;
    EXPECT_EQ(window_.messages[0].text, c.text) << c.state;
    EXPECT_EQ(vm_->GetVmState(), c.state);
  }
  CWinVMInterface::SetSuiteNameProvider({});
  EXPECT_TRUE(vm_->Exit());
}

// The handset draws into the frame while the window paints: the window shows the frame
// as it was at the last hand-over (a repaint), never one half drawn.
TEST_F(ShellTest, LcdBufferShowsTheFrameLastHandedOver) {
  QWidget owner;
  CLcdScreenBuffer buffer(&owner, 0);
  CWinVMInterface* vm = CWinVMInterface::Create();
  ASSERT_TRUE(buffer.Fill(240, 290, vm));
  auto* pixels = reinterpret_cast<std::uint16_t*>(static_cast<std::uintptr_t>(buffer.GetFrame()->pixels));
  // The inner block ends the painter before the image is read, since a painter must be finished
  // before its target is used.
  auto shownAt = [&](int x, int y) {
    QImage shown(240, 290, QImage::Format_RGB32);
    {
      QPainter painter(&shown);
      buffer.Paint(painter, QRect(0, 0, 240, 290));
    }
    return shown.pixelColor(x, y);
  };
  const QColor black(0, 0, 0), red(255, 0, 0);
  // Rows are 1200 pixels apart although 240 are shown, so pixel x of row 100 is at 120000 + x.
  // 0x7C00 is full red in RGB555.
  for (int x = 0; x < 240; ++x) pixels[100 * 1200 + x] = 0x7C00;
  EXPECT_EQ(shownAt(10, 100), black) << "drawn, not yet handed over";
  buffer.Repaint();
  EXPECT_EQ(shownAt(10, 100), red);
  EXPECT_EQ(shownAt(239, 100), red);
  // A change made after the hand-over must not show, which proves that the window paints from a
  // copy and not from the handset's frame.
  pixels[100 * 1200 + 10] = 0;
  EXPECT_EQ(shownAt(10, 100), red);
  buffer.Free();
  CWinVMInterface::Destroy(vm);
}

TEST_F(ShellTest, LcdBufferLivesInTheLowArenaAndDimsByHalving) {
  QWidget owner;
  CLcdScreenBuffer buffer(&owner, 0);
  CWinVMInterface* vm = CWinVMInterface::Create();
  QImage before(50, 50, QImage::Format_RGB32);
  {
    QPainter painter(&before);
    buffer.Paint(painter, QRect(0, 0, 50, 50));
  }
  EXPECT_EQ(before.pixelColor(25, 25), QColor(128, 128, 128));  // gray before power-on
  ASSERT_TRUE(buffer.Fill(240, 290, vm));
  const LcdFrameDescriptor* frame = buffer.GetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->bitsPerPixel, 16);
  EXPECT_EQ(frame->width, 1200);
  EXPECT_EQ(frame->rowLength, 1200);
  EXPECT_EQ(frame->redMask, 0x7C00u);
  // The descriptor holds the pixel address in 32 bits, so the buffer must lie where such an
  // address can reach it.
  EXPECT_TRUE(quor::lowArenaContains(reinterpret_cast<void*>(static_cast<std::uintptr_t>(frame->pixels))));
  EXPECT_EQ(frame->owner, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(vm)));
  // Channel value 16 of 31 shows as 16 × 255 / 31 rounded down (0x83), as getDisplayColor
  // answers, not as the bit replication 0x84; 31 is full.
  auto* pixels = reinterpret_cast<std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
  pixels[0] = 16 << 10 | 16 << 5 | 16;
  // Full red with green 1 of 31: 1 × 255 / 31 rounds down to 8, hence 0xFFFF0800 below.
  pixels[1] = 31 << 10 | 1 << 5;
  buffer.Repaint();  // hands the drawn frame over to the window
  QImage shown(240, 290, QImage::Format_RGB32);
  {
    QPainter painter(&shown);
    buffer.Paint(painter, QRect(0, 0, 240, 290));
  }
  EXPECT_EQ(shown.pixel(0, 0), 0xFF838383u);
  EXPECT_EQ(shown.pixel(1, 0), 0xFFFF0800u);
  // Each word holds two RGB555 pixels. Halving every channel turns 31 into 15, so 0x7FFF becomes
  // 0x3DEF, and 1 into 0, so 0x0421 becomes 0; no bit may slip into the neighbouring channel.
  std::uint32_t words[2] = {0x7FFF7FFFu, 0x04210421u}, dimmed[2];
  CLcdScreenBuffer::DimPixels(words, dimmed, 2);
  EXPECT_EQ(dimmed[0], 0x3DEF3DEFu);
  EXPECT_EQ(dimmed[1], 0u);
  buffer.Free();
  EXPECT_EQ(buffer.GetFrame(), nullptr);
  CWinVMInterface::Destroy(vm);
}

TEST_F(ShellTest, RecentFilesKeepFourNewestFirstInTheConfigFolder) {
  QTemporaryDir config;
  // Points the settings at a temporary folder before the first Add, so the user's own list is left
  // alone.
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  CRecentFileList list;
  // After /e the list is e, d, c, b, with /a pushed out. Adding /c again moves it to the front
  // instead of listing it twice: c, e, d, b.
  for (const char* path : {"/a.cjp", "/b.cjp", "/c.cjp", "/d.cjp", "/e.cjp", "/c.cjp"}) list.Add(path);
  // A second object reads the list from disk, which shows that Add saves without a separate call.
  CRecentFileList reread;
  reread.Load();
  EXPECT_EQ(reread.Entries(), (std::vector<std::string>{"/c.cjp", "/e.cjp", "/d.cjp", "/b.cjp"}));
  EXPECT_EQ(CRecentFileList::MenuText(0, "/c.cjp"), "&1 /c.cjp");
  EXPECT_NE(CRecentFileList::SettingsFilePath().find(config.path().toStdString() + "/QUOR SDK Emuration Application/"),
            std::string::npos);
}

class ConsoleTest : public ShellTest {
 protected:
  void SetUp() override {
    vm_ = CWinVMInterface::Create();
    SetVMInterface(vm_);
  }
  void TearDown() override {
    SetVMInterface(nullptr);
    CWinVMInterface::Destroy(vm_);
  }
  CWinVMInterface* vm_ = nullptr;
  // A widget needs the QApplication to exist. The suite's setup creates it before the fixture, and
  // with it this member, is constructed.
  CConsoleView view_;
};

TEST_F(ConsoleTest, DoubleByteCharacterSplitAcrossAppendsShowsWhole) {
  view_.AppendText("a", 1);
  view_.AppendText("\x82", 1);  // lead byte of あ
  EXPECT_EQ(view_.toPlainText(), "a");
  // Completes the byte held back by the previous append; the pair is decoded as one character.
  view_.AppendText("\xA0", 1);
  EXPECT_EQ(view_.toPlainText(), QString::fromUtf8("aあ"));
  view_.AppendText("b\x82", 2);  // a lead byte that ends a text waits for its partner
  view_.AppendText("\xA2", 1);
  EXPECT_EQ(view_.toPlainText(), QString::fromUtf8("aあbい"));
}

// A text that starts with a lead byte is held back as a whole, even though its characters are
// complete, and appears in front of the next text.
TEST_F(ConsoleTest, TextBeginningWithDoubleByteWaitsForTheNext) {
  view_.AppendText("\x93\xfa\x96\x7b\n");  // 日本
  EXPECT_EQ(view_.toPlainText(), "");
  view_.AppendText("x");
  EXPECT_EQ(view_.toPlainText(), QString::fromUtf8("日本\nx"));
  view_.Clear();
  EXPECT_EQ(view_.toPlainText(), "");
}

TEST_F(ConsoleTest, AppendsFromThreadsStayWholeAndInOrder) {
  std::atomic<bool> done{false};
  std::thread a([&] {
    for (int i = 0; i < 200; ++i) view_.AppendText("AAAA\n");
  });
  std::thread b([&] {
    for (int i = 0; i < 200; ++i) view_.AppendText("BBBB\n");
    done = true;
  });
  // The threads are joined before the GUI thread serves anything, so AppendText must not wait for
  // it; otherwise this would deadlock. The text appears during the GuiWait below.
  a.join();
  b.join();
  ASSERT_TRUE(GuiWait([&] { return view_.toPlainText().count('\n') == 400; }, 5000));
  // Lines of the two threads may mix in any order, but none may be broken up by the other's text.
  for (const QString& line : view_.toPlainText().split('\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(line == "AAAA" || line == "BBBB") << line.toStdString();
}

// A MIDlet printing without end leaves the window its newest lines only, in order.
TEST_F(ConsoleTest, TheWindowKeepsTheNewestLinesUpToItsLimit) {
  // Three times the limit, so most lines have to be dropped.
  const int lines = 3 * CConsoleView::kLineLimit;
  std::thread writer([&] {
    for (int i = 0; i < lines; ++i) view_.AppendText("line " + std::to_string(i) + "\n");
  });
  writer.join();
  const QString last = QString("line %1").arg(lines - 1);
  ASSERT_TRUE(GuiWait([&] { return view_.toPlainText().contains(last); }, 10000));
  QTextDocument* shown = view_.document();
  // The newline after the last line leaves an empty block that counts too, so a full window holds
  // one text line fewer than it has blocks.
  EXPECT_LE(shown->blockCount(), CConsoleView::kLineLimit);
  EXPECT_GE(shown->blockCount(), CConsoleView::kLineLimit - 1);
  // The first line kept follows the lines dropped before it, and the rest follow in order.
  const int first = shown->firstBlock().text().mid(5).toInt();
  EXPECT_GT(first, lines - CConsoleView::kLineLimit - 2) << shown->firstBlock().text().toStdString();
  int expected = first;
  // Stops at the empty last block. The count must then equal the number of lines written, so
  // nothing is missing between the first line kept and the last.
  for (QTextBlock block = shown->firstBlock(); block.isValid() && !block.text().isEmpty(); block = block.next())
    ASSERT_EQ(block.text(), QString("line %1").arg(expected++));
  EXPECT_EQ(expected, lines);
}

// The teardown still destroys the interface through vm_, so clearing the global pointer here does
// not leak it.
TEST_F(ConsoleTest, NothingIsShownWithoutTheVmInterface) {
  SetVMInterface(nullptr);
  view_.AppendText("lost");
  EXPECT_EQ(view_.toPlainText(), "");
}

}  // namespace
