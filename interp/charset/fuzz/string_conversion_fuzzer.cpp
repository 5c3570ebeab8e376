// Fuzzes the string entry points and cores with exactly sized buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interp/charset/sjis_string_core.h"
#include "interp/charset/string_conversion.h"

using namespace quor;

// The first four bytes choose flags, capacity and start offset; the rest is the text, read both as
// bytes and as 16-bit units. A broken expectation ends in abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The low byte reaches only the core functions, while the second byte, moved to the upper half,
  // is also what the string entry points get as their options.
  std::uint32_t flags = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 16;
  int cap = data[2];
  int start = data[3] % 4;
  data += 4;
  size -= 4;
  int n = static_cast<int>(size);
  std::vector<std::uint8_t> bytes(data, data + size);
  std::vector<std::uint16_t> units(size / 2);
  // Copied because the input may not be aligned for 16-bit reads; an odd last byte is dropped.
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  int unitCount = static_cast<int>(units.size());
  // An empty vector may return a null data pointer, so empty input points at a local instead.
  std::uint8_t oneByte = 0;
  const std::uint8_t* src8 = bytes.empty() ? &oneByte : bytes.data();
  std::uint16_t oneUnit = 0;
  const std::uint16_t* src16 = units.empty() ? &oneUnit : units.data();

  auto* out16 = new std::uint16_t[static_cast<std::size_t>(cap) + 1];
  auto* out8 = new std::uint8_t[static_cast<std::size_t>(cap) + 1];
  int written = 0, bad = 0;
  std::uint8_t cell = size ? data[0] : 0;
  sjisToUtf16(src8, n, out16, cap, &written, &cell, &bad, static_cast<std::uint16_t>(flags >> 16));
  if (written > cap) std::abort();
  utf8ToUtf16(src8, n, out16, cap, &written, &bad, 0);
  if (written > cap) std::abort();
  utf16ToSjis(src16, unitCount, out8, cap, &written, &bad, static_cast<std::uint16_t>(flags >> 16));
  if (written > cap) std::abort();
  utf16ToUtf8(src16, unitCount, out8, cap, &written);
  if (written > cap) std::abort();

  // Exact counts must match real conversions into a large buffer.
  std::vector<std::uint16_t> big16(size + 4);
  // Both 0x06 bits with a null output ask for a count; the same flags without them convert for
  // real, so the two results are comparable.
  int exact = -1, full = -1;
  sjisToUtf16Core(src8, 0, n, nullptr, 0, 0, &exact, nullptr, nullptr, (flags & ~0x06u) | 0x06);
  sjisToUtf16Core(src8, 0, n, big16.data(), 0, n + 4, &full, nullptr, nullptr, flags & ~0x06u);
  if (exact != full) std::abort();
  std::vector<std::uint8_t> big8(size * 2 + 4);
  utf16ToSjisCore(src16, 0, unitCount, nullptr, 0, 0, &exact, nullptr, (flags & ~0x06u) | 0x06);
  utf16ToSjisCore(src16, 0, unitCount, big8.data(), 0, static_cast<int>(big8.size()), &full, nullptr, flags & ~0x06u);
  if (exact != full) std::abort();
  // Every UTF-16 unit comes from at least one byte.
  if (utf8ToUtf16Length(src8, n) > n) std::abort();

  // Start offsets inside the buffers.
  int s = start < n ? start : n;
  int pos = 0;
  sjisToUtf16Core(src8, s, n, out16, start, cap, &pos, &cell, &bad, flags);
  // With a 0x06 bit set the result may be a count, which cap does not limit.
  if (pos > cap && (flags & 0x06) == 0) std::abort();
  delete[] out16;
  delete[] out8;
  return 0;
}
