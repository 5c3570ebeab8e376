// The infrared remote control of both handset class libraries. There is no infrared
// hardware: the first library (NXCL) shows the frames in the remote-control dialog and
// the developer decides the outcome; the second (CVCL) writes them to the console and
// reports success after a fixed delay. Results reach the waiting Java thread through the
// VM host's joiner notifications.
//
// NXCL: the frames are traced and shown in the dialog from a thread of their own, over a
// copy in low memory, and the answer is posted (at most 10 tries) while the handle is
// still the pending send. CVCL: the send thread works on its own copy of the frames, and
// a stop ends its pauses at once. Built into the handset device library, whose dialogs
// it uses.
#pragma once

#include <cstdint>

namespace quor {

// One frame: pulse timings, bit data and repeat settings (14 words; data is the VM
// address of (dataBits + 7) / 8 bytes, or 0 for none).
struct IrRemoteFrame {
  std::int32_t startHigh, startLow, stopHigh, modulation;
  std::int32_t logic0High, logic0Low, logic1High, logic1Low;
  std::int32_t carrierHigh, carrierLow;
  std::int32_t dataBits;
  std::uint32_t data;
  std::int32_t repeatInterval, repeatCount;
};
static_assert(sizeof(IrRemoteFrame) == 56);

// The remote-control dialog's record: the frames (a VM address) and their count.
struct IrRemoteRecord {
  std::uint32_t frames;
  std::int32_t count;
};

// The data bytes a frame carries.
std::int32_t IrFrameDataBytes(const IrRemoteFrame& frame);

// NXCL: traces the frames, then (with the Remote Control option on) shows them in the
// dialog on a thread of its own; 0 started, -1 option off, -99 a send is under way or
// could not start. The dialog's answer (0 sent, -1 failed) completes the handle.
std::int32_t RkNxclIrRemoConStart(const IrRemoteFrame* frames, std::int32_t count, std::int32_t handle);
void RkNxclIrRemoConStop();
std::int32_t start_irremocon(const IrRemoteFrame* frames, std::int32_t count, std::int32_t handle);
void stop_irremocon();
// "true" when the Remote Control option of the handset settings is on, else "false".
const char* DevPropGetSupportsRemoteControl();
// Waits until no NXCL send thread runs (tests, VM end).
void DevIrRemoConWait();

// CVCL: prints the frames after 500 ms and posts success for the handle 5000 ms later,
// unless stopped; 0 started, -1 without frames or a thread.
std::int32_t RkCvclIrRemoConStart(const IrRemoteFrame* frames, std::int32_t count, std::int32_t handle);
std::int32_t RkCvclIrRemoConStop();
// Waits until no CVCL send thread runs (tests).
void DevCvclIrRemoConWait();

}  // namespace quor
