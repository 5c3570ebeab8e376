/*
 * Drives the archive and attribute calls with raw bytes, looking for crashes, bad reads and leaks
 * rather than checking results. fuzzArchiveReader runs one input twice, from memory and through
 * readFuzzInput, which takes its bytes from two file-level variables set before the open.
 * fuzzJadParser runs one input in an ordinary context and again in a small fixed block. Both paths
 * meet in exerciseSets, which takes a null set on either side. The shared variables allow one run
 * at a time.
 */
#include "archive/fuzz/archive_fuzz_targets.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/jad_attributes.h"

namespace quor {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr std::int32_t kLargestEntryRead = 1 << 16;
// A small work block, so that running out of context memory is exercised too.
constexpr std::int32_t kSmallWorkBlock = 4096;

// Every context block is its own allocation, so the sanitizer sees reads past any
// of them and blocks that are never returned.
void* allocBlock(std::int32_t size) { return std::malloc(static_cast<std::size_t>(size)); }
void freeBlock(void* block) { std::free(block); }

ArchiveContext* makeContext() { return omArchive_createWithAllocator(allocBlock, freeBlock, nullptr); }

const std::uint8_t* gCallbackData = nullptr;
std::size_t gCallbackSize = 0;

// Copies at most what is left from offset, so a read that crosses the end comes back short: with
// 100 bytes of input, offset 90 and count 20 give 10. An offset at or past the end returns -1.
std::int32_t readFuzzInput(void* destination, std::int32_t offset, std::int32_t count) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= gCallbackSize) return -1;
  std::size_t n = std::min(static_cast<std::size_t>(count), gCallbackSize - static_cast<std::size_t>(offset));
  std::memcpy(destination, gCallbackData + offset, n);
  return static_cast<std::int32_t>(n);
}

void exerciseSets(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest) {
  for (AttributeSet* set : {descriptor, manifest}) {
    omJad_checkDescriptor(context, set);
    omJad_checkManifest(context, set);
    std::int32_t major = 0, minor = 0, micro = 0;
    omJad_getVersion(context, set, &major, &minor, &micro);
    // A null set has no nodes to walk, though the calls above still receive it so that their
    // refusals run too.
    for (AttributeNode* node = set != nullptr ? set->nodes : nullptr; node != nullptr; node = node->next) {
      std::int32_t fields = countAttributeFields(node->value, node->valueLength);
      std::int32_t length = 0;
      getAttributeField(node->value, node->valueLength, fields - 1, &length, nullptr);
      omJad_parseInt(node->value, node->valueLength, nullptr);
    }
  }
  omJad_verifyAgainstManifest(context, descriptor, manifest, 0);
  omJad_verifyAgainstManifest(context, descriptor, manifest, 1);
  // The merged values point into both sources' text, so the merged set is closed here, before the
  // callers close those.
  AttributeSet* merged = omJad_mergeAttributes(context, descriptor, manifest, nullptr);
  if (merged != nullptr) omJad_closeAttributes(context, merged);
}

// Reads the entry named by the first central-directory header, if it has a name.
void readFirstEntry(ArchiveContext* context, ArchiveHandle* archive, const std::uint8_t* data, std::size_t size) {
  std::size_t header = archive->directoryStart;
  if (header + kCentralHeaderSize > size) return;
  // The ZIP name length is little-endian at byte 28: 0x02 then 0x01 gives 258. The range check
  // above covers these two bytes, the next one covers the name itself.
  std::size_t nameLength = static_cast<std::size_t>(data[header + 28] | (data[header + 29] << 8));
  if (header + kCentralHeaderSize + nameLength > size) return;
  const char* name = reinterpret_cast<const char*>(data + header + kCentralHeaderSize);
  std::int32_t entrySize = omJad_getEntrySize(context, archive, name, static_cast<std::int32_t>(nameLength));
  // The size comes from the input, so a large claim is dropped before a buffer is made for it.
  if (entrySize < 0 || entrySize > kLargestEntryRead) return;
  // The extra byte keeps data() from being null for an empty entry, which omJad_readEntry would
  // refuse; the capacity passed on is still the exact size.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(entrySize) + 1);
  omJad_readEntry(context, archive, name, static_cast<std::int32_t>(nameLength), buffer.data(), entrySize);
}

void fuzzArchiveInMode(const std::uint8_t* data, std::size_t size, bool memoryMode) {
  ArchiveContext* context = makeContext();
  gCallbackData = data;
  gCallbackSize = size;
  std::int32_t status = 0;
  ArchiveHandle* archive = omJad_openArchive(context, static_cast<std::int32_t>(size), memoryMode ? data : nullptr,
                                             readFuzzInput, &status);
  if (archive != nullptr) {
    AttributeSet* manifest = omJad_openManifest(context, archive, &status);
    if (manifest != nullptr) {
      exerciseSets(context, nullptr, manifest);
      omJad_getIconSize(context, manifest, archive);
      std::uint8_t icon[256];
      // An icon of more than 256 bytes takes the capacity refusal path.
      omJad_readIcon(context, manifest, archive, icon, sizeof icon);
      omJad_closeAttributes(context, manifest);
    }
    readFirstEntry(context, archive, data, size);
    omJad_closeArchive(context, archive);
  }
  omJad_destroyContext(context);
}

}  // namespace

void fuzzArchiveReader(const std::uint8_t* data, std::size_t size) {
  // The limit also keeps the casts of size to std::int32_t in range.
  if (size > kMaxInput) return;
  // An exact-size copy, so that a sanitizer sees any read past the archive's end.
  std::vector<std::uint8_t> copy(data, data + size);
  fuzzArchiveInMode(copy.data(), copy.size(), true);
  fuzzArchiveInMode(copy.data(), copy.size(), false);
}

static void parseInContext(ArchiveContext* context, const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  AttributeSet* descriptor = omJad_openDescriptor(context, static_cast<std::int32_t>(size), copy.data(), nullptr, nullptr);
  AttributeSet* manifest = nullptr;
  auto* text = static_cast<std::uint8_t*>(omArchive_alloc(context, static_cast<std::int32_t>(size)));
  if (text != nullptr) {
    std::memcpy(text, data, size);
    std::int32_t status = 0;
    AttributeNode* nodes = omArchive_parseAttributes(context, text, static_cast<std::int32_t>(size), kParseManifest, &status);
    // The set is built by hand because there is no archive to read a manifest from. Once it exists
    // it owns text and nodes; if parsing or this allocation fails, both are released below
    // instead.
    manifest = status == kJadOk ? static_cast<AttributeSet*>(omArchive_alloc(context, sizeof(AttributeSet))) : nullptr;
    if (manifest != nullptr) {
      *manifest = AttributeSet{kAttributeSetTag, text, nodes};
    } else {
      omArchive_freeAttributeList(context, nodes);
      omArchive_free(context, text);
    }
  }
  exerciseSets(context, descriptor, manifest);
  if (descriptor != nullptr) omJad_closeAttributes(context, descriptor);
  if (manifest != nullptr) omJad_closeAttributes(context, manifest);
}

void fuzzJadParser(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kMaxInput) return;
  ArchiveContext* context = makeContext();
  parseInContext(context, data, size);
  omJad_destroyContext(context);
  // The block is reused between calls, so the context over it is destroyed before returning.
  static std::vector<std::uint8_t> smallBlock(kSmallWorkBlock);
  ArchiveContext* small = omJad_createContext(kSmallWorkBlock, smallBlock.data(), nullptr);
  parseInContext(small, data, size);
  omJad_destroyContext(small);
}

}  // namespace quor
