// Natives of jp/co/dovra/cldc/cvcl20/NativeJoinnerThread: its queue, where the CVCL
// workers post their completions (4 events of n ints and 4 spare ints).
#include "vmhost/platform_notify.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_invoke.h"

extern "C" void Java_jp_co_dovra_cldc_cvcl20_NativeJoinnerThread_initEventQueue() {
  std::int32_t eventInts = quor::nativeIntParameter(1);
  if (eventInts < 1 || eventInts > 255) quor::throwByClassName("java/lang/IllegalArgumentException");
  quor::pushIntResult(quor::omCvclJoinerThread_createQueue(eventInts));
}
