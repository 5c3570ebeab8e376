// An output stream into a std::string, which grows geometrically: mail parts and whole
// mails can be many megabytes, and the memory stream of the settings core grows in
// fixed steps (a copy of everything per step).
#pragma once

#include <string>

#include "output_streams.h"

namespace pim {

class CStringOutputStream : public COutputStream {
public:
  int Write(const void* bytes, int count) override {
    if (count <= 0) return 0;
    m_text.append(static_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return count;
  }
  int WriteByte(uint8_t byte) override {
    m_text += static_cast<char>(byte);
    return 1;
  }
  void Flush() override {}
  void ToString(std::string& out) override { out = m_text; }
  int64_t GetSize() override { return static_cast<int64_t>(m_text.size()); }
  bool CanWrite(int) override { return true; }

  const std::string& Text() const { return m_text; }
  std::string Take() { return std::move(m_text); }

private:
  std::string m_text;
};

}  // namespace pim
