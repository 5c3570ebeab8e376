// Natives of the playback controllers that pass a player's rate, tempo, stop time,
// metadata and MIDI programs to its handler's function tables, values unchanged (the
// Mobile Media API's units), and of the typed controls of SMAF content: play end,
// voice-part volume and channel volumes. Every native but the lookups gets a table the
// lookup gave: any other int throws IllegalArgumentException.
#include <cstdint>

#include "media/natives/control_type_names.h"
#include "media/natives/grown_text.h"
#include "media/natives/media_native_support.h"

using namespace quor;
using namespace quor::media_natives;

namespace {

// Gives Java an int for one of a handler's function tables and takes that int back as the first
// argument of the calls that read or change a player. The nativeGetFuncID lookups therefore come
// first, and 0 means that the handler lacks the controller. Failures differ by group: plain calls
// return the table's own result, text and list calls give null, and setters of typed controls
// throw. Typed controls also have a type id, entered by name, and their lookup goes by type rather
// than by a fixed entry of the controller table.
constexpr std::int32_t kNormalSpeed = 100000;  // 100 %, what a failed range gives

// Null when there is no handler or it has no controllers, so callers need one test for both.
const MediaControllerTable* Controllers(const MediaHandler* h) { return h ? h->controllers : nullptr; }

// The member pointer picks the entry and T says what it holds. The entries are untyped pointers,
// so the compiler cannot notice a T that does not fit its entry; the two must be kept matched by
// hand.
template <typename T>
void PushTableOf(const void* MediaControllerTable::*entry) {
  const MediaControllerTable* c = Controllers(HandlerParameter(0));
  pushIntResult(c ? TableReference<T>(c->*entry) : 0);
}

// This and the six accessors below resolve the first argument as one particular kind of table.
// Their callers use the result without a null test, so an int of the wrong kind must not come back
// as a pointer.
const MediaSpeedFunctions* Speed() { return LiveTable<MediaSpeedFunctions>(0); }
const MediaTempoFunctions* Tempo() { return LiveTable<MediaTempoFunctions>(0); }
const MediaStopFunctions* Stop() { return LiveTable<MediaStopFunctions>(0); }
const MediaMetadataFunctions* Metadata() { return LiveTable<MediaMetadataFunctions>(0); }
const MediaMidiFunctions* Midi() { return LiveTable<MediaMidiFunctions>(0); }
const MediaTypedValueFunctions* Value() { return LiveTable<MediaTypedValueFunctions>(0); }
const MediaChannelVolumeFunctions* Channels() { return LiveTable<MediaChannelVolumeFunctions>(0); }

// The last number is the length of the name without its terminator, 11 for MapiPlayEnd, and must
// be changed together with the text. The type constant has to be the one that the control's
// nativeGetFuncID looks up.
MediaControlTypeName gPlayEndName{nullptr, kTypePlayEnd, "MapiPlayEnd", 11};
MediaControlTypeName gVoicePartName{nullptr, kTypeVoicePartVolume, "HVVolume", 8};
MediaControlTypeName gChannelsName{nullptr, kTypeChannelVolumes, "CHVolume", 8};

// A typed control's function refused raises RuntimeException (no message); else the value.
void PushSet(std::int32_t result, std::int32_t value) {
  if (result < 0) return nativeThrow("java/lang/RuntimeException");
  pushIntResult(value);
}

// (table, player): the value the get function stored.
std::int32_t StoredValue() {
  std::int32_t value = -1;
  // The function's result is not looked at, so a get that stores nothing shows up as -1 rather
  // than as an exception.
  Value()->get(nativeIntParameter(1), &value);
  return value;
}

// If the range cannot be read, both bounds come out as 100000, which tells Java that normal speed
// is the single choice.
std::int32_t SpeedBound(bool maximum) {
  std::int32_t low = 0, high = 0;
  if (Speed()->range(nativeIntParameter(1), &low, &high) < 0) return kNormalSpeed;
  return maximum ? high : low;
}

// A list of `count()` ints that `fill` writes: null for no entries or a failure.
template <typename Count, typename Fill>
void PushIntList(Count count, Fill fill) {
  std::int32_t n = count();
  if (n <= 0) return pushObjectResult(nullptr);
  // The size is computed in 64 bits: 1073741824 entries times 4 is 4294967296, which would not fit
  // in 32 bits.
  auto* buffer = static_cast<std::int32_t*>(allocHeapBuffer(static_cast<std::int64_t>(n) * 4));
  if (!buffer) return pushObjectResult(nullptr);
  // Success is exactly 0. A fill function that returned the number of entries written would be
  // taken as failed.
  if (fill(buffer, n) != 0) {
    freeHeapBuffer(buffer);
    return pushObjectResult(nullptr);
  }
  // The buffer is freed right after this, so the array must hold its own copy of the ints.
  JavaArray* array = nativeNewIntArray(buffer, n);
  freeHeapBuffer(buffer);
  if (array) pushObjectResult(array);
}

}  // namespace

