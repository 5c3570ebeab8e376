// The capture milestone in the real emulator under Xvfb: the camera looks at a known
// picture placed on the virtual screen under the pointer (its LCD preview, a PNG snapshot
// equal to the screen piece, a JPEG one within JPEG's error), an MNG animation plays its
// frames in order, at its rate, the asked number of times, the barcode reader answers the
// ini file's canned data and fails where its debug section says, and the camera
// connection returns the file name the camera dialog gave.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <jpeglib.h>
#include <png.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "ams_gui_services.h"
#include "app_test_support.h"
#include "dialog_framework.h"
#include "media/tests/media_descriptor.h"
#include "settings_commands.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace {

// The picture covers x 1000 to 1199 and y 800 to 959 with the pointer at its centre. The 84x70
// camera frame around the pointer, x 1058 to 1141 and y 845 to 914, therefore lies wholly inside
// it.
constexpr int kPictureX = 1000, kPictureY = 800, kPictureWidth = 200, kPictureHeight = 160;
constexpr int kPointerX = 1100, kPointerY = 880;
constexpr int kPreviewX = 20, kPreviewY = 30;

// The picture by its rules: four quadrants meeting under the pointer, colours that RGB555
// holds exactly, with a white square of 8 pixels at the meeting point.
std::uint32_t PictureRgb(int screenX, int screenY) {
  if (std::abs(screenX - kPointerX) < 4 && std::abs(screenY - kPointerY) < 4) return 0xF8F8F8;
  bool right = screenX >= kPointerX, below = screenY >= kPointerY;
  if (!right && !below) return 0xF80000;
  if (right && !below) return 0x00F800;
  if (!right && below) return 0x0000F8;
  return 0xF8F800;
}

// Keeps the top five bits of each channel, so 0xF8F800 becomes 0x7FE0. The lower three bits are
// lost: 0xF80000 and 0xFF0000 both give 0x7C00.
std::uint16_t Rgb555(std::uint32_t rgb) {
  return static_cast<std::uint16_t>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}

// Paints the picture from PictureRgb in screen coordinates, the same function the camera test
// takes its expected colours from, so the two cannot drift apart.
class PictureWindow : public QWidget {
 public:
  // Without a frame, and without a window manager to move it, the window's pixel (0, 0) is the
  // screen's (1000, 800), which the coordinate arithmetic of the camera test relies on.
  PictureWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint) {
    setGeometry(kPictureX, kPictureY, kPictureWidth, kPictureHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) image.setPixel(x, y, 0xFF000000u | PictureRgb(kPictureX + x, kPictureY + y));
    QPainter(this).drawImage(0, 0, image);
  }
};

// A decoded image as rows of three bytes per pixel without padding. Width and height stay 0 when
// decoding fails, so a test has to assert the size before it indexes rgb.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture DecodePng(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  // The format has to be set before PNG_IMAGE_SIZE is used, because the buffer size is worked out
  // from it: three bytes per pixel here.
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  // Gives back a fresh Picture, so a half-filled buffer does not leave the function.
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Picture{};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

Picture DecodeJpeg(const std::vector<std::uint8_t>& bytes) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  Picture p;
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
    // The output colour space has to be chosen after the header is read, which sets a default, and
    // before decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    p.width = static_cast<int>(info.output_width);
    p.height = static_cast<int>(info.output_height);
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    while (info.output_scanline < info.output_height) {
      // output_scanline moves on as rows are read, so it serves both as the loop's counter and as
      // the index of the row to fill.
      JSAMPROW row = p.rgb.data() + static_cast<std::size_t>(info.output_scanline) * p.width * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return p;
}

