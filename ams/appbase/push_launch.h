// The application manager's side of push: the push slot (one push waiting for its
// permission check and launch, with its connection), NAppAmsLaunchByPush for the push
// thread and the GUI, the check of a waiting push, and the manager's push host services.
//
// The slot goes pending, accepted (after the permission check: domain tables, saved
// state, the question, the answer saved), free. In standby a push asks the platform to
// start the manager, whose loop serves a waiting push first; after the run the
// connection's pending input is discarded. A push for another suite while one runs
// suspends it, asks, then stops it (the pushed one starts next) or resumes it; a push
// for the running suite is ignored, except a SIP push while it is suspended.
#pragma once

#include <cstdint>
#include <string>

#include "ams/push/push_service.h"

// 0 accepted or ignored (a push for the application that runs), kPushLaunchBusy not
// taken (another push waits for its question; the request is still posted), -1
// refused: the application is not installed. With the handset in standby the manager is
// started to take the push.
std::int32_t NAppAmsLaunchByPush(const NAppPushEvent* event, const char* connection);
// 0 no push, 1 launch it, 3 declined (the permission check said no).
std::int32_t NAppAmsCheckPendingPush();
// The accepted push's record and connection (state 2 only); false when none.
bool NAppAmsAcceptedPush(NAppPushEvent* event, std::string* connection);
// The slot goes free (a run starts); the connection text stays for the discard after it.
void NAppAmsPushSlotRelease();
// Has the push's connection discard its pending input, hands it to the SIP service and
// forgets it.
void NAppAmsPushForgetConnection();
// For the GUI's push and history views, on the caller's thread.
// The module's one launch record, cleared, for the caller to fill.
NAppPushEvent* NAppPushGetEventRecord();
// 0 when "_MIDletDB" holds its name and vendor, -1 when not, -2 without a record.
std::int32_t NAppIsApplicationInstalled(const NAppPushEvent* event);
// 1 when the application can be launched (its first MIDlet's class is filled in), -2 not
// installed, -4 its stored copies cannot be read.
std::int32_t NAppAmsCheckInstalled(NAppPushEvent* event);
std::int32_t NAppPushCheckApplication();  // NAppAmsCheckInstalled on the module's record
void NAppPushPostEvent(const NAppPushEvent* event);

// Starts push with the manager's host services (platform start); 0 or the error.
std::int32_t NAppPushStart();
void NAppPushStop();
