// The application manager's interface of the VM (see dm_notify.h).
#include "vmhost/dm_notify.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "vm/native/event_queues.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// An id below 1 means that no queue exists yet. The events made here mostly start with a type
// word: 0 key, 1 pointer, 2 GUI, 3 MIDP, 4 application repaint, 5 set current, 6 screen size, 7
// show and 8 hide.
VM_DATA DmQueueIds queueIds = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Plain words: the confirmation dialog's natives and the posters meet here.
VM_BSS std::int32_t dialogOwnsInput;
// The reader of the dialog queues, once they are made (0 before): one set per run.
VM_BSS std::int32_t dialogReader;

// A size request moves from pending to rotating to idle. The deferred pair holds a size asked for
// while the VM was suspended, with -1 for none.
struct ScreenSizeState {
  std::int32_t pending, width, height, deferredWidth, deferredHeight;
  DmScreenSizeCheck checks[2];
  std::int32_t rotating;  // the lcdui took the size and has not ended the rotation
};
VM_DATA ScreenSizeState screen = {0, -1, -1, -1, -1, {nullptr, nullptr}, 0};

// Stands in for a null completion, so that the record carries a callable address.
void noCompletion(const std::int32_t*) {}

// Events are arrays of 32-bit ints, so the completion's address has to fit one positive word.
std::int32_t functionWord(DmGuiCompletion completion) {
  auto address = reinterpret_cast<std::uintptr_t>(completion ? completion : &noCompletion);
  // The program is linked non-PIE: its functions lie far below 2 GB.
  if (address > 0x7FFFFFFFu) vmFatalError("completion function above 2 GB");
  return static_cast<std::int32_t>(address);
}

// The seven words a completion receives: p6, target, code, p2, p3, p4, p5.
void complete(const std::int32_t* record) {
  // Record word 2, which holds p1, is not handed on. Word 0 is the event type and word 9 the
  // completion itself.
  const std::int32_t words[7] = {record[8], record[1], record[3], record[4], record[5], record[6], record[7]};
  // Widening through the unsigned type keeps the address from being sign-extended to 64 bits.
  auto completion = reinterpret_cast<DmGuiCompletion>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(record[9])));
  if (completion) completion(words);
}

std::int32_t inputQueue(std::int32_t normal, std::int32_t dialog) { return dialogOwnsInput ? dialog : normal; }

// The keys and the pointer pressed while the dialog of the present turn owned the input.
// A dialog acts only on what it saw pressed: a key held from the application's screen
// (the press that made the application ask) gives it neither repeats nor its release
// and click, which would answer it unseen. A new turn (each obtain) forgets the last.
struct DialogPresses {
  std::uint32_t turn;
  std::int32_t keys[8];
  std::int32_t keyCount;
  bool pointer;
};
// Raised without taking pressesLock; the posting threads notice the change at their next event.
std::atomic<std::uint32_t> dialogTurn{0};
std::mutex pressesLock;
// Lives outside the VM sections, so it survives from run to run; raising dialogTurn is what makes
// old contents stale.
DialogPresses presses;

// Call with pressesLock held. The presses are cleared lazily: if they were stored under turn 4 and
// the turn is now 5, they are replaced by an empty set before use.
DialogPresses& currentPresses() {
  std::uint32_t turn = dialogTurn.load();
  if (presses.turn != turn) presses = DialogPresses{turn, {}, 0, false};
  return presses;
}

// Returns whether the dialog may receive the event, and updates the remembered keys on the way, so
// call it once per event.
bool dialogSawKeyPress(std::int32_t kind, std::int32_t keyCode) {
  std::lock_guard<std::mutex> lock(pressesLock);
  DialogPresses& p = currentPresses();
  std::int32_t* end = p.keys + p.keyCount;
  std::int32_t* found = std::find(p.keys, end, keyCode);
  if (kind == kKeyPressed) {
    // A repeated press is not stored twice. With eight keys remembered, a ninth press still passes
    // but is not stored, so its later events are refused.
    if (found == end && p.keyCount < static_cast<std::int32_t>(std::size(p.keys))) p.keys[p.keyCount++] = keyCode;
    return true;
  }
  if (found == end) return false;
  if (kind == kKeyClicked) {  // the last event of a key
    // Closes the gap: with keys 5, 7 and 9 remembered, the click of 7 leaves 5 and 9.
    std::copy(found + 1, end, found);
    --p.keyCount;
  }
  return true;
}

