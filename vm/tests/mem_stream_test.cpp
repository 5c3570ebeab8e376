// Virtual files: registration codes, reads and seeks at the edges, the shared read
// cache of callback streams.
#include "vm/classfile/mem_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quor {
namespace {

// Since 7 is odd the values repeat only after 256 bytes, so a read that is off by less than that
// gives a wrong byte. Index 0 holds 3, index 1 holds 10.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

// Callback stream over callbackData, counting the calls and their sizes.
std::vector<std::uint8_t> callbackData;
// Offset and count as requested, not as delivered; the tests use it to tell cache hits from new
// fetches.
std::vector<std::pair<std::uint32_t, std::uint32_t>> callbackCalls;
// Most bytes one callback may deliver. The default is far above any size used here, and 0 makes a
// source that delivers nothing.
int deliveryLimit = 1 << 30;

// Delivers from offset up to the smallest of count, what is left and deliveryLimit. The call is
// recorded first, so requests past the end are counted too.
int patternCallback(void* destination, std::uint32_t offset, std::uint32_t count) {
  callbackCalls.emplace_back(offset, count);
  if (offset >= callbackData.size()) return 0;
  // The check above keeps this subtraction from wrapping.
  auto n = std::min<std::uint32_t>({count, static_cast<std::uint32_t>(callbackData.size() - offset),
                                    static_cast<std::uint32_t>(deliveryLimit)});
  std::memcpy(destination, callbackData.data() + offset, n);
  return static_cast<int>(n);
}

class MemStreamTest : public ::testing::Test {
 protected:
  // The streams and these globals outlive a test, so a lowered limit or old calls would leak into
  // the next one. callbackData is not reset: a test that reads through the callback fills it
  // first.
  void SetUp() override {
    omMemStream_resetAll();
    callbackCalls.clear();
    deliveryLimit = 1 << 30;
  }
};

TEST_F(MemStreamTest, RegistrationCodes) {
  static const std::uint8_t block[4] = {1, 2, 3, 4};
  struct Case {
    const char* name;
    const void* memory;
    MemStreamReadCallback callback;
    int expected;
  };
  // The order matters: the second case needs the first to have taken the name. A positive result
  // is the slot number, and the callback stream gets 2 because the refused calls took no slot.
  const Case cases[] = {
      {"/app.jar", block, nullptr, 1},
      {"/app.jar", block, nullptr, -3},
      {nullptr, block, nullptr, -2},
      {"", block, nullptr, -2},
      {"/none.jar", nullptr, nullptr, -1},
      {"/cb.jar", nullptr, patternCallback, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(omMemStream_register(c.name, c.memory, c.callback, 4), c.expected) << c.name;
  EXPECT_EQ(omMemStream_open("/none.jar", "rb"), nullptr);
}

TEST_F(MemStreamTest, TwentyFifthRegistrationIsRefused) {
  static const std::uint8_t block[1] = {0};
  for (int i = 0; i < kMemStreamSlots; ++i) {
    ASSERT_EQ(omMemStream_register(("/f" + std::to_string(i)).c_str(), block, nullptr, 1), i + 1);
  }
  EXPECT_EQ(omMemStream_register("/one.more", block, nullptr, 1), -4);
  // With a null name the slot number selects the stream. The freed slot is handed out again, so
  // the next registration returns 3.
  omMemStream_unregister(nullptr, 3);
  EXPECT_EQ(omMemStream_register("/one.more", block, nullptr, 1), 3);
}

TEST_F(MemStreamTest, NameTooLongForASlotIsRefused) {
  static const std::uint8_t block[1] = {0};
  // Together with its terminator this name fills a slot exactly.
  const std::string longest(kMemStreamNameBytes - 1, 'n');
  EXPECT_EQ(omMemStream_register((longest + "x").c_str(), block, nullptr, 1), -5);
  // Had the refused name been cut to fit, it would now be found under this one.
  EXPECT_EQ(omMemStream_open(longest.c_str(), "r"), nullptr);
  ASSERT_EQ(omMemStream_register(longest.c_str(), block, nullptr, 1), 1);
  ASSERT_NE(omMemStream_open(longest.c_str(), "r"), nullptr);
}

TEST_F(MemStreamTest, NamesSharingALongPrefixAreDistinctStreams) {
  static const std::uint8_t first[1] = {'c'}, second[1] = {'r'};
  const std::string prefix(kMemStreamNameBytes - 4, 'p');
  // The name is a temporary that is gone after this call, yet the stream is opened by name below,
  // so the slot must keep its own copy.
  ASSERT_EQ(omMemStream_register((prefix + "/c").c_str(), first, nullptr, 1), 1);
  ASSERT_EQ(omMemStream_register((prefix + "/r").c_str(), second, nullptr, 1), 2);
  OmMemStream* stream = omMemStream_open((prefix + "/r").c_str(), "r");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(omMemStream_getc(stream), 'r');
  // A name has to match in full; a shared beginning is not enough.
  EXPECT_EQ(omMemStream_open(prefix.c_str(), "r"), nullptr);
}

TEST_F(MemStreamTest, ReadNearTheEndDeliversWhatIsLeft) {
  auto data = pattern(100);
  ASSERT_GT(omMemStream_register("/m", data.data(), nullptr, 100), 0);
  OmMemStream* stream = omMemStream_open("/m", "rb");
  std::uint8_t buffer[10];
  EXPECT_EQ(omMemStream_seek(stream, 96, 0), 96);
  // Of the 10 bytes asked for, the 4 from 96 to 99 are delivered. Once the position is at the end,
  // the same request gives -1, not 0.
  EXPECT_EQ(omMemStream_read(stream, buffer, 10), 4);
  EXPECT_EQ(buffer[0], data[96]);
  EXPECT_EQ(omMemStream_tell(stream), 100u);
  EXPECT_EQ(omMemStream_read(stream, buffer, 10), -1);
  EXPECT_EQ(omMemStream_getc(stream), -1);
  EXPECT_EQ(omMemStream_read(stream, buffer, -1), -1);
  omMemStream_close(stream);
  EXPECT_EQ(omMemStream_read(stream, buffer, 1), -1);
}

TEST_F(MemStreamTest, SeekTable) {
  auto data = pattern(50);
  ASSERT_GT(omMemStream_register("/m", data.data(), nullptr, 50), 0);
  OmMemStream* stream = omMemStream_open("/m", "rb");
  struct Case {
    int offset, whence, expected;
  };
  // The cases share one stream and build on each other: 5 from the current position gives 15
  // because the first case went to 10. A refused seek must leave the position alone, so -51 is
  // counted from 50 and lands at -1.
  const Case cases[] = {{10, 0, 10}, {5, 1, 15}, {-5, 2, 45}, {0, 2, 50}, {1, 2, -1},
                        {-1, 0, -1}, {-51, 1, -1}, {0, 3, -1}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(omMemStream_seek(stream, c.offset, c.whence), c.expected) << c.offset << "/" << c.whence;
  }
  // Unlike seek, which returns the new position, fseek returns 0 on success.
  EXPECT_EQ(omMemStream_fseek(stream, 20, 0), 0);
  EXPECT_EQ(omMemStream_fseek(stream, 51, 0), -1);
  // Still byte 20: the refused fseek to 51 did not move the position.
  EXPECT_EQ(omMemStream_getc(stream), data[20]);
  omMemStream_close(stream);
  EXPECT_EQ(omMemStream_seek(stream, 0, 0), -1);
}

TEST_F(MemStreamTest, StatReportsARegularFile) {
  static const std::uint8_t block[7] = {};
  ASSERT_GT(omMemStream_register("/s", block, nullptr, 7), 0);
  OmMemStreamStat st{};
  EXPECT_EQ(omMemStream_stat("/s", &st), 0);
  // 0x8000 is the regular-file type and 0x100 the owner's read permission.
  EXPECT_EQ(st.mode, 0x8100);
  EXPECT_EQ(st.size, 7u);
  EXPECT_EQ(omMemStream_stat("/t", &st), -1);
}

TEST_F(MemStreamTest, ByteReadsNearTheEndPullTheWindowBack) {
  callbackData = pattern(3000);
  ASSERT_GT(omMemStream_register("/cb", nullptr, patternCallback, 3000), 0);
  OmMemStream* stream = omMemStream_open("/cb", "rb");
  ASSERT_EQ(omMemStream_seek(stream, 2500, 0), 2500);
  for (int i = 2500; i < 3000; ++i) ASSERT_EQ(omMemStream_getc(stream), callbackData[i]) << i;
  MemStreamCacheWindow window = memStreamCacheWindow();
  // A full window starting at 2500 would run past the end, so it is pulled back to 3000 - 1024 =
  // 1976. It then covers every byte read here, which is why one callback is enough.
  EXPECT_EQ(window.start, 1976);
  EXPECT_EQ(window.length, 1024u);
  EXPECT_EQ(window.owner, stream);
  EXPECT_EQ(callbackCalls.size(), 1u);
  EXPECT_EQ(omMemStream_getc(stream), -1);
  omMemStream_close(stream);
  // A closed stream must not stay the owner, or its bytes could be taken for those of a later one.
  EXPECT_EQ(memStreamCacheWindow().owner, nullptr);
}

TEST_F(MemStreamTest, LargeRequestBypassesTheCache) {
  callbackData = pattern(3000);
  ASSERT_GT(omMemStream_register("/cb", nullptr, patternCallback, 3000), 0);
  OmMemStream* stream = omMemStream_open("/cb", "rb");
  std::vector<std::uint8_t> buffer(600);
  EXPECT_EQ(omMemStream_read(stream, buffer.data(), 600), 600);
  EXPECT_EQ(buffer[599], callbackData[599]);
  ASSERT_EQ(callbackCalls.size(), 1u);
  EXPECT_EQ(callbackCalls[0], std::make_pair(0u, 600u));
  // The 600 bytes went straight to the caller's buffer in one call and left the window empty.
  EXPECT_EQ(memStreamCacheWindow().length, 0u);
}

TEST_F(MemStreamTest, ShortDeliveriesAreReadAgainFromTheOffset) {
  callbackData = pattern(3000);
  deliveryLimit = 100;
  ASSERT_GT(omMemStream_register("/cb", nullptr, patternCallback, 3000), 0);
  OmMemStream* stream = omMemStream_open("/cb", "rb");
  ASSERT_EQ(omMemStream_seek(stream, 2500, 0), 2500);
  std::uint8_t buffer[300];
  // At most 100 bytes arrive per call, so the reader has to ask again from where the last delivery
  // stopped until all 300 are there.
  EXPECT_EQ(omMemStream_read(stream, buffer, 300), 300);
  EXPECT_EQ(buffer[299], callbackData[2799]);
}

TEST_F(MemStreamTest, ACallbackThatNeverDeliversEndsTheRead) {
  deliveryLimit = 0;
  callbackData = pattern(100);
  ASSERT_GT(omMemStream_register("/cb", nullptr, patternCallback, 100), 0);
  OmMemStream* stream = omMemStream_open("/cb", "rb");
  std::uint8_t buffer[10];
  // Ends with 0 bytes rather than asking forever. It is not the -1 of a read at the end, since the
  // position is still at 0.
  EXPECT_EQ(omMemStream_read(stream, buffer, 10), 0);
  EXPECT_EQ(omMemStream_getc(stream), -1);
}

TEST_F(MemStreamTest, SwitchingStreamsEmptiesTheCache) {
  callbackData = pattern(2000);
  ASSERT_GT(omMemStream_register("/a", nullptr, patternCallback, 2000), 0);
  ASSERT_GT(omMemStream_register("/b", nullptr, patternCallback, 2000), 0);
  OmMemStream* a = omMemStream_open("/a", "rb");
  OmMemStream* b = omMemStream_open("/b", "rb");
  EXPECT_EQ(omMemStream_getc(a), callbackData[0]);
  EXPECT_EQ(omMemStream_getc(b), callbackData[0]);
  EXPECT_EQ(memStreamCacheWindow().owner, b);
  // The position belongs to the stream, so a goes on with byte 1. The window is shared and now
  // holds b's bytes, so a has to fetch again, which makes three calls in all.
  EXPECT_EQ(omMemStream_getc(a), callbackData[1]);
  EXPECT_EQ(callbackCalls.size(), 3u);
}

}  // namespace
}  // namespace quor
