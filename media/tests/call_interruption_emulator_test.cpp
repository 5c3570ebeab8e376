// A call interrupts an application's sound in the real emulator (offscreen), with the mix
// written to a WAV file: the players of the media type the project blocks pause while the
// call rings (the mix is silent, the application hears of the call only once they have,
// and no single tone sounds meanwhile), and they play on when it ends. Media of another
// type play through the call.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "ams_gui_services.h"
#include "device/handset/telephony.h"
#include "gui/dialogs/event_view.h"
#include "gui/dialogs/handset_event_services.h"
#include "gui/dialogs/push_history_views.h"
#include "gui/dialogs/settings_commands.h"
#include "gui/app/view_frames.h"
#include "media/tests/media_midlet_fixture.h"
#include "vmhost/host_notices.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace media_tests {
namespace {

constexpr int kIncomingCall = 62100;  // the event view's voice-call button

// The tone starts its note again every 250 ms, so its spectrum has lines 4 Hz apart: the
// measured pitch is taken to the nearest semitone.
int NearestNote(double hz) { return static_cast<int>(std::lround(12 * std::log2(hz / 440.0) + 69)); }

struct Library {
  const char* midlet;
  bool first;  // the first class library: the developer hangs up; the second ends the call itself
};

class CallInterruption : public MediaMidlets {
 protected:
  void SetUp() override {
    MediaMidlets::SetUp();
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
    InstallEmulatorViews();
    GetEventViewServices().triggerEvent = [](char code) { quor::PhoneDeviceTriggerEvent(code); };
  }
  void TearDown() override {
    ResetEventViewServices();
    quor::SetNAppHostServices(nullptr);
    MediaMidlets::TearDown();
  }
  // A resident application of either library that plays the looping A4.
  std::string WriteCallDescriptor(const Library& library) {
    std::string path = Folder() + "/call.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: MediaMidlets\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n" << suite_fixture::InstallAttributes(QUOR_MEDIA_JAR)
        << "MIDlet-1: Call, , " << library.midlet << "\nMIDqlet-Resident: Y\n"
        << (library.first ? "MIDqlet-API: NXCL\n" : "");
    return path;
  }
  // Plays, rings 0.8 s into the tone and lets the call end (the developer hangs up after
  // 1.5 s; the second library's call ends itself after 2 s); `options` go to the platform.
  void RingThrough(const Library& library, std::vector<std::string> options) {
    std::vector<std::string> arguments = {WriteUntrustedInstallProject("call", {OptionPack::kCvclCore})};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-direct", WriteCallDescriptor(library)});
    ASSERT_TRUE(Start(arguments));
    ASSERT_TRUE(WaitForConsole("playing\n")) << Console().toStdString();
    GuiWait([] { return false; }, 800);
    Press(kIncomingCall);
    ASSERT_TRUE(WaitForConsole("platform event 300 0")) << Console().toStdString();
    if (library.first) {
      GuiWait([] { return false; }, 1500);
      Press(kIncomingCall);  // hanging up ends the interruption
    }
    ASSERT_TRUE(WaitForConsole("call done\n")) << Console().toStdString();
    Finish();
  }
  void Press(int button) {
    auto* view = dynamic_cast<CEventView*>(app_->GetEventFrame()->findChild<QWidget*>("CEventView"));
    ASSERT_NE(view, nullptr);
    view->OnCommand(button);
  }
  void ExpectSilencedThroughTheCall(const Library& library);
  // The number the console gives after `label`, -1 when it is not there.
  int NumberAfter(const std::string& label) {
    std::string text = Console().toStdString();
    std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
  }
};

constexpr Library kFirstLibrary = {"CallToneMidlet", true}, kSecondLibrary = {"CvclCallToneMidlet", false};

// The project blocks every sound (the default type): the tone pauses for the call and
// plays on after it; the application sees the call with its player paused and the end
// with it playing again.
void CallInterruption::ExpectSilencedThroughTheCall(const Library& library) {
  RingThrough(library, {});
  std::string console = Console().toStdString();
  ExpectInOrder(console, {"player started", "player deviceUnavailable sound\n", "player deviceAvailable sound\n",
                          "player started", "player closed"});
  EXPECT_NE(console.find("platform event 300 0 state 300\n"), std::string::npos) << "paused before the call event";
  EXPECT_NE(console.find("platform event 321 0 state 400\n"), std::string::npos) << "playing before the end event";
  EXPECT_NE(console.find("tone refused\n"), std::string::npos) << console;
  int silent = NumberAfter("silent ");
  EXPECT_GT(silent, 1200) << console;

  // The mix: A4 until the call, silence while it rings, A4 again for the last 800 ms.
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 2u) << Describe(notes);
  for (const Note& n : notes) EXPECT_EQ(NearestNote(n.hz), 69) << Describe(notes);
  EXPECT_GT(notes[0].durationMs, 600) << Describe(notes);
  // The silence is the time the player was without its device (as its listener heard it),
  // and a little more: the note the pause cut is not sounded again, the next one begins
  // within 250 ms.
  double gap = notes[1].startMs - (notes[0].startMs + notes[0].durationMs);
  EXPECT_GT(gap, silent - 300) << Describe(notes);
  EXPECT_LT(gap, silent + 800) << Describe(notes);
  EXPECT_GT(notes[1].durationMs, 300) << Describe(notes);
  EXPECT_LT(notes[1].durationMs, 1600) << Describe(notes);
}

TEST_F(CallInterruption, ACallSilencesTheFirstLibrarysTonesUntilTheDeveloperHangsUp) {
  ExpectSilencedThroughTheCall(kFirstLibrary);
}

TEST_F(CallInterruption, ACallSilencesTheSecondLibrarysTonesUntilItsRingEnds) {
  ExpectSilencedThroughTheCall(kSecondLibrary);
}

// "-telephony_block_mediatype 1" blocks the phrase and audio players only: the tone
// sequence and the single tones sound through the call, which still reaches the application.
TEST_F(CallInterruption, MediaOfAnotherTypePlayThroughTheCall) {
  RingThrough(kFirstLibrary, {"-telephony_block_mediatype", "1"});
  std::string console = Console().toStdString();
  EXPECT_NE(console.find("platform event 300 0 state 400\n"), std::string::npos) << console;
  EXPECT_NE(console.find("platform event 321 0 state 400\n"), std::string::npos) << console;
  EXPECT_NE(console.find("tone played\n"), std::string::npos) << console;
  EXPECT_EQ(console.find("deviceUnavailable"), std::string::npos) << console;
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 1u) << Describe(notes);
  EXPECT_EQ(NearestNote(notes[0].hz), 69) << Describe(notes);
  EXPECT_GT(notes[0].durationMs, 800 + 1500 + 800 - 200) << Describe(notes);
}

}  // namespace
}  // namespace media_tests
