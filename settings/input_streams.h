// Input byte streams over files and memory, with the shared readers built on them:
// pattern search, line ends, counted strings and CSV fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vm/platform/host_file_open.h"

class CMemoryOutputStream;

class CInputStream {
 public:
  enum Origin { begin = 0, end = 1, current = 2 };

  virtual ~CInputStream() = default;
  virtual int Read(void* buffer, int count) = 0;
  // The next byte 0..255, or -1.
  virtual int ReadByte() = 0;
  virtual bool IsEof() = 0;
  virtual bool Seek(int origin, int64_t offset) = 0;
  virtual int64_t Tell() = 0;
  virtual void Rewind() { Seek(begin, 0); }
  virtual int64_t GetSize() = 0;
  virtual int64_t Remaining() { return GetSize() - Tell(); }

  // Position of the first occurrence of the pattern at or after the current position,
  // the stream then standing on it; -1 (position unchanged) when there is none.
  int64_t Find(const void* pattern, int length, int window);
  // Skips one LF, CR LF or lone CR; returns the position afterwards.
  int64_t SkipLineEnd();
  // A 32-bit little-endian byte count and that many bytes; empty when cut short.
  std::string ReadCountedString();
  // One CSV field; *endOfRecord is set when the field ended its record.
  std::string ReadCsvField(bool* endOfRecord);
};

// A file opened for reading. A closed stream stays closed.
class CFileInputStream : public CInputStream {
 public:
  CFileInputStream() = default;
  ~CFileInputStream() override;
  CFileInputStream(const CFileInputStream&) = delete;
  CFileInputStream& operator=(const CFileInputStream&) = delete;

  // Through the one opener (host_file_open.h).
  bool Open(const std::string& path, PsaiFileKind kind);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }

  int Read(void* buffer, int count) override;
  int ReadByte() override;
  bool IsEof() override;
  bool Seek(int origin, int64_t offset) override;
  int64_t Tell() override;
  int64_t GetSize() override;

 private:
  int m_fd = -1;
  bool m_closed = false;
};

class CMemoryInputStream : public CInputStream {
 public:
  // Reads the bytes; frees them (allocated with new[]) when owned.
  CMemoryInputStream(const uint8_t* bytes, int64_t length, bool owned);
  ~CMemoryInputStream() override;
  CMemoryInputStream(const CMemoryInputStream&) = delete;
  CMemoryInputStream& operator=(const CMemoryInputStream&) = delete;

  static CMemoryInputStream FromBuffer(const uint8_t* bytes, int64_t length, bool owned);
  // Reads the string's bytes without owning them; the string must outlive the stream.
  static CMemoryInputStream FromString(const std::string& text);
  // Takes over the output stream's bytes; the output stream starts over empty.
  static CMemoryInputStream FromOutputStream(CMemoryOutputStream& output);

  CMemoryInputStream(CMemoryInputStream&& other) noexcept;

  int Read(void* buffer, int count) override;
  int ReadByte() override;
  bool IsEof() override { return m_atEnd; }
  bool Seek(int origin, int64_t offset) override;
  int64_t Tell() override { return m_pos - m_start; }
  int64_t GetSize() override { return m_length; }

 private:
  const uint8_t* m_start;
  const uint8_t* m_pos;
  const uint8_t* m_end;
  int64_t m_length;
  bool m_owned;
  bool m_atEnd = false;
};

class CStdioInputStream : public CInputStream {
 public:
  CStdioInputStream() = default;
  // Reads a file the caller opened and keeps owning.
  explicit CStdioInputStream(std::FILE* file) : m_file(file) {}
  ~CStdioInputStream() override;
  CStdioInputStream(const CStdioInputStream&) = delete;
  CStdioInputStream& operator=(const CStdioInputStream&) = delete;

  // fopen's modes, through the one opener (host_file_open.h).
  bool Open(const std::string& path, const char* mode, PsaiFileKind kind);
  void Close();

  int Read(void* buffer, int count) override;
  int ReadByte() override;
  bool IsEof() override;
  bool Seek(int origin, int64_t offset) override;
  int64_t Tell() override;
  int64_t GetSize() override;

 private:
  std::FILE* m_file = nullptr;
  bool m_owned = false;
};
