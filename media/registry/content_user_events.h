// The event functions of sound-chip content: a user event n found in the content reaches
// Java as event 0x10000 + n of a type named for the content, with n as its int parameter.
//
// A user event is the exclusive message 43 79 06 7F 10 n F7 of a score. The type is
// "jp.co.dravol.smaf.User" (phrases "jp.co.dravol.smaf.phrase.User", voice scripts
// "jp.co.dravol.hvscript.User"), the name under which the Java player posts it to its
// listeners.
#pragma once

#include "media/registry/media_handler.h"

namespace quor {

const MediaEventFunctions* smafUserEvents();         // "jp.co.dravol.smaf.User"
const MediaEventFunctions* phraseUserEvents();       // "jp.co.dravol.smaf.phrase.User"
const MediaEventFunctions* voiceScriptUserEvents();  // "jp.co.dravol.hvscript.User"
// Content without user events (SMAF audio): no type, no parameters.
const MediaEventFunctions* noUserEvents();

}  // namespace quor
