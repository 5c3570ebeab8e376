// The SVG image class in the emulator (offscreen). Applications never reach it: the
// handset hides it in every project, so a MIDlet that uses it gets NoClassDefFoundError
// and the console says why. Below that rule the porting layer's creation still asks the
// developer about data with error 7, in the emulator's own message box: Yes creates the
// image, No is a format error and Cancel an interrupted decode.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "ams/appbase/tests/suite_descriptor.h"
#include "device/svg/svg_dummy_image.h"
#include "net/http/tests/network_window_test.h"

namespace {

constexpr char kAsking[] = "[Dummy SVG]\nwidth=40\nheight=20\nerror=7\n";

class SvgQuestionWindow : public NetworkWindowTest {
 protected:
  std::string WriteDescriptor() {
    std::string path = Folder() + "/svg.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: SvgQuestion\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_SVG_QUESTION_JAR) << "MIDlet-1: SvgQuestion, , SvgQuestionMidlet\n";
    return path;
  }
};

// Even with the CVCL pack on, the MIDlet does not find the class by name and each use of
// it is a NoClassDefFoundError without a message; the console names the class once, and
// no question is asked.
TEST_F(SvgQuestionWindow, AnApplicationThatUsesSvgImageGetsNoClassDefFoundError) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("svg", {OptionPack::kCvclCore}), "-direct", WriteDescriptor()}));
  ASSERT_TRUE(RunUntil("done\n")) << Console().toStdString();
  std::map<std::string, std::string> answers = ConsoleAnswers();
  EXPECT_EQ(answers["forName"], "java.lang.ClassNotFoundException");
  EXPECT_EQ(answers["first"], "java.lang.NoClassDefFoundError null");
  EXPECT_EQ(answers["second"], "java.lang.NoClassDefFoundError null");
  EXPECT_EQ(
      Console().count("ALERT: Cannot use class com/corvane/lcdui/SVGImage: the project's handset does not have it\n"),
      1)
      << Console().toStdString();
  for (const MessageBoxCall& box : boxes_) EXPECT_NE(box.caption, "PFSVGImageCreate");
  EXPECT_EQ(Pixel(12, 28), 0x7FFF) << "no placeholder";
}

// The creation runs on a thread of its own, as on the VM's, while the test answers the
// real message box on the GUI thread.
TEST_F(SvgQuestionWindow, TheDevelopersAnswerDecidesTheCreation) {
  SetMessageBoxResponder({});
  struct Case {
    QMessageBox::StandardButton button;
    bool created;
    std::int32_t error;
  } cases[] = {{QMessageBox::Yes, true, 0}, {QMessageBox::No, false, -2}, {QMessageBox::Cancel, false, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    QString title, text;
    QMessageBox::StandardButtons buttons;
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle();
      text = box->text();
      buttons = box->standardButtons();
      if (QAbstractButton* button = box->button(c.button)) button->click();
    });
    answerer.start();
    // Shared with the thread, which a question never answered would leave blocked.
    struct Outcome {
      std::atomic<bool> done{false};
      std::int32_t error = 99, image = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread vm([outcome] {
      outcome->image =
          RkCvclSvgImageCreate(reinterpret_cast<const std::uint8_t*>(kAsking), sizeof kAsking - 1, &outcome->error);
      outcome->done = true;
    });
    bool answered = GuiWait([&] { return outcome->done.load(); }, 30000);
    answerer.stop();
    if (!answered) {
      vm.detach();
      FAIL() << "the question was never answered";
    }
    vm.join();
    const std::int32_t error = outcome->error, image = outcome->image;
    EXPECT_EQ(title, "PFSVGImageCreate");
    EXPECT_EQ(text, "Yes: Success\nNo: Format error\nCancel: Interrupt");
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(error, c.error);
    if (c.created) {
      ASSERT_GT(image, 0);
      EXPECT_EQ(RkCvclSvgImageGetViewportWidth(image), 40);
      EXPECT_EQ(RkCvclSvgImageGetViewportHeight(image), 20);
      RkCvclSvgImageDelete(image);
    } else {
      EXPECT_EQ(image, -1);
    }
  }
}

}  // namespace
