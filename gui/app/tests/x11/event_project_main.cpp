// event_project FOLDER: gives a program folder the project of the event-view test, the
// default project with what a developer turns on to raise handset events from the event
// window: the Unit1+Unit2 and Karaoke options (the notification, flip, memory-card and
// speaker buttons) and "console to log file", so that the test reads what the
// application printed. An existing project file is replaced; the start-up file that
// quor_default_project wrote is kept.
#include <cstdio>

#include "file_functions.h"
#include "project_data.h"
#include "project_paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: event_project FOLDER\n");
    return 2;
  }
  SetProgramFolder(argv[1]);
  CProjectData project("default");
  project.m_handset.m_optionPack.m_flags[OptionPack::kUnit1Unit2] = 1;
  project.m_handset.m_optionPack.m_flags[OptionPack::kKaraoke] = 1;
  project.m_option.m_consoleToLogFile = 1;
  if (!SaveProjectFile(project)) {
    std::fprintf(stderr, "event_project: cannot write the project in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
