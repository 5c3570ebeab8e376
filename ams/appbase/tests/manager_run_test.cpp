// MIDlets run by the real application manager on the virtual-platform thread, headless,
// with keys posted as the keypad posts them: a suite of two MIDlets starts the selector,
// whose number key starts the second MIDlet and later keys reach it, also after the power
// key held it temporarily; the power key asks "Quit?" and ends a MIDlet that runs alone;
// the kill key ends one that never returns from startApp; a MIDlet whose class is missing or whose startApp throws ends its run with the reason on
// the console, and a descriptor without MIDlets is refused at its install; a MIDlet's socket
// talks to a peer of the test, and the connection it leaves open is closed at its end;
// with -debugger among the emulator's arguments the run waits for a debugger on loopback.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <cstring>

#include "ams/appbase/tests/platform_harness.h"
#include "ams/appbase/launching_indicator.h"
#include "ams/appbase/manager_display.h"
#include "ams/appbase/manager_screens.h"
#include "vmhost/kdwp/tests/kdwp_client.h"
#include "vmhost/dm_notify.h"
#include "vmhost/host_notices.h"
#include "vmhost/nappvm.h"
#include "ui/natives/security_natives.h"
#include "settings/project_data.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

using namespace platform_test;

constexpr const char* kSuiteAttributes =
    "MIDlet-Name: Life\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
    "Greeting: hello from the descriptor\nBuilt-By: the descriptor wins\n";

// A peer on loopback: answers "welcome" to each connection's first line and records
// when the connection's other end closes.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 4) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackPeer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  int greeted() const { return greeted_; }
  int closedByApplication() const { return closed_; }

 private:
  void serve() {
    for (;;) {
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      std::string line;
      char c;
      while (recv(client, &c, 1, 0) == 1 && c != '\n') line += c;
      if (line == "hello") {
        send(client, "welcome\n", 8, MSG_NOSIGNAL);
        ++greeted_;
      }
      while (recv(client, &c, 1, 0) == 1) {
      }
      ++closed_;  // the application's end of the connection has gone
      close(client);
    }
  }
  int listener_ = -1, port_ = 0;
  std::atomic<int> greeted_{0}, closed_{0};
  std::thread thread_;
};

class ManagerRunTest : public PlatformHarness {
 protected:
  // The untrusted suite's network question: the user takes the preselected answer
  // ("Allow and ask me next time") with the OK soft key.
  bool allowOnce(VirtualPlatformThread* thread) {
    if (!eventually([&] { return UserConfirmQuestionsShown() > questions_; })) return false;
    questions_ = UserConfirmQuestionsShown();
    key(thread, 113);
    return true;
  }
  std::int32_t questions_ = UserConfirmQuestionsShown();
  // A descriptor over the test suite's archive, beside it in a folder of its own.
  std::string suite(const std::string& midlets, const std::string& more = "", const char* jar = QUOR_SUITE_JAR) {
    fs::create_directories(folder_ + "elsewhere");
    fs::copy(jar, folder_ + "elsewhere/suite.jar", fs::copy_options::overwrite_existing);
    std::string path = folder_ + "elsewhere/suite.jad";
    std::ofstream(path) << midlets << kSuiteAttributes << more
                        << suite_fixture::InstallAttributes(folder_ + "elsewhere/suite.jar", "suite.jar");
    return path;
  }
  bool consoleHas(const std::string& text) {
    return eventually([&] { return gui_.console().find(text) != std::string::npos; });
  }
  // The run has ended and the manager's menu is back.
  bool runEnded(std::int32_t runsBefore) {
    return eventually([&] { return NAppAmsFinishedRuns() > runsBefore; }) && menuAgain(0);
  }
};

