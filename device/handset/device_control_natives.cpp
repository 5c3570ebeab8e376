// Natives of the device-control classes of both class libraries (com/nuvix/system and
// com/corvane/system DeviceControl), of com/nuvix/system/SubDisplay, of
// com/nuvix/phonedata/CallInfo and of the display blinker, over the device-control porting
// functions: device state, vibrator and backlight, key repeat, position, the texts of the
// current call, mail and alarm, wake-up parameters, own number and the sub-display.
#include <cstdint>
#include <cstring>

#include "device/datafolder/data_folder_entry.h"
#include "device/handset/device_control.h"
#include "device/handset/device_feedback.h"
#include "device/handset/device_properties.h"
#include "device/handset/telephony.h"
#include "vm/execution/exceptions.h"
#include "vm/native/handle_interface.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/native/vm_hooks.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_options.h"
#include "vmhost/properties_keymap.h"
#include "vmhost/vm_modules.h"

namespace {

// Kinds outside 1 to 10 are answered with 0 by DeviceState and never reach the porting function,
// which has -2 for kinds it does not know.
constexpr std::int32_t kFirstKind = 1, kLastKind = 10;
constexpr std::int32_t kVibration = 4, kBacklight = 5;
// The position in hundredths of a second of arc: 90 and 180 degrees.
constexpr std::int32_t kLatitudeLimit = 32400000, kLongitudeLimit = 64800000;

// Vibration is reduced to a flag, kinds 6 and 8 are fixed at 0, and the remaining kinds in range
// pass the porting function's value through unchanged.
std::int32_t DeviceState(std::int32_t kind) {
  if (kind < kFirstKind || kind > kLastKind) return 0;
  switch (kind) {
    case kVibration: {
      std::int32_t time = quor::RkNxclDeviceGetState(kVibration);  // -1 until stopped, else ms left
      // The endless vibration's -1 needs its own test because it is not above 0: 350 ms left gives
      // 1, -1 gives 1, and 0 gives 0.
      return time > 0 || time == -1 ? 1 : 0;
    }
    // These two lie inside the accepted range but have no state in the porting function; without
    // the cases the application would get its -2.
    case 6:
    case 8: return 0;
    default: return quor::RkNxclDeviceGetState(kind);
  }
}

// The result tells whether the kind can be switched. For vibration it is the porting function's
// own answer, with -1 asking for a vibration that lasts until it is stopped. For the backlight it
// is true in each case, since RkNxclDeviceSetBacklight returns 0 whatever it did.
bool SetDeviceActive(std::int32_t kind, bool on) {
  if (kind == kVibration) return (on ? quor::RkDisplayStartVibration(-1) : quor::RkDisplayStopVibration()) != 0;
  if (kind == kBacklight) {
    quor::RkNxclDeviceSetBacklight(on);
    return true;
  }
  return false;
}

// A negative key is a Canvas key code: the key map gives its platform key index. An unknown
// one stays negative, which no index has.
std::int32_t KeyIndexOf(std::int32_t key) {
  // Values from 0 up count as platform key indexes already and go on without a range check here.
  if (key >= 0) return key;
  std::int32_t slot = quor::omKeyMap_findKey(key);
  return slot >= 0 ? slot : key;
}

// A kept position outside the globe is the device's fault, not a place to report.
void PushPosition(std::int32_t value, std::int32_t limit) {
  // Both limits are themselves valid: a latitude of 32400000 (90 * 3600 * 100) is pushed, while
  // 32400001 raises the exception.
  if (value < -limit || value > limit) quor::throwByClassName("java/lang/IllegalStateException");
  quor::pushIntResult(value);
}

bool BooleanParameter(std::uint32_t index) { return quor::nativeIntParameter(index) != 0; }

// This run's device-control module: registered by the first initialisation.
VM_BSS std::int32_t moduleTried;

// The mark is set before the attempt, so a registration that fails is not tried again while the
// mark stands.
void RegisterModuleOnce() {
  if (moduleTried) return;
  moduleTried = 1;
  const quor::DeviceControlModule& module = quor::DevDeviceControlModule();
  // The registration is given the address of this table, so it has static storage and stays valid
  // after the function returns. The first callback is null because the module has none to offer
  // for it.
  static const quor::omVmCallbackOps ops = {nullptr, module.onSuspended, module.onResumed, module.onStopped};
  // The in-use mark follows the registration's result, so omDeviceControl_isInUse stays false when
  // it failed.
  quor::DevDeviceControlSetInUse(quor::omVmCallback_registerFunction(&ops) != 0);
}

// The texts the application fetches after a query, kept for the run (UTF-16).
struct FetchedText {
  // The query writes the characters and the length separately; PushText limits the length to this
  // array's 256 units before it reads.
  std::uint16_t chars[256];
  std::int32_t length;
};
// Each query native overwrites its own texts and the getters only read them, so a getter answers
// for the latest query of its group. The name, address and type of a mail come from one query and
// belong together.
VM_BSS FetchedText callingName, callingNumber, mailName, mailAddress, schedule;
VM_BSS std::int32_t mailType;

void PushText(const FetchedText& text) {
  // Keeps the read inside the array: a length of 300 becomes 256 and -1 becomes 0. A length of 0
  // then gives null, not an empty String.
  std::int32_t length = text.length < 0 ? 0 : text.length > 256 ? 256 : text.length;
  quor::pushObjectResult(length > 0 ? quor::nativeNewStringFromChars(text.chars, length) : nullptr);
}

// The own number or IMEI: a new String when the porting function gave characters.
void PushOwnText(std::int32_t (*read)(std::uint16_t*, std::int32_t*)) {
  std::uint16_t units[64] = {};
  // The count alone decides, as the return value of read is not looked at. It starts at 0, so a
  // function that writes nothing leads to null, and a count of 70 is cut to the 64 units of the
  // buffer.
  std::int32_t count = 0;
  read(units, &count);
  if (count > 64) count = 64;
  quor::pushObjectResult(count > 0 ? quor::nativeNewStringFromChars(units, count) : nullptr);
}

// The wake-up parameter of the String key (handle-style): a new String, or null for a null
// key, an unknown one or an empty value.
void ReturnWakeupParam(std::int32_t (*lookUp)(const std::uint16_t*, std::int32_t, std::uint16_t*, std::int32_t*)) {
  // The mark is taken before the two handles are declared and given back with the result at the
  // end, so it covers both. A return added in between would skip that release and the popping of
  // the arguments.
  std::uint32_t mark = quor::omHandleIF_getHandleMark();
  void* key;
  void* value;
  quor::omHandleIF_declareHandle(&key);
  quor::omHandleIF_declareHandle(&value);
  quor::omHandleIF_getParamAsObject(1, &key);  // 0 is the receiver's slot, empty for a static native
  // A null key shows as a negative length; the look-up is then skipped and the value handle is
  // returned as declared. An empty key has length 0 and is still looked up.
  std::int32_t length = quor::omHandleIF_getStringLength(&key);
  if (length >= 0) {
    std::uint16_t keyUnits[512];
    std::uint16_t answer[512];
    // A longer key is cut to the buffer, so the look-up compares only its first 512 units.
    if (length > 512) length = 512;
    quor::omHandleIF_getStringRegion(&key, 0, length, keyUnits);
    std::int32_t answerLength = 0;
    // Both conditions are needed: 0 means that the key was found, and the length separates an
    // empty value, which is returned as null.
    if (lookUp(keyUnits, length, answer, &answerLength) == 0 && answerLength > 0)
      quor::omHandleIF_newString(answer, answerLength > 512 ? 512 : answerLength, &value);
  }
  // The arguments are popped only after the key's characters have been copied, and on both paths
  // before the result is returned.
  quor::omHandleIF_popArguments();
  quor::omHandleIF_releaseHandlesAndReturnObject(&value, mark);
}

}  // namespace

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetDeviceState() {
  quor::pushIntResult(DeviceState(quor::nativeIntParameter(0)));
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeSetDeviceActive() {
  quor::pushIntResult(SetDeviceActive(quor::nativeIntParameter(0), BooleanParameter(1)) ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeSetKeyRepeatState() {
  // A Canvas key code is turned into a platform index first; only an answer of exactly 1 counts as
  // success, so an error code reaches Java as 0.
  std::int32_t index = KeyIndexOf(quor::nativeIntParameter(0));
  quor::pushIntResult(quor::RkNxclDeviceSetKeyRepeat(index, BooleanParameter(1)) == 1 ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetKeyRepeatState() {
  quor::pushIntResult(quor::RkNxclDeviceGetKeyRepeat(KeyIndexOf(quor::nativeIntParameter(0))) == 1 ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetLatitude() {
  PushPosition(quor::RkNxclDeviceGetLatitude(), kLatitudeLimit);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetLongitude() {
  PushPosition(quor::RkNxclDeviceGetLongitude(), kLongitudeLimit);
}

// Does two jobs: it registers the module on the first call, and on each call it reports whether a
// platform interrupt is pending. That flag stays up until clearPlatformInterruptFlag or
// DevFeedbackReset lowers it.
extern "C" void Java_com_nuvix_system_DeviceControl_nativeDeviceControlInitialize() {
  RegisterModuleOnce();
  quor::pushIntResult(quor::getPlatformInterruptFlag() != 0 ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetMemoryCardState() {
  // Without external storage the state is 0 and the storage function is not asked; its negative
  // answers are also shown as 0.
  std::int32_t state = quor::DevPropSupportsExternalStorage() ? ::RkNxclStorageGetExternalState(1) : 0;
  quor::pushIntResult(state < 0 ? 0 : state);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetCallingInfo() {
  // Fills both kept texts and returns only the query's result. Java has to call this before
  // getCallingName and getCallingNumber, which do no query of their own.
  std::int32_t result = quor::RkNxclTelephonyGetCallingInfo(callingName.chars, &callingName.length,
                                                           callingNumber.chars, &callingNumber.length);
  quor::pushIntResult(result);
}

extern "C" void Java_com_nuvix_system_DeviceControl_getCallingName() { PushText(callingName); }
extern "C" void Java_com_nuvix_system_DeviceControl_getCallingNumber() { PushText(callingNumber); }

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetSMSInfo() {
  // One query fills the name, the address and the type, which the three getters below hand out one
  // at a time.
  std::int32_t result = quor::RkNxclTelephonyGetReceivedInfo(quor::nativeIntParameter(0), mailName.chars,
                                                            &mailName.length, mailAddress.chars,
                                                            &mailAddress.length, &mailType);
  quor::pushIntResult(result);
}

extern "C" void Java_com_nuvix_system_DeviceControl_getSMSName() { PushText(mailName); }
extern "C" void Java_com_nuvix_system_DeviceControl_getSMSAddress() { PushText(mailAddress); }
extern "C" void Java_com_nuvix_system_DeviceControl_getSMSType() { quor::pushIntResult(mailType); }

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetScheduledAlarmInfo() {
  std::int32_t result =
      quor::RkNxclTelephonyGetScheduledAlarmInfo(quor::nativeIntParameter(0), schedule.chars, &schedule.length);
  quor::pushIntResult(result);
}

extern "C" void Java_com_nuvix_system_DeviceControl_getSchedule() { PushText(schedule); }

extern "C" void Java_com_nuvix_system_DeviceControl_nativeRequestUpdateLocationInfo() {
  // Turns the porting function's 0 for "started" into 1 and its negative answers into 0. A 1 does
  // not mean that the position is known yet: it comes later with the platform event.
  quor::pushIntResult(quor::RkNxclDeviceRequestLocationUpdate() == 0 ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetNewArrivalState() {
  quor::pushIntResult(quor::RkNxclDeviceGetNewArrivalState());
}

// Listeners set by the resident MIDlet's constructor are the platform's own.
extern "C" void Java_com_nuvix_system_DeviceControl_nativeSetListenersIsInternalUse() {
  const char* caller = quor::getCallerMethodName(1);
  // The name can be null or the pointer value -1, and neither may be read, so both are ruled out
  // before strcmp. The comparison takes the whole class and method name, so a subclass's
  // constructor does not match.
  bool internal = caller && caller != reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1)) &&
                  std::strcmp(caller, "com/nuvix/midlet/ResidentMIDlet.<init>") == 0;
  quor::pushIntResult(internal ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetWakeupParam() {
  ReturnWakeupParam(&quor::RkNxclDeviceGetWakeupParam);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetMyTelNumber() {
  PushOwnText(&quor::RkNxclDeviceGetMyTelNumber);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetIMEI() { PushOwnText(&quor::RkNxclDeviceGetImei); }

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetTransmissionRate() {
  quor::pushIntResult(quor::RkNxclDeviceGetTransmissionRate());
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetStyle() {
  quor::pushIntResult(quor::RkNxclDeviceGetStyle());
}

// ---- com/corvane/system/DeviceControl (handle-style) ----

extern "C" void Java_com_corvane_system_DeviceControl_nativeGetDeviceState() {
  std::int32_t kind = quor::omHandleIF_getParamAsInt(1);  // 0 is the receiver's slot, empty for a static native
  quor::omHandleIF_popArguments();
  // Only these three kinds are passed on; the rest get -1 here, the same answer the porting
  // function has for unknown kinds.
  bool known = kind == 1 || kind == 2 || kind == 7;
  quor::omHandleIF_returnInt(known ? quor::RkDeviceGetState(kind) : -1);
}

extern "C" void Java_com_corvane_system_DeviceControl_nativeGetWakeupParam() {
  ReturnWakeupParam(&quor::RkDeviceGetWakeupParam);
}

// ---- com/nuvix/system/SubDisplay ----

extern "C" void Java_com_nuvix_system_SubDisplay_nativeGetDeviceInfo() {
  // These natives have the receiver in slot 0, so their Java arguments start at 1, unlike the
  // static DeviceControl natives above, which start at 0.
  quor::JavaObject* self = quor::nativeObjectParameter(0);
  quor::SubDisplayInfo info{};
  // A failed query or a null receiver gives 0 before the first field is written, so the Java
  // object is either filled completely or left as it was.
  if (quor::RkNxclSubDisplayGetDeviceInfo(quor::nativeIntParameter(1), &info) < 0 || !self) {
    quor::pushIntResult(0);
    return;
  }
  // The fields are found by name and type signature, so renaming one in the Java class needs the
  // same change here.
  quor::setIntFieldByName("_width", "I", self, info.width);
  quor::setIntFieldByName("_height", "I", self, info.height);
  quor::setIntFieldByName("_fullWidth", "I", self, info.fullWidth);
  quor::setIntFieldByName("_fullHeight", "I", self, info.fullHeight);
  quor::setIntFieldByName("_numColors", "I", self, info.numColors);
  // A boolean field takes 0 or 1, so another non-zero value is reduced to 1.
  quor::setIntFieldByName("_isColor", "Z", self, info.isColor != 0 ? 1 : 0);
  quor::pushIntResult(1);
}

extern "C" void Java_com_nuvix_system_SubDisplay_nativeSetViewPort() {
  std::int32_t a[7];
  // Slots 1 to 7 go into a[0] to a[6]: the display index, x, y and the four further values, in the
  // order the porting function takes them.
  for (std::uint32_t i = 0; i < 7; ++i) a[i] = quor::nativeIntParameter(i + 1);
  quor::pushIntResult(quor::RkNxclSubDisplaySetViewport(a[0], a[1], a[2], a[3], a[4], a[5], a[6]));
}

extern "C" void Java_com_nuvix_system_SubDisplay_nativeReleaseViewPort() {
  // Here 0 from the porting function becomes 1, whereas nativeSetViewPort passes its result on
  // unchanged.
  quor::pushIntResult(quor::RkNxclSubDisplayReleaseViewport(quor::nativeIntParameter(1)) == 0 ? 1 : 0);
}

// The wall paper reaches the sub-display when the application hands over to a handset
// function; until then only the last request is kept.
extern "C" void Java_com_nuvix_system_SubDisplay_nativeSetWallPaperImage() {
  std::int32_t index = quor::nativeIntParameter(1);
  quor::JavaObject* image = quor::nativeObjectParameter(2);
  if (image) {
    // The image is remembered by its kind, 1 for an off-screen image and 2 otherwise, and by the
    // number in _nId, not by the Java object.
    bool offScreen = quor::getIntFieldByName("isOffScreen", "Z", image) != 0;
    quor::subDisplayWallpaperRemember(index, offScreen ? 1 : 2, quor::getIntFieldByName("_nId", "I", image));
  } else {
    // A null image drops the remembered request whatever the index is.
    quor::subDisplayWallpaperForget();
  }
  quor::pushIntResult(1);
}

// ---- com/nuvix/phonedata/CallInfo ----

extern "C" void Java_com_nuvix_phonedata_CallInfo_nativeGetLastTime() { quor::pushIntResult(quor::DevCallInfoLastTime()); }
extern "C" void Java_com_nuvix_phonedata_CallInfo_nativeGetLastCharge() {
  quor::pushIntResult(quor::DevCallInfoLastCharge());
}
extern "C" void Java_com_nuvix_phonedata_CallInfo_nativeGetAmountTime() {
  quor::pushIntResult(quor::DevCallInfoAmountTime());
}
extern "C" void Java_com_nuvix_phonedata_CallInfo_nativeGetAmountCharge() {
  quor::pushIntResult(quor::DevCallInfoAmountCharge());
}

// ---- jp/co/dovra/cldc/nxcl12/system/DisplayBlinker ----

extern "C" void Java_jp_co_dovra_cldc_nxcl12_system_DisplayBlinker_nativeSetBacklightActive() {
  bool on = BooleanParameter(0);
  // Once the blinker has been interrupted, the light is left alone and Java gets -2. Besides
  // nativeSetInterruped, setPlatformInterruptFlag also lowers this flag.
  if (!quor::DevBlinkActive()) {
    quor::pushIntResult(-2);
    return;
  }
  quor::RkNxclDeviceSetBacklight(on);
  quor::pushIntResult(0);
}

extern "C" void Java_jp_co_dovra_cldc_nxcl12_system_DisplayBlinker_nativeSetInterruped() {
  // Lowers only the active flag; the blinking setting that nativeGetBlinking reports stays as it
  // was.
  quor::DevSetBlinkActive(false);
}

extern "C" void Java_jp_co_dovra_cldc_nxcl12_system_DisplayBlinker_nativeIsInterruped() {
  quor::pushIntResult(quor::DevBlinkActive() ? 0 : 1);
}

extern "C" void Java_jp_co_dovra_cldc_nxcl12_system_DisplayBlinker_nativeSetBlinking() {
  bool on = BooleanParameter(0);
  // Switching blinking on also ends an earlier interruption; switching it off leaves the active
  // flag alone.
  if (on) quor::DevSetBlinkActive(true);
  quor::setDisplayBlinking(on);
  // The line before only records the setting for nativeGetBlinking. This one changes the
  // backlight's mode, in which switching the light off really darkens it.
  quor::RkNxclDisplaySetBlinking(on);
}

extern "C" void Java_jp_co_dovra_cldc_nxcl12_system_DisplayBlinker_nativeGetBlinking() {
  quor::pushIntResult(quor::getDisplayBlinking() ? 1 : 0);
}
