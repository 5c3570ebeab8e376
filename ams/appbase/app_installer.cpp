#include "ams/appbase/app_installer.h"

#include <strings.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/ams_mailbox.h"
#include "ams/appbase/ams_trace.h"
#include "ams/appbase/app_manager.h"
#include "ams/appbase/install_push.h"
#include "ams/appbase/installed_names.h"
#include "ams/appbase/launch_files.h"
#include "ams/appbase/manager_screens.h"
#include "ams/appbase/midlet_db.h"
#include "ams/appbase/nxcl_app_db.h"
#include "ams/appbase/permission_hooks.h"
#include "archive/archive_reader.h"
#include "archive/archive_status.h"
#include "archive/nappjad.h"
#include "ams/ota/ota_download.h"
#include "ams/ota/ota_notifications.h"
#include "ams/ota/ota_step_screen.h"
#include "ams/push/push_registry.h"
#include "ams/push/push_service.h"
#include "ams/push/sip_push.h"
#include "ams/rms/rk_file.h"
#include "vmhost/dm_notify.h"
#include "vmhost/handset_properties.h"
#include "interp/charset/string_conversion.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/host_file_open.h"
#include "vm/platform/whole_files.h"

namespace {

// Attribute nodes are twice their 32-bit size here, so the parser gets the larger block.
constexpr std::int32_t kContextBytes = 384000;
constexpr const char* kFileScheme = "file://";
constexpr std::size_t kFileSchemeLength = 7;

std::int32_t lastStatus = 900;
std::string lastRemedy;  // what to do about the last installation's refusal, when it is known

// The test kit's own installations (its loop, on the VM thread) ask nothing and show
// nothing, and are checked in full even while a command-line descriptor is being run.
bool testKitMode() { return NAppAmsTckLoop() != 0; }

const char* const kDomainNames[] = {"(Untrusted)", "(Trusted/Third-Party)", "(Trusted/Operator-Domain)"};

// One installation's attribute work: the context over its block, the sets and the archive.
struct Install {
  std::vector<unsigned char> block = std::vector<unsigned char>(kContextBytes);
  quor::ArchiveContext* context = nullptr;
  quor::AttributeSet* descriptor = nullptr;
  quor::AttributeSet* manifest = nullptr;
  quor::AttributeSet* merged = nullptr;
  quor::ArchiveHandle* archive = nullptr;
  std::string jar;
  std::int32_t status = 900;
  bool registered = false;  // the application's information is registered: the merged set speaks
  std::uint32_t domain = 0;  // the protection domain chosen, for the result screen

  Install() {
    std::int32_t s = 0;
    context = quor::NAppJadCreateContext(kContextBytes, block.data(), &s);
  }
  ~Install() {
    if (!context) return;
    for (quor::AttributeSet* set : {merged, manifest, descriptor})
      if (set) quor::NAppJadCloseAttributes(context, set);
    if (archive) quor::NAppJadCloseArchive(context, archive);
    quor::NAppJadDestroyContext(context);
  }
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;

