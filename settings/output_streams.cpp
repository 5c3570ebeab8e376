#include "output_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include <cstring>
#include <vector>

#include "file_functions.h"
#include "input_streams.h"

// ---- COutputStream ----

int COutputStream::WriteText(const char* text) { return Write(text, int(std::strlen(text))); }

int COutputStream::WriteString(const std::string& text) { return Write(text.data(), int(text.size())); }

int COutputStream::WriteCountedString(const std::string& text) {
  const uint32_t n = uint32_t(text.size());
  const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  Write(count, 4);
  Write(text.data(), int(n));
  return int(n) + 4;
}

int64_t COutputStream::CopyFrom(CInputStream& input) {
  if (input.IsEof()) return 0;
  std::vector<uint8_t> work(10240);
  int64_t total = 0;
  while (!input.IsEof()) {
    const int got = input.Read(work.data(), int(work.size()));
    if (got <= 0) break;
    total += Write(work.data(), got);
  }
  return total;
}

// ---- CMemoryOutputStream ----

CMemoryOutputStream::CMemoryOutputStream(int initialCapacity, int growthStep)
    : m_buffer(new uint8_t[initialCapacity > 0 ? initialCapacity : 1]),
      m_capacity(initialCapacity > 0 ? initialCapacity : 1),
      m_growthStep(growthStep > 0 ? growthStep : 2048) {}

CMemoryOutputStream::~CMemoryOutputStream() { delete[] m_buffer; }

bool CMemoryOutputStream::CanWrite(int count) { return !(m_sizeLimit > 0 && m_used + count > m_sizeLimit); }

int CMemoryOutputStream::Write(const void* bytes, int count) {
  if (count < 0 || !CanWrite(count) || m_buffer == nullptr) return 0;
  if (m_capacity - m_used < count) {
    const int64_t capacity = int64_t(m_growthStep) * ((m_used + count) / m_growthStep + 1);
    uint8_t* grown = new uint8_t[capacity];
    std::memcpy(grown, m_buffer, size_t(m_used));
    delete[] m_buffer;
    m_buffer = grown;
    m_capacity = capacity;
  }
  std::memcpy(m_buffer + m_used, bytes, size_t(count));
  m_used += count;
  return count;
}

int CMemoryOutputStream::WriteByte(uint8_t byte) {
  if (m_buffer == nullptr) return -1;
  return Write(&byte, 1);
}

void CMemoryOutputStream::ToString(std::string& out) {
  if (m_buffer == nullptr) out.clear();
  else out.assign(reinterpret_cast<const char*>(m_buffer), size_t(m_used));
}

uint8_t* CMemoryOutputStream::CopyBuffer() {
  uint8_t* copy = new uint8_t[m_used > 0 ? m_used : 1];
  if (m_used > 0) std::memcpy(copy, m_buffer, size_t(m_used));
  return copy;
}

void CMemoryOutputStream::Reset(bool freeOld) {
  if (freeOld) delete[] m_buffer;
  m_buffer = new uint8_t[m_growthStep];
  m_capacity = m_growthStep;
  m_used = 0;
}

uint8_t* CMemoryOutputStream::DetachBuffer(int64_t* size) {
  uint8_t* bytes = m_buffer;
  *size = m_used;
  Reset(false);
  return bytes;
}

// ---- CStringListStream ----

int CStringListStream::WriteCountedString(const std::string& text) {
  ++m_count;
  if (m_maximumLength < 1) return COutputStream::WriteCountedString(text);
  const uint32_t n = uint32_t(std::min<size_t>(text.size(), size_t(m_maximumLength)));
  const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  Write(count, 4);
  Write(text.data(), int(n));
  return int(n) + 4;
}

void CStringListStream::Reset(bool freeOld) {
  CMemoryOutputStream::Reset(freeOld);
  m_count = 0;
}

// ---- CStdioOutputStream ----

CStdioOutputStream::~CStdioOutputStream() { Close(); }

bool CStdioOutputStream::Open(const std::string& path, const char* mode, PsaiFileKind kind) {
  Close();
  m_file = OpenFileStream(path, mode, kind);
  return m_file != nullptr;
}

void CStdioOutputStream::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

int CStdioOutputStream::Write(const void* bytes, int count) {
  if (!m_file || count <= 0) return 0;
  return int(std::fwrite(bytes, 1, size_t(count), m_file));
}

int CStdioOutputStream::WriteByte(uint8_t byte) {
  if (!m_file) return -1;
  return std::fputc(byte, m_file) == EOF ? 0 : 1;
}

void CStdioOutputStream::Flush() {
  if (m_file) std::fflush(m_file);
}

void CStdioOutputStream::ToString(std::string& out) {
  out.clear();
  if (!m_file) return;
  std::fflush(m_file);
  // Read through a separate descriptor of the stream's own file: the stream itself may be
  // open for writing only, and its position stays where it is.
  int fd = ::open(("/proc/self/fd/" + std::to_string(fileno(m_file))).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  PsaiHostFileReadOpened(fd, INT64_MAX, &out);
  ::close(fd);
}

int64_t CStdioOutputStream::GetSize() {
  struct stat st;
  if (!m_file) return 0;
  std::fflush(m_file);
  return ::fstat(fileno(m_file), &st) == 0 ? st.st_size : 0;
}
