// Push launches through the real emulator platform, headless: a suite whose descriptor
// registers a server socket and a suite that sets an alarm are installed from the menu;
// with the handset in standby the alarm starts the second at its time and a client's
// connection on loopback starts the first (each after the permission question of the
// untrusted domain). The registration survives a power cycle in "_pushdb" until the
// application unregisters it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "ams/appbase/tests/platform_harness.h"
#include "ams/appbase/push_launch.h"
#include "ams/push/push_registry.h"
#include "ams/push/sip_push.h"
#include "ui/natives/security_natives.h"

namespace {

using namespace platform_test;

// Rows 4 ("Yes") and 5 ("No", or the OK row) of the six-row dialogs.
constexpr int kRow4 = 224, kRow5 = 275;

bool portFree(int type, int port) {
  int s = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A TCP and the next UDP port, both free; 5000 when it can be had.
int choosePort() {
  for (int port = 5000; port < 5100; port += 2)
    if (portFree(SOCK_STREAM, port) && portFree(SOCK_DGRAM, port + 1)) return port;
  return -1;
}

int connectLoopback(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  timeval timeout{120, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return s;
}

// Connects, sends one line and reads the answer until the server closes.
std::string exchange(int port, const std::string& line) {
  int s = connectLoopback(port);
  if (s < 0) return "connect failed";
  std::string out = line + "\n";
  if (send(s, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return "send failed";
  std::string reply;
  char buffer[256];
  for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
  close(s);
  return reply;
}

std::string lengthText(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

class PushLaunchTest : public PlatformHarness {
 protected:
  void SetUp() override {
    PlatformHarness::SetUp();
    fs::create_directories(folder_ + "suites");
  }
  // The suite's archive beside a descriptor of its manifest's attributes and the extra lines.
  std::string writeSuite(const std::string& suite, const std::string& manifest, const std::string& extra) {
    std::string jar = folder_ + "suites/" + suite + ".jar";
    fs::copy(std::string(QUOR_PUSH_MIDLETS) + "/" + suite + ".jar", jar);
    std::string jad = folder_ + "suites/" + suite + ".jad";
    std::ofstream(jad) << manifest << extra << "MIDlet-Jar-URL: " << suite << ".jar\nMIDlet-Jar-Size: "
                       << fs::file_size(jar) << "\n";
    return jad;
  }
  std::string writePushSuite(const std::string& connection) {
    return writeSuite("push",
                      "MIDlet-1: PushServer, , PushServer\nMIDlet-Name: PushSuite\nMIDlet-Vendor: Quor "
                      "Tests\nMIDlet-Version: 1.0\nMicroEdition-Configuration: CLDC-1.1\n"
                      "MicroEdition-Profile: MIDP-2.0\n",
                      "MIDlet-Push-1: " + connection + ", PushServer, *\n");
  }
  std::string writeAlarmSuite(int delayMilliseconds) {
    return writeSuite("alarm",
                      "MIDlet-1: AlarmClock, , AlarmClock\nMIDlet-Name: AlarmSuite\nMIDlet-Vendor: Quor "
                      "Tests\nMIDlet-Version: 1.0\nMicroEdition-Configuration: CLDC-1.1\n"
                      "MicroEdition-Profile: MIDP-2.0\n",
                      "Alarm-Delay: " + std::to_string(delayMilliseconds) + "\n");
  }
  // Launch from the menu: the fifth row, then the n-th installed application.
  void launch(VirtualPlatformThread* thread, int n) {
    for (int i = 0; i < 4; ++i) key(thread, 40);
    key(thread, 13);
    for (int i = 0; i < n; ++i) key(thread, 40);
    key(thread, 13);
  }
  bool yesNoShown() {
    return gui_.pixel(0, 0) == kDialog && gui_.pixel(100, kRow4) == kSelected && gui_.pixel(100, kRow5) == kRow;
  }
  bool okShown() { return gui_.pixel(0, 0) == kDialog && gui_.pixel(100, kRow5) == kSelected; }
  // Waits for a dialog other than the one answered last and selects its first answer.
  bool answer(VirtualPlatformThread* thread, bool yesNo, int seconds = 60) {
    bool shown = eventually(
        [&] { return (yesNo ? yesNoShown() : okShown()) && gui_.frameHash() != answered_; }, seconds);
    if (!shown) return false;
    answered_ = gui_.frameHash();
    key(thread, 13);
    return true;
  }
  bool menuAgain(std::size_t before) {
    answered_ = 0;
    return PlatformHarness::menuAgain(before);
  }
  bool install(VirtualPlatformThread* thread, const std::string& jad, bool pushQuestion) {
    ams_.jad = jad;
    std::size_t menus = ams_.menuShown();
    key(thread, 13);  // Install
    return answer(thread, true) && (!pushQuestion || answer(thread, true)) && answer(thread, false) &&
           menuAgain(menus);
  }
  bool standby(VirtualPlatformThread* thread) {
    key(thread, 19);
    return eventually([] { return !NAppAmsAlive(); });
  }
  bool consoleHas(const std::string& text, int seconds = 60) {
    return eventually([&] { return gui_.console().find(text) != std::string::npos; }, seconds);
  }

  // The running suite's permission questions, answered as a user would: the push
  // registry's with its preselected "Allow for this session" (the OK soft key), the
  // network's with the select key on the focused first answer ("Allow for this session").
  bool allowPushRegistry(VirtualPlatformThread* thread) { return allowQuestion(thread, false); }
  bool allowNetwork(VirtualPlatformThread* thread) { return allowQuestion(thread, true); }
  bool allowQuestion(VirtualPlatformThread* thread, bool chooseFirst) {
    if (!eventually([&] { return UserConfirmQuestionsShown() > questions_; })) return false;
    questions_ = UserConfirmQuestionsShown();
    key(thread, chooseFirst ? 13 : 113);
    return true;
  }

  std::uint64_t answered_ = 0;
  std::int32_t questions_ = UserConfirmQuestionsShown();
};

TEST_F(PushLaunchTest, AConnectionAndAnAlarmLaunchTheirSuitesFromStandby) {
  int port = choosePort();
  ASSERT_GT(port, 0);
  std::string connection = "socket://:" + std::to_string(port);
  std::string pushJad = writePushSuite(connection), alarmJad = writeAlarmSuite(10000);

  VirtualPlatformThread* thread = powerOn();
  std::size_t menus = ams_.menuShown();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(menus));
  // The push suite: "Install ?", then the untrusted domain's question for auto invocation.
  ASSERT_TRUE(install(thread, pushJad, true)) << gui_.console();
  std::string pushDb = std::string(2, '\0') + lengthText(connection) + lengthText("PushServer") + lengthText("*") +
                       lengthText("Quor Tests") + lengthText("PushSuite");
  EXPECT_EQ(file(kPushDbName), pushDb);
  ASSERT_TRUE(install(thread, alarmJad, false)) << gui_.console();

  // The GUI's push views check an application by name and vendor.
  NAppPushEvent* record = NAppPushGetEventRecord();
  std::string name = "AlarmSuite", vendor = "Quor Tests";
  name.copy(record->name, name.size());
  record->nameLength = static_cast<std::uint32_t>(name.size());
  vendor.copy(record->vendor, vendor.size());
  record->vendorLength = static_cast<std::uint32_t>(vendor.size());
  EXPECT_EQ(NAppIsApplicationInstalled(record), 0);
  EXPECT_EQ(NAppPushCheckApplication(), 1);
  EXPECT_EQ(std::string(record->midlet, record->midletLength), "AlarmClock");
  record->nameLength = 5;  // "Alarm"
  EXPECT_EQ(NAppIsApplicationInstalled(record), -1);
  EXPECT_EQ(NAppPushCheckApplication(), -2);

  // Launch the alarm suite (the second row of the list): it sets its alarm and ends.
  menus = ams_.menuShown();
  int runs = NAppAmsFinishedRuns();
  launch(thread, 1);
  ASSERT_TRUE(allowPushRegistry(thread)) << gui_.console();
  ASSERT_TRUE(consoleHas("alarm set, previous 0, replaced true\nunknown class: ClassNotFoundException\n"))
      << gui_.console();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 1; }));
  ASSERT_TRUE(menuAgain(menus));
  std::string alarms = file(kAlarmDbName);
  ASSERT_EQ(alarms.size(), 2u + 8u + 11u + 11u + 11u);
  EXPECT_EQ(alarms.substr(10), lengthText("AlarmClock") + lengthText("Quor Tests") + lengthText("AlarmSuite"));

  // Standby: the alarm starts the suite after the question.
  ASSERT_TRUE(standby(thread));
  gui_.clearConsole();
  ASSERT_TRUE(answer(thread, true, 60)) << gui_.console();
  ASSERT_TRUE(consoleHas("woken by the alarm\n")) << gui_.console();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 2; }));
  EXPECT_EQ(file(kAlarmDbName), "");

  // Standby again: a client's connection starts the push suite, which answers it.
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kMenu; }));
  ASSERT_TRUE(standby(thread));
  gui_.clearConsole();
  answered_ = 0;
  auto reply = std::async(std::launch::async, [port] { return exchange(port, "hi"); });
  ASSERT_TRUE(answer(thread, true, 60)) << gui_.console();
  ASSERT_TRUE(allowPushRegistry(thread)) << gui_.console();
  ASSERT_TRUE(allowNetwork(thread)) << gui_.console();
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(60)), std::future_status::ready) << gui_.console();
  EXPECT_EQ(reply.get(), "hello hi\n");
  ASSERT_TRUE(consoleHas("client said hi\n")) << gui_.console();
  EXPECT_EQ(gui_.console(),
            "registered 1 waiting 1\n"
            "midlet PushServer filter *\n"
            "unknown null null false\n"
            "bad filter: IllegalArgumentException\n"
            "host: IllegalArgumentException\n"
            "protocol: ConnectionNotFoundException\n"
            "class: ClassNotFoundException\n"
            "twice: IOException\n"
            "null: NullPointerException\n"
            "dynamic 2 127.0.0.1\n"
            "dropped true false 1\n"
            "client said hi\n");
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 3; }));
  EXPECT_EQ(file(kPushDbName), pushDb);

  // A power cycle keeps the registration; the next connection has it removed.
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kMenu; }));
  ASSERT_TRUE(powerOff(thread));
  EXPECT_EQ(file(kPushDbName), pushDb);
  thread = powerOn();
  gui_.clearConsole();
  answered_ = 0;
  reply = std::async(std::launch::async, [port] { return exchange(port, "unregister"); });
  ASSERT_TRUE(answer(thread, true, 60)) << gui_.console();
  ASSERT_TRUE(allowPushRegistry(thread)) << gui_.console();
  ASSERT_TRUE(allowNetwork(thread)) << gui_.console();
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(60)), std::future_status::ready) << gui_.console();
  EXPECT_EQ(reply.get(), "unregistered true 0\n");
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kMenu; }));
  EXPECT_EQ(file(kPushDbName), "");
  EXPECT_EQ(connectLoopback(port), -1);  // nobody listens any more
  EXPECT_TRUE(powerOff(thread));
}