extern "C" {

// com/ombrel/media/core/MediaSpeedController

void Java_com_ombrel_media_core_MediaSpeedController_nativeGetFuncID() {
  const MediaControllerTable* c = Controllers(HandlerParameter(0));
  pushIntResult(c ? TableReference<MediaSpeedFunctions>(c->speed) : 0);
}

void Java_com_ombrel_media_core_MediaSpeedController_nativeSetSpeed() {
  // The rate goes through unscaled, in the unit where 100000 is normal speed.
  pushIntResult(Speed()->set(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaSpeedController_nativeGetSpeed() { pushIntResult(Speed()->get(nativeIntParameter(1))); }

// Shares SpeedBound with the maximum, so each of the two natives queries the whole range and keeps
// one end of it.
void Java_com_ombrel_media_core_MediaSpeedController_nativeGetMinSpeed() { pushIntResult(SpeedBound(false)); }

void Java_com_ombrel_media_core_MediaSpeedController_nativeGetMaxSpeed() { pushIntResult(SpeedBound(true)); }

// com/ombrel/media/core/MediaTempoController: only beside a speed table.

void Java_com_ombrel_media_core_MediaTempoController_nativeGetFuncID() {
  const MediaControllerTable* c = Controllers(HandlerParameter(0));
  // A handler that has a tempo table but no speed table gets 0, and so Java receives no handle for
  // the tempo calls below.
  pushIntResult(c && c->speed ? TableReference<MediaTempoFunctions>(c->tempo) : 0);
}

void Java_com_ombrel_media_core_MediaTempoController_nativeSetTempo() {
  pushIntResult(Tempo()->set(nativeIntParameter(1), nativeIntParameter(2)));
}

void Java_com_ombrel_media_core_MediaTempoController_nativeGetTempo() { pushIntResult(Tempo()->get(nativeIntParameter(1))); }

// com/ombrel/media/core/MediaStopController

void Java_com_ombrel_media_core_MediaStopController_nativeGetFuncID() { PushTableOf<MediaStopFunctions>(&MediaControllerTable::stop); }

void Java_com_ombrel_media_core_MediaStopController_nativeSetStopTime() {
  std::int64_t micros = nativeLongParameter(2);
  // Split into halves as the player's time is: Long.MAX_VALUE goes out as 0x7FFFFFFF and -1, the
  // low half being a bit pattern and not a signed number.
  pushIntResult(Stop()->set(nativeIntParameter(1), static_cast<std::int32_t>(micros >> 32),
                            static_cast<std::int32_t>(micros & 0xFFFFFFFF)));
}

void Java_com_ombrel_media_core_MediaStopController_nativeGetStopTime() {
  std::int32_t high = -1, low = -1;
  PushMicros(Stop()->get(nativeIntParameter(1), &high, &low), high, low);
}

// com/ombrel/media/core/MediaMetaDataController

void Java_com_ombrel_media_core_MediaMetaDataController_nativeGetFuncID() {
  // The handle given here serves the count, key and value natives alike.
  PushTableOf<MediaMetadataFunctions>(&MediaControllerTable::metadata);
}

void Java_com_ombrel_media_core_MediaMetaDataController_nativeGetCount() {
  pushIntResult(Metadata()->count(nativeIntParameter(1)));
}

void Java_com_ombrel_media_core_MediaMetaDataController_nativeGetKey() {
  const auto* f = TableParameter<MediaMetadataFunctions>(0);
  // A table that cannot be resolved ends in a null string before the table is used.
  if (!f) return pushObjectResult(nullptr);
  std::int32_t player = nativeIntParameter(1), index = nativeIntParameter(2);
  // The player and index are captured by the reader, which writes at most the capacity it is told;
  // PushGrownText supplies the buffer and makes the string.
  PushGrownText([&](std::uint16_t* out, std::int32_t capacity) { return f->key(player, index, out, capacity); });
}

void Java_com_ombrel_media_core_MediaMetaDataController_nativeGetValue() {
  const auto* f = TableParameter<MediaMetadataFunctions>(0);
  if (!f) return pushObjectResult(nullptr);
  std::int32_t player = nativeIntParameter(1), index = nativeIntParameter(2);
  // Same path as the key, with the same index, so that a key and its value are fetched by two
  // calls with equal arguments.
  PushGrownText([&](std::uint16_t* out, std::int32_t capacity) { return f->value(player, index, out, capacity); });
}

// com/ombrel/media/core/MediaMIDIController: what the real-time device natives do not
// cover (real-time MIDI natives hold the message natives).

void Java_com_ombrel_media_core_MediaMIDIController_nativeGetProgram() {
  auto* out = fromVmWord<JavaArray>(nativeParameter(3));
  std::int32_t bank = 0, program = 0;
  // The array is tested before the table is resolved, so a null or short array gives -1 without
  // reaching the MIDI functions. The array is written after success alone; bank 0 with program 5
  // fills it with 0 and 5.
  if (!out || getIntArrayLength(out) < 2 ||
      Midi()->getProgram(nativeIntParameter(1), nativeIntParameter(2), &bank, &program) < 0)
    return pushIntResult(-1);
  setIntArrayElement(out, 0, bank);
  setIntArrayElement(out, 1, program);
  pushIntResult(0);
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeGetBankList() {
  const auto* f = TableParameter<MediaMidiFunctions>(0);
  if (!f) return pushObjectResult(nullptr);
  std::int32_t player = nativeIntParameter(1), custom = nativeIntParameter(2);
  // Both functions get the same player and custom flag. The count decides the buffer size, and the
  // same number is passed on as the limit for the list.
  PushIntList([&] { return f->bankCount(player, custom); },
              [&](std::int32_t* out, std::int32_t n) { return f->bankList(player, custom, out, n); });
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeGetProgramList() {
  const auto* f = TableParameter<MediaMidiFunctions>(0);
  if (!f) return pushObjectResult(nullptr);
  std::int32_t player = nativeIntParameter(1), bank = nativeIntParameter(2);
  // The list belongs to one bank, so the count and the fill must both be asked for that bank.
  PushIntList([&] { return f->programCount(player, bank); },
              [&](std::int32_t* out, std::int32_t n) { return f->programList(player, bank, out, n); });
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeGetProgramName() {
  const auto* f = TableParameter<MediaMidiFunctions>(0);
  if (!f) return pushObjectResult(nullptr);
  std::int32_t player = nativeIntParameter(1), bank = nativeIntParameter(2), program = nativeIntParameter(3);
  // A program is named by its bank and number together, so both are captured along with the
  // player.
  PushGrownText([&](std::uint16_t* out, std::int32_t capacity) { return f->programName(player, bank, program, out, capacity); });
}

void Java_com_ombrel_media_core_MediaMIDIController_nativeGetKeyName() {
  const auto* f = TableParameter<MediaMidiFunctions>(0);
  if (!f) return pushObjectResult(nullptr);
  std::int32_t player = nativeIntParameter(1), bank = nativeIntParameter(2), program = nativeIntParameter(3),
               key = nativeIntParameter(4);
  // Needs one level more than the program name: the key within the program, taken from the fifth
  // argument.
  PushGrownText(
      [&](std::uint16_t* out, std::int32_t capacity) { return f->keyName(player, bank, program, key, out, capacity); });
}

// com/ombrel/media/core/MediaCHVolumeController: (table, player, channel...)

void Java_com_ombrel_media_core_MediaCHVolumeController_nativeGetTypeID() { pushIntResult(enterControlType(gChannelsName)); }

// The template argument and the type constant have to agree, since Channels() later accepts the
// handle as a MediaChannelVolumeFunctions table.
void Java_com_ombrel_media_core_MediaCHVolumeController_nativeGetFuncID() { PushTypedTable<MediaChannelVolumeFunctions>(kTypeChannelVolumes); }

void Java_com_ombrel_media_core_MediaCHVolumeController_nativeGetCHVolume() {
  std::int32_t volume = -1;
  // A refused read is not thrown: the result is dropped and, if nothing was stored, Java sees -1.
  Channels()->get(nativeIntParameter(1), nativeIntParameter(2), &volume);
  pushIntResult(volume);
}

void Java_com_ombrel_media_core_MediaCHVolumeController_nativeSetCHVolume() {
  std::int32_t volume = nativeIntParameter(3);
  // The channel comes before the volume in the arguments, so the volume is the fourth. Java gets
  // that same volume back, or a RuntimeException if the result is negative.
  PushSet(Channels()->set(nativeIntParameter(1), nativeIntParameter(2), volume), volume);
}

// com/ombrel/media/core/MediaHVVolumeController

void Java_com_ombrel_media_core_MediaHVVolumeController_nativeGetTypeID() { pushIntResult(enterControlType(gVoicePartName)); }

// Play end uses the same table type, so the type constant is what tells the two controls' tables
// apart.
void Java_com_ombrel_media_core_MediaHVVolumeController_nativeGetFuncID() { PushTypedTable<MediaTypedValueFunctions>(kTypeVoicePartVolume); }

void Java_com_ombrel_media_core_MediaHVVolumeController_nativeGetHVVolume() {
  std::int32_t volume = -1;
  std::int32_t result = Value()->get(nativeIntParameter(1), &volume);
  // Unlike the channel volume and play end reads, a negative result here throws instead of giving
  // -1.
  PushSet(result, volume);
}

void Java_com_ombrel_media_core_MediaHVVolumeController_nativeSetHVVolume() {
  std::int32_t volume = nativeIntParameter(2);
  // With no channel to name, the volume is the third argument. It is echoed back on success.
  PushSet(Value()->set(nativeIntParameter(1), volume), volume);
}

// com/ombrel/media/core/MediaMapiPlayEndController

void Java_com_ombrel_media_core_MediaMapiPlayEndController_nativeGetTypeID() { pushIntResult(enterControlType(gPlayEndName)); }

// The handle goes to Value(), as the voice-part one does, so Java must keep the two handles apart;
// both are of the same table type.
void Java_com_ombrel_media_core_MediaMapiPlayEndController_nativeGetFuncID() { PushTypedTable<MediaTypedValueFunctions>(kTypePlayEnd); }

// Reads through StoredValue, which means that a failed read comes back as -1 and does not throw.
void Java_com_ombrel_media_core_MediaMapiPlayEndController_nativeGetPlayEnd() { pushIntResult(StoredValue()); }

void Java_com_ombrel_media_core_MediaMapiPlayEndController_nativeSetPlayEnd() {
  std::int32_t ms = nativeIntParameter(2);
  // The value is passed on as given, with no range check here, and is returned to Java unless the
  // handler's function refuses it.
  PushSet(Value()->set(nativeIntParameter(1), ms), ms);
}

}  // extern "C"
