// What every toolkit native shares: the component handle of a Java component object
// (its int field "wexHandle", looked up once per VM run), and the GUI event listener
// that puts toolkit events into the VM's GUI event queue.
//
// Handles that Java passes as plain ints are checked before the engine sees them: a
// graphics handle must be 0, -1 or live (RkGraphicsIsLive), else IllegalArgumentException
// "not a live graphics handle"; a font -1 (a toolkit error, as defined) or live
// (RkFontIsLive), else "not a live font handle"; an image -1 (none) or a live image
// handle, else "not a live image". A response word that comes back from Java
// is called only when it is a callback the toolkit posted in this run
// (wexEvent_isPostedCallback), so a changed or stale word is ignored.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

// 1 when the field index is known; looks it up in com/ombrel/wex/WexComponent.
bool wexNative_initHandleField();
// The "wexHandle" field of a Java component object.
WexHandle wexNative_getHandle(const void* object);
// The handle of the running native's receiver.
WexHandle wexNative_receiverHandle();

// Sets the receiver's text from the running native's String parameter 1 through the
// engine setter; a null string sets an empty text, a negative result (no memory) throws
// OutOfMemoryError.
using WexTextSetter = std::int32_t (*)(WexHandle, const char16_t*, std::int32_t);
void wexNative_setReceiverText(WexTextSetter setter);

// The graphics handle in the running native's int parameter: 0 and -1 (no graphics, which
// draw nothing) or a live context; anything else throws IllegalArgumentException.
std::int32_t wexNative_graphicsParameter(int index);
// The font handle in the running native's int parameter: -1 (which the engine refuses as
// a toolkit error) or a live font; anything else throws IllegalArgumentException.
std::int32_t wexNative_fontParameter(int index);
// The image handle in the running native's int parameter: -1 (none) or a live image
// handle; anything else throws IllegalArgumentException.
std::int32_t wexNative_imageParameter(int index);

// Hands the event to the VM host's GUI queues; a full queue ends the run.
std::int32_t wexGuiEventListener(WexResponseCallback callback, WexEventRecord* event);
