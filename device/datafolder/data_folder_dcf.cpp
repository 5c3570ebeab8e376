// Copyrighted files and application descriptions (see data_folder_dcf.h).
#include "device/datafolder/data_folder_dcf.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "device/datafolder/data_folder_entry.h"
#include "settings/data_folder_map.h"
#include "interp/charset/string_conversion.h"
#include "settings/input_streams.h"
#include "vm/platform/host_file_open.h"

namespace {

// These limits count bytes, not characters. Load cuts the content type and header names at 256
// bytes and header values at 1024.
constexpr std::size_t kNameBytes = 256;
constexpr std::size_t kValueBytes = 1024;
constexpr std::size_t kLineBytes = 255;

// The whole of a dcf.csv or descriptor, through the one opener.
bool readSmallFile(const std::string& host, PsaiFileKind kind, std::string* content) {
  return PsaiHostFileRead(host, kind, content);
}

// Measures first, then converts into a buffer of that size. A negative length is taken as zero,
// and the result shrinks to the units the conversion reports as written.
std::vector<std::uint16_t> sjisToUnits(const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  int length = quor::sjisToUtf16Length(bytes, static_cast<int>(text.size()));
  std::vector<std::uint16_t> units(static_cast<std::size_t>(std::max(length, 0)));
  int written = 0, bad = 0;
  quor::sjisToUtf16(bytes, static_cast<int>(text.size()), units.data(), static_cast<int>(units.size()), &written,
                    nullptr, &bad, 0);
  units.resize(static_cast<std::size_t>(written));
  return units;
}

// The reverse of sjisToUnits, giving an empty string when the length is zero or negative. Header
// names go through it because CDcfInfo keys its map by the bytes found in the dcf.csv.
std::string unitsToSjis(const std::uint16_t* units, std::int32_t count) {
  int length = quor::utf16ToSjisLength(units, count);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  int written = 0, unmapped = 0;
  quor::utf16ToSjis(units, count, reinterpret_cast<std::uint8_t*>(text.data()), length, &written, &unmapped, 0);
  text.resize(static_cast<std::size_t>(written));
  return text;
}

// The dcf.csv that describes the file at a handset path; false for an application path
// or a path that does not map.
bool dcfFor(const std::uint16_t* path, std::int32_t count, std::string* csvHost) {
  std::string handset;
  if (DataFolderHandsetPath(path, count, &handset) != 0 || DataFolderIsAppPath(handset)) return false;
  char host[kDataFolderHostPathBytes];
  std::int32_t mapped = DataFolderMapPath(handset.c_str(), host);
  if (mapped != 0 && mapped != 2) return false;
  // The dcf.csv is mapped as a handset path of its own, so that it is checked the same way.
  std::string folder = handset.substr(0, handset.rfind('/') + 1);
  // "/ms/Pics/a.dcf" leads here as "/ms/Pics/dcf.csv". The result 2, which a root such as "/mc/"
  // gives, is accepted for the file's own path above but not for the csv.
  if (DataFolderMapPath((folder + "dcf.csv").c_str(), host) != 0) return false;
  *csvHost = host;
  return true;
}

// The two-call answer for a text: its length without a buffer, else 0 after the copy.
std::int32_t answerText(const std::string& sjis, std::uint16_t* buffer, std::int32_t capacity, std::int32_t empty) {
  // The caller picks the answer for an empty text: -1 for a content type, 0 for a header.
  if (sjis.empty()) return empty;
  std::vector<std::uint16_t> units = sjisToUnits(sjis);
  if (!buffer) return static_cast<std::int32_t>(units.size());
  // A text of 10 units with a capacity of 9 gives -1 and copies nothing. No terminator is written
  // on success, so the caller has to keep the length from its first call.
  if (capacity < static_cast<std::int32_t>(units.size())) return -1;
  std::copy(units.begin(), units.end(), buffer);
  return 0;
}

const char* attributeOf(std::int32_t key) {
  static const char* const kAttributes[] = {"MIDlet-Name", "MIDlet-Vendor", "MIDlet-Version", "MIDlet-Description",
                                            "MIDqlet-Category"};
  // Keys 1 to 5 become indexes 0 to 4. Null for any other key makes RkNxclStorageGetAppDescription
  // answer -1.
  return key >= 1 && key <= 5 ? kAttributes[key - 1] : nullptr;
}

// The first name in byte order with the extension ".jad", ignoring case.
bool findDescriptor(const std::string& folder, std::string* name) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return false;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(listing)) {
    std::string candidate = entry->d_name;
    if (DataFolderHasSuffix(candidate, ".jad")) names.push_back(candidate);
  }
  ::closedir(listing);
  // The host lists a folder in no fixed order, so taking the smallest name makes the choice
  // repeatable. Capitals sort first: "B.JAD" wins over "a.jad".
  if (names.empty()) return false;
  *name = *std::min_element(names.begin(), names.end());
  return true;
}

