/*
 * Runs one MIDlet in a VM instance with its own thread, from loading the files to collecting the
 * exit code. Start fills the VM's record with pointers to the archive, descriptor and heap held
 * here, and Finish tears it down and keeps the result. The end arrives as a manager event, which
 * sets a flag and calls the owner's callback. That event receiver is shared by the whole process,
 * so only one instance may run at a time.
 */
#include "ams/platform_main/midlet_instance.h"

#include <atomic>
#include <cstdlib>

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

constexpr std::size_t kHeapBlockBytes = 64 * 1024;

// The manager's mailbox as this stand-in platform main keeps it: only the end matters.
class PlatformManagerServices : public quor::NAppVmServices {
 public:
  void postManagerEvent(std::int32_t type, std::int32_t value) override {
    if (type == 5 && value == quor::NAPPVM_THREAD_TERMINATED) {
      // Set before the callback, so code called from there already sees Ended() as true.
      ended = true;
      if (onEnded) onEnded();
    }
  }
  std::function<void()> onEnded;
  std::atomic<bool> ended{false};
};

PlatformManagerServices managerServices;

void consoleLine(const std::string& text) {
  std::string line = text + "\n";
  PsaiGetGuiServices().consoleAppend(line.data(), line.size());
}

}  // namespace

MidletInstance::MidletInstance(std::function<void()> onEnded) : onEnded_(std::move(onEnded)) {}

MidletInstance::~MidletInstance() { Finish(); }

// Expects no run in progress: it replaces the buffers and the VM pointer without looking at the
// old ones.
bool MidletInstance::Start(const ApplicationLaunch& launch) {
  if (!ReadHostFile(launch.archivePath, &archive_) || archive_.empty()) {
    consoleLine("Error: cannot read the application archive " + launch.archivePath);
    return false;
  }
  // The result is not checked, as a descriptor is optional here: without bytes the VM gets length
  // zero and a null pointer.
  ReadHostFile(launch.descriptorPath, &descriptor_);
  heap_.assign(kHeapBlockBytes, 0);
  quor::NAppVmKeyTableInit();
  // The flag, callback and services are set before the VM starts, since its events may come from
  // then on.
  managerServices.ended = false;
  managerServices.onEnded = onEnded_;
  quor::SetNAppVmServices(&managerServices);
  std::lock_guard<std::mutex> lock(mutex_);
  vm_ = quor::NAppVmNew(1);
  if (!vm_) return false;
  vm_->heapSize = static_cast<std::int32_t>(heap_.size());
  vm_->heap = heap_.data();
  vm_->app = quor::DmJavaApp{static_cast<std::int32_t>(archive_.size()), archive_.data(), nullptr, nullptr, 0,
                             static_cast<std::int32_t>(descriptor_.size()),
                             descriptor_.empty() ? nullptr : descriptor_.data(), nullptr, 0, nullptr};
  if (quor::NAppVmStart(vm_) < 0) {
    consoleLine("Error: no thread for the VM");
    quor::NAppVmDelete(vm_);
    // With the pointer null, Key, Kill and Finish do nothing after a failed start.
    vm_ = nullptr;
    return false;
  }
  return true;
}

bool MidletInstance::Ended() const { return managerServices.ended; }

// Reads the VM's own result until Finish, then the copy saved there.
std::int32_t MidletInstance::ExitCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return vm_ ? vm_->result : result_;
}

void MidletInstance::Key(std::int32_t keyCode, std::int32_t flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The mutex keeps Finish from deleting the VM during this call; keys after the end are dropped.
  if (vm_ && !managerServices.ended) quor::NAppVmHandleKeyEvent(vm_, keyCode, flags);
}

void MidletInstance::Kill() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (vm_ && !managerServices.ended) quor::NAppVmKill();
}

// May be called repeatedly, as a null pointer ends it early. The result, name and vendor must be
// dealt with before NAppVmDelete, and the services go last.
void MidletInstance::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!vm_) return;
  PsaiThreadDelete(vm_->thread);
  result_ = vm_->result;
  std::free(vm_->name);
  std::free(vm_->vendor);
  quor::NAppVmDelete(vm_);
  vm_ = nullptr;
  quor::SetNAppVmServices(nullptr);
}
