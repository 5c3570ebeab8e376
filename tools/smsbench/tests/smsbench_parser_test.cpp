// Replays the inputs kept from fuzzing the description-file parser and the
// dump of what it loads; each must load or fail cleanly.
#include "tools/smsbench/bench_message.h"
#include "tools/smsbench/septets.h"
#include "tools/smsbench/test_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(SmsbenchParser, FuzzFixturesLoadCleanly) {
  const char* root = std::getenv("SMSBENCH_FIXTURES");
  ASSERT_NE(root, nullptr);
  size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    BenchMessage message;
    BenchLoadTestFile(entry.path().string(), message);
    std::string dump = BenchDumpMessage(message);
    EXPECT_EQ(message.payload.size(), message.payloadDataLength) << entry.path();
    EXPECT_NE(dump.find("PayloadDataLength:"), std::string::npos) << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0u);
}

TEST(SmsbenchParser, SeptetUnpacking) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t count;
    std::vector<uint8_t> characters;
  };
  const Case cases[] = {
      {{0xE8, 0x32, 0x9B, 0xFD, 0x06}, 5, {'h', 'e', 'l', 'l', 'o'}},
      {{0xE8, 0x32, 0x9B, 0xFD, 0x06}, 3, {'h', 'e', 'l'}},
      {{0xE8, 0x32, 0x9B, 0xFD, 0x06}, 100, {'h', 'e', 'l', 'l', 'o'}},
      // Eight characters in seven bytes: the eighth is the top seven bits of the seventh byte.
      {{0xC1, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x83}, 8, {0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}},
      {{}, 4, {}},
      {{0x7F}, 2, {0x7F}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BenchUnpackSeptets(c.bytes.data(), c.bytes.size(), c.count), c.characters);
  }
}

}  // namespace
