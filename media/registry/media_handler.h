// The media handler descriptor (28 words: the id, 22 operations, five table pointers), the
// controller tables the natives reach from it, and the media states and event codes.
#pragma once

#include <cstdint>

namespace quor {

// MediaPlayerState.
constexpr std::int32_t kMediaNoData = 0, kMediaDataSet = 1, kMediaPrefetched = 2, kMediaStarted = 3,
                       kMediaPaused = 4, kMediaUnknownPlayer = 0x10000;

// Event codes of MediaEvent.
constexpr std::int32_t kMediaEventEnd = 3, kMediaEventResourceReleased = 5, kMediaEventResourceBack = 6,
                       kMediaEventPass = 128, kMediaEventPrepared = 0x8000, kMediaEventUser = 0x10000;

// Handler ids.
constexpr std::int32_t kMediaRealtimeMidi = 1, kMediaSmafPhrase = 0x81, kMediaSmafAudio = 0x82, kMediaVoiceScript = 0x83;
constexpr std::int32_t kMediaSmaf = 0x80, kMediaMidi = 0x90, kMediaToneSequence = 0x91, kMediaSpMidi = 0x92,
                       kMediaWav = 0x98;

struct MediaVolumeFunctions {
  std::int32_t (*set)(std::int32_t player, std::int32_t volume);
  std::int32_t (*get)(std::int32_t player);
};

struct MediaSpeedFunctions {
  std::int32_t (*set)(std::int32_t player, std::int32_t milliPercent);
  std::int32_t (*get)(std::int32_t player);
  std::int32_t (*range)(std::int32_t player, std::int32_t* minimum, std::int32_t* maximum);
};

// Pitch in milli-semitones.
struct MediaPitchFunctions {
  std::int32_t (*set)(std::int32_t player, std::int32_t milliSemitones);
  std::int32_t (*get)(std::int32_t player);
  std::int32_t (*range)(std::int32_t player, std::int32_t* minimum, std::int32_t* maximum);
};

struct MediaSyncFunctions {
  std::int32_t (*useClock)(std::int32_t player, std::int32_t a, std::int32_t b);
  std::int32_t (*getClock)(std::int32_t player, std::int32_t* high, std::int32_t* low);
};

struct MediaMidiFunctions {
  std::int32_t (*canQuery)(std::int32_t player);
  std::int32_t (*getChannelVolume)(std::int32_t player, std::int32_t channel);
  std::int32_t (*setChannelVolume)(std::int32_t player, std::int32_t channel, std::int32_t volume);
  std::int32_t (*getProgram)(std::int32_t player, std::int32_t channel, std::int32_t* bank, std::int32_t* program);
  std::int32_t (*setProgram)(std::int32_t player, std::int32_t channel, std::int32_t bank, std::int32_t program);
  std::int32_t (*shortEvent)(std::int32_t player, std::int32_t status, std::int32_t data1, std::int32_t data2);
  std::int32_t (*longEvent)(std::int32_t player, const std::uint8_t* data, std::int32_t arrayLength, std::int32_t offset,
                            std::int32_t length);
  std::int32_t (*bankCount)(std::int32_t player, std::int32_t custom);
  std::int32_t (*bankList)(std::int32_t player, std::int32_t custom, std::int32_t* out, std::int32_t count);
  std::int32_t (*programCount)(std::int32_t player, std::int32_t bank);
  std::int32_t (*programList)(std::int32_t player, std::int32_t bank, std::int32_t* out, std::int32_t count);
  std::int32_t (*programName)(std::int32_t player, std::int32_t bank, std::int32_t program, std::uint16_t* out,
                              std::int32_t capacity);
  std::int32_t (*keyName)(std::int32_t player, std::int32_t bank, std::int32_t program, std::int32_t key,
                          std::uint16_t* out, std::int32_t capacity);
};

struct MediaTempoFunctions {
  std::int32_t (*set)(std::int32_t player, std::int32_t tempo);
  std::int32_t (*get)(std::int32_t player);
};

// Stop times in microseconds, as two halves, high first.
struct MediaStopFunctions {
  std::int32_t (*set)(std::int32_t player, std::int32_t high, std::int32_t low);
  std::int32_t (*get)(std::int32_t player, std::int32_t* high, std::int32_t* low);
};

// Keys and values as UTF-16 into a buffer of `capacity` characters: the whole count
// (the characters are copied only when they fit), negative on failure.
struct MediaMetadataFunctions {
  std::int32_t (*count)(std::int32_t player);
  std::int32_t (*key)(std::int32_t player, std::int32_t index, std::uint16_t* out, std::int32_t capacity);
  std::int32_t (*value)(std::int32_t player, std::int32_t index, std::uint16_t* out, std::int32_t capacity);
};

// A handler's stream functions (the first entry of its extension).
struct MediaStreamFunctions {
  std::int32_t (*checkOpen)(std::int32_t a, std::int32_t b);
  std::int32_t (*checkClose)(std::int32_t a);
  std::int32_t (*set)(std::int32_t a, std::int32_t b, std::int32_t c);
};

// The functions of one stream protocol; texts as UTF-16 with their count.
struct MediaStreamControlFunctions {
  std::int32_t (*protocolName)(const std::uint16_t** text);
  std::int32_t (*create)(const std::uint16_t* locator, std::int32_t count);
  std::int32_t (*connect)(std::int32_t id);
  std::int32_t (*permission)(std::int32_t id, std::uint16_t* out, std::int32_t capacity);
  std::int32_t (*mimeType)(std::int32_t id, std::uint16_t* out, std::int32_t capacity);
  std::int32_t (*destroy)(std::int32_t id);
};

// Players that play together (phrases): a follows b's master slot.
struct MediaMultiFunctions {
  std::int32_t (*trackCount)();
  std::int32_t (*setSlave)(std::int32_t a, std::int32_t b);
  std::int32_t (*resetSlave)(std::int32_t a);
  std::int32_t (*getMaster)(std::int32_t a);
  std::int32_t (*setPanpot)(std::int32_t a, std::int32_t panpot);
  std::int32_t (*getPanpot)(std::int32_t a);
};

// What a player's events tell beyond their code (e, 0x10000 + n for user event n): texts
// as UTF-16 into a buffer of `capacity` characters, the whole count answered (the
// characters copied only when they fit); parameter type 1 is an int.
struct MediaEventFunctions {
  std::int32_t (*errorCause)(std::int32_t player, std::int32_t event, std::uint16_t* out, std::int32_t capacity);
  std::int32_t (*userType)(std::int32_t player, std::int32_t event, std::uint16_t* out, std::int32_t capacity);
  std::int32_t (*userParameterType)(std::int32_t player, std::int32_t event);
  std::int32_t (*userParameterInt)(std::int32_t player, std::int32_t event);
  std::int32_t (*userParameterString)(std::int32_t player, std::int32_t event, std::uint16_t* out,
                                      std::int32_t capacity);
};

// A handler's user classes and their parameters, addressed by three ints.
struct MediaUserFunctions {
  std::int32_t (*classCount)();
  std::int32_t (*userClass)(std::int32_t index, std::int32_t* id, std::uint16_t* out, std::int32_t capacity);
  std::int32_t (*setParameters)(std::int32_t a, std::int32_t b, std::int32_t c, const std::int32_t* values,
                                std::int32_t count);
  std::int32_t (*getParameters)(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t* values,
                                std::int32_t count);
  std::int32_t (*setString)(std::int32_t a, std::int32_t b, std::int32_t c, const std::uint16_t* characters,
                            std::int32_t count);
  std::int32_t (*getString)(std::int32_t a, std::int32_t b, std::int32_t c, std::uint16_t* out, std::int32_t capacity);
};

// Typed controls of one value a player (the play end in ms, the voice-part volume): get
// stores the value in every case (-1 when it has none).
struct MediaTypedValueFunctions {
  std::int32_t (*set)(std::int32_t player, std::int32_t value);
  std::int32_t (*get)(std::int32_t player, std::int32_t* value);
};

// The volumes of a player's 16 channels (0 to 127).
struct MediaChannelVolumeFunctions {
  std::int32_t (*set)(std::int32_t player, std::int32_t channel, std::int32_t volume);
  std::int32_t (*get)(std::int32_t player, std::int32_t channel, std::int32_t* volume);
};

// Control types of the typed controls that play content.
constexpr std::int32_t kTypePlayEnd = 0x10000010, kTypeVoicePartVolume = 0x10000011, kTypeChannelVolumes = 0x1000001F;

// Twelve tables, NULL where the handler lacks the controller.
struct MediaControllerTable {
  const void* tempo = nullptr;
  const MediaSpeedFunctions* speed = nullptr;
  const void* stop = nullptr;
  const void* pitch = nullptr;
  const void* metadata = nullptr;
  const void* midi = nullptr;
  const void* sync = nullptr;
  const void* video = nullptr;
  const void* frame = nullptr;
  const void* snapshot = nullptr;
  const void* inputDevice = nullptr;
  const void* record = nullptr;
};

struct MediaTypedControl {
  std::int32_t type;
  const void* functions;
};

struct MediaTypedControlList {
  std::int32_t count;
  const MediaTypedControl* controls;
};

struct MediaExtension {
  const void* stream;
  const MediaMultiFunctions* multi;
  const MediaTypedControlList* typed;
};

struct MediaHandler {
  std::int32_t id;
  std::int32_t (*contentType)(const std::uint16_t** text);
  std::int32_t (*probe)(const std::uint8_t* data, std::int32_t length);
  std::int32_t (*checkOpen)(const std::uint8_t* data, std::int32_t length);
  std::int32_t (*check)(std::int32_t checkId, std::int32_t* contentInfo);
  std::int32_t (*checkClose)(std::int32_t checkId);
  std::int32_t (*mediaSize)(std::int32_t checkId, std::int32_t* width, std::int32_t* height);
  std::int32_t (*create)();
  std::int32_t (*destroy)(std::int32_t player);
  std::int32_t (*setData)(std::int32_t player, const std::uint8_t* data, std::int32_t length, std::int32_t contentInfo);
  std::int32_t (*load)(std::int32_t player);
  std::int32_t (*start)(std::int32_t player, std::int32_t repeat);
  std::int32_t (*stop)(std::int32_t player);
  std::int32_t (*pause)(std::int32_t player);
  std::int32_t (*restart)(std::int32_t player);
  std::int32_t (*unload)(std::int32_t player);
  std::int32_t (*getState)(std::int32_t player);
  std::int32_t (*duration)(std::int32_t id, std::int32_t* high, std::int32_t* low);
  std::int32_t (*setTime)(std::int32_t player, std::int32_t high, std::int32_t low);
  std::int32_t (*getTime)(std::int32_t player, std::int32_t* high, std::int32_t* low);
  std::int32_t (*includedContents)(std::int32_t player);
  std::int32_t (*suspend)(std::int32_t player);
  std::int32_t (*resume)(std::int32_t player);
  const MediaEventFunctions* eventFunctions;
  const MediaVolumeFunctions* volumeFunctions;
  const MediaUserFunctions* userFunctions;
  const MediaExtension* extension;
  const MediaControllerTable* controllers;
};

}  // namespace quor
