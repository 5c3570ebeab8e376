// The application manager's interface of the VM: the Dams entry points that start,
// stop, suspend, resume and kill the VM, and the Dm notifications that turn platform
// input (keys, pointer, GUI toolkit events, repaints, screen sizes, show and hide,
// messaging) into events of the VM's event queues. Any thread may call the Dm
// functions; each returns 1 posted, 0 refused unless said otherwise. While a security
// dialog owns the input, input and repaints go to the dialog's own queues; of a key or
// the pointer pressed before it took the input, it gets no repeat, release or click.
#pragma once

#include <cstdint>

#include "vmhost/vm_launch.h"
#include "vmhost/vm_life_cycle.h"

namespace quor {

// Dams: forwarders to the life cycle.
std::int32_t DamsVmStartMIDP(std::int32_t vmId, std::int32_t heapSize, void* heap, const DmJavaApp* app,
                             RkVmEventCallback callback, std::int32_t argc, const char* const* argv,
                             const std::int32_t* argLengths);
std::int32_t DamsVmStop(std::int32_t vmId);
std::int32_t DamsVmSuspend(std::int32_t vmId);
std::int32_t DamsVmResume(std::int32_t vmId);
std::int32_t DamsVmKill(std::int32_t vmId);
// The installer's verification run: every class of the archive loaded and verified
// (the VM in its pre-check mode, main class java.lang.Object never run). 0 verified,
// -1 or -2 a class failed, -2 also when a VM runs already, -3 aborted.
struct DmPrecheckArchive {
  const void* jarBytes;
  std::int32_t jarSize;
  std::int32_t reserved;
};
std::int32_t DamsPrecheckApplication(const DmPrecheckArchive* archive, void* work, std::int32_t workSize);

// Key kinds and pointer kinds.
constexpr std::int32_t kKeyPressed = 0, kKeyReleased = 1, kKeyRepeated = 2, kKeyClicked = 3;
constexpr std::int32_t kPointerPressed = 0, kPointerReleased = 1, kPointerClicked = 2, kPointerMoved = 3;
constexpr std::int32_t kGuiRepaintArea = 0x10000;
constexpr std::int32_t kGuiRepaintFull = 0x10002;

// Called with the seven words p6, target, code, p2, p3, p4, p5 when the event is done.
using DmGuiCompletion = void (*)(const std::int32_t* words);

std::int32_t DmNotifyKeyEvent(std::int32_t kind, std::int32_t keyCode, std::int32_t keyChar);
std::int32_t DmNotifyPointerEvent(std::int32_t kind, std::int32_t zero, std::int32_t x, std::int32_t y);
std::int32_t DmNotifyGuiEvent(std::int32_t target, std::int32_t p1, std::int32_t code, std::int32_t p2, std::int32_t p3,
                              std::int32_t p4, std::int32_t p5, std::int32_t p6, DmGuiCompletion completion);
std::int32_t DmNotifyRepaintEvent();
std::int32_t DmNotifyShowHideEvent(std::int32_t show);
std::int32_t DmPostMidpEvent(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
std::int32_t DmPostRepaintRequest();
void DmClearRepaintRequests();
std::int32_t DmPostSetCurrentEvent();
std::int32_t DmWmaNotifyEvent(std::int32_t a, std::int32_t b, std::int32_t c);
void DmSetDialogOwnsInput(std::int32_t value);
void DmReleaseDialogInput();
std::int32_t DmDialogOwnsInput();

// Screen-size requests (rotation).
using DmScreenSizeCheck = std::int32_t (*)(std::int32_t slot);
std::int32_t DmRegisterScreenSizeCheck(DmScreenSizeCheck check);
std::int32_t DmRequestScreenSize(std::int32_t width, std::int32_t height);
void DmApplyDeferredScreenSize();
std::int32_t DmPostScreenSizeEvent(std::int32_t width, std::int32_t height);
void DmTakeScreenSizeRequest(std::int32_t* width, std::int32_t* height);
void DmClearScreenSizeRequest();
// The lcdui's screen rotation: the word is 1 while a requested size waits, 2 while a
// rotation that took its size runs, 0 otherwise. Begin takes the waiting size (word 1 only)
// and answers the word after it; a new request is refused (-3) until the rotation ends.
std::int32_t DmScreenRotationWord();
std::int32_t DmScreenRotationBegin(std::int32_t* width, std::int32_t* height);
void DmScreenRotationEnd();

// The queue ids the posters use, kept by the initEventQueue natives; -1 until made.
struct DmQueueIds {
  std::int32_t gui, repaint, midp, screenSize, display, setCurrent, key, pointer, appRepaint;
  std::int32_t dialogGui, dialogRepaint, dialogKey, dialogPointer, dialogOther;
  std::int32_t messaging;
};
DmQueueIds& omDm_queueIds();
void omDm_resetQueueIds();

// The queue sets of the Java event threads; each returns the reader's handle.
std::int32_t omUiEventThread_createQueues();
std::int32_t omDialogEventThread_createQueues();
std::int32_t omProcessEventThread_createQueue(std::int32_t eventInts);
// Messaging: the WmaEventThread's queue.
void omWma_registerQueue(std::int32_t queueId);

}  // namespace quor
