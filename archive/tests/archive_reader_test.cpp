/*
 * Exercises the archive reader from its memory contexts up to entry extraction, with archives
 * built in memory by buildZip. The ArchiveModeTest cases run twice, once on a byte array and once
 * through the CallbackSource read callback, and expect the same answers except where a test says
 * otherwise. CallbackSource keeps static state, so a test resets it before setting its limits or
 * reading its call count. In the fixture, open() must come before read(), since both work on the
 * one current archive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/jad_attributes.h"
#include "archive/tests/zip_builder.h"

namespace quor {
namespace {

using testing::buildZip;
using testing::CallbackSource;
using testing::ZipEntryLayout;
using testing::ZipLayout;

// --- contexts -------------------------------------------------------------------

TEST(ArchiveContextTest, HeapContextRefusesMissingOrEmptyBlock) {
  std::vector<std::uint8_t> block(64);
  std::int32_t status = 1;
  EXPECT_EQ(omArchive_createOnHeap(0, block.data(), &status), nullptr);
  EXPECT_EQ(status, kJadBadArgument);
  EXPECT_EQ(omArchive_createOnHeap(64, nullptr, &status), nullptr);
  EXPECT_EQ(status, kJadBadArgument);
  // A block that is present but too small for the context is a memory shortage, not a bad
  // argument.
  EXPECT_EQ(omArchive_createOnHeap(16, block.data(), &status), nullptr);
  EXPECT_EQ(status, kJadNoMemory);
}

TEST(ArchiveContextTest, HeapRunsDryAndReusesFreedBlocks) {
  std::vector<std::uint8_t> block(4096);
  std::int32_t status = 1;
  ArchiveContext* context = omArchive_createOnHeap(4096, block.data(), &status);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(status, kJadOk);
  std::vector<void*> blocks;
  // Allocates until the heap refuses. Each block must lie wholly inside the caller's memory, and
  // filling all 100 bytes would overwrite the heap's bookkeeping if the two overlapped, which the
  // frees below would then stumble over.
  while (void* p = omArchive_alloc(context, 100)) {
    EXPECT_GE(static_cast<std::uint8_t*>(p), block.data());
    EXPECT_LE(static_cast<std::uint8_t*>(p) + 100, block.data() + block.size());
    std::memset(p, 0xAB, 100);
    blocks.push_back(p);
  }
  ASSERT_GT(blocks.size(), 20u);
  // This request fails while the small blocks are held and succeeds once they are freed. None of
  // them was asked for with more than 100 bytes, so 3000 can come only from joined neighbours.
  EXPECT_EQ(omArchive_alloc(context, 3000), nullptr);
  for (void* p : blocks) omArchive_free(context, p);
  // Freed neighbours merge again into one large block.
  EXPECT_NE(omArchive_alloc(context, 3000), nullptr);
  EXPECT_EQ(omArchive_alloc(context, 0), nullptr);
  EXPECT_EQ(omArchive_alloc(nullptr, 10), nullptr);
  omArchive_destroyContext(context);
}

// Balance of live blocks: up by one per allocation, down by one per free, so 0 at the end means
// nothing leaked. It is global because the allocator functions receive no user pointer, and a test
// must zero it before use.
int gAllocations = 0;
void* countingAlloc(std::int32_t size) {
  ++gAllocations;
  return ::operator new(static_cast<std::size_t>(size));
}
void countingFree(void* block) {
  --gAllocations;
  ::operator delete(block);
}

TEST(ArchiveContextTest, AllocatorContextUsesCallerFunctionsForEverything) {
  std::int32_t status = 1;
  EXPECT_EQ(omArchive_createWithAllocator(nullptr, countingFree, &status), nullptr);
  EXPECT_EQ(status, kJadBadArgument);
  gAllocations = 0;
  ArchiveContext* context = omArchive_createWithAllocator(countingAlloc, countingFree, &status);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(gAllocations, 1);  // the context record itself
  void* p = omArchive_alloc(context, 10);
  EXPECT_EQ(gAllocations, 2);
  omArchive_free(context, p);
  omArchive_destroyContext(context);
  // Destroying the context must hand its own record back through countingFree too: 1 for the
  // record, 2 with the block, then 1 and 0.
  EXPECT_EQ(gAllocations, 0);
}

// --- reading through the callback -------------------------------------------------

TEST(ArchiveReadFullyTest, AssemblesPartialReadsAndToleratesEmptyOnes) {
  CallbackSource::reset(std::vector<std::uint8_t>(100, 7));
  CallbackSource::maxChunk = 3;
  // Exactly 10000 empty reads are still tolerated; the next test pins the limit from the other
  // side. After them, 50 bytes in pieces of 3 take at least 17 more reads, each of which must land
  // behind the previous one.
  CallbackSource::emptyReadsFirst = 10000;
  std::vector<std::uint8_t> out(50);
  EXPECT_EQ(omArchive_readFully(CallbackSource::read, out.data(), 10, 50), 1);
  EXPECT_EQ(out, std::vector<std::uint8_t>(50, 7));
}

TEST(ArchiveReadFullyTest, FailsAfterTenThousandEmptyReads) {
  CallbackSource::reset(std::vector<std::uint8_t>(100, 7));
  CallbackSource::alwaysEmpty = true;
  std::uint8_t out[4];
  EXPECT_EQ(omArchive_readFully(CallbackSource::read, out, 0, 4), 0);
  // The 10001st empty read is the one that gives up, so a source that never delivers cannot hang
  // the reader.
  EXPECT_EQ(CallbackSource::calls, 10001);
}

TEST(ArchiveReadFullyTest, FailsAtOnceOnNegativeResult) {
  CallbackSource::reset(std::vector<std::uint8_t>(10, 7));
  std::uint8_t out[4];
  // Offset 20 lies outside the 10-byte source, so the callback reports an error. Unlike an empty
  // read, an error is not retried, hence the single call.
  EXPECT_EQ(omArchive_readFully(CallbackSource::read, out, 20, 4), 0);
  EXPECT_EQ(CallbackSource::calls, 1);
}

// Writes nothing and claims one byte more than requested, 5 when asked for 4. Believing it would
// move the fill position past the end of the buffer.
std::int32_t overfillingRead(void* destination, std::int32_t, std::int32_t count) { return count + 1; }

TEST(ArchiveReadFullyTest, RefusesACallbackThatClaimsMoreThanAsked) {
  std::uint8_t out[8];
  EXPECT_EQ(omArchive_readFully(overfillingRead, out, 0, 4), 0);
}

// --- archives in both modes -----------------------------------------------------------

class ArchiveModeTest : public ::testing::TestWithParam<std::int32_t> {
 protected:
  void SetUp() override {
    block_.resize(1 << 20);
    // The context lives inside block_, so block_ must not be resized or replaced after this call.
    context_ = omArchive_createOnHeap(static_cast<std::int32_t>(block_.size()), block_.data(), nullptr);
    ASSERT_NE(context_, nullptr);
  }

  bool callbackMode() const { return GetParam() == kArchiveModeCallback; }

  // Makes bytes the current archive and returns the open status. The previous archive is closed
  // before bytes_ is overwritten, because in memory mode it was opened on that very buffer. A
  // handle must come back exactly when the status is kJadOk, which is checked on every call.
  std::int32_t open(const std::vector<std::uint8_t>& bytes) {
    if (archive_ != nullptr) omJad_closeArchive(context_, archive_);
    bytes_ = bytes;
    CallbackSource::reset(bytes_);
    std::int32_t status = 1;
    // A null data pointer selects callback mode. The callback is passed in both modes, but memory
    // mode has the bytes at hand.
    archive_ = omJad_openArchive(context_, static_cast<std::int32_t>(bytes_.size()),
                                 callbackMode() ? nullptr : bytes_.data(), CallbackSource::read, &status);
    EXPECT_EQ(archive_ != nullptr, status == kJadOk);
    return status;
  }

  // The entry's bytes, or "<null>" when it cannot be read.
  std::string read(const std::string& name, std::int32_t extraCapacity = 0) {
    std::int32_t size = omArchive_getEntrySize(context_, archive_, name.data(), static_cast<std::int32_t>(name.size()), false);
    // A negative size covers a missing entry and also one whose recorded size is refused, so
    // "<absent>" can mean either. "<null>" means that the size was reported but the extraction
    // failed.
    if (size < 0) return "<absent>";
    // The extra byte keeps the buffer non-empty, so an entry of size 0 still gets a valid
    // destination pointer.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size + extraCapacity) + 1);
    std::uint8_t* result = omArchive_readEntry(context_, archive_, name.data(), static_cast<std::int32_t>(name.size()),
                                               out.data(), size + extraCapacity);
    if (result == nullptr) return "<null>";
    return std::string(out.begin(), out.begin() + size);
  }

  void TearDown() override {
    if (archive_ != nullptr) omJad_closeArchive(context_, archive_);
  }

  std::vector<std::uint8_t> block_;
  // Owns the archive bytes for as long as archive_ is open; memory mode was given a pointer to
  // them.
  std::vector<std::uint8_t> bytes_;
  ArchiveContext* context_ = nullptr;
  ArchiveHandle* archive_ = nullptr;
};

// One stored and one deflated entry, to cover both methods. The tail after 5000 equal bytes shows
// that decoding reached the true end, at 5004 bytes.
ZipLayout twoEntries() {
  ZipLayout layout;
  layout.entries.push_back({.name = "a.txt", .data = "stored bytes"});
  layout.entries.push_back({.name = "b.txt", .data = std::string(5000, 'x') + "tail", .deflate = true});
  return layout;
}

TEST_P(ArchiveModeTest, ReadsStoredAndDeflatedEntries) {
  ASSERT_EQ(open(buildZip(twoEntries())), kJadOk);
  EXPECT_EQ(read("a.txt"), "stored bytes");
  EXPECT_EQ(read("b.txt"), std::string(5000, 'x') + "tail");
  EXPECT_EQ(read("c.txt"), "<absent>");
  EXPECT_EQ(read("A.txt"), "<absent>");
}

TEST_P(ArchiveModeTest, ReadsLargeDeflatedEntryAcrossManyCacheRefills) {
  std::string data;
  // Since 10007 is prime, the numbers repeat only after 10007 steps, roughly 48,900 characters.
  // That is beyond deflate's 32 KiB window, so the second half cannot shrink to references to the
  // first and the compressed stream stays long.
  for (int i = 0; i < 20000; ++i) data += std::to_string(i * 7919 % 10007) + ",";
  ZipLayout layout;
  layout.entries.push_back({.name = "big.bin", .data = data, .deflate = true});
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  EXPECT_EQ(read("big.bin"), data);
}

TEST_P(ArchiveModeTest, FindsEndRecordBehindLongestComment) {
  ZipLayout layout = twoEntries();
  // 65535 is the most that the 16-bit comment length field can express, so the end record lies as
  // far from the end of the file as it can.
  layout.comment = std::string(65535, 'c');
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  EXPECT_EQ(read("a.txt"), "stored bytes");
}

TEST_P(ArchiveModeTest, FindsEndRecordBehindCommentFullOfSignatureBytes) {
  ZipLayout layout = twoEntries();
  // Each 9-byte repeat holds one complete end signature and a near miss, giving 300 false
  // candidates in 2700 bytes. The scan must go on past a signature that does not belong to a
  // fitting record.
  for (int i = 0; i < 300; ++i) layout.comment += std::string("PK\x05\x06KK\x05\x06P", 9);
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  EXPECT_EQ(read("b.txt").size(), 5004u);
}

TEST_P(ArchiveModeTest, RefusesByteThatTheCommentLengthDoesNotCount) {
  ZipLayout layout = twoEntries();
  layout.comment = "note";
  // The end record plus its 4 comment bytes stops one byte before the end of the file. The comment
  // has to reach the end exactly, or the record does not count.
  layout.trailing = "!";
  EXPECT_EQ(open(buildZip(layout)), kArchiveNotAnArchive);
}

TEST_P(ArchiveModeTest, RefusesArchiveShorterThanAnEndRecordWithoutReading) {
  // An end record without a comment takes 22 bytes, so 21 can be refused by length alone, before
  // any read.
  EXPECT_EQ(open(std::vector<std::uint8_t>(21, 'P')), kArchiveNotAnArchive);
  EXPECT_EQ(CallbackSource::calls, 0);
}

// A local-header signature, six bytes, then an end record at offset 10 with an empty
// directory whose offset points back to byte 0.
std::vector<std::uint8_t> tinyArchive(std::uint16_t commentLength) {
  // The end record fills bytes 10 to 31 and the comment follows. Fields left at zero give a
  // directory of no entries and no bytes. Just the low byte of the comment length is written
  // below, so commentLength must stay under 256.
  std::vector<std::uint8_t> bytes(32 + commentLength, 0);
  const std::uint8_t localSignature[4] = {'P', 'K', 3, 4};
  const std::uint8_t endSignature[4] = {'P', 'K', 5, 6};
  std::copy(localSignature, localSignature + 4, bytes.begin());
  std::copy(endSignature, endSignature + 4, bytes.begin() + 10);
  // Record position minus directory size minus this offset, 10 - 0 - 10, puts the archive start at
  // byte 0, where the local signature stands.
  bytes[10 + 16] = 10;  // directory offset: the directory (empty) starts at 10
  bytes[10 + 20] = static_cast<std::uint8_t>(commentLength);
  std::fill(bytes.begin() + 32, bytes.end(), 'x');
  return bytes;
}

TEST_P(ArchiveModeTest, EndRecordBelowOffset76IsSeenOnlyInTheLastBytes) {
  // Both archives keep the end record at offset 10. Without a comment it is the last 22 bytes and
  // is found; with 20 comment bytes behind it, it begins 42 bytes before the end and goes unseen.
  EXPECT_EQ(open(tinyArchive(0)), kJadOk);
  EXPECT_EQ(open(tinyArchive(20)), kArchiveNotAnArchive);
}

TEST_P(ArchiveModeTest, OpensArchiveBehindLauncherStub) {
  ZipLayout layout = twoEntries();
  layout.prefix = std::string(3000, '\x7F') + "MZ stub";
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  // The stub is 3000 + 7 bytes. Offsets stored in the zip do not count it, so the reader derives
  // the start from the end record and must add it to each offset; the two reads below fail if it
  // does not.
  EXPECT_EQ(archive_->archiveStart, 3007u);
  EXPECT_EQ(read("a.txt"), "stored bytes");
  EXPECT_EQ(read("b.txt").substr(5000), "tail");
}

TEST_P(ArchiveModeTest, FindsManifestInAnyCaseMixOnlyWithManifestFlag) {
  ZipLayout layout;
  layout.entries.push_back({.name = "META-INF/manifest.mf", .data = "Manifest-Version: 1.0\r\n"});
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  std::int32_t size = 0;
  // The manifest lookup ignores case, while the plain lookups below want the exact spelling. The
  // returned block comes from the context and is the caller's to free.
  std::uint8_t* manifest = omArchive_readManifest(context_, archive_, &size);
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(std::string(manifest, manifest + size), "Manifest-Version: 1.0\r\n");
  omArchive_free(context_, manifest);
  EXPECT_EQ(read("META-INF/MANIFEST.MF"), "<absent>");
  EXPECT_EQ(read("META-INF/manifest.mf"), "Manifest-Version: 1.0\r\n");
}

TEST_P(ArchiveModeTest, MissingManifestGivesNullAndSizeMinusOne) {
  ASSERT_EQ(open(buildZip(twoEntries())), kJadOk);
  std::int32_t size = 0;
  EXPECT_EQ(omArchive_readManifest(context_, archive_, &size), nullptr);
  EXPECT_EQ(size, -1);
}

TEST_P(ArchiveModeTest, NameLongerThanTheHeaderBlockIsFoundOnlyInMemory) {
  // With the 46-byte directory header in front, this name ends at byte 516. Callback mode compares
  // names within a header block too short for that, so there the entry counts as absent.
  std::string longName = std::string(470, 'n');
  ZipLayout layout;
  layout.entries.push_back({.name = longName, .data = "deep"});
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  EXPECT_EQ(read(longName), callbackMode() ? "<absent>" : "deep");
}

// One way to spoil an entry. extraCapacity is added to the size the entry claims, for cases where
// the buffer must not be what stops the extraction: "deflated length differs" claims 20 bytes but
// gets room for 120, more than the whole text.
struct DamagedEntryCase {
  const char* label;
  ZipEntryLayout entry;
  std::int32_t extraCapacity;
};

TEST_P(ArchiveModeTest, DamagedEntriesFail) {
  const std::string text = "the entry's real content, long enough to compress: aaaaaaaaaaaaaaaaaaaaaaaa";
  const DamagedEntryCase cases[] = {
      {"stored sizes differ", {.name = "e", .data = text, .compressedSize = 10}, 0},
      {"deflated length differs", {.name = "e", .data = text, .deflate = true, .uncompressedSize = 20}, 100},
      {"deflated input not consumed exactly",
       {.name = "e", .data = text, .deflate = true, .compressedSize = static_cast<std::uint32_t>(testing::deflateRaw(text).size() + 1)},
       0},
      {"wrong CRC-32", {.name = "e", .data = text, .crc = 0x12345678}, 0},
      {"encrypted", {.name = "e", .data = text, .flags = 1}, 0},
      {"unknown method", {.name = "e", .data = text, .method = 12}, 0},
      {"local header beyond archive", {.name = "e", .data = text, .localHeaderOffset = 0x7FFFFF00}, 0},
      {"data beyond archive", {.name = "e", .data = text, .compressedSize = 0x7FFFFFF0, .uncompressedSize = 0x7FFFFFF0}, 0},
  };
  for (const DamagedEntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    ZipLayout layout;
    layout.entries.push_back({.name = "ok", .data = "fine"});
    layout.entries.push_back(c.entry);
    ASSERT_EQ(open(buildZip(layout)), kJadOk);
    const std::uint8_t* header = omArchive_findEntry(context_, archive_, "e", 1, false);
    ASSERT_NE(header, nullptr);
    // Bytes 24 to 27 of a directory header hold the uncompressed size, low byte first. The cast on
    // the top byte keeps its shift out of the sign bit of int.
    std::uint32_t claimed = header[24] | (header[25] << 8) | (header[26] << 16) | (static_cast<std::uint32_t>(header[27]) << 24);
    std::vector<std::uint8_t> out(4096);
    // The capacity allows the claimed size, so only the entry's own fault can refuse it.
    EXPECT_EQ(omArchive_extractEntry(context_, archive_, header, out.data(),
                                     static_cast<std::int32_t>(claimed) + c.extraCapacity),
              nullptr);
    // In callback mode the header is a block from the context that the caller must free; in memory
    // mode it is not a heap block and must not be passed to omArchive_free.
    if (callbackMode()) omArchive_free(context_, const_cast<std::uint8_t*>(header));
    // A failed extraction must leave the archive usable for its other entries.
    EXPECT_EQ(read("ok"), "fine");
    omJad_closeArchive(context_, archive_);
    // Cleared so that neither the next open() nor TearDown closes the same handle again.
    archive_ = nullptr;
  }
}

TEST_P(ArchiveModeTest, SizesNoExtractionCouldDeliverAreNotReported) {
  const std::string text(100, 'z');
  // Deflate expands its input at most about 1032 times. The "bomb" entry claims one byte more than
  // (deflatedSize + 1) * 1032, just above what this length could yield even with a byte of slack.
  const std::uint32_t deflatedSize = static_cast<std::uint32_t>(testing::deflateRaw(text).size());
  ZipLayout layout;
  layout.entries.push_back({.name = "plain", .data = text, .deflate = true});
  // A stored entry has equal sizes by nature, so 101 against 100 is already a contradiction.
  layout.entries.push_back({.name = "stored", .data = text, .uncompressedSize = 101});
  layout.entries.push_back({.name = "bomb", .data = text, .deflate = true,
                          .uncompressedSize = deflatedSize * 1032 + 1033});
  // The two sizes agree here, but 65536 bytes do not fit in an archive this small.
  layout.entries.push_back({.name = "outside", .data = text, .compressedSize = 0x10000, .uncompressedSize = 0x10000});
  layout.entries.push_back({.name = "method", .data = text, .method = 12, .uncompressedSize = 0x7FFFFFFF});
  layout.entries.push_back({.name = "META-INF/MANIFEST.MF", .data = text, .uncompressedSize = 0x7FFFFFFF});
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  EXPECT_EQ(omArchive_getEntrySize(context_, archive_, "plain", 5, false), 100);
  EXPECT_EQ(omArchive_getEntrySize(context_, archive_, "stored", 6, false), -1);
  EXPECT_EQ(omArchive_getEntrySize(context_, archive_, "bomb", 4, false), -1);
  EXPECT_EQ(omArchive_getEntrySize(context_, archive_, "outside", 7, false), -1);
  EXPECT_EQ(omArchive_getEntrySize(context_, archive_, "method", 6, false), -1);
  std::int32_t size = 0;
  // The manifest's claimed size is checked before it is used: 0x7FFFFFFF for 100 stored bytes
  // gives null and -1.
  EXPECT_EQ(omArchive_readManifest(context_, archive_, &size), nullptr);
  EXPECT_EQ(size, -1);
}

TEST_P(ArchiveModeTest, ExtractionRefusesCapacityBelowTheEntrySize) {
  ASSERT_EQ(open(buildZip(twoEntries())), kJadOk);
  std::vector<std::uint8_t> out(64, 0xEE);
  // "stored bytes" has 12 characters, so a capacity of 11 is one short. Index 11 is the first byte
  // outside that capacity and must keep its fill value.
  EXPECT_EQ(omArchive_readEntry(context_, archive_, "a.txt", 5, out.data(), 11), nullptr);
  EXPECT_EQ(out[11], 0xEE);
}

struct BrokenDirectoryCase {
  const char* label;
  ZipLayout layout;
};

// The archive start is the end record's position less the directory's size and offset. A huge size
// or offset pushes it below zero, and an offset of 3 moves it to a place where no local header
// begins.
TEST_P(ArchiveModeTest, BrokenDirectoriesAreNoArchive) {
  const BrokenDirectoryCase cases[] = {
      {"directory larger than its offset allows", {.entries = twoEntries().entries, .directorySize = 0x7FFFFFFF}},
      {"archive start before the first byte", {.entries = twoEntries().entries, .directoryOffset = 0x7FFFFFFF}},
      {"no local header at the archive start", {.entries = twoEntries().entries, .directoryOffset = 3}},
  };
  for (const BrokenDirectoryCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(open(buildZip(c.layout)), kArchiveNotAnArchive);
  }
}

TEST_P(ArchiveModeTest, DirectoryWalkStopsAtTheEndRecord) {
  // A directory size of 0 leaves no header to look at; the entries vanish.
  ZipLayout layout = twoEntries();
  std::vector<std::uint8_t> good = buildZip(layout);
  std::uint32_t directoryOffset = 0;
  // Without a comment the end record is the last 22 bytes, so its directory offset (at 16) lies 6
  // bytes from the end and its directory size (at 12) lies 10 from the end.
  std::memcpy(&directoryOffset, &good[good.size() - 6], 4);
  std::uint32_t directorySize = 0;
  std::memcpy(&directorySize, &good[good.size() - 10], 4);
  layout.directorySize = 0;
  // Moving the offset forward by the removed size keeps the computed archive start at 0. Otherwise
  // the open itself would fail and the walk would never be tested.
  layout.directoryOffset = directoryOffset + directorySize;
  ASSERT_EQ(open(buildZip(layout)), kJadOk);
  EXPECT_EQ(read("a.txt"), "<absent>");
}

INSTANTIATE_TEST_SUITE_P(BothModes, ArchiveModeTest, ::testing::Values(kArchiveModeMemory, kArchiveModeCallback),
                         [](const auto& info) { return info.param == kArchiveModeMemory ? "Memory" : "Callback"; });

TEST(ArchiveCrc32Test, MatchesTheZipCheckValue) {
  EXPECT_EQ(omArchive_crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(omArchive_crc32("", 0), 0u);
}

TEST(ArchiveCallbackTest, ReadFailureWhileScanningGivesMinusTwo) {
  std::vector<std::uint8_t> block(1 << 16);
  ArchiveContext* context = omArchive_createOnHeap(static_cast<std::int32_t>(block.size()), block.data(), nullptr);
  CallbackSource::reset(std::vector<std::uint8_t>(100, 'x'));
  std::int32_t status = 0;
  // Claims 2,000 bytes but only 100 exist: the window slide reads past the source.
  EXPECT_EQ(omJad_openArchive(context, 2000, nullptr, CallbackSource::read, &status), nullptr);
  // A failed read has its own status, so callers can tell a broken source from a file that is no
  // archive.
  EXPECT_EQ(status, kJadReadFailure);
  omArchive_destroyContext(context);
}

}  // namespace
}  // namespace quor
