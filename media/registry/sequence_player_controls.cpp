// The metadata and MIDI functions of the sequence player family. Both work on the
// player's open stream: metadata items come from the content the library read, MIDI
// messages sound on the stream's own synthesiser next to the content. A content check
// answers the section times and the content type it kept.
//
// Speed and pitch serve SMAF, MIDI, SP-MIDI and tone sequences, metadata SMAF, MIDI, SP-MIDI
// and WAV, MIDI messages MIDI and SP-MIDI. The metadata values are the SMAF CNTI texts and its
// four content numbers, the MIDI copyright and first track name and the WAV format numbers,
// texts through the handset's text conversion (media_text.h). The 46 marker keys answer the
// phrase items of the first score track's seek and phrase chunk ("MspI"); a section the file
// does not name has no value.
#include <algorithm>
#include <string>
#include <vector>

#include "media/registry/media_text.h"
#include "media/registry/sequence_player.h"

namespace quor {
namespace {

using namespace quor::soundchip;

struct MetadataKey {
  const char16_t* name;
  char tag[2];
  bool number;
};

// The SMAF keys in index order; MIDI content has the first four, WAV those four and the
// five WAV numbers.
constexpr MetadataKey kSmafKeys[] = {
    {u"author", {'A', 'N'}, false},     {u"copyright", {'C', 'R'}, false},  {u"date", {'C', 'D'}, false},
    {u"title", {'S', 'T'}, false},      {u"vendor", {'V', 'N'}, false},     {u"carrier", {'C', 'N'}, false},
    {u"category", {'C', 'A'}, false},   {u"lyricist", {'W', 'W'}, false},   {u"composer", {'S', 'W'}, false},
    {u"arranger", {'A', 'W'}, false},   {u"update", {'U', 'D'}, false},     {u"group", {'G', 'R'}, false},
    {u"contentsclass", {'C', '0'}, true}, {u"contentstype", {'C', '1'}, true}, {u"copystatus", {'C', '2'}, true},
    {u"copycount", {'C', '3'}, true}};
constexpr MetadataKey kWavKeys[] = {{u"author", {'A', 'N'}, false},  {u"copyright", {'C', 'R'}, false},
                                    {u"date", {'C', 'D'}, false},    {u"title", {'S', 'T'}, false},
                                    {u"format", {'W', '0'}, true},   {u"channel", {'W', '1'}, true},
                                    {u"rate", {'W', '2'}, true},     {u"bits", {'W', '5'}, true},
                                    {u"datasize", {'W', '6'}, true}};
constexpr std::int32_t kSmafTextKeys = 16, kMidiKeys = 4, kSmafMarkerKeys = 46;

constexpr std::int32_t kContentTypeKey = 13;

// The section markers: "start" and "end" of the seven named sections, then P0 to Pf.
constexpr const char16_t* kSections[] = {u"MelodyA", u"MelodyB", u"Ending",  u"Intro",
                                         u"Interlude", u"Climax", u"Refrain"};

std::u16string MarkerKey(std::int32_t marker) {
  std::int32_t section = marker / 2;
  std::u16string key = marker % 2 == 0 ? u"start" : u"end";
  if (section < 7) return key + kSections[section];
  return key + u"P" + static_cast<char16_t>(kSequenceSectionTags[section]);
}

// Copies text of `count` characters when it fits; the count either way.
std::int32_t Answer(const std::u16string& text, std::uint16_t* out, std::int32_t capacity) {
  auto count = static_cast<std::int32_t>(text.size());
  if (out && count <= capacity) std::copy(text.begin(), text.end(), out);
  return count;
}

std::u16string Decimal(std::int64_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A marker's value: its start or end in ms, from the check's table or the open stream;
// -1 when the content does not name its section.
std::int32_t MarkerValue(const SequenceMetadataSource& source, std::int32_t marker, std::uint16_t* out,
                         std::int32_t capacity) {
  std::int32_t ms = source.sectionTimes[marker];
  if (!source.check) {
    SoftEmuMarker query{{'P', kSequenceSectionTags[marker / 2]}, -1, -1};
    if (SoftEmu44_control(source.handle, kCtlMarker, &query) != 0) return -1;
    ms = marker % 2 == 0 ? query.startMs : query.endMs;
  }
  return ms < 0 ? -1 : Answer(Decimal(ms), out, capacity);
}

// An item of the open stream in one text encoding, read into `bytes` (its whole length
// is the result, -1 when the content has none).
std::int32_t StreamItem(std::int32_t handle, std::int32_t encoding, const char* tag, std::string& bytes) {
  SoftEmuItem item{static_cast<std::uint16_t>(encoding), {tag[0], tag[1]}, bytes.data(),
                   static_cast<std::int32_t>(bytes.size())};
  return SoftEmu44_control(handle, kCtlItem, &item);
}

// A text item's value: the characters its bytes give in their encoding. A text longer
// than the buffer answers its byte count, which no character count outgrows, so that a
// grow-and-retry caller offers enough next time.
std::int32_t TextValue(std::int32_t encoding, const std::string& bytes, std::int32_t length, std::uint16_t* out,
                       std::int32_t capacity) {
  if (length > capacity || !out) return length;
  return RkMediaTextToUnicode(encoding, reinterpret_cast<const std::uint8_t*>(bytes.data()), length, out, capacity);
}

// A number item's value: the decimal digits of its first int (least significant byte
// first).
std::int32_t NumberValue(const std::string& bytes, std::int32_t length, std::uint16_t* out, std::int32_t capacity) {
  if (length < 4) return -1;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
  return Answer(Decimal(static_cast<std::int32_t>(value)), out, capacity);
}

template <std::int32_t kMediaType>
std::int32_t KeyCount() {
  return kMediaType == kMediaSmaf ? kSmafTextKeys + kSmafMarkerKeys : kMediaType == kMediaWav ? 9 : kMidiKeys;
}

template <std::int32_t kMediaType>
const MetadataKey* KeyAt(std::int32_t index) {
  if (index < 0 || index >= KeyCount<kMediaType>()) return nullptr;
  if (kMediaType == kMediaWav) return &kWavKeys[index];
  return index < kSmafTextKeys ? &kSmafKeys[index] : nullptr;
}

// The keys are counted once the text encodings are loaded.
template <std::int32_t kMediaType>
std::int32_t Count(std::int32_t id) {
  SequenceMetadataSource source;
  return sequenceMetadataSource(id, &source) ? KeyCount<kMediaType>() : -1;
}

template <std::int32_t kMediaType>
std::int32_t Key(std::int32_t id, std::int32_t index, std::uint16_t* out, std::int32_t capacity) {
  SequenceMetadataSource source;
  if (!sequenceMetadataSource(id, &source) || index < 0 || index >= KeyCount<kMediaType>()) return -1;
  if (const MetadataKey* key = KeyAt<kMediaType>(index)) return Answer(key->name, out, capacity);
  return Answer(MarkerKey(index - kSmafTextKeys), out, capacity);
}

// The value of a key: marker times as decimal digits; for a check only the content type
// it kept; for a player the item of the key's tag from the open stream, in the first of
// the text encodings that has it, texts through the handset's text conversion and
// numbers as decimal digits.
template <std::int32_t kMediaType>
std::int32_t Value(std::int32_t id, std::int32_t index, std::uint16_t* out, std::int32_t capacity) {
  SequenceMetadataSource source;
  if (!sequenceMetadataSource(id, &source) || index < 0 || index >= KeyCount<kMediaType>() || capacity < 0) return -1;
  const MetadataKey* key = KeyAt<kMediaType>(index);
  if (!key) return source.check || source.handle >= 0 ? MarkerValue(source, index - kSmafTextKeys, out, capacity) : -1;
  if (source.check) {
    if (kMediaType != kMediaSmaf || index != kContentTypeKey || source.contentTypeLength < 0) return -1;
    return Answer(std::u16string(source.contentType, static_cast<std::size_t>(source.contentTypeLength)), out, capacity);
  }
  if (source.handle < 0) return -1;
  std::string bytes(static_cast<std::size_t>(std::max(capacity, 4)), '\0');
  for (std::int32_t e = 0; e < source.encodingCount; ++e) {
    std::int32_t length = StreamItem(source.handle, source.encodings[e], key->tag, bytes);
    if (length <= 0) continue;
    if (key->number) return NumberValue(bytes, length, out, capacity);
    return TextValue(source.encodings[e], bytes, length, out, capacity);
  }
  return -1;
}

template <std::int32_t kMediaType>
constexpr MediaMetadataFunctions kMetadata = {Count<kMediaType>, Key<kMediaType>, Value<kMediaType>};

// MIDI messages go to the player's open stream.
std::int32_t Send(std::int32_t player, std::int32_t status, std::int32_t data1, std::int32_t data2) {
  std::int32_t handle = sequenceGetLibraryHandle(player);
  if (handle < 0) return -1;
  std::uint8_t message[4] = {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                             static_cast<std::uint8_t>(data2), 0};
  return SoftEmu44_control(handle, kCtlShortMessage, message) < 0 ? -1 : 0;
}

bool IsChannel(std::int32_t channel) { return channel >= 0 && channel <= 15; }
bool IsData(std::int32_t value) { return value >= 0 && value <= 127; }

std::int32_t CanQuery(std::int32_t) { return 0; }

std::int32_t GetChannelVolume(std::int32_t player, std::int32_t channel) {
  std::int32_t handle = sequenceGetLibraryHandle(player);
  if (handle < 0 || !IsChannel(channel)) return -1;
  std::uint8_t query[4] = {1, static_cast<std::uint8_t>(channel), 0, 0};
  std::int32_t volume = SoftEmu44_control(handle, kCtlGetChannelVolume, query);
  return IsData(volume) ? volume : -1;
}

std::int32_t SetChannelVolume(std::int32_t player, std::int32_t channel, std::int32_t volume) {
  if (!IsChannel(channel) || !IsData(volume)) return -1;
  return Send(player, 0xB0 | channel, 7, volume);
}

std::int32_t GetProgram(std::int32_t, std::int32_t, std::int32_t*, std::int32_t*) { return -1; }

std::int32_t SetProgram(std::int32_t player, std::int32_t channel, std::int32_t bank, std::int32_t program) {
  if (!IsChannel(channel) || bank < 0 || bank > 0x3FFF || !IsData(program)) return -1;
  if (Send(player, 0xB0 | channel, 0, bank >> 7) < 0 || Send(player, 0xB0 | channel, 32, bank & 0x7F) < 0) return -1;
  return Send(player, 0xC0 | channel, program, 0);
}

std::int32_t ShortEvent(std::int32_t player, std::int32_t status, std::int32_t data1, std::int32_t data2) {
  if (status < 0x80 || status > 0xFF || !IsData(data1) || !IsData(data2)) return -1;
  return Send(player, status, data1, data2);
}

// The messages of `length` bytes in order: one data byte after 0xC0 to 0xDF, two after
// other channel statuses, system exclusive data up to its 0xF7. The bytes sent, or -1
// for a byte without a status, a system status other than 0xF0, a cut message or a
// missing 0xF7 (the messages before it are sent).
std::int32_t LongEvent(std::int32_t player, const std::uint8_t* data, std::int32_t arrayLength, std::int32_t offset,
                       std::int32_t length) {
  std::int32_t handle = sequenceGetLibraryHandle(player);
  if (handle < 0 || !data || offset < 0 || length < 0 || offset > arrayLength || length > arrayLength - offset) return -1;
  const std::uint8_t* p = data + offset;
  std::int32_t at = 0;
  while (at < length) {
    std::uint8_t status = p[at];
    if (status < 0x80 || status > 0xF0) return -1;
    if (status == 0xF0) {
      std::int32_t end = at + 1;
      while (end < length && p[end] != 0xF7) ++end;
      if (end == length) return -1;
      SoftEmuSystemExclusive message{p + at, end + 1 - at};
      if (SoftEmu44_control(handle, kCtlSystemExclusive, &message) < 0) return -1;
      at = end + 1;
      continue;
    }
    std::int32_t bytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    if (length - at <= bytes) return -1;
    std::int32_t data1 = p[at + 1], data2 = bytes == 2 ? p[at + 2] : 0;
    if (!IsData(data1) || !IsData(data2) || Send(player, status, data1, data2) < 0) return -1;
    at += 1 + bytes;
  }
  return length;
}

std::int32_t NoBankCount(std::int32_t, std::int32_t) { return -1; }
std::int32_t NoList(std::int32_t, std::int32_t, std::int32_t*, std::int32_t) { return -1; }
std::int32_t NoProgramName(std::int32_t, std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) { return -1; }
std::int32_t NoKeyName(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) {
  return -1;
}

constexpr MediaMidiFunctions kMidi = {CanQuery,   GetChannelVolume, SetChannelVolume, GetProgram, SetProgram,
                                      ShortEvent, LongEvent,        NoBankCount,      NoList,     NoBankCount,
                                      NoList,     NoProgramName,    NoKeyName};

}  // namespace

const MediaMetadataFunctions* sequenceMetadataFunctions(std::int32_t mediaType) {
  switch (mediaType) {
    case kMediaSmaf: return &kMetadata<kMediaSmaf>;
    case kMediaMidi:
    case kMediaSpMidi: return &kMetadata<kMediaMidi>;
    case kMediaWav: return &kMetadata<kMediaWav>;
    default: return nullptr;
  }
}

const MediaMidiFunctions* sequenceMidiFunctions() { return &kMidi; }

}  // namespace quor
