// Data-folder entries and the application folders (see data_folder_entry.h).
#include "device/datafolder/data_folder_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "settings/data_folder_map.h"
#include "interp/charset/string_conversion.h"

namespace {

// The limit includes room for a terminator: RkNxclStorageCheckPath accepts 511 bytes and refuses
// 512.
constexpr std::int32_t kMaxSjisPathBytes = 512;
// The dot counts too, so an extension may have eight characters after it.
constexpr std::size_t kMaxExtensionCharacters = 9;

// These four values answer only while gDevice is null. With device services set, the card state
// and free sizes come from there.
std::atomic<bool> gExternalSupported{true};
std::atomic<std::int32_t> gCardState{1};
std::atomic<std::int32_t> gHandsetFree{8192000};
std::atomic<std::int32_t> gCardFree{16384000};
// Borrowed, not copied: the services must stay alive as long as they are set.
std::atomic<const DataFolderDeviceServices*> gDevice{nullptr};

// Each prefix ends with '/', so neither "/ms/Commerce" nor "/ms/Commerce2/x" counts as an
// application path.
const char* const kAppPrefixes[] = {"/ms/Games and More/", "/ms/Virtual Space/", "/ms/Commerce/",
                                    "/mc/Games and More/", "/mc/Virtual Space/", "/mc/Commerce/"};

// Extensions are written with their dot and in lower case, because DataFolderTypeOf lowers the
// file's extension before comparing. No extension occurs twice, so the order of the rows does not
// matter.
struct TypeRow {
  const char* extension;
  std::int32_t type;
};
const TypeRow kTypes[] = {
    {".zip", 1},   {".htm", 2},   {".html", 2},  {".png", 3},  {".pnz", 3},  {".mng", 4},  {".jpg", 5},
    {".jpe", 5},   {".jpeg", 5},  {".jpz", 5},   {".mmf", 6},  {".smd", 7},  {".smz", 7},  {".smx", 7},
    {".txt", 8},   {".noa", 9},   {".vcf", 10},  {".vbm", 11}, {".url", 11}, {".vcs", 12}, {".vmg", 13},
    {".vnt", 14},  {".eml", 15},  {".3gp", 16},  {".mp4", 18}, {".gif", 19}, {".svg", 20}, {".svgz", 20},
    {".swf", 21},  {".amr", 22},  {".mp3", 23},  {".dcf", 24}, {".pdf", 26}, {".doc", 27}, {".xls", 28},
    {".ppt", 29},
};
// The answer for a missing, unknown or overlong extension.
constexpr std::int32_t kTypeOther = 17;
constexpr std::int32_t kTypeDcf = 24;

// Changes ASCII letters alone, whatever the locale, so the bytes of multibyte UTF-8 characters
// stay intact.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// A path that ends with '/' has an empty base name, and isHiddenName then answers false.
std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isHiddenName(const std::string& path) { return baseName(path).rfind('.', 0) == 0; }

// Whether a file can be written: a file without any write permission is read-only
// even for a user whom the host lets write anything.
bool isWritable(const char* hostPath, const struct stat& info) {
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  // Asks about the user of this process, since a write bit may be set for somebody else.
  return ::access(hostPath, W_OK) == 0;
}

bool isPictogram(std::uint16_t unit) {
  // Six blocks, each with the units 0x01 to 0x5E: 0xE05E and 0xE101 are pictograms, 0xE05F is not.
  for (std::uint32_t block = 0xE000; block <= 0xE500; block += 0x100)
    if (unit >= block + 0x01 && unit <= block + 0x5E) return true;
  return false;
}

}  // namespace

bool DataFolderHasInvalidChar(const std::uint16_t* units, std::int32_t count) {
  static const char kRefused[] = "\"*:;<>?\\|";
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint16_t unit = units[i];
    // The test for 0x80 comes before the cast, which would turn 0x012A into 0x2A, the '*'. Zero is
    // kept out because strchr would find the terminator of kRefused; the next line refuses it
    // anyway.
    if (unit < 0x80 && unit != 0 && std::strchr(kRefused, static_cast<char>(unit))) return true;
    if (unit < 0x20 || unit == 0x7F || unit == 0xA0 || unit == 0xFFFD || isPictogram(unit)) return true;
  }
  return false;
}

