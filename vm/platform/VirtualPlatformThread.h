// The virtual-platform thread: runs the handset's software from power on to power
// off. The GUI's VM interface constructs one (its host thread waits, suspended) and
// calls Start with the option manager; Run empties the PSAI pools, registers the
// thread with PSAI, builds the platform's argument vector and calls the platform
// main function. When that returns, Run cleans up, empties the pools again and calls
// the host's PowerOff. Keys and pointer events from the GUI thread go through OnKey
// and OnPointerMessage to the handlers the platform installed.
#pragma once

#include <cstdint>
#include <mutex>

#include "vm/platform/PlatformThreadObject.h"

class VirtualPlatfromPropertyManager;

// The platform main function (the application manager's NAppPlatformMain); the
// vector holds no program name.
using VirtualPlatformMain = std::int32_t (*)(std::int32_t argc, char** argv);
// null puts the stand-in back.
void SetVirtualPlatformMain(VirtualPlatformMain main);
VirtualPlatformMain GetVirtualPlatformMain();

using PsaiKeyHandler = std::int32_t (*)(std::int32_t keyCode, std::int32_t flags);
using PsaiPointerHandler = std::int32_t (*)(std::int32_t message, std::int32_t parameter);

// Install a handler in the current virtual-platform thread; nothing when none exists.
void PsaiKeySetHandler(PsaiKeyHandler handler);
void PsaiPointerSetHandler(PsaiPointerHandler handler);

constexpr std::int32_t kPlatformKeyStateCount = 255;
constexpr std::int32_t kPlatformKeyPressed = 0x1;  // OnKey flag bit

// Pointer messages of the LCD window (parameter: one coordinate in each half word).
enum : std::int32_t {
  PLATFORM_POINTER_PRESSED = 256,
  PLATFORM_POINTER_RELEASED = 257,
  PLATFORM_POINTER_RELEASED_AFTER = 258,
  PLATFORM_POINTER_DRAGGED = 259,
};

class VirtualPlatformThread : public PlatformThreadObject {
 public:
  using ClockSource = std::uint32_t (*)();

  VirtualPlatformThread();
  ~VirtualPlatformThread() override;

  // The thread that PsaiKeySetHandler and PsaiPointerSetHandler reach; the latest
  // one constructed and not yet deleted.
  static VirtualPlatformThread* Current();

  void Start(VirtualPlatfromPropertyManager* options);
  // 64-bit millisecond tick from any thread; correct while read once per wrap.
  void GetTime(std::uint32_t* high, std::uint32_t* low);
  void SetKeyHandler(PsaiKeyHandler handler) { keyHandler_ = handler; }
  void SetPointerHandler(PsaiPointerHandler handler) { pointerHandler_ = handler; }
  // GUI thread. A release reaches the handler only after a press of the same key.
  std::int32_t OnKey(std::int32_t keyCode, std::int32_t flags);
  std::int32_t OnPointerMessage(std::int32_t message, std::int32_t parameter);

  // For a host's PowerOff: deletes the object on a helper thread once Run has ended.
  static void DeleteWhenEnded(VirtualPlatformThread* thread);

  // Tests: the host millisecond clock.
  void SetClockSource(ClockSource source) { clock_ = source; }
  std::uint32_t GetStartTime() const { return startTime_; }

 protected:
  std::int32_t Run() override;

 private:
  void BuildArguments();
  void FreeArguments();

  ClockSource clock_;
  std::uint32_t startTime_ = 0;
  std::uint32_t wrapCount_ = 0;
  std::uint32_t lastReading_ = 0;
  std::mutex* tickLock_;
  VirtualPlatfromPropertyManager* options_ = nullptr;
  char** arguments_ = nullptr;
  std::int32_t argumentCount_ = 0;
  PsaiKeyHandler keyHandler_ = nullptr;
  PsaiPointerHandler pointerHandler_ = nullptr;
  std::uint32_t keyStates_[kPlatformKeyStateCount] = {};
};
