// The null displayables: classes of displayables that draw the screen themselves and
// never need the display's update (the library's NullDisplayable, the sprite canvases).
// Names are internal class names with slashes; the list lives for one VM run.
#pragma once

#include <cstdint>

namespace quor {
struct JavaObject;
}

// Creates the list when missing, holding "javax/microedition/midlet/NullDisplayable": 0.
std::int32_t initNullDisplayableNames();
bool hasNullDisplayableNames();
// 0, or -1 when the list is missing or full or the name is too long; a name already
// listed is not listed twice.
std::int32_t addNullDisplayableName(const char* name);
void removeNullDisplayableName(const char* name);
// 1 when the object's class or one of its superclasses (java/lang/Object left out) is
// listed; a name whose class does not load matches nothing.
std::int32_t isNullDisplayable(const quor::JavaObject* object);
