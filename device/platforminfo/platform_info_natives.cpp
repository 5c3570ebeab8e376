// What Java code learns of the platform and of the running application: the screen and
// input abilities and the software texts (com/ombrel/util/SystemProperties), the
// application's attributes and trust (DeclaredPermissions, SecurityManagerImpl), the
// media type of each kind of media data, and the one-line natives of the NXCL utility, application manager and
// extension-library classes.
#include <cstdint>
#include <string>

#include "device/handset/native_ui_requests.h"
#include "device/platforminfo/media_info.h"
#include "device/textcheck/text_constraint_check.h"
#include "graphics/lcdui/midlet_display_natives.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"
#include "vmhost/handset_properties.h"
#include "vmhost/vm_launch.h"
#include "vmhost/vm_life_cycle.h"
#include "vmhost/vm_modules.h"

using namespace quor;

namespace {

constexpr std::int32_t kLayoutNormal = 0, kLayoutFullScreen = 1;
constexpr std::int32_t kProfileVersions = 9;
// Both the first buffer size and the amount added on each retry in wholeAppProperty, so sizes run
// 1024, 2048, 3072 and so on.
constexpr std::int32_t kPropertyStepBytes = 1024;

// Both pointers stay null until initializeFieldIndex stores them. The getters below read through
// them without a check, so that native has to run before any of them.
VM_BSS const RkDisplayInfo* video;
VM_BSS const omPlatformInfo* platform;
// Measured once by initializeFieldIndex and then only read back; a later layout change does not
// alter these two values.
VM_BSS std::int32_t fullScreenWidth;
VM_BSS std::int32_t fullScreenHeight;

// Reads the handle from video on each call instead of keeping it, so the size asked of it belongs
// to the screen image of that moment. Before initialization it yields the invalid handle.
RkImageHandle screenImage() { return video ? static_cast<RkImageHandle>(video->screen) : kRkInvalidHandle; }

void pushUtf8(const char* text) {
  pushObjectResult(nativeNewStringFromUtf8(text, static_cast<std::int32_t>(std::char_traits<char>::length(text))));
}

// The length comes from the structure, so unlike pushUtf8 this does not look for a terminator.
void pushPlatformText(const omPlatformText& text) { pushObjectResult(nativeNewStringFromChars(text.chars, text.length)); }

JavaString* stringParameter(std::int32_t index) { return reinterpret_cast<JavaString*>(nativeObjectParameter(index)); }

// The attribute's whole value in a heap buffer grown a step at a time for as long as the
// value fills it; null when absent or empty.
JavaString* wholeAppProperty(JavaString* name) {
  // The key is a separate UTF-8 copy, so the Java string is not touched again while the loop
  // allocates and retries.
  std::string key = getStringUtf8(name);
  for (std::int32_t size = kPropertyStepBytes;; size += kPropertyStepBytes) {
    auto* buffer = static_cast<char*>(allocHeapBuffer(size));
    if (!buffer) throwOutOfMemoryError();
    std::int32_t length = omAppProperty_get(key.c_str(), buffer, size);
    // A full buffer may hold a value that was cut off or one that fits exactly, and the two look
    // the same, so both go round again. A value of 1500 bytes fills 1024, then leaves room in 2048
    // and is accepted; one of exactly 1024 bytes also takes the second pass.
    if (length == size) {
      // Nothing is carried over: the next pass reads the value from its start into a larger
      // buffer, so this one is released first.
      freeHeapBuffer(buffer);
      continue;
    }
    // The string is built from the buffer's bytes, so this must come before the release below. A
    // length of zero or less gives null.
    JavaString* value = length > 0 ? nativeNewStringFromUtf8(buffer, length) : nullptr;
    freeHeapBuffer(buffer);
    return value;
  }
}

}  // namespace

// Writes through out on every path, including the failing one, so out must point to valid storage.
std::int32_t quor::RkMediaInfoGetMediaType(std::int32_t kind, std::int32_t* out) {
  switch (kind) {
    case 2: *out = 356; return 0;
    case 3: *out = 556; return 0;
    default: *out = 0; return -1;
  }
}

// The full-screen size is the screen image's while the full-screen layout is on.
extern "C" void Java_com_ombrel_util_SystemProperties_initializeFieldIndex() {
  // Must come before the measuring below, because screenImage() finds the image through video.
  video = omVideo_getProperty();
  platform = omPlatformInfo_get();
  // The two sizes have to be read between the layout switches. Afterwards the normal layout is set
  // whatever layout was on before the call.
  RkDisplaySetLayout(kLayoutFullScreen);
  fullScreenWidth = RkImageGetWidth(screenImage());
  fullScreenHeight = RkImageGetHeight(screenImage());
  RkDisplaySetLayout(kLayoutNormal);
}