bool dialogSawPointerPress(std::int32_t kind) {
  std::lock_guard<std::mutex> lock(pressesLock);
  DialogPresses& p = currentPresses();
  if (kind == kPointerPressed) p.pointer = true;
  if (kind == kPointerMoved) return true;  // a move alone chooses nothing
  // Read before the click clears the flag, so the click that ends a seen press still reaches the
  // dialog.
  bool seen = p.pointer;
  if (kind == kPointerClicked) p.pointer = false;
  return seen;
}

}  // namespace

std::int32_t DamsVmStartMIDP(std::int32_t vmId, std::int32_t heapSize, void* heap, const DmJavaApp* app,
                             RkVmEventCallback callback, std::int32_t argc, const char* const* argv,
                             const std::int32_t* argLengths) {
  return omVm_start(vmId, heapSize, heap, app, callback, argc, argv, argLengths);
}

std::int32_t DamsVmStop(std::int32_t vmId) { return omVm_stop(vmId); }
std::int32_t DamsVmSuspend(std::int32_t vmId) { return omVm_suspend(vmId); }
std::int32_t DamsVmResume(std::int32_t vmId) { return omVm_resume(vmId); }
std::int32_t DamsVmKill(std::int32_t vmId) { return omVm_kill(vmId); }

std::int32_t DamsPrecheckApplication(const DmPrecheckArchive* archive, void* work, std::int32_t workSize) {
  // The precheck launches on the same VM state as a normal run, so the two cannot overlap.
  if (omVmState().running == 1) return -2;
  if (!archive || !archive->jarBytes || archive->jarSize < 1 || !work || workSize < 4) return -2;
  if (omVm_resetVariables() != 0) return -2;
  auto address = reinterpret_cast<std::uintptr_t>(work);
  // Rounds up to a multiple of 4. A block at 0x1001 with 100 bytes starts at 0x1004, and the 97
  // bytes left are cut to 96 in the launch record.
  std::uintptr_t aligned = (address + 3) & ~std::uintptr_t{3};
  omLaunchRecord launch{"java.lang.Object", nullptr, archive->jarSize, archive->jarBytes, nullptr,
                        static_cast<std::int32_t>((workSize - static_cast<std::int32_t>(aligned - address)) & ~3),
                        reinterpret_cast<void*>(aligned)};
  // Held at 1 during the launch, so another precheck in that time returns -2.
  omVmState().running = 1;
  omVm_enterPrecheckMode();
  omVm_launch(kPrecheckLaunchCode, &launch, 0, nullptr, nullptr);
  // The verdict comes from leaving precheck mode, not from the launch call.
  std::int32_t result = omVm_leavePrecheckMode();
  omVmState().running = 0;
  return result;
}

std::int32_t DmNotifyKeyEvent(std::int32_t kind, std::int32_t keyCode, std::int32_t keyChar) {
  if (kind < 0 || kind > 3) return 0;
  const std::int32_t event[4] = {0, kind, keyCode, keyChar & 0xFFFF};
  // Runs before the post because it also records presses; a key the dialog did not see pressed is
  // refused with 0.
  if (dialogOwnsInput && !dialogSawKeyPress(kind, keyCode)) return 0;
  return omEventQueue_postUnlessSuspending(inputQueue(queueIds.key, queueIds.dialogKey), event, 4);
}

std::int32_t DmNotifyPointerEvent(std::int32_t kind, std::int32_t, std::int32_t x, std::int32_t y) {
  if (kind < 0 || kind > 3) return 0;
  // The second parameter is ignored, and the word after kind is a fixed 0.
  const std::int32_t event[5] = {1, kind, 0, x, y};
  if (dialogOwnsInput && !dialogSawPointerPress(kind)) return 0;
  return omEventQueue_postUnlessSuspending(inputQueue(queueIds.pointer, queueIds.dialogPointer), event, 5);
}

