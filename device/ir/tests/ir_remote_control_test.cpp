// The infrared remote control: the first library's trace, option and dialog, the second
// library's console frames and its delayed end, with a scripted remote-control dialog.
#include "device/ir/ir_remote_control.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "../../handset/tests/handset_test_support.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/vm_word.h"

namespace quor::testing {
namespace {

// A send can trace from its own thread while the test body reads, so both sides take the lock, and
// Trace hands out a copy that later output cannot change.
class TraceRecorder : public RkPlatformStandInServices {
 public:
  std::int32_t TraceOutput(const char* text) override {
    std::lock_guard<std::mutex> lock(mutex);
    trace += text;
    return 0;
  }
  std::string Trace() {
    std::lock_guard<std::mutex> lock(mutex);
    return trace;
  }
  std::mutex mutex;
  std::string trace;
};

// Returns a copy taken under the record lock, because send threads write to the console too. Two
// calls can therefore see different text.
std::string console() {
  std::lock_guard<std::mutex> lock(recordMutex());
  return consoleText();
}

class IrRemoteControlTest : public HandsetTest {
 protected:
  void SetUp() override {
    HandsetTest::SetUp();
    RkTraceInitialize();
    SetRkPlatformServices(&recorder_);
    // The buffer comes from the VM's memory because a frame holds its data as a 32-bit VM address,
    // which toVmWord makes from this pointer.
    data_ = static_cast<std::uint8_t*>(PsaiMemoryAlloc(8));
    ASSERT_NE(data_, nullptr);
    // The third byte is not zero, so reading past the 12 data bits, which fill (12 + 7) / 8 = 2
    // bytes, would show up in the output.
    const std::uint8_t bytes[8] = {0xAB, 0xCD, 0x11, 0, 0, 0, 0, 0};
    std::copy(bytes, bytes + 8, data_);
    // Nearly every field has a value of its own, so two swapped fields change the expected text.
    // The second frame has no data: length 0 and address 0.
    frames_[0] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, toVmWord(data_), 13, 14};
    frames_[1] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 0, 0, 33, 34};
  }
  void TearDown() override {
    // The sends are ended before the data is freed and the recorder is taken out, since a running
    // send may still trace.
    DevIrRemoConWait();
    RkCvclIrRemoConStop();
    PsaiMemoryFree(data_);
    SetRkPlatformServices(nullptr);
    RkTraceFinalize();
    HandsetTest::TearDown();
  }
  void RemoteControlOption(bool on) { project_.m_handset.m_optionPack.m_flags[OptionPack::kRemoteControl] = on; }

  TraceRecorder recorder_;
  std::uint8_t* data_ = nullptr;
  IrRemoteFrame frames_[2];
};

