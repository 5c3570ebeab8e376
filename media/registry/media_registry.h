// The media handler list (built once per VM run) with lookup by id and detection from
// data, the registry of live players with suspend, resume and release of all of them, the
// media event queue that players post to the Java media event thread, the VM callbacks
// that make the players follow the VM, and the media mutex.
//
// When the platform's notifiers take the sound device for a call (VmSoundDevice), the media
// event thread hears resource event 5 (given back: 6) with the resource code, the project's
// blocked media type ("-telephony_block_mediatype" 0, 1, 2 giving -3, -2, -1): -1 the whole
// device, -2 the phrase, audio and voice-script players, -3 the sequencer's players and the
// single tones. The notifier's completion runs once Java has paused or resumed the players
// it covers (nativeNotifyBlockingComplete), so the application sees the call with its sound
// paused.
#pragma once

#include <cstdint>

#include "media/registry/media_handler.h"

namespace quor {

std::int32_t mediaInitHandlers();
const MediaHandler* mediaFindHandler(std::int32_t id);
std::int32_t mediaDetectType(const std::uint8_t* data, std::int32_t length);
std::int32_t mediaDetectMimeType(const std::uint8_t* data, std::int32_t length, const std::uint16_t** text);
const MediaHandler* const* mediaGetHandlers(std::int32_t* count);

std::int32_t mediaRegisterPlayer(std::int32_t mediaType, std::int32_t player, const MediaHandler* handler);
std::int32_t mediaUnregisterPlayer(std::int32_t mediaType, std::int32_t player);
std::int32_t mediaReleaseAllPlayers();
std::int32_t mediaSuspendAllPlayers();
std::int32_t mediaResumeAllPlayers();
std::int32_t mediaRegisteredPlayerCount();

// The five ints of a MediaEvent: player id, media type, code, two data words.
std::int32_t mediaInitEventQueue(std::int32_t events);
std::int32_t DmmNotifyMediaEvent(const std::int32_t* event);

// The sound-device hand-over: resource codes -1 to -3, kind 1 the platform takes the
// device, 0 it gives it back. With a media event queue the players hear of it (event 5 or
// 6) and Java runs the completion of the kind's slot (1 or 0) when done; without one, or
// when the post is refused, the completion runs at once.
using MediaCompletion = void (*)(std::int32_t, std::int32_t, std::int32_t);
std::int32_t mediaSetCompletionCallback(MediaCompletion function, std::int32_t first, std::int32_t second,
                                        std::int32_t third, std::int32_t slot);
std::int32_t mediaRunCompletionCallback(std::int32_t slot);
std::int32_t mediaPostResourceEvent(std::int32_t code, std::int32_t kind);
// Makes this hand-over the one the platform's event notifiers use (vm_sound_device.h), so
// that a ringing call takes the sound device from the players. Once, at platform start.
void mediaInstallSoundDevice();

std::int32_t mediaRegisterVmCallbacks();
std::int32_t mediaPlaySingleTone(std::int32_t note, std::int32_t durationMs, std::int32_t volume);

// Does not nest: a second lock by the holder returns at once, the first unlock releases.
void omMediaMutex_create();
void omMediaMutex_lock();
void omMediaMutex_unlock();
void omMediaMutex_destroy();

// The data probes of the built-in handlers.
std::int32_t mediaProbeSmafPhrase(const std::uint8_t* data, std::int32_t length);
std::int32_t mediaProbeSmaf(const std::uint8_t* data, std::int32_t length);
std::int32_t mediaProbeMidi(const std::uint8_t* data, std::int32_t length);
std::int32_t mediaProbeWav(const std::uint8_t* data, std::int32_t length);
std::int32_t mediaProbeToneSequence(const std::uint8_t* data, std::int32_t length);

// The sequence player family's descriptors (SMAF, MIDI, SP-MIDI, WAV, tone sequence).
const MediaHandler* sequenceHandler(std::int32_t id);
std::int32_t sequenceFamilyInit();

// The SMAF audio (0x82), phrase (0x81) and voice-script (0x83) families' descriptors.
const MediaHandler* smafAudioHandler();
const MediaHandler* phraseHandler();
const MediaHandler* voiceScriptHandler();

// The real-time MIDI devices' descriptor (id 1, never in the handler list), and the fill
// of its controller table's MIDI entry.
const MediaHandler* realtimeMidiHandler();
void realtimeMidiFillControllers();

}  // namespace quor

namespace quor {
std::int32_t sequenceReleaseContentInfo(std::int32_t mediaType, std::int32_t id);
}  // namespace quor
