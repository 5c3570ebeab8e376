#include "device/mediadata/resource_lists.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "interp/charset/string_conversion.h"
#include "settings/file_functions.h"

namespace {

struct ResourceListEntry {
  std::int32_t id;
  std::u16string name;
};

constexpr char16_t kMelodyPath[] = u"res\\melody\\";
constexpr char16_t kImagePath[] = u"res\\image\\";

// Beside the program, wherever it was started from.
std::string folderOf(std::int32_t kind) { return GetProgramFilePath(kind == kResourceMelody ? "res/melody" : "res/image"); }

std::u16string utf16Of(const std::string& name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  int count = static_cast<int>(name.size());
  std::u16string text(static_cast<std::size_t>(quor::utf8ToUtf16Length(bytes, count)), u'\0');
  int written = 0, bad = 0;
  quor::utf8ToUtf16(bytes, count, reinterpret_cast<std::uint16_t*>(text.data()), static_cast<int>(text.size()),
                    &written, &bad, 0);
  text.resize(static_cast<std::size_t>(written));
  return text;
}

// The files (not folders) of the kind's folder, in byte order of their names; empty when
// the folder is missing or memory runs out.
std::vector<ResourceListEntry> buildList(std::int32_t kind) {
  std::vector<ResourceListEntry> list;
  const std::string folder = folderOf(kind);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return list;
  try {
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      std::string path = folder + "/" + name;
      if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::int32_t id = kind == kResourceMelody ? 0 : kResourceImageIdBase;
    for (const std::string& name : names) list.push_back({id++, utf16Of(name)});
  } catch (const std::bad_alloc&) {
    list.clear();
  }
  ::closedir(dir);
  return list;
}

std::int32_t kindOfId(std::int32_t id) { return id > 0xFFFF ? kResourceImage : kResourceMelody; }

const ResourceListEntry* entryOf(const std::vector<ResourceListEntry>& list, std::int32_t id) {
  for (const ResourceListEntry& entry : list)
    if (entry.id == id) return &entry;
  return nullptr;
}

void copyUnits(std::uint16_t* buffer, const std::u16string& text) {
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
}

}  // namespace

std::int32_t ResourceOperatorGetCount(std::int32_t kind) {
  if (kind != kResourceMelody && kind != kResourceImage) return 0;
  return static_cast<std::int32_t>(buildList(kind).size());
}

std::int32_t ResourceOperatorGetId(std::int32_t kind, std::int32_t n) {
  if (kind != kResourceMelody && kind != kResourceImage) return -1;
  std::vector<ResourceListEntry> list = buildList(kind);
  if (n < 0 || n >= static_cast<std::int32_t>(list.size())) return -1;
  return list[static_cast<std::size_t>(n)].id;
}

std::int32_t ResourceOperatorGetIndex(std::int32_t id) {
  std::vector<ResourceListEntry> list = buildList(kindOfId(id));
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t ResourceOperatorGetTitle(std::int32_t id, std::uint16_t* buffer, std::int32_t capacity) {
  std::vector<ResourceListEntry> list = buildList(kindOfId(id));
  const ResourceListEntry* entry = entryOf(list, id);
  if (!entry) return -1;
  auto length = static_cast<std::int32_t>(entry->name.size());
  if (buffer && length > 0 && length <= capacity) copyUnits(buffer, entry->name);
  return length;
}

std::int32_t ResourceOperatorGetPath(std::int32_t id, std::uint16_t* buffer, std::int32_t capacity) {
  std::int32_t kind = kindOfId(id);
  std::vector<ResourceListEntry> list = buildList(kind);
  const ResourceListEntry* entry = entryOf(list, id);
  if (!entry) return -1;
  std::u16string path = std::u16string(kind == kResourceImage ? kImagePath : kMelodyPath) + entry->name;
  auto length = static_cast<std::int32_t>(path.size());
  if (buffer && length <= capacity) copyUnits(buffer, path);
  return length;
}
