// quor_test_project FOLDER [--record-store-kb N] [--all-packs] [--domain N]: gives a program folder
// that quor_default_project prepared the project of the tests that run the emulator
// program: every install takes the Untrusted domain without asking, and the console goes
// to the project's log.txt as well, so that a test reads what the application printed.
// --record-store-kb sets the handset's record-store limit; --all-packs switches every
// option pack on; --domain takes another install domain (the choice's number: 1 Untrusted,
// 2 Trusted third party). An existing project file is replaced.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_functions.h"
#include "project_data.h"
#include "project_paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quor_test_project FOLDER [--record-store-kb N] [--all-packs] [--domain N]\n");
    return 2;
  }
  SetProgramFolder(argv[1]);
  CProjectData project("default");
  project.m_option.m_installDomainChoice = 1;
  project.m_option.m_consoleToLogFile = 1;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--record-store-kb") == 0 && i + 1 < argc) {
      project.m_handset.m_javaVm.m_recordStoreLimitKb = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--domain") == 0 && i + 1 < argc) {
      project.m_option.m_installDomainChoice = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--all-packs") == 0) {
      for (int32_t& flag : project.m_handset.m_optionPack.m_flags) flag = 1;
    } else {
      std::fprintf(stderr, "quor_test_project: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (!SaveProjectFile(project)) {
    std::fprintf(stderr, "quor_test_project: cannot write the project in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
