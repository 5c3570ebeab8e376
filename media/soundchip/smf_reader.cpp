#include "media/soundchip/smf_reader.h"

#include <algorithm>
#include <map>

namespace quor::soundchip {
namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note
constexpr std::size_t kMaxEvents = 1u << 22;       // far beyond any handset file

struct Cursor {
  const std::uint8_t* p;
  std::size_t size, at = 0;
  bool Has(std::size_t n) const { return n <= size - at; }
  std::uint32_t Be(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[at++];
    return v;
  }
  // A variable-length number of at most four bytes.
  bool Vlq(std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (!Has(1)) return false;
      std::uint8_t b = p[at++];
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
};

struct TickEvent {
  std::uint64_t tick;
  std::uint32_t order;
  std::uint8_t status, data1, data2;
  std::uint32_t tempo;  // for tempo events (status 0xFF)
};

int DataBytes(std::uint8_t status) {
  std::uint8_t high = status & 0xF0;
  return high == 0xC0 || high == 0xD0 ? 1 : 2;
}

// The texts a file names itself by: the first copyright notice of any track, and the
// name of the first track.
struct SmfTexts {
  std::string* copyright;
  std::string* title;
};

// Reads a track's events. A track that the end of the file cut (`cut`) ends, as desktop
// players have it, with the last whole event before the cut.
bool ReadTrack(Cursor track, bool cut, std::vector<TickEvent>& events, const SmfTexts& texts, std::string& error) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  auto ends = [&](const char* why) { return cut ? true : (error = why, false); };
  while (track.at < track.size) {
    std::uint32_t delta;
    if (!track.Vlq(delta)) return ends("bad delta time");
    tick += delta;
    if (!track.Has(1)) return ends("event missing");
    std::uint8_t status = track.p[track.at];
    if (status & 0x80) {
      ++track.at;
    } else {
      if (!running) return error = "running status without a status", false;
      status = running;
    }
    if (events.size() >= kMaxEvents) return error = "too many events", false;
    if (status == 0xFF) {
      if (!track.Has(1)) return ends("meta event cut");
      std::uint8_t type = track.p[track.at++];
      std::uint32_t length;
      if (!track.Vlq(length) || !track.Has(length)) return ends("meta event length");
      if (type == 0x51 && length == 3) {
        std::uint32_t tempo = track.Be(3);
        if (tempo == 0) return error = "tempo 0", false;
        events.push_back({tick, static_cast<std::uint32_t>(events.size()), 0xFF, 0, 0, tempo});
      } else {
        std::string* text = type == 0x02 ? texts.copyright : type == 0x03 ? texts.title : nullptr;
        if (text && text->empty()) text->assign(reinterpret_cast<const char*>(track.p + track.at), length);
        track.at += length;
        events.push_back({tick, static_cast<std::uint32_t>(events.size()), 0xFE, 0, 0, 0});  // a time mark
        if (type == 0x2F) return true;
      }
      running = 0;
    } else if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length;
      if (!track.Vlq(length) || !track.Has(length)) return ends("system exclusive length");
      track.at += length;
      running = 0;
    } else if (status >= 0xF1) {
      return error = "system message in a track", false;
    } else {
      int n = DataBytes(status);
      if (!track.Has(n)) return ends("channel message cut");
      std::uint8_t d1 = track.p[track.at++], d2 = n == 2 ? track.p[track.at++] : 0;
      if ((d1 | d2) & 0x80) return error = "data byte with the high bit", false;
      events.push_back({tick, static_cast<std::uint32_t>(events.size()), status, d1, d2, 0});
      running = status;
    }
  }
  return true;  // a track without an end marker ends with its data
}

// Microseconds per tick as a fraction: a quarter note's tempo over its ticks, or for SMPTE
// division (bit 15 set: the negative frame rate in the high byte, the ticks per frame in
// the low one; -29 is 30 drop-frame, 29.97 frames a second) a second over the frame
// rate's ticks. `smpte` tells that tempo events do not apply.
bool TickLength(std::uint32_t division, std::uint64_t& numerator, std::uint64_t& denominator, bool& smpte,
                std::string& error) {
  smpte = (division & 0x8000) != 0;
  if (!smpte) {
    if (division == 0) return error = "division 0", false;
    numerator = 1;
    denominator = division;
    return true;
  }
  int frames = 256 - static_cast<int>(division >> 8 & 0xFF);
  std::uint32_t ticksPerFrame = division & 0xFF;
  if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || ticksPerFrame == 0)
    return error = "unknown SMPTE division", false;
  std::uint64_t hundredthFrames = frames == 29 ? 2997 : static_cast<std::uint64_t>(frames) * 100;
  numerator = 100000000;  // a second, in hundredths of a microsecond (the rate is in hundredths)
  denominator = hundredthFrames * ticksPerFrame;
  return true;
}

}  // namespace

bool ReadSmf(const std::uint8_t* data, std::size_t size, MidiSequence& out, std::string& error) {
  out = {};
  Cursor file{data, size};
  if (!data || !file.Has(14) || std::string(reinterpret_cast<const char*>(data), 4) != "MThd")
    return error = "no MThd header", false;
  file.at = 4;
  std::uint32_t headerSize = file.Be(4);
  if (headerSize < 6 || !file.Has(headerSize)) return error = "header size", false;
  std::uint32_t format = file.Be(2), tracks = file.Be(2), division = file.Be(2);
  file.at = 8 + headerSize;
  if (format > 2) return error = "unknown format", false;
  std::uint64_t perTickNumerator, perTickDenominator;
  bool smpte;
  if (!TickLength(division, perTickNumerator, perTickDenominator, smpte, error)) return false;
  std::vector<TickEvent> events;
  for (std::uint32_t t = 0; t < tracks && file.Has(8); ++t) {
    bool isTrack = std::string(reinterpret_cast<const char*>(data + file.at), 4) == "MTrk";
    file.at += 4;
    std::uint32_t length = file.Be(4);
    bool cut = !file.Has(length);  // a truncated file: its last track ends where the data does
    if (cut) length = static_cast<std::uint32_t>(file.size - file.at);
    SmfTexts texts{&out.copyright, t == 0 ? &out.title : nullptr};
    std::size_t before = events.size();
    if (isTrack && !ReadTrack(Cursor{data + file.at, length}, cut, events, texts, error)) return false;
    if (isTrack && cut && events.size() == before) return error = "track cut before its first event", false;
    file.at += length;
  }
  std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  // Ticks to milliseconds through the tempo changes, in exact integer microseconds.
  std::uint64_t baseTick = 0, baseMicros = 0;
  std::uint32_t tempo = kDefaultTempo;
  for (const TickEvent& e : events) {
    if (e.tick - baseTick > (1ull << 36)) return error = "longer than a signed 32-bit ms count", false;
    std::uint64_t micros = smpte ? e.tick * perTickNumerator / perTickDenominator
                                 : baseMicros + (e.tick - baseTick) * tempo * perTickNumerator / perTickDenominator;
    if (micros / 1000 > 0x7FFFFFFF) return error = "longer than a signed 32-bit ms count", false;
    auto ms = static_cast<std::uint32_t>(micros / 1000);
    if (e.status == 0xFF) {
      tempo = e.tempo;
      baseTick = e.tick;
      baseMicros = micros;
    }
    else if (e.status != 0xFE) out.messages.push_back({ms, e.status, e.data1, e.data2});
    out.lengthMs = ms;
  }
  return true;
}

}  // namespace quor::soundchip
