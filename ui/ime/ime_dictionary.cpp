/*
 * Keeps the input method's word lists in an ini file beside the program, one section for each
 * input constraint, with words under the keys 1, 2 and so on. A proposal reads the section and
 * returns the first word that extends the typed prefix, so a low key means high priority. Learning
 * takes the word before the cursor, adds it or moves it up one key, and writes the section back
 * with the rest of the file kept. Only the path is held in memory: each proposal or learned word
 * reads the file again. Text is UTF-8 in the file and UTF-16 towards the callers.
 */
#include "ui/ime/ime_dictionary.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ui/ime/ime_window.h"
#include "vm/platform/whole_files.h"

namespace {

// Empty until a path is set or worked out; ImeDictionaryPath takes empty as the sign to work it
// out.
std::string& dictionaryPath() {
  static std::string path;
  return path;
}

std::string utf8Of(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    // Joins a surrogate pair: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0
    // 9F 98 80. A lone surrogate falls through to the three-byte form, which utf16Of turns back
    // into the same unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Malformed bytes read as U+FFFD, so a damaged file still gives words.
std::u16string utf16Of(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a character,
    // such as a stray continuation byte.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    std::uint32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    // The length test comes before the loop reads ahead, so a sequence cut off by the end of the
    // text counts as malformed.
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    if (!ok || c > 0x10FFFF) {
      out += u'\uFFFD';
      // Skips a single byte, so that good text right after a bad one survives: C3 41 gives U+FFFD
      // and then "A".
      ++i;
      continue;
    }
    i += 1 + extra;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// The casts matter here and in sameName: the character functions are undefined for negative
// values, which UTF-8 bytes would be where char is signed.
std::string trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The file's lines; false when it is there but refused or unreadable (a missing file has none).
bool fileLines(std::vector<std::string>* lines) {
  lines->clear();
  std::string text;
  // The result rests on errno as the read left it, so no other call may come between the two.
  if (!PsaiHostFileRead(ImeDictionaryPath(), PsaiFileKind::kDictionary, &text)) return errno == ENOENT;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // replaceSection ends its lines with CR LF; a CR kept here would be doubled at each rewrite.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
  }
  return true;
}

// The section header's name, or false for any other line.
bool sectionHeader(const std::string& line, std::string* name) {
  std::string t = trimmed(line);
  // The size test comes first because front and back need a string that is not empty. "[ ANY ]"
  // gives the name "ANY".
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = trimmed(std::string_view(t).substr(1, t.size() - 2));
  return true;
}

// The value of key in section; empty when either is missing.
std::string valueOf(const std::vector<std::string>& lines, const char* section, const std::string& key) {
  bool inSection = false;
  for (const std::string& line : lines) {
    std::string name;
    if (sectionHeader(line, &name)) {
      if (inSection) break;  // the first matching section wins
      inSection = sameName(name, section);
      continue;
    }
    std::size_t eq = line.find('=');
    // Lines before the section, lines without "=" and comments that start with ";" are passed
    // over.
    if (!inSection || eq == std::string::npos || trimmed(line).rfind(";", 0) == 0) continue;
    if (!sameName(trimmed(std::string_view(line).substr(0, eq)), key)) continue;
    // Splits at the first "=", so "1=a=b" has the value "a=b". One pair of matching quotes is then
    // taken off, after the trimming, so quotes can protect spaces at the ends of a value.
    std::string value = trimmed(std::string_view(line).substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

// Replaces the section's lines with the entries (the section goes to the end when new).
// Written beside the file and renamed over it, so a failed write keeps the old words.
// A file that is there but refused is left as it is: its words are not thrown away.
void replaceSection(const char* section, const std::vector<std::u16string>& words) {
  std::vector<std::string> lines;
  if (!fileLines(&lines)) {
    std::fputs("# IMDic.ini not written\n", stdout);
    return;
  }
  std::vector<std::string> out;
  std::vector<std::string> entries{std::string("[") + section + "]"};
  // Keys are numbered afresh from 1, which leaves no gap for ImeDictionaryWords to stop at.
  for (std::size_t i = 0; i < words.size(); ++i) entries.push_back(std::to_string(i + 1) + "=" + utf8Of(words[i]));
  bool placed = false, skipping = false;
  for (const std::string& line : lines) {
    std::string name;
    if (sectionHeader(line, &name)) {
      // Decided anew at each header, so skipping ends where the next section begins. Once the
      // entries are placed, a later section of the same name is copied unchanged, matching
      // valueOf, which reads the first one. Comments and blank lines inside the replaced section
      // are dropped.
      skipping = !placed && sameName(name, section);
      if (skipping) {
        out.insert(out.end(), entries.begin(), entries.end());
        placed = true;
        continue;
      }
    }
    if (!skipping) out.push_back(line);
  }
  if (!placed) out.insert(out.end(), entries.begin(), entries.end());
  std::string text;
  for (const std::string& line : out) text += line + "\r\n";
  const std::string path = ImeDictionaryPath();
  if (PsaiReplaceHostFile(path, path + ".new", text, PsaiFileKind::kDictionary) != 0) std::fputs("# IMDic.ini not written\n", stdout);
}

// The word ending at position: the units after the last separator before it.
std::u16string_view wordBefore(std::u16string_view text, std::size_t position) {
  // A position past the end counts as the end. The result is a view into text, so it must not
  // outlive the caller's string.
  if (position > text.size()) position = text.size();
  std::size_t start = position;
  while (start > 0 && !ImeIsWordSeparator(text[start - 1])) --start;
  std::u16string_view word = text.substr(start, position - start);
  // An overlong word keeps its last kImeMaxSize units, those nearest the position.
  if (word.size() > kImeMaxSize) word = word.substr(word.size() - kImeMaxSize);
  return word;
}

}  // namespace

bool ImeIsWordSeparator(char16_t unit) {
  return unit == 0 || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u' ';
}

// Null means that the constraint has no dictionary: ImeDictionaryWords then returns nothing and
// ImeDictionaryLearn does nothing.
const char* ImeDictionarySection(std::int32_t constraint) {
  switch (constraint) {
    case kImeAny: return "ANY";
    case kImeEmailAddr: return "MIDP_EMAILADDR";
    case kImePhoneNumber: return "MIDP_PHONENUMBER";
    case kImeUrl: return "MIDP_URL";
    case kImeNxclInternet: return "NXCL_INTERNET";
    case kImeNxclHankaku: return "NXCL_HANKAKU";
    default: return nullptr;
  }
}

// On failure path is left alone and length tells why: 0 when the program path has no slash,
// otherwise the length that was too long. "/opt/app/ui" gives "/opt/app/IMDic.ini" and length 18.
bool ImeDictionaryPathFor(const std::string& programPath, std::string* path, std::size_t* length) {
  std::string program = programPath.substr(0, kImeDictionaryPathLimit - 1);
  std::size_t slash = program.rfind('/');
  *length = 0;
  if (slash == std::string::npos) return false;
  std::string result = program.substr(0, slash + 1) + "IMDic.ini";
  *length = result.size();
  if (result.size() >= kImeDictionaryPathLimit) return false;
  *path = result;
  return true;
}

void ImeDictionaryInitPath() {
  char program[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
  std::string path;
  std::size_t length = 0;
  // readlink adds no terminating zero, so the string is built from the count. A failed call gives
  // an empty program path, which has no slash and so ends in the first message and exit code 3.
  if (!ImeDictionaryPathFor(std::string(program, n > 0 ? static_cast<std::size_t>(n) : 0), &path, &length)) {
    if (length == 0) std::printf("ini file name proc failed\n");
    else std::printf("ini file name is too long: %d\n", static_cast<int>(length));
    std::fflush(stdout);
    std::exit(3);
  }
  dictionaryPath() = path;
}

// Called before the first use, this keeps ImeDictionaryInitPath, and its possible exit, from
// running at all.
void ImeDictionarySetPath(const std::string& path) { dictionaryPath() = path; }

const std::string& ImeDictionaryPath() {
  if (dictionaryPath().empty()) ImeDictionaryInitPath();
  return dictionaryPath();
}

std::vector<std::u16string> ImeDictionaryWords(const char* section) {
  std::vector<std::u16string> words;
  if (!section) return words;
  std::vector<std::string> lines;
  fileLines(&lines);  // a refused file offers no words
  // Reading stops at the first missing or empty key, so with keys 1 and 3 present only the word of
  // key 1 is returned.
  for (int key = 1; key <= kImeDictionaryWords; ++key) {
    std::u16string word = utf16Of(valueOf(lines, section, std::to_string(key)));
    if (word.empty()) break;
    if (word.size() > kImeMaxSize + 1) word.resize(kImeMaxSize + 1);
    words.push_back(word);
  }
  return words;
}

// Returns the whole word, not just the part still to be typed, and compares case exactly. With
// "hello" and "help" stored in that order, "hel" gives "hello", while "hello" gives nothing
// because a word must be longer than the prefix. An empty prefix gives the first word.
std::u16string ImeDictionaryProposal(std::int32_t constraint, std::u16string_view prefix) {
  for (const std::u16string& word : ImeDictionaryWords(ImeDictionarySection(constraint)))
    if (word.size() > prefix.size() && std::u16string_view(word).substr(0, prefix.size()) == prefix) return word;
  return {};
}

// Builds the new list in one pass over the keys. With a, b, c stored and keys free, learning c
// gives a, c, b, and learning d gives a, b, c, d. When all keys are taken, a new word replaces the
// one under the last key.
void ImeDictionaryLearn(std::int32_t constraint, std::u16string_view text, std::size_t position) {
  const char* section = ImeDictionarySection(constraint);
  std::u16string_view word = wordBefore(text, position);
  if (!section || word.empty()) return;
  std::vector<std::u16string> old = ImeDictionaryWords(section);
  std::vector<std::u16string> entries;
  bool found = false;
  for (int i = 0; i < kImeDictionaryWords; ++i) {
    std::u16string entry = i < static_cast<int>(old.size()) ? old[i] : std::u16string();
    // Once the word has been found, the remaining entries are copied as they are, up to the first
    // free key.
    if (found) {
      if (entry.empty()) break;
      entries.push_back(entry);
    } else if (entry == word) {
      // This test comes before the one for the last key, so a known word there moves up instead of
      // being treated as new. Under key 1 there is nothing to swap with and the order stays.
      entries.push_back(entry);  // up one key, the former entry there one down
      if (entries.size() > 1) std::swap(entries[entries.size() - 1], entries[entries.size() - 2]);
      found = true;
    } else if (entry.empty() || i == kImeDictionaryWords - 1) {
      entries.emplace_back(word);  // a free key, or the last one when all are taken
      break;
    } else {
      entries.push_back(entry);
    }
  }
  for (const std::u16string& entry : entries) std::printf("write ini file: \"%s\"\n", utf8Of(entry).c_str());
  std::fflush(stdout);
  replaceSection(section, entries);
}