std::int32_t DataFolderHandsetPath(const std::uint16_t* units, std::int32_t count, std::string* path) {
  if (!units || count <= 0) return -1;
  // Callers pass the result on as a C string, which would end at an embedded NUL and name a
  // different path.
  if (std::find(units, units + count, 0) != units + count) return -11;
  int bytes = quor::utf16ToUtf8Length(units, count);
  if (bytes < 0) return -11;
  std::vector<std::uint8_t> utf8(static_cast<std::size_t>(bytes) + 1);
  int written = 0;
  if (quor::utf16ToUtf8(units, count, utf8.data(), bytes, &written) < 0) return -11;
  path->assign(reinterpret_cast<const char*>(utf8.data()), static_cast<std::size_t>(written));
  return 0;
}

std::int32_t DataFolderTypeOf(const std::string& name) {
  std::string file = baseName(name);
  // Compared with its exact case and before the table, which has no row for ".csv" and would give
  // kTypeOther.
  if (file == "dcf.csv") return kTypeDcf;
  std::size_t dot = file.rfind('.');
  // For "a.jpeg" the difference is 6 - 1 = 5, the dot included.
  if (dot == std::string::npos || file.size() - dot > kMaxExtensionCharacters) return kTypeOther;
  std::string extension = lowered(file.substr(dot));
  for (const TypeRow& row : kTypes)
    if (extension == row.extension) return row.type;
  return kTypeOther;
}

bool DataFolderIsAppPath(const std::string& handsetPath) {
  for (const char* prefix : kAppPrefixes)
    if (handsetPath.rfind(prefix, 0) == 0) return true;
  return false;
}

std::int32_t DataFolderPathDepth(const std::string& handsetPath) {
  // "/ms/" has two slashes and gives 2 + 1 - 1 = 2, "/ms/a" gives 3, and so does "/ms/a/". A
  // folder has the same depth with or without its last slash.
  auto slashes = static_cast<std::int32_t>(std::count(handsetPath.begin(), handsetPath.end(), '/'));
  return slashes + 1 - (!handsetPath.empty() && handsetPath.back() == '/' ? 1 : 0);
}

bool DataFolderHasSuffix(const std::string& handsetPath, const char* extension) {
  if (!extension || !*extension) return !handsetPath.empty() && handsetPath.back() == '/';
  std::size_t length = std::strlen(extension);
  // Only the path is lowered; an extension passed with a capital would match nothing.
  return handsetPath.size() >= length && lowered(handsetPath.substr(handsetPath.size() - length)) == extension;
}

std::int32_t DataFolderCheckVisible(const std::string& handsetPath) {
  char host[kDataFolderHostPathBytes];
  char root[kDataFolderHostPathBytes];
  std::int32_t mapped = DataFolderMapPath(handsetPath.c_str(), host);
  // The first four characters, such as "/ms/", name the root, and a root has to map to 2.
  if ((mapped != 0 && mapped != 2) || DataFolderMapPath(handsetPath.substr(0, 4).c_str(), root) != 2) return -1;
  // Only the entries below the root count: the folders that hold the root are the host's.
  std::string rootPath = root;
  // Climbs from the entry to the root by cutting the last component each time. The entry itself is
  // tested first, so a missing entry below a hidden folder gives -1, not 0.
  for (std::string probe = host;;) {
    struct stat info;
    if (::stat(probe.c_str(), &info) != 0) return -1;
    // The root must exist, but its own name is not tested for a leading dot.
    if (probe.size() <= rootPath.size()) break;
    if (isHiddenName(probe)) return 0;
    probe.erase(probe.rfind('/'));
  }
  return -12;
}

void DataFolderSetDeviceServices(const DataFolderDeviceServices* services) { gDevice = services; }

void DataFolderSetCardState(bool externalSupported, std::int32_t state) {
  gExternalSupported = externalSupported;
  gCardState = state;
}

bool DataFolderExternalSupported() {
  // The pointer is loaded once, so a concurrent DataFolderSetDeviceServices(nullptr) cannot come
  // between the test and the call.
  const DataFolderDeviceServices* device = gDevice;
  return device ? device->externalSupported() : gExternalSupported.load();
}

