// The karaoke microphone and the device side of voice recognition. The emulator has no
// microphone: switch, volume and echo level are kept here and each change is reported as
// a microphone-control event; the pitch scan replays the project's karaoke file into the
// application's arrays at the configured interval.
#pragma once

#include <cstdint>
#include <string>

namespace quor {

// Where microphone events go (event, time-stamp slot); the VM host's poster by default.
using DevMicEventPoster = std::int32_t (*)(std::int32_t event, std::int32_t slot);
void DevSetMicEventPoster(DevMicEventPoster poster);
// Switch on, levels 0, no scan, every time-stamp slot free (each program run; tests).
void DevMicReset();

std::int32_t RkNxclMicSwitch(bool on);
std::int32_t RkNxclMicGetMaxVolume();
std::int32_t RkNxclMicGetVolume();
std::int32_t RkNxclMicSetVolume(std::int32_t volume);
std::int32_t RkNxclMicGetMaxEchoLevel();
std::int32_t RkNxclMicGetEchoLevel();
std::int32_t RkNxclMicSetEchoLevel(std::int32_t level);
std::int32_t RkNxclMicGetScanInterval();
// The arrays belong to the caller, which keeps them pinned while the scan runs.
std::int32_t RkNxclMicStartPitchScan(std::int32_t* pitch, std::int32_t pitchCount, std::int32_t* level,
                                     std::int32_t levelCount);
std::int32_t RkNxclMicStopPitchScan();
std::int32_t RkNxclPitchScanGetCurrentIndex();
std::int32_t RkNxclMicGetTime(std::int32_t slot, std::int32_t* high, std::int32_t* low);

// The voice-recognition languages: each item NUL-ended, a second NUL at the end (UTF-16);
// an error text when the setting is empty or too long.
std::u16string DevGetLanguageList();
// 1 when the name is a whole item of the list (the list is "false" with the handset's
// voice recognition off).
std::int32_t DevVoiceRecogFindLanguage(const std::uint16_t* name, std::int32_t length);

}  // namespace quor
