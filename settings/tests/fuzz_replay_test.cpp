// Replays the fuzzer's seed inputs and the inputs it once found failing.
#include <gtest/gtest.h>

#include <filesystem>

#include "../fuzz/settings_file_checks.h"
#include "test_support.h"

namespace {

TEST(FuzzReplay, KeptInputsHoldEveryProperty) {
  const std::filesystem::path folder = std::string(QUOR_SETTINGS_FIXTURES) + "/fuzz";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string bytes = ReadFileBytes(entry.path().string());
    EXPECT_TRUE(settings_checks::CheckInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