std::int32_t DataFolderCardState() {
  const DataFolderDeviceServices* device = gDevice;
  if (device) return device->cardState();
  // Without external storage the answer is -1 whatever state was set, so a test for less than 1
  // covers both that case and a card that is out.
  return gExternalSupported ? gCardState.load() : -1;
}

void DataFolderSetFreeSpace(std::int32_t handsetFree, std::int32_t cardFree) {
  gHandsetFree = handsetFree;
  gCardFree = cardFree;
}

std::int32_t DataFolderIsCardPresent() {
  // States 2 and 3 pass: a card that cannot be written is still present.
  if (!DataFolderExternalSupported() || DataFolderCardState() < 1) return -1;
  char root[kDataFolderHostPathBytes];
  struct stat info;
  if (DataFolderMapPath("/mc/", root) != 2 || ::stat(root, &info) != 0 || !S_ISDIR(info.st_mode)) return -1;
  return 0;
}

std::int32_t DataFolderGetEntryInfo(const char* hostPath, DataFolderEntryInfo* info, bool* hidden) {
  struct stat entry;
  // A missing entry leaves *info and *hidden as they were.
  if (!hostPath || !std::strchr(hostPath, '/') || ::stat(hostPath, &entry) != 0) return -12;
  *hidden = isHiddenName(hostPath);
  if (S_ISDIR(entry.st_mode)) {
    *info = DataFolderEntryInfo{kDataFolderTypeFolder, 0, 0, 0};
    return 0;
  }
  bool readOnly = !isWritable(hostPath, entry);
  // Sizes beyond 32 bits stop at the maximum: a file of 3 GiB reports 2147483647.
  auto size = static_cast<std::int32_t>(std::min<off_t>(entry.st_size, INT32_MAX));
  *info = DataFolderEntryInfo{DataFolderTypeOf(hostPath), size, static_cast<std::uint8_t>(readOnly), readOnly ? 1 : 0};
  return 0;
}

std::int32_t DataFolderGetAppEntryInfo(const char* hostPath, const std::string& handsetPath, DataFolderEntryInfo* info,
                                       bool* hidden) {
  struct stat entry;
  if (!hostPath || ::stat(hostPath, &entry) != 0 || !S_ISDIR(entry.st_mode)) return -12;
  *hidden = isHiddenName(hostPath);
  // Without a final slash the host folder is shown as one application, with protectedFlag 1 even
  // when it can be written.
  if (DataFolderHasSuffix(handsetPath, ".jav")) {
    std::uint8_t readOnly = isWritable(hostPath, entry) ? 0 : 1;
    *info = DataFolderEntryInfo{kDataFolderTypeApplication, 0, readOnly, 1};
    return 0;
  }
  // With a final slash the same folder is a plain folder. "/ms/Commerce/" has depth 3 and passes
  // as well; "/ms/Commerce/x/" has depth 4 and falls through to -12, so other folders in there are
  // no entries.
  if (DataFolderHasSuffix(handsetPath, ".jav/") || DataFolderPathDepth(handsetPath) < 4) {
    *info = DataFolderEntryInfo{kDataFolderTypeFolder, 0, 0, 0};
    return 0;
  }
  return -12;
}

std::int32_t RkNxclStorageCheckPath(const std::uint16_t* path, std::int32_t count) {
  std::string handset;
  std::int32_t converted = DataFolderHandsetPath(path, count, &handset);
  if (converted != 0) return converted;
  if (quor::utf16ToSjisLength(path, count) >= kMaxSjisPathBytes) return -11;
  char host[kDataFolderHostPathBytes];
  std::int32_t mapped = DataFolderMapPath(handset.c_str(), host);
  return mapped == 0 || mapped == 2 ? 0 : -11;
}