// Ordinary events simply queue. Repaints are merged, because their queue has room for one record:
// 11 ints for 10 words plus one. A request that is merged away still gets its completion called,
// here on the posting thread.
std::int32_t DmNotifyGuiEvent(std::int32_t target, std::int32_t p1, std::int32_t code, std::int32_t p2, std::int32_t p3,
                              std::int32_t p4, std::int32_t p5, std::int32_t p6, DmGuiCompletion completion) {
  const std::int32_t record[10] = {2, target, p1, code, p2, p3, p4, p5, p6, functionWord(completion)};
  if (code != kGuiRepaintArea && code != kGuiRepaintFull)
    return omEventQueue_postUnlessSuspending(inputQueue(queueIds.gui, queueIds.dialogGui), record, 10);
  std::int32_t repaint = inputQueue(queueIds.repaint, queueIds.dialogRepaint);
  if (repaint < 1) return 0;
  // Repaints use the plain post, which unlike the call above is not the variant that refuses
  // during a suspension.
  if (omEventQueue_post(repaint, record, 10)) return 1;
  std::int32_t queued[10] = {};
  // The post failed, so a record should be waiting; if a whole one cannot be read, the request is
  // refused.
  if (omEventQueue_peek(repaint, queued, 10) != 10) return 0;
  if (code == kGuiRepaintFull) {
    // A full repaint covers the waiting one, which is completed and replaced.
    complete(queued);
    omEventQueue_clear(repaint);
    return omEventQueue_post(repaint, record, 10);
  }
  // The waiting record already repaints everything or the same target, so the new one is completed
  // at once and reported as posted.
  if (queued[3] == kGuiRepaintFull || queued[1] == target) {
    complete(record);
    return 1;
  }
  // Two different targets become one full repaint. The nested call cannot come back here, since a
  // full repaint takes the branch above.
  complete(queued);
  complete(record);
  omEventQueue_clear(repaint);
  return DmNotifyRepaintEvent();
}

std::int32_t DmNotifyRepaintEvent() { return DmNotifyGuiEvent(-1, 0, kGuiRepaintFull, 0, 0, 0, 0, 0, &noCompletion); }

// The display queue holds two one-int events (4 ints at 2 each). With 7 waiting, an 8 is added
// behind it; another 7 then finds the queue full, so it is cleared and only the latest 7 remains.
std::int32_t DmNotifyShowHideEvent(std::int32_t show) {
  const std::int32_t value[1] = {show ? 7 : 8};
  std::int32_t id = queueIds.display;
  if (id < 1) return 0;
  std::int32_t queued[4] = {};
  std::int32_t length = omEventQueue_peek(id, queued, 4);
  if (length != 0 && length != 1) return 0;
  if (length == 1) {
    std::int32_t posted = omEventQueue_post(id, value, 1);
    // Reached with an event waiting: either there was no room, or the new value equals the first
    // one queued. Both cases reduce to the newest value alone.
    if (!posted || queued[0] == value[0]) {
      omEventQueue_clear(id);
    } else {
      return 1;
    }
  }
  return omEventQueue_post(id, value, 1);
}

std::int32_t DmPostMidpEvent(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e) {
  const std::int32_t event[6] = {3, a, b, c, d, e};
  return omEventQueue_postUnlessSuspending(queueIds.midp, event, 6);
}

// The queue has room for one request, so posting again before it is read returns 0.
std::int32_t DmPostRepaintRequest() {
  const std::int32_t event[1] = {4};
  return omEventQueue_postUnlessSuspending(queueIds.appRepaint, event, 1);
}

void DmClearRepaintRequests() {
  if (queueIds.appRepaint > 0) omEventQueue_clear(queueIds.appRepaint);
}

