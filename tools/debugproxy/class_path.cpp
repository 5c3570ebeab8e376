// Class files from folders and JAR archives (see class_path.h).
#include "tools/debugproxy/class_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "archive/archive_context.h"
#include "archive/archive_reader.h"
#include "tools/vmrun/class_folder_reader.h"

namespace quor::debugproxy {

namespace {

// Reads class files by name from an ordered list of folders and archives. ClassPath::read asks
// each Entry in turn; a folder entry reads the host file directly, while an archive entry loads
// the whole archive into memory on first use and serves later reads from there. classPathProblems
// tries out a path before use, and splitClassPath yields the list the constructor takes. Reading
// changes an entry's state without a lock, so callers must take turns, as ClassFiles::find does
// under its own.
void* allocate(std::int32_t size) { return std::malloc(static_cast<std::size_t>(size)); }

// The folder and the name of a path, as the folder reader takes them.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  // "lib/a.jar" gives "lib" and "a.jar". For "/a.jar" the part before the slash is empty, so the
  // root is named outright.
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<std::vector<std::uint8_t>> readHostFile(const std::string& folder, const std::string& name,
                                                      std::uint32_t limit) {
  std::string read;
  if (hostFileSystemFolders().readFile(folder.c_str(), name.c_str(), limit, &read) != 1) return std::nullopt;
  return std::vector<std::uint8_t>(read.begin(), read.end());
}

bool endsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// One element of the path. It owns the context and the handle, and handle->memory points into
// bytes, so it must not be copied once open; ClassPath keeps entries behind unique_ptr for a
// stable place.
struct ClassPath::Entry {
  std::string path;
  bool archive = false;
  // An archive is read when a class is first looked for in it (and once before, by the
  // start-up check of the path, which refuses an unreadable one).
  bool opened = false;
  std::vector<std::uint8_t> bytes;
  ArchiveContext* context = nullptr;
  ArchiveHandle* handle = nullptr;  // a block of the context, as the reader keeps it

  ~Entry() { close(); }

  void close() {
    // The handle goes first, as it is a block of the context destroyed next. Clearing both
    // pointers lets the destructor run after a failed open without releasing them twice.
    if (handle) omArchive_closeArchive(context, handle);
    omArchive_destroyContext(context);
    handle = nullptr;
    context = nullptr;
  }

  bool open() {
    // The first outcome stands: an archive that failed once is not read again.
    if (opened) return handle != nullptr;
    opened = true;
    auto [folder, name] = splitPath(path);
    std::optional<std::vector<std::uint8_t>> file = readHostFile(folder, name, kArchiveLimit);
    std::int32_t status = 0;
    // Each step runs only if the one before it succeeded, so a failure anywhere ends with a null
    // handle.
    if (file) context = omArchive_createWithAllocator(allocate, std::free, &status);
    if (context) handle = static_cast<ArchiveHandle*>(omArchive_alloc(context, sizeof(ArchiveHandle)));
    if (handle) {
      // Moved into the entry before its address is taken, since the reader works on this memory
      // for as long as the handle lives.
      bytes = std::move(*file);
      *handle = ArchiveHandle{};
      handle->memory = bytes.data();
      handle->mode = kArchiveModeMemory;
      if (omArchive_locateDirectory(context, static_cast<std::int32_t>(bytes.size()), handle) != 0) close();
    }
    // Catches a context whose handle could not be allocated.
    if (!handle) close();
    return handle != nullptr;
  }

  std::optional<std::vector<std::uint8_t>> read(const std::string& name) {
    if (!archive) return readHostFile(path, name, kClassFileLimit);
    // Noted before open sets opened, so the message appears only on the first failure.
    bool first = !opened;
    if (!open()) {
      if (first) std::fprintf(stderr, "quor_debug_proxy: cannot read the archive %s\n", path.c_str());
      return std::nullopt;
    }
    auto length = static_cast<std::int32_t>(name.size());
    std::int32_t size = omArchive_getEntrySize(context, handle, name.data(), length, false);
    // Checked before the buffer is made: a negative size would become a huge one when cast, and
    // the limit bounds what an archive's stated size can allocate.
    if (size < 0 || static_cast<std::uint32_t>(size) > kClassFileLimit) return std::nullopt;
    std::vector<std::uint8_t> entry(static_cast<std::size_t>(size));
    // A zero-length entry still needs a destination the reader can name.
    std::uint8_t spare = 0;
    if (!omArchive_readEntry(context, handle, name.data(), length, size ? entry.data() : &spare, size)) {
      return std::nullopt;
    }
    return entry;
  }
};

ClassPath::ClassPath(const std::vector<std::string>& entries) {
  for (const std::string& path : entries) {
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->archive = endsWith(path, ".jar") || endsWith(path, ".zip");
    entries_.push_back(std::move(entry));
  }
}

// Defined here because destroying the unique_ptrs needs the complete Entry, which the header only
// declares.
ClassPath::~ClassPath() = default;

std::optional<std::vector<std::uint8_t>> ClassPath::read(const std::string& name) {
  for (auto& entry : entries_) {
    // An entry that lacks the file or cannot read it is passed over, and the search goes on with
    // the next.
    if (auto bytes = entry->read(name)) return bytes;
  }
  return std::nullopt;
}

namespace {

// Every part between the colons, empty ones too.
std::vector<std::string> classPathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The <= keeps an empty last part: "a:" gives "a" and "", and an empty path gives one empty
  // part.
  while (at <= path.size()) {
    std::size_t colon = path.find(':', at);
    if (colon == std::string::npos) colon = path.size();
    parts.push_back(path.substr(at, colon - at));
    at = colon + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> classPathProblems(const std::string& path) {
  std::vector<std::string> problems;
  for (const std::string& part : classPathParts(path)) {
    // stat follows symbolic links, so a link to a folder or a JAR counts as its target.
    struct stat st {};
    if (part.empty()) {
      problems.push_back("an empty entry (two ':' together, or one at an end)");
    } else if (::stat(part.c_str(), &st) != 0) {
      problems.push_back(part + " does not exist");
    } else if (S_ISREG(st.st_mode)) {
      // A temporary entry: the archive's bytes are released again at the end of this branch.
      ClassPath::Entry archive;
      archive.path = part;
      if (!archive.open()) problems.push_back(part + " is no JAR archive that can be read");
    } else if (!S_ISDIR(st.st_mode)) {
      problems.push_back(part + " is neither a class folder nor a JAR");
    }
  }
  return problems;
}

std::vector<std::string> splitClassPath(const std::string& path) {
  std::vector<std::string> parts = classPathParts(path);
  // "a::b:" splits into "a", "", "b", "" and leaves "a" and "b", in their order.
  parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
  return parts;
}

}  // namespace quor::debugproxy
