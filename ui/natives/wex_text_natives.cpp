// The natives of com/ombrel/wex/WexLabel, WexTitle and WexTicker: creation and
// deletion (with a class finalizer each), setText from a Java string (null: no text), the type codes
// and the ticker's scroll step.
#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_label.h"
#include "ui/widgets/wex_title_ticker.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

struct TextClass {
  const char* name;
  WexHandle (*create)(std::int32_t);
  void (*destroy)(WexHandle);
  quor::NativeFinalizerRecord finalizer;
};

TextClass gLabel = {"com/ombrel/wex/WexLabel", wexLabel_create, wexLabel_delete, {}};
TextClass gTitle = {"com/ombrel/wex/WexTitle", wexTitle_create, wexTitle_delete, {}};
TextClass gTicker = {"com/ombrel/wex/WexTicker", wexTicker_create, wexTicker_delete, {}};

template <TextClass* C>
int finalize(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) C->destroy(h);
  return 0;
}

template <TextClass* C>
void init() {
  quor::ClassRecord* clazz = quor::nativeFindClass(C->name);
  if (!clazz) return pushIntResult(0);
  C->finalizer = {nullptr, clazz, finalize<C>};
  quor::registerNativeFinalizer(&C->finalizer);
  pushIntResult(1);
}

template <TextClass* C>
void create() {
  WexHandle h = C->create(nativeIntParameter(0));
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

}  // namespace

extern "C" {

void Java_com_ombrel_wex_WexLabel_nativeInit() { init<&gLabel>(); }
void Java_com_ombrel_wex_WexLabel_nativeCreate() { create<&gLabel>(); }
void Java_com_ombrel_wex_WexLabel_nativeDelete() { wexLabel_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexLabel_setText() { wexNative_setReceiverText(wexLabel_setText); }
void Java_com_ombrel_wex_WexLabel_nativeGetLabelNo() { pushIntResult(kWexLabelType); }

void Java_com_ombrel_wex_WexTitle_nativeInit() { init<&gTitle>(); }
void Java_com_ombrel_wex_WexTitle_nativeCreate() { create<&gTitle>(); }
void Java_com_ombrel_wex_WexTitle_nativeDelete() { wexTitle_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexTitle_setText() { wexNative_setReceiverText(wexTitle_setText); }
void Java_com_ombrel_wex_WexTitle_nativeGetTitleNo() { pushIntResult(kWexTitleType); }

void Java_com_ombrel_wex_WexTicker_nativeInit() { init<&gTicker>(); }
void Java_com_ombrel_wex_WexTicker_nativeCreate() { create<&gTicker>(); }
void Java_com_ombrel_wex_WexTicker_nativeDelete() { wexTicker_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexTicker_setText() { wexNative_setReceiverText(wexTicker_setText); }
void Java_com_ombrel_wex_WexTicker_nativeGetTickerNo() { pushIntResult(kWexTickerType); }
void Java_com_ombrel_wex_WexTicker_update() { wexTicker_update(wexNative_receiverHandle()); }

}  // extern "C"
