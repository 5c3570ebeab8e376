// The packet parser's fuzzer seeds (and the inputs it once found failing) replayed, and
// every seed mutated byte by byte: each goes through without breaking an invariant.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "obex_packet_feed.h"

namespace {

std::vector<std::vector<std::uint8_t>> Seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(OBEX_FUZZ_SEEDS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

TEST(ObexFuzzReplay, KeptInputsParseCleanly) {
  std::vector<std::vector<std::uint8_t>> seeds = Seeds();
  ASSERT_GE(seeds.size(), 10u);
  for (const auto& seed : seeds) EXPECT_TRUE(quor::testing::FeedObexPacket(seed.data(), seed.size()));
}

TEST(ObexFuzzReplay, EveryByteOfEverySeedChangedAndCut) {
  for (auto seed : Seeds()) {
    for (std::size_t i = 0; i < seed.size(); ++i) {
      std::uint8_t kept = seed[i];
      for (int value : {0x00, 0x02, 0x03, 0x7F, 0xFF, kept ^ 0x80}) {
        seed[i] = static_cast<std::uint8_t>(value);
        ASSERT_TRUE(quor::testing::FeedObexPacket(seed.data(), seed.size())) << i;
      }
      seed[i] = kept;
      ASSERT_TRUE(quor::testing::FeedObexPacket(seed.data(), i)) << "cut at " << i;
    }
  }
}

}  // namespace
