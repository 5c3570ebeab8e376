// Device-control, sub-display and call-information porting functions (see device_control.h).
#include "device/handset/device_control.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "device/handset/device_feedback.h"
#include "device/handset/device_properties.h"
#include "device/handset/handset_state.h"
#include "device/handset/native_ui_requests.h"
#include "vmhost/keypad/keypad_state.h"
#include "settings/project_data.h"
#include "vm/platform/RkPorting.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {

namespace {

std::atomic<bool> subDisplaySupported{false};  // as the last device-information query left it

// The position in hundredths of a second of arc: 90 and 180 degrees.
constexpr std::int32_t kLatitudeLimit = 32400000, kLongitudeLimit = 64800000;

// Position updates on their way: the event of each is posted before the count drops.
std::mutex updateMutex;
std::condition_variable updateDone;
// Guarded by updateMutex. It goes up before the thread is started and down once per update, so 0
// means that no update is pending.
int updatesRunning = 0;

// Runs on its own thread and owns the request. It waits the requested milliseconds, taking a
// negative delay as none, then stores the position and posts event 350 with the status, so whoever
// handles the event already finds the new position.
void deliverPosition(std::unique_ptr<DevicePositionRequest> request) {
  std::this_thread::sleep_for(std::chrono::milliseconds(request->last > 0 ? request->last : 0));
  if (DevLocationIsInitialised()) {
    DevSetLatitude(request->latitude);
    DevSetLongitude(request->longitude);
  } else {
    DevLocationInitFromSettings();  // the dialog has put the new position there
  }
  DevPostNxclPlatformEvent(350, request->status, 0);
  std::lock_guard<std::mutex> lock(updateMutex);
  --updatesRunning;
  // Notified while the lock is held, so a waiter can see the count at 0 only after this thread has
  // finished with the condition variable.
  updateDone.notify_all();
}

// The key-repeat switches of the keypad's indexes 0-11 and 16-22, one bit a key, kept
// over a suspension of the application.
constexpr std::int32_t kRepeatKeys[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22};
// Starts at 0, so a restore with no save before it switches repeat off for each of the listed
// keys.
std::atomic<std::int32_t> savedRepeat{0};

void saveKeyRepeat() { savedRepeat = getPlatformEventMask(); }
void restoreKeyRepeat() { setPlatformEventMask(savedRepeat); }

// Marked for the VM run: the section is cleared at every VM start.
VM_BSS std::int32_t deviceControlInUse;

std::atomic<bool (*)()> ctrlKeyQuery{nullptr};

bool ctrlKeyHeld() {
  // Loaded once, so the null test and the call use the same pointer even if DevSetCtrlKeyQuery
  // replaces it in between.
  bool (*query)() = ctrlKeyQuery;
  return query && query();
}

// Clears the stored flag and the display together, and calls the display only if blinking was on.
void endDisplayBlinking() {
  if (getDisplayBlinking()) {
    setDisplayBlinking(false);
    RkNxclDisplaySetBlinking(false);
  }
}

// Null without a current project. The pointer leads into that project's data, so callers ask for
// it anew instead of keeping it.
const CallInfo* callInfo() {
  CProjectData* p = GetCurrentProject();
  return p ? &p->m_status.m_call : nullptr;
}

}  // namespace

// Kinds 6 and 8 have no answer here and give -2 like any unknown kind.
std::int32_t RkNxclDeviceGetState(std::int32_t kind) {
  switch (kind) {
    case 1: return DevGetBatteryLevel();
    case 2: return DevGetFieldIntensity();
    // The second arrow layout: the key sensor's mode 1 with Ctrl held at the query.
    case 3: return static_cast<std::int32_t>(DevGetKeyMask(DevMotionSensorGetKeyMode() == 1 && ctrlKeyHeld()));
    case 4: return DevVibrationGetTime();
    case 5: return DevBacklightIsOn();
    case 7: return DevGetFoldState();
    case 9: return DevGetSpeakerState();
    case 10: return DevGetExtraKeyMask();
    default: return -2;
  }
}

// Answers fewer kinds than RkNxclDeviceGetState, takes battery level and field intensity from the
// settings functions, and reports an unknown kind as -1 instead of -2.
std::int32_t RkDeviceGetState(std::int32_t kind) {
  switch (kind) {
    case 1: return SettingsGetBatteryLevel();
    case 2: return SettingsGetFieldIntensity();
    case 7: return DevGetFoldState();
    default: return -1;
  }
}

