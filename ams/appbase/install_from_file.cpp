// Installing a descriptor chosen in a file dialog (see install_from_file.h).
#include "ams/appbase/install_from_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_installer.h"
#include "ams/appbase/launch_files.h"
#include "archive/nappjad.h"
#include "vm/platform/whole_files.h"

namespace {

// Keeps the trailing slash so callers can append a name directly: "/a/b.jad" gives "/a/", and a
// bare "b.jad" gives an empty string.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The developer's file (it may be a link) is read through the one opener and written
// beside whatever lies at the target, which is replaced, never written through.
bool copyInto(const std::string& source, const std::string& folder) {
  std::string target = folder + baseName(source), bytes;
  // Errno is taken straight after the failed read, so one error value covers both steps and a
  // failed read skips the write.
  int error = PsaiHostFileRead(source, PsaiFileKind::kDeveloperFile, &bytes) ? 0 : errno;
  if (error == 0) error = PsaiReplaceHostFile(target, target + "~", bytes, PsaiFileKind::kApplicationFile);
  if (error == 0) return true;
  NAppConsoleLine("CopyFile() %s to %s MIDletDir=%s\n  fail: %s\n", source.c_str(), target.c_str(), folder.c_str(),
                  PsaiHostFileFailure(error).c_str());
  return false;
}

// The descriptor's archive name: its MIDlet-Jar-URL taken beside the descriptor, or empty
// when it does not parse. Only a plain name or a relative path without ".." is taken.
std::string archiveBeside(const std::string& jadPath, const std::string& text, bool* parsed) {
  // Backing memory for the context, so it has to outlive the destroy call below.
  std::vector<unsigned char> block(kManagerArchiveContextBytes);
  std::int32_t status = 0;
  quor::ArchiveContext* context = quor::NAppJadCreateContext(kManagerArchiveContextBytes, block.data(), &status);
  // Leaves *parsed untouched, so the caller must set it to false beforehand.
  if (!context) return std::string();
  quor::AttributeSet* set =
      quor::NAppJadOpenDescriptor(context, static_cast<std::int32_t>(text.size()), text.data(), nullptr, &status);
  *parsed = set != nullptr;
  if (!set) NAppConsoleLine("###[AMS Install Error](72): JAD file is illegal(%d).\n", status);
  std::string url;
  if (set) {
    std::int32_t length = 0;
    const char* value = quor::NAppJadGetAttribute(context, set, "MIDlet-Jar-URL", 14, &length, &status);
    std::int32_t trimmed = 0;
    const char* text2 = value ? quor::NAppJadTrim(value, length, &trimmed, &status) : nullptr;
    // Copied into a string before the attribute set and context that the value was read from are
    // released.
    if (text2 && trimmed > 0) url.assign(text2, static_cast<std::size_t>(trimmed));
    quor::NAppJadCloseAttributes(context, set);
  }
  quor::NAppJadDestroyContext(context);
  // The path is normalised before the ".." prefix test: "lib/../game.jar" becomes "game.jar" and
  // passes, while "lib/../../game.jar" becomes "../game.jar" and is refused. The returned path
  // still uses the URL as written.
  bool unsafe = url.empty() || url[0] == '/' || url.find("://") != std::string::npos ||
                std::filesystem::path(url).lexically_normal().string().rfind("..", 0) == 0;
  return unsafe ? std::string() : folderOf(jadPath) + url;
}

}  // namespace

// Copies the archive and descriptor into the application folder unless they are already there,
// then installs from the descriptor in that folder. A cancelled dialog or a failed step ends the
// call without installing.
void ManagerInstallFromFile() {
  std::string chosen;
  if (!NAppAmsHost().chooseJadFile("インストールするK!アプリを選択", NAppAmsHost().jadDialogInitialPath(), &chosen) ||
      chosen.empty())
    return;
  NAppAmsHost().rememberJadFolder(folderOf(chosen));
  std::string folder = ManagerApplicationFolder();
  std::error_code error;
  // With an error code given, a failed comparison, such as when the application folder does not
  // exist yet, yields false and takes the copying branch, which creates the folder.
  bool sameFolder = std::filesystem::equivalent(folderOf(chosen), folder, error);
  if (!sameFolder) {
    std::string text;
    if (chosen.size() > 260 || !ManagerLoadFile(chosen, &text)) return;
    bool parsed = false;
    std::string archive = archiveBeside(chosen, text, &parsed);
    if (!parsed) return;
    if (archive.empty() || archive.size() > 260) {
      NAppConsoleLine("###[AMS Install Error](10): MIDlet-Jar-URL is illegal.\n");
      return;
    }
    // The error is not checked here; a folder that could not be created shows up as a failed copy.
    std::filesystem::create_directories(folder, error);
    // The archive goes first, so if its copy fails the descriptor is not copied either.
    if (!copyInto(archive, folder) || !copyInto(chosen, folder)) return;
    std::filesystem::current_path(folder, error);  // the application folder becomes current
  }
  std::string name = baseName(chosen), text;
  if (!NAppReadApplicationFile(name, &text)) return;
  std::string location = "file://" + name;
  NAppOtaInstall(text.data(), static_cast<std::int32_t>(text.size()), location.data(),
                 static_cast<std::int32_t>(location.size()), true);
}
