// What the platform layer needs from the emulator's GUI: the program and project
// folders, the console, the platform tick, the screens and a helper that closes a
// finished thread. The Qt GUI implements this interface and installs itself with
// PsaiSetGuiServices; until then (and in tests and tools) PsaiHeadlessGui serves.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "vm/platform/PsaiTickClock.h"

struct LcdFrameDescriptor;

class PsaiGuiServices {
 public:
  virtual ~PsaiGuiServices() = default;

  // The folder of the program file, ending in '/'.
  virtual std::string programFolder() = 0;
  // The open project's application folder, ending in '/'; empty when no project is open.
  virtual std::string projectAppFolder() = 0;
  // Appends text to the console view.
  virtual void consoleAppend(const char* text, std::size_t length) = 0;
  // The platform's 64-bit millisecond tick; false (outputs untouched) while the
  // handset is off.
  virtual bool getTime(std::uint32_t* high, std::uint32_t* low) = 0;
  // Waits, on a helper thread, for the thread to end and then releases it.
  virtual void closeHandleInThread(pthread_t thread);
  virtual const LcdFrameDescriptor* screenFrame(std::int32_t screen) { return nullptr; }
  virtual void repaintScreen(std::int32_t screen) {}
};

// null puts the headless default back.
void PsaiSetGuiServices(PsaiGuiServices* services);
PsaiGuiServices& PsaiGetGuiServices();

// The stand-in for tests and tools: program folder of the executable, a project
// application folder set by the caller (none by default), console on stdout, the tick
// of a PsaiTickClock (the handset counts as on).
class PsaiHeadlessGui : public PsaiGuiServices {
 public:
  PsaiHeadlessGui();
  std::string programFolder() override;
  std::string projectAppFolder() override;
  void consoleAppend(const char* text, std::size_t length) override;
  bool getTime(std::uint32_t* high, std::uint32_t* low) override;

  void setProgramFolder(std::string folder);
  void setProjectAppFolder(std::string folder);
  PsaiTickClock& tickClock() { return tick_; }

 private:
  std::mutex mutex_;
  std::string programFolder_;
  std::string projectAppFolder_;
  PsaiTickClock tick_;
};

PsaiHeadlessGui& PsaiDefaultHeadlessGui();
// For tools: the headless services plus the log writer on stdout.
void PsaiInstallHeadlessGui();
