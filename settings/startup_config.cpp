#include "startup_config.h"

#include "file_functions.h"
#include "project_paths.h"
#include "settings_messages.h"

CCJCLConfig::CCJCLConfig() : CVersionData(kCurrentVersion) {}

void CCJCLConfig::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    std::string magic = ar.ReadText();
    if (magic != kMagic) {
      m_magic = kMagic;
      throw CArchiveException(CArchiveException::genericException);
    }
    m_magic = magic;
  } else {
    ar.WriteText(m_magic);
  }
  CVersionData::Serialize(ar);
  ar.Int(m_startMode);
  ar.Text(m_lastProject);
  ar.Point(m_x, m_y);
  ar.Size(m_cx, m_cy);
  ar.Int(m_maximized);
  if (m_version >= 1001) ar.Text(m_lastJadFolder);
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

void CCJCLConfig::ApplyToCommandLine(CCommandLineInfo& commandLine) const {
  if (commandLine.m_nShellCommand == CCommandLineInfo::FileOpen) {
    if (GetFileExtension(commandLine.m_strFileName) == ".cjp") return;
    commandLine.m_nShellCommand = CCommandLineInfo::FileNew;
    commandLine.m_strFileName.clear();
  }
  switch (m_startMode) {
    case 0:
      if (m_lastProject.empty()) {
        commandLine.m_nShellCommand = CCommandLineInfo::FileNew;
      } else {
        commandLine.m_nShellCommand = CCommandLineInfo::FileOpen;
        commandLine.m_strFileName = ResolveProjectPath(m_lastProject);
      }
      break;
    case 1: commandLine.m_nShellCommand = CCommandLineInfo::FileNothing; break;
    case 3: commandLine.m_nShellCommand = CCommandLineInfo::FileNew; break;
    default: break;
  }
}

std::string GetStartupConfigPath() {
  std::string path = ".\\quor_startup.conf";
  ResolveProgramRelativePath(path);
  return path;
}

namespace {

enum class StartupRead { ok, unreadable, invalid };

StartupRead ReadStartupFile(CCJCLConfig& config) {
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(GetStartupConfigPath(), &bytes, &error)) return StartupRead::unreadable;
  try {
    CArchive ar(bytes);
    config.Serialize(ar);
  } catch (const CArchiveException&) {
    return StartupRead::invalid;
  }
  return StartupRead::ok;
}

}  // namespace

CCJCLConfig& LoadStartupConfig(CCJCLConfig& config) {
  if (ReadStartupFile(config) == StartupRead::invalid) ShowFileError(kMsgStartupReadFailed, 0);
  return config;
}

std::unique_ptr<CCJCLConfig> LoadStartupConfig() {
  auto config = std::make_unique<CCJCLConfig>();
  if (ReadStartupFile(*config) == StartupRead::invalid) {
    config = std::make_unique<CCJCLConfig>();
    ShowFileError(kMsgStartupReadFailed, 0);
  }
  return config;
}

bool SaveStartupConfig(const CCJCLConfig& config) {
  CArchive ar;
  CCJCLConfig copy(config);
  copy.Serialize(ar);
  int error = 0;
  bool opened = false;
  if (WriteFileReplacing(GetStartupConfigPath(), ar.Bytes(), &error, &opened)) return true;
  if (!opened) ShowFileError(kMsgSaveFileOpenFailed, error);
  else ShowFileError(kMsgStartupSaveFailed, 0);
  return false;
}