std::int32_t RkNxclStorageGetEntryInfo(const std::uint16_t* path, std::int32_t count, DataFolderEntryInfo* info) {
  std::string handset;
  if (DataFolderHandsetPath(path, count, &handset) != 0 || !info) return -1;
  // The host folder of the card can exist while the card is out, so the card state decides before
  // the path is looked up.
  if (handset.rfind("/mc/", 0) == 0 && DataFolderIsCardPresent() != 0) return -12;
  char host[kDataFolderHostPathBytes];
  std::int32_t mapped = DataFolderMapPath(handset.c_str(), host);
  if (mapped != 0 && mapped != 2) return -12;
  DataFolderEntryInfo entry{};
  bool hidden = false;
  std::int32_t result = DataFolderIsAppPath(handset) ? DataFolderGetAppEntryInfo(host, handset, &entry, &hidden)
                                                     : DataFolderGetEntryInfo(host, &entry, &hidden);
  if (result != 0) return result;
  *info = entry;
  // The final slash states which kind the caller expects: "/ms/a" fails when a is a folder,
  // "/ms/a/" when it is a file. *info is already filled by then, even if the answer is -12.
  bool isFolder = entry.type == kDataFolderTypeFolder;
  if (handset.back() != '/') return hidden || isFolder ? -12 : 0;
  return isFolder && !hidden ? 0 : -12;
}

std::int32_t RkNxclStorageGetExternalState(std::int32_t kind) {
  if (kind == 0) return 1;
  if (kind != 1) return -1;
  if (!DataFolderExternalSupported()) return -20;
  if (DataFolderIsCardPresent() != 0) return -12;
  std::int32_t state = DataFolderCardState();
  // The presence check needed a state of at least 1, so a negative one here means that the card
  // changed between the two calls.
  return state < 0 ? -20 : state;
}

std::int32_t RkNxclStorageGetFreeSpace(std::int32_t kind) {
  // Tested for kind 1 alone, although every kind but 0 is answered with the card's free size.
  if (kind == 1 && DataFolderCardState() < 1) return -2;
  const DataFolderDeviceServices* device = gDevice;
  if (device) return device->freeSpace(kind == 0 ? 0 : 1);
  return kind == 0 ? gHandsetFree.load() : gCardFree.load();
}

std::int32_t RkNxclStoragePrecheckStorable(const std::uint16_t* path, std::int32_t count, std::int32_t size) {
  std::string handset;
  std::int32_t converted = DataFolderHandsetPath(path, count, &handset);
  if (converted != 0) return converted;
  // "/ms/" has depth 2 and is refused; "/ms/a", with depth 3, is the shallowest path that goes on.
  if (DataFolderIsAppPath(handset) || DataFolderPathDepth(handset) <= 2) return -25;
  // The parent must exist and be visible: for "/ms/a/b.txt" that is "/ms/a".
  if (DataFolderCheckVisible(handset.substr(0, handset.rfind('/'))) != -12) return -25;
  char host[kDataFolderHostPathBytes];
  std::int32_t mapped = DataFolderMapPath(handset.c_str(), host);
  if (mapped != 0 && mapped != 2) return -1;
  struct stat entry;
  // lstat also sees a symbolic link whose target is missing, so such a name counts as taken.
  if (::lstat(host, &entry) == 0) return -13;
  if (handset.find("/mc/") != std::string::npos) {
    if (!DataFolderExternalSupported()) return -20;
    std::int32_t state = DataFolderCardState();
    if (state == 2 || state == 3) return -25;
    if (state < 1) return -1;
  }
  const DataFolderDeviceServices* device = gDevice;
  // With the fixed state there is nobody to ask, so a path that passed all the checks still ends
  // with -4.
  if (!device || !device->askSavePermission) return -4;
  // 1025 bytes, of which the conversion may fill 1024; the last one is left for the terminator.
  std::vector<std::uint8_t> sjis(static_cast<std::size_t>(kMaxSjisPathBytes) * 2 + 1);
  int written = 0;
  if (quor::utf16ToSjis(path, count, sjis.data(), static_cast<int>(sjis.size()) - 1, &written, nullptr, 0) < 0)
    return -1;
  sjis[static_cast<std::size_t>(written)] = 0;
  return device->askSavePermission(reinterpret_cast<const char*>(sjis.data()), size);
}

const char* DevPropGetSupportsExternalStorage() { return DataFolderExternalSupported() ? "true" : "false"; }
