// The developer's handset events for both class libraries: the events posted, the texts
// kept for the application, and the end of an interruption (event 321).
#include <chrono>
#include <thread>

#include "device/handset/telephony.h"
#include "handset_test_support.h"
#include "vmhost/host_notices.h"

namespace quor::testing {
namespace {

// Fires single-letter handset events through PhoneDeviceTriggerEvent and compares what was posted,
// in order, with an expected list for the class library that the application kind selects: 1 for
// the first, 2 for the second. SetUp resets the shared device state and empties the event records,
// so a test starts from a known point. It also sets long timeouts, so an event 321 seen without
// waiting was caused by a trigger. Tests that want the timed end shorten a timeout and poll with
// waitFor, because the event then arrives after the trigger has returned.
class TelephonyTest : public HandsetTest {
 protected:
  void SetUp() override {
    HandsetTest::SetUp();
    PhoneDeviceReset();
    CvclTelephonyReset();
    PhoneDeviceInit(2);
    PhoneDeviceEnableEvents(false);
    PhoneDeviceSetCallTimeoutForTest(9999);
    CvclTelephonySetCallStateTimeForTest(2000);
    NAppSetApplicationKind(1);
    {
      // The records are also written by posts that arrive while a test is waiting, so they are
      // cleared under their mutex.
      std::lock_guard<std::mutex> lock(recordMutex());
      nxclEvents().clear();
      cvclEvents().clear();
    }
  }
  void TearDown() override {
    PhoneDeviceReset();
    CvclTelephonyReset();
    NAppSetApplicationKind(0);
    HandsetTest::TearDown();
  }
  // Polls every 10 ms against the steady clock, which a change of the host's time does not move.
  // The condition is evaluated once more after the deadline, so one that came true during the last
  // sleep still counts.
  static bool waitFor(std::function<bool()> done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }
};

// The length decides where the text ends, not a terminator, so a wrong length from the call shows
// up as a failed comparison.
std::u16string textOf(const std::uint16_t* units, std::int32_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(length));
}

TEST_F(TelephonyTest, IncomingCallKeepsTheCallersTextsUntilTheCallEnds) {
  project_.m_status.m_event.m_callerName = "Taro";
  project_.m_status.m_event.m_callerNumber = "0311112222";
  PhoneDeviceTriggerEvent('Q');
  std::uint16_t name[256], number[64];
  // Starting at -1 proves that the call writes both lengths: a value left untouched could not pass
  // as an empty text.
  std::int32_t nameLength = -1, numberLength = -1;
  EXPECT_EQ(RkNxclTelephonyGetCallingInfo(name, &nameLength, number, &numberLength), 0);
  EXPECT_EQ(textOf(name, nameLength), u"Taro");
  EXPECT_EQ(textOf(number, numberLength), u"0311112222");
  EXPECT_EQ(name[nameLength], 0) << "the rest is zero-filled";
  PhoneDeviceTriggerEvent('R');
  RkNxclTelephonyGetCallingInfo(name, &nameLength, number, &numberLength);
  // The call is over after 'R', so the name that was four units long is now reported as empty.
  EXPECT_EQ(nameLength, 0);
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{300, 0, 0}, {303, 0, 0}}))
      << "events disabled: no blocking argument and no call-timeout thread";
}

TEST_F(TelephonyTest, AnInterruptionEndsWithEventThreeTwentyOneAfterTheTimeout) {
  PhoneDeviceEnableEvents(true);
  // Replaces the 9999 of SetUp, so that the interruption runs out by itself within the 3000 ms
  // that waitFor allows.
  PhoneDeviceSetCallTimeoutForTest(300);
  auto start = std::chrono::steady_clock::now();
  PhoneDeviceTriggerEvent('Q');
  ASSERT_TRUE(waitFor([] { return nxclPosted().size() == 2; }, 3000));
  auto took = std::chrono::steady_clock::now() - start;
  // Only the lower bound is checked, since a busy host may deliver the event late. The start time
  // is taken before the trigger, so the measured span cannot come out shorter than the real one.
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{300, 0, -1}, {321, 0, -1}}))
      << "the blocking media type of option value 2 is -1";
}

TEST_F(TelephonyTest, AnotherEventEndsTheRunningInterruptionFirst) {
  PhoneDeviceEnableEvents(true);
  PhoneDeviceTriggerEvent('Q');
  PhoneDeviceTriggerEvent('R');
  // There is no wait here: with the timeout still at 9999, the 321 in the middle must come from
  // the second trigger, which closes the interruption before it posts its own 303.
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{300, 0, -1}, {321, 0, -1}, {303, 0, -1}}));
}