// With the option off the call still traces both frames in full and only then returns -1.
TEST_F(IrRemoteControlTest, NxclTracesEveryFrameAndRefusesWithoutTheOption) {
  RemoteControlOption(false);
  EXPECT_EQ(RkNxclIrRemoConStart(frames_, 2, 5), -1);
  // The text ends at the second frame's heading and is compared as a prefix of the trace. The end
  // of the second frame is checked separately below.
  const std::string expected =
      "## RkNxclIrRemoConStart 送信データ個数:2\n"
      "## RkNxclIrRemoConStart 送信データ 0\n"
      "## RkNxclIrRemoConStart スタートビット High:1\n"
      "## RkNxclIrRemoConStart スタートビット Low :2\n"
      "## RkNxclIrRemoConStart ストップビット High:3\n"
      "## RkNxclIrRemoConStart 論理 0 指定:4\n"
      "## RkNxclIrRemoConStart 論理 0 High時間設定:5\n"
      "## RkNxclIrRemoConStart 論理 0 Low 時間設定:6\n"
      "## RkNxclIrRemoConStart 論理 1 High時間設定:7\n"
      "## RkNxclIrRemoConStart 論理 1 Low 時間設定:8\n"
      "## RkNxclIrRemoConStart キャリア High時間設定:9\n"
      "## RkNxclIrRemoConStart キャリア Low 時間設定:10\n"
      "## RkNxclIrRemoConStart データサイズ(送信ビット数):12\n"
      // 12 bits are two bytes: the third is never read.
      "## RkNxclIrRemoConStart 送信データ(16進)[0]:ab\n"
      "## RkNxclIrRemoConStart 送信データ(16進)[1]:cd\n"
      "## RkNxclIrRemoConStart リピートインターバルのLow間隔時間設定:13\n"
      "## RkNxclIrRemoConStart リピート回数:14\n"
      "\n"
      "## RkNxclIrRemoConStart 送信データ 1\n";
  std::string trace = recorder_.Trace();
  EXPECT_EQ(trace.substr(0, expected.size()), expected);
  // The notice directly after the last repeat count and its blank line shows that the refusal
  // comes after the whole list.
  EXPECT_NE(trace.find("## RkNxclIrRemoConStart リピート回数:34\n\n"
                       "## RkNxclIrRemoConStart 赤外線リモコンのサポート:なし\n"),
            std::string::npos)
      << trace;
  EXPECT_STREQ(DevPropGetSupportsRemoteControl(), "false");
  // No request reached the dialog layer.
  EXPECT_TRUE(sent().empty());
}

// The scripted dialog stays open until the abort request arrives, which keeps the first send
// pending while the second one is tried.
TEST_F(IrRemoteControlTest, NxclShowsTheFramesInTheDialogAndRefusesASecondSendMeanwhile) {
  RemoteControlOption(true);
  EXPECT_STREQ(DevPropGetSupportsRemoteControl(), "true");
  std::mutex mutex;
  std::condition_variable changed;
  bool shown = false, answer = false;
  // The dialog callback fills these three before it sets shown under the mutex. The test reads
  // them only after it has seen shown, so they need no lock of their own.
  IrRemoteRecord seen{};
  IrRemoteFrame first{};
  std::string firstData;
  // One callback plays both requests: DRMA, the abort, sets answer and wakes the waiting one; any
  // other code is taken as the request to show the frames.
  dialogAnswer() = [&](std::uint32_t code, std::intptr_t value) -> std::intptr_t {
    if (code == DevUiCode("DRMA")) {
      std::lock_guard<std::mutex> lock(mutex);
      answer = true;
      changed.notify_all();
      return 0;
    }
    seen = *reinterpret_cast<IrRemoteRecord*>(value);
    first = *fromVmWord<IrRemoteFrame>(seen.frames);
    // Reading the data as a C string works only because the copy ends in a zero byte after AB CD.
    firstData = fromVmWord<const char>(first.data);
    std::unique_lock<std::mutex> lock(mutex);
    shown = true;
    changed.notify_all();
    // Waiting releases the mutex so that the abort branch can take it. The condition also covers
    // an abort that came before the wait began.
    changed.wait(lock, [&] { return answer; });
    return -99;
  };
  ASSERT_EQ(RkNxclIrRemoConStart(frames_, 2, 5), 0);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The time limit turns a dialog that never opens into a failure here.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return shown; }));
  }
  EXPECT_EQ(start_irremocon(frames_, 2, 6), -99);
  EXPECT_NE(console().find("[Log]start_irremocon(): return -99: s_pInfo != NULL\n"), std::string::npos);
  EXPECT_EQ(seen.count, 2);
  EXPECT_EQ(first.dataBits, 12);
  EXPECT_EQ(first.repeatCount, 14);
  EXPECT_EQ(firstData, "\xAB\xCD") << "the dialog's copy holds the frame's two bytes and a zero";
  RkNxclIrRemoConStop();  // the abort request closes the dialog
  // After this the send thread has written its last log line and no longer uses the callback's
  // references to the locals above.
  DevIrRemoConWait();
  // The sending thread, woken by the abort, may log between the two lines.
  std::size_t stopIn = console().find("[Log]stop_irremocon(): IN\n");
  EXPECT_NE(stopIn, std::string::npos) << console();
  // The offset was found in an earlier copy of the console; it fits this one because the text has
  // only grown since.
  EXPECT_NE(console().find("[Log]stop_irremocon(): OUT\n", stopIn), std::string::npos) << console();
  EXPECT_NE(console().find("[Log]IrRemoConThread(): NxclDoIrRemoCon() = -99\n"), std::string::npos) << console();
  EXPECT_EQ(console().find("[Log]IrRemoConThread()-99"), std::string::npos) << "-99 reports nothing";
  // Exactly two requests, show and abort: the refused second send never asked for a dialog.
  ASSERT_EQ(sent().size(), 2u);
  EXPECT_EQ(sent()[0].code, DevUiCode("DRMC"));
  EXPECT_EQ(sent()[1].code, DevUiCode("DRMA"));
}

