// test_project FOLDER [SETTING...]: gives a program folder the default project with what a
// test turns on, as a developer would in its sheets; an existing project file is replaced
// and the start-up file that quor_default_project wrote is kept. The settings:
//   events       the Unit1+Unit2 and Karaoke options (the event window's notification,
//                flip, memory-card and speaker buttons)
//   console-log  "console to log file", so that the test reads what the application printed
//   untrusted    every install takes the Untrusted domain without asking
//   trusted      every install takes the Trusted (3rd Party) domain without asking
//   location     the Location API option
//   all-packs    every option pack
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "file_functions.h"
#include "project_data.h"
#include "project_paths.h"

namespace {

bool apply(CProjectData& project, const char* setting) {
  if (std::strcmp(setting, "events") == 0) {
    project.m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
    project.m_handset.m_optionPack.m_flags[OptionPack::kKaraoke] = 1;
  } else if (std::strcmp(setting, "console-log") == 0) {
    project.m_option.m_consoleToLogFile = 1;
  } else if (std::strcmp(setting, "untrusted") == 0) {
    project.m_option.m_installDomainChoice = 1;
  } else if (std::strcmp(setting, "trusted") == 0) {
    project.m_option.m_installDomainChoice = 2;
  } else if (std::strcmp(setting, "location") == 0) {
    project.m_handset.m_optionPack.m_flags[OptionPack::kLocationApi] = 1;
  } else if (std::strcmp(setting, "all-packs") == 0) {
    for (std::int32_t& flag : project.m_handset.m_optionPack.m_flags) flag = 1;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: test_project FOLDER [events] [console-log] [untrusted] [trusted] [location] [all-packs]\n");
    return 2;
  }
  SetProgramFolder(argv[1]);
  CProjectData project("default");
  for (int i = 2; i < argc; ++i)
    if (!apply(project, argv[i])) {
      std::fprintf(stderr, "test_project: no setting %s\n", argv[i]);
      return 2;
    }
  if (!SaveProjectFile(project)) {
    std::fprintf(stderr, "test_project: cannot write the project in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
