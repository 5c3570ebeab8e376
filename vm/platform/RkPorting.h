// The porting glue between the VM and the platform: start and end of the porting
// layer, the VM's wake-up event and event lock, trace output, clock and console
// wrappers, the shared stub bodies and the media registry forwarders. Results follow
// the platform rule: 0 or more for success, negative for failure.
#pragma once

#include <cstdint>

std::int32_t RkPlatformInitialize();
std::int32_t RkPlatformFinalize();

// VmWakeupEvent: set by any thread that posted a VM event, waited on and reset only
// by the VM thread.
std::int32_t RkWakeupEventCreate();  // -1 when no event could be made
std::int32_t RkWakeupEventDelete();
// 0 signalled (and reset at once), -1 timed out or failed (nothing reset); -1 = no limit.
std::int32_t RkWakeupEventWait(std::int32_t milliseconds);
std::int32_t RkWakeupEventSet();
std::int32_t RkWakeupEventReset();

// VmEventLock: guards the VM event queues; not recursive (a second take gives -2).
std::int32_t RkEventLockCreate();  // -1 when no mutex could be made
std::int32_t RkEventLockDelete();
std::int32_t RkEventLock();
std::int32_t RkEventUnlock();

extern std::int32_t VmWakeupEvent;
extern std::int32_t VmEventLock;

// Trace output (PortTrace).
constexpr std::int32_t kPortTraceBufferSize = 102400;
std::int32_t RkTraceInitialize();
void RkTraceFinalize();
// 0 printed; -1 no trace mutex or null format; -2 formatting failed; -3 the text
// would fill the whole buffer or more; -4 the sink failed.
std::int32_t nxc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::int32_t RkTimeGetTick(std::uint32_t* high, std::uint32_t* low);
std::int32_t RkTimeGetCurrent(std::uint32_t* high, std::uint32_t* low);
std::int32_t RkConsolePutChar(std::int32_t character);
void RkConsolePutWideChar(std::int32_t character);

using RkNativeFunction = void (*)();
RkNativeFunction RkNativeTableLookup(const char* className, const char* methodName);

std::int32_t RkWexPlatformInitialize();
std::int32_t RkMediaPropertiesRegister();
std::int32_t RkBluetoothPropertiesRegister();
// The added-property table created afresh with the media and Bluetooth defaults, as the
// platform's start makes it (also for runs without a platform, such as vmrun); 0 or -1.
std::int32_t RkPlatformPropertiesInitialize();

// Shared stub bodies.
void RkStubNoOp();
std::int32_t RkStubZero();
std::int32_t RkStubNoText(const char** text);
std::int32_t RkStubNoIndexedText(std::int32_t index, const char** text);
std::int32_t returnMinusOne();

// Media registry.
constexpr std::int32_t kRkMediaTypeCount = 5;
struct RkMediaHandler {
  std::int32_t type;
};
const std::int32_t* RkMediaGetSupportedTypes(std::int32_t* count);
const RkMediaHandler* RkMediaGetHandler(std::int32_t type);
std::int32_t RkMediaGetSupportedProfiles(std::int32_t type);
std::int32_t RkMediaMutexCreate();
std::int32_t RkMediaMutexDelete(std::int32_t id);
std::int32_t RkMediaMutexLock(std::int32_t id);
std::int32_t RkMediaMutexUnlock(std::int32_t id);
// Forwarders of the media natives to the device emulation's media data and built-in
// resource lists (defined there, device/mediadata) and to the media library's text
// encodings (media_text_services.h): arguments and results unchanged; without the media
// library's conversion no encoding (0) and no text (-1).
std::int32_t RkMediaResourceOpen(const std::uint16_t* path, std::int32_t length);
std::int32_t RkMediaDataGet(std::int32_t id, const std::uint8_t** data, std::int32_t* size);
std::int32_t RkMediaResourceRelease(std::int32_t id);
void RkMediaResourceReleaseAll();
std::int32_t RkMediaQueryTextEncodings(std::int32_t* array, std::int32_t size);
std::int32_t RkMediaConvertTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                         std::uint16_t* buffer, std::int32_t size);
std::int32_t RkResourceGetCount(std::int32_t kind);
std::int32_t RkResourceGetId(std::int32_t kind, std::int32_t index);
std::int32_t RkResourceGetIndex(std::int32_t id);
std::int32_t RkResourceGetTitle(std::int32_t id, std::uint16_t* text, std::int32_t size);
std::int32_t RkResourceGetPath(std::int32_t id, std::uint16_t* text, std::int32_t size);
std::int32_t RkLocationAddProximity(void* listener);
void RkLocationRemoveProximity(std::int32_t id);

std::int32_t RkBluetoothShutdown();
// A kill of the VM: the Bluetooth calls in flight end at once (a VM thread held in one
// then sees the kill); the emulation itself ends with RkBluetoothShutdown.
void RkBluetoothAbortCalls();
// Closes the address book, the two mail boxes and the OBEX connection, then forgets
// the IR remote-control handle.
void RkDeviceCloseAll();
// The OBEX server requests of the OBEX session (0 queued, -1 refused); the completion
// comes from the session's worker.
std::int32_t RkNxclObexAccept(std::int32_t session, std::int32_t handle,
                              void (*completion)(std::int32_t, std::int32_t, std::int32_t, std::int32_t));
std::int32_t RkNxclObexSendResponse(std::int32_t session, std::int32_t code, std::int32_t handle,
                                    void (*completion)(std::int32_t, std::int32_t, std::int32_t, std::int32_t));
std::int32_t RkIrRemoteControlHandle();
void RkSetIrRemoteControlHandle(std::int32_t handle);
const char* const* RkHiddenClassListGet();
// What turns on a hidden class (internal name) when its pack alone does not; null otherwise.
const char* RkHiddenClassRemedy(const char* className);

// The main frame's window, to which the device emulation sends its requests.
void setNativeUiTargetWindow(void* window);
void* getNativeUiTargetWindow();
