// The start-up configuration quor_startup.conf in the program's folder.
#pragma once

#include <memory>
#include <string>

#include "version_data.h"

// What the command line asks the program to open at start.
struct CCommandLineInfo {
  enum ShellCommand { FileNew = 0, FileOpen = 1, FileNothing = 5 };
  ShellCommand m_nShellCommand = FileNew;
  std::string m_strFileName;
};

class CCJCLConfig : public CVersionData {
 public:
  static constexpr const char* kMagic = "QUOR SDK setup";
  static constexpr int32_t kCurrentVersion = 1001;

  CCJCLConfig();

  void Serialize(CArchive& ar) override;

  // Adjusts the parsed command line by the start mode before the program acts on it.
  void ApplyToCommandLine(CCommandLineInfo& commandLine) const;

  int32_t GetStartMode() const { return m_startMode; }
  void SetStartMode(int32_t mode) { m_startMode = mode; }
  // The last project is a stored (Shift_JIS) path; ApplyToCommandLine resolves it.
  const std::string& GetLastProject() const { return m_lastProject; }
  // A null path empties it.
  void SetLastProject(const char* path) { m_lastProject = path ? path : ""; }
  const std::string& GetLastJadFolder() const { return m_lastJadFolder; }
  void SetLastJadFolder(const std::string& folder) { m_lastJadFolder = folder; }
  void GetWindowPosition(int32_t* x, int32_t* y) const { *x = m_x, *y = m_y; }
  void SetWindowPosition(int32_t x, int32_t y) { m_x = x, m_y = y; }
  void GetWindowSize(int32_t* cx, int32_t* cy) const { *cx = m_cx, *cy = m_cy; }
  void SetWindowSize(int32_t cx, int32_t cy) { m_cx = cx, m_cy = cy; }
  bool IsMaximized() const { return m_maximized != 0; }
  void SetMaximized(bool maximized) { m_maximized = maximized ? 1 : 0; }
  const std::string& GetMagic() const { return m_magic; }

 private:
  std::string m_magic = kMagic;
  int32_t m_startMode = 0;
  std::string m_lastProject;
  int32_t m_x = 0, m_y = 0;
  int32_t m_cx = 904, m_cy = 794;
  int32_t m_maximized = 0;
  std::string m_lastJadFolder;
};

// The start-up file's host path: ".\quor_startup.conf" resolved against the program folder.
std::string GetStartupConfigPath();

// Reads the start-up file into the record (the record keeps what was read before a
// failure) and returns it.
CCJCLConfig& LoadStartupConfig(CCJCLConfig& config);
// Reads the start-up file into a new record; a failure gives a default record.
std::unique_ptr<CCJCLConfig> LoadStartupConfig();

// Writes the record; false after a failure (which has been shown).
bool SaveStartupConfig(const CCJCLConfig& config);
