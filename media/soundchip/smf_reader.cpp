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

bool ReadTrack(Cursor track, std::vector<TickEvent>& events, const SmfTexts& texts, std::string& error) {
  std::uint64_t tick = 0;
  std::uint8_t running = 0;
  while (track.at < track.size) {
    std::uint32_t delta;
    if (!track.Vlq(delta)) return error = "bad delta time", false;
    tick += delta;
    if (!track.Has(1)) return error = "event missing", false;
    std::uint8_t status = track.p[track.at];
    if (status & 0x80) {
      ++track.at;
    } else {
      if (!running) return error = "running status without a status", false;
      status = running;
    }
    if (events.size() >= kMaxEvents) return error = "too many events", false;
    if (status == 0xFF) {
      if (!track.Has(1)) return error = "meta event cut", false;
      std::uint8_t type = track.p[track.at++];
      std::uint32_t length;
      if (!track.Vlq(length) || !track.Has(length)) return error = "meta event length", false;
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
      if (!track.Vlq(length) || !track.Has(length)) return error = "system exclusive length", false;
      track.at += length;
      running = 0;
    } else if (status >= 0xF1) {
      return error = "system message in a track", false;
    } else {
      int n = DataBytes(status);
      if (!track.Has(n)) return error = "channel message cut", false;
      std::uint8_t d1 = track.p[track.at++], d2 = n == 2 ? track.p[track.at++] : 0;
      if ((d1 | d2) & 0x80) return error = "data byte with the high bit", false;
      events.push_back({tick, static_cast<std::uint32_t>(events.size()), status, d1, d2, 0});
      running = status;
    }
  }
  return true;  // a track without an end marker ends with its data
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
  if (division == 0 || (division & 0x8000)) return error = "division not in ticks per quarter note", false;
  std::vector<TickEvent> events;
  for (std::uint32_t t = 0; t < tracks && file.Has(8); ++t) {
    bool isTrack = std::string(reinterpret_cast<const char*>(data + file.at), 4) == "MTrk";
    file.at += 4;
    std::uint32_t length = file.Be(4);
    if (!file.Has(length)) return error = "track length beyond the data", false;
    SmfTexts texts{&out.copyright, t == 0 ? &out.title : nullptr};
    if (isTrack && !ReadTrack(Cursor{data + file.at, length}, events, texts, error)) return false;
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
    std::uint64_t micros = baseMicros + (e.tick - baseTick) * tempo / division;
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