std::int32_t DmPostSetCurrentEvent() {
  const std::int32_t event[1] = {5};
  return omEventQueue_postUnlessSuspending(queueIds.setCurrent, event, 1);
}

// No type word here: this queue carries only the three message values.
std::int32_t DmWmaNotifyEvent(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t event[3] = {a, b, c};
  return omEventQueue_postUnlessSuspending(queueIds.messaging, event, 3);
}

void DmSetDialogOwnsInput(std::int32_t value) {
  // The turn is raised before ownership is set, so a poster that sees the dialog owning the input
  // also sees the new turn and forgets older presses.
  if (value) ++dialogTurn;
  dialogOwnsInput = value;
}
// Leaves the turn alone; the next obtain starts a new one.
void DmReleaseDialogInput() { dialogOwnsInput = 0; }
std::int32_t DmDialogOwnsInput() { return dialogOwnsInput; }

std::int32_t DmRegisterScreenSizeCheck(DmScreenSizeCheck check) {
  for (DmScreenSizeCheck& slot : screen.checks) {
    if (!slot) {
      slot = check;
      return 1;
    }
  }
  return 0;
}

// Returns 0 posted, 1 deferred, -1 bad size, -2 refused by a registered check, -3 while an earlier
// request is unfinished, and -99 when the post failed.
std::int32_t DmRequestScreenSize(std::int32_t width, std::int32_t height) {
  if (width < 1 || height < 1) return -1;
  for (std::int32_t slot = 0; slot < 2; ++slot)
    if (screen.checks[slot] && screen.checks[slot](slot) != 1) return -2;
  if (screen.pending || screen.rotating) return -3;
  if (omVmState().suspended) {
    // A second request during the same suspension overwrites the first, so the last size wins.
    screen.deferredWidth = width;
    screen.deferredHeight = height;
    return 1;
  }
  // The state is filled in before the post, because the reader may wake at once and take the size
  // from it.
  screen.pending = 1;
  screen.width = width;
  screen.height = height;
  if (DmPostScreenSizeEvent(width, height)) return 0;
  // Undone so that a failed post does not block later requests with -3.
  screen.pending = 0;
  screen.width = screen.height = -1;
  return -99;
}

void DmApplyDeferredScreenSize() {
  if (screen.deferredWidth < 1 || screen.deferredHeight < 1) return;
  screen.pending = 1;
  screen.width = screen.deferredWidth;
  screen.height = screen.deferredHeight;
  DmPostScreenSizeEvent(screen.width, screen.height);
  // Cleared so that the next call does not apply the same size again.
  screen.deferredWidth = screen.deferredHeight = -1;
}

std::int32_t DmPostScreenSizeEvent(std::int32_t width, std::int32_t height) {
  const std::int32_t event[3] = {6, width, height};
  // While a dialog owns the input, the size travels in its key queue. That queue is not cleared,
  // since it may hold key events.
  if (dialogOwnsInput) return omEventQueue_post(queueIds.dialogKey, event, 3);
  // The queue fits one 3-int event (4 ints), so an unread older size must go first.
  if (queueIds.screenSize > 0) omEventQueue_clear(queueIds.screenSize);
  return omEventQueue_post(queueIds.screenSize, event, 3);
}

void DmTakeScreenSizeRequest(std::int32_t* width, std::int32_t* height) {
  *width = screen.width;
  *height = screen.height;
  // Taken: the next request may come (a pending flag kept forever would refuse all).
  screen.pending = 0;
  screen.width = screen.height = -1;
}

// 1 means a size is waiting to be taken, 2 that a taken size is still being applied, and 0
// neither.
std::int32_t DmScreenRotationWord() { return screen.pending ? 1 : screen.rotating ? 2 : 0; }

std::int32_t DmScreenRotationBegin(std::int32_t* width, std::int32_t* height) {
  std::int32_t word = DmScreenRotationWord();
  if (word != 1) return word;
  // The outputs are written only on this path; for a word of 0 or 2 the caller's variables stay as
  // they were.
  DmTakeScreenSizeRequest(width, height);
  screen.rotating = 1;
  return 2;
}

