// The VM host's tables: what omVm_start refuses before any VM runs, the manager's
// requests without a running VM, and the Dm posters over the UI queue set (key kinds,
// repaint coalescing, show and hide, screen-size requests, the dialog redirect).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vmhost/dm_notify.h"
#include "vmhost/vm_life_cycle.h"
#include "vm/native/event_queues.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

// Checks host functions directly, without starting a VM, by comparing their return codes and the
// words left in the event queues. VmHostTest brings the data sections and event system up and down
// around each case, and PosterTest adds the UI queue set that drain() reads empty. A poster case
// posts, drains, and compares the events word by word. The completion list and the fields of
// omVmState() are global, so a case that touches them has to clear or restore them itself.
std::vector<std::string> completed;
// The callback sees the code at w[2], while a drained repaint event carries it at index 3, so the
// two layouts must not be mixed up.
void record(const std::int32_t* w) {
  completed.push_back(std::to_string(w[1]) + "/" + std::to_string(w[2]));  // target / code
}

class VmHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::int32_t count = 0;
    RkSectionGetInfoR2(&count);
    omEvent_initialize();
  }
  void TearDown() override {
    omVm_setEventsActive(0);
    omEvent_finalize();
  }
};

TEST_F(VmHostTest, StartRefusesBadArgumentsAndSmallHeaps) {
  // This text is no real archive, so a refusal has to come before anything tries to open it.
  static const char jar[] = "PK-not-read-before-the-launch";
  // No case passes a heapSize above these 64 bytes, so the size given never exceeds the real
  // block.
  std::vector<char> heap(64);
  struct Case {
    const char* what;
    std::int32_t vmId, heapSize;
    bool app;
    std::int32_t jarSize;
    const char* mainClass;
    std::vector<std::string> args;
    std::int32_t result;
  } cases[] = {
      {"id 0", 0, 64, true, 10, "abc", {}, -1},
      {"no record", 1, 64, false, 10, "abc", {}, -1},
      {"empty archive", 1, 64, true, 0, "abc", {}, -1},
      {"no heap", 1, 0, true, 10, "abc", {}, -1},
      {"class as long as the heap", 1, 3, true, 10, "abc", {}, -10},
      {"an empty argument", 1, 64, true, 10, "abc", {""}, -1},
      // "abc" takes 8 bytes, one pointer 4, "abcd" 8: 20 in all.
      {"one byte short", 1, 19, true, 10, "abc", {"abcd"}, -10},
  };
  for (const Case& c : cases) {
    // The 3 is the length of "abc"; a case with another class name needs this length changed too.
    DmJavaApp app{c.jarSize, jar, nullptr, c.mainClass, 3, 0, nullptr, nullptr, 0, nullptr};
    std::vector<const char*> argv;
    std::vector<std::int32_t> lengths;
    for (const std::string& a : c.args) {
      argv.push_back(a.c_str());
      lengths.push_back(static_cast<std::int32_t>(a.size()));
    }
    EXPECT_EQ(omVm_start(c.vmId, c.heapSize, heap.data(), c.app ? &app : nullptr, nullptr,
                         static_cast<std::int32_t>(argv.size()), argv.data(), lengths.data()),
              c.result)
        << c.what;
    // A refused start must leave the running flag clear; with the flag set, even good arguments
    // get -2, as the check after the loop shows.
    EXPECT_EQ(omVmState().running, 0) << c.what;
  }
  // Just the flag is set. The arguments below are acceptable, so the -2 can come from nothing but
  // the flag.
  omVmState().running = 1;
  DmJavaApp app{10, jar, nullptr, "abc", 3, 0, nullptr, nullptr, 0, nullptr};
  EXPECT_EQ(omVm_start(1, 64, heap.data(), &app, nullptr, 0, nullptr, nullptr), -2) << "a VM runs already";
  omVmState().running = 0;
}

