// Natives of the first class library's browser and call connections
// (jp/co/dovra/cldc/nxcl12/io/j2me/url and .../phoneto Protocol): each hands its text to
// the native-application launcher, which shows the handset function's dialog with the VM
// quiesced around it.
#include <cstdint>

#include "device/handset/launcher.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

namespace {

constexpr std::int32_t kBrowser = 1, kVoiceCall = 3;

// Launches the kind with the String's characters, the String pinned meanwhile; one that
// cannot be pinned raises OutOfMemoryError.
std::int32_t LaunchWithText(std::int32_t kind, quor::JavaString* text) {
  if (quor::objectLock(text) != 0) quor::throwOutOfMemoryError();
  if (quor::objectLock(text->value.get()) != 0) {
    quor::objectUnlock(text);
    quor::throwOutOfMemoryError();
  }
  std::int32_t result =
      quor::launchNativeAppBlocking(kind, quor::getStringChars(text), quor::getStringLength(text), nullptr, 0);
  quor::stringUnlock(text);
  return result;
}

}  // namespace

extern "C" void Java_jp_co_dovra_cldc_nxcl12_io_j2me_url_Protocol_nativeLaunchBrowser() {
  auto* url = reinterpret_cast<quor::JavaString*>(quor::nativeObjectParameter(0));
  if (!url) quor::throwByClassName("java/lang/NullPointerException");
  std::int32_t result = LaunchWithText(kBrowser, url);
  if (result == -101) quor::throwByClassName("java/lang/IllegalArgumentException");
  if (result == -102 || result == -4 || result == -99) quor::throwByClassName("java/io/IOException");
  quor::pushIntResult(result);
}

// With the flag set the number is only taken, not called.
extern "C" void Java_jp_co_dovra_cldc_nxcl12_io_j2me_phoneto_Protocol_nativeCall() {
  auto* number = reinterpret_cast<quor::JavaString*>(quor::nativeObjectParameter(0));
  bool checkOnly = quor::nativeIntParameter(1) != 0;
  if (!number) {
    quor::pushIntResult(-99);
    return;
  }
  quor::pushIntResult(checkOnly ? 0 : LaunchWithText(kVoiceCall, number));
}
