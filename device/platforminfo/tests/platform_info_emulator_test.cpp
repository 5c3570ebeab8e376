// What the platform tells Java code, in the real emulator window (offscreen): a MIDlet
// prints the screen and input abilities, the platform's texts, its descriptor's
// attributes through the permission reader (a value longer than several read buffers
// among them), its trust, the optional features its attributes enable, the NXCL text
// checks and the function-transition notice. These classes lie in the library's internal
// packages, which an application's classes may not use, so the MIDlet runs as the test
// application of a test-kit run.
#include <QString>
#include <QStringList>

#include <fstream>
#include <map>
#include <string>

#include "net/http/tests/network_window_test.h"
#include "vmhost/tests/test_kit_server.h"

namespace {

class PlatformInfoWindow : public NetworkWindowTest {
 protected:
  std::string WriteRun(quor::TestKitServer& server, const std::string& longValue) {
    return quor::WriteTestKitRun(server, Folder(), QUOR_TCK_AGENT_JAR, QUOR_PLATFORM_INFO_JAR,
                                 "MIDlet-Name: PlatformInfo\r\nMIDlet-Vendor: Quor Tests\r\nMIDlet-Version: 1.0\r\n"
                                 "MIDlet-1: PlatformInfo, , PlatformInfoMidlet\r\n"
                                 "MIDlet-Permissions: javax.microedition.io.Connector.http\r\n"
                                 "MIDqlet-OPGL: Yes\r\nMIDqlet-Rotate: Y\r\nX-Long: " + longValue + "\r\n");
  }
};

TEST_F(PlatformInfoWindow, TheMidletReadsThePlatformAndItsOwnAttributes) {
  // 3,000 bytes ending in a recognisable tail: read through buffers of 1, 2 and 3 KB.
  std::string longValue(2996, 'v');
  longValue += "TAIL";
  quor::TestKitServer server;
  ASSERT_TRUE(Start({Project("info", kUntrustedDomain), "-direct", WriteRun(server, longValue), "-tck"}));
  ASSERT_TRUE(RunUntil("done\n")) << Console().toStdString();
  std::map<std::string, std::string> answers = ConsoleAnswers();

  // The application area is the project's screen less the soft-key bar; the full-screen
  // layout has the whole screen.
  EXPECT_EQ(answers["virtual"], "240x" + std::to_string(kApplicationHeight));
  EXPECT_EQ(answers["full"], "240x" + std::to_string(kScreenHeight));
  EXPECT_EQ(answers["color"], "true 65536");
  EXPECT_EQ(answers["input"], "true true true 2");
  // Nothing fills the platform's record: its texts are "UNKNOWN", its numbers 0, and a
  // profile version outside 0..8 is empty.
  EXPECT_EQ(answers["vendor"], "UNKNOWN UNKNOWN");
  EXPECT_EQ(answers["types"], "0 0");
  EXPECT_EQ(answers["profile"], "[UNKNOWN][UNKNOWN][][]");
  EXPECT_EQ(answers["vm"], "UNKNOWN UNKNOWN UNKNOWN");

  EXPECT_EQ(answers["long"], "3000 TAIL");
  EXPECT_EQ(answers["permissions"], "javax.microedition.io.Connector.http");
  EXPECT_EQ(answers["absent"], "null");
  EXPECT_EQ(answers["nullName"], "NullPointerException");
  EXPECT_EQ(answers["trusted"], "false");  // an unsigned descriptor started directly
  // OPGL needs a value beginning with "Y", rotation exactly "Y".
  EXPECT_EQ(answers["features"], "true true");
  // Mail and phone rules; kind 2 is no kind of this check, and a null text fits.
  EXPECT_EQ(answers["verify"], "true false true false true");
  EXPECT_EQ(answers["extlib"], "true null");

  // A menu outside 1..4 shows nothing; the mail menu shows its notice.
  EXPECT_EQ(answers["menu5"], "false");
  EXPECT_EQ(answers["menu3"], "true");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "機能遷移");
  EXPECT_EQ(boxes_[0].text, "メールメニュー画面に遷移します。");
}

}  // namespace