// The virtual size is asked of the screen image on every call, while the full-screen getters
// return the stored measurement.
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetVirtualWidth() { pushIntResult(RkImageGetWidth(screenImage())); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetVirtualHeight() { pushIntResult(RkImageGetHeight(screenImage())); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetFullScreenWidth() { pushIntResult(fullScreenWidth); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetFullScreenHeight() { pushIntResult(fullScreenHeight); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeIsColor() { pushIntResult(video->isColor ? 1 : 0); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeNumColors() { pushIntResult(video->colorCount); }
extern "C" void Java_com_ombrel_util_SystemProperties_hasRepeatEvents() { pushIntResult(video->hasRepeatEvents ? 1 : 0); }
extern "C" void Java_com_ombrel_util_SystemProperties_hasPointerEvents() { pushIntResult(video->hasPointerEvents ? 1 : 0); }
extern "C" void Java_com_ombrel_util_SystemProperties_hasPointerMotionEvents() {
  pushIntResult(video->hasPointerMotionEvents ? 1 : 0);
}
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetSoftkeyCount() { pushIntResult(video->softkeyCount); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetVendorName() { pushUtf8(platform->vendorName); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetVendorVersion() { pushUtf8(platform->vendorVersion); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetProfileType() { pushIntResult(platform->profileType); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetStartupType() { pushIntResult(platform->startupType); }

extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetProfileVersion() {
  std::int32_t i = nativeIntParameter(0);
  // Valid indexes are 0 to 8; a negative index or 9 and above gives an empty string and never
  // reaches the array.
  pushUtf8(i >= 0 && i < kProfileVersions ? platform->profileVersions[i] : "");
}

extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetVMVersion() { pushPlatformText(platform->vmVersion); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetVMInformation() { pushPlatformText(platform->vmInformation); }
extern "C" void Java_com_ombrel_util_SystemProperties_nativeGetVMDetail() { pushPlatformText(platform->vmDetail); }

extern "C" void Java_com_ombrel_security_midp20_DeclaredPermissions_nativeGetAppProperty() {
  JavaString* name = stringParameter(0);
  if (!name) throwByClassName("java/lang/NullPointerException");
  // Java receives null both for an absent attribute and for an empty one, so it cannot tell them
  // apart.
  pushObjectResult(wholeAppProperty(name));
}

extern "C" void Java_com_ombrel_security_midp20_DeclaredPermissions_nativeIsTrusted() {
  pushIntResult(omApp_isTrusted() ? 1 : 0);
}

// This and the next native hand the answer on as it comes, without reducing it to 1 or 0 as
// nativeIsTrusted does.
extern "C" void Java_jp_co_dovra_cldc_nxcl12_nxcl_Utility_nativeGetOpglSupport() { pushIntResult(omApp_isOpglEnabled()); }
extern "C" void Java_jp_co_dovra_cldc_nxcl12_nxcl_Utility_nativeGetDrsSupport() { pushIntResult(omApp_isRotateEnabled()); }

extern "C" void Java_jp_co_dovra_cldc_nxcl12_nxcl_Utility_nativeVerifyText() {
  JavaString* text = stringParameter(0);
  std::int32_t kind = nativeIntParameter(1);
  // A null text is answered with 1 without consulting the check, and before any lock is taken.
  if (!text) {
    pushIntResult(1);
    return;
  }
  // The character pointer is fetched and used only while the string is locked. The verdict is kept
  // in a local so that the unlock comes before the result is pushed.
  stringLock(text);
  std::int32_t fits = TextVerifyForUtility(kind, reinterpret_cast<const char16_t*>(getStringChars(text)),
                                           getStringLength(text));
  stringUnlock(text);
  pushIntResult(fits);
}

extern "C" void Java_jp_co_dovra_cldc_nxcl12_nxcl_ApplicationManagerImpl_nativeSetMenu() {
  // The request reports success as 0 while Java expects 1 for it, so the result is turned round: 0
  // becomes 1 and anything else becomes 0.
  pushIntResult(DevUiRequestFunctionMenu(nativeIntParameter(0)) == 0 ? 1 : 0);
}

// Always answers yes, yet getClassNames supplies null in place of a list, so the Java caller has
// to cope with null.
extern "C" void Java_jp_co_dovra_cldc_extlib_ExtLibInitializer_needToInitialize() { pushIntResult(1); }
extern "C" void Java_jp_co_dovra_cldc_extlib_ExtLibInitializer_getClassNames() { pushObjectResult(nullptr); }