// Two alarms of one suite, the second due while the handset still asks about the first:
// the second waits for the answer (a no, so that the first does not run: an alarm for
// the suite that runs is its own) and then starts its MIDlet after its own question.
TEST_F(PushLaunchTest, AnAlarmDueWhileAnotherIsAskedAboutFiresAfterTheAnswer) {
  constexpr int kClockDelay = 8000, kBellDelay = 14000;
  std::string jad = writeSuite("alarm",
                               "MIDlet-1: AlarmClock, , AlarmClock\nMIDlet-2: AlarmBell, , AlarmBell\n"
                               "MIDlet-Name: AlarmSuite\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
                               "MicroEdition-Configuration: CLDC-1.1\nMicroEdition-Profile: MIDP-2.0\n",
                               "Alarm-Delay: " + std::to_string(kClockDelay) + "\nBell-Delay: " +
                                   std::to_string(kBellDelay) + "\n");
  VirtualPlatformThread* thread = powerOn();
  std::size_t menus = ams_.menuShown();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(menus));
  ASSERT_TRUE(install(thread, jad, false)) << gui_.console();
  menus = ams_.menuShown();
  int runs = NAppAmsFinishedRuns();
  launch(thread, 0);
  ASSERT_TRUE(consoleHas("  2. AlarmBell\n")) << gui_.console();
  key(thread, 97);  // numeric-pad 1: the suite's first MIDlet, AlarmClock
  ASSERT_TRUE(allowPushRegistry(thread)) << gui_.console();
  ASSERT_TRUE(consoleHas("alarm set, previous 0, replaced true\n")) << gui_.console();
  // The alarms were set before this moment.
  const auto bellDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBellDelay);
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 1; }));
  ASSERT_TRUE(menuAgain(menus));
  ASSERT_TRUE(standby(thread));
  gui_.clearConsole();

  // The clock's question stays unanswered until the bell has been due for a few ticks.
  ASSERT_TRUE(eventually([&] { return yesNoShown(); }, 60)) << gui_.console();
  ASSERT_LT(std::chrono::steady_clock::now(), bellDue) << "the clock was asked about too late to show the fault";
  std::this_thread::sleep_until(bellDue + std::chrono::milliseconds(1500));
  key(thread, 40);  // no, for the clock
  ASSERT_TRUE(eventually([&] { return gui_.pixel(100, kRow5) == kSelected && gui_.pixel(100, kRow4) == kRow; }, 10));
  key(thread, 13);
  answered_ = 0;  // the bell's question comes with yes selected again
  ASSERT_TRUE(answer(thread, true, 20)) << "the bell's alarm was lost: " << gui_.console();
  ASSERT_TRUE(consoleHas("the bell rang\n", 20)) << gui_.console();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 2; }));
  EXPECT_EQ(gui_.console().find("woken by the alarm"), std::string::npos) << gui_.console();
  EXPECT_EQ(file(kAlarmDbName), "");
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kMenu; }));
  EXPECT_TRUE(powerOff(thread));
}

