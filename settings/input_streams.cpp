#include "input_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_functions.h"
#include "output_streams.h"

// ---- shared readers ----

int64_t CInputStream::Find(const void* pattern, int length, int window) {
  const int64_t size = GetSize();
  if (size < 1) return -1;
  // A window no larger than the pattern would step back as far as it read: no progress.
  if (length <= 0 || window <= length) return -1;
  const int64_t remembered = Tell();
  const int64_t span = std::min<int64_t>(window, size);
  std::vector<uint8_t> bytes(span);
  const uint8_t* wanted = static_cast<const uint8_t*>(pattern);
  while (!IsEof()) {
    const int64_t at = Tell();
    const int got = Read(bytes.data(), int(span));
    if (got >= length) {
      auto hit = std::search(bytes.begin(), bytes.begin() + got, wanted, wanted + length);
      if (hit != bytes.begin() + got) {
        const int64_t found = at + (hit - bytes.begin());
        Seek(begin, found);
        return found;
      }
    }
    if (got <= 0) break;
    // Step back so that a pattern lying across the border is met by the next read.
    if (!IsEof()) Seek(current, -int64_t(length));
  }
  Seek(begin, remembered);
  return -1;
}

int64_t CInputStream::SkipLineEnd() {
  const int first = ReadByte();
  if (first == '\r') {
    const int next = ReadByte();
    if (next >= 0 && next != '\n') Seek(current, -1);
  } else if (first >= 0 && first != '\n') {
    Seek(current, -1);
  }
  return Tell();
}

std::string CInputStream::ReadCountedString() {
  uint8_t count[4];
  if (Read(count, 4) < 4) return {};
  const uint32_t n =
      uint32_t(count[0]) | (uint32_t(count[1]) << 8) | (uint32_t(count[2]) << 16) | (uint32_t(count[3]) << 24);
  // A damaged count must not allocate more than the stream can still give.
  if (int64_t(n) > Remaining() || n > 0x7FFFFFFFu) return {};
  std::string text(n, '\0');
  if (n > 0 && Read(text.data(), int(n)) < int(n)) return {};
  return text;
}

// ---- CFileInputStream ----

CFileInputStream::~CFileInputStream() { Close(); }

bool CFileInputStream::Open(const std::string& path, PsaiFileKind kind) {
  if (m_closed || m_fd >= 0) return false;
  m_fd = PsaiHostFileOpen(path, O_RDONLY, kind);
  return m_fd >= 0;
}

void CFileInputStream::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_closed = true;
}

int CFileInputStream::Read(void* buffer, int count) {
  if (m_fd < 0 || count <= 0) return 0;
  int total = 0;
  while (total < count) {
    ssize_t got = ::read(m_fd, static_cast<char*>(buffer) + total, size_t(count - total));
    if (got <= 0) break;
    total += int(got);
  }
  return total;
}

int CFileInputStream::ReadByte() {
  uint8_t byte;
  return Read(&byte, 1) == 1 ? byte : -1;
}

bool CFileInputStream::IsEof() { return Tell() >= GetSize(); }

bool CFileInputStream::Seek(int origin, int64_t offset) {
  if (m_fd < 0) return false;
  int whence;
  switch (origin) {
    case begin: whence = SEEK_SET; break;
    case end: whence = SEEK_END; break;
    case current: whence = SEEK_CUR; break;
    default: return false;
  }
  return ::lseek(m_fd, offset, whence) >= 0;
}

int64_t CFileInputStream::Tell() { return m_fd < 0 ? 0 : ::lseek(m_fd, 0, SEEK_CUR); }

int64_t CFileInputStream::GetSize() {
  struct stat st;
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
  return st.st_size;
}

// ---- CMemoryInputStream ----

CMemoryInputStream::CMemoryInputStream(const uint8_t* bytes, int64_t length, bool owned)
    : m_start(bytes), m_pos(bytes), m_end(bytes + length), m_length(length), m_owned(owned) {}

CMemoryInputStream::CMemoryInputStream(CMemoryInputStream&& other) noexcept
    : m_start(other.m_start),
      m_pos(other.m_pos),
      m_end(other.m_end),
      m_length(other.m_length),
      m_owned(other.m_owned),
      m_atEnd(other.m_atEnd) {
  other.m_owned = false;
}

CMemoryInputStream::~CMemoryInputStream() {
  if (m_owned) delete[] m_start;
}

CMemoryInputStream CMemoryInputStream::FromBuffer(const uint8_t* bytes, int64_t length, bool owned) {
  return CMemoryInputStream(bytes, length, owned);
}

CMemoryInputStream CMemoryInputStream::FromString(const std::string& text) {
  return CMemoryInputStream(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()), false);
}

CMemoryInputStream CMemoryInputStream::FromOutputStream(CMemoryOutputStream& output) {
  int64_t size = 0;
  uint8_t* bytes = output.DetachBuffer(&size);
  return CMemoryInputStream(bytes, size, true);
}

int CMemoryInputStream::Read(void* buffer, int count) {
  int64_t n = std::min<int64_t>(count, m_end - m_pos);
  if (n <= 0) n = 0;
  else std::memcpy(buffer, m_pos, size_t(n));
  m_pos += n;
  m_atEnd = n < count;
  return int(n);
}

int CMemoryInputStream::ReadByte() {
  if (m_pos >= m_end) {
    m_atEnd = true;
    return -1;
  }
  m_atEnd = false;
  return *m_pos++;
}

bool CMemoryInputStream::Seek(int origin, int64_t offset) {
  m_atEnd = false;
  const int64_t pos = m_pos - m_start;
  int64_t target;
  switch (origin) {
    case begin:
      // The end itself is refused from the beginning.
      if (offset < 0 || offset >= m_length) return false;
      target = offset;
      break;
    case end:
      // Targets after the end are accepted; none before the start.
      if (m_length + offset < 0) return false;
      target = m_length + offset;
      break;
    case current:
      if (offset > 0 ? pos + offset > m_length : pos + offset < 0) return false;
      target = pos + offset;
      break;
    default: return false;
  }
  m_pos = m_start + target;
  return true;
}

// ---- CStdioInputStream ----

CStdioInputStream::~CStdioInputStream() { Close(); }

bool CStdioInputStream::Open(const std::string& path, const char* mode, PsaiFileKind kind) {
  Close();
  m_file = OpenFileStream(path, mode, kind);
  m_owned = m_file != nullptr;
  return m_file != nullptr;
}

void CStdioInputStream::Close() {
  if (m_file && m_owned) std::fclose(m_file);
  m_file = nullptr;
  m_owned = false;
}

int CStdioInputStream::Read(void* buffer, int count) {
  if (!m_file || count <= 0) return 0;
  return int(std::fread(buffer, 1, size_t(count), m_file));
}

int CStdioInputStream::ReadByte() {
  if (!m_file) return -1;
  int c = std::fgetc(m_file);
  return c == EOF ? -1 : c;
}

bool CStdioInputStream::IsEof() { return !m_file || std::feof(m_file); }

bool CStdioInputStream::Seek(int origin, int64_t offset) {
  if (!m_file) return false;
  int whence = origin == begin ? SEEK_SET : origin == end ? SEEK_END : origin == current ? SEEK_CUR : -1;
  if (whence < 0) return false;
  return fseeko(m_file, offset, whence) == 0;
}

int64_t CStdioInputStream::Tell() { return m_file ? ftello(m_file) : 0; }

int64_t CStdioInputStream::GetSize() {
  struct stat st;
  if (!m_file || ::fstat(fileno(m_file), &st) != 0) return 0;
  return st.st_size;
}
