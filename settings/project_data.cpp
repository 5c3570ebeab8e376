/*
 * Holds one project's settings, turns its stored paths into host paths and back, and reads and
 * writes the record as a project file. Relative paths are texts beginning ".\", joined to the
 * project folder or the resource folder depending on the kind. Loading goes through
 * ReadProjectFile, which parses the bytes and then checks the stored name against the file's place
 * on disk. Saving makes the folders first, serializes into memory and then replaces the file.
 */
#include "project_data.h"

#include "file_functions.h"
#include "project_paths.h"
#include "settings_messages.h"

namespace {

CProjectData* g_currentProject = nullptr;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Kinds whose relative texts start at the project's own folder; other kinds start at the resource
// folder. GetPath and SetPath both choose through this test and must go on agreeing.
bool UsesProjectFolderBase(int kind) {
  return kind == kPathProjectFolder || kind == kPathInstalledApplications || kind == kPathConsoleLog;
}

// The stored form of a relative remainder uses backslashes like every stored path.
std::string ToStoredSeparators(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

CProjectData::CProjectData(const std::string& name) : m_projectName(name) {
  for (int i = 0; i < kChildWindowCount; ++i) {
    m_windows[i].SetPlacementFromRect(GetDefaultWindowRect(i), IsWindowShownByDefault(i));
  }
  MainDisplay& landscape = m_handset.m_landscapeDisplay;
  landscape.m_width = 320;
  landscape.m_height = 180;
  landscape.m_fullScreenHeight = 210;
  landscape.m_extraHeight = 30;
  m_handset.m_displayStatus.m_rotation = 0;
}

// The same calls serve reading and writing, so their order is the file format: moving or dropping
// one makes existing files unreadable. A load that throws after the magic check can leave the
// record partly filled. The modified flag is not stored.
void CProjectData::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    if (ar.ReadText() != kMagic) throw CArchiveException(CArchiveException::genericException);
  } else {
    ar.WriteText(m_magic);
  }
  CVersionData::Serialize(ar);
  ar.Text(m_projectName);
  ar.Text(m_projectsFolder);
  for (CChildWindowDef& window : m_windows) window.Serialize(ar);
  m_handset.Serialize(ar);
  m_java.Serialize(ar);
  m_status.Serialize(ar);
  ar.Text(m_resourceFolder);
  m_option.Serialize(ar);
}

// With a project root set, the stored ".\projects" is shown as that root, and SetProjectsFolder
// turns it back: with the root /work, the folder "/work" is kept as ".\projects" and so follows a
// later change of the root. The root is UTF-8, hence the conversion.
std::string CProjectData::GetProjectsFolder() const {
  if (!GetProjectRoot().empty() && m_projectsFolder == ".\\projects") return HostTextToStored(GetProjectRoot());
  return m_projectsFolder;
}

void CProjectData::SetProjectsFolder(const std::string& folder) {
  const bool isRoot = !GetProjectRoot().empty() && folder == HostTextToStored(GetProjectRoot());
  m_projectsFolder = isRoot ? ".\\projects" : folder;
}

std::string CProjectData::GetResourceFolder() const {
  if (!GetResourceRoot().empty() && m_resourceFolder == ".\\resource") return HostTextToStored(GetResourceRoot());
  return m_resourceFolder;
}

void CProjectData::SetResourceFolder(const std::string& folder) {
  const bool isRoot = !GetResourceRoot().empty() && folder == HostTextToStored(GetResourceRoot());
  m_resourceFolder = isRoot ? ".\\resource" : folder;
}

// Built from the stored folder, not from GetProjectsFolder, so that a leading ".\projects" is
// still there for ResolveProjectPath to replace.
std::string CProjectData::GetProjectDir() const { return m_projectsFolder + "\\" + m_projectName; }

std::string CProjectData::GetProjectFilePath() const { return GetProjectDir() + "\\" + m_projectName + ".cjp"; }

