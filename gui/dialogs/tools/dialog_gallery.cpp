// dialog_gallery NAME [PAGE] [MS]: shows one of the emulator's dialogs on the default
// project for MS milliseconds (default 4000), for looking at texts and layout (for
// example under xvfb-run with a screenshot of the root window). With QUOR_GALLERY_PICTURE
// set, the dialog's own picture is saved to that file as it closes (offscreen too).
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "emulator_mode_settings.h"
#include "gui_thread.h"
#include "gallery_dialogs.h"
#include "project_data.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  InitGuiThread();
  if (argc < 2) return 2;
  CEmulatorModeSettings mode;
  mode.m_executionMode = 2;
  mode.m_sipDisabled = 0;
  SetEmulatorModeSettings(mode);
  CProjectData project("demo");
  project.m_handset.m_optionPack.m_flags[OptionPack::kTv] = 1;
  project.m_handset.m_optionPack.m_flags[OptionPack::kCamera] = 1;
  SetCurrentProject(&project);
  int page = argc > 2 ? std::atoi(argv[2]) : 0;
  int ms = argc > 3 ? std::atoi(argv[3]) : 4000;
  std::unique_ptr<QWidget> shown = MakeGalleryDialog(argv[1], page);
  if (!shown) return 2;
  shown->move(10, 10);
  shown->show();
  QTimer::singleShot(ms, &application, [&] {
    if (const char* picture = std::getenv("QUOR_GALLERY_PICTURE")) shown->grab().toImage().save(picture);
    QApplication::quit();
  });
  return application.exec();
}
