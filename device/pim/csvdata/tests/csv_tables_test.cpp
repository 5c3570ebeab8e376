// The CSV data files: karaoke, location, motion sensor, wake-up parameters and landmarks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/pim/codec/string_output_stream.h"
#include "device/pim/csvdata/csv_tables.h"
#include "input_streams.h"

namespace {

using namespace pim;

// Each test works in a folder named by the process id, so parallel test processes do not share
// files; TearDown removes it with its contents.
class CsvFiles : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("pim_csv_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = (folder_ / name).string();
    // Binary mode keeps the line ends as given, and the temporary stream closes with this
    // statement, before the path is handed out.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(CsvFiles, KaraokeRowsWithTheirRangeRules) {
  // 40 is above 31, so the level becomes -1; -9 is below -3 and becomes -3. "1,2,3,4" splits into
  // two rows, the blank line adds none and the last line counts without a line end: five rows.
  auto table = LoadKaraokeFile(file("karaoke.csv", "5,40\r\n-9,3\r\n1,2,3,4\r\n\r\n7,8"));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetCount(), 5u);
  struct Expected {
    int pitch, level;
  } expected[] = {{5, -1}, {-3, 3}, {1, 2}, {3, 4}, {7, 8}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(table->GetRow(i)->pitch, expected[i].pitch) << i;
    EXPECT_EQ(table->GetRow(i)->level, expected[i].level) << i;
  }
  EXPECT_EQ(table->GetRow(5), nullptr);
}

TEST_F(CsvFiles, MissingFilesAreCreatedEmpty) {
  const std::string path = (folder_ / "motionsensor.csv").string();
  auto table = LoadMotionSensorFile(path);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetCount(), 0u);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(LoadKaraokeFile((folder_ / "no" / "karaoke.csv").string()), nullptr);
}

TEST_F(CsvFiles, LocationRowsStopAtABadLatitudeAndCycle) {
  CLocationTable& table =
    LoadLocationFile(file("location.csv", "35.1,139.1,10,5,6\r\n35.2,139.2,,2000,3\r\n91,0\r\n35.3,139.3\r\n"));
  ASSERT_EQ(table.GetCount(), 2u);
  EXPECT_TRUE(table.IsLoaded());
  LocationRecord record{};
  record.reserved = 77;
  int order[5];
  for (int& index : order) index = table.NextPosition(record);
  EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{0, 1, 0, 1, 0}));
  // The fifth call gave row 0, so this sixth one takes row 1 with its absent values.
  table.NextPosition(record);
  EXPECT_EQ(record.reserved, 77u);
  EXPECT_DOUBLE_EQ(record.latitude, 35.2);
  std::uint32_t bits;
  std::memcpy(&bits, &record.altitude, 4);
  EXPECT_EQ(bits, 0xFFFFFFFFu);
  std::memcpy(&bits, &record.horizontalAccuracy, 4);
  EXPECT_EQ(bits, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(record.verticalAccuracy, 3);
  // Longitude 180 is just outside the half-open range, so the only row is refused and the table
  // ends up empty.
  LoadLocationFile(file("location.csv", "1,180\r\n"));
  EXPECT_EQ(GetLocationTable().GetCount(), 0u);
  UnloadLocationFile();
  EXPECT_FALSE(GetLocationTable().IsLoaded());
  EXPECT_EQ(GetLocationTable().NextPosition(record), -1);
}

// Numbers that strtod would take: a NaN passes every range test, "inf", hex and text do not
// belong in a position. Each ends the load as a latitude out of range does.
TEST_F(CsvFiles, LocationRowsStopAtNumbersThatAreNotDecimal) {
  const char* broken[] = {"nan,139", "35,nan", "inf,0", "abc,139", ",139", "35,-inf"};
  for (const char* row : broken) {
    // The broken line stands between two good ones; a count of 1 shows that the load ended there
    // rather than skipping it.
    const std::string text = std::string("35.1,139.1\r\n") + row + "\r\n35.3,139.3\r\n";
    EXPECT_EQ(LoadLocationFile(file("location.csv", text)).GetCount(), 1u) << row;
  }
  // Latitude and longitude accept a leading space, a plus sign and trailing letters; nan and 1e400
  // in the later columns become -1 without ending the load.
  const CLocationRow* row = LoadLocationFile(file("location.csv", " +35.5e0,-139.25abc,nan,1e400,\r\n")).GetRow(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->latitude, 35.5);
  EXPECT_EQ(row->longitude, -139.25);
  EXPECT_EQ(row->altitude, -1);
  EXPECT_EQ(row->horizontalAccuracy, -1);
  UnloadLocationFile();
}

TEST_F(CsvFiles, LocationDefaultsForShortRows) {
  CLocationTable& table = LoadLocationFile(file("location.csv", "10,20,30,40,50\r\n"));
  ASSERT_EQ(table.GetCount(), 1u);
  EXPECT_FLOAT_EQ(table.GetRow(0)->verticalAccuracy, 50);
  UnloadLocationFile();
}

