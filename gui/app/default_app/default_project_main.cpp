// quor_default_project FOLDER: gives a program folder the default project
// (projects/default/default.cjp, default settings) and a start-up file that opens it,
// so that the first start, and -direct, has a handset to power on. Files that exist
// are kept, whatever they hold.
#include <cstdio>
#include <string>

#include "file_functions.h"
#include "project_data.h"
#include "project_paths.h"
#include "startup_config.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quor_default_project FOLDER\n");
    return 2;
  }
  SetProgramFolder(argv[1]);
  CProjectData project("default");
  if (!FileExists(ResolveProjectPath(project.GetProjectFilePath())) && !SaveProjectFile(project)) {
    std::fprintf(stderr, "quor_default_project: cannot write the default project in %s\n", argv[1]);
    return 1;
  }
  if (!FileExists(GetStartupConfigPath())) {
    CCJCLConfig config;
    config.SetLastProject(project.GetProjectFilePath().c_str());
    if (!SaveStartupConfig(config)) {
      std::fprintf(stderr, "quor_default_project: cannot write %s\n", GetStartupConfigPath().c_str());
      return 1;
    }
  }
  return 0;
}
