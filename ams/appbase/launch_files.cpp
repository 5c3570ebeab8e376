// The files of an installed application as the manager launches it (see launch_files.h).
#include "ams/appbase/launch_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ams/appbase/app_installer.h"
#include "ams/appbase/app_manager.h"
#include "ams/appbase/midlet_db.h"
#include "archive/nappjad.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/whole_files.h"

namespace {

// Returns the third field of MIDlet-n, the class: "Chess, /c.png, game.Chess" gives "game.Chess".
// A missing attribute, a field count other than three or an empty class gives an empty string,
// which ends the caller's search.
std::string midletClassOf(quor::ArchiveContext* context, quor::AttributeSet* set, std::int32_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "MIDlet-%d", n);
  std::int32_t length = 0, status = 0;
  const char* value = quor::NAppJadGetAttribute(context, set, name, static_cast<std::int32_t>(std::strlen(name)), &length, &status);
  if (!value || quor::NAppJadCountFields(value, length) != 3) return std::string();
  std::int32_t fieldLength = 0;
  const char* field = quor::NAppJadGetField(value, length, 2, &fieldLength, &status);
  return field && fieldLength > 0 ? std::string(field, static_cast<std::size_t>(fieldLength)) : std::string();
}

}  // namespace

std::string ManagerApplicationFolder() { return PsaiGetGuiServices().projectAppFolder(); }

bool ManagerLoadFile(const std::string& name, std::string* bytes) {
  // A leading "/" or a colon as second character marks a full path. Other names are appended to
  // the folder without a separator, so the folder text has to bring its own.
  std::string path = !name.empty() && (name[0] == '/' || (name.size() > 1 && name[1] == ':'))
                         ? name
                         : ManagerApplicationFolder() + name;
  // A file the developer chose: it may be a link.
  return PsaiWholeProgramFileRead(path, PsaiFileKind::kDeveloperFile, bytes);
}

bool ManagerBuildLaunch(const NAppMidletRecord& r, const std::string& className, LaunchFiles* files) {
  // A record without a descriptor name is launched from its archive alone; files->jad is then not
  // filled here.
  if (r.jadNameLength && !NAppReadApplicationFile(NAppMidletRecordText(r.jadName, r.jadNameLength), &files->jad))
    return false;
  if (!NAppReadApplicationFile(NAppMidletRecordText(r.jarName, r.jarNameLength), &files->jar)) return false;
  // The block is the context's working memory, so it must outlive each call that uses the context,
  // up to the destroy call below.
  std::vector<unsigned char> block(kManagerArchiveContextBytes);
  std::int32_t status = 0;
  quor::ArchiveContext* context = quor::NAppJadCreateContext(kManagerArchiveContextBytes, block.data(), &status);
  if (!context) return false;
  quor::ArchiveHandle* archive = quor::NAppJadOpenArchive(context, static_cast<std::int32_t>(files->jar.size()),
                                                          files->jar.data(), nullptr, &status);
  quor::AttributeSet* manifest = archive ? quor::NAppJadOpenManifest(context, archive, &status) : nullptr;
  quor::AttributeSet* descriptor =
      files->jad.empty() ? nullptr
                         : quor::NAppJadOpenDescriptor(context, static_cast<std::int32_t>(files->jad.size()),
                                                       files->jad.data(), nullptr, &status);
  // The manifest is required in any case, the descriptor only when its bytes were read.
  bool ok = manifest && (files->jad.empty() || descriptor);
  // The check against the manifest was the installer's; a command-line install may have waived it.
  quor::AttributeSet* merged = ok && descriptor ? quor::NAppJadMergeAttributes(context, descriptor, manifest, &status) : nullptr;
  // The class is looked up in the merged attributes, or in the manifest when there is no merged
  // set. Numbering starts at 1 and the search stops at the first unusable entry: with MIDlet-1 and
  // MIDlet-3 present but no MIDlet-2, the third is not reached. An empty class name skips the
  // search.
  if (ok && !className.empty()) {
    quor::AttributeSet* set = merged ? merged : manifest;
    bool found = false;
    for (std::int32_t n = 1; n <= 999 && !found; ++n) {
      std::string c = midletClassOf(context, set, n);
      if (c.empty()) break;
      found = c == className;
    }
    ok = found;
  }
  // Attribute sets are closed first, then the archive, then the context they were opened in. A
  // failed open left null, so this path also serves the failing cases.
  for (quor::AttributeSet* set : {merged, descriptor, manifest})
    if (set) quor::NAppJadCloseAttributes(context, set);
  if (archive) quor::NAppJadCloseArchive(context, archive);
  quor::NAppJadDestroyContext(context);
  files->mainClass = className;
  files->trusted = static_cast<std::int32_t>(r.domain);
  return ok;
}
