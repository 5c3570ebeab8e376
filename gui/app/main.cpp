// quor_emulator: the emulator window.
//   quor_emulator [project.cjp] [-direct] [-shutdown]
#include <QApplication>

#include <csignal>
#include <string>
#include <vector>

#include "emulator_app.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed peer must not end the emulator
  QApplication application(argc, argv);
  std::vector<std::string> args(argv, argv + argc);
  CEmulatorApp app;
  if (!app.InitInstance(args)) return 1;
  int code = application.exec();
  return app.ExitInstance(code);
}