std::int32_t RkNxclDeviceSetKeyRepeat(std::int32_t index, bool on) {
  return DevSetKeyRepeatByIndex(index, on, DevMayRepeatKeys());
}

std::int32_t RkNxclDeviceGetKeyRepeat(std::int32_t index) { return DevGetKeyRepeatByIndex(index, DevMayRepeatKeys()); }
std::int32_t RkNxclDeviceGetNewArrivalState() { return DevGetNewArrivalState(); }

std::int32_t RkNxclDeviceGetLatitude() {
  // Either coordinate may be asked for first, so both getters make sure that the location has been
  // initialised.
  if (!DevLocationIsInitialised()) DevLocationInitFromSettings();
  return DevGetLatitude();
}

std::int32_t RkNxclDeviceGetLongitude() {
  if (!DevLocationIsInitialised()) DevLocationInitFromSettings();
  return DevGetLongitude();
}

std::int32_t RkNxclDeviceGetTransmissionRate() { return DevGetTransmissionRate(); }

std::int32_t RkNxclDeviceGetStyle() {
  CProjectData* p = GetCurrentProject();
  // Any nonzero rotation counts as style 1; without a project the style is 0.
  return p && p->m_handset.m_displayStatus.m_rotation ? 1 : 0;
}

std::int32_t RkNxclDeviceGetWakeupParam(const std::uint16_t* key, std::int32_t keyLength, std::uint16_t* out,
                                        std::int32_t* outLength) {
  return DevGetWakeupParam(key, keyLength, out, outLength);
}

std::int32_t RkDeviceGetWakeupParam(const std::uint16_t* key, std::int32_t keyLength, std::uint16_t* out,
                                    std::int32_t* outLength) {
  return DevGetWakeupParam(key, keyLength, out, outLength);
}

std::int32_t RkNxclDeviceGetMyTelNumber(std::uint16_t* out, std::int32_t* count) {
  return DevGetMyTelNumber(out, count);
}

std::int32_t RkNxclDeviceGetImei(std::uint16_t* out, std::int32_t* count) { return DevGetImei(out, count); }

// Asks for a position through the device UI, then hands it to a background thread and returns 0
// without waiting for delivery. The position arrives later as event 350.
std::int32_t RkNxclDeviceRequestLocationUpdate() {
  auto request = std::make_unique<DevicePositionRequest>();
  std::int32_t answer = DevUiRequestDeviceLocation(request.get());
  // A negative answer goes back to the caller as it is; nothing has been counted or started, so no
  // event follows.
  if (answer < 0) return answer;
  // The limits themselves are included: 90 degrees is 90 × 3600 × 100 = 32,400,000. A position
  // beyond them does not fail the call; its event carries status -1.
  bool onGlobe = request->latitude >= -kLatitudeLimit && request->latitude <= kLatitudeLimit &&
                 request->longitude >= -kLongitudeLimit && request->longitude <= kLongitudeLimit;
  request->status = onGlobe ? 0 : -1;
  {
    std::lock_guard<std::mutex> lock(updateMutex);
    // Counted before the thread exists. Counting inside the thread would let DevLocationUpdateWait
    // see 0 and return while an update was about to start.
    ++updatesRunning;
  }
  try {
    std::thread(deliverPosition, std::move(request)).detach();
  } catch (const std::system_error&) {
    // No thread will lower the count for this request, so it is taken back here; otherwise
    // DevLocationUpdateWait would never return.
    std::lock_guard<std::mutex> lock(updateMutex);
    --updatesRunning;
    return -4;
  }
  return 0;
}

// Blocks until the updates under way have posted their events, including the delays they sleep
// through, and returns at once if there are none.
void DevLocationUpdateWait() {
  std::unique_lock<std::mutex> lock(updateMutex);
  updateDone.wait(lock, [] { return updatesRunning == 0; });
}

// Bit i stands for entry i of kRepeatKeys, not for key index i: index 16 is bit 12 and index 22 is
// bit 18. Only an answer of exactly 1 sets a bit, so an error code reads as repeat off.
std::int32_t getPlatformEventMask() {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < std::size(kRepeatKeys); ++i)
    if (RkNxclDeviceGetKeyRepeat(kRepeatKeys[i]) == 1) bits |= 1u << i;
  return static_cast<std::int32_t>(bits);
}

