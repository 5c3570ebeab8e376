// Output byte streams over memory and C files, with the CSV field writers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "vm/platform/host_file_open.h"

class CInputStream;

class COutputStream {
 public:
  virtual ~COutputStream() = default;
  virtual int Write(const void* bytes, int count) = 0;
  virtual int WriteText(const char* text);
  virtual int WriteString(const std::string& text);
  // A 32-bit little-endian byte count and the bytes; returns length + 4.
  virtual int WriteCountedString(const std::string& text);
  virtual int64_t CopyFrom(CInputStream& input);
  // Bytes written, or -1 when the stream has nothing to write into.
  virtual int WriteByte(uint8_t byte) = 0;
  virtual void Flush() = 0;
  virtual void ToString(std::string& out) = 0;
  virtual int64_t GetSize() = 0;
  virtual void SetSizeLimit(int limit) { m_sizeLimit = limit; }
  virtual bool CanWrite(int count) = 0;

  // CSV: a comma before every field but the first of a record.
  int WriteCsvQuotedField(const char* text, int length);
  int WriteCsvField(const char* bytes, int length);
  void EndCsvRecord();

 protected:
  int m_sizeLimit = -1;
  bool m_firstField = true;

 private:
  int WriteFieldSeparator();
};

class CMemoryOutputStream : public COutputStream {
 public:
  CMemoryOutputStream(int initialCapacity = 2048, int growthStep = 2048);
  ~CMemoryOutputStream() override;
  CMemoryOutputStream(const CMemoryOutputStream&) = delete;
  CMemoryOutputStream& operator=(const CMemoryOutputStream&) = delete;

  int Write(const void* bytes, int count) override;
  int WriteByte(uint8_t byte) override;
  void Flush() override {}
  void ToString(std::string& out) override;
  int64_t GetSize() override { return m_used; }
  bool CanWrite(int count) override;

  // A new heap copy (new[]) of the written bytes; the caller frees it.
  virtual uint8_t* CopyBuffer();
  // Starts over with a buffer of one growth step; the old one is freed when asked.
  virtual void Reset(bool freeOld);
  // Hands the buffer (new[]) and its size to the caller and starts over.
  uint8_t* DetachBuffer(int64_t* size);

 private:
  uint8_t* m_buffer = nullptr;
  int64_t m_used = 0;
  int64_t m_capacity = 0;
  int m_growthStep;
};

// Counted strings cut to a maximum length, counted as they are written.
class CStringListStream : public CMemoryOutputStream {
 public:
  explicit CStringListStream(int maximumLength) : CMemoryOutputStream(2048, 2048), m_maximumLength(maximumLength) {}

  int WriteCountedString(const std::string& text) override;
  void Reset(bool freeOld) override;
  int GetCount() const { return m_count; }

 private:
  int m_maximumLength;
  int m_count = 0;
};

class CStdioOutputStream : public COutputStream {
 public:
  CStdioOutputStream() = default;
  ~CStdioOutputStream() override;
  CStdioOutputStream(const CStdioOutputStream&) = delete;
  CStdioOutputStream& operator=(const CStdioOutputStream&) = delete;

  // fopen's modes, through the one opener (host_file_open.h).
  bool Open(const std::string& path, const char* mode, PsaiFileKind kind);
  void Close();

  int Write(const void* bytes, int count) override;
  int WriteByte(uint8_t byte) override;
  void Flush() override;
  void ToString(std::string& out) override;
  int64_t GetSize() override;
  bool CanWrite(int) override { return true; }

 private:
  std::FILE* m_file = nullptr;
};

// A heap block of n bytes freed with the object.
class CByteBuffer {
 public:
  explicit CByteBuffer(size_t size) : m_bytes(new uint8_t[size]), m_size(size) {}
  uint8_t* Get() { return m_bytes.get(); }
  size_t GetSize() const { return m_size; }

 private:
  std::unique_ptr<uint8_t[]> m_bytes;
  size_t m_size;
};
