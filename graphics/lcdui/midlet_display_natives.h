// The VM host's natives and helpers that reach the display: the video property record,
// the MIDlet's screen clearing at start, whether a displayable needs the null
// displayable behind it, and the instance test over a list of class names.
#pragma once

#include <cstdint>

#include "graphics/screen/gfx_display.h"

namespace quor {

struct JavaObject;

// Cleared, filled from RkDisplayGetInfo, marked fetched in omVmState; VM thread.
const RkDisplayInfo* omVideo_getProperty();
// 1 when the object's class, or a superclass below java/lang/Object, is one of the
// NULL-terminated class names (missing classes are skipped); else 0.
std::int32_t isInstanceOfAny(JavaObject* object, const char* const* classNames);
// Fills the virtual screen white; fatal "Can't get video property.", "Can't create
// graphics context." or "Invalid virtual screen size." when it cannot.
void omMidlet_clearScreen();
// true unless the displayable is an Alert (or of a subclass of it).
bool omMidlet_needNullDisplayable(JavaObject* displayable);

}  // namespace quor