TEST_F(TelephonyTest, AnUnreadAlarmIsLostWhenTheNextOneComes) {
  PhoneDeviceTriggerEvent('E');
  PhoneDeviceTriggerEvent('E');
  EXPECT_NE(consoleText().find("[NxclPhoneDevice]: lost schedule alarm info.\n"), std::string::npos);
  // The second number of an alarm event is the id that the reading call takes; the two alarms got
  // 1 and 2.
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{302, 1, 0}, {302, 2, 0}}));
  std::uint16_t text[256];
  std::int32_t length = 0;
  EXPECT_EQ(RkNxclTelephonyGetScheduledAlarmInfo(1, text, &length), -1) << "the first was dropped";
  EXPECT_EQ(RkNxclTelephonyGetScheduledAlarmInfo(2, text, &length), 0);
  EXPECT_EQ(textOf(text, length), u"Lunch Time!");
  EXPECT_EQ(RkNxclTelephonyGetScheduledAlarmInfo(2, text, &length), -1) << "read once";
  EXPECT_EQ(length, 0);
  EXPECT_EQ(RkNxclTelephonyGetScheduledAlarmInfo(2, nullptr, &length), -1);
}

TEST_F(TelephonyTest, AMailArrivalRecordIsFetchedOnceByItsId) {
  // Kind 6 in the project is reported to the application as type 7, checked below.
  project_.m_status.m_event.m_mailKind = 6;
  PhoneDeviceTriggerEvent('W');
  ASSERT_EQ(nxclPosted().size(), 1u);
  // The id is taken from the posted event, as an application would do it, so the test does not
  // depend on how ids are made.
  std::int32_t id = nxclPosted()[0].value;
  std::uint16_t name[256], address[256];
  std::int32_t nameLength = 0, addressLength = 0, type = 0;
  EXPECT_EQ(RkNxclTelephonyGetReceivedInfo(id + 1000, name, &nameLength, address, &addressLength, &type), -1)
      << "a forged id is refused, not dereferenced";
  // Succeeds after the refused call above, which shows that a wrong id does not use up the record.
  EXPECT_EQ(RkNxclTelephonyGetReceivedInfo(id, name, &nameLength, address, &addressLength, &type), 0);
  EXPECT_EQ(textOf(address, addressLength), u"info@kelvarin.example.jp");
  EXPECT_EQ(type, 7);
  EXPECT_EQ(RkNxclTelephonyGetReceivedInfo(id, name, &nameLength, address, &addressLength, &type), -1);
}

TEST_F(TelephonyTest, FoldAndUnknownLettersForTheFirstLibrary) {
  PhoneDeviceTriggerEvent('F');
  PhoneDeviceTriggerEvent('X');
  PhoneDeviceTriggerEvent('q');
  // Only 'F' leaves an event. The lower-case 'q' posts nothing although 'Q' is an incoming call,
  // so the letters are case-sensitive.
  EXPECT_EQ(nxclPosted(), (std::vector<PostedEvent>{{330, 0, 0}}));
}

TEST_F(TelephonyTest, SecondLibraryCallEndedWithinTwoSecondsPostsTheEndBeforeTheHangUp) {
  NAppSetApplicationKind(2);
  TelephonySetCallEventsEnabled(true);
  PhoneDeviceTriggerEvent('Q');
  PhoneDeviceTriggerEvent('R');
  PhoneDeviceTriggerEvent('X');
  // 'R' follows at once, well inside the 2000 ms call state time of SetUp, so the 321 is posted by
  // the hang-up and precedes its 303. The 'X' adds nothing.
  EXPECT_EQ(cvclPosted(), (std::vector<PostedEvent>{{300, 0, -1}, {321, 0, 0}, {303, 0, 0}}));
  EXPECT_TRUE(nxclPosted().empty());
}

TEST_F(TelephonyTest, SecondLibraryCallEndsByItselfAfterTheCallStateTime) {
  NAppSetApplicationKind(2);
  TelephonySetCallEventsEnabled(true);
  // Shortened from 2000 so that the 321 comes without a second trigger.
  CvclTelephonySetCallStateTimeForTest(200);
  project_.m_status.m_event.m_cvclMailKind = 4;
  PhoneDeviceTriggerEvent('W');
  ASSERT_TRUE(waitFor([] { return cvclPosted().size() == 2; }, 3000));
  EXPECT_EQ(cvclPosted(), (std::vector<PostedEvent>{{301, 0, -1}, {321, 0, 0}}));
  std::uint16_t name[256], address[256];
  std::int32_t nameLength = 0, addressLength = 0, type = 0;
  // The record is still readable after the 321 has been posted; mail kind 4 comes back as type
  // 102.
  EXPECT_EQ(RkCvclTelephonyGetReceivedInfo(0, name, &nameLength, address, &addressLength, &type), 0);
  EXPECT_EQ(type, 102);
  EXPECT_EQ(RkCvclTelephonyGetReceivedInfo(0, nullptr, &nameLength, address, &addressLength, &type), -1);
}

TEST_F(TelephonyTest, SecondLibraryEventsAreIgnoredWhileDisabledExceptTheFold) {
  NAppSetApplicationKind(2);
  PhoneDeviceTriggerEvent('Q');
  PhoneDeviceTriggerEvent('A');
  PhoneDeviceTriggerEvent('F');
  // Call events were not enabled in this test, so 'Q' and 'A' leave no trace, while the fold event
  // does not depend on that switch.
  EXPECT_EQ(cvclPosted(), (std::vector<PostedEvent>{{330, 0, 0}}));
}

}  // namespace
}  // namespace quor::testing