  std::string attribute(quor::AttributeSet* set, const char* name, bool* found = nullptr) const {
    std::int32_t length = 0, s = 0;
    const char* value =
        quor::NAppJadGetAttribute(context, set, name, static_cast<std::int32_t>(std::strlen(name)), &length, &s);
    if (found) *found = value != nullptr;
    if (!value || length <= 0) return std::string();
    std::int32_t trimmed = 0;
    const char* text = quor::NAppJadTrim(value, length, &trimmed, &s);
    return text && trimmed > 0 ? std::string(text, static_cast<std::size_t>(trimmed)) : std::string();
  }
  // The failure: its numbered console line, its status; -1 (or the given result).
  std::int32_t fail(std::int32_t status_, const char* line, std::int32_t result = -1) {
    status = status_;
    NAppConsoleLine("%s", line);
    return result;
  }
};

// A descriptor or archive the developer named: it may be a link.
bool readHostFile(const std::string& path, std::string* bytes) {
  return PsaiHostFileRead(path, PsaiFileKind::kDeveloperFile, bytes);
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasParentStep(const std::string& path) {
  std::size_t at = 0;
  while ((at = path.find("..", at)) != std::string::npos) {
    bool starts = at == 0 || path[at - 1] == '/' || path[at - 1] == '\\';
    bool ends = at + 2 == path.size() || path[at + 2] == '/' || path[at + 2] == '\\';
    if (starts && ends) return true;
    at += 2;
  }
  return false;
}

// A file looked at for the archive, and why it was not read when it is there (empty when
// it is missing or was read).
struct ArchiveLook {
  std::string path;
  std::string refusal;
};

bool readLooked(const std::string& path, std::string* jar, std::vector<ArchiveLook>* looked) {
  if (readHostFile(path, jar)) {
    looked->push_back({path, {}});
    return true;
  }
  const int error = errno;
  const char* refusal = PsaiHostFileRefusal(error);
  looked->push_back({path, error == ENOENT ? std::string()
                           : refusal       ? std::string("is ") + refusal
                                           : std::string("cannot be read: ") + std::strerror(error)});
  return false;
}

bool isFileUrl(const std::string& url) { return strncasecmp(url.c_str(), "file:", 5) == 0; }

// The archive of a file:// descriptor. A command-line descriptor takes its .jar twin, or
// else the archive its MIDlet-Jar-URL names beside it (absolute names allowed: the
// developer chose the file; a file: URL and a climb with ".." are not followed). Any other
// takes the archive's base name in the application folder, where the Install command
// copied it: a descriptor never pulls in another file. *looked names the files looked
// for, in order, for the user.
bool readArchiveFor(const std::string& location, const std::string& jarUrl, bool commandLine, std::string* jar,
                    std::vector<ArchiveLook>* looked) {
  std::string path = location.substr(kFileSchemeLength);
  if (commandLine) {
    std::string twin = path;
    if (!twin.empty()) twin.back() = 'r';
    if (readLooked(twin, jar, looked)) return true;
    if (hasParentStep(jarUrl) || isFileUrl(jarUrl)) return false;
    std::string named = !jarUrl.empty() && jarUrl[0] == '/' ? jarUrl : folderOf(path) + jarUrl;
    if (named == twin) return false;
    return readLooked(named, jar, looked);
  }
  looked->push_back({ManagerApplicationFolder() + baseName(jarUrl), {}});
  return NAppReadApplicationFile(baseName(jarUrl), jar);
}

// Where the archive was read, or looked for in vain (missing, or there but refused), against
// the size the descriptor declares.
std::string archiveSizeDetail(const std::vector<ArchiveLook>& looked, bool found, std::size_t size,
                              const std::string& jarUrl, bool commandLine, std::int32_t jarSize) {
  std::string says = "MIDlet-Jar-Size says " + std::to_string(jarSize) + ".";
  if (found) return "The JAR was read from " + looked.back().path + ": " + std::to_string(size) + " bytes; " + says;
  std::string text;
  for (const ArchiveLook& look : looked) {
    if (!look.refusal.empty()) continue;
    text += (text.empty() ? "No JAR at " : " or at ") + look.path;
  }
  for (const ArchiveLook& look : looked) {
    if (look.refusal.empty()) continue;
    text += (text.empty() ? "" : "; ") + look.path + " " + look.refusal;
  }
  std::string quoted = quor::omJad_quoted(jarUrl.data(), static_cast<std::int32_t>(jarUrl.size()));
  if (commandLine && hasParentStep(jarUrl))
    text += "; MIDlet-Jar-URL " + quoted + " climbs with \"..\", which is not followed";
  else if (commandLine && isFileUrl(jarUrl))
    text += "; MIDlet-Jar-URL " + quoted + " is a file: URL, which is not followed";
  return text + " (0 bytes); " + says;
}

bool writeApplicationFile(const std::string& name, const std::string& bytes, std::string* why) {
  if (PsaiWholeFileWriteBesideThenRename(name, bytes, PsaiFileKind::kApplicationFile)) return true;
  *why = PsaiHostFileFailure(errno);
  return false;
}

void removeApplicationFile(const std::string& name) {
  if (!name.empty()) PsaiFileRemove(name.data(), static_cast<std::int32_t>(name.size()));
}

std::vector<std::string> fiveLines(const NAppMidletRecord& r) {
  return {NAppMidletRecordText(r.name, r.nameLength), NAppMidletRecordText(r.version, r.versionLength),
          NAppMidletRecordText(r.vendor, r.vendorLength), kDomainNames[r.domain < 3 ? r.domain : 0],
          NAppMidletRecordText(r.url, r.urlLength)};
}

// A MIDlet-Version's major, minor and micro numbers (those left out are 0); false for
// anything but up to three dot-separated numbers.
bool versionNumbers(const std::string& text, std::array<long, 3>* numbers) {
  numbers->fill(0);
  std::size_t part = 0, at = 0;
  for (;;) {
    std::size_t end = text.find('.', at);
    std::string digits = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (part == numbers->size() || digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    (*numbers)[part++] = std::stol(digits);
    if (end == std::string::npos) return true;
    at = end + 1;
  }
}

// Whether version a comes before version b; false when either is not a version.
bool olderVersion(const std::string& a, const std::string& b) {
  std::array<long, 3> x{}, y{};
  return versionNumbers(a, &x) && versionNumbers(b, &y) && x < y;
}

// The install question's lines; an update to an older version says so beside it.
std::vector<std::string> questionLines(const NAppMidletRecord& r, const NAppMidletRecord* installed) {
  std::vector<std::string> lines = fiveLines(r);
  if (!installed) return lines;
  std::string was = NAppMidletRecordText(installed->version, installed->versionLength);
  if (olderVersion(lines[1], was)) lines[1] += " (older than " + was + ")";
  return lines;
}

std::string domainName(std::uint32_t domain) {
  static const char* const kNames[] = {"Untrusted", "Trusted (3rd Party)", "Trusted (Operator Domain)"};
  return kNames[domain < 3 ? domain : 0];
}

// Why an update that asks for another domain than the installed version's is refused,
// and what to do about it.
std::string otherDomainDetail(const NAppMidletRecord& installed, std::uint32_t wanted) {
  return NAppMidletRecordText(installed.name, installed.nameLength) + " of " +
         NAppMidletRecordText(installed.vendor, installed.vendorLength) + " is installed as " +
         domainName(installed.domain) + " and this install would make it " + domainName(wanted) +
         "; an update keeps its domain.";
}

std::string otherDomainRemedy(const NAppMidletRecord& installed) {
  return "Uninstall " + NAppMidletRecordText(installed.name, installed.nameLength) +
         " first (the manager's Uninstall, or remove the folder " + ManagerApplicationFolder() +
         ", which uninstalls every application), or install it as " + domainName(installed.domain) + ".";
}

std::string locationDetail(const std::string& location) {
  return "The location " + quor::omJad_quoted(location.data(), static_cast<std::int32_t>(location.size())) + " has " +
         std::to_string(location.size()) + " bytes: keep the files in a folder whose path is shorter.";
}

// The status of a failed check against the manifest.
std::int32_t verificationStatus(std::int32_t check) {
  if (check == -23 || check == -24) return 908;
  if (check == -14 || check == -15 || check == -16 || check == -18) return 905;
  return 907;
}

std::int32_t basicInfo(Install& in, quor::AttributeSet* set, NAppMidletRecord* r) {
  bool found = false;
  std::string name = in.attribute(set, "MIDlet-Name", &found);
  struct Check {
    const char* attribute;
    char* field;
    std::uint32_t* length;
    std::size_t capacity;
    const char* missing;
    const char* tooLong;
  } checks[] = {
      {"MIDlet-Name", r->name, &r->nameLength, kMidletTextSize,
       "###[AMS Install Error](36): MIDlet-Name could not be gotten.\n",
       "###[AMS Install Error](37): Value of MIDlet-Name is too long.(exceeded 255 bytes)\n"},
      {"MIDlet-Vendor", r->vendor, &r->vendorLength, kMidletTextSize,
       "###[AMS Install Error](38): MIDlet-Vendor could not be gotten.\n",
       "###[AMS Install Error](39): Value of MIDlet-Vendor is too long.(exceeded 255 bytes)\n"},
      {"MIDlet-Version", r->version, &r->versionLength, kMidletVersionSize,
       "###[AMS Install Error](40): MIDlet-Version could not be gotten.\n",
       "###[AMS Install Error](41): Value of MIDlet-Version is too long.(exceeded 8 bytes)\n"},
  };
  for (const Check& c : checks) {
    std::string value = in.attribute(set, c.attribute);
    // The stored names become file names and keys: at most 255 bytes, never empty.
    std::size_t limit = c.capacity == kMidletTextSize ? 255 : c.capacity;
    if (value.empty()) in.fail(906, c.missing);
    else if (value.size() > limit) in.fail(901, c.tooLong);
    else {
      NAppMidletRecordSetText(c.field, c.length, c.capacity, value.data(), value.size());
      continue;
    }
    return -1;
  }
  return 0;
}

// Name, vendor and version into the record (failedLine after a failure), and the
// installed version of the same name and vendor, when there is one.
std::int32_t identify(Install& in, quor::AttributeSet* set, NAppMidletRecord* r, const char* failedLine,
                      NAppMidletRecord* installed, bool* update) {
  if (basicInfo(in, set, r) < 0) {
    NAppConsoleLine("%s", failedLine);
    return -1;
  }
  *update = NAppMidletDbFind(r->name, static_cast<std::int32_t>(r->nameLength), r->vendor,
                             static_cast<std::int32_t>(r->vendorLength), installed) == 0;
  return 0;
}

// The bytecode pre-check of the archive, run before anything is stored so that a
// failure here leaves an installed version untouched. The verdict only goes into the
// check file: an application the pre-check refuses is still installed (and traced).
std::int32_t precheck(Install& in, const NAppMidletRecord& r, std::string* checkFile, std::int32_t* verdict) {
  std::int32_t length = 0;
  char* name = NAppMakeCheckFileName(r.name, static_cast<std::int32_t>(r.nameLength), r.vendor,
                                     static_cast<std::int32_t>(r.vendorLength), &length);
  if (!name) return in.fail(906, "###[AMS Install Error](59): Could not create check result file.\n");
  *checkFile = name;
  std::free(name);
  std::int32_t heapSize = NAppAmsGetHeapSize();
  void* heap = PsaiMemoryAlloc(static_cast<std::size_t>(heapSize));
  if (!heap) {
    in.status = 901;
    NAppConsoleLine("###[AMS Install Error](60): Failed to allocate Javaheap. The demanded size is %d\n", heapSize);
    return -1;
  }
  quor::DmPrecheckArchive archive{in.jar.data(), static_cast<std::int32_t>(in.jar.size()), 0};
  *verdict = quor::DamsPrecheckApplication(&archive, heap, heapSize);
  PsaiMemoryFree(heap);
  TracePrintf("[OTA installer] pre-check result %d\n", *verdict);
  return 0;
}

// The stored copies and the record: new files are written beside the old ones and renamed.
std::int32_t store(Install& in, NAppMidletRecord* r, const std::string* descriptor, bool update) {
  std::string checkFile;
  std::int32_t verdict = -2;
  if (precheck(in, *r, &checkFile, &verdict) < 0) return -1;
  std::int32_t length = 0;
  char* jarName = NAppMakeInstalledFileName(r, false, &length);
  if (!jarName) return in.fail(906, "###[AMS Install Error](50): Jar name length and the Jar name length in Jad file are inconsistency.\n");
  std::string jarFile(jarName);
  std::free(jarName);
  std::string why;
  if (!writeApplicationFile(jarFile, in.jar, &why)) {
    in.fail(903, "###[AMS Install Error](53): Jar file was not able to be written.\n");
    NAppConsoleDetail(ManagerApplicationFolder() + jarFile + " could not be written: " + why + ".");
    return -1;
  }
  NAppMidletRecordSetText(r->jarName, &r->jarNameLength, kMidletTextSize, jarFile.data(), jarFile.size());
  std::string jadFile;
  if (descriptor) {
    char* jadName = NAppMakeInstalledFileName(r, true, &length);
    if (!jadName) {
      removeApplicationFile(jarFile);
      return in.fail(906, "###[AMS Install Error](55): Jad name length and the Jad name length in MIDletDB are inconsistency.\n");
    }
    jadFile = jadName;
    std::free(jadName);
    if (!writeApplicationFile(jadFile, *descriptor, &why)) {
      removeApplicationFile(jarFile);
      in.fail(903, "###[AMS Install Error](58): Jad file was not able to be written.\n");
      NAppConsoleDetail(ManagerApplicationFolder() + jadFile + " could not be written: " + why + ".");
      return -1;
    }
    NAppMidletRecordSetText(r->jadName, &r->jadNameLength, kMidletTextSize, jadFile.data(), jadFile.size());
  }
  std::int32_t saved = update ? NAppMidletDbReplace(r) : NAppMidletDbAppend(r);
  if (saved < 0) {
    in.fail(903, "###[AMS Install Error](01): Failed to allocate MIDletDB.\n");
    NAppConsoleDetail(ManagerApplicationFolder() + "_MIDletDB " + NAppMidletDbFailure() + ".");
    return -1;
  }
  if (!quor::PrecheckUtilSave(checkFile.data(), static_cast<std::int32_t>(checkFile.size()), verdict))
    TracePrintf("[OTA installer] %s could not be written\n", checkFile.c_str());
  return 0;
}

// Storing; a new application that could not be stored leaves no registration behind.
std::int32_t storeOrForget(Install& in, NAppMidletRecord* r, const std::string* descriptor, bool update) {
  // Push entries before the copies; a failed store puts the suite's earlier registrations back.
  PushSnapshot earlier = PushRegistrySnapshot(NAppMidletRecordText(r->name, r->nameLength),
                                              NAppMidletRecordText(r->vendor, r->vendorLength));
  std::int32_t pushStatus = NAppInstallRegisterPush(in.context, in.merged ? in.merged : in.manifest, r);
  if (pushStatus != 0) in.status = pushStatus;
  std::int32_t stored = pushStatus != 0 ? -1 : store(in, r, descriptor, update);
  if (stored < 0 && pushStatus == 0) PushRegistryRestore(earlier);
  if (stored < 0 && !update)
    NxclUnregisterApplication(r->name, static_cast<std::int32_t>(r->nameLength), r->vendor,
                              static_cast<std::int32_t>(r->vendorLength));
  return stored;
}

// The permission states of a new application, or those of the installed version.
std::int32_t permissions(Install& in, quor::AttributeSet* set, NAppMidletRecord* r, const NAppMidletRecord* installed,
                         const char* noTables) {
  if (!NAppPermissionsPrepare(r->domain, r->name, r->nameLength, r->vendor, r->vendorLength)) {
    // A command-line run goes on without tables: the application then has no groups.
    if (!NAppAmsCommandLineInstall() || testKitMode()) {
      in.fail(910, noTables);
      NAppConsoleDetail("The permission tables of the " + domainName(r->domain) + " domain could not be read beside the program.");
      return -1;
    }
    TracePrintf("[OTA installer] no permission tables: installed without function groups\n");
    r->groupCount = 0;
    return 0;
  }
  if (r->domain != 0 && !NAppPermissionsDeclaredOk(in.context, set)) {
    in.fail(910, "###[AMS Install Error](16): Permission is not declared correctly.\n");
    NAppConsoleDetail("MIDlet-Permissions names a permission that the " + domainName(r->domain) +
                      " domain does not allow: list only what the domain grants, or the rest in MIDlet-Permissions-Opt.");
    return -1;
  }
  if (installed) {
    if (installed->domain != r->domain) {
      in.fail(910, "###[AMS Install Error](17): Attempted to update MIDlet as other protection domain.\n");
      NAppConsoleDetail(otherDomainDetail(*installed, r->domain));
      lastRemedy = otherDomainRemedy(*installed);
      return -1;
    }
    r->groupCount = installed->groupCount;
    std::memcpy(r->groupStates, installed->groupStates, sizeof r->groupStates);
  } else {
    NAppPermissionsDefaults(&r->groupCount, r->groupStates);
  }
  return 0;
}

// The end key ends a step that waits for a server; not the test kit's, which runs on the
// VM thread and shows nothing.
NAppOtaCancelCheck userCancel() { return testKitMode() ? nullptr : NAppOtaEndKeyPressed; }

// The archive of a descriptor that came over HTTP: its MIDlet-Jar-URL as it is when
// absolute, else beside the descriptor. Only the descriptor's own server is sent the
// userpass.txt credentials. The screen shows how much has come.
std::int32_t downloadArchive(Install& in, const std::string& location, const std::string& jarUrl, std::int32_t jarSize) {
  bool absolute = jarUrl.size() >= 7 && strncasecmp(jarUrl.c_str(), "http://", 7) == 0;
  std::string url = absolute ? jarUrl : location.substr(0, location.rfind('/') + 1) + jarUrl;
  NAppOtaCancelCheck cancel = userCancel();
  if (cancel) NAppOtaShowArchiveStart(url);
  return NAppOtaDownloadJar(url, jarSize, NAppOtaSameServer(location, url), &in.jar, &in.status, cancel,
                            cancel ? NAppOtaShowArchiveProgress : nullptr);
}

// The largest record-store use a descriptor may declare: MIDlet-Data-Size against the settings.
std::int32_t checkDataSize(Install& in) {
  std::string text = in.attribute(in.descriptor, "MIDlet-Data-Size");
  std::int32_t s = 0;
  std::int32_t dataSize = quor::NAppJadParseInt(text.data(), static_cast<std::int32_t>(text.size()), &s);
  std::int64_t limit = static_cast<std::int64_t>(NAppAmsHost().maxRecordStoreKb()) * 1024;
  if (text.empty() || s < 0 || limit <= 0 || dataSize <= limit) return 0;
  TracePrintf("[OTA installer] MIDlet-Data-Size is over limit size [ > %lld]\n", static_cast<long long>(limit));
  in.fail(901, "###[AMS Install Error](71): MIDlet-Data-Size exceeded the RMS size which was limited by device.\n");
  NAppConsoleDetail("MIDlet-Data-Size is " + std::to_string(dataSize) + " bytes; the project's handset keeps record stores of at most " +
                    std::to_string(limit / 1024) + " KB (its handset settings).");
  return -7;
}

// The archive of a descriptor whose location is a file: its size must be the one declared.
std::int32_t readLocalArchive(Install& in, const std::string& location, const std::string& jarUrl, bool commandLine,
                              std::int32_t jarSize) {
  std::vector<ArchiveLook> looked;
  bool found = readArchiveFor(location, jarUrl, commandLine, &in.jar, &looked);
  if (!found) in.jar.clear();
  if (static_cast<std::int32_t>(in.jar.size()) == jarSize) return 0;
  in.fail(904, "###[AMS Install Error](64): 904 Jar size mismatch.\n");
  NAppConsoleDetail(archiveSizeDetail(looked, found, in.jar.size(), jarUrl, commandLine, jarSize));
  return -1;
}

// The VM sizes its directory cache from the end record's entry count and refuses an
// archive whose central directory cannot hold that many headers: such an archive would
// install and then never start.
bool entryCountFits(const quor::ArchiveHandle& archive) {
  if (archive.mode != quor::kArchiveModeMemory || !archive.memory || archive.directoryEnd < archive.directoryStart ||
      archive.directoryEnd + 12 > archive.archiveLength)
    return true;
  const std::uint8_t* end = archive.memory + archive.directoryEnd;
  std::uint32_t count = end[10] | static_cast<std::uint32_t>(end[11]) << 8;
  return std::uint64_t{count} * quor::kCentralHeaderSize <= archive.directoryEnd - archive.directoryStart;
}

// The numbered lines of opening an archive and its manifest, for a descriptor's archive
// and for an archive alone.
struct ArchiveLines {
  const char* open;
  const char* manifest;
  const char* illegal;  // with the check's code
};
constexpr ArchiveLines kDescriptorArchiveLines = {"###[AMS Install Error](13): Failed to open JAR file.\n",
                                                  "###[AMS Install Error](14): Failed to open manifest file.\n",
                                                  "###[AMS Install Error](68): Manifest file is illegal(%d).\n"};
constexpr ArchiveLines kArchiveAloneLines = {"###[AMS Install Error](24): Failed to open JAR file.\n",
                                             "###[AMS Install Error](25): Failed to open manifest file.\n",
                                             "###[AMS Install Error](69): Manifest file is illegal(%d).\n"};

// The archive of in.jar (length bytes of it) and its manifest, checked by itself.
std::int32_t openManifest(Install& in, std::int32_t length, const ArchiveLines& lines) {
  std::int32_t s = 0;
  in.archive = quor::NAppJadOpenArchive(in.context, length, in.jar.data(), nullptr, &s);
  if (!in.archive || !entryCountFits(*in.archive)) {
    in.fail(907, lines.open);
    NAppConsoleDetail(in.archive ? "The JAR's end record counts more entries than its central directory holds."
                                 : "The JAR (" + std::to_string(in.jar.size()) + " bytes) is no ZIP archive the handset can read.");
    return -1;
  }
  in.manifest = quor::NAppJadOpenManifest(in.context, in.archive, &s);
  if (!in.manifest) {
    in.fail(907, lines.manifest);
    NAppConsoleDetail(s == quor::kJadReadFailure ? "The JAR has no META-INF/MANIFEST.MF that can be read."
                      : s == quor::kJadNoMemory  ? "META-INF/MANIFEST.MF is larger than the installer's work area holds."
                                                 : "META-INF/MANIFEST.MF is no \"Name: value\" text in UTF-8.");
    return -1;
  }
  std::int32_t check = quor::NAppJadCheckManifest(in.context, in.manifest);
  if (check < 0) {
    TracePrintf("[OTA installer] Manifest file is illegal(%d)\n", check);
    in.status = 907;
    NAppConsoleLine(lines.illegal, check);
    NAppConsoleDetail(quor::omJad_describeCheckFailure(in.manifest, false, check));
    return -1;
  }
  return 0;
}

// The archive's manifest, by itself and against the descriptor, and the merged set.
std::int32_t checkManifest(Install& in, std::int32_t jarSize, bool trusted) {
  std::int32_t s = 0;
  if (openManifest(in, jarSize, kDescriptorArchiveLines) < 0) return -1;
  std::int32_t check = 0;
  if ((check = quor::NAppJadVerifyAgainstManifest(in.context, in.descriptor, in.manifest, trusted)) < 0) {
    TracePrintf("[OTA installer] Manifest file is illegal(%d)\n", check);
    in.status = verificationStatus(check);
    NAppConsoleLine("###[AMS Install Error](65): MIDlet verification error(%d).\n", check);
    NAppConsoleDetail(quor::omJad_describeVerifyFailure(in.descriptor, in.manifest, check));
    return -1;
  }
  in.merged = quor::NAppJadMergeAttributes(in.context, in.descriptor, in.manifest, &s);
  if (!in.merged) {
    TracePrintf("[OTA installer] JAD and Manifest is mismatch(%d)\n", s);
    in.status = 906;
    NAppConsoleLine("###[AMS Install Error](67): JAD and Manifest is mismatch(%d).\n", s);
    NAppConsoleDetail("The descriptor and the manifest together hold more attributes than the installer's work area takes.");
    return -1;
  }
  return 0;
}

// Why the handset library's attribute check refused a set.
std::string extensionCheckDetail(const Install& in, quor::AttributeSet* set, std::int32_t flags, const char* where) {
  if (const char* missing = NxclMissingApplicationAttribute(in.context, set, flags))
    return std::string(missing) + " is missing from " + where + ".";
  return "MIDlet-Name or MIDlet-Vendor in " + std::string(where) + " is longer than 255 characters or no UTF-8 text.";
}

// The extension-platform registration; a full table is said as such, not as no memory.
std::int32_t registerExtensionInfo(Install& in, quor::AttributeSet* set, std::int32_t flags, const char* fullLine,
                                   const char* invalidLine) {
  std::int32_t nxcl = NxclRegisterApplication(in.context, set, flags, NAppAmsTckLoop());
  if (nxcl == -3) {
    in.fail(901, fullLine);
    NAppConsoleDetail("The handset holds at most " + std::to_string(kNxclAppSlots) +
                      " applications and all are installed: uninstall one first.");
    return -1;
  }
  if (nxcl < 0) {
    in.fail(907, invalidLine);
    NAppConsoleDetail(nxcl == -2 ? ManagerApplicationFolder() + "_NxclAppDB could not be written."
                                 : extensionCheckDetail(in, set, flags, "the application's attributes"));
    return -1;
  }
  in.registered = true;
  return 0;
}

// A descriptor given on the command line is checked as any other: only the confirmation
// and the result screens are left out.
std::int32_t installDescriptor(Install& in, const std::string& text, const std::string& location) {
  bool testKit = testKitMode();
  bool commandLine = !testKit && NAppAmsCommandLineInstall();
  NAppMidletRecord r{};
  if (location.size() > 255) {
    in.fail(901, "###[AMS Install Error](02): URL is too long.(exceeded 255 bytes)\n");
    NAppConsoleDetail(locationDetail(location));
    return -1;
  }
  NAppMidletRecordSetText(r.url, &r.urlLength, kMidletTextSize, location.data(), location.size());
  std::int32_t s = 0;
  in.descriptor = quor::NAppJadOpenDescriptor(in.context, static_cast<std::int32_t>(text.size()), text.data(), nullptr, &s);
  if (!in.descriptor) {
    in.fail(906, "###[AMS Install Error](03): Failed to open JAD file.\n");
    NAppConsoleDetail(quor::omJad_describeUnreadableDescriptor(in.context, text.data(), static_cast<std::int32_t>(text.size())));
    return -1;
  }
  std::int32_t check = quor::NAppJadCheckDescriptor(in.context, in.descriptor);
  if (check < 0) {
    TracePrintf("[OTA installer] JAD file is illegal(%d)\n", check);
    in.status = check == -23 || check == -24 ? 908 : 906;
    NAppConsoleLine("###[AMS Install Error](61): JAD file is illegal(%d).\n", check);
    NAppConsoleDetail(quor::omJad_describeCheckFailure(in.descriptor, true, check));
    return -1;
  }
  // The handset library's attribute check comes before anything is fetched.
  if (!testKit && NxclCheckApplicationAttributes(in.context, in.descriptor, kNxclDescriptorMode) < 0) {
    in.fail(906, "###[AMS Install Error](04): JAD file is illegal.\n");
    NAppConsoleDetail(extensionCheckDetail(in, in.descriptor, kNxclDescriptorMode, "the descriptor"));
    return -1;
  }
  std::string sizeText = in.attribute(in.descriptor, "MIDlet-Jar-Size");
  std::int32_t jarSize = quor::NAppJadParseInt(sizeText.data(), static_cast<std::int32_t>(sizeText.size()), &s);
  if (s < 0 || jarSize <= 0) {
    in.fail(906, "###[AMS Install Error](05): MIDlet-Jar-Size is illegal.\n");
    NAppConsoleDetail("MIDlet-Jar-Size " + quor::omJad_quoted(sizeText.data(), static_cast<std::int32_t>(sizeText.size())) +
                      " is no number of bytes above 0.");
    return -1;
  }
  std::int32_t limitKb = NAppAmsHost().maxJarKb();
  if (limitKb > 0 && jarSize > limitKb * 1024) {
    TracePrintf("[OTA installer] MIDlet-Jar-Size is over limit size [ > %d]\n", limitKb * 1024);
    in.fail(901, "###[AMS Install Error](70): MIDlet-Jar-Size exceeded the Jar file size which was limited by device.\n");
    NAppConsoleDetail("MIDlet-Jar-Size is " + std::to_string(jarSize) + " bytes; the project's handset takes archives of at most " +
                      std::to_string(limitKb) + " KB (its handset settings).");
    return -7;
  }
  if (checkDataSize(in) < 0) return -7;
  std::int32_t domain = NAppChooseProtectionDomain(in.context, in.descriptor);
  if (domain < 0) {
    in.fail(909, "###[AMS Install Error](06): Failed to authenticate MIDlet.\n");
    NAppConsoleDetail("No protection domain was chosen: the install's domain question got no answer.");
    return -1;
  }
  r.domain = in.domain = static_cast<std::uint32_t>(domain);
  NAppMidletRecord installed{};
  bool update = false;
  if (identify(in, in.descriptor, &r, "###[AMS Install Error](07): Failed to set basic MIDlet information.\n", &installed, &update) < 0) return -1;
  if (!commandLine && !testKit &&
      NAppDialogShowLines(update ? "Update ?" : "Install ?", questionLines(r, update ? &installed : nullptr),
                          kDialogYesNo) != kDialogYes)
    return in.fail(902, "###[AMS Install Error](09): Installation is cancelled by user.\n", -6);
  std::string jarUrl = in.attribute(in.descriptor, "MIDlet-Jar-URL");
  if (jarUrl.empty()) {
    in.fail(906, "###[AMS Install Error](10): MIDlet-Jar-URL is illegal.\n");
    NAppConsoleDetail("MIDlet-Jar-URL has no value.");
    return -1;
  }
  std::int32_t fetched = location.size() <= kFileSchemeLength || location.compare(0, kFileSchemeLength, kFileScheme) != 0
                             ? downloadArchive(in, location, jarUrl, jarSize)
                             : readLocalArchive(in, location, jarUrl, commandLine, jarSize);
  if (fetched < 0) return fetched;
  if (checkManifest(in, jarSize, domain != 0) < 0) return -1;
  if (permissions(in, in.merged, &r, update ? &installed : nullptr,
                  "###[AMS Install Error](15): Failed to initialize permission.\n") < 0)
    return -1;
  if (registerExtensionInfo(in, in.merged, kNxclDescriptorMode,
                            "###[AMS Install Error](20): Failed to allocate QUOR(or NXCL) information.\n",
                            "###[AMS Install Error](21): Invalid MIDqlet attribute.\n") < 0)
    return -1;
  return storeOrForget(in, &r, &text, update);
}

// An archive alone (from the OTA folder or a web page): untrusted, its manifest the only
// attributes, and the question always asked.
std::int32_t installArchive(Install& in, const std::string& data, const std::string& location) {
  NAppMidletRecord r{};
  if (location.size() > 255) {
    in.fail(901, "###[AMS Install Error](23): Value of URL is too long.(exceeded 255 bytes)\n");
    NAppConsoleDetail(locationDetail(location));
    return -1;
  }
  NAppMidletRecordSetText(r.url, &r.urlLength, kMidletTextSize, location.data(), location.size());
  in.jar = data;
  if (openManifest(in, static_cast<std::int32_t>(in.jar.size()), kArchiveAloneLines) < 0) return -1;
  std::int32_t check = 0;
  if (!testKitMode() && NxclCheckApplicationAttributes(in.context, in.manifest, kNxclManifestMode) < 0) {
    in.fail(906, "###[AMS Install Error](26): Manifest file is illegal.\n");
    NAppConsoleDetail(extensionCheckDetail(in, in.manifest, kNxclManifestMode, "the manifest"));
    return -1;
  }
  if ((check = quor::NAppJadVerifyAgainstManifest(in.context, nullptr, in.manifest, 0)) < 0) {
    in.status = verificationStatus(check);
    NAppConsoleLine("###[AMS Install Error](66): MIDlet verification error(%d).\n", check);
    NAppConsoleDetail(quor::omJad_describeVerifyFailure(nullptr, in.manifest, check));
    return -1;
  }
  r.domain = 0;
  NAppMidletRecord installed{};
  bool update = false;
  if (identify(in, in.manifest, &r, "###[AMS Install Error](31): Failed to set basic MIDlet information.\n", &installed, &update) < 0) return -1;
  if (permissions(in, in.manifest, &r, update ? &installed : nullptr,
                  "###[AMS Install Error](27): Failed to initialize permission.\n") < 0)
    return -1;
  if (NAppDialogShowLines(update ? "Update ?" : "Install ?", questionLines(r, update ? &installed : nullptr),
                          kDialogYesNo) != kDialogYes)
    return in.fail(902, "###[AMS Install Error](33): Installation is cancelled.\n", -6);
  // A manifest has no MIDlet-Jar-URL or -Size: the descriptor's required-attribute check
  // would refuse every archive; the manifest checks above have required the rest.
  if (registerExtensionInfo(in, in.manifest, 0,
                            "###[AMS Install Error](34): Failed to allocate QUOR(or NXCL) information.\n",
                            "###[AMS Install Error](35): Invalid MIDqlet attribute.\n") < 0)
    return -1;
  return storeOrForget(in, &r, nullptr, update);
}

// The status goes to the application's MIDlet-Install-Notify URL, after the queued
// deletion notices; without that attribute nothing is sent and the queue stays.
void notifyInstall(Install& in) {
  quor::AttributeSet* set = in.registered && in.merged ? in.merged : in.descriptor ? in.descriptor : in.manifest;
  if (!set) return;
  bool found = false;
  std::string url = in.attribute(set, "MIDlet-Install-Notify", &found);
  if (!found || url.empty()) return;
  NAppOtaSetPendingNotification(url, in.status);
  NAppOtaSendNotifications(userCancel());
}

void showResult(std::int32_t status, const std::vector<std::string>& lines, const std::string& name) {
  if (status == 900) NAppDialogShowLines(NAppInstallStatusText(900), lines, kDialogOk);
  else NAppDialogShowLines(NAppInstallStatusText(status), {name}, kDialogOk);
}

// An attribute of an installed application: its stored descriptor over its manifest;
// empty when the copies cannot be read or parsed.
std::string storedAttribute(const NAppMidletRecord& r, const char* name) {
  Install in;
  std::string jad;
  std::int32_t s = 0;
  if (!in.context || !NAppReadApplicationFile(NAppMidletRecordText(r.jarName, r.jarNameLength), &in.jar))
    return std::string();
  if (r.jadNameLength && NAppReadApplicationFile(NAppMidletRecordText(r.jadName, r.jadNameLength), &jad))
    in.descriptor = quor::NAppJadOpenDescriptor(in.context, static_cast<std::int32_t>(jad.size()), jad.data(), nullptr, &s);
  in.archive = quor::NAppJadOpenArchive(in.context, static_cast<std::int32_t>(in.jar.size()), in.jar.data(), nullptr, &s);
  in.manifest = in.archive ? quor::NAppJadOpenManifest(in.context, in.archive, &s) : nullptr;
  if (in.descriptor) {
    std::string value = in.attribute(in.descriptor, name);
    if (!value.empty()) return value;
  }
  return in.manifest ? in.attribute(in.manifest, name) : std::string();
}

}  // namespace

std::int32_t NAppLastInstallStatus() { return lastStatus; }

std::string NAppLastInstallRemedy() { return lastRemedy; }

bool NAppReadApplicationFile(const std::string& name, std::string* bytes) {
  return PsaiWholeFileRead(name, PsaiFileKind::kApplicationFile, bytes);
}

bool NAppReadProgramFile(const std::string& path, std::string* bytes) {
  return PsaiWholeProgramFileRead(path, PsaiFileKind::kApplicationFile, bytes);
}

std::int32_t NAppChooseProtectionDomain(quor::ArchiveContext* parser, quor::AttributeSet* descriptor) {
  if (NAppAmsTckOtaMode()) {
    std::int32_t length = 0, status = 0;
    const char* value = quor::NAppJadGetAttribute(parser, descriptor, "MIDlet-Jar-RSA-SHA1", 19, &length, &status);
    // Absent is an unsigned application; any other failure is no answer at all.
    if (!value) return status == quor::kJadAttributeAbsent ? 0 : -1;
    return 1;
  }
  std::int32_t answer = NAppAmsHost().askSecurityDomain();
  // No window (or any other answer) gives no domain: the installation is refused.
  return answer >= 1 && answer <= 3 ? answer - 1 : -1;
}

std::int32_t NAppOtaInstall(const char* data, std::int32_t length, const char* location, std::int32_t locationLength,
                            bool descriptor) {
  lastStatus = 900;
  lastRemedy.clear();
  if (!data || length < 0 || !location || locationLength < 0) return -1;
  Install in;
  if (!in.context) return -1;
  std::string text(data, static_cast<std::size_t>(length));
  std::string url(location, static_cast<std::size_t>(locationLength));
  std::int32_t result = -1;
  result = descriptor ? installDescriptor(in, text, url) : installArchive(in, text, url);
  notifyInstall(in);
  NAppPermissionsRelease();
  lastStatus = in.status;
  if (!testKitMode() && (!descriptor || !NAppAmsCommandLineInstall())) {
    quor::AttributeSet* named = in.descriptor ? in.descriptor : in.manifest;
    quor::AttributeSet* whole = in.merged ? in.merged : in.manifest;
    std::string name = named ? in.attribute(named, "MIDlet-Name") : std::string();
    NAppMidletRecord shown{};
    shown.domain = in.domain;
    if (result == 0 && whole) {
      NAppMidletRecordSetText(shown.name, &shown.nameLength, 256, name.data(), name.size());
      std::string version = in.attribute(whole, "MIDlet-Version"), vendor = in.attribute(whole, "MIDlet-Vendor");
      NAppMidletRecordSetText(shown.version, &shown.versionLength, 8, version.data(), std::min<std::size_t>(version.size(), 8));
      NAppMidletRecordSetText(shown.vendor, &shown.vendorLength, 256, vendor.data(), std::min<std::size_t>(vendor.size(), 256));
      NAppMidletRecordSetText(shown.url, &shown.urlLength, 256, url.data(), std::min<std::size_t>(url.size(), 256));
    }
    showResult(in.status, fiveLines(shown), name);
  }
  return result == 0 ? 0 : -1;
}

std::int32_t NAppUninstallApplication() {
  NAppMidletRecord r{};
  if (testKitMode() ? !NAppAmsTckCurrentRecord(&r) : !NAppAmsSelectInstalled(&r)) return -1;
  std::string deleteNotify = storedAttribute(r, "MIDlet-Delete-Notify");
  if (!deleteNotify.empty() && !NAppOtaQueueDeleteNotification(deleteNotify))
    TracePrintf("[OTA installer] delete_notify.dat could not be written\n");
  std::string name = NAppMidletRecordText(r.name, r.nameLength), vendor = NAppMidletRecordText(r.vendor, r.vendorLength);
  // Cleanup uses the record's own name and vendor, so unreadable copies leave nothing behind.
  NxclUnregisterApplication(name.data(), static_cast<std::int32_t>(name.size()), vendor.data(),
                            static_cast<std::int32_t>(vendor.size()));
  PushUnregisterSuite(vendor, name);
  SipLatestRequestRemove(name.data(), static_cast<std::int32_t>(name.size()), vendor.data(),
                         static_cast<std::int32_t>(vendor.size()));
  std::vector<std::uint16_t> wideName(name.size() + 1), wideVendor(vendor.size() + 1);
  int nameUnits = 0, vendorUnits = 0, bad = 0;
  quor::utf8ToUtf16(reinterpret_cast<const std::uint8_t*>(name.data()), static_cast<int>(name.size()), wideName.data(),
                    static_cast<int>(wideName.size()), &nameUnits, &bad, 0);
  quor::utf8ToUtf16(reinterpret_cast<const std::uint8_t*>(vendor.data()), static_cast<int>(vendor.size()),
                    wideVendor.data(), static_cast<int>(wideVendor.size()), &vendorUnits, &bad, 0);
  for (std::uint8_t type = 0; type < 3; ++type) {
    const auto* v = reinterpret_cast<const char16_t*>(wideVendor.data());
    const auto* n = reinterpret_cast<const char16_t*>(wideName.data());
    std::int32_t length = RkFileGetFileNameBySuite(v, static_cast<std::int16_t>(vendorUnits), n,
                                                   static_cast<std::int16_t>(nameUnits), type, nullptr);
    if (length <= 0) continue;
    std::u16string file(static_cast<std::size_t>(length), u'\0');
    RkFileGetFileNameBySuite(v, static_cast<std::int16_t>(vendorUnits), n, static_cast<std::int16_t>(nameUnits), type,
                             file.data());
    std::string narrow(file.begin(), file.end());
    removeApplicationFile(narrow);
  }
  RkFileForgetSuite(reinterpret_cast<const char16_t*>(wideVendor.data()), static_cast<std::int16_t>(vendorUnits),
                    reinterpret_cast<const char16_t*>(wideName.data()), static_cast<std::int16_t>(nameUnits));
  std::int32_t length = 0;
  if (char* check = NAppMakeCheckFileName(r.name, static_cast<std::int32_t>(r.nameLength), r.vendor,
                                          static_cast<std::int32_t>(r.vendorLength), &length)) {
    removeApplicationFile(check);
    std::free(check);
  }
  removeApplicationFile(NAppMidletRecordText(r.jadName, r.jadNameLength));
  removeApplicationFile(NAppMidletRecordText(r.jarName, r.jarNameLength));
  NAppMidletDbDelete(&r);
  return 0;
}
