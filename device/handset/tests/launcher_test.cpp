// Launches of handset functions and platform requests: what is sent to the window and
// what the application is answered.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "settings/data_folder_map.h"
#include "device/handset/device_control.h"
#include "device/handset/launcher.h"
#include "vmhost/keypad/keypad_state.h"
#include "handset_test_support.h"
#include "vm/native/vm_hooks.h"
#include "vm/platform/vm_word.h"

namespace quor::testing {
namespace {

// Fixture for the launcher tests. The base class records each request sent to the window in sent()
// and lets a test script the window's reply through dialogAnswer().
class LauncherTest : public HandsetTest {
 protected:
  // Hooks, the device-control flag and the blocking-call handlers are set through free functions,
  // so they would outlive the test object and leak into the next test. They are withdrawn before
  // the base class tears down.
  void TearDown() override {
    DevSetLaunchHooks(nullptr);
    DevDeviceControlSetInUse(false);
    omBlockingCall_clearHandlers();
    HandsetTest::TearDown();
  }
};

// What the launch steps did, in order.
std::vector<std::string>& steps() {
  // A function-local static lets the captureless lambdas used as hooks reach the list. It also
  // survives from test to test, so a test clears it before recording.
  static std::vector<std::string> list;
  return list;
}

// Widens char by char, one unit per byte, which is right for ASCII text only. Japanese text is
// written as a u"" literal instead.
std::u16string u(const char* text) { return std::u16string(text, text + std::strlen(text)); }
// Borrows the string's buffer without copying, so the string must stay alive and unchanged while
// the pointer is in use. That is why the tests keep their texts in named variables.
const std::uint16_t* units(const std::u16string& text) { return reinterpret_cast<const std::uint16_t*>(text.data()); }

// A URL is matched by its prefix, colon included: "tel:" passes with nothing after it, "te" is too
// short, and "https:" does not match "http:".
TEST_F(LauncherTest, PlatformRequestsTakeFourSchemesCaseSensitively) {
  struct Case {
    const char* url;
    std::int32_t answer;
    bool shown;
  } cases[] = {
      {"http://example.jp/", 2, true}, {"tel:", 2, true},     {"te", 0, false},   {"HTTP://example.jp/", 0, false},
      {"https://example.jp/", 0, false}, {"v-app:x", 2, true}, {"mailto:a@b", 2, true}, {"", 0, false},
  };
  for (const Case& c : cases) {
    // SetUp runs again for each case so that the expected count of one or zero requests covers
    // this case alone.
    SetUp();
    // The text shown lives only while the request is sent: it is read there.
    std::string shownText;
    // The dialog replies 0, yet a shown request is expected to answer 2, so the 2 comes from the
    // platform request and not from the window.
    dialogAnswer() = [&](std::uint32_t, std::intptr_t value) -> std::intptr_t {
      shownText = reinterpret_cast<const char*>(value);
      return 0;
    };
    std::u16string url = u(c.url);
    EXPECT_EQ(RkPlatformRequest(units(url), static_cast<std::int32_t>(url.size())), c.answer) << c.url;
    ASSERT_EQ(sent().size(), c.shown ? 1u : 0u) << c.url;
    if (c.shown) {
      EXPECT_EQ(sent()[0].code, DevUiCode("PEVT"));
      EXPECT_EQ(shownText, c.url);
    }
  }
  // The last case, the empty URL, sent nothing after its SetUp, so the emptiness check that
  // follows speaks for the null call as well.
  EXPECT_EQ(RkPlatformRequest(nullptr, 0), 2) << "a null URL is taken without showing anything";
  EXPECT_TRUE(sent().empty());
}

TEST_F(LauncherTest, BrowserAndCallLaunchesSendShiftJisTexts) {
  std::string seen;
  // The text is copied while the request is being handled, and -301 is a value the launch must
  // hand back unchanged.
  dialogAnswer() = [&](std::uint32_t, std::intptr_t value) -> std::intptr_t {
    seen = reinterpret_cast<const char*>(value);
    return -301;
  };
  std::u16string number = u"\u96fb\u8a71110";  // 電話110
  EXPECT_EQ(launchNativeAppBlocking(3, units(number), static_cast<std::int32_t>(number.size()), nullptr, 0), -301);
  EXPECT_EQ(sent()[0].code, DevUiCode("DPHN"));
  // The two kanji become two Shift-JIS bytes each. The literal is split because a hex escape takes
  // in all following hex digits: "\x62110" would be read as one character.
  EXPECT_EQ(seen, "\x93\x64\x98\x62" "110");
  std::u16string url = u("http://a/");
  launchNativeAppBlocking(1, units(url), static_cast<std::int32_t>(url.size()), nullptr, 0);
  EXPECT_EQ(sent()[1].code, DevUiCode("DBRW"));
  EXPECT_EQ(seen, "http://a/");
}

// Mode 4 leaves the choice of code to the handset's settings: with JAN off and QR on, the window
// is expected to receive mode 2.
TEST_F(LauncherTest, BarcodeModeFourFollowsTheHandsetsReader) {
  project_.m_handset.m_optionPack.m_flags[OptionPack::kBarcode] = 1;
  project_.m_handset.m_ext.m_janCode = 0;
  project_.m_handset.m_ext.m_qrCode = 1;
  std::int32_t sentMode = 0;
  dialogAnswer() = [&](std::uint32_t, std::intptr_t value) -> std::intptr_t {
    auto* request = reinterpret_cast<BarcodeRequest*>(value);
    sentMode = request->mode;
    request->status = 1;
    request->dataType = 2;
    request->length = 4;
    // Five bytes are copied, the four characters and the terminating zero, while length counts
    // only the four.
    std::memcpy(request->data, "QR42", 5);
    return 0;
  };
  BarcodeLaunchRequest request{4, 1};
  BarcodeLaunchResult result{};
  EXPECT_EQ(RkNxclLaunchNativeApp(6, &request, 0, &result, 0), 0);
  EXPECT_EQ(sentMode, 2);
  EXPECT_EQ(result.dataType, 2);
  // The dialog's status of 1 arrives as 2 because the request's second field, the option, is 1.
  EXPECT_EQ(result.status, 2) << "status + 1 with option 1";
  EXPECT_EQ(RkNxclBarcodeGetDataLength(), 4);
  // The read now fails: -210 is passed on, and the length of 4 left by the successful read must
  // still be reported.
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t { return -210; };
  EXPECT_EQ(RkNxclLaunchNativeApp(6, &request, 0, &result, 0), -210);
  EXPECT_EQ(RkNxclBarcodeGetDataLength(), 4) << "a failed read keeps the last data";
}

TEST_F(LauncherTest, ContentDataOfUnknownTypeOrWithoutSizeIsRefused) {
  // Rows one and four differ only in the content type, 17 against 26, so the type alone causes
  // -102. A zero in either of the first two fields gives -4.
  struct Case {
    ContentSourceData data;
    std::int32_t answer;
    const char* text;
  } cases[] = {
      {{1, 100, 17}, -102, nullptr}, {{1, 0, 26}, -4, nullptr}, {{0, 10, 26}, -4, nullptr}, {{1, 100, 26}, 0, " .pdf"},
      {{1, 5, 16}, 0, " .3gp"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string text;
    std::int32_t size = 0;
    dialogAnswer() = [&](std::uint32_t, std::intptr_t value) -> std::intptr_t {
      auto* view = reinterpret_cast<FileViewRequest*>(value);
      // The record holds its text as a VM word, which has to be turned back into a pointer. It is
      // copied at once because the record lives only for the call.
      text = fromVmWord<const char>(view->text);
      size = view->size;
      // Only kind 3 is answered with success, so a view sent with another kind would return -1 and
      // fail the comparison with the expected 0.
      return view->kind == 3 ? 0 : -1;
    };
    // The request's first field says what the pointer leads to: 1 a data folder path, 2 a mail
    // attachment, 3 content data as here.
    ContentLaunchRequest request{3, &c.data};
    EXPECT_EQ(RkNxclLaunchNativeApp(8, &request, 0, nullptr, 0), c.answer) << c.data.contentType;
    if (c.text) {
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(size, c.data.size);
    } else {
      EXPECT_TRUE(sent().empty()) << c.data.contentType;
    }
  }
}

TEST_F(LauncherTest, ContentFileOfADataFolderMustExist) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  auto root = std::filesystem::temp_directory_path() / ("handset_launch_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  std::ofstream(root / "song.mp3") << "x";
  // The first root stands for "/ms", so "/ms/song.mp3" leads to song.mp3 directly under this
  // folder.
  DataFolderSetRoots(root.c_str(), "");
  std::u16string missing = u"/ms/none.mp3";
  // The request carries a bare pointer and no length, so the path must end in a zero unit. It is
  // appended explicitly here and for the other two paths.
  missing.push_back(0);
  ContentLaunchRequest request{1, missing.data()};
  EXPECT_EQ(RkNxclLaunchNativeApp(8, &request, 0, nullptr, 0), -101);
  std::u16string present = u"/ms/song.mp3";
  present.push_back(0);
  request.pointer = present.data();
  EXPECT_EQ(RkNxclLaunchNativeApp(8, &request, 0, nullptr, 0), 0);
  ASSERT_EQ(sent().size(), 1u);
  auto* view = reinterpret_cast<FileViewRequest*>(sent()[0].value);
  (void)view;  // the record lived for the call only
  // Climbing out of the root is refused as a bad argument, -4, which differs from the -101 given
  // for a well-formed path whose file is missing.
  std::u16string escape = u"/ms/../../etc/passwd";
  escape.push_back(0);
  request.pointer = escape.data();
  EXPECT_EQ(RkNxclLaunchNativeApp(8, &request, 0, nullptr, 0), -4);
  // The roots are cleared before the folder they point to is deleted.
  DataFolderSetRoots("", "");
  std::filesystem::remove_all(root);
}

TEST_F(LauncherTest, CameraLaunchCopiesTheFileNameAndVideoGivesTheFormat) {
  dialogAnswer() = [](std::uint32_t code, std::intptr_t value) -> std::intptr_t {
    if (code == DevUiCode("DCMR")) {
      auto* camera = reinterpret_cast<CameraRequest*>(value);
      EXPECT_STREQ(fromVmWord<const char>(camera->caption), "cap");
      // The dialog writes the name as plain chars into the buffer the request points to. The
      // launch then delivers it as 16-bit units in the caller's result, 11 of them plus the zero,
      // well within 32.
      std::strcpy(fromVmWord<char>(camera->fileName), "/ms/pic.jpg");
      return 0;
    }
    auto* video = reinterpret_cast<VideoRequest*>(value);
    // The 9 given as the last field of the video request must turn up as the second word of the
    // input block.
    EXPECT_EQ(fromVmWord<std::int32_t>(video->input)[1], 9);
    return -99;
  };
  std::u16string caption = u"cap";
  std::uint16_t name[32] = {};
  CaptureRequest picture{1, 1, 2, 1, units(caption), 3, 0, 0};
  // The format starts at -7, so the 0 expected at the end must have been written by a launch and
  // cannot be a leftover.
  CaptureResult result{name, 32, -7};
  EXPECT_EQ(RkNxclLaunchNativeApp(2, &picture, 0, &result, 0), 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name)), u"/ms/pic.jpg");
  CaptureRequest video{2, 1, 0, 0, nullptr, 0, 0, 9};
  EXPECT_EQ(RkNxclLaunchNativeApp(2, &video, 0, &result, 0), -99);
  EXPECT_EQ(result.videoFormat, 0) << "no recording, no format";
}

// The channel is checked against the kind in the first field: 12 is refused for kind 2, while 20
// is accepted for kind 3 and recorded in the project's status.
TEST_F(LauncherTest, TelevisionLaunchChecksTheChannelOfItsKind) {
  TvLaunchRequest cable12{2, 12};
  EXPECT_EQ(RkNxclLaunchNativeApp(10, &cable12, 0, nullptr, 0), -101);
  TvLaunchRequest digital20{3, 20};
  EXPECT_EQ(RkNxclLaunchNativeApp(10, &digital20, 0, nullptr, 0), 0);
  EXPECT_EQ(project_.m_status.m_tv.m_channel, 20);
  project_.m_status.m_tv.m_recording = 1;
  // The same request that just succeeded is now refused with -102, so the recording flag alone
  // makes the difference.
  EXPECT_EQ(DevTvLaunch(&digital20), -102);
  // Recording is switched off again so that the -4 below can only come from the null request.
  project_.m_status.m_tv.m_recording = 0;
  EXPECT_EQ(DevTvLaunch(nullptr), -4);
}

// A handset function's dialog runs with the players paused, the 3D engine let go and the
// blocking-call pairs run around it; an application using device control gets its
// key-repeat switches back, whatever the function did to them.
TEST_F(LauncherTest, ALaunchQuiescesTheVmAroundTheDialogAndRestoresTheKeyRepeatSwitches) {
  steps().clear();
  // The table and the handler pair below are static so that they still exist when TearDown
  // withdraws them, after the test body's locals are gone.
  static const DevLaunchHooks hooks = {
      .suspendMedia = [] { steps().push_back("suspend media"); },
      .resumeMedia = [] { steps().push_back("resume media"); },
      .release3dEngine = [] { steps().push_back("release 3d"); },
      .saveMailAttachment = nullptr,
  };
  DevSetLaunchHooks(&hooks);
  static BlockingCallHandler pair = {[](BlockingCallHandler*) { steps().push_back("before"); },
                                     [](BlockingCallHandler*) { steps().push_back("after"); }};
  ASSERT_EQ(omBlockingCall_registerHandler(&pair), 0);
  DevStateInitForApp(nullptr);
  KeyRepeatTableReset(true);
  RkNxclDeviceSetKeyRepeat(2, true);
  RkNxclDeviceSetKeyRepeat(17, false);
  // The dialog reverses both switches, 2 from on to off and 17 from off to on, so a missing
  // restore shows up on either one.
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t {
    steps().push_back("dialog");
    RkNxclDeviceSetKeyRepeat(2, false);
    RkNxclDeviceSetKeyRepeat(17, true);
    return 0;
  };
  std::u16string url = u("http://a/");
  const std::int32_t length = static_cast<std::int32_t>(url.size());

  // Without device control the switches stay as the function left them.
  EXPECT_EQ(launchNativeAppBlocking(1, units(url), length, nullptr, 0), 0);
  // The order matters on the way out too: media resumes before the "after" handler runs. The 3D
  // engine is released with no matching step afterwards.
  EXPECT_EQ(steps(), (std::vector<std::string>{"suspend media", "release 3d", "before", "dialog", "resume media",
                                               "after"}));
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(2), 0);
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(17), 1);

  // The first launch left both switches reversed, so the starting state is set again before the
  // run with device control.
  RkNxclDeviceSetKeyRepeat(2, true);
  RkNxclDeviceSetKeyRepeat(17, false);
  DevDeviceControlSetInUse(true);
  EXPECT_EQ(launchNativeAppBlocking(1, units(url), length, nullptr, 0), 0);
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(2), 1);
  EXPECT_EQ(RkNxclDeviceGetKeyRepeat(17), 0);
}