// Kinds with a fixed text here have no field, and StoredPathSlot gives null for them; for the
// others both switches must name the same field.
std::string CProjectData::StoredPathText(int kind) const {
  switch (kind) {
    case kPathReceivedMail: return m_status.m_mailBox.m_receivedFolder;
    case kPathSentMail: return m_status.m_mailBox.m_sentFolder;
    case kPathAddressBook: return m_status.m_mailBox.m_addressBook;
    case kPathHandsetStorage: return m_handset.m_storage.m_handsetFolder;
    case kPathMemoryCard: return m_handset.m_storage.m_cardFolder;
    case kPathHandsetStorageIndex: return m_handset.m_storage.m_handsetIndexFile;
    case kPathMemoryCardIndex: return m_handset.m_storage.m_cardIndexFile;
    case kPathInstalledApplications: return ".\\sapp";
    case kPathKaraoke: return m_status.m_device.m_karaokeFile;
    case kPathLandmark: return ".\\landmark.csv";
    case kPathWakeUpParameters: return m_java.m_device.m_wakeUpParameterFile;
    case kPathMotionSensor: return ".\\motionsensor.csv";
    case kPathLocation: return ".\\location.csv";
    case kPathConsoleLog: return m_option.m_logFile;
    default: return {};
  }
}

std::string* CProjectData::StoredPathSlot(int kind) {
  switch (kind) {
    case kPathReceivedMail: return &m_status.m_mailBox.m_receivedFolder;
    case kPathSentMail: return &m_status.m_mailBox.m_sentFolder;
    case kPathAddressBook: return &m_status.m_mailBox.m_addressBook;
    case kPathHandsetStorage: return &m_handset.m_storage.m_handsetFolder;
    case kPathMemoryCard: return &m_handset.m_storage.m_cardFolder;
    case kPathHandsetStorageIndex: return &m_handset.m_storage.m_handsetIndexFile;
    case kPathMemoryCardIndex: return &m_handset.m_storage.m_cardIndexFile;
    case kPathKaraoke: return &m_status.m_device.m_karaokeFile;
    case kPathWakeUpParameters: return &m_java.m_device.m_wakeUpParameterFile;
    case kPathConsoleLog: return &m_option.m_logFile;
    default: return nullptr;
  }
}

std::string CProjectData::BaseFolder(int kind) const {
  return UsesProjectFolderBase(kind) ? GetProjectDir() : m_resourceFolder;
}

// Joins in the stored encoding and converts once at the end. In project demo under ".\projects", a
// console log of ".\log.txt" becomes ".\projects\demo\log.txt" before it is resolved. A text
// without the leading ".\" is taken whole and the base is ignored.
std::string CProjectData::GetPath(int kind) const {
  const std::string base = BaseFolder(kind);
  if (kind == kPathProjectFolder) return ResolveProjectPath(base);
  const std::string text = StoredPathText(kind);
  const std::string full = StartsWith(text, ".\\") ? base + "\\" + text.substr(2) : text;
  return ResolveProjectPath(full);
}

// Compares host forms, because the path arrives as one. With the base /work/demo, the console log
// /work/demo/log/out.txt leaves "/log/out.txt" and is stored as ".\log\out.txt". A path already
// beginning ".\" skips the comparison. Kinds without a slot store nothing but still return the
// converted text.
std::string CProjectData::SetPath(int kind, const std::string& path) {
  std::string result = HostTextToStored(path);
  if (!StartsWith(path, ".\\")) {
    const std::string base = ResolveProjectPath(BaseFolder(kind));
    // Only a path inside the base folder becomes relative: a sibling folder whose name
    // merely begins with the base's name stays absolute.
    if (StartsWith(path, base) && (path.size() == base.size() || IsSeparator(path[base.size()]))) {
      const std::string rest = path.substr(base.size());
      // The base folder itself leaves no remainder to store, so it is refused before the slot is
      // written and the old value stays.
      if (rest.empty()) {
        ShowSettingsMessage(kMsgIllegalPathLength, "illegal Path length!!");
        return path;
      }
      result = HostTextToStored("." + ToStoredSeparators(rest));
    }
  }
  if (std::string* slot = StoredPathSlot(kind)) *slot = result;
  return result;
}

// Parents are made before children. A result of 2 means the project folder is new, and in that
// case alone its sapp folder must be made too. Trouble in EnsureNamedFolders does not change the
// result.
int CProjectData::EnsureFolders() const {
  if (EnsureDirectory(ResolveProjectPath(m_projectsFolder), true) == 0) return 0;
  const int project = EnsureDirectory(GetPath(kPathProjectFolder), true);
  if (project == 2 && EnsureDirectory(GetPath(kPathInstalledApplications), true) == 0) return 0;
  if (project != 0) EnsureNamedFolders();
  return project;
}

