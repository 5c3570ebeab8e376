// The typed controls of the SMAF sequence handler: the play end, which the next load sends
// as the stream's end point, and the volumes of the voice part and of the 16 channels,
// kept for every load and sent at once to an open stream (only what the library accepts
// is kept then).
//
// They are the typed controls 0x10000010 (play end), 0x10000011 (voice part) and 0x1000001F
// (channel volumes); new content clears the play end. In the library a channel volume scales
// the volume the content gives that channel (its CC 7, General MIDI's 100 until it sets one),
// so it follows General MIDI's curve; the voice part's volume scales linearly.
#include "media/registry/audio3d.h"
#include "media/registry/sequence_player.h"

namespace quor {
namespace {

using namespace quor::soundchip;

bool IsVolume(std::int32_t value) { return value >= 0 && value <= 127; }
bool IsChannel(std::int32_t channel) { return channel >= 0 && channel <= 15; }

std::int32_t SetPlayEnd(std::int32_t player, std::int32_t ms) {
  SequencePartSettings* parts = sequenceGetPartSettings(player);
  if (!parts) return -1;
  parts->playEnd = ms;
  return 0;
}

std::int32_t GetPlayEnd(std::int32_t player, std::int32_t* ms) {
  SequencePartSettings* parts = sequenceGetPartSettings(player);
  *ms = parts ? parts->playEnd : -1;
  return parts ? 0 : -1;
}

// A setting sent to the open stream must be accepted there; without a stream it waits
// for the next load.
bool Accepted(std::int32_t player, std::uint32_t code, void* argument) {
  std::int32_t handle = sequenceGetLibraryHandle(player);
  return handle < 0 || SoftEmu44_control(handle, code, argument) == 0;
}

std::int32_t SetVoicePartVolume(std::int32_t player, std::int32_t volume) {
  SequencePartSettings* parts = sequenceGetPartSettings(player);
  if (!parts || !IsVolume(volume) || !Accepted(player, kCtlVoicePartVolume, &volume)) return -1;
  parts->voicePartVolume = volume;
  return 0;
}

std::int32_t GetVoicePartVolume(std::int32_t player, std::int32_t* volume) {
  SequencePartSettings* parts = sequenceGetPartSettings(player);
  *volume = parts ? parts->voicePartVolume : -1;
  return parts ? 0 : -1;
}

std::int32_t SetChannelVolume(std::int32_t player, std::int32_t channel, std::int32_t volume) {
  SequencePartSettings* parts = sequenceGetPartSettings(player);
  if (!parts || !IsChannel(channel) || !IsVolume(volume)) return -1;
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(volume), 0, 0};
  if (!Accepted(player, kCtlChannelVolume, bytes)) return -1;
  parts->channelVolumes[channel] = volume;
  return 0;
}

std::int32_t GetChannelVolume(std::int32_t player, std::int32_t channel, std::int32_t* volume) {
  SequencePartSettings* parts = sequenceGetPartSettings(player);
  bool known = parts && IsChannel(channel);
  *volume = known ? parts->channelVolumes[channel] : -1;
  return known ? 0 : -1;
}

const MediaTypedValueFunctions kPlayEnd = {SetPlayEnd, GetPlayEnd};
const MediaTypedValueFunctions kVoicePartVolume = {SetVoicePartVolume, GetVoicePartVolume};
const MediaChannelVolumeFunctions kChannelVolumes = {SetChannelVolume, GetChannelVolume};

const MediaTypedControl kControls[] = {{kTypePlayEnd, &kPlayEnd},
                                       {kTypeVoicePartVolume, &kVoicePartVolume},
                                       {kTypeChannelVolumes, &kChannelVolumes},
                                       {kTypeExtendedAudio, audio3dExtendedFunctions()},
                                       {kTypeAudio3d, audio3dFunctions()},
                                       {kTypeReverb, audio3dReverbFunctions()}};
const MediaTypedControlList kList = {6, kControls};

}  // namespace

const MediaTypedControlList* sequenceSmafTypedControls() { return &kList; }

}  // namespace quor
