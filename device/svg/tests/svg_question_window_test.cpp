// The developer's question of SVG data with error 7, in the real emulator window
// (offscreen): a MIDlet creates three such images and the question is answered Yes, No
// and Cancel in turn. Yes creates the image (drawn as its green placeholder), No is a
// format error (IOException) and Cancel an interrupted decode. SVGImage lies in a class
// hidden from applications, so the MIDlet runs as the test application of a test-kit run.
#include <QString>

#include <deque>
#include <map>
#include <string>

#include "net/http/tests/network_window_test.h"
#include "vmhost/tests/test_kit_server.h"

namespace {

class SvgQuestionWindow : public NetworkWindowTest {
 protected:
  void SetUp() override {
    NetworkWindowTest::SetUp();
    SetMessageBoxResponder([this](const MessageBoxCall& call) {
      boxes_.push_back(call);
      if (call.caption != "PFSVGImageCreate" || svgAnswers_.empty()) return answer_;
      int answer = svgAnswers_.front();
      svgAnswers_.pop_front();
      return answer;
    });
  }
  std::deque<int> svgAnswers_{IDYES, IDNO, IDCANCEL};
};

TEST_F(SvgQuestionWindow, YesCreatesNoIsAFormatErrorCancelInterrupts) {
  quor::TestKitServer server;
  const std::string run = quor::WriteTestKitRun(server, Folder(), QUOR_TCK_AGENT_JAR, QUOR_SVG_QUESTION_JAR,
                                                "MIDlet-Name: SvgQuestion\r\nMIDlet-Vendor: Quor Tests\r\n"
                                                "MIDlet-Version: 1.0\r\nMIDlet-1: SvgQuestion, , SvgQuestionMidlet\r\n");
  ASSERT_TRUE(Start({Project("svg", kUntrustedDomain), "-direct", run, "-tck"}));
  ASSERT_TRUE(RunUntil("done\n")) << Console().toStdString();
  std::map<std::string, std::string> answers = ConsoleAnswers();
  EXPECT_EQ(answers["first"], "created 40x20");
  EXPECT_EQ(answers["second"], "IOException");
  EXPECT_EQ(answers["third"], "DecodeInterruptedException");
  EXPECT_EQ(answers["drawn"], "0");

  int asked = 0;
  for (const MessageBoxCall& box : boxes_) {
    if (box.caption != "PFSVGImageCreate") continue;
    ++asked;
    EXPECT_EQ(box.text, "Yes: Success\nNo: Format error\nCancel: Interrupt");
    EXPECT_EQ(box.type & 0xF, MB_YESNOCANCEL);
  }
  EXPECT_EQ(asked, 3);

  // The placeholder: a 40 x 20 box at (10, 10) filled with 0x00FF00 (RGB555 0x03E0) and
  // outlined in black.
  constexpr std::uint16_t kGreen = 0x03E0;
  ASSERT_TRUE(WaitPixel(12, 28, kGreen));
  EXPECT_EQ(Pixel(10, 10), kBlack);
  EXPECT_EQ(Pixel(30, 36), 0x7FFF) << "nothing drawn below the box";
  EXPECT_GT(Ink(11, 11, 49, 29, kGreen), 400);
  Screenshot("svg_question_placeholder.png");
}

}  // namespace
