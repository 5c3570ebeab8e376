/*
 * Reads and writes the start-up file, which holds the start mode, the last project and the window
 * placement, and applies it to the command line. Loading tells a missing file, one that cannot be
 * read and one with bad content apart, because they are reported differently. Saving serializes a
 * copy into memory and then replaces the file.
 */
#include "startup_config.h"

#include <cerrno>
#include <cstdio>

#include "file_functions.h"
#include "project_paths.h"
#include "settings_messages.h"
#include "vm/platform/host_file_open.h"

CCJCLConfig::CCJCLConfig() : CVersionData(kCurrentVersion) {}

void CCJCLConfig::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    std::string magic = ar.ReadText();
    if (magic != kMagic) {
      // The record keeps a valid magic text even when the load fails, so it can still be saved.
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
  // Files below version 1001 have no such text, and reading one would run past their last setting.
  // The version must therefore be known by this point.
  if (m_version >= 1001) ar.Text(m_lastJadFolder);
  // An older file is raised to the current version once read, so the next save writes the current
  // layout.
  if (ar.IsLoading()) m_version = kCurrentVersion;
}

// A project file named on the command line wins over the start mode. Another file name is dropped
// and the command becomes FileNew, which the start mode may then change: mode 0 reopens the last
// project if there is one, 1 opens nothing, 3 starts a new one, and other values leave the command
// as it is.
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

enum class StartupRead { ok, missing, refused, invalid };

// Reads the start-up file into config; *why says what is wrong with a refused or invalid one.
StartupRead ReadStartupFile(CCJCLConfig& config, std::string* why) {
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(GetStartupConfigPath(), &bytes, &error)) {
    // A first start has no file yet, so this case is kept apart and gets no message.
    if (error == ENOENT) return StartupRead::missing;
    *why = PsaiHostFileFailure(error);
    return StartupRead::refused;
  }
  if (bytes.empty()) {
    *why = "the file is empty";
    return StartupRead::invalid;
  }
  try {
    CArchive ar(bytes);
    config.Serialize(ar);
  } catch (const CArchiveException& failure) {
    *why = failure.GetCause() == CArchiveException::endOfFile ? "the file ends before its last setting"
                                                              : "the file is not a start-up file";
    return StartupRead::invalid;
  }
  return StartupRead::ok;
}

// A start-up file that is there but cannot be read or taken: the defaults, and a line on
// standard error that names the file and why; a damaged one also gets message 32214 with
// the same words. A missing one gives the defaults silently.
StartupRead ReadStartupFileOrSay(CCJCLConfig& config) {
  std::string why;
  const StartupRead read = ReadStartupFile(config, &why);
  if (read != StartupRead::refused && read != StartupRead::invalid) return read;
  const std::string named = GetStartupConfigPath() + ": " + why;
  std::fprintf(stderr, "%s %s\n",
               read == StartupRead::refused ? "The start-up file is not read, the defaults are taken:"
                                            : "The start-up file is damaged, the defaults are taken:",
               named.c_str());
  if (read == StartupRead::invalid)
    ShowSettingsMessage(kMsgStartupReadFailed, SettingsMessageText(kMsgStartupReadFailed) + "\n" + named);
  return read;
}

}  // namespace

CCJCLConfig& LoadStartupConfig(CCJCLConfig& config) {
  ReadStartupFileOrSay(config);
  return config;
}

std::unique_ptr<CCJCLConfig> LoadStartupConfig() {
  auto config = std::make_unique<CCJCLConfig>();
  // A damaged file may have filled some fields before the failure, so the record is replaced by a
  // fresh one. After a missing or refused file it is untouched and needs no replacing.
  if (ReadStartupFileOrSay(*config) == StartupRead::invalid) config = std::make_unique<CCJCLConfig>();
  return config;
}

bool SaveStartupConfig(const CCJCLConfig& config) {
  CArchive ar;
  // Serialize serves both directions and is not const, so a copy is written.
  CCJCLConfig copy(config);
  copy.Serialize(ar);
  int error = 0;
  bool opened = false;
  if (WriteFileReplacing(GetStartupConfigPath(), ar.Bytes(), &error, &opened)) return true;
  if (!opened) ShowFileError(kMsgSaveFileOpenFailed, error);
  else ShowFileError(kMsgStartupSaveFailed, 0);
  return false;
}
