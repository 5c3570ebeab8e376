// The framework's serialization archive format, written and read without the framework:
// little-endian 32-bit integers, single bytes, IEEE floats and doubles, points and sizes
// as two integers, and length-prefixed Shift_JIS texts without terminator.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class CArchiveException : public std::runtime_error {
 public:
  // The framework's cause numbers.
  enum Cause { none = 0, genericException = 1, endOfFile = 3, badIndex = 5 };

  explicit CArchiveException(Cause cause);
  Cause GetCause() const { return m_cause; }

 private:
  Cause m_cause;
};

// Fails a file whose value lies outside [low, high] (a NaN included).
template <typename Number>
void RequireInRange(Number value, Number low, Number high) {
  if (!(value >= low && value <= high)) throw CArchiveException(CArchiveException::genericException);
}

class CArchive {
 public:
  enum Mode { store, load };

  // A storing archive that collects the bytes in memory.
  CArchive();
  // A loading archive over bytes that the caller keeps alive.
  explicit CArchive(std::string_view bytes);

  bool IsStoring() const { return m_mode == store; }
  bool IsLoading() const { return m_mode == load; }

  // Bidirectional fields: written when storing, read into the reference when loading.
  void Int(int32_t& value);
  void Byte(uint8_t& value);
  void Float(float& value);
  void Double(double& value);
  void Point(int32_t& x, int32_t& y);
  void Size(int32_t& cx, int32_t& cy);
  void Text(std::string& text);
  // A count, index or ranged value: one loaded outside [low, high] fails the file, so
  // that nothing sized by it is ever built.
  void IntInRange(int32_t& value, int32_t low, int32_t high);
  void DoubleInRange(double& value, double low, double high);
  void FloatInRange(float& value, float low, float high);

  void WriteInt(int32_t value);
  void WriteByte(uint8_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
  void WriteText(std::string_view text);

  int32_t ReadInt();
  uint8_t ReadByte();
  float ReadFloat();
  double ReadDouble();
  std::string ReadText();

  // Everything stored so far.
  const std::string& Bytes() const { return m_out; }
  // Bytes not yet read by a loading archive.
  size_t Remaining() const { return m_in.size() - m_pos; }

 private:
  void Put(const void* bytes, size_t count);
  // Takes count bytes or fails with endOfFile before touching anything.
  std::string_view Take(size_t count);
  uint16_t ReadU16();
  uint32_t ReadU32();
  uint64_t ReadLength(bool allowUtf16Marker, bool* isUtf16);

  Mode m_mode;
  std::string m_out;
  std::string_view m_in;
  size_t m_pos = 0;
};
