// What the porting glue needs from the subsystems around the VM: the display porting
// layer, the input-method window of the UI toolkit, the trace sink, the device
// emulation's ends of a run and the hidden-class list of the handset settings. Each
// subsystem's real code replaces the stand-in by installing its own implementation with
// SetRkPlatformServices; the stand-in does nothing but pass on to the hooks below. The
// added-property table is the porting layer's own (RkPropertyTable.h).
#pragma once

#include <cstdint>

class RkPlatformServices {
 public:
  virtual ~RkPlatformServices() = default;
  virtual std::int32_t DisplayInit() = 0;
  virtual std::int32_t ImeWindowCreateOnGuiThread() = 0;
  virtual std::int32_t ImeWindowTerminate() = 0;
  // Trace text; the default sink discards it.
  virtual std::int32_t TraceOutput(const char* text) = 0;
  // The device emulation's ends of a VM run, in the order RkDeviceCloseAll calls them.
  virtual std::int32_t BtSimShutdown() { return 0; }
  virtual void DevAddrBookCloseAtVmEnd() {}
  virtual void DevRecvMailCloseAtVmEnd() {}
  virtual void DevSendMailCloseAtVmEnd() {}
  virtual void ObexTerminate() {}
  // The OBEX session's server requests: queue an accept (the worker then waits for the
  // next request too) or a response; 0 queued, -1 when the session cannot take it (no
  // session, one busy or closed). The session's worker calls the completion with
  // (session, handle, result, value). Without an OBEX session both answer -1.
  using ObexCompletion = void (*)(std::int32_t session, std::int32_t handle, std::int32_t result, std::int32_t value);
  virtual std::int32_t ObexAccept(std::int32_t, std::int32_t, ObexCompletion) { return -1; }
  virtual std::int32_t ObexSendResponse(std::int32_t, std::int32_t, std::int32_t, ObexCompletion) { return -1; }
  // The null-terminated list of classes and packages applications may not use, built
  // from the handset settings at every VM start; null for none.
  virtual const char* const* HiddenClassList() { return nullptr; }
};

void SetRkPlatformServices(RkPlatformServices* services);  // null: the stand-in
// The Bluetooth emulation's end of a VM run, installed by the networking layer when it
// starts; the stand-in's BtSimShutdown calls it (null: nothing to end).
void RkSetBluetoothShutdown(std::int32_t (*shutdown)());
// The device emulation's OBEX session, installed when the device layer starts; the
// stand-in's OBEX calls go to it (null: no session, every request refused).
struct RkObexSessionOps {
  void (*terminate)();
  std::int32_t (*accept)(std::int32_t session, std::int32_t handle, RkPlatformServices::ObexCompletion done);
  std::int32_t (*sendResponse)(std::int32_t session, std::int32_t code, std::int32_t handle,
                               RkPlatformServices::ObexCompletion done);
};
void RkSetObexSessionOps(const RkObexSessionOps* ops);
// Builds the hidden-class list from the open project's handset options, installed by the
// platform's start; the stand-in's HiddenClassList calls it (null: nothing is hidden).
void RkSetHiddenClassListSource(const char* const* (*build)());
// What turns a hidden class on when its pack alone does not (a sentence, or null),
// installed with the list's source; RkHiddenClassRemedy (RkPorting.h) asks it.
void RkSetHiddenClassRemedySource(const char* (*remedy)(const char* className));
// What RkBluetoothAbortCalls calls (null: nothing).
void RkSetBluetoothAbort(void (*abort)());
RkPlatformServices& GetRkPlatformServices();

class RkPlatformStandInServices : public RkPlatformServices {
 public:
  std::int32_t DisplayInit() override { return 0; }
  std::int32_t ImeWindowCreateOnGuiThread() override { return 0; }
  std::int32_t ImeWindowTerminate() override { return 0; }
  std::int32_t TraceOutput(const char*) override { return 0; }
  std::int32_t BtSimShutdown() override;
  void ObexTerminate() override;
  std::int32_t ObexAccept(std::int32_t session, std::int32_t handle, ObexCompletion done) override;
  std::int32_t ObexSendResponse(std::int32_t session, std::int32_t code, std::int32_t handle,
                                ObexCompletion done) override;
  const char* const* HiddenClassList() override;
};

RkPlatformStandInServices& RkDefaultPlatformServices();
