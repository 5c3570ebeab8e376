// The sound-chip emulator library, called by ordinal (the number in each name). It plays
// sequence streams on a mixer thread of its own at 32000 Hz: Standard MIDI Files and tone
// sequences through FluidSynth with a General MIDI SoundFont, WAV PCM mixed directly, and
// event streams without data (kind 7) that take MIDI messages and tick every 20 ms; in
// phrase mode also four phrase slots that can be linked. The pictures of SMAF content
// (smaf_graphics_reader.h) go to the paint callback in the stream's display rectangle
// (control 0x10100200: six shorts, the content's offset in it, its size, its place on the
// screen) whenever they change while the display mode (0x10100400) is 0 or 1 (the paint
// kind), and at once on a repaint (0x10100500); mode 2 paints nothing. Each stream has a 3D parameter
// block (panning and distance) and a reverb send into one reverb of the mix. The mix goes
// to the sink the sound setting names (sound_sink.h). SMAF streams also speak their voice
// part (its HV script) and scale each channel's volume by a channel volume of their own. Negative results are
// failures; handles are 0 or above. Event, tick and paint callbacks run on the mixer
// thread, never while the library holds its own lock.
#pragma once

#include <cstdint>

namespace quor::soundchip {

// Content kinds.
constexpr std::int32_t kKindSmaf = 1, kKindPhrase = 2, kKindAudio = 3, kKindMidiCheck = 4, kKindMidi = 5,
                       kKindWav = 6, kKindEventStream = 7, kKindToneSequence = 8, kKindVoiceScript = 9;

// Stream states (control 0x100006): loaded, open, ready (standby done), playing, stopped.
constexpr std::int32_t kStreamLoaded = 1, kStreamOpen = 2, kStreamReady = 3, kStreamPlaying = 4,
                       kStreamStopped = 6;

// Control codes of ordinal 44 (the argument points to the value).
constexpr std::uint32_t kCtlVoicePartVolume = 0x11110021, kCtlChannelVolume = 0x11110025, kCtlSpeed = 0x11110029,
                        kCtlPosition = 0x1111002b, kCtlVolume = 0x1111002c, kCtlPanpot = 0x1111002e,
                        kCtlKeyShift = 0x11110030, kCtlGetChannelVolume = 0x11110033, kCtlRepeat = 0x11110034,
                        kCtlEndPoint = 0x11110035, kCtlShortMessage = 0x11110036, kCtlSystemExclusive = 0x11110037,
                        kCtlTick = 0x11110038, kCtlLength = 0x10100005, kCtlDisplayRect = 0x10100200,
                        kCtlDisplayMode = 0x10100400, kCtlRepaint = 0x10100500, kCtlStreamState = 0x100006;
// An item of the stream's content information (the argument is a SoftEmuItem, as for
// ordinal 37): its length, -1 when the content has none.
constexpr std::uint32_t kCtlItem = 0x1000a;
// A section marker of the stream's content (the argument is a SoftEmuMarker): 0 with its
// start and end in ms, -1 when the content has no section of that tag.
constexpr std::uint32_t kCtlMarker = 0x1000b;

// 3D parameter block of a stream (control codes of ordinal 44, the argument points to an
// Audio3DBlock): set merges the groups of its mask, get reads the stream's block, commit
// makes the merged block sound.
constexpr std::uint32_t kCtl3dSet = 162, kCtl3dGet = 163, kCtl3dCommit = 164;

// Device settings of ordinal 41: reverb (indexes below) and the output device (index 0,
// the value points to 1 for stereo or 2 for the mono speaker).
constexpr std::int32_t kSettingReverb = 0x10031, kSettingOutput = 0x10029;
constexpr std::int32_t kReverbEnable = 1, kReverbWriteRecord = 7, kReverbReadRecord = 8, kReverbTypeAndTime = 12;

// Phrase slots, events and statuses (ordinals 55 to 72).
constexpr std::int32_t kPhraseSlots = 4;
constexpr std::int32_t kPhraseEventPass = -2, kPhraseEventEnd = -1;
constexpr std::int32_t kPhraseEmpty = 0, kPhraseReady = 2, kPhrasePlaying = 3, kPhrasePaused = 5;

// Sequence events.
constexpr std::int32_t kEventPrepared = 0, kEventLoop = 1, kEventEnd = 2, kEventUser = 3, kEventTick = 8;

struct SoftEmuCheckInfo {
  std::uint32_t kindFound;
  std::uint32_t reserved;
  std::uint32_t lengthMs;
  std::int16_t width, height;
};

struct SoftEmuMarker {
  char tag[2];
  std::int32_t startMs, endMs;
};

struct SoftEmuItem {
  std::uint16_t code;
  char tag[2];
  void* buffer;
  std::int32_t size;
};

// The 136-byte 3D parameter record: word 0 the mask of the groups that follow; by word:
// 2-4 source position, 6-8 source velocity, 15 and 16 the two rolloff distances, 17 the
// rolloff factor (16.16), 19 source mode (1 3D, 2 off without reverb send, 0 off with
// it), 20-22 listener position, 23-25 listener front, 26-28 listener up, 29-33 the reverb
// send record (its word 3 the send level). Positions have z pointing forward.
struct Audio3DBlock {
  std::int32_t word[34];
};
constexpr std::int32_t k3dWordSourceMode = 19, k3dWordReverbLevel = 32;

// Copies the groups that `from`'s mask names into `into`, whose mask gains them.
void SoftEmuMerge3dBlock(Audio3DBlock& into, const Audio3DBlock& from);

// The reverb record of settings 7 and 8: word 0 the valid mask, word 7 the time in ms.
struct SoftEmuReverbRecord {
  std::int32_t word[11];
};

// The argument of kCtlSystemExclusive: one whole message, F0 to F7.
struct SoftEmuSystemExclusive {
  const std::uint8_t* data;
  std::int32_t length;
};

// Item codes: the text encoding the caller reads in (0 Shift_JIS, the handset's one: texts
// as the content holds them), or 255 for whatever the content holds.
constexpr std::uint16_t kItemShiftJis = 0, kItemContentsInfo = 255;

struct SoftEmuReferenceRecord {
  std::int32_t* times;
  std::int16_t* values;
  std::int32_t count;
};

using SoftEmuEventCallback = void (*)(std::int32_t handle, std::int32_t event, std::int32_t value);

// The open record: six words (pointer-sized on this host).
struct SoftEmuOpenRecord {
  std::intptr_t word0;
  SoftEmuEventCallback callback;
  std::int32_t* position;  // the library writes the position in ms here while open
  std::intptr_t word3;
  std::uint32_t flags;  // byte 1 holds the channel flags
  std::intptr_t one;
};

using SoftEmuSizeCallback = void (*)(std::intptr_t, std::int32_t width, std::int32_t height, std::int32_t* outWidth,
                                     std::int32_t* outHeight);
using SoftEmuPaintCallback = void (*)(std::int32_t kind, std::intptr_t, std::intptr_t, const std::int16_t* rect,
                                      const std::int16_t* destination, const std::uint16_t* pixels,
                                      std::int32_t width, std::int32_t height);

// Life.
std::int32_t SoftEmu124_capabilities(std::int32_t query);
std::int32_t SoftEmu120_initialize(std::int32_t zero, const void* config, SoftEmuSizeCallback size,
                                   void (*empty)(), SoftEmuPaintCallback paint, std::int32_t);
std::int32_t SoftEmu29_start();
std::int32_t SoftEmu30_stop();
std::int32_t SoftEmu121_terminate();
// Settings and modes (1 sequencer, 2 phrase).
std::int32_t SoftEmu41_setting(std::int32_t setting, std::int32_t index, void* value);
std::int32_t SoftEmu32_setMode(std::int32_t mode);
std::int32_t SoftEmu33_getMode();
std::int32_t SoftEmu62_dropPhrases();
// Phrases (phrase mode only): SMAF content whose score tracks play in one of four slots.
// A slot's link mask has bit k set when slot k follows it: what starts, pauses, restarts,
// seeks or stops the slot (its end too) does the same to its followers in the same frame.
// Statuses: 0 empty, 2 ready, 3 playing, 5 paused. The phrase callback gets (slot, event,
// 0): -2 a pass done, -1 the end.
std::int32_t SoftEmu55_phraseLoad(std::int32_t slot, const void* data, std::int32_t size, std::int32_t zero);
std::int32_t SoftEmu56_phraseSeek(std::int32_t slot, std::int32_t ms);
std::int32_t SoftEmu57_phrasePlay(std::int32_t slot, std::int32_t passes);
std::int32_t SoftEmu58_phrasePause(std::int32_t slot);
std::int32_t SoftEmu59_phraseRestart(std::int32_t slot);
std::int32_t SoftEmu60_phraseStop(std::int32_t slot);
std::int32_t SoftEmu61_phraseRemove(std::int32_t slot);
std::int32_t SoftEmu63_phraseStatus(std::int32_t slot);
std::int32_t SoftEmu64_phrasePosition(std::int32_t slot);
std::int32_t SoftEmu65_phraseLength(std::int32_t slot);
std::int32_t SoftEmu68_phraseGetLink(std::int32_t slot);
std::int32_t SoftEmu69_phraseVolume(std::int32_t slot, std::int32_t volume);
std::int32_t SoftEmu70_phrasePanpot(std::int32_t slot, std::int32_t panpot);
std::int32_t SoftEmu71_phraseSetLink(std::int32_t slot, std::int32_t mask);
std::int32_t SoftEmu72_phraseSetEvent(SoftEmuEventCallback callback);
// Voice scripts ("HV#" text, a voiced tone a syllable): a stream of kind 9 whose pitch
// follows the key shift (control 0x11110030). Events: 1 a pass done, 2 the end.
std::int32_t SoftEmu82_voiceLoad(const void* data, std::int32_t size, std::int32_t zero);
std::int32_t SoftEmu83_voiceOpen(std::int32_t handle, std::int32_t zero, SoftEmuEventCallback callback);
std::int32_t SoftEmu85_voiceStandby(std::int32_t handle);
std::int32_t SoftEmu86_voiceSeek(std::int32_t handle, std::int32_t zero, std::int32_t ms);
std::int32_t SoftEmu87_voiceStart(std::int32_t handle, std::int32_t zero);
std::int32_t SoftEmu88_voiceStop(std::int32_t handle);
std::int32_t SoftEmu89_voiceClose(std::int32_t handle);
std::int32_t SoftEmu90_voiceUnload(std::int32_t handle);
// SMAF audio (the wave of its first audio track, smaf_audio_reader.h): a stream of kind 3
// in phrase mode. Events: 1 a pass done, 2 the end.
std::int32_t SoftEmu73_audioLoad(const void* data, std::int32_t size, std::int32_t check);
std::int32_t SoftEmu74_audioOpen(std::int32_t handle, std::int32_t zero, SoftEmuEventCallback callback);
std::int32_t SoftEmu75_audioControl(std::int32_t handle, std::uint32_t code, void* argument);
std::int32_t SoftEmu76_audioStandby(std::int32_t handle);
std::int32_t SoftEmu77_audioSeek(std::int32_t handle, std::int32_t zero, std::int32_t ms);
std::int32_t SoftEmu78_audioStart(std::int32_t handle, std::int32_t zero);
std::int32_t SoftEmu79_audioStop(std::int32_t handle);
std::int32_t SoftEmu80_audioClose(std::int32_t handle);
std::int32_t SoftEmu81_audioUnload(std::int32_t handle);
// Checks.
std::int32_t SoftEmu35_checkOpen(const void* data, std::int32_t size, std::int32_t kind, SoftEmuCheckInfo* info);
std::int32_t SoftEmu36_checkClose(std::int32_t check);
// An item of the checked content by its tag into item->buffer (up to item->size bytes):
// its length, -1 when the content has none or the code is not 0 or 255. Numbers are
// four bytes, least significant first.
std::int32_t SoftEmu37_checkItem(std::int32_t check, SoftEmuItem* item);
// A section marker of the checked content by its tag: 0 with its start and end in ms,
// -1 when it has none.
std::int32_t SoftEmu38_checkMarker(std::int32_t check, const char tag[2], std::int32_t* startMs, std::int32_t* endMs);
// The reference events of a part (a channel, 0 to 15) of checked SMAF content: its note-ons'
// times in ms and keys, at most record->count of them; 0 with the count set to those written.
std::int32_t SoftEmu39_referenceEvents(std::int32_t check, std::int32_t part, SoftEmuReferenceRecord* record);
// Sequences.
std::int32_t SoftEmu42_load(const void* data, std::int32_t size, std::int32_t kind, std::int32_t one);
std::int32_t SoftEmu52_openDefaults(SoftEmuOpenRecord* record);
std::int32_t SoftEmu43_open(std::int32_t handle, const SoftEmuOpenRecord* record);
std::int32_t SoftEmu44_control(std::int32_t handle, std::uint32_t code, void* argument);
std::int32_t SoftEmu45_standby(std::int32_t handle, std::int32_t zero, std::int32_t ms);
std::int32_t SoftEmu46_seek(std::int32_t handle, std::int32_t ms);
std::int32_t SoftEmu47_start(std::int32_t handle);
std::int32_t SoftEmu48_stop(std::int32_t handle);
std::int32_t SoftEmu49_wait(std::int32_t handle, std::int32_t ms);
std::int32_t SoftEmu50_close(std::int32_t handle);
std::int32_t SoftEmu51_unload(std::int32_t handle);

// Offline rendering for tools and benchmarks: renders the loaded, opened and started
// streams for `frames` frames into `out` (stereo) without the mixer thread or a sink.
// Only while the library is not started.
void SoftEmuRenderOffline(std::int16_t* out, std::int32_t frames);

// The frames the synthesiser has rendered so far, over every stream: what the MIDI, tone
// sequence and SMAF score players cost.
std::int64_t SoftEmuSynthesizedFrames();

}  // namespace quor::soundchip