// The inverse of getPlatformEventMask, with the same bit order. It writes each listed key, so a
// clear bit switches repeat off: 0x1000 leaves it on for index 16 alone.
void setPlatformEventMask(std::int32_t mask) {
  auto bits = static_cast<std::uint32_t>(mask);
  for (std::size_t i = 0; i < std::size(kRepeatKeys); ++i)
    RkNxclDeviceSetKeyRepeat(kRepeatKeys[i], (bits >> i) & 1u);
}

bool omDeviceControl_isInUse() { return deviceControlInUse != 0; }
void DevDeviceControlSetInUse(bool inUse) { deviceControlInUse = inUse ? 1 : 0; }
void DevSetCtrlKeyQuery(bool (*query)()) { ctrlKeyQuery = query; }

// Hands out the file's internal save, restore and blink-ending functions as one table that lives
// as long as the process.
const DeviceControlModule& DevDeviceControlModule() {
  static const DeviceControlModule module = {&saveKeyRepeat, &restoreKeyRepeat, &endDisplayBlinking};
  return module;
}

// Its outcome is remembered in subDisplaySupported, which the viewport and wallpaper calls
// consult, so they depend on this query having been made. A bad index or null info returns -1 and
// leaves the earlier outcome standing.
std::int32_t RkNxclSubDisplayGetDeviceInfo(std::int32_t index, SubDisplayInfo* info) {
  nxc_printf("RkNxclSubDisplayGetDeviceInfo called.\n");
  if (index != 0 || !info) return -1;
  CProjectData* p = GetCurrentProject();
  if (!DevPropSupportsSubDisplay() || !p) {
    // A missing sub-display is not an error: the call returns 0 and the cleared structure tells
    // the caller.
    subDisplaySupported = false;
    *info = SubDisplayInfo{};
    return 0;
  }
  subDisplaySupported = true;
  const SubDisplay& sub = p->m_handset.m_subDisplay;
  *info = {sub.m_width, sub.m_height, 1, 256, sub.m_width, sub.m_height};
  return 0;
}

std::int32_t RkNxclSubDisplaySetViewport(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t a,
                                         std::int32_t b, std::int32_t c, std::int32_t d) {
  nxc_printf("RkNxclSubDisplaySetViewport called.\n");
  // Also the answer before any device-information query, since the flag starts out false.
  if (index != 0 || !subDisplaySupported) return -100;
  // The origin must not be negative and the four remaining parameters must be 0. Accepted values
  // are only logged.
  if (x < 0 || y < 0 || a != 0 || b != 0 || c != 0 || d != 0) return -1;
  nxc_printf("start translate main-dispay data to sub-display: \n");
  nxc_printf("  from (%d, %d)-(%d, %d) to (%d, %d)\n", x, y, x, y, 0, 0);
  return 0;
}

std::int32_t RkNxclSubDisplayReleaseViewport(std::int32_t) {
  nxc_printf("RkNxclSubDisplayReleaseViewport called.\n");
  if (subDisplaySupported) nxc_printf("finish translate dain-disaplay data to sub-display\n");
  else nxc_printf("sub-display is not supported translate dain-disaplay data to sub-display.\n");
  return 0;
}

std::int32_t RkNxclSubDisplaySetWallPaperImage(std::int32_t index, std::int32_t imageType, std::int32_t image) {
  nxc_printf("RkNxclSubDisplaySetWallPaperImage called.\n");
  if (index != 0) {
    nxc_printf("[Err]RkNxclSubDisplaySetWallPaperImage(): invalid index: %d", index);
    return -1;
  }
  // Only logged: the image type is still checked, so the call can return 0 without a sub-display.
  if (!subDisplaySupported) nxc_printf("sub-display is not supported set wall paper image.\n");
  if (imageType == 1) {
    nxc_printf("set wall paper image: offscreen imnage %d\n", image);
  } else if (imageType == 2) {
    nxc_printf("set wall paper image: decoded image %d\n", image);
  } else {
    nxc_printf("[Err]RkNxclSubDisplaySetWallPaperImage(): invalid imageType: %d", imageType);
    return -2;
  }
  return 0;
}

// The four call figures read 0 when no project is loaded.
std::int32_t DevCallInfoLastTime() { return callInfo() ? callInfo()->m_lastTime : 0; }
std::int32_t DevCallInfoLastCharge() { return callInfo() ? callInfo()->m_lastCharge : 0; }
std::int32_t DevCallInfoAmountTime() { return callInfo() ? callInfo()->m_totalTime : 0; }
std::int32_t DevCallInfoAmountCharge() { return callInfo() ? callInfo()->m_totalCharge : 0; }

}  // namespace quor
