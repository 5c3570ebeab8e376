// Class path (see class_path.h).
#include "vm/classfile/class_path.h"

#include <cstring>
#include <string>

#include "vm/classfile/class_file_stream.h"
#include "vm/classfile/class_restriction.h"
#include "vm/memory/heap.h"
#include "vm/classfile/mem_stream.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/rom/vm_records.h"

namespace quor {

namespace {

// Turns a class path string into an ordered table of entries in permanent space, each an opened
// jar or a host folder, and serves class and resource lookups from it. Every lookup runs through
// openClassPathFile, which tries the entries in order, and fromEntry, which reads the bytes,
// applies the system-package rule and notes in the shared classPath state where the file came
// from. Folders are recognised only if setHostFolderReader was called before initClassPath.
constexpr const char* kAppArchive = "/app.jar";
constexpr const char* kTckArchive = "/tck.jar";

VM_BSS ClassPathState classPath;
// Host configuration, set before the run and kept across runs.
const HostFolderReader* hostFolders;

std::uint32_t* entrySlots() { return fromVmWord<std::uint32_t>(classPath.entries); }
ClassPathEntry* entryAt(std::uint32_t i) { return fromVmWord<ClassPathEntry>(entrySlots()[i]); }

// The path is a slice of the class path string, so it is copied and terminated here. The size is
// rounded up to words: 13 bytes take (13 + 3) / 4 = 4 words.
ClassPathEntry* makeEntry(const char* path, std::size_t length) {
  auto words = static_cast<std::uint32_t>((offsetof(ClassPathEntry, path) + length + 1 + 3) / 4);
  auto* entry = reinterpret_cast<ClassPathEntry*>(allocPermanent(words));
  std::memcpy(entry->path, path, length);
  entry->path[length] = 0;
  OmMemStreamStat st{};
  // Virtual files win: the host is asked about a folder only when no virtual file has this path.
  if (omMemStream_stat(entry->path, &st) != 0) {
    if (!hostFolders || !hostFolders->isFolder(entry->path)) return nullptr;
    entry->kind = 'd';
    classPath.longestDirectory = std::max<std::uint32_t>(classPath.longestDirectory, static_cast<std::uint32_t>(length));
    return entry;
  }
  if (!jarOpenArchive(entry->path, 0, &entry->archive)) return nullptr;
  entry->kind = 'j';
  return entry;
}

bool isExtensionArchive(const char* path) {
  // In "/ext0.jar" index 4 holds the varying character. The length test comes first, so path + 5
  // lies within the string.
  return std::strlen(path) == 9 && std::strncmp(path, "/ext", 4) == 0 && std::strcmp(path + 5, ".jar") == 0;
}

// The file's bytes in a heap block behind a stream header, or null.
std::uint8_t* readFolderFile(const ClassPathEntry* entry, const char* name, std::uint32_t* length) {
  *length = 0;
  if (!isFolderRelativeName(name)) return nullptr;
  std::string file;
  // hostFolders is used unchecked because a 'd' entry is made only while a reader is set; the
  // reader must stay set as long as such entries are searched.
  int found = hostFolders->readFile(entry->path, name, getHeapSize(), &file);
  if (found < 0) vmLogAlert("class path file refused: it does not fit the heap");
  // An empty file is still a find: the reader returns 1 and the block holds just the header room.
  // Null means the search moves on to the next entry.
  if (found <= 0) return nullptr;
  auto bytes = static_cast<std::uint32_t>(file.size());
  auto* block = reinterpret_cast<std::uint8_t*>(allocRawBytes(kClassStreamHeaderBytes + bytes));
  if (!block) return nullptr;
  if (bytes) std::memcpy(block + kClassStreamHeaderBytes, file.data(), bytes);
  *length = bytes;
  return block;
}

// A folder is searched like an archive: the same system-package rule, the same record
// of where a file was found.
ClassFileStream* fromEntry(ClassPathEntry* entry, const char* name, bool isClass) {
  std::uint32_t length = 0;
  std::uint8_t* block = entry->kind == 'd' ? readFolderFile(entry, name, &length)
                                           : jarReadEntry(&entry->archive, name, &length, kClassStreamHeaderBytes, isClass);
  // Tested only after a hit, so a system name that this entry lacks simply passes to the next one.
  // Resources are held to the rule as well as classes.
  if (block && isSystemPackageName(name, entry->path)) refuseSystemPackageClass(name);
  // Written on a miss too, so after a failed search it describes the last entry tried; foundInApp
  // and foundInTck change only on a hit.
  classPath.lastArchiveWasApp = std::strcmp(entry->path, kAppArchive) == 0;
  if (!block) return nullptr;
  auto* stream = reinterpret_cast<ClassFileStream*>(block);
  stream->kind = kClassStreamMemory;
  stream->size = length;
  stream->position = 0;
  classPath.foundInApp = classPath.lastArchiveWasApp;
  classPath.foundInTck = !classPath.foundInApp && std::strcmp(entry->path, kTckArchive) == 0;
  return stream;
}

}  // namespace

void initClassPath(const char* path) {
  if (!path) path = "";
  std::uint32_t segments = 1;
  for (const char* p = path; *p; ++p) segments += *p == ';';
  // The reset must precede the loop, since makeEntry updates longestDirectory. It closes no
  // archives of an earlier path; closeClassPathArchives does that.
  classPath = {};
  auto* slots = allocPermanent(segments);
  classPath.entries = toVmWord(slots);
  for (const char* start = path;;) {
    const char* end = std::strchr(start, ';');
    std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
    // Rejected segments leave no gap: with "a;b;c" and b refused, three slots are allocated, count
    // is 2 and c sits in slot 1.
    if (ClassPathEntry* entry = makeEntry(start, length)) slots[classPath.count++] = toVmWord(entry);
    if (!end) break;
    start = end + 1;
  }
}

// The entries stay listed after closing, so lookups must wait for the next initClassPath.
void closeClassPathArchives() {
  for (std::uint32_t i = 0; i < classPath.count; ++i) {
    ClassPathEntry* entry = entryAt(i);
    if (entry->kind == 'j') jarCloseArchive(&entry->archive);
  }
}

const ClassPathState& classPathState() { return classPath; }

ClassFileStream* openClassPathFile(const char* name, bool isClass) {
  for (std::uint32_t i = 0; i < classPath.count; ++i) {
    if (ClassFileStream* stream = fromEntry(entryAt(i), name, isClass)) return stream;
  }
  return nullptr;
}

ClassFileStream* openClassFile(const ClassRecord* clazz) {
  std::string name;
  if (clazz->packageName) {
    name.assign(clazz->packageName->bytes, clazz->packageName->length);
    name += '/';
  }
  name.append(clazz->baseName->bytes, clazz->baseName->length);
  name += ".class";
  return openClassPathFile(name.c_str(), true);
}

ClassFileStream* openResourceStream(const char* name) { return openClassPathFile(name, false); }

bool isSystemPackageName(const char* name, const char* archivePath) {
  if (std::strcmp(archivePath, "/sys.jar") == 0 || isExtensionArchive(archivePath)) return false;
  return inSystemPackage(name);
}

void setHostFolderReader(const HostFolderReader* reader) { hostFolders = reader; }

bool isFolderRelativeName(const char* name) {
  if (!name || !*name) return false;
  for (const char* segment = name;;) {
    const char* end = std::strchr(segment, '/');
    std::size_t length = end ? static_cast<std::size_t>(end - segment) : std::strlen(segment);
    // A leading, trailing or doubled '/' yields an empty segment, so "/a", "a/" and "a//b" are all
    // refused, while "..a" passes.
    if (length == 0 || (length == 1 && segment[0] == '.') || (length == 2 && segment[0] == '.' && segment[1] == '.')) {
      return false;
    }
    if (!end) return true;
    segment = end + 1;
  }
}

}  // namespace quor
