// The natives of com/ombrel/wex/AbstractWexGUIEvent (the event ids and the field
// indexes) and of javax/microedition/lcdui/WexGUIEvent.notifyDone, which calls the
// response callback that travelled with the event.
#include <cstdint>

#include "ui/engine/wex_event.h"
#include "vm/memory/heap.h"
#include "vm/memory/temporary_roots.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"

using quor::pushIntResult;

namespace {

enum EventField { kEventId, kHandle, kType, kParam1, kParam2, kParam3, kParam4, kResponse, kFieldCount };
const char* const kFieldNames[kFieldCount] = {"eventID", "componentHandle", "type",   "param1",
                                              "param2",  "param3",          "param4", "responseHandler"};

// Eight words of permanent space: the fields' word indexes.
VM_BSS std::uint32_t* gFields;

}  // namespace

extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeInit() {
  std::uint32_t* block = quor::allocPermanent(kFieldCount);
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/AbstractWexGUIEvent");
  if (!block || !clazz) return pushIntResult(0);
  for (int i = 0; i < kFieldCount; ++i) block[i] = quor::getFieldIndex(kFieldNames[i], "I", clazz);
  gFields = block;
  pushIntResult(1);
}

extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeGetRepaint() { pushIntResult(kWexEventRepaint); }
extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeGetRepaintScreen() {
  pushIntResult(kWexEventRepaintScreen);
}
extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeGetOccupyScreen() {
  pushIntResult(kWexEventOccupyScreen);
}
extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeGetReleaseScreen() {
  pushIntResult(kWexEventReleaseScreen);
}
extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeGetOccupyInputEvent() {
  pushIntResult(kWexEventOccupyInput);
}
extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeGetReleaseInputEvent() {
  pushIntResult(kWexEventReleaseInput);
}
extern "C" void Java_com_ombrel_wex_AbstractWexGUIEvent_nativeGetNotifyPrefSizeChanged() {
  pushIntResult(kWexEventPreferredSizeChanged);
}

// The response word comes back from Java: only a callback the toolkit posted in this
// run is called, so a changed or stale word never becomes a jump.
extern "C" void Java_javax_microedition_lcdui_WexGUIEvent_notifyDone() {
  if (!gFields) return;
  quor::JavaObject* event = quor::nativeObjectParameter(0);
  // The callback may allocate, and so collect: the event stays a root until it returns.
  quor::TemporaryRootsScope roots;
  quor::pushTemporaryRoot(&event);
  auto field = [&](EventField f) { return quor::getIntField(gFields[f], event); };
  std::int32_t response[7] = {field(kEventId), field(kHandle), field(kType),  field(kParam1),
                              field(kParam2),  field(kParam3), field(kParam4)};
  auto word = static_cast<std::uint32_t>(field(kResponse));
  if (!wexEvent_isPostedCallback(word)) return;
  wexFunctionFromWord<WexResponseCallback>(word)(response);
}
