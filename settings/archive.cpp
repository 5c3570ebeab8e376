/*
 * Stores and loads values in one untagged little-endian byte format. A storing archive appends to
 * m_out through Put; a loading archive moves m_pos through m_in, and its reads all end in Take.
 * The bidirectional methods choose between the Write and Read forms by m_mode. Since nothing in
 * the bytes names a field, loading must visit the fields in the order in which they were stored.
 */
#include "archive.h"

#include <cstring>

#include "shift_jis_text.h"

// The float and double methods copy exactly 4 and 8 raw bytes to and from integers of that size.
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");

namespace {

const char* CauseText(CArchiveException::Cause cause) {
  switch (cause) {
    case CArchiveException::endOfFile: return "archive: unexpected end of file";
    case CArchiveException::badIndex: return "archive: bad length";
    case CArchiveException::genericException: return "archive: invalid data";
    default: return "archive: error";
  }
}

}  // namespace

CArchiveException::CArchiveException(Cause cause) : std::runtime_error(CauseText(cause)), m_cause(cause) {}

CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(std::string_view bytes) : m_mode(load), m_in(bytes) {}

void CArchive::Put(const void* bytes, size_t count) { m_out.append(static_cast<const char*>(bytes), count); }

std::string_view CArchive::Take(size_t count) {
  // Comparing with the bytes left, not m_pos + count with the total, avoids a sum that could wrap
  // for a huge count.
  if (count > Remaining()) throw CArchiveException(CArchiveException::endOfFile);
  std::string_view part = m_in.substr(m_pos, count);
  m_pos += count;
  return part;
}

void CArchive::WriteInt(int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  // Shifting fixes the byte order whatever the host uses: 0x12345678 is stored as 78 56 34 12.
  uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  Put(b, 4);
}

void CArchive::WriteByte(uint8_t value) { Put(&value, 1); }

void CArchive::WriteFloat(float value) {
  uint32_t u;
  std::memcpy(&u, &value, 4);
  WriteInt(static_cast<int32_t>(u));
}

void CArchive::WriteDouble(double value) {
  uint64_t u;
  std::memcpy(&u, &value, 8);
  // The low half goes first; ReadDouble relies on that.
  WriteInt(static_cast<int32_t>(uint32_t(u)));
  WriteInt(static_cast<int32_t>(uint32_t(u >> 32)));
}

void CArchive::WriteText(std::string_view text) {
  const size_t n = text.size();
  // Lengths up to 254 take one byte. From 255 to 0xFFFD they take 0xFF and two bytes, so 300
  // becomes FF 2C 01. The 32-bit form starts at 0xFFFE already, because ReadLength takes a 16-bit
  // 0xFFFE as the UTF-16 marker and 0xFFFF as the step to 32 bits.
  if (n < 255) {
    WriteByte(uint8_t(n));
  } else if (n < 0xFFFE) {
    WriteByte(0xFF);
    uint8_t w[2] = {uint8_t(n), uint8_t(n >> 8)};
    Put(w, 2);
  } else {
    WriteByte(0xFF);
    uint8_t w[2] = {0xFF, 0xFF};
    Put(w, 2);
    WriteInt(static_cast<int32_t>(uint32_t(n)));
  }
  Put(text.data(), n);
}

uint8_t CArchive::ReadByte() { return static_cast<uint8_t>(Take(1)[0]); }

uint16_t CArchive::ReadU16() {
  std::string_view b = Take(2);
  // char may be signed, so each byte passes through uint8_t; otherwise 0x80 and above would
  // sign-extend over the other byte.
  return uint16_t(uint8_t(b[0]) | (uint8_t(b[1]) << 8));
}

uint32_t CArchive::ReadU32() {
  std::string_view b = Take(4);
  return uint32_t(uint8_t(b[0])) | (uint32_t(uint8_t(b[1])) << 8) | (uint32_t(uint8_t(b[2])) << 16) |
         (uint32_t(uint8_t(b[3])) << 24);
}

int32_t CArchive::ReadInt() { return static_cast<int32_t>(ReadU32()); }

float CArchive::ReadFloat() {
  uint32_t u = ReadU32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

double CArchive::ReadDouble() {
  // Two statements fix the reading order, which operands of a single expression would not.
  uint64_t low = ReadU32();
  uint64_t high = ReadU32();
  uint64_t u = low | (high << 32);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// The length scheme: a byte below 0xFF, else a 16-bit value below 0xFFFF, else 32 bits.
// 0xFF 0xFFFE marks a UTF-16 text whose length follows again (once) in the same scheme.
uint64_t CArchive::ReadLength(bool allowUtf16Marker, bool* isUtf16) {
  uint8_t b = ReadByte();
  if (b < 0xFF) return b;
  uint16_t w = ReadU16();
  if (w == 0xFFFE && allowUtf16Marker) {
    *isUtf16 = true;
    // The marker is refused the second time, so the recursion is one level deep and a repeated
    // 0xFFFE is the plain length 65534. FF FE FF 03 announces three UTF-16 units.
    return ReadLength(false, isUtf16);
  }
  if (w < 0xFFFF) return w;
  return ReadU32();
}

std::string CArchive::ReadText() {
  bool isUtf16 = false;
  uint64_t n = ReadLength(true, &isUtf16);
  // The length is checked against the bytes left before anything is allocated, so a
  // damaged length cannot ask for gigabytes.
  if (isUtf16) {
    // n counts 16-bit units, so seven bytes left allow at most three. Halving the remainder also
    // keeps the doubling below within size_t.
    if (n > Remaining() / 2) throw CArchiveException(CArchiveException::endOfFile);
    return Utf16LeToShiftJis(Take(size_t(n) * 2));
  }
  if (n > Remaining()) throw CArchiveException(CArchiveException::endOfFile);
  return std::string(Take(size_t(n)));
}

void CArchive::Int(int32_t& value) {
  if (IsStoring()) WriteInt(value);
  else value = ReadInt();
}

void CArchive::Byte(uint8_t& value) {
  if (IsStoring()) WriteByte(value);
  else value = ReadByte();
}

void CArchive::Float(float& value) {
  if (IsStoring()) WriteFloat(value);
  else value = ReadFloat();
}

void CArchive::Double(double& value) {
  if (IsStoring()) WriteDouble(value);
  else value = ReadDouble();
}

void CArchive::IntInRange(int32_t& value, int32_t low, int32_t high) {
  Int(value);
  // The check runs after the assignment, so when it throws, the refused number is already in the
  // caller's variable.
  if (IsLoading()) RequireInRange(value, low, high);
}

void CArchive::DoubleInRange(double& value, double low, double high) {
  Double(value);
  if (IsLoading()) RequireInRange(value, low, high);
}

void CArchive::FloatInRange(float& value, float low, float high) {
  Float(value);
  if (IsLoading()) RequireInRange(value, low, high);
}

void CArchive::Point(int32_t& x, int32_t& y) {
  Int(x);
  Int(y);
}

void CArchive::Size(int32_t& cx, int32_t& cy) {
  Int(cx);
  Int(cy);
}

void CArchive::Text(std::string& text) {
  if (IsStoring()) WriteText(text);
  else text = ReadText();
}