TEST_F(ManagerRunTest, TheSelectorStartsTheSecondMidletAndLaterKeysReachIt) {
  host_.arguments = {"-direct", suite("MIDlet-1: Life, , LifeMidlet\nMIDlet-2: Keys, /keys.png, KeyMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("  2. Keys\n")) << gui_.console() << traces();
  // Keys as the keypad gives them: {platform key, state (bit 0 down, bit 1 held)}.
  struct Key {
    std::int32_t code, flags;
    const char* waitFor;
  } keys[] = {
      {98, 1, "KeyMidlet started\n"},  // numeric-pad 2 chooses the second MIDlet
      {98, 0, "key 3 2 2\n"},          // its release already reaches the chosen MIDlet
      {101, 1, "key 0 5 5\n"},
      {101, 0, "key 3 5 5\n"},
      {40, 1, "key 0 19 -\n"},          // down arrow
      {40, 0, "key 3 19 -\n"},
  };
  for (const Key& k : keys) {
    thread->OnKey(k.code, k.flags);
    if (k.waitFor) {
      ASSERT_TRUE(consoleHas(k.waitFor)) << k.code << ": " << gui_.console();
    }
  }
  // An application the selector started is in the foreground: the power key holds it
  // temporarily (it is not paused), the select key lets it go on (the key is the
  // manager's: released after the release, it does not reach the MIDlet), and the next
  // key reaches it again; the manager's stop key ends it.
  // The power key's release comes only after the select key has let it go on: it does
  // not hold the application a second time.
  thread->OnKey(19, kPlatformKeyPressed);
  ASSERT_TRUE(eventually([] { return quor::NAppVmGetState() == quor::kNAppVmTemporarilySuspended; })) << traces();
  thread->OnKey(13, kPlatformKeyPressed);
  ASSERT_TRUE(eventually([] { return quor::NAppVmGetState() == quor::kNAppVmRunning; })) << traces();
  thread->OnKey(19, 0);
  thread->OnKey(13, 0);
  thread->OnKey(101, 1);
  ASSERT_TRUE(consoleHas("key 3 19 -\nkey 0 5 5\n")) << gui_.console();
  thread->OnKey(101, 0);
  ASSERT_TRUE(consoleHas("key 3 19 -\nkey 0 5 5\nkey 1 5 5\nkey 3 5 5\n")) << gui_.console();
  key(thread, 119);
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(),
            "Select a MIDlet:\n  1. Life\n  2. Keys\nStarting Keys\nKeyMidlet started\n"
            "key 1 2 2\nkey 3 2 2\nkey 0 5 5\nkey 1 5 5\nkey 3 5 5\nkey 0 19 -\nkey 1 19 -\nkey 3 19 -\n"
            "key 0 5 5\nkey 1 5 5\nkey 3 5 5\ndestroyApp true\n");
  EXPECT_EQ(occurrences(traces(), "NAPP_VM_EVENT_VMSUSPENDED_TEMPORARY received\n"), 1) << traces();
  EXPECT_EQ(traces().find("NAPP_VM_EVENT_SUSPENDED received\n"), std::string::npos) << traces();
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(ManagerRunTest, OneMidletRunsWithoutTheSelectorAndReadsItsProperties) {
  host_.arguments = {"-direct", suite("MIDlet-1: Life, , LifeMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("Missing=null\n")) << gui_.console() << traces();
  ASSERT_TRUE(quitWithPowerKey(thread));
  ASSERT_TRUE(runEnded(runs)) << gui_.console();
  EXPECT_EQ(gui_.console(),
            "startApp 1\nGreeting=hello from the descriptor\nBuilt-By=the descriptor wins\nMade-With=ecj\n"
            "Missing=null\npauseApp\ndestroyApp true\n");
  EXPECT_EQ(NAppAmsLastRunResult(), 1);  // a stop leaves the VM with 1
  // After the run the manager compacts the suite's record stores (it has none).
  EXPECT_NE(traces().find("OptimizeRms() starting ...\n"), std::string::npos) << traces();
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(ManagerRunTest, TheKillKeyEndsAMidletThatNeverReturnsAndTheNextRunStartsClean) {
  host_.arguments = {"-direct", suite("MIDlet-1: Busy, , BusyMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("busy\n")) << gui_.console() << traces();
  ASSERT_TRUE(eventually([] { return quor::NAppVmGetState() == quor::kNAppVmRunning; }));
  thread->OnKey(120, kPlatformKeyPressed);  // the manager's kill key
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(NAppAmsLastRunResult(), -11);
  EXPECT_NE(traces().find("NAppVmKill(): = 0\n"), std::string::npos) << traces();
  thread->OnKey(120, 0);
  // Launch again from the menu (fifth row, the one application): it starts afresh.
  gui_.clearConsole();
  runs = NAppAmsFinishedRuns();
  menuCommand(thread, 4);
  key(thread, 13);
  ASSERT_TRUE(consoleHas("busy\n")) << gui_.console() << traces();
  thread->OnKey(120, kPlatformKeyPressed);
  ASSERT_TRUE(runEnded(runs));
  EXPECT_EQ(gui_.console(), "busy\n");
  EXPECT_EQ(NAppAmsLastRunResult(), -11);
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(ManagerRunTest, FailingMidletsEndTheirRunAndADescriptorWithoutMidletsIsRefused) {
  // A MIDlet that cannot be made ends its run; the manager says why in an OK dialog.
  host_.arguments = {"-direct", suite("MIDlet-1: Gone, , NoSuchMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("--- Creating NoSuchMidlet threw java.lang.ClassNotFoundException: NoSuchMidlet: the "
                         "application was ended.\n"))
      << gui_.console() << traces();
  EXPECT_EQ(gui_.console().rfind("Creating NoSuchMidlet: java.lang.ClassNotFoundException: NoSuchMidlet\n", 0), 0u)
      << gui_.console();
  key(thread, 13);
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(NAppAmsLastRunResult(), 1);
  EXPECT_TRUE(powerOff(thread));

  // A MIDlet whose startApp throws is destroyed, the manager says why, and the run ends.
  gui_.clearConsole();
  runs = NAppAmsFinishedRuns();
  host_.arguments = {"-direct", suite("MIDlet-1: Thrower, , ThrowingMidlet\n")};
  thread = powerOnDirect();
  const std::string notice = "--- ThrowingMidlet.startApp threw java.lang.IllegalStateException: boom: the application "
                             "was ended.\n";
  ASSERT_TRUE(consoleHas(notice)) << gui_.console() << traces();
  std::string console = gui_.console();
  EXPECT_EQ(console.rfind("startApp\nThrowingMidlet.startApp: java.lang.IllegalStateException: boom\n"
                          "\tat ThrowingMidlet.startApp(",
                          0),
            0u)
      << console;
  EXPECT_EQ(console.substr(console.size() - notice.size() - 16), "destroyApp true\n" + notice) << console;
  EXPECT_TRUE(okDialogShown()) << console;
  key(thread, 13);
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(NAppAmsLastRunResult(), 1);
  EXPECT_TRUE(powerOff(thread));

  // A plain Main-Class program is no MIDlet suite: the installer refuses it as it would over
  // the air, and the manager's menu follows; the console says that it was not installed,
  // since a command-line install shows no result screen.
  gui_.clearConsole();
  clearTraces();
  std::size_t menus = ams_.menuShown();
  std::string tool = suite("Main-Class: Tool\n");
  host_.arguments = {"-direct", tool};
  thread = powerOnDirect();
  ASSERT_TRUE(eventually([&] { return traces().find("--- Failed to install application.") != std::string::npos; }))
      << traces();
  EXPECT_NE(traces().find("###[AMS Install Error](04): JAD file is illegal.\n"), std::string::npos) << traces();
  EXPECT_TRUE(menuAgain(menus));
  EXPECT_EQ(gui_.console(), "-direct: " + tool + " was not installed: 906 Invalid descriptor.\n");
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(ManagerRunTest, ASocketReachesAPeerAndWhatTheMidletLeavesOpenIsClosedAtItsEnd) {
  LoopbackPeer peer;
  ASSERT_NE(peer.port(), 0);
  host_.arguments = {"-direct", suite("MIDlet-1: Socket, , SocketMidlet\n", "MIDlet-Permissions: "
                                      "javax.microedition.io.Connector.socket\nPeer-Port: " +
                                      std::to_string(peer.port()) + "\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(allowOnce(thread)) << gui_.console() << traces();
  ASSERT_TRUE(consoleHas("reply welcome\n")) << gui_.console() << traces();
  EXPECT_EQ(peer.closedByApplication(), 0);
  thread->OnKey(120, kPlatformKeyPressed);  // killed: the Java side never runs again
  ASSERT_TRUE(runEnded(runs)) << gui_.console();
  EXPECT_TRUE(eventually([&] { return peer.closedByApplication() == 1; }));
  thread->OnKey(120, 0);

  // Launched again from the menu: the notifications still reach the new run; the power
  // key pauses it, and a paused application holds no connection.
  gui_.clearConsole();
  runs = NAppAmsFinishedRuns();
  menuCommand(thread, 4);
  key(thread, 13);
  ASSERT_TRUE(allowOnce(thread)) << gui_.console() << traces();
  ASSERT_TRUE(consoleHas("reply welcome\n")) << gui_.console() << traces();
  EXPECT_EQ(peer.greeted(), 2);
  key(thread, 19);
  ASSERT_TRUE(consoleHas("pauseApp\n"));
  EXPECT_TRUE(eventually([&] { return peer.closedByApplication() == 2; }));
  ASSERT_TRUE(eventually([&] { return yesNoShown(); }));
  key(thread, 13);
  ASSERT_TRUE(runEnded(runs)) << gui_.console();
  EXPECT_EQ(gui_.console(), "reply welcome\npauseApp\ndestroyApp true\n");
  EXPECT_TRUE(powerOff(thread));
}

int freeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

TEST_F(ManagerRunTest, WithDebuggerTheRunWaitsForADebuggerThatResumesIt) {
  int port = freeLoopbackPort();
  ASSERT_NE(port, 0);
  host_.arguments = {"-direct", suite("MIDlet-1: Life, , LifeMidlet\n"), "-debugger", "-port",
                     std::to_string(port), "-suspend"};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  kdwptest::Client debugger;
  ASSERT_TRUE(debugger.connect(port, std::chrono::seconds(60)));
  kdwptest::Packet hello = debugger.request(128, 1, kdwptest::Data().str("debugger").u8(1).u8(4));
  ASSERT_EQ(hello.error, 0);
  EXPECT_EQ(hello.data.rstr(), "KVM Reference Debugger Interface");
  kdwptest::Packet start = debugger.awaitCommand(64, 100);
  EXPECT_EQ(start.data.r8(), 2);  // -suspend: everything waits for the debugger
  // Nothing of the MIDlet has run yet; the console says what the run waits for.
  EXPECT_EQ(gui_.console(), "waiting for a debugger on 127.0.0.1:" + std::to_string(port) + "\n");
  ASSERT_EQ(debugger.request(1, 9).error, 0);  // resume
  // With a debugger attached the MIDlet's output goes to the debugger; a command's reply
  // comes after the console packets the agent sent before it.
  ASSERT_TRUE(eventually([&] {
    debugger.request(1, 1);  // Version
    return debugger.console().find("Missing=null\n") != std::string::npos;
  })) << debugger.console() << traces();
  EXPECT_EQ(debugger.console().rfind("startApp 1\nGreeting=hello from the descriptor\n", 0), 0u)
      << debugger.console();
  ASSERT_TRUE(quitWithPowerKey(thread));
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_TRUE(debugger.awaitClose());
  EXPECT_TRUE(powerOff(thread));
}

// What the launching indicator draws, by the dialog rules: the dialog background, no
// title, and either nothing more or "Launching..." in the line colour on the first
// message line (its top at font height + 24, from x = 10).
enum class IndicatorFrame { kNone, kMessage, kEmpty };
IndicatorFrame classify(const CapturingGui& gui, int fontHeight) {
  int top = fontHeight + 24, ink = 0;
  for (int y = 0; y < CapturingGui::kHeight; ++y)
    for (int x = 0; x < CapturingGui::kWidth; ++x) {
      std::uint16_t p = gui.pixel(x, y);
      if (p == kDialog) continue;
      bool inLine = y >= top && y < top + fontHeight && x >= 10;
      if (!inLine || p != kDialogLine) return IndicatorFrame::kNone;
      ++ink;
    }
  return ink == 0 ? IndicatorFrame::kEmpty : ink > 20 ? IndicatorFrame::kMessage : IndicatorFrame::kNone;
}

TEST_F(ManagerRunTest, TheLaunchingIndicatorShowsUntilTheMidletStartsAndNoLonger) {
  host_.arguments = {"-direct", suite("MIDlet-1: Life, , LifeMidlet\n")};
  std::mutex mutex;
  int messages = 0, framesBeforeStart = -1;
  gui_.observeRepaints([&](const CapturingGui& gui) {
    if (classify(gui, NAppDisplayFontHeight()) != IndicatorFrame::kMessage) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (gui_.console().find("startApp") == std::string::npos) ++messages;
  });
  std::int32_t runs = NAppAmsFinishedRuns();
  int framesAtPowerOn = NAppLaunchingIndicatorFrames();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("Missing=null\n")) << gui_.console() << traces();
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_GE(messages, 1);  // "Launching..." was up before the MIDlet's first line
    framesBeforeStart = NAppLaunchingIndicatorFrames();
  }
  EXPECT_GT(framesBeforeStart, framesAtPowerOn);
  // The MIDlet runs on: the indicator stopped when the VM started it and draws no more
  // while the power key's question comes and is answered.
  ASSERT_TRUE(quitWithPowerKey(thread));
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(NAppLaunchingIndicatorFrames(), framesBeforeStart);
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(ManagerRunTest, ALaunchFromTheMenuTakesTheApplicationsPrecheckVerdict) {
  host_.arguments = {"-direct", suite("MIDlet-1: Life, , LifeMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("Missing=null\n")) << gui_.console() << traces();
  ASSERT_TRUE(quitWithPowerKey(thread));
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  const std::string checkFile = folder_ + "sapp/Life Quor Tests_chk";
  ASSERT_EQ(hostFile(checkFile).size(), 4u);  // the install's own verdict
  struct Case {
    std::int32_t verdict;  // written into the check file; 99: no file
    const char* console;   // what the launch shows first
    bool runs;
  } cases[] = {
      {0, "startApp 1\n", true},                          // checked at install: the VM trusts it
      {99, "startApp 1\n", true},                         // no verdict: the VM checks for itself
      {-1, "Invalid application!!", false},               // refused at install
      {7, "Precheck result is illegal.", false},          // a damaged check file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    fs::remove(checkFile);
    if (c.verdict != 99) {
      std::ofstream out(checkFile, std::ios::binary);
      out.write(reinterpret_cast<const char*>(&c.verdict), 4);
    }
    gui_.clearConsole();
    runs = NAppAmsFinishedRuns();
    menuCommand(thread, 4);  // Launch
    key(thread, 13);         // the one application
    ASSERT_TRUE(consoleHas(c.console)) << gui_.console() << traces();
    if (c.runs) {
      ASSERT_TRUE(consoleHas("Missing=null\n")) << gui_.console();
      ASSERT_TRUE(quitWithPowerKey(thread));
    }
    ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
    if (!c.runs) {
      EXPECT_EQ(gui_.console().find("startApp"), std::string::npos) << gui_.console();
    }
  }
  EXPECT_TRUE(powerOff(thread));
}

TEST_F(ManagerRunTest, AnApplicationOfTheHandsetsOwnApiRunsAsThatKind) {
  // The kind is the installed record's (its MIDqlet-API), set for the run and reset after it.
  struct Case {
    const char* more;
    const char* console;
  } cases[] = {
      {"MIDqlet-API: QUOR-1.0\n", "encoding=SJIS\n"},
      {"", "encoding=ISO-8859-1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.more);
    gui_.clearConsole();
    host_.arguments = {"-direct", suite("MIDlet-1: Encoding, , EncodingMidlet\n", c.more)};
    std::int32_t runs = NAppAmsFinishedRuns();
    VirtualPlatformThread* thread = powerOnDirect();
    ASSERT_TRUE(consoleHas(c.console)) << gui_.console() << traces();
    ASSERT_TRUE(quitWithPowerKey(thread));
    ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
    EXPECT_EQ(quor::NAppGetApplicationKind(), 0);
    EXPECT_TRUE(powerOff(thread));
  }
}

// The optional APIs' properties reach System.getProperty with the values the platform
// registers at its start: the media and Bluetooth defaults, the SMS centre of the
// messaging service (before any connection starts it), and the 3D and location versions
// of the VM's own table.
TEST_F(ManagerRunTest, AMidletReadsThePropertiesOfEveryOptionalApi) {
  host_.arguments = {"-direct", suite("MIDlet-1: Properties, , ApiPropertiesMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("properties read\n")) << gui_.console() << traces();
  std::ifstream expected(QUOR_API_PROPERTIES);
  EXPECT_EQ(gui_.console(), std::string(std::istreambuf_iterator<char>(expected), {}));
  ASSERT_TRUE(quitWithPowerKey(thread));
  ASSERT_TRUE(runEnded(runs)) << gui_.console();
  EXPECT_TRUE(powerOff(thread));
}

// The open project's option packs decide which classes the handset has: with the 3D pack
// off, a MIDlet that probes for M3G's Transform does not find it, and its use of the class
// gives NoClassDefFoundError (no message) while the console names the class and why; with
// the pack on, it finds and uses it.
TEST_F(ManagerRunTest, AMidletOfAProjectWithoutThe3dPackHasNoM3gClasses) {
  struct Case {
    int packOn;
    const char* console;
  } cases[] = {
      {0,
       "m3g Transform: java.lang.ClassNotFoundException\n"
       "ALERT: Cannot use class javax/microedition/m3g/Transform: the project's handset does not have it\n"
       "new Transform: java.lang.NoClassDefFoundError null\npack probed\n"},
      {1, "m3g Transform: found\nnew Transform: made\npack probed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packOn);
    CProjectData project;
    project.m_handset.m_optionPack.m_flags[OptionPack::kMobile3d] = c.packOn;
    SetCurrentProject(&project);
    gui_.clearConsole();
    host_.arguments = {"-direct", suite("MIDlet-1: Pack, , HiddenPackMidlet\n")};
    std::int32_t runs = NAppAmsFinishedRuns();
    VirtualPlatformThread* thread = powerOnDirect();
    EXPECT_TRUE(consoleHas("pack probed\n")) << gui_.console() << traces();
    EXPECT_EQ(gui_.console(), c.console);
    EXPECT_TRUE(quitWithPowerKey(thread));
    EXPECT_TRUE(runEnded(runs)) << gui_.console();
    EXPECT_TRUE(powerOff(thread));
    SetCurrentProject(nullptr);
  }
}

// A MIDlet that refers to a class of an internal package ends at its class's load: the
// console keeps the VM's alert and names the class, and the handset says which class
// could not be used and why in an OK dialog, after which the menu is back.
TEST_F(ManagerRunTest, AMidletThatRefersToAnInternalPackageIsToldWhichClassAndWhy) {
  host_.arguments = {"-direct", suite("MIDlet-1: Internal, , InternalPackageMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  const std::string notice =
      "InternalPackageMidlet uses javax.bluetooth.LocalDevice. javax.bluetooth is internal to the handset: "
      "applications may not use it.";
  ASSERT_TRUE(consoleHas("--- " + notice + "\n")) << gui_.console() << traces();
  EXPECT_NE(gui_.console().find("ALERT: InternalPackageMidlet refers to javax/bluetooth/LocalDevice of the internal "
                                "package javax/bluetooth\nALERT: Cannot use class in Ombrel internal package\n"),
            std::string::npos)
      << gui_.console();
  EXPECT_EQ(gui_.console().find("startApp"), std::string::npos) << gui_.console();
  // An OK dialog (no Yes row) with one band of text pixels a wrapped line of the notice.
  ASSERT_TRUE(okDialogShown()) << gui_.console();
  int bands = 0;
  bool inBand = false;
  for (int y = 30; y < kYesRow; ++y) {
    bool text = false;
    for (int x = 0; x < CapturingGui::kWidth && !text; ++x) text = gui_.pixel(x, y) == kDialogLine;
    if (text && !inBand) ++bands;
    inBand = text;
  }
  EXPECT_EQ(bands, static_cast<int>(NAppWrapText(notice).size()));
  key(thread, 13);
  ASSERT_TRUE(runEnded(runs)) << gui_.console();
  EXPECT_EQ(occurrences(gui_.console(), "--- " + notice), 1);
  EXPECT_TRUE(powerOff(thread));
}

// System.exit and Runtime.exit from a MIDlet raise SecurityException: the MIDlet goes on
// and its run ends through its life cycle, not at the call.
TEST_F(ManagerRunTest, AMidletThatCallsSystemExitGoesOn) {
  host_.arguments = {"-direct", suite("MIDlet-1: Exit, , ExitMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(), "System.exit refused\nRuntime.exit refused\ngoes on\n");
  EXPECT_TRUE(powerOff(thread));
}

// A class of the application's archive in a package of the handset's library ends the
// run when it loads: the console names the class and its package before the VM's alert,
// and the handset says which class could not be used and why in an OK dialog.
TEST_F(ManagerRunTest, AMidletWithAClassInALibraryPackageIsToldWhichClassAndWhy) {
  host_.arguments = {"-direct",
                     suite("MIDlet-1: Platform, , PlatformClassMidlet\n", "Use: SplitPackage\nMIDqlet-API: NXCL\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  const std::string notice =
      "The application uses com.nuvix.ui.Planted. com.nuvix.ui belongs to the handset's "
      "library: an application may not add classes to it.";
  ASSERT_TRUE(consoleHas("--- " + notice + "\n")) << gui_.console() << traces();
  EXPECT_NE(gui_.console().find("ALERT: the application's class com/nuvix/ui/Planted lies in the system package "
                                "com/nuvix/ui/\nALERT: Cannot load system package from Jar\n"),
            std::string::npos)
      << gui_.console();
  EXPECT_EQ(gui_.console().find("planted ran"), std::string::npos) << gui_.console();
  ASSERT_TRUE(okDialogShown()) << gui_.console();
  key(thread, 13);  // the notice's OK
  ASSERT_TRUE(runEnded(runs)) << gui_.console();
  EXPECT_TRUE(powerOff(thread));
}

// Classes that only implement the platform are internal as well, whatever the MIDlet's
// kind: a class that uses one ends the run when it is loaded, before it can grant itself
// permissions, open a connection past Connector's check, reach the Bluetooth stack or the
// handset's media internals, or leave the VM past its life cycle. The maker's API
// families stay open.
TEST_F(ManagerRunTest, AMidletThatUsesAPlatformOnlyClassEndsWhenThatClassLoads) {
  struct Case {
    const char* use;
    const char* usedClass;
    const char* package;
  } cases[] = {
      {"PermissionStates", "com/ombrel/security/DefaultPermission", "com/ombrel/security/DefaultPermission"},
      {"PermissionQuestion", "com/ombrel/security/UserConfirmDialog", "com/ombrel/security/UserConfirmDialog"},
      {"PermissionQuestionShown", "com/ombrel/security/midp20/UserConfirmDialogImpl",
       "com/ombrel/security/midp20/UserConfirmDialogImpl"},
      {"ConnectionFactory", "com/ombrel/io/GenericConnection", "com/ombrel/io/GenericConnection"},
      {"ConnectionClass", "com/ombrel/io/j2me/datagram/Protocol", "com/ombrel/io/j2me/"},
      {"BluetoothStack", "com/tallowby/vesperin/impl/LocalDeviceImpl", "com/tallowby/"},
      {"HandsetMediaInternals", "com/ombrel/nxcl/media/MediaInfoManager", "com/ombrel/nxcl/media"},
      {"VmExit", "com/ombrel/micro/lcdui/ScreenOption", "com/ombrel/micro/lcdui/ScreenOption"},
      {"ProcessEvents", "com/ombrel/micro/event/ProcessEventHandler", "com/ombrel/micro/event/ProcessEvent"},
      {"MessagingOpen", "com/ombrel/wireless/messaging/MessageConnectionImpl", "com/ombrel/wireless/messaging/"},
      {"TestKitSocket", "com/ombrel/tck/socket2http/Protocol", "com/ombrel/tck/"},
      {"ScreenOccupier", "com/ombrel/micro/lcdui/UiStatuses", "com/ombrel/micro/lcdui/UiStatuses"},
      // Named by a class constant alone, by an array's element class, as a superclass
      // whose constructor the class file skips for Object's.
      {"FactoryTest", "com/ombrel/io/ConnectionImplFactory", "com/ombrel/io/ConnectionImplFactory"},
      {"InternalArray", "com/ombrel/security/DefaultPermission", "com/ombrel/security/DefaultPermission"},
      {"InternalArrayClass", "com/ombrel/security/DefaultPermission", "com/ombrel/security/DefaultPermission"},
      {"SocketSubclass", "com/ombrel/io/j2me/socket/Protocol", "com/ombrel/io/j2me/"},
      {"HttpSubclass", "com/ombrel/io/j2me/http/Protocol", "com/ombrel/io/j2me/"},
      {"DatagramSubclass", "com/ombrel/io/j2me/datagram/Protocol", "com/ombrel/io/j2me/"},
  };
  for (const char* kind : {"", "MIDqlet-API: NXCL\n"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.use) + " " + kind);
      gui_.clearConsole();
      host_.arguments = {"-direct", suite("MIDlet-1: Platform, , PlatformClassMidlet\n",
                                          std::string("Use: ") + c.use + "\n" + kind, QUOR_PATCHED_SUITE_JAR)};
      std::int32_t runs = NAppAmsFinishedRuns();
      VirtualPlatformThread* thread = powerOnDirect();
      ASSERT_TRUE(consoleHas(std::string("ALERT: PlatformClassUses$") + c.use + " refers to " + c.usedClass +
                             " of the internal package " + c.package + "\n"))
          << gui_.console() << traces();
      ASSERT_TRUE(consoleHas("ALERT: Cannot use class in Ombrel internal package\n")) << gui_.console();
      EXPECT_EQ(gui_.console().find("used\n"), std::string::npos) << gui_.console();
      // The alert comes before the notice's dialog, which must be up to take its OK.
      ASSERT_TRUE(okDialogShown()) << gui_.console();
      key(thread, 13);  // the notice's OK
      ASSERT_TRUE(runEnded(runs)) << gui_.console();
      EXPECT_TRUE(powerOff(thread));
    }
  }
  gui_.clearConsole();
  host_.arguments = {"-direct", suite("MIDlet-1: Platform, , PlatformClassMidlet\n", "Use: OpenFamilies\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(), "startApp\nprofiles 1 permissions true\nused\n");
  EXPECT_TRUE(powerOff(thread));
  // By name, an array of a platform-only class is as absent as the class.
  gui_.clearConsole();
  host_.arguments = {"-direct", suite("MIDlet-1: Platform, , PlatformClassMidlet\n", "Use: ArrayByName\n")};
  runs = NAppAmsFinishedRuns();
  thread = powerOnDirect();
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_EQ(gui_.console(), "startApp\narray class hidden\nused\n");
  EXPECT_TRUE(powerOff(thread));
}

// While the application is suspended the manager draws on the whole screen: the power
// key's question fills the turned layout after the rotation key, and the resumed
// application gets its own mode back.
TEST_F(ManagerRunTest, TheQuitQuestionOfASuspendedRunTakesTheWholeTurnedScreen) {
  host_.arguments = {"-direct", suite("MIDlet-1: Life, , LifeMidlet\n")};
  std::int32_t runs = NAppAmsFinishedRuns();
  VirtualPlatformThread* thread = powerOnDirect();
  ASSERT_TRUE(consoleHas("Missing=null\n")) << gui_.console() << traces();
  key(thread, 19);
  ASSERT_TRUE(eventually([&] { return yesNoShown(); }));
  thread->OnKey(67, kPlatformKeyPressed);
  // Drawn again in the turned layout (320 by 240): the "Yes" row of six over 240 lines
  // lies at 158 to 190, the "No" row at 196 to 228.
  ASSERT_TRUE(eventually([&] { return gui_.pixel(100, 170) == kSelected && gui_.pixel(100, 210) == kRow; }));
  thread->OnKey(67, 0);
  // No: the application stays suspended under the pause mark; the select key resumes it
  // in the application mode (its area the application height again).
  thread->OnKey(40, kPlatformKeyPressed);
  thread->OnKey(40, 0);
  ASSERT_TRUE(eventually([&] { return gui_.pixel(100, 210) == kSelected; }));
  key(thread, 13);
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kWhite && quor::NAppVmGetState() == quor::kNAppVmSuspended; }));
  key(thread, 13);
  ASSERT_TRUE(eventually([] { return quor::NAppVmGetState() == quor::kNAppVmRunning; }));
  EXPECT_EQ(NAppDisplayGetMode(), 0);
  thread->OnKey(120, kPlatformKeyPressed);  // the kill key ends it
  thread->OnKey(120, 0);
  ASSERT_TRUE(runEnded(runs)) << gui_.console() << traces();
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