// Splits the text into lines as a reader of kLineBytes-byte lines sees them.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t stop = end == std::string::npos ? text.size() : end + 1;
    // A line of 600 bytes comes out as pieces of 255, 255 and 90 bytes, and the caller tests each
    // piece as a line of its own. A piece holds at least one byte, so the loop ends.
    stop = std::min(stop, start + kLineBytes);
    lines.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

// The value after the last ':' of the line, without leading blanks and the line end;
// false when the line has no ':'.
bool valueOf(std::string line, std::string* value) {
  std::size_t colon = line.rfind(':');
  if (colon == std::string::npos) return false;
  line.erase(0, colon + 1);
  // With nothing but blanks left, the whole rest is erased. The line end is no blank here, so "
  // \r\n" first becomes "\r\n" and is emptied by the next loop.
  line.erase(0, line.find_first_not_of(" \t") == std::string::npos ? line.size() : line.find_first_not_of(" \t"));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  *value = line;
  return true;
}

}  // namespace

// Reads the csv as one stream of fields: version, content type, then alternating header names and
// values. m_loaded is set only at the end, so a failed read leaves it false and the next getter
// tries again.
void CDcfInfo::Load() {
  if (m_loaded) return;
  std::string content;
  if (!readSmallFile(m_path, PsaiFileKind::kCsvData, &content)) return;
  CMemoryInputStream in = CMemoryInputStream::FromString(content);
  int position = 0;  // 0 version, 1 content type, then headers
  std::string name;
  bool haveName = false;
  while (!in.IsEof()) {
    bool endOfRecord = false;
    std::string field = in.ReadCsvField(&endOfRecord);
    // Empty fields are passed over without moving position or ending a pending name. A leading
    // empty field therefore does not count as the version.
    if (!field.empty()) {
      if (position == 0) {
        char* end = nullptr;
        long version = std::strtol(field.c_str(), &end, 10);
        // Digits at the start are enough: "2x" gives 2, while "x2" has none and gives -1.
        m_version = end != field.c_str() ? static_cast<std::int32_t>(version) : -1;
        position = 1;
      } else if (position == 1) {
        m_contentType = field.substr(0, kNameBytes);
        position = 2;
      } else if (!haveName) {
        name = field.substr(0, kNameBytes);
        haveName = true;
      } else {
        // A name that occurs twice keeps its last value.
        m_headers[name] = field.substr(0, kValueBytes);
        haveName = false;
      }
    }
    if (endOfRecord && haveName) {  // a name that ends its record has an empty value
      m_headers[name] = std::string();
      haveName = false;
    }
  }
  // The text may end while a name still waits for its value; it is kept with an empty one.
  if (haveName) m_headers[name] = std::string();
  m_loaded = true;
}

std::int32_t CDcfInfo::GetVersion() {
  Load();
  return m_loaded ? m_version : -1;
}

std::string CDcfInfo::GetContentType() {
  Load();
  return m_contentType;
}

std::string CDcfInfo::GetHeader(const std::string& name) {
  Load();
  auto found = m_headers.find(name);
  return found == m_headers.end() ? std::string() : found->second;
}

