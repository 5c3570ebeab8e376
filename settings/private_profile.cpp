#include "private_profile.h"

#include <cstdint>

#include "file_functions.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

CPrivateProfile::CPrivateProfile(const std::string& path) {
  std::string text;
  int error = 0;
  if (ReadWholeFile(path, &text, &error)) Parse(text);
}

CPrivateProfile CPrivateProfile::FromText(const std::string& text) {
  CPrivateProfile profile;
  profile.Parse(text);
  return profile;
}

void CPrivateProfile::Parse(const std::string& text) {
  bool inSection = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      m_sections.push_back(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      inSection = true;
      continue;
    }
    if (!inSection) continue;
    const size_t equals = line.find('=');
    Entry entry;
    entry.sectionIndex = m_sections.size() - 1;
    entry.hasValue = equals != std::string::npos;
    entry.key = Trim(entry.hasValue ? line.substr(0, equals) : line);
    entry.value = entry.hasValue ? Trim(line.substr(equals + 1)) : std::string();
    m_entries.push_back(entry);
  }
}

const CPrivateProfile::Entry* CPrivateProfile::Find(const std::string& section, const std::string& key) const {
  // Only the first section of a name counts; later sections of the same name are ignored.
  const std::string wantedSection = Trim(section);
  size_t sectionIndex = 0;
  while (sectionIndex < m_sections.size() && !EqualsIgnoringCase(m_sections[sectionIndex], wantedSection)) {
    ++sectionIndex;
  }
  if (sectionIndex == m_sections.size()) return nullptr;
  const std::string wantedKey = Trim(key);
  for (const Entry& entry : m_entries) {
    if (entry.sectionIndex == sectionIndex && EqualsIgnoringCase(entry.key, wantedKey)) return &entry;
  }
  return nullptr;
}

std::string CPrivateProfile::GetString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue, size_t bufferSize) const {
  const Entry* entry = Find(section, key);
  std::string value;
  if (entry && entry->hasValue) {
    value = Unquote(entry->value);
  } else {
    value = defaultValue;
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  }
  if (bufferSize == 0) return {};
  if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
  return value;
}

int CPrivateProfile::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
  const std::string text = GetString(section, key, "", 255);
  if (text.empty()) return defaultValue;
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = LowerAscii(text[i]);
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else break;
    value = value * uint32_t(base) + uint32_t(digit);  // wraps like the 32-bit original
  }
  return static_cast<int>(negative ? 0u - value : value);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                    const std::string& path, size_t bufferSize) {
  return CPrivateProfile(path).GetString(section, key, defaultValue, bufferSize);
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& path) {
  return CPrivateProfile(path).GetInt(section, key, defaultValue);
}