// The bytes a MIDlet printed with Hex.print under `name`.
std::vector<std::uint8_t> Printed(const std::string& console, const std::string& name) {
  std::vector<std::uint8_t> bytes;
  std::istringstream lines(console);
  std::string line, prefix = name + ": ";
  while (std::getline(lines, line)) {
    // Other console lines are skipped, while several lines with the same prefix are joined in
    // their order.
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    // Two hex digits make one byte, so "png: 8950" gives 0x89 and 0x50. A single digit left at the
    // end is ignored.
    for (std::size_t i = prefix.size(); i + 1 < line.size(); i += 2)
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Fixture for the capture tests: a test prepares its input, launches a MIDlet, waits for the line
// it prints when done and then compares console text, screen pixels or recorded dialogs with what
// was asked for.
class CaptureMidlets : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    InstallAmsGuiServices();  // as the program does
    InstallEmulatorDialogs();
    for (const auto& table : std::filesystem::directory_iterator(QUOR_PERMISSION_TABLES))  // beside the program
      std::filesystem::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  void TearDown() override {
    // The hook set by the camera connection test refers to that test's local variables, so it must
    // not outlive the test.
    CDialog::SetShownHook({});
    WindowTest::TearDown();
  }
  std::string WriteDescriptor(const char* midlet, const char* attributes = "") {
    return media_tests::WriteMediaDescriptor(Folder(), "capture.jad", midlet, attributes);
  }
  // A handset with a camera; attributes as for WriteDescriptor.
  void Launch(const char* midlet, const char* attributes = "") {
    ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo", {OptionPack::kCamera}), "-direct",
                       WriteDescriptor(midlet, attributes)}));
  }
  // Call it before Launch, as the tests here do. The temporary stream closes at the end of the
  // statement, so the file is complete by then.
  void Ini(const std::string& text) { std::ofstream(Folder() + "/cvcl20_barcode.ini") << text; }
  // Each search starts behind the previous match: other output may lie between the expected texts,
  // but a text listed twice has to be printed twice.
  void ExpectInOrder(const std::vector<std::string>& expected) {
    std::string text = Console().toStdString();
    std::size_t at = 0;
    for (const std::string& e : expected) {
      std::size_t found = text.find(e, at);
      ASSERT_NE(found, std::string::npos) << "missing in order: " << e << "\n" << text;
      at = found + e.size();
    }
  }
};

TEST_F(CaptureMidlets, TheCameraSeesThePictureUnderThePointer) {
  PictureWindow picture;
  picture.show();
  QCursor::setPos(kPointerX, kPointerY);
  Launch("CameraMidlet");
  ASSERT_TRUE(WaitForConsole("camera preview 84x70\n")) << Console().toStdString();
  // The emulator's window has opened since the picture was shown, so the picture is raised again
  // and the pointer put back before any pixel is compared.
  picture.raise();
  QCursor::setPos(kPointerX, kPointerY);
  // The preview: the frame at 1:1, its top-left pixel the screen's 42 left of and 35 above the pointer.
  ASSERT_TRUE(WaitPixel(kPreviewX + 84 - 1, kPreviewY + 70 - 1, Rgb555(PictureRgb(kPointerX + 41, kPointerY + 34))));
  // The wait above was for the preview's bottom-right pixel, yellow in the picture; the count
  // below then covers the whole frame. The screen holds RGB555, so both sides are compared in that
  // form.
  int wrong = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 84; ++x)
      if (Pixel(kPreviewX + x, kPreviewY + y) != Rgb555(PictureRgb(kPointerX - 42 + x, kPointerY - 35 + y))) ++wrong;
  EXPECT_EQ(wrong, 0) << "preview pixels unlike the screen piece";
  EXPECT_EQ(Pixel(kPreviewX - 1, kPreviewY), Rgb555(0xFFFFFF)) << "the canvas around the preview";
  Screenshot("camera_preview.png");
  // The MIDlet waits for this key before it finishes; both snapshots are in the console once
  // "camera done" is there.
  Key(13);
  ASSERT_TRUE(WaitForConsole("camera done\n")) << Console().toStdString();
  std::string console = Console().toStdString();
  Picture png = DecodePng(Printed(console, "png"));
  ASSERT_EQ(png.width, 84);
  ASSERT_EQ(png.height, 70);
  wrong = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 84; ++x) {
      const std::uint8_t* p = &png.rgb[(y * 84 + x) * 3];
      // Compared at the full 8 bits per channel, unlike the preview: the picture's colours survive
      // RGB555 unchanged, so the PNG has to match exactly.
      if ((std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]) != PictureRgb(kPointerX - 42 + x, kPointerY - 35 + y)) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "PNG snapshot pixels unlike the screen piece";
  // JPEG is lossy, so this snapshot is judged by its mean error over 84 * 70 * 3 = 17640 samples
  // and not pixel by pixel.
  Picture jpeg = DecodeJpeg(Printed(console, "jpeg"));
  ASSERT_EQ(jpeg.width, 84);
  ASSERT_EQ(jpeg.height, 70);
  double error = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 84; ++x)
      for (int c = 0; c < 3; ++c) {
        // Picks one channel: the shift is 16 for red, 8 for green and 0 for blue.
        std::uint32_t want = PictureRgb(kPointerX - 42 + x, kPointerY - 35 + y) >> (16 - 8 * c) & 0xFF;
        error += std::abs(int(jpeg.rgb[(y * 84 + x) * 3 + c]) - int(want));
      }
  EXPECT_LT(error / (84 * 70 * 3), 8.0) << "mean JPEG error per sample";
}

