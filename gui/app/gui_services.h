// What the platform layer asks of the GUI, answered by the Qt GUI: program and
// project folders, the console, the platform tick, thread handles and the screens.
#pragma once

#include "vm/platform/PsaiGuiServices.h"

class CQtGuiServices : public PsaiGuiServices {
 public:
  std::string programFolder() override;
  std::string projectAppFolder() override;
  void consoleAppend(const char* text, std::size_t length) override;
  bool getTime(std::uint32_t* high, std::uint32_t* low) override;
  void closeHandleInThread(pthread_t thread) override;
  const LcdFrameDescriptor* screenFrame(std::int32_t screen) override;
  void repaintScreen(std::int32_t screen) override;
};
