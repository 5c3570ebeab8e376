// Toolkit events: what a component posts passes its event hook, then the toolkit's
// event listener, which the component natives point at the VM's GUI event queue. A
// response callback travels with each event and is called when the Java side answers.
#pragma once

#include <cstdint>

#include "ui/engine/wex_types.h"

// Class 0x8: installs the default listener, which raises error 5.
std::int32_t wexEvent_classInit(std::int32_t optionCount, const char* const* options);

void wexSetEventListener(WexEventListener listener);
WexEventListener wexGetEventListener();

std::int32_t wexComponent_postEvent(WexResponseCallback callback, WexEventRecord* event);
std::int32_t wexComponent_postEventFull(WexResponseCallback callback, std::int32_t reserved, WexHandle handle,
                                        std::int32_t id, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                                        std::int32_t p4);
// Posts with the empty response callback.
std::int32_t wexComponent_notify(WexHandle handle, std::int32_t id, std::int32_t p1 = 0, std::int32_t p2 = 0,
                                 std::int32_t p3 = 0);
std::int32_t wexComponent_occupyScreen(WexResponseCallback callback, WexHandle handle);

// The empty response of wexComponent_notify.
void wexEvent_emptyResponse(const std::int32_t* response);
// Whether a callback word came from a posted event of this run: the Java side hands
// the word back, and only callbacks the toolkit itself posted may be called.
bool wexEvent_isPostedCallback(std::uint32_t word);