// A mail attachment is saved into the handset storage and that file is viewed (kind 2);
// another box, a failed save or a saved path without a file answer -101.
TEST_F(LauncherTest, AMailAttachmentIsViewedFromTheFileItIsSavedTo) {
  auto root = std::filesystem::temp_directory_path() / ("handset_attach_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Pictures");
  std::ofstream(root / "Pictures" / "photo.jpg") << "x";
  DataFolderSetRoots(root.c_str(), "");
  // The save hook is a plain function pointer and its lambda cannot capture, so its inputs and its
  // record of the arguments are statics.
  static std::string savedPath;
  static std::int32_t saveResult;
  static std::vector<std::int32_t> asked;
  static const DevLaunchHooks hooks = {
      .suspendMedia = nullptr,
      .resumeMedia = nullptr,
      .release3dEngine = nullptr,
      .saveMailAttachment = [](std::int32_t box, std::int32_t mail, std::int32_t attachment, char* path,
                               std::int32_t size) -> std::int32_t {
        asked = {box, mail, attachment, size};
        // The path is written even when the save is made to fail. In the row with -1 it names an
        // existing file, so only the result can cause the refusal.
        std::snprintf(path, static_cast<std::size_t>(size), "%s", savedPath.c_str());
        return saveResult;
      },
  };
  DevSetLaunchHooks(&hooks);
  std::string shown;
  std::int32_t kind = 0, size = 0;
  dialogAnswer() = [&](std::uint32_t, std::intptr_t value) -> std::intptr_t {
    auto* view = reinterpret_cast<FileViewRequest*>(value);
    kind = view->kind;
    shown = fromVmWord<const char>(view->text);
    size = view->size;
    return 0;
  };
  struct Case {
    std::int32_t box;
    const char* saved;
    std::int32_t saveResult, answer;
  } cases[] = {
      {0, "/ms/Pictures/photo.jpg", 0, 0},   {1, "/ms/Pictures/photo.jpg", 0, 0},
      {2, "/ms/Pictures/photo.jpg", 0, -101}, {0, "/ms/Pictures/photo.jpg", -1, -101},
      {0, "/ms/Pictures/gone.jpg", 0, -101},  {0, "", 0, -101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box) + " " + c.saved);
    // SetUp is not repeated in this loop and sent() keeps growing, so each case is measured
    // against the count taken just before it.
    std::size_t before = sent().size();
    savedPath = c.saved;
    saveResult = c.saveResult;
    MailAttachmentSource source{c.box, 7, 1};
    ContentLaunchRequest request{2, &source};
    EXPECT_EQ(RkNxclLaunchNativeApp(8, &request, 0, nullptr, 0), c.answer);
    if (c.answer == 0) {
      ASSERT_EQ(sent().size(), before + 1);
      EXPECT_EQ(kind, 2);
      EXPECT_EQ(shown, c.saved);
      // A saved file is viewed with size -1, unlike content data, whose own size is passed along.
      EXPECT_EQ(size, -1);
      // Mail 7 and attachment 1 must reach the hook unchanged; 260 is the size of the path buffer
      // the launcher offers.
      EXPECT_EQ(asked, (std::vector<std::int32_t>{c.box, 7, 1, 260}));
    } else {
      EXPECT_EQ(sent().size(), before);
    }
  }
  // Box 0 was accepted above, so the -101 below comes from the absent hook.
  DevSetLaunchHooks(nullptr);
  MailAttachmentSource source{0, 7, 1};
  ContentLaunchRequest request{2, &source};
  EXPECT_EQ(RkNxclLaunchNativeApp(8, &request, 0, nullptr, 0), -101) << "no mail boxes to save from";
  DataFolderSetRoots("", "");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quor::testing
