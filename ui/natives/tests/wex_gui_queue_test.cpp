// The toolkit over the VM host's event queues: a container with children built through
// the toolkit's own API gets paint, key and focus messages, each reaching its class
// handler, and each event it posts reaches the GUI event queue in posting order with
// the ten-word layout; repaints go to the repaint queue. A full queue is fatal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vmhost/dm_notify.h"
#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_container.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/natives/wex_native_support.h"
#include "vm/native/event_queues.h"
#include "vm/support/vm_fatal.h"

using namespace wextest;

namespace {

// Each test gets newly created queues and a started toolkit whose listener passes posted events on
// to them. Nothing takes events out until a test calls drain, so posts pile up in the meantime.
class WexGuiQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host comes first because it also resets the VM's sections, which would undo a queue
    // set-up made before it.
    const WexPlatformOps* ops = freshHost();
    quor::omEvent_initialize();
    quor::omDm_resetQueueIds();
    quor::omVm_setEventsActive(1);
    reader = quor::omUiEventThread_createQueues();
    ASSERT_EQ(wexToolkit_start(0, nullptr, ops), 0);
    wexSetEventListener(wexGuiEventListener);
  }
  void TearDown() override {
    quor::omVm_setEventsActive(0);
    quor::omEvent_finalize();
  }
  // Reads until readEvent returns a length of zero. The words of each event are copied, so the
  // result does not depend on the pointer after the next read.
  std::vector<std::vector<std::int32_t>> drain() {
    std::vector<std::vector<std::int32_t>> events;
    const std::int32_t* e = nullptr;
    while (std::int32_t n = quor::omEventThread_readEvent(reader, &e)) events.emplace_back(e, e + n);
    return events;
  }
  std::int32_t reader = 0;
};

// The callback as the signed 32-bit word that ends a queued event, so expected events can be
// written as plain integers.
std::int32_t word(WexResponseCallback callback) { return static_cast<std::int32_t>(wexFunctionWord(callback)); }

TEST_F(WexGuiQueueTest, MessagesReachTheirHandlersAndEventsTheGuiQueueInOrder) {
  WexHandle box = createContainer();
  WexHandle first = createComponent(1, 5), second = createComponent(2, 6);
  wexComponent_setSize(box, 240, 100);
  wexComponent_setSize(first, 100, 20);
  wexComponent_setLocation(second, 0, 30);
  wexComponent_setSize(second, 100, 20);
  wexContainer_addChild(box, 0, first);
  wexContainer_addChild(box, 1, second);
  wexComponent_show(box, 9);
  // Building and showing the container sends messages too; they are dropped here so the list below
  // starts at the paint.
  messages().clear();

  wexComponent_paint(box, 9);
  wexContainer_paintChildren(box, 9);
  wexContainer_setFocusedIndex(box, 1);
  WexKeyRecord select{second, kWexKeyClicked, kWexKeySelect, 0};
  EXPECT_EQ(wexComponent_processKey(&select), 0);
  wexContainer_setFocusedIndex(box, 0);
  // Message 5 carries the new state, then the old: second goes 1 to 2 on focus, 2 to 3 on select
  // and 3 to 1 when focus leaves. Message 32 tells the box its new and old focused index, first 1
  // and -1 (no focus yet), then 0 and 1.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            message(first, 13, 9), message(second, 13, 9), message(box, 14, 9),
                            message(first, 14, 9), message(second, 14, 9),
                            message(second, 5, 2, 1), message(box, 32, 1, -1),
                            "key " + std::to_string(second) + " 3,20", message(second, 5, 3, 2),
                            message(second, 5, 1, 3), message(first, 5, 2, 1), message(box, 32, 0, 1)}));

  wexComponent_notify(box, kWexEventClassFirst, 4, 5, 6);
  auto events = drain();
  std::vector<std::vector<std::int32_t>> gui, repaints;
  // Word 3 is the event id. Repaints are set apart because they may be merged, so their number is
  // not fixed, while the rest must match exactly.
  for (auto& e : events) (e[3] == kWexEventRepaint || e[3] == kWexEventRepaintScreen ? repaints : gui).push_back(e);
  std::int32_t empty = word(wexEvent_emptyResponse);
  EXPECT_EQ(gui, (std::vector<std::vector<std::int32_t>>{
                     {2, second, 6, kWexEventOccupyInput, 0, 0, 0, 0, 0, empty},
                     {2, second, 6, kWexEventReleaseInput, 0, 0, 0, 0, 0, empty},
                     {2, box, 20, kWexEventClassFirst, 4, 5, 6, 0, 0, empty}}));
  EXPECT_FALSE(repaints.empty()) << "the shown children asked for repaints (merged when the queue is full)";
}

TEST_F(WexGuiQueueTest, AnEventWithoutComponentCarriesTypeZero) {
  // With handle -1 there is no component to take a type from, so word 2 stays 0.
  wexComponent_notify(-1, kWexEventReleaseScreen);
  auto events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0][1], -1);
  EXPECT_EQ(events[0][2], 0);
}

TEST_F(WexGuiQueueTest, AFullGuiQueueIsFatal) {
  WexHandle c = createComponent();
  // The death test runs the block in a child process and matches its stderr, hence the alert sink.
  // The exit frame's result becomes the exit status.
  EXPECT_EXIT(
      {
        quor::setVmAlertSink([](const char* line) { std::fputs(line, stderr); });
        std::exit(quor::runInExitFrame([&] {
          for (int i = 0; i < 1000; ++i) wexComponent_notify(c, kWexEventOccupyInput);
        }));
      },
      ::testing::ExitedWithCode(127), "ALERT: GUIToolKit error");
}

}  // namespace