TEST_F(VmHostTest, RequestsWithoutARunningVmAreRefused) {
  EXPECT_EQ(omVm_stop(0), -1);
  EXPECT_EQ(omVm_stop(1), -2);
  EXPECT_EQ(omVm_suspend(1), -2);
  EXPECT_EQ(omVm_resume(1), -2);
  EXPECT_EQ(omVm_kill(1), -2);
  // A running VM of another id refuses too; a resume before the suspension was reached as well.
  omVmState().running = 1;
  EXPECT_EQ(omVm_kill(2), -2);
  // Passing the host's own id rules out an id mismatch, so this -2 comes from the missing
  // suspension.
  EXPECT_EQ(omVm_resume(omVm_getId()), -2);
  omVmState().running = 0;
}

class PosterTest : public VmHostTest {
 protected:
  // The event system must be up before queues are created in it, and the queue ids of the previous
  // case are forgotten before this case makes its own set.
  void SetUp() override {
    VmHostTest::SetUp();
    omDm_resetQueueIds();
    omVm_setEventsActive(1);
    handle = omUiEventThread_createQueues();
    completed.clear();
  }
  // Reads until a length of 0. Each event is copied out before the next read, so the result does
  // not depend on how long the queue's pointer stays valid.
  std::vector<std::vector<std::int32_t>> drain() {
    std::vector<std::vector<std::int32_t>> events;
    const std::int32_t* e = nullptr;
    while (std::int32_t n = omEventThread_readEvent(handle, &e)) events.emplace_back(e, e + n);
    return events;
  }
  std::int32_t handle = 0;
};

TEST_F(PosterTest, KeysAndPointerEventsAreReadInPostingOrder) {
  EXPECT_EQ(DmNotifyKeyEvent(4, 50, 0), 0) << "kind 4 is not a key kind";
  EXPECT_EQ(DmNotifyPointerEvent(-1, 0, 1, 2), 0);
  // The last argument has a bit above the low 16, and the event read back holds 0x35: the high
  // part is dropped.
  EXPECT_EQ(DmNotifyKeyEvent(kKeyPressed, 5, 0x10035), 1);
  EXPECT_EQ(DmNotifyPointerEvent(kPointerPressed, 0, 3, 4), 1);
  EXPECT_EQ(DmNotifyKeyEvent(kKeyReleased, 5, '5'), 1);
  // Posted last but expected first below, while key, pointer and key keep their order among
  // themselves.
  EXPECT_EQ(DmNotifyShowHideEvent(1), 1);
  auto events = drain();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], (std::vector<std::int32_t>{7})) << "display notifications come before input";
  EXPECT_EQ(events[1], (std::vector<std::int32_t>{0, 0, 5, 0x35}));
  EXPECT_EQ(events[2], (std::vector<std::int32_t>{1, 0, 0, 3, 4}));
  EXPECT_EQ(events[3], (std::vector<std::int32_t>{0, 1, 5, '5'}));
  // Ten keys fill the key queue.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(DmNotifyKeyEvent(kKeyPressed, i, 0), 1);
  // drain() had emptied the queue, so the ten above were all accepted and the eleventh answers 0.
  EXPECT_EQ(DmNotifyKeyEvent(kKeyPressed, 10, 0), 0);
}

