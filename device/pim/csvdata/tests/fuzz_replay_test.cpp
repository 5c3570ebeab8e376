// Replays the kept CSV inputs (hostile files and what the fuzzer found) through the
// fuzzer's body: each must read without a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/pim/csvdata/fuzz/csv_fuzz_target.h"

namespace {

TEST(CsvFuzzReplay, KeptInputsRunCleanly) {
  const char* folder = std::getenv("QUOR_CSV_FIXTURES");
  ASSERT_NE(folder, nullptr);
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder) / "csv_reader")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pim::RunCsvReaderFuzzInput(bytes.data(), bytes.size());
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