std::int32_t RkNxclStorageGetCopyrightedVersion(const std::uint16_t* path, std::int32_t count) {
  std::string csv;
  if (!dcfFor(path, count, &csv)) return -1;
  // Each question builds its own CDcfInfo, so the file is read anew every time and m_loaded saves
  // nothing across calls.
  std::int32_t version = CDcfInfo(csv).GetVersion();
  // -1 is singled out before the mask, which would turn it into 255. A version of 258 answers 2.
  return version == -1 ? -1 : version & 0xFF;
}

std::int32_t RkNxclStorageGetCopyrightedContentType(const std::uint16_t* path, std::int32_t count,
                                                    std::uint16_t* buffer, std::int32_t capacity) {
  std::string csv;
  if (!dcfFor(path, count, &csv)) return -1;
  return answerText(CDcfInfo(csv).GetContentType(), buffer, capacity, -1);
}

std::int32_t RkNxclStorageGetCopyrightedHeader(const std::uint16_t* path, std::int32_t count,
                                               const std::uint16_t* name, std::int32_t nameCount,
                                               std::uint16_t* buffer, std::int32_t capacity) {
  std::string csv;
  if (!dcfFor(path, count, &csv) || !name || nameCount < 0) return -1;
  // Stored names are never empty, so a name that converts to nothing finds no header and gives 0.
  return answerText(CDcfInfo(csv).GetHeader(unitsToSjis(name, nameCount)), buffer, capacity, 0);
}

std::int32_t RkNxclStorageGetAppDescription(const std::uint16_t* path, std::int32_t count, std::int32_t key,
                                            std::uint16_t out[kAppDescriptionUnits + 1]) {
  std::string handset, descriptor, content;
  if (!out || DataFolderHandsetPath(path, count, &handset) != 0 || !DataFolderHasSuffix(handset, ".jav")) return -1;
  char host[kDataFolderHostPathBytes];
  std::int32_t mapped = DataFolderMapPath(handset.c_str(), host);
  if (mapped != 0 && mapped != 2) return -1;
  // findDescriptor answers false both for a folder it cannot open and for one without a
  // descriptor. This probe tells them apart: -1 for the first, -12 for the second.
  DIR* probe = ::opendir(host);
  if (!probe) return -1;
  ::closedir(probe);
  if (!findDescriptor(host, &descriptor)) return -12;
  const char* attribute = attributeOf(key);
  // The key is judged after the descriptor search, so a bad key still gives -12 in a folder
  // without a .jad file.
  if (!readSmallFile(std::string(host) + "/" + descriptor, PsaiFileKind::kApplicationFile, &content) || !attribute)
    return -1;
  std::string value;
  int matches = 0;
  for (const std::string& line : linesOf(content)) {
    if (line.rfind(attribute, 0) != 0) continue;
    // A matching line without ':' ends the search, and the matches counted so far decide the
    // result.
    if (!valueOf(line, &value)) break;
    ++matches;
  }
  // A repeated attribute is refused before out is touched; from the next line on, out holds at
  // least an empty text.
  if (matches > 1) return -1;
  out[0] = 0;
  if (matches == 0) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
  // Descriptors are read as UTF-8, unlike the Shift_JIS of dcf.csv.
  int length = quor::utf8ToUtf16Length(bytes, static_cast<int>(value.size()));
  std::vector<std::uint16_t> units(static_cast<std::size_t>(std::max(length, 0)));
  int written = 0, bad = 0;
  quor::utf8ToUtf16(bytes, static_cast<int>(value.size()), units.data(), static_cast<int>(units.size()), &written,
                    &bad, 0);
  // out has 129 units. A value of 200 units is cut to 128, and the terminator then goes to
  // out[128], the last one.
  written = std::min(written, kAppDescriptionUnits);  // a longer value is cut
  std::copy(units.begin(), units.begin() + written, out);
  out[written] = 0;
  return 0;
}
