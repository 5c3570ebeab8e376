// A project of its own for runs that must reach the MIDlet: its installs take the untrusted
// domain without asking, so -direct runs the MIDlet instead of waiting at the
// install-domain question, as the program folder's default project would.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "settings/project_data.h"
#include "settings/project_paths.h"

// Saves the project "idle" under `root`; its file's path, or "" when it could not be saved.
// The emulator finds it when QUOR_PROJECT_ROOT names `root`.
inline std::string WriteProjectThatInstallsWithoutAsking(const std::filesystem::path& root) {
  setenv("QUOR_PROJECT_ROOT", root.c_str(), 1);
  ReadRootEnvironment();
  CProjectData project("idle");
  project.m_option.m_installDomainChoice = 1;
  bool saved = SaveProjectFile(project);
  std::string path = ResolveProjectPath(project.GetProjectFilePath());
  unsetenv("QUOR_PROJECT_ROOT");
  ReadRootEnvironment();
  return saved ? path : std::string();
}