// An animation's frames reach the screen in order, 200 ms each, for both passes of
// setLoopCount(2), and each pass ends with END_OF_MEDIA: our own four_colours.mng and
// ImageMagick's imagemagick.mng (no FRAM chunks, a TERM that repeats for ever).
struct MngCase {
  const char* midlet;
  // The colours of one pass in order. Neighbours have to differ, and so do the last and the first,
  // because the test notices a new frame by its change of colour.
  std::vector<std::uint32_t> colours;
  // Console lines with times in microseconds: four frames of 200 ms make 800000, and the last of
  // them begins at 600000.
  const char* duration;
  const char* lastFrame;
};

class MngMidlets : public CaptureMidlets, public ::testing::WithParamInterface<MngCase> {};

TEST_P(MngMidlets, AnAnimationPlaysItsFramesInOrderTwice) {
  const MngCase& c = GetParam();
  Launch(c.midlet);
  ASSERT_TRUE(WaitForConsole("mng started\n")) << Console().toStdString();
  std::vector<std::uint16_t> colours;
  for (std::uint32_t rgb : c.colours) colours.push_back(Rgb555(rgb));
  struct Shown {
    std::uint16_t colour;
    qint64 at;
  };
  std::vector<Shown> shown;
  QElapsedTimer clock;
  clock.start();
  GuiWait(
      [&] {
        // The centre of the 64 x 48 picture placed at (100, 40).
        std::uint16_t now = Pixel(100 + 32, 40 + 24);
        bool animation = std::find(colours.begin(), colours.end(), now) != colours.end();
        // Records a colour only when it changes, with the time the poll noticed it. Pixels that
        // are not an animation colour, such as the canvas before the start, are left out.
        if (animation && (shown.empty() || shown.back().colour != now)) shown.push_back({now, clock.elapsed()});
        return Console().contains("mng done");
      },
      20000);
  ExpectInOrder({c.duration, c.lastFrame, "mng started\n", "mng end of media 1\n", "mng end of media 2\n",
                 "mng state 300\n", "mng done\n"});
  std::vector<std::uint16_t> order;
  for (const Shown& s : shown) order.push_back(s.colour);
  std::vector<std::uint16_t> expected;
  for (int pass = 0; pass < 2; ++pass) expected.insert(expected.end(), colours.begin(), colours.end());
  ASSERT_EQ(order, expected);
  // Frames of 200 ms: each shown frame lasts until the next, the loop's included.
  for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
    // The first frame may have been noticed late and the last has no successor, so neither is
    // timed here. The wide limits allow for polling and a busy machine.
    qint64 lasted = shown[i + 1].at - shown[i].at;
    EXPECT_GE(lasted, 120) << "frame " << i;
    EXPECT_LE(lasted, 450) << "frame " << i;
  }
  // From the first frame's start to the last one's: two passes of four frames have 7 periods, 1400
  // ms, and two passes of three have 5, 1000 ms.
  EXPECT_NEAR(shown.back().at - shown.front().at, (2 * colours.size() - 1) * 200, 400) << "frame periods";
  EXPECT_EQ(Pixel(100 - 1, 40), Rgb555(0xFFFFFF));
  EXPECT_EQ(Pixel(100 + 63, 40 + 47), colours.back()) << "zoomed to 64 x 48: the last pixel is the frame's";
}

