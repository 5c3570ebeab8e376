// WexEvents through the real vmrun: the toolkit starts from WexComponent's initialiser,
// the component natives drive a container, its events come back on the UI event
// thread in order and are answered with notifyDone, and a toolkit error ends the run
// with "GUIToolKit error" and exit code 127. WexGauges does the same with a gauge: keys
// change it, its value event comes back, and stepping a normal gauge is fatal. WexLists
// fills a check box, a radio button list and an implicit list, selects with keys and
// receives the selection events; a focus past the end is fatal. SecureChecks runs the
// library's package rule for callers in and outside the named packages and lists the
// permission names of connection opens.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

std::string run(int* status, std::string program = "WexEvents") {
  std::string command = std::string(QUOR_VMRUN) + " -classpath " + QUOR_WEX_CLASSES + " " + program + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  *status = pclose(pipe);
  return output;
}

TEST(WexJavaTest, ComponentNativesAndEventsOnTheJavaEventThread) {
  int status = 0;
  std::string output = run(&status);
  EXPECT_EQ(output,
            "started true graphics true\n"
            "constants 3 1 277 65542\n"
            "geometry 4,5 100x50 type 20 state 1\n"
            "select 0 state 3\n"
            "event 10006 component type 20 words 10\n"
            "select 0 state 2\n"
            "event 10007 component type 20 words 10\n"
            "event 10000 component type 20 words 10\n"
            "disposed -1\n"
            "bad size\n"
            "GUIToolKit throws exception 3\n"
            "ALERT: GUIToolKit error\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

TEST(WexJavaTest, GaugeNativesKeysAndValueEvents) {
  int status = 0;
  std::string output = run(&status, "WexGauges");
  EXPECT_EQ(output,
            "gauge type 9 no 9 preferred 74x16\n"
            "value 3 of 3\n"
            "right 1 value 2\n"
            "value changed 2 from 1 type 9\n"
            "indefinite max 10 value 0\n"
            "increment a normal gauge\n"
            "GUIToolKit throws exception 5\n"
            "ALERT: GUIToolKit error\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

TEST(WexJavaTest, LabelTitleAndTickerFromJava) {
  int status = 0;
  std::string output = run(&status, "WexTexts");
  EXPECT_EQ(output,
            "title type 6 no 6 wider true\n"
            "label type 5 wraps true\n"
            "ticker type 4 no 4\n"
            "null text empty true true\n"
            "disposed -1 -1 -1\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WexJavaTest, ButtonPressAndReleaseComeBackAsPushedEvents) {
  int status = 0;
  std::string output = run(&status, "WexButtons");
  EXPECT_EQ(output,
            "button type 1 no 1 pushed 10009\n"
            "state 3\n"
            "pushed 1,0 type 1\n"
            "pressed true\n"
            "pushed 0,1 type 1\n"
            "held down 1 pressed false\n"
            "set pressed true\n"
            "disposed -1\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WexJavaTest, ListWidgetsFromJava) {
  int status = 0;
  std::string output = run(&status, "WexLists");
  EXPECT_EQ(output,
            "types 2 3 7 wrap 012 event 65545 image 19x19\n"  // the default font is 20 high
            "check type 2 size 3 focus 0 wrap 2\n"
            "selection type 2 item 1 1 was 0\n"
            "selection type 2 item 1 0 was 1\n"
            "check focus 1 selected false state 3\n"
            "radio selected 0 false\n"
            "radio after remove -1 size 2\n"
            "implicit selected 2\n"
            "selection type 7 item 2 1 was 1\n"
            "implicit state 2\n"
            "disposed -1 -1 -1\n"
            "focus past the end\n"
            "GUIToolKit throws exception 3\n"
            "ALERT: GUIToolKit error\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

TEST(WexJavaTest, AlertKeepsTheScreenSizeScrollsAndRefusesUnknownTypes) {
  int status = 0;
  std::string output = run(&status, "WexAlerts");
  EXPECT_EQ(output,
            "alert type 20 no 20 confirmation 5 keeps its size true\n"
            "scrolled 12 taller than the screen true\n"
            "header takes room true\n"
            "header gone true\n"
            "type 4\n"
            "disposed -1\n"
            "type 6\n"
            "GUIToolKit throws exception 3\n"
            "ALERT: GUIToolKit error\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

TEST(WexJavaTest, CommandMenuChoicesComeBackAsEvents) {
  int status = 0;
  std::string output = run(&status, "WexMenus");
  EXPECT_EQ(output,
            "menu type 12 no 12 canceled 1000a\n"
            "chosen 1 1 was 0\n"
            "canceled type 12\n"
            "disposed -1\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WexJavaTest, PopUpOpensOnTheOccupyAnswerAndReportsTheChoice) {
  int status = 0;
  std::string output = run(&status, "WexPopUps");
  EXPECT_EQ(output,
            "pop-up type 11 no 11\n"
            "occupy screen type 11\n"
            "chosen 1 1 was 0\n"
            "selected 1 state 2\n"
            "disposed -1\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

// The permission question knows when it is asked inside the MIDlet's startApp: the
// runtime's wrapper of it is on the stack, deeper calls included, and not in the
// constructor or another thread.
TEST(WexJavaTest, TheQuestionSeesTheStartAppWrapperOnTheStack) {
  int status = 0;
  std::string output = run(&status, "javax.microedition.midlet.MIDlet AppStateMidlet");
  EXPECT_EQ(output, "constructor 0\nstartApp 2\ncalled from startApp 2\nthread 0\n");
  EXPECT_EQ(status, 0);
}

// The package rule of com/ombrel/util/Secure judges the caller of the guarded method
// (a prefix match, slash for dot), and the permission names of connection opens.
TEST(WexJavaTest, PackageRuleAndConnectionPermissionNames) {
  int status = 0;
  std::string output = run(&status, "SecureChecks");
  EXPECT_EQ(output,
            "com.foo from com/foo/bar: allowed\n"
            "com.foo from com/fob: SecurityException\n"
            "com.fo from com/fob: allowed\n"
            "null from the unnamed package: SecurityException\n"
            "none from com/foo/bar: SecurityException\n"
            "list from com/fob: allowed\n"
            "other list from com/fob: SecurityException\n"
            "null list from com/fob: SecurityException\n"
            "http://example.com/a 3 -> http\n"
            "https://example.com/ 1 -> https\n"
            "socket://host:80 3 -> socket\n"
            "socket://:80 3 -> serversocket\n"
            "datagram://1.2.3.4:5000 3 -> datagram\n"
            "datagram://:5000 1 -> datagramreceiver\n"
            "ssl://host:443 3 -> ssl\n"
            "comm:COM0;baudrate=9600 3 -> comm\n"
            "sms://+123 2 -> sms\n"
            "cbs://:50 1 -> cbs\n"
            "file:///a/b 1 -> file.read\n"
            "file:///a/b 2 -> file.write\n"
            "file:///a/b 3 -> file.read file.write\n"
            "btspp://localhost:1234 3 -> bluetooth.server\n"
            "btspp://0123456789AB:1 3 -> bluetooth.client\n"
            "irdaobex://discover 3 -> obex.client\n"
            "resource:x 1 ->\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A toolkit error raised in a class finalizer (an application forged a label's handle)
// ends that run with the fatal exit code, whether the collector or the shut-down met it;
// the process itself never aborts.
TEST(WexJavaTest, AToolkitErrorInAFinalizerEndsTheRunCleanly) {
  struct Case {
    const char* arguments;
    const char* output;
  } cases[] = {
      {"collect", "collecting\nGUIToolKit throws exception 7\nALERT: GUIToolKit error\n"},
      {"keep", "kept to the end\nGUIToolKit throws exception 7\nALERT: GUIToolKit error\n"},
  };
  for (const Case& c : cases) {
    int status = 0;
    std::string output = run(&status, std::string("WexForgedHandles ") + c.arguments);
    EXPECT_EQ(output, c.output) << c.arguments;
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), 127) << c.arguments;
  }
}