void CProjectData::EnsureNamedFolders() const {
  // The folders the project's paths name, and the folders that hold the files they name,
  // so that the handset finds its storage and card and has a place for the files the
  // developer puts in. A folder that cannot be made is not the project's failure: the
  // device that uses it reports it.
  for (int kind : {kPathReceivedMail, kPathSentMail, kPathHandsetStorage, kPathMemoryCard})
    EnsureDirectory(GetPath(kind), true);
  for (int kind : {kPathAddressBook, kPathHandsetStorageIndex, kPathMemoryCardIndex, kPathKaraoke, kPathLandmark,
                   kPathWakeUpParameters, kPathMotionSensor, kPathLocation, kPathConsoleLog}) {
    const std::string file = GetPath(kind);
    // Host paths use '/', so one search finds the folder: /res/landmark.csv gives /res. A file
    // directly under / has its slash at 0 and needs none.
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0) EnsureDirectory(file.substr(0, slash), true);
  }
}

// Call this before the new mask is put into the handset settings: it compares with the mask held
// there, returns when they are equal, and does not store the new one.
void CProjectData::OnTvKindsChanged(int32_t kinds) {
  if (kinds == m_handset.m_ext.m_tvKinds) return;
  TVInfo& tv = m_status.m_tv;
  int32_t kind = tv.m_channelKind;
  // Bit k-1 stands for kind k, so a mask of 5 supports kinds 1 and 3. The range test first keeps
  // the shift count valid.
  auto supported = [kinds](int32_t k) { return k >= 1 && k <= 3 && (kinds & (1 << (k - 1))) != 0; };
  if (!supported(kind)) {
    if (kinds & 1) kind = 1;
    else if (kinds & 2) kind = 2;
    else if (kinds & 4) kind = 3;
  }
  // The channel is left alone when the kind stays, which includes a mask with none of the three
  // bits set.
  if (kind == tv.m_channelKind) return;
  // Kind 1 has channels 1 to 62, kind 2 has 13 to 63 and kind 3 has 13 to 62. Going from kind 1,
  // channel 5, to kind 2 gives channel 13; going from kind 2, channel 63, to kind 1 gives 62.
  const int32_t low = kind == 1 ? 1 : 13;
  const int32_t high = kind == 2 ? 63 : 62;
  int32_t channel = tv.m_channel;
  if (channel < low) channel = low;
  if (channel > high) channel = high;
  tv.m_channelKind = kind;
  tv.m_channel = channel;
}

CProjectData* GetCurrentProject() { return g_currentProject; }

void SetCurrentProject(CProjectData* project) { g_currentProject = project; }

// ---- project file ----

