// Toolkit events (see wex_event.h).
#include "ui/engine/wex_event.h"

#include "ui/engine/wex_component.h"
#include "ui/engine/wex_platform_ops.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Null until wexEvent_classInit has run; wexComponent_postEvent uses the refusing listener in that
// case.
VM_BSS WexEventListener gListener;

// The distinct response callbacks posted in this run (a handful of static functions).
constexpr int kMaxCallbacks = 32;
// Filled from the front and never cleared, so the first 0 marks the end of the used slots.
VM_BSS std::uint32_t gPostedCallbacks[kMaxCallbacks];

// One pass finds either the callback itself or the first free slot, which keeps entries distinct.
// Once all 32 slots are taken, a further callback is not recorded.
void rememberCallback(WexResponseCallback callback) {
  std::uint32_t word = wexFunctionWord(callback);
  for (std::uint32_t& slot : gPostedCallbacks) {
    if (slot == word) return;
    if (slot == 0) {
      slot = word;
      return;
    }
  }
}

std::int32_t refusingListener(WexResponseCallback, WexEventRecord*) {
  wexRaiseError(kWexErrorBadState);
  return 0;
}

}  // namespace

std::int32_t wexEvent_classInit(std::int32_t, const char* const*) {
  gListener = refusingListener;
  return 0;
}

void wexSetEventListener(WexEventListener listener) {
  if (!listener) return wexRaiseError(kWexErrorBadArgument);
  gListener = listener;
}

WexEventListener wexGetEventListener() { return gListener; }

std::int32_t wexComponent_postEvent(WexResponseCallback callback, WexEventRecord* event) {
  if (!callback) {
    wexRaiseError(kWexErrorBadState);
    return 0;
  }
  // Recorded before delivery, so the callback word is already accepted if the hook or the listener
  // answers at once.
  rememberCallback(callback);
  if (event->handle != kWexInvalidHandle) {
    if (WexEventHook hook = wexComponent_getEventHook(event->handle)) {
      // A result other than 0 means the hook has dealt with the event, and the listener does not
      // see it. With 0 the event goes on.
      if (std::int32_t result = hook(callback, event)) return result;
    }
  }
  return (gListener ? gListener : refusingListener)(callback, event);
}

std::int32_t wexComponent_postEventFull(WexResponseCallback callback, std::int32_t reserved, WexHandle handle,
                                        std::int32_t id, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                                        std::int32_t p4) {
  WexEventRecord event{reserved, handle, id, p1, p2, p3, p4};
  return wexComponent_postEvent(callback, &event);
}

std::int32_t wexComponent_notify(WexHandle handle, std::int32_t id, std::int32_t p1, std::int32_t p2,
                                 std::int32_t p3) {
  // Uses a callback that does nothing rather than null, because wexComponent_postEvent refuses
  // null with an error.
  return wexComponent_postEventFull(wexEvent_emptyResponse, 0, handle, id, p1, p2, p3, 0);
}

std::int32_t wexComponent_occupyScreen(WexResponseCallback callback, WexHandle handle) {
  return wexComponent_postEventFull(callback, 0, handle, kWexEventOccupyScreen, 0, 0, 0, 0);
}

void wexEvent_emptyResponse(const std::int32_t*) {}

bool wexEvent_isPostedCallback(std::uint32_t word) {
  // 0 stands for a free slot and would otherwise match one.
  if (word == 0) return false;
  for (std::uint32_t slot : gPostedCallbacks) {
    if (slot == word) return true;
  }
  return false;
}
