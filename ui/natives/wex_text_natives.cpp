// The natives of com/ombrel/wex/WexLabel, WexTitle and WexTicker: creation and
// deletion (with a class finalizer each), setText from a Java string (null: no text), the type codes
// and the ticker's scroll step.
#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_class_natives.h"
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

// The address of this table is the template argument of wexClassInit and wexClassCreate, so each
// widget class gets its own instantiation. The name, create and delete entries of a row must
// belong to the same widget.
WexClassNatives gLabel = {"com/ombrel/wex/WexLabel", wexLabel_create, wexLabel_delete, {}};
WexClassNatives gTitle = {"com/ombrel/wex/WexTitle", wexTitle_create, wexTitle_delete, {}};
WexClassNatives gTicker = {"com/ombrel/wex/WexTicker", wexTicker_create, wexTicker_delete, {}};

}  // namespace

extern "C" {

// Init and create go through the class table; the natives below them call the widget functions
// directly.
void Java_com_ombrel_wex_WexLabel_nativeInit() { wexClassInit<&gLabel>(); }
void Java_com_ombrel_wex_WexLabel_nativeCreate() { wexClassCreate<&gLabel>(); }
// The handle arrives as the first int argument here, while setText and update work from the
// receiver object.
void Java_com_ombrel_wex_WexLabel_nativeDelete() { wexLabel_delete(nativeIntParameter(0)); }
// The shared helper does the work for the receiver; the function passed in decides which widget
// kind the text goes to.
void Java_com_ombrel_wex_WexLabel_setText() { wexNative_setReceiverText(wexLabel_setText); }
// Hands Java the toolkit's own constant, so a changed type code needs no edit here.
void Java_com_ombrel_wex_WexLabel_nativeGetLabelNo() { pushIntResult(kWexLabelType); }

void Java_com_ombrel_wex_WexTitle_nativeInit() { wexClassInit<&gTitle>(); }
void Java_com_ombrel_wex_WexTitle_nativeCreate() { wexClassCreate<&gTitle>(); }
void Java_com_ombrel_wex_WexTitle_nativeDelete() { wexTitle_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexTitle_setText() { wexNative_setReceiverText(wexTitle_setText); }
void Java_com_ombrel_wex_WexTitle_nativeGetTitleNo() { pushIntResult(kWexTitleType); }

void Java_com_ombrel_wex_WexTicker_nativeInit() { wexClassInit<&gTicker>(); }
void Java_com_ombrel_wex_WexTicker_nativeCreate() { wexClassCreate<&gTicker>(); }
void Java_com_ombrel_wex_WexTicker_nativeDelete() { wexTicker_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexTicker_setText() { wexNative_setReceiverText(wexTicker_setText); }
void Java_com_ombrel_wex_WexTicker_nativeGetTickerNo() { pushIntResult(kWexTickerType); }
// Reads no argument and pushes no result: the size of the step is left to wexTicker_update.
void Java_com_ombrel_wex_WexTicker_update() { wexTicker_update(wexNative_receiverHandle()); }

}  // extern "C"
