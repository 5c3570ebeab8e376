// Replays the kept fuzz inputs (tests/fixtures/archive_* and jad_*) through the
// fuzzer bodies: each once crashed or over-read, and must now run cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "archive/fuzz/archive_fuzz_targets.h"

namespace quor {
namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ArchiveFixtureReplayTest, KeptFuzzInputsRunCleanly) {
  const char* folder = std::getenv("QUOR_ARCHIVE_FIXTURES");
  ASSERT_NE(folder, nullptr);
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    std::vector<std::uint8_t> bytes = readFile(entry.path());
    SCOPED_TRACE(name);
    if (name.rfind("archive_", 0) == 0) {
      fuzzArchiveReader(bytes.data(), bytes.size());
      ++replayed;
    } else if (name.rfind("jad_", 0) == 0) {
      fuzzJadParser(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace quor