TEST_F(PosterTest, RepaintsAreCoalescedWhenTheQueueIsFull) {
  // One waiting repaint is enough to trigger merging. Areas of targets 5 and 7 cannot stand for
  // each other, so both complete and a full repaint for target -1 replaces them. For the same
  // target the older completes and the newer stays. A queued full repaint absorbs a new area, and
  // a new full one replaces a queued area.
  struct Case {
    std::int32_t queuedTarget, queuedCode, newTarget, newCode;
    std::int32_t result;
    std::vector<std::string> completed;
    std::vector<std::int32_t> left;  // target and code of what stays queued
  } cases[] = {
      {5, kGuiRepaintArea, 7, kGuiRepaintArea, 1, {"5/65536", "7/65536"}, {-1, kGuiRepaintFull}},
      {5, kGuiRepaintArea, 5, kGuiRepaintArea, 1, {"5/65536"}, {5, kGuiRepaintArea}},
      {-1, kGuiRepaintFull, 7, kGuiRepaintArea, 1, {"7/65536"}, {-1, kGuiRepaintFull}},
      {5, kGuiRepaintArea, -1, kGuiRepaintFull, 1, {"5/65536"}, {-1, kGuiRepaintFull}},
  };
  for (const Case& c : cases) {
    completed.clear();
    ASSERT_EQ(DmNotifyGuiEvent(c.queuedTarget, 0, c.queuedCode, 0, 0, 0, 0, 0, &record), 1);
    EXPECT_EQ(DmNotifyGuiEvent(c.newTarget, 0, c.newCode, 0, 0, 0, 0, 0, &record), c.result);
    EXPECT_EQ(completed, c.completed) << c.queuedTarget << " then " << c.newTarget;
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], c.left[0]);
    EXPECT_EQ(events[0][3], c.left[1]);
  }
}

