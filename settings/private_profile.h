// Reading ini files with the semantics of the Windows private-profile functions: section
// and key names compared without regard to ASCII case, blanks around names and values
// dropped, one pair of matching quotes around a value removed, lines starting with ';'
// ignored, the first matching section and key winning, values cut to the buffer size.
#pragma once

#include <string>
#include <vector>

class CPrivateProfile {
 public:
  // Reads the file; a missing file gives an empty profile.
  explicit CPrivateProfile(const std::string& path);
  // Parses ini text directly.
  static CPrivateProfile FromText(const std::string& text);

  // The value, or the default (trailing blanks dropped) when the key is missing or has
  // no '='; at most bufferSize - 1 bytes.
  std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                        size_t bufferSize = 255) const;
  // Leading blanks, an optional sign and decimal digits (or 0x and hex digits); 0 when no
  // digits follow; the default when the key is missing or its value empty.
  int GetInt(const std::string& section, const std::string& key, int defaultValue) const;

 private:
  CPrivateProfile() = default;
  struct Entry {
    size_t sectionIndex;
    std::string key;
    std::string value;
    bool hasValue;
  };
  void Parse(const std::string& text);
  const Entry* Find(const std::string& section, const std::string& key) const;

  std::vector<Entry> m_entries;
  std::vector<std::string> m_sections;  // in file order
};

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                    const std::string& path, size_t bufferSize = 255);
int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue, const std::string& path);
