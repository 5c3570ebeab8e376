// Fuzzes the name and descriptor code that application class files reach: field and
// method descriptors, class-file name checks and both UTF-8 codecs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vm/rom/modified_utf8.h"
#include "vm/rom/name_keys.h"

namespace {

// Feeds one arbitrary input, as raw bytes, to the descriptor, class-name and UTF-8 routines in
// turn. Most results are ignored, since surviving the call is the test; two are checked, and a
// mismatch aborts the run. An accepted field type must consume between 1 and length bytes, and a
// signature that compresses must expand again to the count its first byte implies. The key
// resolver here also aborts when a parser hands it an impossible name.
class CountingKeys : public quor::TypeKeyResolver {
 public:
  std::uint32_t classKey(std::string_view name) override {
    if (name.empty()) std::abort();
    return 0x100 + static_cast<std::uint32_t>(name.size() % 0xE00);
  }
  std::uint32_t deepArrayKey(std::string_view name) override {
    if (name.size() < 8 || name[0] != '[') std::abort();
    return 0xE000 | 0x123;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto length = static_cast<std::uint32_t>(size);
  CountingKeys keys;
  std::uint32_t consumed = 0;
  if (quor::parseFieldTypeKey(text.data(), length, &consumed, keys, true) >= 0 && (consumed == 0 || consumed > length)) {
    std::abort();
  }
  std::uint8_t compressed[quor::kMaxCompressedSignature];
  std::uint32_t compressedLength = 0;
  if (quor::compressMethodSignature(text.data(), length, keys, compressed, sizeof compressed, &compressedLength)) {
    // The first compressed byte is at most 255, so the expected count of first byte plus one is at
    // most 256 and fits.
    std::uint16_t expanded[257];
    if (quor::expandMethodSignature(compressed, compressedLength, expanded, 257) != compressed[0] + 1) std::abort();
  }
  std::uint16_t scratch[300];
  quor::expandMethodSignature(data, length, scratch, 300);
  std::string terminated = text.substr(0, text.find('\0'));
  for (int kind = 0; kind < 3; ++kind) quor::isValidClassFileName(terminated.c_str(), kind);
  quor::utf8CharCount(text.data(), length);
  // This ends only if each decode moves the cursor forward, malformed bytes included.
  for (const char* cursor = text.data(); cursor < text.data() + size;) quor::utf8DecodeChar(&cursor, text.data() + size);
  std::uint32_t code = 0;
  quor::utf8DecodeStrict(data, length, &code);
  std::uint16_t chars[64];
  std::uint32_t n = 0;
  for (std::size_t i = 0; i + 1 < size && n < 64; i += 2) chars[n++] = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
  char out[32];
  // Capacity runs from 0 to 31: 70 input bytes give 35 units but only 6 bytes of room.
  quor::charsToModifiedUtf8(chars, n, out, size % sizeof out);
  return 0;
}
