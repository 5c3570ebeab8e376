// One project in memory: window layout, the four settings records and the folders of its
// data files, stored as <projects folder>\<name>\<name>.cjp.
//
// Texts in the records are Shift_JIS, paths included; GetPath and ResolveProjectPath give
// host (UTF-8) paths.
#pragma once

#include <memory>
#include <string>

#include "child_window_def.h"
#include "handset_setting.h"
#include "java_setting.h"
#include "option_setting.h"
#include "status_setting.h"

// Path kinds of CProjectData::GetPath.
enum ProjectPathKind {
  kPathProjectFolder = 0,
  kPathReceivedMail = 1,
  kPathSentMail = 2,
  kPathAddressBook = 3,
  kPathHandsetStorage = 4,
  kPathMemoryCard = 5,
  kPathHandsetStorageIndex = 6,
  kPathMemoryCardIndex = 7,
  kPathInstalledApplications = 8,
  kPathKaraoke = 9,
  kPathLandmark = 10,
  kPathWakeUpParameters = 11,
  kPathMotionSensor = 12,
  kPathLocation = 13,
  kPathConsoleLog = 14,
};

class CProjectData : public CVersionData {
 public:
  static constexpr const char* kMagic = "QUOR SDK Project data.";

  explicit CProjectData(const std::string& name = std::string());
  CProjectData(const CProjectData&) = default;
  CProjectData& operator=(const CProjectData&) = default;

  void Serialize(CArchive& ar) override;
  virtual bool IsModified() const { return m_modified != 0; }
  virtual void SetModified(bool modified) { m_modified = modified ? 1 : 0; }

  void Assign(const CProjectData& other) { *this = other; }

  const std::string& GetProjectName() const { return m_projectName; }
  void SetProjectName(const std::string& name) { m_projectName = name; }
  std::string GetProjectsFolder() const;
  void SetProjectsFolder(const std::string& folder);
  std::string GetResourceFolder() const;
  void SetResourceFolder(const std::string& folder);
  // The stored texts, unresolved.
  const std::string& GetStoredProjectsFolder() const { return m_projectsFolder; }
  const std::string& GetStoredResourceFolder() const { return m_resourceFolder; }

  // Stored projects folder + "\" + name, unresolved.
  std::string GetProjectDir() const;
  // GetProjectDir + "\" + name + ".cjp", unresolved.
  std::string GetProjectFilePath() const;

  // The host path of a path kind.
  std::string GetPath(int kind) const;
  // Stores a host path for a kind, in the relative form when it lies in the kind's base
  // folder; returns the stored (Shift_JIS) form, or the path unchanged when refused.
  std::string SetPath(int kind, const std::string& path);
  // Creates the projects folder and the project folder (with "sapp" when the project
  // folder is new), then any missing folder the project's paths name or hold their files
  // in (mail, storage, memory card, the resource folder); nonzero on success.
  int EnsureFolders() const;
  void EnsureNamedFolders() const;

  // Keeps the TV status on a supported broadcast kind when the kinds change.
  void OnTvKindsChanged(int32_t kinds);

  CChildWindowDef& GetWindowDef(int index) { return m_windows[index]; }
  const CChildWindowDef& GetWindowDef(int index) const { return m_windows[index]; }

  CHandsetSetting m_handset;
  CJavaSetting m_java;
  CStatusSetting m_status;
  COptionSetting m_option;

 private:
  std::string StoredPathText(int kind) const;
  std::string BaseFolder(int kind) const;
  std::string* StoredPathSlot(int kind);

  std::string m_magic = kMagic;
  std::string m_projectName;
  std::string m_projectsFolder = ".\\projects";
  CChildWindowDef m_windows[kChildWindowCount];
  std::string m_resourceFolder = ".\\resource";
  uint8_t m_modified = 0;
};

// The application's open project, or null. Readers must not keep the pointer across a
// project change.
CProjectData* GetCurrentProject();
// Set by the application object when it opens or closes a project.
void SetCurrentProject(CProjectData* project);

// Reads a project file into a new record; null after a failure (which has been shown).
// The path is a host path, or a stored form beginning ".\".
std::unique_ptr<CProjectData> LoadProjectFile(const std::string& path);
// Reads the file at the path (or, with none, the record's own project file) into the
// record; the record is changed only when the whole file is valid. Returns the record or
// null.
CProjectData* LoadProjectFile(const std::string* path, CProjectData& record);
// Writes the project; the previous file stays intact when anything fails. The modified
// flag is cleared only after a successful write.
bool SaveProjectFile(CProjectData& project);
// Rewrites only the seven window placements of the stored file (run at exit).
bool SaveWindowLayoutToProjectFile(const CProjectData& project);
