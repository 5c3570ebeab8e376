// The sound-device hand-over that the platform's event notifiers ask of the media layer:
// a call (or a similar interruption) takes the sound device from the players and gives it
// back when it ends. The media layer sits above the notifiers, so it installs its side here
// when the platform starts (mediaInstallSoundDevice); the stand-in has no players, so every
// completion runs as soon as its event is posted.
#pragma once

#include <cstdint>

namespace quor {

class VmSoundDevice {
 public:
  using Completion = void (*)(std::int32_t code, std::int32_t value, std::int32_t parameter);
  virtual ~VmSoundDevice() = default;
  // Keeps the completion and the three words it is called with in slot 1 (run once the
  // players have given the device up) or slot 0 (once they have it back).
  virtual void setCompletion(std::int32_t slot, Completion completion, std::int32_t code, std::int32_t value,
                             std::int32_t parameter);
  // The platform takes (kind 1) or gives back (kind 0) the sound device for the media of
  // resource code -3 to -1; the kind's slot completes when the players are done.
  virtual void postResourceEvent(std::int32_t code, std::int32_t kind);

 private:
  struct Slot {
    Completion function = nullptr;
    std::int32_t code = 0, value = 0, parameter = 0;
  };
  Slot slots_[2];
};

void setVmSoundDevice(VmSoundDevice* device);  // null: the stand-in
VmSoundDevice& vmSoundDevice();

}  // namespace quor
