#include "vm/native/vm_sound_device.h"

#include <atomic>

namespace quor {

namespace {

std::atomic<VmSoundDevice*> installed{nullptr};

}  // namespace

void setVmSoundDevice(VmSoundDevice* device) { installed = device; }

VmSoundDevice& vmSoundDevice() {
  static VmSoundDevice standIn;
  VmSoundDevice* device = installed;
  return device ? *device : standIn;
}

void VmSoundDevice::setCompletion(std::int32_t slot, Completion completion, std::int32_t code, std::int32_t value,
                                  std::int32_t parameter) {
  if (slot == 0 || slot == 1) slots_[slot] = {completion, code, value, parameter};
}

void VmSoundDevice::postResourceEvent(std::int32_t, std::int32_t kind) {
  Slot& slot = slots_[kind == 1 ? 1 : 0];
  Slot done = slot;
  slot = {};
  if (done.function) done.function(done.code, done.value, done.parameter);
}

}  // namespace quor
