// The karaoke microphone: events of each change with their time stamps, the pitch scan
// over the project's karaoke file, and the voice-recognition languages.
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "device/handset/karaoke.h"
#include "handset_test_support.h"

namespace quor::testing {
namespace {

struct MicEvent {
  std::int32_t event, slot;
};
std::vector<MicEvent>& micEvents() {
  static std::vector<MicEvent> events;
  return events;
}

class KaraokeTest : public HandsetTest {
 protected:
  void SetUp() override {
    HandsetTest::SetUp();
    DevSetMicEventPoster([](std::int32_t event, std::int32_t slot) -> std::int32_t {
      std::lock_guard<std::mutex> lock(recordMutex());
      micEvents().push_back({event, slot});
      return 1;
    });
    DevMicReset();
    std::lock_guard<std::mutex> lock(recordMutex());
    micEvents().clear();
  }
  void TearDown() override {
    DevMicReset();
    DevSetMicEventPoster(nullptr);
    HandsetTest::TearDown();
  }
  std::vector<std::int32_t> events() {
    std::lock_guard<std::mutex> lock(recordMutex());
    std::vector<std::int32_t> codes;
    for (const MicEvent& e : micEvents()) codes.push_back(e.event);
    return codes;
  }
};

TEST_F(KaraokeTest, EachChangeIsAnEventAndNoChangeAnswersOne) {
  EXPECT_EQ(RkNxclMicSwitch(true), 1) << "already on";
  EXPECT_EQ(RkNxclMicSwitch(false), 0);
  EXPECT_EQ(RkNxclMicSetVolume(3), 0);
  EXPECT_EQ(RkNxclMicSetVolume(3), 1);
  EXPECT_EQ(RkNxclMicSetEchoLevel(2), 0);
  EXPECT_EQ(RkNxclMicGetVolume(), 3);
  EXPECT_EQ(events(), (std::vector<std::int32_t>{505, 500, 501}));
  EXPECT_EQ(RkNxclMicGetMaxVolume(), 5);
}

TEST_F(KaraokeTest, TheTwentyFirstUnreadEventHasNoTimeSlot) {
  for (int i = 0; i < 21; ++i) RkNxclMicSetVolume(i + 1);
  std::lock_guard<std::mutex> lock(recordMutex());
  ASSERT_EQ(micEvents().size(), 21u);
  EXPECT_EQ(micEvents()[0].slot, 0);
  EXPECT_EQ(micEvents()[19].slot, 19);
  EXPECT_EQ(micEvents()[20].slot, -1);
}

TEST_F(KaraokeTest, AReadTimeFreesItsSlot) {
  RkNxclMicSetVolume(1);
  std::int32_t high = -1, low = -1;
  EXPECT_EQ(RkNxclMicGetTime(0, &high, &low), 0);
  std::uint64_t stamp = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | static_cast<std::uint32_t>(low);
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LT(std::llabs(static_cast<long long>(stamp) - now), 5000) << "milliseconds since 1970";
  RkNxclMicSetVolume(2);
  std::lock_guard<std::mutex> lock(recordMutex());
  EXPECT_EQ(micEvents().back().slot, 0);
}

TEST_F(KaraokeTest, ThePitchScanWritesTheShorterArrayThenEnds) {
  project_.m_status.m_device.m_pitchInterval = 10;
  std::string file = ::testing::TempDir() + "karaoke_" + std::to_string(::getpid()) + ".csv";
  {
    std::ofstream out(file);
    for (int i = 0; i < 8; ++i) out << (10 + i) << "," << i << "\r\n";
  }
  project_.SetPath(kPathKaraoke, file);
  std::int32_t pitch[10] = {}, level[5] = {};
  ASSERT_EQ(RkNxclMicStartPitchScan(pitch, 10, level, 5), 0);
  EXPECT_EQ(RkNxclMicStartPitchScan(pitch, 10, level, 5), 1) << "one scan at a time";
  for (int i = 0; i < 300 && events().back() != 504; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(events(), (std::vector<std::int32_t>{502, 504}));
  EXPECT_EQ(RkNxclPitchScanGetCurrentIndex(), 5);
  EXPECT_EQ(pitch[4], 14);
  EXPECT_EQ(pitch[5], 0) << "nothing beyond the shorter array";
  EXPECT_EQ(RkNxclMicStopPitchScan(), 1) << "ended already";
  std::remove(file.c_str());
}

// Once a stop has returned, the stopped scan's arrays belong to the application again
// (the VM lets them move): a scan started at once after the stop must not wake the
// stopped one, which would go on writing into them.
TEST_F(KaraokeTest, AStoppedScanWritesNothingMoreEvenWhenANewOneStartsAtOnce) {
  project_.m_status.m_device.m_pitchInterval = 40;
  std::string file = ::testing::TempDir() + "karaoke_restart_" + std::to_string(::getpid()) + ".csv";
  {
    std::ofstream out(file);
    for (int i = 0; i < 8; ++i) out << (10 + i) << "," << (i + 1) << "\r\n";
  }
  project_.SetPath(kPathKaraoke, file);
  for (int round = 0; round < 3; ++round) {
    std::int32_t first[8] = {}, firstLevel[8] = {}, second[8] = {}, secondLevel[8] = {};
    ASSERT_EQ(RkNxclMicStartPitchScan(first, 8, firstLevel, 8), 0);
    for (int i = 0; i < 300 && RkNxclPitchScanGetCurrentIndex() < 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(RkNxclMicStopPitchScan(), 0);
    std::vector<std::int32_t> atStop(first, first + 8), levelsAtStop(firstLevel, firstLevel + 8);
    ASSERT_EQ(RkNxclMicStartPitchScan(second, 8, secondLevel, 8), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(std::vector<std::int32_t>(first, first + 8), atStop) << "round " << round;
    EXPECT_EQ(std::vector<std::int32_t>(firstLevel, firstLevel + 8), levelsAtStop) << "round " << round;
    EXPECT_EQ(second[0], 10) << "the new scan runs";
    ASSERT_EQ(RkNxclMicStopPitchScan(), 0);
  }
  std::remove(file.c_str());
}

TEST_F(KaraokeTest, LanguagesAreWholeItemsOfTheList) {
  project_.m_handset.m_optionPack.m_flags[OptionPack::kVoiceRecognition] = 1;
  std::u16string english = u"English", eng = u"Eng";
  auto units = [](const std::u16string& s) { return reinterpret_cast<const std::uint16_t*>(s.data()); };
  EXPECT_EQ(DevVoiceRecogFindLanguage(units(english), 7), 1);
  EXPECT_EQ(DevVoiceRecogFindLanguage(units(eng), 3), 0);
  EXPECT_EQ(DevGetLanguageList(), std::u16string(u"Japanese\0English\0\0", 18));
  project_.m_handset.m_optionPack.m_flags[OptionPack::kVoiceRecognition] = 0;
  EXPECT_EQ(DevVoiceRecogFindLanguage(units(english), 7), 0) << "recognition off: the list is \"false\"";
  project_.m_handset.m_ext.m_recognitionLanguages.clear();
  EXPECT_EQ(DevGetLanguageList(), u"error: languages not found.");
  project_.m_handset.m_ext.m_recognitionLanguages = std::string(49, 'a');
  EXPECT_EQ(DevGetLanguageList(), u"error: too many languages are set.");
}

}  // namespace
}  // namespace quor::testing