// The MIDlet's class name becomes the test's suffix, which works because it holds only letters.
INSTANTIATE_TEST_SUITE_P(
    Animations, MngMidlets,
    ::testing::Values(MngCase{"MngMidlet", {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}, "mng duration 800000\n",
                              "mng frame 3 at 600000\n"},
                      MngCase{"ImageMagickMngMidlet", {0xFF0000, 0x00FF00, 0x0000FF}, "mng duration 600000\n",
                              "mng frame 2 at 400000\n"}),
    [](const ::testing::TestParamInfo<MngCase>& info) { return std::string(info.param.midlet); });

// VideoControl's GUI primitive: an Item a Form lays out under its text, at the display
// size, where the animation's frames show in turn.
TEST_F(CaptureMidlets, AGuiPrimitiveItemShowsTheAnimationWhereTheFormLaysItOut) {
  Launch("GuiVideoMidlet");
  ASSERT_TRUE(WaitForConsole("gui item at ")) << Console().toStdString();
  std::string console = Console().toStdString();
  int x = -1, y = -1, width = 0, height = 0;
  // The Form decides the item's place, so the test takes it from the console instead of fixing
  // coordinates; all four numbers have to be read.
  ASSERT_EQ(std::sscanf(console.c_str() + console.find("gui item at "), "gui item at %d %d size %d %d", &x, &y, &width,
                        &height), 4) << console;
  EXPECT_NE(console.find("gui item true\n"), std::string::npos) << console;
  EXPECT_EQ(width, 48);
  EXPECT_EQ(height, 36);
  EXPECT_GT(y, 0) << "under the Form's text";
  const std::uint16_t colours[] = {Rgb555(0xFF0000), Rgb555(0x00FF00), Rgb555(0x0000FF), Rgb555(0xFFFF00)};
  std::vector<std::uint16_t> seen;
  GuiWait(
      [&] {
        std::uint16_t now = Pixel(x + width / 2, y + height / 2);
        // Each colour is noted once, in whatever order it turns up: this test asks only that all
        // four appear, and the wait ends as soon as they have.
        if (std::find(std::begin(colours), std::end(colours), now) != std::end(colours) &&
            std::find(seen.begin(), seen.end(), now) == seen.end())
          seen.push_back(now);
        return seen.size() == 4 || Console().contains("gui video done");
      },
      8000);
  EXPECT_EQ(seen.size(), 4u) << "every frame's colour in the item";
  // Two pixels right of the item's edge at mid-height, where a picture drawn too wide would show.
  std::uint16_t outside = Pixel(x + width + 2, y + height / 2);
  EXPECT_EQ(std::find(std::begin(colours), std::end(colours), outside), std::end(colours)) << "nothing beside the item";
  ASSERT_TRUE(WaitForConsole("gui video done\n")) << Console().toStdString();
}

