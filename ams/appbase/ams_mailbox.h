// The application manager's one-slot mailbox: every thread that asks something of the
// manager (keys and pointer events from the platform, VM events from the VM thread,
// push launches, the quit request) posts into it. A poster waits while the slot is
// full, except VM events, which go to a ring of their own so that the VM thread never
// waits for the manager, and the quit request, which is a flag.
#pragma once

#include <cstdint>

enum NAppAmsEventType : std::int32_t {
  kAmsEventInput = 0,
  kAmsEventPushLaunch = 1,
  kAmsEventQuit = 2,
  kAmsEventVm = 5,
};

struct NAppAmsEvent {
  std::int32_t type;
  void* record;
  std::int32_t code;
  std::int32_t value;
};

void NAppAmsMailboxOpen();
void NAppAmsMailboxClose();
// The PSAI event the manager waits on, made at power-on and deleted at power-off with the
// platform's other PSAI objects; without it the manager's wait polls every 10 ms.
void NAppAmsMailboxCreateWake();
void NAppAmsMailboxDeleteWake();
// Waits (10 ms at a time) while the slot is full; 0 when the mailbox is closed.
// VM events (type 5) never wait: they go into a ring of their own that the manager
// reads first, so the VM thread cannot block on a manager that waits for the VM; a
// quit request is a flag that never waits (the manager posts it to itself).
std::int32_t NAppAmsPostEvent(std::int32_t type, void* record, std::int32_t code, std::int32_t value);
// Waits without limit for the next event; false when the mailbox was closed meanwhile.
bool NAppAmsWaitEvent(NAppAmsEvent* event);

// The handset's end key in input events.
constexpr std::int32_t kAmsKeyEnd = 19;
// For the manager while it is busy (a download): takes the input event waiting in the
// slot, whose screen is not up, and says whether it was a press of the key. Other
// events stay for the next wait.
bool NAppAmsTakeKeyPress(std::int32_t code);
