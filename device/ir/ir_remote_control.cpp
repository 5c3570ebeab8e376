// Infrared remote control of the two handset class libraries (see ir_remote_control.h).
#include "device/ir/ir_remote_control.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "device/handset/device_properties.h"
#include "device/handset/native_ui_requests.h"
#include "settings/project_data.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/vm_word.h"
#include "vm/support/vm_printf.h"
#include "vmhost/platform_notify.h"

namespace quor {

namespace {

// Sends infrared frames for two class libraries, with separate state for each. An NXCL send is
// copied to platform memory and handed to the dialog by a detached thread, which then reports the
// answer to the VM; a second start is refused while that thread lives. A CVCL send is simulated:
// its thread prints the frames, waits, and posts the end event, and a new start first cancels and
// joins the previous one. Each side has a mutex for its flags, and neither stop waits for its
// thread while holding it.
constexpr std::int32_t kNotifyRetries = 10;

// ---- NXCL ----

// The send under way: the dialog's record and a copy of the frames and their data in
// low memory (the dialog reads VM words), made before the thread starts.
struct NxclSend {
  IrRemoteRecord record;
  IrRemoteFrame* frames;
  std::int32_t count;
  std::int32_t handle;
};

std::mutex nxclMutex;
std::condition_variable nxclDone;
// Guarded by nxclMutex, like the flag below. It becomes null as soon as the dialog has answered,
// while nxclThreadRunning stays true until the answer has been reported too.
NxclSend* s_pInfo = nullptr;
bool nxclThreadRunning = false;

// The order must match the values in timing, because traceNxclFrames uses one index for both.
const char* const kNxclLabels[] = {"スタートビット High", "スタートビット Low ", "ストップビット High", "論理 0 指定",
                                   "論理 0 High時間設定", "論理 0 Low 時間設定", "論理 1 High時間設定",
                                   "論理 1 Low 時間設定", "キャリア High時間設定", "キャリア Low 時間設定",
                                   "データサイズ(送信ビット数)"};

// The field must be 0 to 10. The repeat values are not in the table and are traced separately.
std::int32_t timing(const IrRemoteFrame& f, int field) {
  const std::int32_t values[] = {f.startHigh,  f.startLow,  f.stopHigh,    f.modulation,  f.logic0High, f.logic0Low,
                                 f.logic1High, f.logic1Low, f.carrierHigh, f.carrierLow,  f.dataBits};
  return values[field];
}

void traceNxclFrames(const IrRemoteFrame* frames, std::int32_t count) {
  nxc_printf("## RkNxclIrRemoConStart 送信データ個数:%d\n", count);
  for (std::int32_t n = 0; n < count; ++n) {
    const IrRemoteFrame& f = frames[n];
    nxc_printf("## RkNxclIrRemoConStart 送信データ %d\n", n);
    for (int field = 0; field <= 10; ++field)
      nxc_printf("## RkNxclIrRemoConStart %s:%d\n", kNxclLabels[field], timing(f, field));
    // Up to the first zero byte, and never past the frame's own bytes.
    const auto* data = f.data ? fromVmWord<const std::uint8_t>(f.data) : nullptr;
    for (std::int32_t i = 0; data && i < IrFrameDataBytes(f) && data[i] != 0; ++i)
      nxc_printf("## RkNxclIrRemoConStart 送信データ(16進)[%d]:%x\n", i, data[i]);
    nxc_printf("## RkNxclIrRemoConStart リピートインターバルのLow間隔時間設定:%d\n", f.repeatInterval);
    nxc_printf("## RkNxclIrRemoConStart リピート回数:%d\n", f.repeatCount);
    nxc_printf("\n");
  }
}

// Frames, then every frame's data with a closing zero byte (the dialog reads the bytes up
// to the first zero), in one block of platform memory.
IrRemoteFrame* copyFrames(const IrRemoteFrame* frames, std::int32_t count) {
  std::size_t bytes = sizeof(IrRemoteFrame) * static_cast<std::size_t>(count);
  // One extra byte per frame for the closing zero. Two frames of 12 and 8 bits need (2 + 1) + (1 +
  // 1) = 5 bytes behind the frame records.
  for (std::int32_t i = 0; i < count; ++i) bytes += static_cast<std::size_t>(IrFrameDataBytes(frames[i])) + 1;
  auto* copy = static_cast<IrRemoteFrame*>(PsaiMemoryAlloc(static_cast<std::int32_t>(bytes)));
  if (!copy) return nullptr;
  auto* data = reinterpret_cast<std::uint8_t*>(copy + count);
  for (std::int32_t i = 0; i < count; ++i) {
    copy[i] = frames[i];
    // A frame that states a bit count but has no data is treated as empty, though it still gets
    // its zero byte.
    std::int32_t n = frames[i].data ? IrFrameDataBytes(frames[i]) : 0;
    if (n > 0) std::memcpy(data, fromVmWord<const std::uint8_t>(frames[i].data), static_cast<std::size_t>(n));
    data[n] = 0;
    // The struct copy above brought along the caller's address, which has to be replaced: the
    // dialog reads the data after the caller's memory may have changed.
    copy[i].data = n > 0 ? toVmWord(data) : 0;
    data += n + 1;
  }
  return copy;
}

void freeSend(NxclSend* send) {
  PsaiMemoryFree(send->frames);
  PsaiMemoryFree(send);
}

// Reports the answer while the handle is still the pending send; a refused post is
// tried again a few times.
void notifyNxcl(std::int32_t handle, std::int32_t answer) {
  // At most ten attempts with a second after each refusal, so reporting can take about ten
  // seconds. The handle is compared again before every attempt, since a stop may come during the
  // pause.
  for (int attempt = 0; attempt < kNotifyRetries; ++attempt) {
    if (RkIrRemoteControlHandle() != handle) return;  // stopped or cancelled meanwhile
    if (DmNxclNotifyIrRemoConAsyncFunctionEvent(handle, answer) == 0) return;
    consolePrintf("[Log]DmNxclNotifyIrRemoConAsyncFunctionEvent()\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
}

void IrRemoConThread(NxclSend* send) {
  std::int32_t answer = DevUiRequestRemoteControl(&send->record);
  consolePrintf("[Log]IrRemoConThread(): NxclDoIrRemoCon() = %d\n", answer);
  // Saved now, because the send is freed before the answer is reported.
  std::int32_t handle = send->handle;
  {
    std::lock_guard<std::mutex> lock(nxclMutex);
    s_pInfo = nullptr;
  }
  freeSend(send);
  // Other answers end the send without any report to the VM.
  if (answer == 0 || answer == -1) {
    consolePrintf("[Log]IrRemoConThread()%d\n", answer);
    notifyNxcl(handle, answer);
    consolePrintf("[Log]IrRemoConThread\n");
  }
  // The last step of the thread: from here on a new send is accepted and DevIrRemoConWait returns.
  std::lock_guard<std::mutex> lock(nxclMutex);
  nxclThreadRunning = false;
  nxclDone.notify_all();
}

// ---- CVCL ----

struct CvclSend {
  // Element n of data holds the bytes of frame n. The data words inside the copied frames still
  // point into the caller's buffer, so the thread must use these vectors instead.
  std::vector<IrRemoteFrame> frames;
  std::vector<std::vector<std::uint8_t>> data;
  std::int32_t handle = -1;
};

std::mutex cvclMutex;
std::condition_variable cvclWake;
bool cvclCancel = false;
// Never destroyed: a send thread may still be joinable when the process ends.
std::thread& cvclThread = *new std::thread;

// Sleeps unless cancelled meanwhile; false when cancelled.
bool cvclPause(std::int32_t milliseconds) {
  std::unique_lock<std::mutex> lock(cvclMutex);
  // The flag is tested before sleeping as well, so a cancel that came earlier ends the pause at
  // once, and a spurious wake-up does not shorten it.
  return !cvclWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return cvclCancel; });
}

void printCvclFrames(const CvclSend& send) {
  consolePrintf("[REMOCON] send begin...\n");
  consolePrintf("## - NumOfData %d\n", static_cast<std::int32_t>(send.frames.size()));
  for (std::size_t n = 0; n < send.frames.size(); ++n) {
    const IrRemoteFrame& f = send.frames[n];
    consolePrintf("## ---- %d'th ----\n", static_cast<std::int32_t>(n + 1));
    consolePrintf("## - Start bit high duration %d\n", f.startHigh);
    consolePrintf("## - Start bit low duration  %d\n", f.startLow);
    consolePrintf("## - Stop bit high duration  %d\n", f.stopHigh);
    consolePrintf("## - Modulation Scheme       %d\n", f.modulation);
    consolePrintf("## - Logic 0 high duration   %d\n", f.logic0High);
    consolePrintf("## - Logic 0 low duration    %d\n", f.logic0Low);
    consolePrintf("## - Logic 1 high duration   %d\n", f.logic1High);
    consolePrintf("## - Logic 1 low duration    %d\n", f.logic1Low);
    consolePrintf("## - Carrier high duration   %d\n", f.carrierHigh);
    consolePrintf("## - Carrier low duration    %d\n", f.carrierLow);
    consolePrintf("## - data Length             %d\n", f.dataBits);
    consolePrintf("## - data                    ");
    for (std::uint8_t byte : send.data[n]) consolePrintf("0x%x ", byte);
    consolePrintf("\n");
    consolePrintf("## - Repeat interval         %d\n", f.repeatInterval);
    consolePrintf("## - Repeat Count            %d\n", f.repeatCount);
  }
}

// An uncancelled send takes about 5.5 seconds, 500 ms before the frames are printed and 5000 ms
// after. A cancel in the first pause prints nothing; one in the second leaves out the end line and
// the event.
void cvclSendThread(CvclSend send) {
  if (!cvclPause(500)) return;
  printCvclFrames(send);
  if (!cvclPause(5000)) return;
  consolePrintf("[REMOCON] send end...\n");
  std::lock_guard<std::mutex> lock(cvclMutex);
  // Tested once more under the mutex that RkCvclIrRemoConStop needs for setting the flag, so the
  // event is not posted after a stop has set it.
  if (!cvclCancel) DmCvclPostJoinerEvent102(send.handle, 0);
}

}  // namespace

std::int32_t IrFrameDataBytes(const IrRemoteFrame& frame) {
  // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2. The sum is made in 64 bits, because
  // adding 7 to a count near the 32-bit maximum would overflow. Zero and negative counts give 0.
  return frame.dataBits > 0 ? static_cast<std::int32_t>((static_cast<std::int64_t>(frame.dataBits) + 7) / 8) : 0;
}

const char* DevPropGetSupportsRemoteControl() {
  CProjectData* project = GetCurrentProject();
  return project && project->m_handset.m_optionPack.IsOn(OptionPack::kRemoteControl) ? "true" : "false";
}

std::int32_t RkNxclIrRemoConStart(const IrRemoteFrame* frames, std::int32_t count, std::int32_t handle) {
  // Traced before the support check, so the developer sees the frames even when the send is
  // refused.
  traceNxclFrames(frames, count);
  if (std::strcmp(DevPropGetSupportsRemoteControl(), "true") == 0) {
    nxc_printf("## RkNxclIrRemoConStart 赤外線リモコンのサポート:あり\n");
    return start_irremocon(frames, count, handle);
  }
  nxc_printf("## RkNxclIrRemoConStart 赤外線リモコンのサポート:なし\n");
  return -1;
}

void RkNxclIrRemoConStop() { stop_irremocon(); }

std::int32_t start_irremocon(const IrRemoteFrame* frames, std::int32_t count, std::int32_t handle) {
  consolePrintf("[Log]start_irremocon(): Start\n");
  std::lock_guard<std::mutex> lock(nxclMutex);
  // Both conditions are needed: while the thread is still reporting its answer, s_pInfo is already
  // null but the thread has not ended.
  if (s_pInfo || nxclThreadRunning) {
    consolePrintf("[Log]start_irremocon(): return -99: s_pInfo != NULL\n");
    return -99;
  }
  auto* send = static_cast<NxclSend*>(PsaiMemoryAlloc(sizeof(NxclSend)));
  if (!send) {
    consolePrintf("[Log]start_irremocon(): return -99: pInfo = NULL\n");
    return -99;
  }
  // A count of zero or less is no error here; the dialog then gets a record with a zero frame
  // word.
  send->frames = count > 0 ? copyFrames(frames, count) : nullptr;
  if (count > 0 && !send->frames) {
    PsaiMemoryFree(send);
    consolePrintf("[Log]start_irremocon(): return -99: pIrRemoConDataDst = NULL\n");
    return -99;
  }
  send->count = count;
  send->handle = handle;
  send->record = {send->frames ? toVmWord(send->frames) : 0u, count};
  try {
    // Started with nxclMutex held. The thread needs that mutex before it clears s_pInfo, so it
    // cannot do so before the assignments below have been made; otherwise they would mark a
    // finished send as running for good.
    std::thread(IrRemoConThread, send).detach();
  } catch (const std::system_error&) {
    // No thread took over the block, so it is still owned here.
    freeSend(send);
    consolePrintf("[Log]start_irremocon(): return -99: _beginthread error\n");
    return -99;
  }
  s_pInfo = send;
  nxclThreadRunning = true;
  consolePrintf("[Log]start_irremocon(): return 0\n");
  return 0;
}

void stop_irremocon() {
  consolePrintf("[Log]stop_irremocon(): IN\n");
  bool underWay;
  {
    std::lock_guard<std::mutex> lock(nxclMutex);
    underWay = s_pInfo != nullptr;
  }
  // Called after the mutex is released, so the send thread can take it to finish while the abort
  // is being delivered.
  if (underWay) DevUiRequestRemoteControlAbort();
  consolePrintf("[Log]stop_irremocon(): OUT\n");
}

void DevIrRemoConWait() {
  std::unique_lock<std::mutex> lock(nxclMutex);
  nxclDone.wait(lock, [] { return !nxclThreadRunning; });
}

std::int32_t RkCvclIrRemoConStart(const IrRemoteFrame* frames, std::int32_t count, std::int32_t handle) {
  if (!frames || count < 1) {
    nxc_printf("RkCvclIrRemoConStart(): illegal argument.\n");
    return -1;
  }
  RkCvclIrRemoConStop();  // an earlier send that still runs ends first
  // The thread keeps its own copy: the Java side may free the buffer before it ends.
  CvclSend send;
  send.handle = handle;
  send.frames.assign(frames, frames + count);
  for (const IrRemoteFrame& f : send.frames) {
    const auto* bytes = f.data ? fromVmWord<const std::uint8_t>(f.data) : nullptr;
    // A frame without data gives an empty range and so an empty vector, which keeps the indexes of
    // data and frames in step.
    send.data.emplace_back(bytes, bytes ? bytes + IrFrameDataBytes(f) : bytes);
  }
  std::lock_guard<std::mutex> lock(cvclMutex);
  // Reset only after the stop above has joined the earlier thread, which might otherwise miss its
  // cancel. That stop also left cvclThread empty, and this matters because assigning to a joinable
  // std::thread terminates the process.
  cvclCancel = false;
  try {
    cvclThread = std::thread(cvclSendThread, std::move(send));
  } catch (const std::system_error&) {
    return -1;
  }
  return 0;
}

std::int32_t RkCvclIrRemoConStop() {
  std::thread running;
  {
    std::lock_guard<std::mutex> lock(cvclMutex);
    if (!cvclThread.joinable()) return 0;
    cvclCancel = true;
    cvclWake.notify_all();
    // Moved out under the lock and joined outside it, because the thread needs the same mutex to
    // wake from its pause and end.
    running = std::move(cvclThread);
  }
  // A thread cannot join itself, so a stop that runs on the send thread lets it go instead.
  if (running.get_id() == std::this_thread::get_id()) running.detach();
  else running.join();
  return 0;
}

// Unlike the stop, this does not set the cancel flag: the send runs to its end and posts its event
// before the join returns.
void DevCvclIrRemoConWait() {
  std::thread running;
  {
    std::lock_guard<std::mutex> lock(cvclMutex);
    running = std::move(cvclThread);
  }
  if (running.joinable()) running.join();
}

}  // namespace quor