TEST_F(IrRemoteControlTest, CvclPrintsTheFramesAndEndsAfterItsDelay) {
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RkCvclIrRemoConStart(frames_, 2, 7), 0);
  DevCvclIrRemoConWait();
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The pause of 500 ms before the frames and the 5000 ms after them add up to 5500 ms. There is
  // no upper limit, so a slow machine does not fail the test.
  EXPECT_GE(waited.count(), 5500);
  const std::string expected =
      "[REMOCON] send begin...\n"
      "## - NumOfData 2\n"
      "## ---- 1'th ----\n"
      "## - Start bit high duration 1\n"
      "## - Start bit low duration  2\n"
      "## - Stop bit high duration  3\n"
      "## - Modulation Scheme       4\n"
      "## - Logic 0 high duration   5\n"
      "## - Logic 0 low duration    6\n"
      "## - Logic 1 high duration   7\n"
      "## - Logic 1 low duration    8\n"
      "## - Carrier high duration   9\n"
      "## - Carrier low duration    10\n"
      "## - data Length             12\n"
      "## - data                    0xab 0xcd \n"
      "## - Repeat interval         13\n"
      "## - Repeat Count            14\n"
      "## ---- 2'th ----\n";
  std::string text = console();
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  // A frame without data still prints its label, with no bytes after it.
  EXPECT_NE(text.find("## - data                    \n## - Repeat interval         33\n"), std::string::npos) << text;
  EXPECT_NE(text.find("## - Repeat Count            34\n[REMOCON] send end...\n"), std::string::npos) << text;
}

TEST_F(IrRemoteControlTest, CvclStopDuringThePauseEndsTheSendWithoutItsEnd) {
  ASSERT_EQ(RkCvclIrRemoConStart(frames_, 1, 8), 0);
  // One second in, the frames are out (500 ms) and the long pause, which would last until about
  // 5500 ms, has begun.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RkCvclIrRemoConStop(), 0);
  // About 4500 ms of the pause are left, so a stop that waited for its end would exceed this
  // limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // Leaves the send thread time to print an end line, so that its absence below means something.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(console().find("[REMOCON] send begin...\n"), std::string::npos);
  EXPECT_EQ(console().find("[REMOCON] send end...\n"), std::string::npos);
  EXPECT_EQ(RkCvclIrRemoConStop(), 0) << "nothing left to stop";
}

// A count of 0 and a null list are each refused with -1, whatever the other argument holds.
TEST_F(IrRemoteControlTest, CvclRefusesAnEmptyList) {
  EXPECT_EQ(RkCvclIrRemoConStart(frames_, 0, 9), -1);
  EXPECT_EQ(RkCvclIrRemoConStart(nullptr, 1, 9), -1);
  EXPECT_NE(recorder_.Trace().find("RkCvclIrRemoConStart(): illegal argument.\n"), std::string::npos);
}

}  // namespace
}  // namespace quor::testing
