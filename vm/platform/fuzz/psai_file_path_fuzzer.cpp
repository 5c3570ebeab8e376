// Application-chosen file names must never resolve outside their folder, and no
// name may crash the resolver.
#include "vm/platform/PsaiFilePath.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kFolder = "/sandbox/sapp/";

// Compares whole components between slashes, so "a/../b" is caught while "a..b" passes.
bool hasParentComponent(const std::string& relative) {
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* name = reinterpret_cast<const char*>(data);
  // The input has no terminating zero, so the name goes with its length, capped at 4096 to fit the
  // 32-bit parameter.
  auto length = static_cast<std::int32_t>(size > 4096 ? 4096 : size);
  std::string path;
  // A refused name is a valid outcome; only an accepted one has its path checked.
  if (psaiResolveApplicationNameIn(kFolder, name, length, path)) {
    // The prefix is checked first, since the part after it is cut off by the folder's length.
    if (path.compare(0, kFolder.size(), kFolder) != 0) std::abort();
    std::string relative = path.substr(kFolder.size());
    if (relative.empty() || relative[0] == '/' || hasParentComponent(relative)) std::abort();
    if (relative.find('\\') != std::string::npos) std::abort();
  }
  if (psaiResolveProgramPathIn("/program/", name, length, path)) {
    if (path.empty()) std::abort();
    // An accepted program path need only be absolute here; it is not held to "/program/".
    if (path[0] != '/') std::abort();
  }
  return 0;
}
