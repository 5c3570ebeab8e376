/*
 * Checks the settings records one by one: their stored sizes, how older versions load, which
 * values are refused, and that changed records survive storing and loading. Most tests follow one
 * path: bytes come from StoreBytes or are put together by hand with the Bytes helper, LoadRecord
 * turns them into a record, and the fields or the bytes stored again are compared. A record's
 * version decides which fields are in its bytes, so setting an old version before storing yields
 * the old layout. Some records move to the newest version on loading and others keep the one they
 * had.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "child_window_def.h"
#include "handset_setting.h"
#include "java_setting.h"
#include "option_setting.h"
#include "status_setting.h"
#include "test_support.h"

namespace {

// Builds old-layout bytes by hand.
class Bytes {
 public:
  // Returning the object lets a test write a record as one chain in file order: the version first,
  // then each field.
  Bytes& Int(int32_t v) {
    ar.WriteInt(v);
    return *this;
  }
  Bytes& Text(const std::string& t) {
    ar.WriteText(t);
    return *this;
  }
  // Writes consecutive numbers, so each field gets a value of its own and one read from the wrong
  // place is noticed.
  Bytes& Ints(int count, int32_t first) {
    for (int i = 0; i < count; ++i) ar.WriteInt(first + i);
    return *this;
  }
  std::string str() const { return ar.Bytes(); }
  CArchive ar;
};

TEST(SettingsRecords, DefaultSizesInTheFile) {
  // Six numbers of 4 bytes. These totals are also the steps between the offsets in the project
  // file, so a change here moves everything stored after the record.
  EXPECT_EQ(StoreBytes(CChildWindowDef()).size(), 24u);
  EXPECT_EQ(StoreBytes(CHandsetSetting()).size(), 1127u);
  EXPECT_EQ(StoreBytes(CJavaSetting()).size(), 118u);
  EXPECT_EQ(StoreBytes(COptionSetting()).size(), 43u);
  EXPECT_EQ(StoreBytes(CStatusSetting()).size(), 1642u + std::strlen(EventInfo::kDefaultMailAddress));
}

TEST(SettingsRecords, FontFaceIsShiftJis) {
  EXPECT_EQ(Hex(WinFontRec::kDefaultFace), "82 6C 82 72 20 83 53 83 56 83 62 83 4E");
  const std::string bytes = StoreBytes(UseFont());
  // Version, then the first font: version, face (13 bytes after its prefix), size 20.
  EXPECT_EQ(Hex(bytes.substr(8, 1)), "0D");
  // The offset is 4 bytes for the outer version, 4 for the font's version, 1 for the length and 13
  // for the face: 22. The first four bytes are 20, low byte first.
  EXPECT_EQ(Hex(bytes.substr(22, 6)), "14 00 00 00 00 80");
}

TEST(SettingsRecords, ChildWindowLayout) {
  CChildWindowDef def;
  def.SetPlacement(295, 328, 525, 245, true);
  // Numbers are stored low byte first: E8 03 is 1000, the version, then come the shown flag 1, 27
  // 01 = 295, 48 01 = 328, 0D 02 = 525 and F5 = 245.
  EXPECT_EQ(Hex(StoreBytes(def)), "E8 03 00 00 01 00 00 00 27 01 00 00 48 01 00 00 0D 02 00 00 F5 00 00 00");
  CChildWindowDef assigned;
  assigned.SetVersion(1234);
  assigned = def;
  EXPECT_EQ(assigned.GetVersion(), 1234);  // assignment leaves the version
  EXPECT_EQ(assigned.GetWidth(), 525);
  CChildWindowDef copied(assigned);
  EXPECT_EQ(copied.GetVersion(), 1234);  // copy construction takes it along
}

TEST(SettingsRecords, DefaultWindowRectTexts) {
  // The text gives width and height, while the result holds edges: right is 295 + 525 = 820 and
  // bottom 328 + 245 = 573. Blanks after the commas are allowed.
  const WindowRect r = ParseWindowRectText("295,  328, 525, 245");
  EXPECT_EQ(r.left, 295);
  EXPECT_EQ(r.top, 328);
  EXPECT_EQ(r.right, 820);
  EXPECT_EQ(r.bottom, 573);
  const WindowRect history = GetDefaultWindowRect(kWindowHistory);
  EXPECT_EQ(history.left, 280);
  EXPECT_EQ(history.right - history.left, 280);
  EXPECT_EQ(history.bottom - history.top, 141);
  EXPECT_FALSE(IsWindowShownByDefault(kWindowHistory));
  EXPECT_TRUE(IsWindowShownByDefault(kWindowConsole));
}

TEST(VersionGates, OptionPack1003ReadsTwentyTwoFlagsAndBecomes1007) {
  // Flags 1 to 22 are in the bytes and the remaining six keep their default of 0. Storing
  // afterwards writes all 28, since the version has moved on to 1007.
  const std::string old = Bytes().Int(1003).Ints(22, 1).str();
  OptionPack pack = LoadRecord<OptionPack>(old);
  EXPECT_EQ(pack.GetVersion(), 1007);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(pack.m_flags[i], i + 1);
  for (int i = 22; i < 28; ++i) EXPECT_EQ(pack.m_flags[i], 0);
  EXPECT_EQ(StoreBytes(pack).size(), 4u + 28 * 4);
}

TEST(VersionGates, OptionPackGroups) {
  // Stored version → flags in the file.
  const std::pair<int32_t, int> cases[] = {{1000, 13}, {1001, 19}, {1002, 20}, {1004, 25},
                                           {1005, 26}, {1006, 27}, {1007, 28}};
  for (auto [version, flags] : cases) {
    OptionPack pack = LoadRecord<OptionPack>(Bytes().Int(version).Ints(flags, 100).str());
    // The last flag present proves that the whole group was read, and the next one that reading
    // went no further. For version 1002, flag 19 holds 119 and flag 20 keeps its default of 1.
    EXPECT_EQ(pack.m_flags[flags - 1], 100 + flags - 1) << version;
    if (flags < 28) {
      EXPECT_EQ(pack.m_flags[flags], flags == 20 ? 1 : 0) << version;  // the 21st defaults to 1
    }
  }
}

TEST(VersionGates, HandsetVersionThousandKeepsLaterMembersAtDefaults) {
  CHandsetSetting old;
  old.SetVersion(1000);
  old.m_speed.m_speed = 4;
  old.m_addressSupport.m_groups[0] = "changed";
  old.m_displayStatus.m_rotation = 1;
  // Version 1000 leaves out the address support (4 + 80 + 8 bytes), the landscape display (20) and
  // the display status (8), so 1007 bytes remain. The changed group name and rotation are lost
  // here, which is why their defaults come back below.
  const std::string bytes = StoreBytes(old);
  EXPECT_EQ(bytes.size(), 1127u - (4 + 10 * 8 + 8) - 20 - 8);  // no groups, landscape, rotation
  CHandsetSetting read = LoadRecord<CHandsetSetting>(bytes);
  EXPECT_EQ(read.GetVersion(), 1002);
  EXPECT_EQ(read.m_speed.m_speed, 4);
  EXPECT_EQ(read.m_addressSupport.m_groups[0], "Group01");
  EXPECT_EQ(read.m_displayStatus.m_rotation, 0);
  EXPECT_EQ(StoreBytes(read).size(), 1127u);
}

TEST(VersionGates, SystemPropertyThousandStaysThousand) {
  // Three texts, without the user agent. The version stays at 1000 after loading, so storing gives
  // back the same bytes and the default user agent is not written.
  const std::string old = Bytes().Int(1000).Text("P").Text("en").Text("UTF-8").str();
  SystemProperty property = LoadRecord<SystemProperty>(old);
  EXPECT_EQ(property.GetVersion(), 1000);
  EXPECT_EQ(property.m_encoding, "UTF-8");
  EXPECT_EQ(property.m_userAgent, SystemProperty::kDefaultUserAgent);
  EXPECT_EQ(StoreBytes(property), old);
}

TEST(VersionGates, StorageInfoThousandBecomes1001) {
  StorageInfo old;
  old.SetVersion(1000);
  old.m_cardFolder = "D:\\card";
  StorageInfo read = LoadRecord<StorageInfo>(StoreBytes(old));
  EXPECT_EQ(read.GetVersion(), 1001);
  EXPECT_EQ(read.m_cardFolder, "D:\\card");
  EXPECT_EQ(read.m_handsetFreeSize, 8192000);
  // The newer layout has 8 more bytes, and the free size, which the old one did not carry, holds
  // its default.
  EXPECT_EQ(StoreBytes(read).size(), StoreBytes(old).size() + 8);
}

TEST(VersionGates, ExtSetting10001KeepsVideoDefaults) {
  ExtSetting old;
  old.SetVersion(10001);
  old.m_maxRecordings = 7;
  old.m_videoFormat = 1;
  old.m_locationFromFile = 1;
  // The recording limit belongs to this version, but the video format and the location flag do
  // not. They were changed above so that their defaults after loading, 4 and 0, cannot be mistaken
  // for stored values.
  const std::string bytes = StoreBytes(old);
  ExtSetting read = LoadRecord<ExtSetting>(bytes);
  EXPECT_EQ(read.GetVersion(), 10003);
  EXPECT_EQ(read.m_maxRecordings, 7);
  EXPECT_EQ(read.m_videoFormat, 4);
  EXPECT_EQ(read.m_locationFromFile, 0);
  EXPECT_EQ(StoreBytes(read).size(), bytes.size() + 8 + 10 * 20 + 4);
}

TEST(VersionGates, IrdaSettingThousandBecomes1001) {
  const std::string old = Bytes().Int(1000).Text("peer").Int(99).Text("bt").Text("host").str();
  IrdaSetting irda = LoadRecord<IrdaSetting>(old);
  EXPECT_EQ(irda.GetVersion(), 1001);
  EXPECT_EQ(irda.m_obexPort, 99);
  EXPECT_EQ(irda.m_btSimulatorHost, "host");
  EXPECT_EQ(irda.m_irSimpleModes, 3);
  // The upgraded record ends with the default 3, a field the old bytes did not have.
  EXPECT_EQ(StoreBytes(irda), Bytes().Int(1001).Text("peer").Int(99).Text("bt").Text("host").Int(3).str());
}

TEST(VersionGates, DeviceSettingKeepsTheVersionRead) {
  const std::string old = Bytes().Int(1000).Ints(6, 2).Text(".\\w.csv").str();
  DeviceSetting device = LoadRecord<DeviceSetting>(old);
  // No upgrade takes place here: the record stays at 1000 although it loads in full. The numbers
  // run from 2 to 7, so the sixth field holds 7.
  EXPECT_EQ(device.GetVersion(), 1000);
  EXPECT_EQ(device.m_useWakeUpParameters, 7);
  EXPECT_EQ(StoreBytes(device), old);
}

TEST(VersionGates, OptionSettingThousandBecomes1001) {
  const std::string old = Bytes().Int(1000).Int(1).Text(".\\other.txt").Int(2).str();
  COptionSetting option = LoadRecord<COptionSetting>(old);
  EXPECT_EQ(option.GetVersion(), 1001);
  EXPECT_EQ(option.m_installDomainChoice, 2);
  EXPECT_EQ(option.m_reserved2, 8000);
  EXPECT_EQ(option.m_reserved3, 2800);
  // The log file name ".\\other.txt" has 11 characters, two more than the default, hence 43 + 2
  // once the fields of version 1001 have been added.
  EXPECT_EQ(StoreBytes(option).size(), 43u + 2);
}

// True when every record, stored, loads again; false when loading refuses one.
template <typename... Records>
bool AllLoadAgain(const Records&... records) {
  // The fold over the comma handles the records from left to right and stops at the first refusal.
  // Exceptions of another type pass through and fail the test, so they are not taken for a
  // refusal.
  try {
    (LoadRecord<Records>(StoreBytes(records)), ...);
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

// An angle outside the position dialog's range is refused, in either layout: whole
// arc-seconds (1000) or hundredths (1001); a hundredfold that would leave 32 bits too.
TEST(LoadedRanges, LocationStatusAnglesOutsideTheirRangesAreRefused) {
  // 180 degrees are 180 * 3600 = 648000 arc-seconds, or 64800000 hundredths; latitude has half of
  // that. 21474836 times 100 still fits into 32 bits, so it has to be caught by the range, while
  // INT32_MAX times 100 does not fit and must not wrap round into it.
  const struct {
    int32_t version, longitude, latitude;
    bool accepted;
  } cases[] = {
      {1000, 648000, 324000, true}, {1000, -648000, -324000, true},     {1000, 648001, 0, false},
      {1000, 0, -324001, false},    {1000, 21474836, -21474836, false}, {1000, INT32_MAX, 0, false},
      {1000, 0, INT32_MIN, false},  {1001, 64800000, -32400000, true},  {1001, -64800001, 0, false},
      {1001, 0, 32400001, false},   {1001, 2147483600, 0, false},
  };
  for (const auto& c : cases) {
    const std::string bytes = Bytes().Int(c.version).Int(c.longitude).Int(c.latitude).Int(250).Text("here").str();
    // Held in 64 bits so that the expected product is not itself computed in 32.
    const int64_t scale = c.version == 1000 ? 100 : 1;
    if (c.accepted) {
      LocationStatus location = LoadRecord<LocationStatus>(bytes);
      EXPECT_EQ(location.m_longitude, c.longitude * scale);
      EXPECT_EQ(location.m_latitude, c.latitude * scale);
    } else {
      EXPECT_THROW(LoadRecord<LocationStatus>(bytes), CArchiveException)
          << c.version << ": " << c.longitude << " " << c.latitude;
    }
  }
}

// Each stored value of the location and compass records is checked against its dialog's
// range when loaded: the edges load, a step beyond them and NaN are refused.
TEST(LoadedRanges, LocationAndCompassValuesOutsideTheirRangesAreRefused) {
  // Comparisons with NaN are false, so a check written as "below low or above high" would let it
  // pass.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each setter changes one field and leaves the other record at its defaults, which have to load
  // as well. Longitude, azimuth and roll exclude their upper end: 180 or 360 is refused, and the
  // high column holds a value just below it.
  const struct {
    const char* field;
    void (*set)(Jsr179Location&, Jsr179Compass&, double);
    double low, high, beyondLow, beyondHigh;
  } cases[] = {
      {"latitude", [](Jsr179Location& l, Jsr179Compass&, double v) { l.m_latitude = v; }, -90, 90, -90.001, 90.001},
      {"longitude", [](Jsr179Location& l, Jsr179Compass&, double v) { l.m_longitude = v; }, -180, 179.9999999, -180.001,
       180},
      {"altitude", [](Jsr179Location& l, Jsr179Compass&, double v) { l.m_altitude = float(v); }, 0, 10000, -1, 10001},
      {"horizontal accuracy", [](Jsr179Location& l, Jsr179Compass&, double v) { l.m_horizontalAccuracy = float(v); }, 0,
       1000, -1, 1001},
      {"vertical accuracy", [](Jsr179Location& l, Jsr179Compass&, double v) { l.m_verticalAccuracy = float(v); }, 0,
       1000, -1, 1001},
      {"azimuth", [](Jsr179Location&, Jsr179Compass& c, double v) { c.m_azimuth = float(v); }, 0, 359.99f, -1, 360},
      {"pitch", [](Jsr179Location&, Jsr179Compass& c, double v) { c.m_pitch = float(v); }, -90, 90, -91, 91},
      {"roll", [](Jsr179Location&, Jsr179Compass& c, double v) { c.m_roll = float(v); }, -180, 179.99f, -181, 180},
  };
  // Fresh records for each value keep an earlier bad one from causing the refusal.
  const auto loads = [](void (*set)(Jsr179Location&, Jsr179Compass&, double), double value) {
    Jsr179Location location;
    Jsr179Compass compass;
    set(location, compass, value);
    return AllLoadAgain(location, compass);
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(loads(c.set, c.low)) << c.field;
    EXPECT_TRUE(loads(c.set, c.high)) << c.field;
    EXPECT_FALSE(loads(c.set, c.beyondLow)) << c.field;
    EXPECT_FALSE(loads(c.set, c.beyondHigh)) << c.field;
    EXPECT_FALSE(loads(c.set, nan)) << c.field;
  }
}

// A count sizes a list the sheets fill: one outside 0..its capacity is refused before
// anything is built from it (a crafted 0x7FFFFFFF froze the TV reservation page).
TEST(LoadedRanges, CountsOutsideTheirRangesAreRefused) {
  const struct {
    const char* field;
    void (*set)(TVInfo&, ExtSetting&, int32_t);
    int32_t capacity;
  } cases[] = {
      {"TV reservations", [](TVInfo& tv, ExtSetting&, int32_t n) { tv.m_reserveCount = n; }, TVInfo::kMaxReserves},
      {"cameras", [](TVInfo&, ExtSetting& ext, int32_t n) { ext.m_cameraCount = n; }, ExtSetting::kMaxSets},
      {"videos", [](TVInfo&, ExtSetting& ext, int32_t n) { ext.m_videoCount = n; }, ExtSetting::kMaxSets},
  };
  const auto loads = [](void (*set)(TVInfo&, ExtSetting&, int32_t), int32_t count) {
    TVInfo tv;
    ExtSetting ext;
    set(tv, ext, count);
    return AllLoadAgain(tv, ext);
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(loads(c.set, 0)) << c.field;
    EXPECT_TRUE(loads(c.set, c.capacity)) << c.field;
    // The capacity itself is a valid count, so the first bad value above it is capacity + 1. The
    // extremes show that neither sign slips through.
    for (int32_t bad : {-1, c.capacity + 1, 2737189, INT32_MAX, INT32_MIN})
      EXPECT_FALSE(loads(c.set, bad)) << c.field << " " << bad;
  }
}

TEST(VersionGates, LocationStatusThousandIsInArcSecondsLongitudeFirst) {
  // The numbers differ so that swapping the two angles would show. Whole arc-seconds become
  // hundredths: 503095 turns into 50309500 for the longitude.
  const std::string old = Bytes().Int(1000).Int(503095).Int(128359).Int(250).Text("here").str();
  LocationStatus location = LoadRecord<LocationStatus>(old);
  EXPECT_EQ(location.GetVersion(), 1001);
  EXPECT_EQ(location.m_longitude, 50309500);
  EXPECT_EQ(location.m_latitude, 12835900);
  EXPECT_EQ(location.m_reportDelay, 250);
  EXPECT_EQ(location.m_positionText, "here");
  EXPECT_EQ(StoreBytes(location), Bytes().Int(1001).Int(50309500).Int(12835900).Int(250).Text("here").str());
}

TEST(VersionGates, QuorSystemPropertyThousandHasTwoTexts) {
  const std::string old = Bytes().Int(1000).Text("true").Text("11").str();
  QuorSystemProperty property = LoadRecord<QuorSystemProperty>(old);
  EXPECT_EQ(property.GetVersion(), 1000);
  EXPECT_EQ(property.m_resumeMode, "11");
  EXPECT_EQ(property.m_networkConfiguration, "0");
  EXPECT_EQ(StoreBytes(property), old);
  // Only exactly 1007 carries the third text.
  const std::string later = Bytes().Int(1008).Text("true").Text("1").str();
  // A version newer than 1007 is read with two texts and kept, so the bytes come back unchanged; a
  // test for "1007 or later" would look for a third text here.
  EXPECT_EQ(StoreBytes(LoadRecord<QuorSystemProperty>(later)), later);
}

TEST(VersionGates, EventInfoCvclKindZeroReadsAsOne) {
  // Takes and returns Bytes by value, so each call extends its own copy and the caller can append
  // the last number or leave it out, as version 1000 does.
  const auto texts = [](Bytes b) { return b.Text("1").Text("n").Int(3).Text("a@b").Text("s").Text("alarm"); };
  EventInfo stored = LoadRecord<EventInfo>(texts(Bytes().Int(1001)).Int(0).str());
  EXPECT_EQ(stored.m_cvclMailKind, 1);
  EXPECT_EQ(stored.m_mailKind, 3);
  EventInfo old = LoadRecord<EventInfo>(texts(Bytes().Int(1000)).str());
  EXPECT_EQ(old.GetVersion(), 1001);
  EXPECT_EQ(old.m_cvclMailKind, 1);
  EventInfo kept = LoadRecord<EventInfo>(texts(Bytes().Int(1001)).Int(4).str());
  EXPECT_EQ(kept.m_cvclMailKind, 4);
}

TEST(VersionGates, SipHistoryStoresSevenTextsAndTheTime) {
  SipHistorySet history;
  for (int i = 0; i < 8; ++i) history.m_texts[i] = std::string(1, char('a' + i));
  history.m_extra = "not stored";
  const std::string bytes = StoreBytes(history);
  // 4 for the version, 7 texts of one character with a length byte each, and 5 numbers for the
  // time: 38 bytes. The eighth text and the extra one are left out, so the eighth reads back
  // empty.
  EXPECT_EQ(bytes.size(), 4u + 7 * 2 + 5 * 4);
  SipHistorySet read = LoadRecord<SipHistorySet>(bytes);
  EXPECT_EQ(read.m_texts[6], "g");
  EXPECT_EQ(read.m_texts[7], "");
  EXPECT_EQ(read.m_year, 2007);
}

// Changes fields throughout each record, including those of the latest version groups.
CHandsetSetting ChangedHandset() {
  CHandsetSetting h;
  h.m_mainDisplay.m_width = 480;
  h.m_subDisplay.m_supported = 1;
  h.m_javaVm.m_reserved[3] = 9;
  h.m_useFont.m_fonts[3].m_faceName = "IPAGothic";
  h.m_useFont.m_fonts[2].m_pitchAndFamily = 49;
  h.m_optionPack.m_flags[OptionPack::kQuorVrt] = 1;
  h.m_systemProperty.m_useOwnUserAgent = 1;
  h.m_storage.m_cardFreeSize = -1;
  h.m_ext.m_locationFromFile = 1;
  // Becomes the second size in the list, at index 1, because a new record already has one.
  h.m_ext.AddCameraSet(640, 480);
  h.m_ext.m_videos[9].m_height = 999;
  h.m_imei.m_imei = "123456789012345";
  h.m_myPhoneNumber.m_number = "09012345678";
  h.m_speed.m_speed = 6;
  h.m_addressSupport.m_mailSearch = 0;
  h.m_landscapeDisplay.m_extraHeight = 11;
  h.m_displayStatus.m_rotation = 1;
  return h;
}

CJavaSetting ChangedJava() {
  CJavaSetting j;
  j.m_device.m_wakeUpParameterFile = "/abs/wake.csv";
  j.m_network.m_proxyAddress = "proxy.example";
  j.m_network.m_proxyPort = 8080;
  j.m_irda.m_irSimpleModes = 1;
  j.m_motionSensor.m_comPort = 5;
  return j;
}

// Latitude sits exactly on its lower limit, and the roll and the longitude are negative fractions,
// which would expose a lost sign or rounding.
CStatusSetting ChangedStatus() {
  CStatusSetting s;
  s.m_handset.m_mannerMode = 1;
  s.m_location.m_latitude = -32400000;
  s.m_mailBox.m_addressBook = "C:\\book.csv";
  TVReserve reserve;
  reserve.m_title = "news";
  reserve.m_start = "200701020300";
  s.m_tv.AddReserve(reserve);
  s.m_device.m_voices[19].m_value2 = 5;
  s.m_call.m_lastTime = 32767;
  s.m_compass.m_roll = -179.5f;
  s.m_jsr179Location.m_longitude = -0.1234567;
  s.m_event.m_cvclMailKind = 3;
  s.m_sipHistory.m_minute = 59;
  s.m_timerHistory.m_midletVendor = "vendor";
  s.m_sipDetail.m_texts[7] = "/app/data";
  s.m_timerDetail.m_midletName = "name";
  s.m_quorSystemProperty.m_networkConfiguration = "null";
  return s;
}

COptionSetting ChangedOption() {
  COptionSetting o;
  // An empty text is a value of its own and must not turn back into the default file name on
  // loading.
  o.m_logFile = "";
  o.m_reservedText = "x";
  o.m_reserved4 = -5;
  return o;
}

template <class Record>
void ExpectRoundTrip(const Record& changed, const char* name) {
  const std::string bytes = StoreBytes(changed);
  // Guards the test itself: if the changed record stored the same bytes as a new one, the
  // comparisons below would prove nothing.
  EXPECT_NE(bytes, StoreBytes(Record())) << name;
  const Record read = LoadRecord<Record>(bytes);
  EXPECT_EQ(StoreBytes(read), bytes) << name;
  Record copied;
  // Copy leaves versions alone, so the bytes can match because the changed records keep the
  // current versions. A record with an old version inside would differ here.
  copied.Copy(read);
  EXPECT_EQ(StoreBytes(copied), bytes) << name;
}

TEST(RoundTrip, EverySettingsRecord) {
  ExpectRoundTrip(ChangedHandset(), "handset");
  ExpectRoundTrip(ChangedJava(), "java");
  ExpectRoundTrip(ChangedStatus(), "status");
  ExpectRoundTrip(ChangedOption(), "option");
}

TEST(RoundTrip, ReadValuesArriveInTheirFields) {
  // Equal bytes cannot show that two fields holding the same value were read into each other's
  // place. This test therefore looks at named fields after loading.
  const CStatusSetting s = LoadRecord<CStatusSetting>(StoreBytes(ChangedStatus()));
  EXPECT_EQ(s.m_tv.m_reserveCount, 1);
  EXPECT_EQ(s.m_tv.m_reserves[0].m_title, "news");
  EXPECT_FLOAT_EQ(s.m_compass.m_roll, -179.5f);
  EXPECT_DOUBLE_EQ(s.m_jsr179Location.m_longitude, -0.1234567);
  EXPECT_EQ(s.m_sipDetail.m_texts[7], "/app/data");
  const CHandsetSetting h = LoadRecord<CHandsetSetting>(StoreBytes(ChangedHandset()));
  EXPECT_EQ(h.m_ext.m_cameraCount, 2);
  EXPECT_EQ(h.m_ext.m_cameras[1].m_width, 640);
  // The rotation is set to 1 in the changed handset, so the current display is the landscape one,
  // whose extra height was set to 11.
  EXPECT_EQ(h.GetCurrentMainDisplay().m_extraHeight, 11);
  EXPECT_EQ(h.m_useFont.m_fonts[3].m_faceName, "IPAGothic");
}

TEST(SettingsRecords, CopyLeavesVersionsAndCopyConstructionTakesThem) {
  CHandsetSetting source = ChangedHandset();
  source.m_systemProperty.SetVersion(1000);
  CHandsetSetting target;
  target.Copy(source);
  // The target keeps its own 1004 while the values come across; the constructor below takes the
  // source's 1000 too, and with it the old layout for storing.
  EXPECT_EQ(target.m_systemProperty.GetVersion(), 1004);
  EXPECT_EQ(target.m_imei.m_imei, "123456789012345");
  CHandsetSetting constructed(source);
  EXPECT_EQ(constructed.m_systemProperty.GetVersion(), 1000);
}

TEST(ExtSetting, CameraAndVideoSizeLists) {
  ExtSetting ext;
  EXPECT_EQ(ext.GetCameraSet(1), nullptr);
  // A new record starts with one size, so nine more fill the ten places. Index 9 then holds the
  // last one added, with height 200 + 9.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(ext.AddCameraSet(100 + i, 200 + i), 1);
  const std::string full = StoreBytes(ext);
  EXPECT_EQ(ext.AddCameraSet(1, 1), 0);  // an eleventh size changes nothing
  // The full list is compared as bytes, so neither the count nor an existing size may have moved
  // when the addition was refused.
  EXPECT_EQ(StoreBytes(ext), full);
  ASSERT_NE(ext.GetCameraSet(9), nullptr);
  EXPECT_EQ(ext.GetCameraSet(9)->m_height, 209);
  EXPECT_EQ(ext.GetCameraSet(-1), nullptr);
  EXPECT_EQ(ext.ClearCameraSets(), 1);
  // Clearing removes the initial size as well, which leaves even index 0 without an entry.
  EXPECT_EQ(ext.GetCameraSet(0), nullptr);

  VideoSet video;
  video.m_mailMode = 0;
  EXPECT_EQ(ext.AddVideoSet(video), 1);
  // The added video is at index 1 because this list also begins with one entry.
  ASSERT_NE(ext.GetVideoSet(1), nullptr);
  EXPECT_EQ(ext.GetVideoSet(1)->m_mailMode, 0);
  EXPECT_EQ(ext.ClearVideoSets(), 1);
  EXPECT_EQ(ext.GetVideoSet(0), nullptr);
}

TEST(MainDisplay, ScreenHeightIsTheLargerOne) {
  MainDisplay d;
  // The result is the larger of the full-screen height and the normal height plus the extra one.
  // With 200 for the full screen, 260 + 30 = 290 still wins; once the extra height is 0, 260 is
  // left and remains above 200.
  EXPECT_EQ(d.GetScreenHeight(), 290);
  d.m_fullScreenHeight = 200;
  EXPECT_EQ(d.GetScreenHeight(), 290);
  d.m_extraHeight = 0;
  EXPECT_EQ(d.GetScreenHeight(), 260);
}

}  // namespace
