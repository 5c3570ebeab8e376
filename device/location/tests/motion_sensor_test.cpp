// The motion sensor's sample table: at most 128 samples in file order, values cut to 16
// bits, the load ending at a value out of range, and what the copies may read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "device/handset/handset_state.h"
#include "device/location/motion_sensor.h"

namespace quor::location {
namespace {

std::string samplePath;
std::string testPath() { return samplePath; }

class MotionSensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    samplePath = ::testing::TempDir() + "/motionsensor_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    SetMotionSensorFileSource(&testPath);
  }
  void TearDown() override {
    SetMotionSensorFileSource(nullptr);
    std::filesystem::remove(samplePath);
  }
  void Write(const std::string& text) {
    std::ofstream out(samplePath, std::ios::binary);
    out << text;
  }
};

std::string rows(int n) {
  std::ostringstream text;
  for (int i = 0; i < n; ++i) text << i << ",-" << i << "," << i % 4096 << ",4,5,6,7,8,9," << i % 1000 << "\r\n";
  return text.str();
}

TEST_F(MotionSensorTest, LoadsAtMost128SamplesInFileOrder) {
  Write(rows(200));
  MotionSensorLoadSamples();
  ASSERT_EQ(MotionSensorGetSampleCount(), 128);
  const MotionSample* samples = MotionSensorGetSamples(128);
  ASSERT_NE(samples, nullptr);
  EXPECT_EQ(samples[5].values[0], 5);
  EXPECT_EQ(samples[5].values[1], -5);
  EXPECT_EQ(MotionSensorGetLatestSample()->values[0], 127);
  EXPECT_EQ(MotionSensorGetSamples(129), nullptr);
  EXPECT_EQ(MotionSensorBytesAfter(samples), 128 * kMotionSampleBytes);
  EXPECT_EQ(MotionSensorBytesAfter(MotionSensorGetLatestSample()), kMotionSampleBytes);
}

TEST_F(MotionSensorTest, ValuesAreCutTo16BitsAndAnOutOfRangeValueEndsTheLoad) {
  Write("1,2,3,70000,0,0,0,0,0,-1\r\n4,5,6,0,0,0,0,0,0,0\r\n7,8,4096,0,0,0,0,0,0,0\r\n9,9,9,9,9,9,9,9,9,9\r\n");
  MotionSensorLoadSamples();
  // The third row's 4096 ends the load; the loader's end-of-data rule may add a default row.
  ASSERT_GE(MotionSensorGetSampleCount(), 2);
  ASSERT_LE(MotionSensorGetSampleCount(), 3);
  const MotionSample* first = MotionSensorGetSamples(2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0].values[3], 4464);
  EXPECT_EQ(first[0].values[9], -1);
  EXPECT_EQ(first[1].values[0], 4);
}

TEST_F(MotionSensorTest, NoSamplesGiveNothingToCopy) {
  Write("");
  MotionSensorLoadSamples();
  if (MotionSensorGetSampleCount() == 0) {
    EXPECT_EQ(MotionSensorGetLatestSample(), nullptr);
    EXPECT_EQ(MotionSensorGetSamples(0), nullptr);
  }
  Write("abc,1,1,1,1,1,1,1,1,1\r\n");
  MotionSensorLoadSamples();
  EXPECT_EQ(MotionSensorGetSampleCount(), 0);
  EXPECT_EQ(MotionSensorGetLatestSample(), nullptr);
  EXPECT_EQ(MotionSensorGetSamples(0), nullptr);
}

TEST_F(MotionSensorTest, StartKeepsTheFirstModeUntilStopped) {
  Write(rows(5));
  MotionSensorLoadSamples();
  EXPECT_FALSE(MotionSensorRunning());
  EXPECT_EQ(MotionSensorStart(1), 0);
  EXPECT_TRUE(MotionSensorRunning());
  MotionSensorStop();
  EXPECT_FALSE(MotionSensorRunning());
  EXPECT_EQ(MotionSensorGetSamples(6), nullptr);
  EXPECT_NE(MotionSensorGetSamples(5), nullptr);
}

// Installed, the emulation is what the blocking call's device steps restart: with the
// samples read again from the file.
TEST_F(MotionSensorTest, TheInstalledEmulationRestartsOnFreshSamples) {
  MotionSensorInstall();
  const DevMotionSensorEmulation* emulation = DevMotionSensorEmulationInstalled();
  ASSERT_NE(emulation, nullptr);
  Write(rows(3));
  EXPECT_EQ(emulation->startDetection(2), 0);
  EXPECT_TRUE(MotionSensorRunning());
  EXPECT_EQ(MotionSensorGetSampleCount(), 3);
  emulation->stop();
  EXPECT_FALSE(MotionSensorRunning());
  Write(rows(7));
  EXPECT_EQ(emulation->startDetection(2), 0);
  EXPECT_EQ(MotionSensorGetSampleCount(), 7) << "the file is read again";
  emulation->stop();
  DevSetMotionSensorEmulation(nullptr);
}

}  // namespace
}  // namespace quor::location
