// SMAF audio (the wave of its first audio track): the ordinals 73 to 81 play it as a
// stream of kind 3, as a voice script plays.
#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip {

std::int32_t SoftEmu73_audioLoad(const void* data, std::int32_t size, std::int32_t) {
  return SoftEmu42_load(data, size, kKindAudio, 1);
}

std::int32_t SoftEmu74_audioOpen(std::int32_t handle, std::int32_t zero, SoftEmuEventCallback callback) {
  return SoftEmu83_voiceOpen(handle, zero, callback);
}

std::int32_t SoftEmu75_audioControl(std::int32_t handle, std::uint32_t code, void* argument) {
  return SoftEmu44_control(handle, code, argument);
}

std::int32_t SoftEmu76_audioStandby(std::int32_t handle) { return SoftEmu45_standby(handle, 0, 0); }
std::int32_t SoftEmu77_audioSeek(std::int32_t handle, std::int32_t, std::int32_t ms) { return SoftEmu46_seek(handle, ms); }
std::int32_t SoftEmu78_audioStart(std::int32_t handle, std::int32_t) { return SoftEmu47_start(handle); }
std::int32_t SoftEmu79_audioStop(std::int32_t handle) { return SoftEmu48_stop(handle); }
std::int32_t SoftEmu80_audioClose(std::int32_t handle) { return SoftEmu50_close(handle); }
std::int32_t SoftEmu81_audioUnload(std::int32_t handle) { return SoftEmu51_unload(handle); }

}  // namespace quor::soundchip
