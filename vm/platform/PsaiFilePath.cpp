/*
 * Turns Shift_JIS names given by applications or by the emulator into host paths. Names first
 * become UTF-8 with '/' separators, then are checked for ways out of their folder, and only then
 * are appended to it. Application names go to the open project's folder, which is also created,
 * checked for links and locked on the way; program names go to the program folder unless they are
 * absolute. Folders are joined to names without a separator, so they must already end in '/'.
 */
#include "vm/platform/PsaiFilePath.h"

#include <cerrno>

#include "vm/platform/PsaiFileName.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/host_files.h"
#include "vm/platform/host_folder_lock.h"

namespace {

constexpr std::int32_t kMaxNameLength = 259;

// The bytes up to the given length or the first NUL.
std::size_t textLength(const char* text, std::int32_t length) {
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(length) && text[n]) ++n;
  return n;
}

bool hasDriveLetter(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// Compares whole components, so "a/../b" is caught while "a..b" passes. After the last component
// start becomes size + 1, which ends the loop.
bool hasParentComponent(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// A name relative to a folder that must stay inside it.
bool isContainedName(const std::string& name) {
  // Expects converted text: a leading '\' is already '/' here and is caught by the same test.
  return !name.empty() && name[0] != '/' && !hasDriveLetter(name) && !hasParentComponent(name);
}

}  // namespace

bool psaiToHostPath(const char* text, std::int32_t length, std::string& out) {
  if (!text || length < 0) return false;
  if (!psaiSjisToHostName(text, textLength(text, length), out)) return false;
  // Separators are replaced only after the conversion, because in Shift_JIS the byte 0x5C can also
  // be the second half of a two-byte character; in UTF-8 it is only ever a backslash.
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return true;
}

bool psaiResolveApplicationNameIn(const std::string& folder, const char* name, std::int32_t length,
                                  std::string& path) {
  if (folder.empty() || !name || length < 0 || textLength(name, length) > static_cast<std::size_t>(kMaxNameLength))
    return false;
  std::string relative;
  if (!psaiToHostPath(name, length, relative) || !isContainedName(relative)) return false;
  path = folder + relative;
  return true;
}

bool psaiResolveApplicationName(const char* name, std::int32_t length, std::string& path) {
  std::string folder = PsaiGetGuiServices().projectAppFolder();
  if (!psaiResolveApplicationNameIn(folder, name, length, path)) {
    errno = EINVAL;
    return false;
  }
  if (EnsureDirectory(folder.c_str(), true) == ENSURE_DIRECTORY_FAILED) return false;
  // The application folder is a data folder: no link between the program folder and the file.
  if (PsaiRefuseLinkedDataFolders(path) != 0) return false;
  // Another process on the same stores would tear them: the first one keeps the folder.
  if (PsaiHoldApplicationFolderLock(folder, nullptr)) return true;
  errno = EBUSY;
  return false;
}

bool psaiResolveProgramPathIn(const std::string& programFolder, const char* given, std::int32_t length,
                              std::string& path) {
  if (!given || length < 0) return false;
  // The backslash must be noticed in the raw bytes, since after conversion it would look like the
  // '/' of an absolute path. "\sys\a.bin" becomes "sys/a.bin" in the program folder, "/tmp/a" is
  // kept as it is, and a name with two leading backslashes still starts with '/' after the drop
  // and is refused.
  bool droppedBackslash = length > 0 && given[0] == '\\';
  if (droppedBackslash) {
    ++given;
    --length;
  }
  std::string converted;
  if (!psaiToHostPath(given, length, converted) || converted.empty()) return false;
  if (!droppedBackslash && converted[0] == '/') {
    path = converted;  // the emulator's own absolute path
    return true;
  }
  if (!isContainedName(converted)) return false;
  path = programFolder + converted;
  return true;
}

bool psaiResolveProgramPath(const char* given, std::int32_t length, std::string& path) {
  return psaiResolveProgramPathIn(PsaiGetGuiServices().programFolder(), given, length, path);
}
