/*
 * Turns stored settings paths into host paths, using two root folders taken from the environment.
 * ReadRootEnvironment fills the shared root texts, so it must run before paths are resolved
 * against them. An empty root means that none is set, and such paths then go under the program's
 * folder.
 */
#include "project_paths.h"

#include <cstdlib>

#include "file_functions.h"
#include "shift_jis_text.h"

namespace {

std::string g_resourceRoot;
std::string g_projectRoot;
std::string g_defaultProjectName;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string RootFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  std::string root = value ? value : "";
  // The rest of a resolved path usually brings its own separator, so one kept here would be
  // doubled.
  if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  return root;
}

}  // namespace

void ReadRootEnvironment() {
  // The whole value is kept: cutting an over-long root would silently place files elsewhere.
  g_resourceRoot = RootFromEnvironment("QUOR_RES_ROOT");
  g_projectRoot = RootFromEnvironment("QUOR_PROJECT_ROOT");
  g_defaultProjectName.clear();
}

const std::string& GetResourceRoot() { return g_resourceRoot; }
const std::string& GetProjectRoot() { return g_projectRoot; }
const std::string& GetDefaultProjectName() { return g_defaultProjectName; }

std::string StoredTextToHost(const std::string& stored) { return ShiftJisToUtf8(stored).value_or(stored); }

std::string HostTextToStored(const std::string& host) { return Utf8ToShiftJis(host).value_or(host); }

std::string ResolveProjectPath(const std::string& storedPath) {
  const std::string path = StoredTextToHost(storedPath);
  if (!StartsWith(path, ".\\")) return ToHostPath(path);
  std::string root;
  if (StartsWith(path, ".\\projects")) root = g_projectRoot;
  else if (StartsWith(path, ".\\resource")) root = g_resourceRoot;
  if (root.empty()) {
    std::string resolved = path;
    ResolveProgramRelativePath(resolved);
    return resolved;
  }
  // Both prefixes are 10 characters long. With the project root /work, ".\projects\demo" leaves
  // "\demo", which gives /work/demo; a separator is added when neither side has one.
  const std::string rest = path.substr(10);
  const bool joined = (!root.empty() && (root.back() == '\\' || root.back() == '/')) ||
                      (!rest.empty() && (rest[0] == '\\' || rest[0] == '/'));
  return ToHostPath(root + (joined ? "" : "\\") + rest);
}