namespace {

enum class ProjectRead { ok, cannotOpen, invalid };

// The last folder name and the file name of a path.
void SplitPlace(const std::string& path, std::string* folder, std::string* file) {
  const size_t fileStart = path.find_last_of("/\\");
  *file = fileStart == std::string::npos ? path : path.substr(fileStart + 1);
  const std::string dir = fileStart == std::string::npos ? std::string() : path.substr(0, fileStart);
  const size_t folderStart = dir.find_last_of("/\\");
  *folder = folderStart == std::string::npos ? dir : dir.substr(folderStart + 1);
}

// The file name without its extension. Cutting at the last dot (not the first) keeps a
// project whose name holds a dot loadable.
std::string BaseName(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// Reads and checks a project file into `out` (a fresh record); messages are the caller's.
ProjectRead ReadProjectFile(const std::string& hostPath, CProjectData& out, int* errorNumber) {
  std::string bytes;
  if (!ReadWholeFile(hostPath, &bytes, errorNumber)) return ProjectRead::cannotOpen;
  try {
    CArchive ar(bytes);
    out.Serialize(ar);
  } catch (const CArchiveException&) {
    return ProjectRead::invalid;
  }
  std::string folder, file;
  SplitPlace(hostPath, &folder, &file);
  // The stored name must match both the folder and the file name, so a copy of demo.cjp named
  // test.cjp is invalid. The path is UTF-8, so the name is converted before comparing.
  const std::string name = StoredTextToHost(out.GetProjectName());
  if (folder != name || BaseName(file) != name) return ProjectRead::invalid;
  // The projects folder is what lies above the project's own folder.
  const size_t cut = file.size() + 1 + folder.size() + 1;
  // For /work/demo/demo.cjp, cut is 8 + 1 + 4 + 1 = 14, and 19 - 14 leaves the 5 characters of
  // /work. This replaces the folder read from the file, so a project tree moved as a whole still
  // opens.
  const std::string projects = hostPath.size() >= cut ? hostPath.substr(0, hostPath.size() - cut) : std::string();
  out.SetProjectsFolder(HostTextToStored(projects));
  out.SetModified(false);
  return ProjectRead::ok;
}

bool ShowLoadFailure(ProjectRead result, int errorNumber) {
  if (result == ProjectRead::cannotOpen) ShowFileError(kMsgLoadFileOpenFailed, errorNumber);
  else ShowFileError(kMsgProjectContentInvalid, 0);
  return false;
}

// A path given by the user is a host path already; only a stored relative form is resolved.
std::string GivenPathToHost(const std::string& path) {
  return StartsWith(path, ".\\") ? ResolveProjectPath(path) : path;
}

}  // namespace

std::unique_ptr<CProjectData> LoadProjectFile(const std::string& path) {
  auto record = std::make_unique<CProjectData>(GetDefaultProjectName());
  int error = 0;
  const ProjectRead result = ReadProjectFile(GivenPathToHost(path), *record, &error);
  if (result != ProjectRead::ok) {
    ShowLoadFailure(result, error);
    return nullptr;
  }
  return record;
}

CProjectData* LoadProjectFile(const std::string* path, CProjectData& record) {
  // Without a path, the record's own folder and name locate the file, so this is worked out before
  // a read can change them.
  const std::string hostPath = path ? GivenPathToHost(*path) : ResolveProjectPath(record.GetProjectFilePath());
  // The file is checked on a scratch record first, so that a damaged file leaves the
  // caller's record as it was; only then is it read into the record itself, which thus
  // takes the versions stored in the file.
  CProjectData scratch(record);
  int error = 0;
  const ProjectRead result = ReadProjectFile(hostPath, scratch, &error);
  if (result != ProjectRead::ok) {
    ShowLoadFailure(result, error);
    return nullptr;
  }
  if (ReadProjectFile(hostPath, record, &error) != ProjectRead::ok) {
    ShowLoadFailure(ProjectRead::invalid, 0);  // the file changed between the two reads
    return nullptr;
  }
  return &record;
}

// The folders come first because the file goes inside the project folder. The opened flag
// separates a file that could not be opened, shown with its system error, from a write that failed
// later.
bool SaveProjectFile(CProjectData& project) {
  if (project.EnsureFolders() == 0) {
    ShowFileError(kMsgFolderCreateFailed, 0);
    return false;
  }
  CArchive ar;
  project.Serialize(ar);
  int error = 0;
  bool opened = false;
  if (!WriteFileReplacing(ResolveProjectPath(project.GetProjectFilePath()), ar.Bytes(), &error, &opened)) {
    if (!opened) ShowFileError(kMsgSaveFileOpenFailed, error);
    else ShowFileError(kMsgProjectSaveFailed, 0);
    return false;
  }
  project.SetModified(false);
  return true;
}

// Takes the windows from memory and the rest from disk, so other unsaved changes are not written
// and the caller's modified flag stays. The read sets the projects folder from the path, so the
// save goes back to the same file. Failures before the save show no message.
bool SaveWindowLayoutToProjectFile(const CProjectData& project) {
  if (project.EnsureFolders() == 0) return false;
  CProjectData stored(GetDefaultProjectName());
  int error = 0;
  if (ReadProjectFile(ResolveProjectPath(project.GetProjectFilePath()), stored, &error) != ProjectRead::ok) {
    return false;
  }
  for (int i = 0; i < kChildWindowCount; ++i) stored.GetWindowDef(i) = project.GetWindowDef(i);
  return SaveProjectFile(stored);
}
