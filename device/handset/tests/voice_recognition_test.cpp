// Voice recognition of the device layer: the language choice and the forwarding to the
// window's recognition, with a recording stand-in for the window.
#include <string>
#include <vector>

#include "device/handset/voice_recognition.h"
#include "handset_test_support.h"

namespace quor::testing {
namespace {

// Checks the forwarding layer against a fake window that writes down what it is given. SetUp
// installs the fake, lists two languages in the project and empties the record; a test then calls
// the DevVoiceRecog functions and compares the record with the arguments. Results travel the other
// way: a test plays the dialog by calling the recorded callback with the recorded cookie, and the
// layer has to hand both values to the caller's completion.
struct Recorded {
  std::vector<std::int32_t> languages;
  std::string grammar;
  std::int32_t silence = 0, voice = 0, candidates = 0, cookie = 0;
  void (*callback)(std::int32_t, std::int32_t) = nullptr;
  std::vector<std::string> calls;
  std::vector<std::pair<std::int32_t, std::int32_t>> results;
};
// Global because the backend holds plain function pointers: its lambdas cannot capture, so they
// need a place they can reach by name.
Recorded recorded;

// The entries are matched to the struct by position. The two candidate queries have the same
// signature and could be swapped unnoticed, so they answer differently: 100 + n for the word and
// -n for the score.
const DevVoiceRecogBackend kWindow = {
    [](std::int32_t japanese) { recorded.languages.push_back(japanese); },
    [](const char* grammar, std::int32_t silence, std::int32_t voice, std::int32_t candidates,
       void (*callback)(std::int32_t, std::int32_t), std::int32_t cookie) -> std::int32_t {
      // Copied into a string, because the bytes belong to a buffer of DevVoiceRecogStart that is
      // gone once that call returns.
      recorded.grammar = grammar;
      recorded.silence = silence;
      recorded.voice = voice;
      recorded.candidates = candidates;
      recorded.callback = callback;
      recorded.cookie = cookie;
      return 0;
    },
    [] { recorded.calls.push_back("stop"); },
    [] { recorded.calls.push_back("abort"); },
    [](std::int32_t n) -> std::int32_t { return 100 + n; },
    [](std::int32_t n) -> std::int32_t { return -n; },
};

class VoiceRecognitionTest : public HandsetTest {
 protected:
  void SetUp() override {
    HandsetTest::SetUp();
    recorded = Recorded{};
    project_.m_handset.m_optionPack.m_flags[OptionPack::kVoiceRecognition] = 1;
    project_.m_handset.m_ext.m_recognitionLanguages = "Japanese|English";
    DevVoiceRecogSetBackend(&kWindow);
  }
  void TearDown() override {
    // The backend and the hook are process-wide pointers and would otherwise stay set for the next
    // test.
    DevVoiceRecogSetBackend(nullptr);
    DevVoiceRecogSetCancelHook(nullptr);
    HandsetTest::TearDown();
  }
  static const std::uint16_t* units(const char16_t* text) { return reinterpret_cast<const std::uint16_t*>(text); }
};

TEST_F(VoiceRecognitionTest, OnlyListedLanguagesAreChosenAndJapaneseTakesItsRules) {
  EXPECT_EQ(DevVoiceRecogSetLanguage(units(u"English")), 1);
  EXPECT_EQ(DevVoiceRecogSetLanguage(units(u"Japanese")), 1);
  EXPECT_EQ(DevVoiceRecogSetLanguage(units(u"Japan")), 0);
  EXPECT_EQ(DevVoiceRecogSetLanguage(units(u"")), 0);
  // Four calls leave two entries: 0 for English and 1 for Japanese. "Japan" is refused although it
  // is the beginning of a listed name.
  EXPECT_EQ(recorded.languages, (std::vector<std::int32_t>{0, 1})) << "a refused name changes nothing";
}

TEST_F(VoiceRecognitionTest, TheGrammarGoesAsShiftJisAndEveryResultReachesTheCaller) {
  // Static so that the lambda can use it without a capture, and therefore cleared by hand for a
  // repeated run.
  static std::vector<std::pair<std::int32_t, std::int32_t>> results;
  results.clear();
  DevVoiceRecogCallback callback = [](std::int32_t context, std::int32_t result) -> std::int32_t {
    results.push_back({context, result});
    return 0;
  };
  // Half-width katakana "ｱｲ" is two Shift_JIS bytes, 0xB1 0xB2.
  ASSERT_EQ(DevVoiceRecogStart(units(u"1:\uFF71\uFF72 2:yes END"), 300, 400, 2, callback, 77), 0);
  // The space after \xB2 also ends the escape; a hex digit directly behind it would be read as
  // part of the same character.
  EXPECT_EQ(recorded.grammar, "1:\xB1\xB2 2:yes END");
  EXPECT_EQ(recorded.silence, 300);
  EXPECT_EQ(recorded.voice, 400);
  EXPECT_EQ(recorded.candidates, 2);
  ASSERT_NE(recorded.callback, nullptr);
  recorded.callback(recorded.cookie, 256);
  // A second result for the same start shows that the completion stays registered after the first
  // one.
  recorded.callback(recorded.cookie, 2);
  EXPECT_EQ(results, (std::vector<std::pair<std::int32_t, std::int32_t>>{{77, 256}, {77, 2}}));
  EXPECT_EQ(DevVoiceRecogGetCandidateWord(1), 101);
  EXPECT_EQ(DevVoiceRecogGetCandidateScore(2), -2);
  DevVoiceRecogStop();
  DevVoiceRecogAbort();
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"stop", "abort"}));
}

TEST_F(VoiceRecognitionTest, WithoutTheWindowNothingStartsAndTheCancelHookStillRuns) {
  DevVoiceRecogSetBackend(nullptr);
  EXPECT_EQ(DevVoiceRecogStart(units(u"1:yes END"), 0, 0, 1, nullptr, 1), -1);
  EXPECT_EQ(DevVoiceRecogGetCandidateWord(1), 0);
  // Must return quietly when no window is installed.
  DevVoiceRecogStop();  // nothing to stop
  static int cancelled = 0;
  cancelled = 0;
  DevVoiceRecogCancelPending();  // no hook yet
  DevVoiceRecogSetCancelHook([] { ++cancelled; });
  DevVoiceRecogCancelPending();
  EXPECT_EQ(cancelled, 1);
}

}  // namespace
}  // namespace quor::testing
