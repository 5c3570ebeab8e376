// Small host services: the kind of the running handset application, the VM state for
// the GUI, ending the VM on a platform error, and the porting calls of other subsystems
// that the VM host makes (vibration, backlight, platform requests). The GUI and the
// device emulation install their side with SetNAppHostServices; the stand-in does
// nothing and refuses platform requests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

class NAppHostServicesInterface {
 public:
  virtual ~NAppHostServicesInterface() = default;
  // CWinVMInterface::SetVmState: 0 running, 1 suspended, 2 stopped, 3 temporarily suspended.
  virtual void setVmState(std::int32_t state) {}
  // CWinVMInterface::OnAppStateChanged: non-zero started, 0 stopped.
  virtual void onAppStateChanged(std::int32_t kind) {}
  virtual void stopVibration() {}
  virtual void stopBacklightFlash() {}
  // RkPlatformRequest: the URL's UTF-16 characters (none for an empty URL); its result.
  virtual std::int32_t platformRequest(const std::uint16_t* url, std::int32_t length) { return -1; }
};

void SetNAppHostServices(NAppHostServicesInterface* services);  // null: the stand-in
NAppHostServicesInterface& NAppHostServices();

void NAppSetApplicationKind(std::int32_t kind);
std::int32_t NAppGetApplicationKind();
void NAppNotifyVmState(std::int32_t state);
// Logs "ALERT: Platform API error: %d" and leaves the VM with (code - 0x7FFFFFFF).
[[noreturn]] void DmAbortOnPlatformError(std::int32_t code);

// Why the application ended this run at its start (its MIDlet could not be made, or its
// startApp threw), for the manager to tell the user once the run is over; empty when it
// did not. Kept with the VM's reset data, so every VM start clears it.
constexpr std::size_t kStartFailureTextSize = 512;
void NAppSetStartFailure(const char* text, std::size_t length);
const char* NAppStartFailure();
void NAppForgetStartFailure();

}  // namespace quor