void DmScreenRotationEnd() { screen.rotating = 0; }

void DmClearScreenSizeRequest() {
  if (queueIds.screenSize > 0) omEventQueue_clear(queueIds.screenSize);
  screen.rotating = 0;
  screen.pending = 0;
  screen.width = screen.height = -1;
}

DmQueueIds& omDm_queueIds() { return queueIds; }

void omDm_resetQueueIds() {
  queueIds = DmQueueIds{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  dialogOwnsInput = 0;
  // Makes presses remembered from the previous run stale.
  ++dialogTurn;
  dialogReader = 0;
}

namespace {

struct QueueSpec {
  std::int32_t capacity, maxEvent;
  std::int32_t* id;
};

// Variable-size queues in groups of the given priorities; one group reader of the second class.
std::int32_t makeGroupedQueues(std::initializer_list<std::initializer_list<QueueSpec>> groups) {
  std::vector<omEventGroup*> made;
  // Pairs each queue with the place for its id, so that the ids can be stored after the reader is
  // registered.
  std::vector<std::pair<omEventQueue*, std::int32_t*>> queues;
  std::int32_t priority = 0;
  for (const auto& group : groups) {
    std::vector<omEventQueue*> members;
    for (const QueueSpec& q : group) {
      members.push_back(omEventQueue_create(q.capacity, q.maxEvent, false));
      queues.emplace_back(members.back(), q.id);
    }
    // Priorities follow the list: the first group gets 0, the next 1, and so on. Reordering the
    // groups in a caller changes their priorities.
    made.push_back(omEventGroup_create(members.data(), static_cast<std::int32_t>(members.size()), priority++));
  }
  std::int32_t handle = omEventThread_registerGroups(made.data(), static_cast<std::int32_t>(made.size()), kEventClassSecond);
  // Until this loop runs the ids keep their old values, so posters cannot reach a queue that has
  // no reader.
  for (auto& [queue, id] : queues) *id = omEventQueue_register(queue);
  return handle;
}

}  // namespace

std::int32_t omUiEventThread_createQueues() {
  DmQueueIds& q = queueIds;
  // Each entry gives capacity, largest event and id, with one extra int per event: 220 ints hold
  // 20 GUI records of 10, 140 hold 20 MIDP events of 6, and 50 hold 10 key events of 4.
  return makeGroupedQueues({
      {{220, 10, &q.gui}, {11, 10, &q.repaint}},
      {{140, 6, &q.midp}, {4, 3, &q.screenSize}, {4, 1, &q.display}, {2, 1, &q.setCurrent}},
      {{50, 4, &q.key}, {60, 5, &q.pointer}},
      {{2, 1, &q.appRepaint}},
  });
}

// A second caller in a run (the dialog event thread and a dialog reading on its own
// thread) gets the same reader: a second set would take the posts from the first.
std::int32_t omDialogEventThread_createQueues() {
  if (dialogReader != 0) return dialogReader;
  DmQueueIds& q = queueIds;
  return dialogReader = makeGroupedQueues({
      {{220, 10, &q.dialogGui}, {11, 10, &q.dialogRepaint}},
      {{50, 4, &q.dialogKey}, {60, 5, &q.dialogPointer}},
      {{2, 1, &q.dialogOther}},
  });
}

std::int32_t omProcessEventThread_createQueue(std::int32_t eventInts) {
  // Fixed-size events need no extra int: the capacity is exactly four events.
  omEventQueue* queue = omEventQueue_create(4 * eventInts, eventInts, true);
  std::int32_t handle = omEventThread_registerQueue(queue, kEventClassFirst);
  omProcessEvent_setQueueId(omEventQueue_register(queue));
  // Must follow the id being set, so that the pending events have a queue to go to.
  omProcessEvent_resendPending();
  return handle;
}

// The messaging queue is made by the caller; this call only gives DmWmaNotifyEvent its id.
void omWma_registerQueue(std::int32_t queueId) { queueIds.messaging = queueId; }

}  // namespace quor