// While a suite runs: a connection for it is its own to accept (no question, no relaunch);
// an alarm for another suite suspends it, asks, stops it and starts the other.
TEST_F(PushLaunchTest, APushWhileASuiteRunsGoesToItOrReplacesIt) {
  int port = choosePort();
  ASSERT_GT(port, 0);
  // The alarm leaves time for the push suite's two permission questions before it falls due.
  std::string pushJad = writePushSuite("socket://:" + std::to_string(port)), alarmJad = writeAlarmSuite(25000);
  VirtualPlatformThread* thread = powerOn();
  std::size_t menus = ams_.menuShown();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(menus));
  ASSERT_TRUE(install(thread, pushJad, true)) << gui_.console();
  ASSERT_TRUE(install(thread, alarmJad, false)) << gui_.console();

  // The push suite launched from the menu takes the connection itself.
  menus = ams_.menuShown();
  int runs = NAppAmsFinishedRuns();
  launch(thread, 0);
  ASSERT_TRUE(allowPushRegistry(thread)) << gui_.console();
  ASSERT_TRUE(allowNetwork(thread)) << gui_.console();
  ASSERT_TRUE(consoleHas("dropped true false 1\n")) << gui_.console();
  EXPECT_EQ(exchange(port, "hi"), "hello hi\n");
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 1; }));
  ASSERT_TRUE(menuAgain(menus));
  EXPECT_NE(gui_.console().find("registered 1 waiting 0\n"), std::string::npos) << gui_.console();

  // The alarm suite sets its alarm; the push suite then runs, waiting for a client, when
  // the alarm falls due: after the question it is stopped and the alarm suite starts.
  launch(thread, 1);
  ASSERT_TRUE(allowPushRegistry(thread)) << gui_.console();
  ASSERT_TRUE(consoleHas("alarm set, previous 0, replaced true\n")) << gui_.console();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 2; }));
  ASSERT_TRUE(eventually([&] { return gui_.pixel(0, 0) == kMenu; }));
  answered_ = 0;
  gui_.clearConsole();
  launch(thread, 0);
  ASSERT_TRUE(allowPushRegistry(thread)) << gui_.console();
  ASSERT_TRUE(allowNetwork(thread)) << gui_.console();
  ASSERT_TRUE(consoleHas("dropped true false 1\n")) << gui_.console();
  ASSERT_TRUE(answer(thread, true, 60)) << gui_.console();
  ASSERT_TRUE(consoleHas("woken by the alarm\n")) << gui_.console();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 4; }));
  EXPECT_EQ(gui_.console().find("client said"), std::string::npos);
  EXPECT_EQ(file(kPushDbName).empty(), false);  // the stopped suite keeps its registration
  EXPECT_TRUE(powerOff(thread));
}