TEST_F(CaptureMidlets, TheBarcodeReaderAnswersTheIniFilesCannedData) {
  Ini("[common]\nbehavior=0\n[barcode_data]\ndata=QUOR-4901234\ntype=qrcode\n");
  Launch("BarcodeMidlet");
  ASSERT_TRUE(WaitForConsole("barcode done\n")) << Console().toStdString();
  ExpectInOrder({"barcode prepare 0\n", "barcode capture 0\n", "barcode data [QUOR-4901234]\n",
                 "barcode type qrcode\n", "barcode unprepare 0\n"});
  EXPECT_TRUE(boxes_.empty()) << "behaviour 0 shows no notice";
}

// The content file the ini names, planted as a FIFO or as a link to a file outside: the
// reader neither waits on the one nor reads the other; the data is none, at once.
class PlantedBarcodeContent : public CaptureMidlets, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlantedBarcodeContent, GivesNoData) {
  std::string content = Folder() + "/code.bin", outside = Folder() + "/outside.bin";
  std::ofstream(outside) << "OUTSIDE";
  if (std::string(GetParam()) == "fifo") {
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang and "barcode
    // done" would not be printed.
    ASSERT_EQ(mkfifo(content.c_str(), 0600), 0);
  }
  else std::filesystem::create_symlink(outside, content);
  // With dataType=1 the data entry is a path to the content, not the text itself as in the canned
  // data test.
  Ini("[common]\nbehavior=0\n[barcode_data]\ndataType=1\ndata=" + content + "\ntype=qrcode\n");
  Launch("BarcodeMidlet");
  ASSERT_TRUE(WaitForConsole("barcode done\n")) << Console().toStdString();
  // The capture itself still succeeds; only the data is null.
  ExpectInOrder({"barcode capture 0\n", "barcode data null\n"});
}

INSTANTIATE_TEST_SUITE_P(FifoAndLink, PlantedBarcodeContent, ::testing::Values("fifo", "link"));

TEST_F(CaptureMidlets, TheBarcodeReadersDebugSectionMakesStepsFail) {
  // Capture has no entry here, so it still answers 0 between the steps that fail.
  Ini("[debug]\nprepare=1\nunprepare=1\ngetdata=1\ngettype=1\n");
  Launch("BarcodeMidlet");
  ASSERT_TRUE(WaitForConsole("barcode done\n")) << Console().toStdString();
  ExpectInOrder({"barcode prepare -1\n", "barcode capture 0\n", "barcode data null\n", "barcode type null\n",
                 "barcode unprepare -1\n"});
  ASSERT_EQ(boxes_.size(), 1u) << "behaviour 1 by default: a notice first";
  EXPECT_EQ(boxes_[0].text, "BarcodeControl#capture() is called.");
  EXPECT_EQ(boxes_[0].caption, "BarcodeControl#capture()");
}

TEST_F(CaptureMidlets, TheCameraConnectionReturnsTheDialogsFileName) {
  std::string shot = Folder() + "/shot.jpg";
  int dialogs = 0;
  std::string frameShown;
  // Accepts the first dialog with a file name and cancels any later one, so one run covers both
  // answers. The frame's name is read before OK is pressed, while the dialog is still open.
  CDialog::SetShownHook([&](CDialog& d) {
    if (dialogs++ == 0) {
      frameShown = d.ItemText(22063).toStdString();
      d.SetItemText(20020, QString::fromStdString(shot));
      d.PressOk();
    } else {
      d.PressCancel();
    }
  });
  // The attribute text needs its own line end, as it is appended to the descriptor unchanged.
  Launch("CameraConnectionMidlet", "MIDqlet-API: NXCL\n");
  ASSERT_TRUE(WaitForConsole("camera connection done\n")) << Console().toStdString();
  // The accepted dialog gives the path and error 0, the cancelled one null and -1.
  ExpectInOrder({"camera file " + shot + "\n", "camera error 0\n", "camera file null\n", "camera error -1\n"});
  EXPECT_EQ(frameShown, "frame.png") << "the name given reaches the dialog";
  EXPECT_EQ(dialogs, 2);
}

}  // namespace
