/*
 * Converts text between Shift_JIS byte strings and UTF-16 units, with quor doing the character
 * mapping. A whole-text conversion measures first, allocates that much, converts, then cuts the
 * result to what was written; the buffer and stream functions build on it. Both list functions
 * consume their stream, so sizing a list and then reading it needs the stream at the list's start
 * each time.
 */
#include "device/pim/codec/utf16_text.h"

#include <vector>

#include "input_streams.h"
#include "interp/charset/string_conversion.h"
#include "output_streams.h"

namespace pim {

namespace {

const std::uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

}  // namespace

int Utf16LengthOf(const std::string& sjis) {
  return quor::sjisToUtf16Length(bytesOf(sjis), static_cast<int>(sjis.size()));
}

int Utf16SizeWithTerminator(const std::string& sjis, int limit) {
  if (sjis.empty()) return 0;
  const int length = Utf16LengthOf(sjis);
  if (length < 0) return 0;
  const int size = length + 1;
  return (limit > 0 && size > limit) ? 0 : size;
}

std::u16string SjisToUtf16Text(const std::string& sjis) {
  const int length = Utf16LengthOf(sjis);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  int written = 0;
  quor::sjisToUtf16(bytesOf(sjis), static_cast<int>(sjis.size()), reinterpret_cast<std::uint16_t*>(text.data()),
                    length, &written, nullptr, nullptr, 0);
  text.resize(static_cast<std::size_t>(written));
  return text;
}

std::string Utf16ToSjisText(const std::u16string& text) {
  const auto* units = reinterpret_cast<const std::uint16_t*>(text.data());
  const int length = quor::utf16ToSjisLength(units, static_cast<int>(text.size()));
  if (length <= 0) return {};
  std::string sjis(static_cast<std::size_t>(length), '\0');
  int written = 0;
  quor::utf16ToSjis(units, static_cast<int>(text.size()), reinterpret_cast<std::uint8_t*>(sjis.data()), length,
                    &written, nullptr, 0);
  sjis.resize(static_cast<std::size_t>(written));
  return sjis;
}

bool StringToUtf16(const std::string& sjis, std::uint16_t* buffer, int capacity, int* written) {
  if (written) *written = 0;
  const int length = Utf16LengthOf(sjis);
  if (length < 0) return false;
  // One unit is kept back for the NUL. With capacity 4 and a length of 6, n is 3, buffer[3]
  // becomes the NUL and *written is 4, so a cut text still returns true.
  const int n = std::min(capacity - 1, length);
  if (n < 1 || sjis.empty()) {
    if (capacity <= 0 || !buffer) return false;
    buffer[0] = 0;
    if (written) *written = 1;
    return true;
  }
  if (!buffer) return false;
  const std::u16string text = SjisToUtf16Text(sjis);
  if (static_cast<int>(text.size()) < n) return false;
  for (int i = 0; i < n; ++i) buffer[i] = text[static_cast<std::size_t>(i)];
  buffer[n] = 0;
  if (written) *written = n + 1;
  return true;
}

int SumUtf16ListSizes(CInputStream& strings, int maximumCount, int* byteBudget, int* count) {
  int sum = 0;
  int counted = 0;
  while (strings.Remaining() >= 4) {
    const std::string s = strings.ReadCountedString();
    if (s.empty()) continue;
    // Each counted string costs its bytes plus one. A budget of 10 drops to 6 after a 3-byte
    // string, and a 6-byte string then ends the sum, because 6 >= 6 leaves no room for its extra
    // byte.
    if (byteBudget && static_cast<int>(s.size()) >= *byteBudget) break;
    const int length = Utf16LengthOf(s);
    if (length < 1) break;
    if (maximumCount > 0 && counted >= maximumCount) break;
    ++counted;
    if (byteBudget) *byteBudget -= static_cast<int>(s.size()) + 1;
    sum += length + 1;
  }
  if (count) *count = counted;
  // Two strings of 2 and 1 units need 3 + 2 + 1 = 6; with nothing counted the answer is 0, not a
  // lone NUL.
  return sum > 0 ? sum + 1 : 0;
}

bool ReadUtf16List(CInputStream& strings, int maximumCount, std::uint16_t* buffer, int capacity, int* totalUnits,
                   int* count) {
  int used = 0;
  int counted = 0;
  if (totalUnits) *totalUnits = 0;
  if (count) *count = 0;
  if (!buffer || capacity < 1) return false;
  while (strings.Remaining() >= 4) {
    if (maximumCount > 0 && counted >= maximumCount) break;
    const std::string s = strings.ReadCountedString();
    // An empty entry would put two NULs in a row, which is how the list's end looks, so the list
    // stops here.
    if (s.empty()) break;
    if (capacity - used <= 1) return false;
    int written = 0;
    if (!StringToUtf16(s, buffer + used, capacity - used, &written)) return false;
    used += written;
    ++counted;
  }
  // StringToUtf16 cuts a text that does not fit and still succeeds, filling the buffer to its end;
  // this check turns that into a failure. Capacity 4 with a single 3-unit string also fails, as
  // its own NUL takes the last place.
  if (used >= capacity) return false;
  buffer[used++] = 0;
  if (totalUnits) *totalUnits = used;
  if (count) *count = counted;
  return true;
}

int StreamSjisToUtf16(CInputStream& in, COutputStream& out, int maximumUnits) {
  std::string sjis(static_cast<std::size_t>(std::max<std::int64_t>(in.Remaining(), 0)), '\0');
  // Shrinks to what Read delivered, a negative result counting as 0, so that no padding NULs are
  // converted.
  sjis.resize(static_cast<std::size_t>(std::max(in.Read(sjis.data(), static_cast<int>(sjis.size())), 0)));
  const std::u16string text = SjisToUtf16Text(sjis);
  const std::size_t n = maximumUnits > 0 ? std::min<std::size_t>(text.size(), maximumUnits) : text.size();
  out.Write(text.data(), static_cast<int>(n * 2));
  return static_cast<int>(text.size());
}

int StreamUtf16ToSjis(CInputStream& in, COutputStream& out, int maximumUnits) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(in.Remaining(), 0)));
  bytes.resize(static_cast<std::size_t>(std::max(in.Read(bytes.data(), static_cast<int>(bytes.size())), 0)));
  std::size_t units = bytes.size() / 2;
  if (maximumUnits > 0) units = std::min<std::size_t>(units, maximumUnits);
  std::u16string text(units, u'\0');
  // Low byte first whatever the host: bytes 42 30 hex give unit 3042 hex. The division above has
  // dropped an odd last byte.
  for (std::size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  const std::string sjis = Utf16ToSjisText(text);
  if (sjis.empty()) return 0;
  out.WriteString(sjis);
  return static_cast<int>(sjis.size());
}

}  // namespace pim