// A SIP push request injected as the GUI does: the suite registered for SIP push at its
// installation starts after the question and reads the request through com.quor.system.
TEST_F(PushLaunchTest, ASipPushRequestStartsItsSuiteWhichReadsIt) {
  std::string jad = writeSuite("sip",
                               "MIDlet-1: SipReader, , SipReader\nMIDlet-Name: SipSuite\nMIDlet-Vendor: Quor "
                               "Tests\nMIDlet-Version: 1.0\nMicroEdition-Configuration: CLDC-1.1\n"
                               "MicroEdition-Profile: MIDP-2.0\n",
                               "MIDqlet-SIP: Y\n");
  VirtualPlatformThread* thread = powerOn();
  std::size_t menus = ams_.menuShown();
  key(thread, 13);
  ASSERT_TRUE(menuAgain(menus));
  ASSERT_TRUE(install(thread, jad, false)) << gui_.console();
  std::string connection = SipMakeConnection("SipSuite", "Quor Tests");
  EXPECT_EQ(file(kPushDbName), std::string(2, '\0') + lengthText(connection) + lengthText("SipReader") + lengthText("*") +
                                   lengthText("Quor Tests") + lengthText("SipSuite"));

  SipRequestRecord request;
  request.hasNickname = true;
  request.nickname = "Alice";
  request.timeHigh = 0;
  request.timeLow = 123456;
  request.applicationName = "SipSuite";
  request.vendor = "Quor Tests";
  request.hasVersion = true;
  request.version = "1.0";
  request.hasMessage = true;
  request.message = "Lunch?";
  request.hasInfoLink = true;
  request.infoLink = "http://example.com/";
  request.hasContentType = true;
  request.contentType = "text/plain";
  request.applicationData = "payload";
  SipStoredRequestSet(request);
  NAppPushEvent* event = NAppPushGetEventRecord();
  std::string name = "SipSuite", vendor = "Quor Tests";
  name.copy(event->name, name.size());
  event->nameLength = static_cast<std::uint32_t>(name.size());
  vendor.copy(event->vendor, vendor.size());
  event->vendorLength = static_cast<std::uint32_t>(vendor.size());
  gui_.clearConsole();
  int runs = NAppAmsFinishedRuns();
  ASSERT_EQ(NAppAmsLaunchByPush(event, connection.c_str()), 0);
  ASSERT_TRUE(answer(thread, true, 60)) << gui_.console();
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() == runs + 1; })) << gui_.console();
  EXPECT_EQ(gui_.console(),
            "from Alice at 123456\n"
            "for SipSuite of Quor Tests version 1.0\n"
            "says Lunch? see http://example.com/\n"
            "data text/plain payload\n"
            "latest null\n"
            "registration 0 -20000\n"
            "receiver: SipException -20000\n");
  SipStoredRequestFree();
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
