// Backlight, vibration, blinking and beeps. The state is kept here; timed effects run on
// worker threads that poll every 20 ms; every visible change goes to the window through
// the installed sink (the LCD dims with the backlight off, the frame shakes while the
// vibrator runs). A suspended application's effects stop and keep their remaining time;
// resume continues them. The lcdui Display natives call these.
#pragma once

#include <cstdint>

namespace quor {

// The window's side: the backlight and the vibrator as they are now.
struct DevFeedbackSink {
  void (*setBacklight)(bool on);
  void (*setVibration)(bool on);
};
void DevFeedbackSetSink(const DevFeedbackSink* sink);  // null: nothing shown
// Stops both threads and returns to the program's start: backlight on, no vibration.
void DevFeedbackReset();

void DevBacklightOn();
void DevBacklightOff();
std::int32_t DevBacklightIsOn();
void DevBacklightSetDefault(bool on);
void DevBacklightRestoreDefault();
std::int32_t DevBlinkStart(std::int32_t ms);
std::int32_t DevBlinkStop();
std::int32_t RkDisplayStartBacklightFlash(std::int32_t ms);
std::int32_t RkDisplayStopBacklightFlash();
std::int32_t RkNxclDeviceSetBacklight(bool on);
void RkNxclDisplaySetBlinking(bool on);

void DevVibrateOn();
void DevVibrateOff();
std::int32_t DevVibrateFor(std::int32_t ms);
std::int32_t DevVibrationStopThread();
std::int32_t DevVibrationGetTime();       // -1 until stopped, 0 off, else the ms asked for
std::int32_t DevVibrationGetRemaining();  // what a resume restarts with
std::int32_t RkDisplayStartVibration(std::int32_t ms);
std::int32_t RkDisplayStopVibration();

// The system sound of an alert type (0 exclamation, 1 question, 2 hand, 3 asterisk,
// 4 default): 1 played, 0 for other types. The sound goes to the installed player.
using DevBeepPlayer = bool (*)(std::int32_t type);
void DevSetBeepPlayer(DevBeepPlayer player);
std::int32_t RkAlertPlaySound(std::int32_t type);

// The VM's state codes: 2 suspended, 3 resumed, 4 stopped.
void DevStateOnVmStateChange(std::int32_t code);

void setPlatformInterruptFlag(std::int32_t flag);
void clearPlatformInterruptFlag();
std::int32_t getPlatformInterruptFlag();

// The display blinker's flags.
void setDisplayBlinking(bool on);
bool getDisplayBlinking();
void DevSetBlinkActive(bool on);
bool DevBlinkActive();

}  // namespace quor
