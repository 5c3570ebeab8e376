// Television state and reservations: the add checks in their order, removal by number
// and times, reading back, and the project marked changed.
#include <ctime>

#include "device/handset/television.h"
#include "handset_test_support.h"

namespace quor::testing {
namespace {

// Drives the reservation calls the way an application does: a call returns at once, a job does the
// work, and the outcome arrives through the poster installed by SetUp as a pair of caller's
// context and result. The tests therefore wait for the jobs before they look at the last pair in
// joins. Negative results are refusals, a successful add gives the reservation's number, and a
// successful read or removal gives 0. Reservation times are made relative to the present, because
// the checks compare them with the clock.
std::vector<std::pair<std::int32_t, std::int32_t>>& joins() {
  static std::vector<std::pair<std::int32_t, std::int32_t>> j;
  return j;
}
int& tvEvents() {
  static int n = 0;
  return n;
}

class TelevisionTest : public HandsetTest {
 protected:
  void SetUp() override {
    HandsetTest::SetUp();
    joins().clear();
    tvEvents() = 0;
    // The posters are plain function pointers and cannot capture the fixture, which is why the
    // records live in function-level statics.
    DevSetTvPosters(
        [](std::int32_t target, std::int32_t result) -> std::int32_t {
          std::lock_guard<std::mutex> lock(recordMutex());
          joins().push_back({target, result});
          return 0;
        },
        [](std::int32_t code) -> std::int32_t {
          if (code == 600) ++tvEvents();
          return 1;
        });
    DevSetTvTimeState(1);
  }
  void TearDown() override {
    // The jobs must finish before the posters are taken away and the base fixture is torn down, or
    // a late job would work on state that is already gone.
    DevTvWaitForJobs();
    DevSetTvPosters(nullptr, nullptr);
    HandsetTest::TearDown();
  }
  // The handset's clock text (Asia/Tokyo, UTC+9 all year) of now + minutes, whatever the
  // host's zone: the suite runs under TZ=UTC and TZ=Asia/Tokyo.
  static std::string at(long long minutesFromNow, long long seconds = 0) {
    // The nine hours are added to the UTC time and the sum is then split with gmtime_r, so no zone
    // setting of the host takes part. At 20:30 UTC, at(0) gives 0530 of the next day.
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(minutesFromNow * 60 + seconds + 9 * 3600);
    std::tm wall{};
    gmtime_r(&t, &wall);
    // Twelve digits and the terminator need 13 bytes. Seconds are not printed, so times within the
    // same minute give equal texts.
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M", &wall);
    return text;
  }
  // Both texts must have at least 12 characters, since exactly 12 are copied into the fixed arrays
  // without a terminator.
  static TvReservation request(const std::string& start, const std::string& end, std::int32_t kind = 2,
                               std::int32_t channel = 20) {
    TvReservation r{};
    r.reservationKind = 1;
    r.broadcastKind = kind;
    r.channel = channel;
    for (int i = 0; i < 12; ++i) {
      r.start[i] = static_cast<std::uint16_t>(start[static_cast<std::size_t>(i)]);
      r.end[i] = static_cast<std::uint16_t>(end[static_cast<std::size_t>(i)]);
    }
    return r;
  }
  // The 0 checked here only says that the request was accepted; the verdict is the result of the
  // newest pair. The value -12345 stands for no pair at all and differs from the results the tests
  // expect.
  std::int32_t add(const TvReservation& r) {
    EXPECT_EQ(RkNxclTvAddReserve(&r, 77), 0);
    DevTvWaitForJobs();
    std::lock_guard<std::mutex> lock(recordMutex());
    return joins().empty() ? -12345 : joins().back().second;
  }
};

TEST_F(TelevisionTest, AddChecksTimesDurationsAndChannels) {
  struct Case {
    const char* name;
    TvReservation r;
    std::int32_t result;
  } cases[] = {
      {"started a minute ago", request(at(-1), at(60)), -13},
      {"started ten hours ago", request(at(-600), at(-540)), -13},
      {"lasts 59 seconds", request(at(120), at(120)), -15},
      {"cable channel 12", request(at(300), at(360), 2, 12), -101},
      {"start not digits", request("2030XX010000", at(360)), -102},
      {"exactly four hours", request(at(600), at(840)), 1},
      {"overlaps the first", request(at(700), at(760)), -12},
  };
  // The cases share one project and depend on their order. The four-hour one, from minute 600 to
  // 840, is stored as number 1, and the last one, from 700 to 760, is refused because it lies
  // inside it.
  for (const Case& c : cases) EXPECT_EQ(add(c.r), c.result) << c.name;
  EXPECT_EQ(project_.m_status.m_tv.m_reserveCount, 1);
  EXPECT_TRUE(project_.IsModified()) << "the developer sees the change";
  // Code 600 was posted once for seven requests, so refused ones do not announce a change.
  EXPECT_EQ(tvEvents(), 1);
  EXPECT_EQ(joins().back().first, 77);
}

TEST_F(TelevisionTest, TwentyStoredReservationsLeaveNoRoom) {
  // Starts are 70 minutes apart and each reservation lasts 60, which leaves gaps of 10 minutes and
  // no overlap. The last one ends at minute 1490, so the request at 3000 can fail only for lack of
  // room.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(add(request(at(100 + i * 70), at(160 + i * 70))), i + 1) << i;
  EXPECT_EQ(add(request(at(3000), at(3060))), -11);
}

TEST_F(TelevisionTest, RemovalNeedsTheStoredTimesAndReadingGivesTheReservationBack) {
  // Kept as texts and reused for the removal: calling at(100) again later could already give the
  // next minute, which would not match what was stored.
  std::string start = at(100), end = at(160);
  ASSERT_EQ(add(request(start, end)), 1);
  // The number will be right and the start one minute off, so the refusal is due to the times
  // alone.
  TvReservation wrong = request(at(101), end);
  wrong.number = 1;
  RkNxclTvRemoveReserve(&wrong, 5);
  DevTvWaitForJobs();
  EXPECT_EQ(joins().back().second, -17);
  EXPECT_EQ(project_.m_status.m_tv.m_reserveCount, 1);
  TvReservation read{};
  read.number = 1;
  std::uint16_t title[255];
  // The caller supplies the title's room; 255 units is the maximum that
  // RkNxclTvGetReserveText1MaxLength reports.
  read.title = title;
  RkNxclTvGetReserve(&read, 6);
  DevTvWaitForJobs();
  EXPECT_EQ(joins().back().second, 0);
  EXPECT_EQ(read.channel, 20);
  EXPECT_EQ(read.start[11], static_cast<std::uint16_t>(start[11]));
  EXPECT_EQ(read.titleLength, 0);
  TvReservation right = request(start, end);
  right.number = 1;
  RkNxclTvRemoveReserve(&right, 7);
  DevTvWaitForJobs();
  EXPECT_EQ(joins().back().second, 0);
  EXPECT_EQ(project_.m_status.m_tv.m_reserveCount, 0);
}

TEST_F(TelevisionTest, StateFollowsTheTunerAndTheInUseFlag) {
  project_.m_handset.m_optionPack.m_flags[OptionPack::kTv] = 1;
  project_.m_handset.m_ext.m_tvKinds = 1;
  // Indexed by the reception value, so reception 2 is the one state that answers 0.
  const std::int32_t expected[] = {-99, -2, 0, -3, -1};
  for (int state = 0; state <= 4; ++state) {
    project_.m_status.m_tv.m_reception = state;
    EXPECT_EQ(RkNxclTvGetState(1), expected[state]) << state;
  }
  EXPECT_EQ(RkNxclTvGetState(2), -1) << "no cable tuner";
  project_.m_status.m_tv.m_recording = 1;
  // Reception is still 4 from the loop, which gave -1 there. The -4 shows that a running recording
  // takes precedence over the reception state.
  EXPECT_EQ(RkNxclTvGetState(1), -4);
  // The missing request is not what gets reported: the state decides the answer first.
  EXPECT_EQ(RkNxclTvAddReserve(nullptr, 1), -4);
  EXPECT_EQ(RkNxclTvGetReserveText1MaxLength(), 255);
}

TEST_F(TelevisionTest, SplitModeDividesTheTwentyPlaces) {
  project_.m_handset.m_ext.m_tvReservationSupport = 4;
  project_.m_handset.m_ext.m_maxRecordings = 6;
  // Six of the twenty places go to kind 1 and the remaining 20 - 6 = 14 to kind 2.
  EXPECT_EQ(RkNxclTvGetReserveMaxCount(2), 14);
  EXPECT_EQ(RkNxclTvGetReserveMaxCount(1), 6);
  project_.m_handset.m_ext.m_tvReservationSupport = 3;
  // With support value 3 the limit of 6 is still set but no longer divides the places, so kind 1
  // gets all twenty.
  EXPECT_EQ(RkNxclTvGetReserveMaxCount(1), 20);
}

}  // namespace
}  // namespace quor::testing
