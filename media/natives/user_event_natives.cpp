// Natives of what a player's events tell (MediaEventController) and of a handler's user
// classes (MediaUserController and MediaControl's user-class natives). Texts come in the
// grow-and-retry form; the controller natives expect the table their lookup gave, and a
// table of 0 gives null or -1 without a call.
#include <cstdint>
#include <cstring>

#include "media/natives/grown_text.h"
#include "media/natives/media_native_support.h"
#include "vm/memory/heap_buffer.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

const MediaEventFunctions* Events() { return TableParameter<MediaEventFunctions>(0); }
const MediaUserFunctions* User() { return TableParameter<MediaUserFunctions>(0); }

using EventText = std::int32_t (*)(std::int32_t, std::int32_t, std::uint16_t*, std::int32_t);
using EventValue = std::int32_t (*)(std::int32_t, std::int32_t);

// (table, player, event)
void PushEventText(EventText MediaEventFunctions::*function) {
  const MediaEventFunctions* f = Events();
  if (!f) return pushObjectResult(nullptr);
  std::int32_t player = nativeIntParameter(1), event = nativeIntParameter(2);
  PushGrownText([&](std::uint16_t* out, std::int32_t capacity) { return (f->*function)(player, event, out, capacity); });
}

void PushEventValue(EventValue MediaEventFunctions::*function) {
  const MediaEventFunctions* f = Events();
  pushIntResult(f ? (f->*function)(nativeIntParameter(1), nativeIntParameter(2)) : -1);
}

// Calls the user function with (a, b, c) and the int array of argument 4 in a heap buffer
// of its length, the buffer copied back into the array afterwards when asked; -1 without
// a table, for an empty or null array and when no buffer can be had.
template <typename Values>
void PushWithValues(std::int32_t (*MediaUserFunctions::*function)(std::int32_t, std::int32_t, std::int32_t, Values,
                                                                   std::int32_t),
                    bool copyBack) {
  const MediaUserFunctions* f = User();
  auto* values = fromVmWord<JavaArray>(nativeParameter(4));
  std::int32_t count = values ? getIntArrayLength(values) : 0;
  auto* buffer = f && count > 0 ? static_cast<std::int32_t*>(allocHeapBuffer(static_cast<std::int64_t>(count) * 4)) : nullptr;
  if (!buffer) return pushIntResult(-1);
  values = fromVmWord<JavaArray>(nativeParameter(4));  // the allocation may have moved it
  std::memcpy(buffer, getIntArrayData(values), static_cast<std::size_t>(count) * 4);
  pushIntResult((f->*function)(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), buffer, count));
  if (copyBack) std::memcpy(getIntArrayData(values), buffer, static_cast<std::size_t>(count) * 4);
  freeHeapBuffer(buffer);
}

}  // namespace

extern "C" {

// com/ombrel/media/core/MediaEventController

void Java_com_ombrel_media_core_MediaEventController_nativeGetFuncID() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h ? TableReference<MediaEventFunctions>(h->eventFunctions) : 0);
}

void Java_com_ombrel_media_core_MediaEventController_nativeGetErrorCause() {
  PushEventText(&MediaEventFunctions::errorCause);
}

void Java_com_ombrel_media_core_MediaEventController_nativeGetUserType() {
  PushEventText(&MediaEventFunctions::userType);
}

void Java_com_ombrel_media_core_MediaEventController_nativeGetUserParamString() {
  PushEventText(&MediaEventFunctions::userParameterString);
}

void Java_com_ombrel_media_core_MediaEventController_nativeGetUserParamType() {
  PushEventValue(&MediaEventFunctions::userParameterType);
}

void Java_com_ombrel_media_core_MediaEventController_nativeGetUserParamInt() {
  PushEventValue(&MediaEventFunctions::userParameterInt);
}

// com/ombrel/media/core/MediaUserController: (table, a, b, c, ...)

void Java_com_ombrel_media_core_MediaUserController_nativeGetFuncID() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h ? TableReference<MediaUserFunctions>(h->userFunctions) : 0);
}

void Java_com_ombrel_media_core_MediaUserController_nativeSetParam() {
  PushWithValues(&MediaUserFunctions::setParameters, false);
}

// The buffer goes back into the array whatever the function answered.
void Java_com_ombrel_media_core_MediaUserController_nativeGetParam() {
  PushWithValues(&MediaUserFunctions::getParameters, true);
}

void Java_com_ombrel_media_core_MediaUserController_nativeGetString() {
  const MediaUserFunctions* f = User();
  if (!f) return pushObjectResult(nullptr);
  std::int32_t a = nativeIntParameter(1), b = nativeIntParameter(2), c = nativeIntParameter(3);
  PushGrownText([&](std::uint16_t* out, std::int32_t capacity) { return f->getString(a, b, c, out, capacity); });
}

void Java_com_ombrel_media_core_MediaUserController_nativeSetString() {
  const MediaUserFunctions* f = User();
  if (!f) return pushIntResult(-1);
  auto* text = fromVmWord<JavaString>(nativeParameter(4));
  if (!text) return nativeThrow("java/lang/NullPointerException");
  stringLock(text);
  pushIntResult(f->setString(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), getStringChars(text),
                             getStringLength(text)));
  stringUnlock(text);
}

// com/ombrel/media/core/MediaControl: the handler's user classes.

void Java_com_ombrel_media_core_MediaControl_nativeGetUserClassCount() {
  const MediaHandler* h = HandlerParameter(0);
  pushIntResult(h && h->userFunctions ? h->userFunctions->classCount() : 0);
}

// (handler, index, out): the class's name, its id into out[0].
void Java_com_ombrel_media_core_MediaControl_nativeGetUserClass() {
  const MediaHandler* h = HandlerParameter(0);
  if (!h || !h->userFunctions) return pushObjectResult(nullptr);
  std::int32_t index = nativeIntParameter(1), id = 0, count = -1, capacity = 0;
  PushGrownText([&](std::uint16_t* out, std::int32_t room) {
    capacity = room;
    return count = h->userFunctions->userClass(index, &id, out, room);
  });
  auto* out = fromVmWord<JavaArray>(nativeParameter(2));
  if (count >= 0 && count <= capacity && out && getIntArrayLength(out) > 0) setIntArrayElement(out, 0, id);
}

}  // extern "C"