TEST_F(CsvFiles, MotionSensorRangesAndSixteenBitSamples) {
  // The second row sits on the limits of its checked columns. 4096 is one too many for column 2,
  // so the load ends before the last, valid row.
  auto table = LoadMotionSensorFile(file("motionsensor.csv",
                                         "1,2,3,70000,5,6,7,8,9,-1\r\n-2047,2048,4095,0,0,0,0,0,0,1024\r\n"
                                         "0,0,4096,0,0,0,0,0,0,0\r\n1,1,1,1,1,1,1,1,1,1\r\n"));
  ASSERT_EQ(table->GetCount(), 2u);
  std::uint16_t sample[10];
  table->GetRow(0)->CopySample(sample);
  EXPECT_EQ(sample[3], 70000 % 65536);
  EXPECT_EQ(sample[9], 0xFFFF);
  EXPECT_EQ(table->GetRow(1)->values[1], 2048);
}

TEST_F(CsvFiles, WakeupLookupRereadsTheFile) {
  // The file's key is cut from 300 to 256 bytes on reading; the lookup's 259 are cut to the same
  // 256 and match.
  const std::string longKey(300, 'k');
  const std::string path = file("wakeup.csv", "mode,first\r\nmode,second\r\n" + longKey + ",long\r\n\"q,k\",\"v\"\r\n");
  EXPECT_EQ(LookUpWakeupParameter(path, "mode"), "second");
  EXPECT_EQ(LookUpWakeupParameter(path, longKey.substr(0, 256) + "zzz"), "long");
  EXPECT_EQ(LookUpWakeupParameter(path, "q,k"), "v");
  EXPECT_EQ(LookUpWakeupParameter(path, "MODE"), "");
  file("wakeup.csv", "mode,third\r\n");
  EXPECT_EQ(LookUpWakeupParameter(path, "mode"), "third");
}

TEST_F(CsvFiles, LandmarkRowsAndTable) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "\"name" + std::to_string(i) + "\",\"\",35.0,139.0,,,,\"addr\"\r\n";
  // The nameless first line takes no place, so name0 is row 0 and 20 of the 25 named rows are
  // kept. "addr" falls in column 7, the first that HasAddress looks at.
  text = ",\"no name\"\r\n" + text;
  CMemoryInputStream in = CMemoryInputStream::FromString(text);
  CLandmarkTable table;
  table.Read(in);
  ASSERT_EQ(table.GetCount(), 20u);
  EXPECT_EQ(table.GetRow(0)->GetColumn(0), "name0");
  EXPECT_TRUE(table.GetRow(0)->HasCoordinates());
  EXPECT_TRUE(table.GetRow(0)->HasAddress());
  auto extra = std::make_unique<CLandmarkRow>();
  EXPECT_FALSE(table.Add(extra));
  EXPECT_NE(extra, nullptr);

  std::string wide;
  // Of 30 fields, 0 to 23 are kept; the other six must be consumed too, or the next row would
  // start with 24.
  for (int i = 0; i < 30; ++i) wide += (i ? "," : "") + std::to_string(i);
  const std::string wideText = wide + "\r\n\"next\"\r\n";
  CMemoryInputStream wideIn = CMemoryInputStream::FromString(wideText);
  CLandmarkTable two;
  two.Read(wideIn);
  ASSERT_EQ(two.GetCount(), 2u);
  EXPECT_EQ(two.GetRow(0)->GetColumn(23), "23");
  EXPECT_EQ(two.GetRow(1)->GetColumn(0), "next");
}

TEST_F(CsvFiles, LandmarkRowIsWrittenWithItsQuoting) {
  CLandmarkRow row;
  row.SetColumnFromUtf16(0, u"東京タワー");
  row.SetColumn(3, "1,5", 3);
  row.SetColumn(30, "x", 1);
  CStringOutputStream out;
  row.WriteAsCsv(out);
  // Columns 2 to 6 are bare except the one whose comma needs quotes; the loop adds the quoted,
  // empty columns 7 to 23, 17 of them.
  std::string expected = "\"\x93\x8c\x8b\x9e\x83\x5e\x83\x8f\x81\x5b\",\"\",,\"1,5\",,,";
  for (int i = 0; i < 17; ++i) expected += ",\"\"";
  EXPECT_EQ(out.Text(), expected);
  const std::string line = out.Text() + "\r\n";
  CMemoryInputStream in = CMemoryInputStream::FromString(line);
  CLandmarkRow back(in);
  EXPECT_EQ(back.GetColumn(3), "1,5");
  // Five characters of two bytes each in Shift_JIS.
  EXPECT_EQ(back.GetColumnLength(0), 10u);
  row.SetColumn(0, "", 0);
  EXPECT_FALSE(row.HasName());
}

TEST_F(CsvFiles, LandmarkFileIsReplacedWhole) {
  CLandmarkTable table;
  auto row = std::make_unique<CLandmarkRow>();
  row->SetColumn(0, "Home", 4);
  ASSERT_TRUE(table.Add(row));
  const std::string path = file("landmark.csv", "old");
  ASSERT_TRUE(table.WriteToFile(path));
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind from position 0 can match only at the start, so this checks how the file begins and that
  // "old" no longer stands there.
  EXPECT_EQ(text.rfind("\"Home\",\"\",,,,,,\"\"", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(path + ".swp"));
}

}  // namespace
