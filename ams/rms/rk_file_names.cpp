// File names of the record-store layer: a suite's files are its vendor and name, each as
// its length in four hex digits and its characters (other than digits, ASCII letters,
// space, "_" and ".", written as four hex digits), then the type in two; and the rules a
// name from Java must keep to become a file of the application folder.
#include <cstdio>

#include "ams/rms/rk_file.h"
#include "ams/rms/rms_internal.h"

namespace {

bool keptAsIs(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u' ' || c == u'_' ||
         c == u'.';
}

// Writes the most significant digit first and drops bits above the requested digits. The letters
// are lower case, which isHexDigit relies on when a name is split again.
void appendHex(std::u16string& out, unsigned value, int digits) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// The length counts the key's own characters, not the escaped ones: "A-b" becomes "0003A002db".
void appendEscapedKey(std::u16string& out, const char16_t* key, std::int32_t length) {
  appendHex(out, static_cast<unsigned>(length), 4);
  for (std::int32_t i = 0; i < length; ++i) {
    if (keptAsIs(key[i])) out.push_back(key[i]);
    else appendHex(out, key[i], 4);
  }
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

namespace rms {

// Empty keys are refused. The 256-character limit is not applied here but in toPlatformName, since
// escaping can make a name four times as long as its key.
bool buildSuiteFileName(const char16_t* keyA, std::int32_t lengthA, const char16_t* keyB, std::int32_t lengthB,
                        std::uint8_t type, std::u16string& name) {
  if (!keyA || !keyB || lengthA < 1 || lengthB < 1) return false;
  name.clear();
  appendEscapedKey(name, keyA, lengthA);
  appendEscapedKey(name, keyB, lengthB);
  appendHex(name, type, 2);
  return true;
}

bool toPlatformName(const char16_t* name, std::int32_t length, std::string& out) {
  if (!name || length < 1 || length > kRkFileListedNameMax) return false;
  out.clear();
  for (std::int32_t i = 0; i < length; ++i) {
    char16_t c = name[i];
    // What passes fits in one byte, so the cast below loses nothing. Refusing '~' keeps names from
    // Java apart from the "~j" and "~o" files.
    if (c < 0x20 || c > 0x7E || c == u'/' || c == u'\\' || c == u':' || c == u'~') return false;
    out.push_back(static_cast<char>(c));
  }
  // Compares only the first 12 characters, so a longer name that begins with the list's name is
  // refused too.
  if (out == "." || out == ".." || out.compare(0, 12, kFileListName) == 0) return false;
  return true;
}

// Looks only at the last two characters, so "save01" also splits, into "save" and 1.
bool splitSuiteFileName(const std::string& name, std::string& prefix, std::int32_t& type) {
  if (name.size() < 3 || !isHexDigit(name[name.size() - 2]) || !isHexDigit(name[name.size() - 1])) return false;
  type = std::stoi(name.substr(name.size() - 2), nullptr, 16);
  if (type > 2) return false;
  prefix = name.substr(0, name.size() - 2);
  return true;
}

// Builds the type 00 name and cuts the type off again, so a prefix has passed the same checks as a
// full name. An empty string means failure.
std::string suitePrefix(const char16_t* keyA, std::int32_t lengthA, const char16_t* keyB, std::int32_t lengthB) {
  std::u16string wide;
  std::string name, prefix;
  std::int32_t type;
  if (!buildSuiteFileName(keyA, lengthA, keyB, lengthB, 0, wide) ||
      !toPlatformName(wide.data(), static_cast<std::int32_t>(wide.size()), name) ||
      !splitSuiteFileName(name, prefix, type))
    return std::string();
  return prefix;
}

// The type must be 0 to 2, as it indexes the table unchecked.
std::string suiteFileName(const std::string& prefix, std::int32_t type) {
  static const char* const kTypes[] = {"00", "01", "02"};
  return prefix + kTypes[type];
}

RkFileHandleId openFile(const std::string& name, std::uint8_t mode) {
  std::u16string wide(name.begin(), name.end());
  // Checked before the length is narrowed to 16 bits.
  if (wide.size() > static_cast<std::size_t>(kRkFileListedNameMax)) return -1;
  return RkFileOpen(wide.data(), static_cast<std::int16_t>(wide.size()), mode);
}

}  // namespace rms

std::int32_t RkFileGetFileNameBySuite(const char16_t* keyA, std::int16_t lengthA, const char16_t* keyB,
                                      std::int16_t lengthB, std::uint8_t type, char16_t* buffer) {
  std::u16string name;
  if (!rms::buildSuiteFileName(keyA, lengthA, keyB, lengthB, type, name)) return -1;
  // A null buffer asks for the length in char16_t units, so that the caller can make room before a
  // second call.
  if (!buffer) return static_cast<std::int32_t>(name.size());
  // No terminating zero is written.
  name.copy(buffer, name.size());
  return 0;
}
