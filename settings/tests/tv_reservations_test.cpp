/*
 * Checks TV reservations, the texts of a timed launch, and the readers for compass and location
 * values. Reservation times are twelve-digit texts of year, month, day, hour and minute, which are
 * parsed to seconds before being compared. The checks for duration, text, channel and overlap are
 * tested at the borders where their answer changes. The IsInvalid functions return true for bad
 * input, whereas the functions that change the list return 1 on success and 0 on refusal.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "launch_request_texts.h"
#include "test_support.h"
#include "tv_reservations.h"

namespace {

// Sets only the times; the other fields keep their defaults, which is enough for the overlap
// checks.
TVReserve Reserve(const char* start, const char* end) {
  TVReserve r;
  r.m_start = start;
  r.m_end = end;
  return r;
}

TEST(TvReservations, ParseAndCompareTimes) {
  const long long noon = ParseReserveTime("200601011200", 0);
  ASSERT_NE(noon, -1);
  // The second argument is added in minutes, so 11:30 plus 30 gives noon. The result itself is in
  // seconds, as the 3600 between 12:00 and 13:00 shows.
  EXPECT_EQ(ParseReserveTime("200601011130", 30), noon);
  EXPECT_EQ(ParseReserveTime("200601011300", 0) - noon, 3600);
  EXPECT_EQ(CompareReserveTimes(noon + 1, noon), 1);
  EXPECT_EQ(CompareReserveTimes(noon, noon), 0);
  EXPECT_EQ(CompareReserveTimes(noon, noon + 1), -1);
}

// A length from 60 to 14400 seconds, one minute to four hours, is allowed with both ends included.
// Equal start and end times fail as too short.
TEST(TvReservations, DurationLimitsAreInclusive) {
  EXPECT_FALSE(IsReserveDurationInvalid(0, 60));
  EXPECT_FALSE(IsReserveDurationInvalid(0, 14400));
  EXPECT_TRUE(IsReserveDurationInvalid(0, 59));
  EXPECT_TRUE(IsReserveDurationInvalid(0, 14401));
  EXPECT_TRUE(IsReserveDurationInvalid(100, 100));
}

TEST(TvReservations, TextAndChannelChecks) {
  EXPECT_FALSE(IsReserveTimeTextInvalid("200601010000"));
  // The length is right at twelve characters, so only the check of each character can find the x.
  EXPECT_TRUE(IsReserveTimeTextInvalid("2006010100x0"));
  EXPECT_TRUE(IsReserveTimeTextInvalid("20060101"));
  EXPECT_TRUE(HasControlCharacters("a\tb"));
  // 7F lies above the printable ASCII characters, so a test for values below a space alone would
  // miss it.
  EXPECT_TRUE(HasControlCharacters("a\x7f"));
  EXPECT_FALSE(HasControlCharacters("\x82\xa0 title"));  // Shift_JIS bytes are no controls
  EXPECT_FALSE(HasControlCharacters(""));
  EXPECT_FALSE(HasControlCharacters(nullptr));
  // Kind 1 takes channels 1 to 62. Kinds 2 and 3 both take 13, but only kind 2 takes 63. Channel
  // 20 suits a middle range, so its refusal for kinds 0 and 4 comes from the kind itself.
  const struct {
    int kind, channel;
    bool invalid;
  } cases[] = {
      {1, 1, false},  {1, 62, false}, {1, 63, true},  {1, 0, true},  {2, 12, true}, {2, 13, false},
      {2, 63, false}, {3, 63, true},  {3, 13, false}, {0, 20, true}, {4, 20, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTvChannelInvalid(c.kind, c.channel), c.invalid) << c.kind << "/" << c.channel;
}

TEST(TvReservations, OverlapRules) {
  TVInfo info;
  ASSERT_EQ(info.AddReserve(Reserve("200601011200", "200601011300")), 1);
  // Two reservations overlap only if each begins before the other ends, so touching at 13:00 or
  // 12:00 is allowed. For 11:00 to 14:00 neither end lies inside the stored hour, so testing the
  // end points alone would not be enough. The except value is a zero-based index, and -1 skips
  // nothing.
  const struct {
    const char* start;
    const char* end;
    int except;
    int found;
  } cases[] = {
      {"200601011300", "200601011400", -1, 0},  // begins when the other ends
      {"200601011100", "200601011200", -1, 0},  // ends when the other begins
      {"200601011230", "200601011400", -1, 1},  // begins half an hour before the other ends
      {"200601011259", "200601011400", -1, 1}, {"200601011100", "200601011400", -1, 1},  // encloses it
      {"200601011210", "200601011220", -1, 1},                                           // inside it
      {"200601011230", "200601011400", 0, 0},  // the reservation being edited is skipped
  };
  for (const auto& c : cases) EXPECT_EQ(FindOverlappingReserve(info, c.start, c.end, c.except), c.found) << c.start;
}

TEST(TvReservations, AddRemoveClear) {
  TVInfo info;
  for (int i = 0; i < 20; ++i) {
    TVReserve r;
    // Distinct channels from 13 to 32 identify the entries, so the checks after a removal can tell
    // whether the rest moved up in order.
    r.m_channel = 13 + i;
    EXPECT_EQ(info.AddReserve(r), 1);
  }
  EXPECT_EQ(info.AddReserve(TVReserve()), 0);  // a 21st
  EXPECT_EQ(info.m_reserveCount, 20);
  EXPECT_EQ(info.RemoveReserve(0), 1);
  EXPECT_EQ(info.m_reserveCount, 19);
  // Removing index 0 closes the gap: channel 14 moves to index 0 and channel 32 from index 19 to
  // 18. An index held across a removal may thus refer to another reservation.
  EXPECT_EQ(info.GetReserve(0)->m_channel, 14);
  EXPECT_EQ(info.GetReserve(18)->m_channel, 32);
  // Index 19 was valid before the removal. Access is bounded by the current count, not by the
  // capacity of 20.
  EXPECT_EQ(info.GetReserve(19), nullptr);
  EXPECT_EQ(info.RemoveReserve(19), 0);
  info.m_recording = 1;
  // Clearing also resets the recording mark, which would otherwise remain set with no reservation
  // left.
  EXPECT_EQ(info.ClearReserves(), 1);
  EXPECT_EQ(info.m_reserveCount, 0);
  EXPECT_EQ(info.m_recording, 0);
}

TEST(TvReservations, DefaultTimesStartAtTheNextFullHour) {
  // 2006-01-01 10:20:15 in Tokyo is 01:20:15 UTC, whatever zone the host is set to.
  const long long morning = 1136078415;
  TVReserve r;
  r.SetDefaultTimes(30, morning);
  EXPECT_EQ(r.m_start, "200601011100");
  EXPECT_EQ(r.m_end, "200601011130");
  // 10:20:15 plus 13 hours 30 minutes is 23:50:15, so the next full hour falls on the following
  // day and the date must change too.
  r.SetDefaultTimes(30, morning + (13 * 60 + 30) * 60);  // 23:50:15
  EXPECT_EQ(r.m_start, "200601020000");
  // The text holds no seconds, so parsing 10:20 gives 15 seconds less than the moment above. It
  // also shows that parsing uses Tokyo time, like the default times.
  EXPECT_EQ(ParseReserveTime("200601011020", 0), morning - 15);
}

TEST(TimerLaunch, TextsBecomeUtf8WithTheirLengths) {
  TimerDetailSet set;
  set.m_midletName = "\x82\xa0pp";  // "あpp" in Shift_JIS
  set.m_midletVendor = "Me";
  char name[256], vendor[256];
  uint32_t nameLength = 0, vendorLength = 0;
  EXPECT_EQ(IsTimerSetComplete(set), 1);
  EXPECT_EQ(GetLaunchRequestTexts(set, {name, &nameLength}, {vendor, &vendorLength}), 1);
  EXPECT_EQ(std::string(name, nameLength), "あpp");
  // The first character grows from two bytes in Shift_JIS to three in UTF-8, so the length is 3 +
  // 2 = 5. Lengths count converted bytes, neither characters nor source bytes.
  EXPECT_EQ(nameLength, 5u);
  EXPECT_EQ(std::string(vendor, vendorLength), "Me");

  set.m_midletVendor.clear();
  // An empty vendor makes the set incomplete, and the answer is then -1 rather than 0, so it must
  // not be tested as a plain truth value.
  EXPECT_EQ(IsTimerSetComplete(set), -1);
  set.m_midletName = "\x82";  // a lone lead byte converts to nothing
  EXPECT_EQ(GetLaunchRequestTexts(set, {name, &nameLength}, {vendor, &vendorLength}), -1);
}

}  // namespace

#include "status_readers.h"

namespace {

TEST(StatusReaders, InvalidReadingsAreMinusOne) {
  Jsr179Compass compass;
  compass.m_azimuth = 12.5f;
  compass.m_pitch = 30.0f;
  compass.m_pitchValid = 1;
  // A roll value is present but its valid flag is not set, so the reader must return -1 instead of
  // 50. Pitch has its flag set and passes through.
  compass.m_roll = 50.0f;
  const CompassReading c = ReadCompass(compass);
  EXPECT_EQ(c.azimuth, 12.5f);
  EXPECT_EQ(c.pitch, 30.0f);
  EXPECT_EQ(c.roll, -1.0f);

  Jsr179Location location;
  // Only the horizontal accuracy is marked valid, so its default of 10 comes through while
  // altitude and vertical accuracy read as -1. The latitude is returned without a flag being set
  // here.
  location.m_horizontalAccuracyValid = 1;
  const LocationReading l = ReadJsr179Location(location);
  EXPECT_EQ(l.latitude, 35.6552);
  EXPECT_EQ(l.altitude, -1.0f);
  EXPECT_EQ(l.horizontalAccuracy, 10.0f);
  EXPECT_EQ(l.verticalAccuracy, -1.0f);

  // A default status passes its coordinates on as whole numbers, unlike the fractional latitude of
  // the location above, so the two readings cannot be used interchangeably.
  const LocationStatusReading s = ReadLocationStatus(LocationStatus());
  EXPECT_EQ(s.latitude, 12835928);
  EXPECT_EQ(s.longitude, 50309515);
  EXPECT_EQ(s.positionText, "Remove From Spec at 2005.11.08");
}

}  // namespace
