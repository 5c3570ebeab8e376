/*
 * Keeps one process-wide pointer to the installed host in an atomic, so that any thread can look
 * it up, and answers with a function-local headless host while that pointer is null. Nothing here
 * deletes an installed host.
 */
#include "vm/platform/VirtualPlatformHost.h"

#include <atomic>

#include "vm/platform/log/emu_log.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace {

std::atomic<VirtualPlatformHost*> installedHost{nullptr};

VirtualPlatformHeadlessHost& headlessHost() {
  static VirtualPlatformHeadlessHost host;
  return host;
}

}  // namespace

void SetVirtualPlatformHost(VirtualPlatformHost* host) { installedHost = host; }

VirtualPlatformHost& GetVirtualPlatformHost() {
  VirtualPlatformHost* host = installedHost;
  return host ? *host : headlessHost();
}

void VirtualPlatformHeadlessHost::ShowMessageBox(const char* title, const char* text) {
  EmuLogError(__FILE__, __LINE__, "%s: %s", title, text);
}

void VirtualPlatformHeadlessHost::PowerOff(VirtualPlatformThread* thread) {
  VirtualPlatformThread::DeleteWhenEnded(thread);
}
