// Backlight, vibration, blinking and beeps (see device_feedback.h).
#include "device/handset/device_feedback.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "device/handset/handset_state.h"
#include "vmhost/vm_life_cycle.h"

namespace quor {

namespace {

using Clock = std::chrono::steady_clock;
// The effect loops look at their stop flag once per pass, so a stop request is noticed after about
// 20 ms.
constexpr auto kPass = std::chrono::milliseconds(20);
constexpr auto kHandOver = std::chrono::milliseconds(30);

// One effect thread: started and stopped by polling its flags.
struct EffectThread {
  // The controlling side sets run and running, and clears run to ask for the end. The thread sets
  // started once its state is in place and clears running as its last act.
  std::atomic<bool> run{false}, running{false}, started{false};
  // Milliseconds left; for the vibration also -1 while it runs without a time limit.
  std::atomic<std::int32_t> remaining{0};
};

struct DeviceFeedbackState {
  std::atomic<bool> backlight{true}, backlightDefault{true};
  EffectThread blink;
  // appBacklightOn marks a light the application switched on outside blinking mode; savedBacklight
  // holds the light's state over a suspension.
  std::atomic<bool> appBacklightOn{false}, blinkingMode{false}, savedBacklight{true};
  std::atomic<bool> vibrator{false};
  // The total of a timed vibration, -1 for one without limit, 0 when off.
  std::atomic<std::int32_t> vibrationTime{0};
  EffectThread vibration;
  std::atomic<std::int32_t> interrupt{0};
  std::atomic<bool> displayBlinking{false};
};
DeviceFeedbackState feedback;

// Only the pointer is kept, so the sink object must live as long as it is set.
std::atomic<const DevFeedbackSink*> sink{nullptr};
// The vibration thread ends itself through DevVibrateOff, which must not wait for it then.
thread_local bool onVibrationThread = false;
std::atomic<DevBeepPlayer> beepPlayer{nullptr};

void showBacklight() {
  // The pointer is loaded once, so the null check and the call use the same sink even if another
  // thread replaces it.
  if (const DevFeedbackSink* s = sink.load(); s && s->setBacklight) s->setBacklight(feedback.backlight);
}
void showVibration() {
  if (const DevFeedbackSink* s = sink.load(); s && s->setVibration) s->setVibration(feedback.vibrator);
}

void setBacklight(bool on) {
  // The state is stored first because showBacklight reads it from there.
  feedback.backlight = on;
  showBacklight();
}

std::int32_t elapsedMs(Clock::time_point since) {
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// 0 when none runs; else tells it to stop, waits for its end and answers 1.
std::int32_t stopEffect(EffectThread& effect) {
  if (!effect.running) return 0;
  // The threads are detached and cannot be joined, so the end is seen by polling running. An
  // effect thread calling this for itself would wait for ever.
  effect.run = false;
  while (effect.running) std::this_thread::sleep_for(kHandOver);
  return 1;
}

// The earlier effect must have been stopped first, as both callers do. The flags are set before
// the thread exists, so a stop that follows at once finds it running, and waiting for started
// means the caller returns with the effect's state already set.
template <typename Body>
void startEffect(EffectThread& effect, Body body) {
  effect.started = false;
  effect.run = true;
  effect.running = true;
  std::thread(body).detach();
  while (!effect.started) std::this_thread::sleep_for(kHandOver);
}

void blinkThread(std::int32_t total) {
  EffectThread& blink = feedback.blink;
  setBacklight(true);
  blink.remaining = total;
  Clock::time_point start = Clock::now();
  blink.started = true;
  for (int pass = 1; blink.run; ++pass) {
    std::int32_t elapsed = elapsedMs(start);
    if (elapsed >= total) break;
    blink.remaining = total - elapsed;
    // The first change comes after nine sleeps, about 180 ms, and the next ones about 200 ms
    // apart, so a blink of 1000 ms changes the light about five times.
    if (pass % 10 == 0) setBacklight(!feedback.backlight);
    std::this_thread::sleep_for(kPass);
  }
  blink.remaining = 0;
  setBacklight(feedback.backlightDefault);
  // Cleared last: whoever waits in stopEffect then sets the light itself, and a later restore of
  // the default would overwrite that.
  blink.running = false;
}

void vibrationThread(std::int32_t total) {
  EffectThread& vibration = feedback.vibration;
  onVibrationThread = true;
  DevVibrateOn();
  // Must follow DevVibrateOn, which sets both the total and the remaining time to -1.
  feedback.vibrationTime = total;
  vibration.remaining = total;
  Clock::time_point start = Clock::now();
  vibration.started = true;
  while (vibration.run) {
    std::int32_t elapsed = elapsedMs(start);
    if (elapsed >= total) break;
    vibration.remaining = total - elapsed;
    std::this_thread::sleep_for(kPass);
  }
  DevVibrateOff();
  vibration.running = false;
}

}  // namespace

void DevFeedbackSetSink(const DevFeedbackSink* s) { sink = s; }

void DevFeedbackReset() {
  // Both threads are ended first, since their last steps write the light and the times that are
  // reset below.
  stopEffect(feedback.blink);
  stopEffect(feedback.vibration);
  feedback.backlight = feedback.backlightDefault = true;
  feedback.appBacklightOn = feedback.blinkingMode = false;
  feedback.savedBacklight = true;
  feedback.vibrator = false;
  feedback.vibrationTime = 0;
  feedback.vibration.remaining = feedback.blink.remaining = 0;
  feedback.interrupt = 0;
  feedback.displayBlinking = false;
}

void DevBacklightOn() {
  // The blink goes first because its end restores the default light; the test below then sees the
  // final state.
  stopEffect(feedback.blink);
  if (!feedback.backlight) setBacklight(true);
}

void DevBacklightOff() {
  stopEffect(feedback.blink);
  if (feedback.backlight) setBacklight(false);
}

std::int32_t DevBacklightIsOn() { return feedback.backlight ? 1 : 0; }
void DevBacklightSetDefault(bool on) { feedback.backlightDefault = on; }
void DevBacklightRestoreDefault() { feedback.backlightDefault ? DevBacklightOn() : DevBacklightOff(); }

std::int32_t DevBlinkStart(std::int32_t ms) {
  stopEffect(feedback.blink);
  // A time below 1 therefore still ends a running blink, but starts none.
  if (ms < 1) return 0;
  startEffect(feedback.blink, [ms] { blinkThread(ms); });
  return 1;
}

std::int32_t DevBlinkStop() { return stopEffect(feedback.blink); }

std::int32_t RkDisplayStartBacklightFlash(std::int32_t ms) {
  if (ms < 0 || !DevMayControlBacklight() || !DevMayFlashBacklight()) return 0;
  if (!feedback.blinkingMode) feedback.appBacklightOn = false;
  return DevBlinkStart(ms);
}

std::int32_t RkDisplayStopBacklightFlash() {
  if (!DevMayFlashBacklight()) return 0;
  // In blinking mode restoring the default also ends the flash, as DevBacklightOn and
  // DevBacklightOff both stop the blink thread.
  if (feedback.blinkingMode) {
    DevBacklightRestoreDefault();
    return 1;
  }
  if (feedback.appBacklightOn.exchange(false)) DevBacklightRestoreDefault();
  return DevBlinkStop();
}

// Outside blinking mode, off means back to the default, so with a default of on the light stays
// lit.
std::int32_t RkNxclDeviceSetBacklight(bool on) {
  if (!DevMayControlBacklight() || !DevMayFlashBacklight()) return 0;
  if (on) {
    if (!feedback.blinkingMode) feedback.appBacklightOn = true;
    DevBacklightOn();
  } else if (feedback.blinkingMode) {
    DevBacklightOff();
  } else {
    feedback.appBacklightOn = false;
    DevBacklightRestoreDefault();
  }
  return 0;
}

void RkNxclDisplaySetBlinking(bool on) {
  if (!DevMayFlashBacklight()) return;
  feedback.blinkingMode = on;
  feedback.appBacklightOn = false;
  // A blink still running is left alone, as it restores the default itself when it ends.
  if (!on && !feedback.blink.running) DevBacklightRestoreDefault();
}

void DevVibrateOn() {
  feedback.vibrator = true;
  feedback.vibrationTime = -1;
  feedback.vibration.remaining = -1;
  showVibration();
}

void DevVibrateOff() {
  // The wait for the thread comes before the state is cleared, so the thread cannot write a time
  // after that.
  if (!onVibrationThread) stopEffect(feedback.vibration);
  feedback.vibrator = false;
  feedback.vibrationTime = 0;
  feedback.vibration.remaining = 0;
  showVibration();
}

std::int32_t DevVibrateFor(std::int32_t ms) {
  stopEffect(feedback.vibration);
  if (ms < 1) return 0;
  startEffect(feedback.vibration, [ms] { vibrationThread(ms); });
  return 1;
}

std::int32_t DevVibrationStopThread() { return stopEffect(feedback.vibration); }
std::int32_t DevVibrationGetTime() { return feedback.vibrationTime; }
std::int32_t DevVibrationGetRemaining() { return feedback.vibration.remaining; }

std::int32_t RkDisplayStartVibration(std::int32_t ms) {
  if (ms < -1) return 0;
  if (!DevMayVibrate()) return ms == -1 ? 1 : 0;
  if (ms == -1) {
    DevVibrateOn();
    return 1;
  }
  return DevVibrateFor(ms);
}

std::int32_t RkDisplayStopVibration() {
  if (!DevMayVibrate()) return feedback.vibrationTime == -1 ? 1 : 0;
  // A vibration without limit has no thread and is switched off here; a timed one is stopped
  // through its flag and switches itself off as it ends.
  if (feedback.vibrationTime == -1 && !feedback.vibration.running) {
    DevVibrateOff();
    return 1;
  }
  return DevVibrationStopThread();
}

void DevSetBeepPlayer(DevBeepPlayer player) { beepPlayer = player; }

std::int32_t RkAlertPlaySound(std::int32_t type) {
  if (type < 0 || type > 4) return 0;
  DevBeepPlayer player = beepPlayer;
  return player && player(type) ? 1 : 0;
}

void DevStateOnVmStateChange(std::int32_t code) {
  switch (code) {
    case 2: {
      // Code 2 keeps what is running for code 3. The remaining time is read first and written back
      // after DevVibrateOff, which zeroes it: with 3200 ms left, 3200 is kept and code 3 starts a
      // vibration of 3200 ms.
      std::int32_t vibration = feedback.vibration.running ? feedback.vibration.remaining.load()
                                                           : (feedback.vibrationTime == -1 ? -1 : 0);
      stopEffect(feedback.vibration);
      DevVibrateOff();
      feedback.vibration.remaining = vibration;
      feedback.savedBacklight = feedback.backlight.load();
      // Read before DevBacklightOn, which ends the blink and so sets its remaining time to 0.
      std::int32_t blink = feedback.blink.running ? feedback.blink.remaining.load() : 0;
      DevBacklightOn();
      feedback.blink.remaining = blink;
      break;
    }
    case 3: {
      std::int32_t vibration = feedback.vibration.remaining;
      if (vibration == -1) DevVibrateOn();
      else if (vibration > 0) DevVibrateFor(vibration);
      std::int32_t blink = feedback.blink.remaining;
      feedback.savedBacklight ? DevBacklightOn() : DevBacklightOff();
      // Comes after the steady light is set, because both backlight calls would stop the new
      // blink.
      if (blink > 0) DevBlinkStart(blink);
      break;
    }
    case 4:
      // Code 4 keeps nothing for later: the vibration ends and the light is left on.
      DevVibrateOff();
      feedback.appBacklightOn = false;
      DevBacklightOn();
      break;
    default: break;
  }
}

void setPlatformInterruptFlag(std::int32_t flag) {
  // A 0 does not clear the flag; clearPlatformInterruptFlag does that.
  if (!flag) return;
  feedback.interrupt = flag;
  RkDisplayStopVibration();
  DevSetBlinkActive(false);
}

void clearPlatformInterruptFlag() { feedback.interrupt = 0; }
std::int32_t getPlatformInterruptFlag() { return feedback.interrupt; }

void setDisplayBlinking(bool on) { feedback.displayBlinking = on; }
bool getDisplayBlinking() { return feedback.displayBlinking; }
// This flag is kept in the VM state, not in feedback, so DevFeedbackReset does not touch it.
void DevSetBlinkActive(bool on) { omVmState().backlightBlinkActive = on ? 1 : 0; }
bool DevBlinkActive() { return omVmState().backlightBlinkActive != 0; }

}  // namespace quor