TEST_F(PosterTest, ShowAndHideNotifications) {
  // Show is read as 7 and hide as 8. A repeat of the last waiting state adds nothing, but a change
  // is kept: hide, hide, show leaves 8 and 7.
  struct Case {
    std::vector<std::int32_t> shows;
    std::vector<std::int32_t> left;
  } cases[] = {{{1, 1}, {7}}, {{1, 0}, {7, 8}}, {{0, 0, 1}, {8, 7}}};
  for (const Case& c : cases) {
    for (std::int32_t show : c.shows) DmNotifyShowHideEvent(show);
    std::vector<std::int32_t> left;
    for (auto& e : drain()) left.push_back(e[0]);
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(PosterTest, ScreenSizeRequests) {
  EXPECT_EQ(DmRequestScreenSize(0, 100), -1);
  EXPECT_EQ(DmRequestScreenSize(240, 320), 0);
  EXPECT_EQ(DmRequestScreenSize(320, 240), -3) << "the first is not taken yet";
  std::int32_t w = 0, h = 0;
  // Taking the size frees the request slot but leaves the posted event, which the drain below
  // still finds.
  DmTakeScreenSizeRequest(&w, &h);
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 320);
  EXPECT_EQ(drain(), (std::vector<std::vector<std::int32_t>>{{6, 240, 320}}));
  omVmState().suspended = 1;
  EXPECT_EQ(DmRequestScreenSize(320, 240), 1) << "deferred while suspended";
  EXPECT_TRUE(drain().empty());
  omVmState().suspended = 0;
  // The deferred size turns into an event here, once the suspended flag is clear.
  DmApplyDeferredScreenSize();
  EXPECT_EQ(drain(), (std::vector<std::vector<std::int32_t>>{{6, 320, 240}}));
}

TEST_F(PosterTest, AScreenRotationTakesTheRequestedSizeOnceAndHoldsOffTheNextUntilItEnds) {
  DmClearScreenSizeRequest();  // what another case may have left
  EXPECT_EQ(DmScreenRotationWord(), 0);
  // The 7s are markers that show whether a begin wrote the size.
  std::int32_t w = 7, h = 7;
  EXPECT_EQ(DmScreenRotationBegin(&w, &h), 0) << "nothing requested";
  EXPECT_EQ(w, 7);
  ASSERT_EQ(DmRequestScreenSize(320, 240), 0);
  EXPECT_EQ(DmScreenRotationWord(), 1);
  EXPECT_EQ(DmScreenRotationBegin(&w, &h), 2);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // During a rotation a second begin still answers 2 but leaves the outputs alone, so the size is
  // handed out once.
  w = h = 7;
  EXPECT_EQ(DmScreenRotationBegin(&w, &h), 2) << "a second begin during the rotation";
  EXPECT_EQ(w, 7);
  EXPECT_EQ(DmRequestScreenSize(240, 320), -3) << "refused until the rotation ends";
  DmScreenRotationEnd();
  EXPECT_EQ(DmScreenRotationWord(), 0);
  EXPECT_EQ(DmRequestScreenSize(240, 320), 0);
  DmClearScreenSizeRequest();
  drain();
}

TEST_F(PosterTest, ADialogOwningTheInputTakesKeysAndPointer) {
  std::int32_t dialog = omDialogEventThread_createQueues();
  EXPECT_EQ(omDialogEventThread_createQueues(), dialog) << "one set of dialog queues per run";
  DmSetDialogOwnsInput(1);
  EXPECT_EQ(DmNotifyKeyEvent(kKeyPressed, 1, '1'), 1);
  EXPECT_EQ(DmNotifyPointerEvent(kPointerMoved, 0, 1, 1), 1);
  DmReleaseDialogInput();
  EXPECT_TRUE(drain().empty()) << "the application's queues receive nothing";
  const std::int32_t* e = nullptr;
  // A key event is 4 words long and a pointer event 5, so the lengths tell which one was read.
  EXPECT_EQ(omEventThread_readEvent(dialog, &e), 4);
  EXPECT_EQ(omEventThread_readEvent(dialog, &e), 5);
}

TEST_F(PosterTest, ADialogActsOnlyOnTheKeysAndPointerPressedWhileItOwnsTheInput) {
  std::int32_t dialog = omDialogEventThread_createQueues();
  ASSERT_EQ(DmNotifyKeyEvent(kKeyPressed, 20, 0), 1);  // held from the application's screen
  ASSERT_EQ(DmNotifyPointerEvent(kPointerPressed, 0, 5, 5), 1);
  drain();
  DmSetDialogOwnsInput(1);
  EXPECT_EQ(DmNotifyKeyEvent(kKeyRepeated, 20, 0), 0);
  EXPECT_EQ(DmNotifyKeyEvent(kKeyReleased, 20, 0), 0);
  EXPECT_EQ(DmNotifyKeyEvent(kKeyClicked, 20, 0), 0);
  EXPECT_EQ(DmNotifyPointerEvent(kPointerReleased, 0, 5, 5), 0);
  EXPECT_EQ(DmNotifyPointerEvent(kPointerClicked, 0, 5, 5), 0);
  const std::int32_t* e = nullptr;
  EXPECT_EQ(omEventThread_readEvent(dialog, &e), 0) << "the dialog got an event of the held key";
  // The order matters: the press makes the dialog accept key 20, and the click ends that, so the
  // release after the loop is refused.
  for (std::int32_t kind : {kKeyPressed, kKeyRepeated, kKeyReleased, kKeyClicked})
    EXPECT_EQ(DmNotifyKeyEvent(kind, 20, 0), 1) << "kind " << kind << " of a key pressed in the dialog";
  EXPECT_EQ(DmNotifyKeyEvent(kKeyReleased, 20, 0), 0) << "the click was the key's last event";
  DmReleaseDialogInput();
  // Key 21 goes down between two dialogs, so its later click is refused although a dialog owns the
  // input by then.
  DmNotifyKeyEvent(kKeyPressed, 21, 0);
  DmSetDialogOwnsInput(1);  // the next dialog forgets what the last one saw
  EXPECT_EQ(DmNotifyKeyEvent(kKeyPressed, 20, 0), 1);
  DmReleaseDialogInput();
  DmSetDialogOwnsInput(1);
  EXPECT_EQ(DmNotifyKeyEvent(kKeyClicked, 20, 0), 0);
  EXPECT_EQ(DmNotifyKeyEvent(kKeyClicked, 21, 0), 0);
  DmReleaseDialogInput();
  drain();
}

}  // namespace
}  // namespace quor
