#include "media/soundchip/smaf_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "media/soundchip/smaf_chunks.h"
#include "media/soundchip/smaf_graphics_reader.h"

namespace quor::soundchip {
namespace {

constexpr std::size_t kMaxEvents = 1u << 22;             // far beyond any handset file
constexpr std::uint64_t kMaxMs = 0x7FFFFFFF;             // media times are signed 32-bit ms
constexpr std::uint8_t kFormatHandyphone = 0, kFormatMobileCompressed = 1, kFormatMobile = 2;
constexpr std::uint8_t kHandyphoneVelocity = 100;        // that format has no velocities
constexpr std::uint8_t kUserEvent[] = {0x43, 0x79, 0x06, 0x7F, 0x10};  // then the number and 0xF7

using Cursor = SmafCursor;

struct TimedMessage {
  std::uint64_t timeMs;
  int rank;  // within one time: note-offs, then controls, then note-ons
  std::uint32_t order;
  MidiMessage message;
};

class ScoreTrack {
 public:
  ScoreTrack(std::uint8_t format, std::uint8_t track, std::uint32_t durationMs, std::uint32_t gateMs,
             std::vector<TimedMessage>& out)
      : format_(format), channelBase_(format == kFormatHandyphone ? ((track - 1) & 3) * 4 : 0),
        durationMs_(durationMs), gateMs_(gateMs), out_(out) {}

  bool Read(Cursor sequence, std::uint64_t& endMs, std::string& error) {
    while (!sequence.AtEnd()) {
      std::uint32_t duration;
      if (!Number(sequence, duration)) return error = "bad duration", false;
      now_ += static_cast<std::uint64_t>(duration) * durationMs_;
      if (now_ > kMaxMs) return error = "longer than a signed 32-bit ms count", false;
      bool ended = false;
      if (!(format_ == kFormatHandyphone ? HandyphoneEvent(sequence, ended, error) : MobileEvent(sequence, ended, error)))
        return false;
      if (ended) break;
    }
    endMs = std::max(now_, lastOff_);
    return true;
  }

 private:
  // Handyphone numbers are one byte, or two with the high bit of the first set (from 128);
  // Mobile Standard numbers are MIDI variable-length numbers of at most four bytes.
  bool Number(Cursor& c, std::uint32_t& v) {
    std::uint8_t b;
    if (!c.Byte(b)) return false;
    if (format_ == kFormatHandyphone) {
      if (!(b & 0x80)) return v = b, true;
      std::uint8_t low;
      if (!c.Byte(low)) return false;
      v = ((static_cast<std::uint32_t>(b & 0x7F) << 7) | low) + 128;
      return true;
    }
    v = b & 0x7F;
    for (int i = 1; b & 0x80; ++i) {
      if (i == 4 || !c.Byte(b)) return false;
      v = v << 7 | (b & 0x7F);
    }
    return true;
  }

  bool Push(std::uint64_t at, int rank, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::string& error) {
    if (out_.size() >= kMaxEvents) return error = "too many events", false;
    out_.push_back({at, rank, static_cast<std::uint32_t>(out_.size()),
                    {0, status, static_cast<std::uint8_t>(d1 & 0x7F), static_cast<std::uint8_t>(d2 & 0x7F)}});
    return true;
  }
  bool Control(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::string& error) {
    return Push(now_, 1, status, d1, d2, error);
  }
  bool Note(std::uint8_t channel, int key, std::uint8_t velocity, std::uint32_t gate, std::string& error) {
    std::uint64_t off = now_ + static_cast<std::uint64_t>(gate) * gateMs_;
    if (off > kMaxMs) return error = "longer than a signed 32-bit ms count", false;
    if (key < 0 || key > 127 || velocity == 0) return true;  // nothing to sound
    lastOff_ = std::max(lastOff_, off);
    return Push(now_, 2, 0x90 | channel, static_cast<std::uint8_t>(key), velocity, error) &&
           Push(off, 0, 0x80 | channel, static_cast<std::uint8_t>(key), 0, error);
  }
  // A user event is kept as status 0xFF with its number; other exclusive messages set the
  // sound chip's voices and effects, which General MIDI has no counterpart for.
  bool Exclusive(Cursor& c, std::uint32_t length, std::string& error) {
    if (!c.Has(length)) return error = "exclusive message cut", false;
    const std::uint8_t* data = c.p + c.at;
    c.at += length;
    if (length == sizeof kUserEvent + 2 && std::memcmp(data, kUserEvent, sizeof kUserEvent) == 0 &&
        data[sizeof kUserEvent] < 16 && data[length - 1] == 0xF7)
      return Control(kUserEventStatus, data[sizeof kUserEvent], 0, error);
    return true;
  }

  bool HandyphoneEvent(Cursor& c, bool& ended, std::string& error) {
    std::uint8_t first;
    if (!c.Byte(first)) return error = "event missing", false;
    if (first == 0xFF) {
      std::uint8_t kind, length;
      if (!c.Byte(kind)) return error = "event cut", false;
      if (kind == 0x00) return true;  // no operation
      if (kind != 0xF0 || !c.Byte(length)) return error = "unknown event", false;
      return Exclusive(c, length, error);
    }
    if (first != 0x00) {  // a note: channel, octave and note in one byte, then the gate time
      std::uint8_t channel = first >> 6;
      std::uint32_t gate;
      if (!Number(c, gate)) return error = "bad gate time", false;
      int key = 36 + 12 * (((first >> 4) & 3) + octaveShift_[channel]) + (first & 0x0F);
      return Note(static_cast<std::uint8_t>(channelBase_ + channel), key, kHandyphoneVelocity, gate, error);
    }
    std::uint8_t second;
    if (!c.Byte(second)) return error = "event cut", false;
    if (second == 0x00) {
      std::uint8_t third;
      if (!c.Byte(third) || third != 0x00) return error = "bad end of sequence", false;
      return ended = true, true;
    }
    std::uint8_t channel = second >> 6, eventClass = (second >> 4) & 3, value = second & 0x0F;
    auto status = static_cast<std::uint8_t>(channelBase_ + channel);
    switch (eventClass) {
      case 0: return value ? Control(0xB0 | status, 11, static_cast<std::uint8_t>(value * 127 / 15), error) : true;
      case 1: return Control(0xE0 | status, 0, static_cast<std::uint8_t>(value * 8), error);
      case 2: return Control(0xB0 | status, 1, static_cast<std::uint8_t>(value * 127 / 15), error);
      default: break;
    }
    std::uint8_t operand;
    if (!c.Byte(operand)) return error = "event cut", false;
    std::uint8_t level = std::min<std::uint8_t>(operand, 127);
    switch (value) {
      case 0: return Control(0xC0 | status, level, 0, error);
      case 1: return Control(0xB0 | status, 0, level, error);
      case 2:
        octaveShift_[channel] = operand < 0x80 ? std::min(operand, std::uint8_t{4}) : -std::min(operand - 0x80, 4);
        return true;
      case 3: return Control(0xB0 | status, 1, level, error);
      case 4: return Control(0xE0 | status, 0, level, error);
      case 7: return Control(0xB0 | status, 7, level, error);
      case 10: return Control(0xB0 | status, 10, level, error);
      case 11: return Control(0xB0 | status, 11, level, error);
      default: return true;  // a setting without a General MIDI counterpart
    }
  }

  bool MobileEvent(Cursor& c, bool& ended, std::string& error) {
    std::uint8_t status;
    if (!c.Byte(status)) return error = "event missing", false;
    if (status == 0xFF) {
      std::uint8_t kind, zero;
      if (!c.Byte(kind)) return error = "event cut", false;
      if (kind == 0x00) return true;  // no operation
      if (kind != 0x2F || !c.Byte(zero) || zero != 0x00) return error = "unknown event", false;
      return ended = true, true;
    }
    if (status == 0xF0) {
      std::uint32_t length;
      if (!Number(c, length)) return error = "bad exclusive length", false;
      return Exclusive(c, length, error);
    }
    std::uint8_t kind = status & 0xF0, d1 = 0, d2 = 0;
    if (kind < 0x80 || kind == 0xA0 || kind == 0xF0) return error = "unknown event", false;
    if (!c.Byte(d1) || (d1 & 0x80)) return error = "bad data byte", false;
    if (kind == 0x80 || kind == 0x90) {
      std::uint8_t velocity = 64;
      if (kind == 0x90 && (!c.Byte(velocity) || (velocity & 0x80))) return error = "bad velocity", false;
      std::uint32_t gate;
      if (!Number(c, gate)) return error = "bad gate time", false;
      return Note(status & 0x0F, d1, velocity, gate, error);
    }
    if (kind != 0xC0 && kind != 0xD0 && (!c.Byte(d2) || (d2 & 0x80))) return error = "bad data byte", false;
    return Control(status, d1, d2, error);
  }

  std::uint8_t format_;
  int channelBase_;
  std::uint32_t durationMs_, gateMs_;
  std::vector<TimedMessage>& out_;
  std::uint64_t now_ = 0, lastOff_ = 0;
  int octaveShift_[4] = {};
};

// Mobile Standard compressed sequence data: the decoded size (four bytes, most
// significant first), then a bit stream read from the most significant bit of each byte:
// the Huffman tree, each node one bit (1: its 0 branch and then its 1 branch follow; 0: a
// leaf, whose byte is the next eight bits), then the codes of the decoded bytes.
class HuffmanSequence {
 public:
  static constexpr std::uint32_t kMaxDecoded = 1u << 20;  // far beyond any handset score

  bool Decode(Cursor in, std::vector<std::uint8_t>& out, std::string& error) {
    if (!in.Has(4)) return error = "compressed sequence size cut", false;
    std::uint32_t size = in.Be(4);
    if (size == 0 || size > kMaxDecoded) return error = "compressed sequence size out of range", false;
    in_ = in;
    int root = Node(0);
    if (root < 0) return error = "bad compressed sequence tree", false;
    out.clear();
    out.reserve(size);
    while (out.size() < size) {
      int node = root;
      while (nodes_[node].leaf < 0) {
        int bit = Bit();
        if (bit < 0) return error = "compressed sequence cut", false;
        node = nodes_[node].child[bit];
      }
      out.push_back(static_cast<std::uint8_t>(nodes_[node].leaf));
    }
    return true;
  }

 private:
  struct TreeNode {
    int leaf;  // the byte, or -1 for a branch
    int child[2];
  };

  int Bit() {
    if (bit_ == 0) {
      if (in_.AtEnd()) return -1;
      byte_ = in_.p[in_.at++];
      bit_ = 8;
    }
    return byte_ >> --bit_ & 1;
  }

  // A subtree read from the stream: its index, -1 for a broken tree (cut, deeper than any
  // code of 256 bytes needs, or with more than 256 leaves).
  int Node(int depth) {
    int kind = Bit();
    if (kind < 0 || depth > 256 || count_ >= kMaxNodes) return -1;
    int index = count_++;
    if (kind == 0) {
      int value = 0;
      for (int i = 0; i < 8; ++i) {
        int bit = Bit();
        if (bit < 0) return -1;
        value = value << 1 | bit;
      }
      nodes_[index] = {value, {-1, -1}};
      return index;
    }
    nodes_[index] = {-1, {-1, -1}};
    int zero = Node(depth + 1);
    int one = zero < 0 ? -1 : Node(depth + 1);
    if (one < 0) return -1;
    nodes_[index].child[0] = zero;
    nodes_[index].child[1] = one;
    return index;
  }

  static constexpr int kMaxNodes = 511;  // 256 leaves and their branches
  Cursor in_{nullptr, 0};
  std::uint8_t byte_ = 0;
  int bit_ = 0;
  int count_ = 0;
  TreeNode nodes_[kMaxNodes] = {};
};

// The phrase items of a seek and phrase information chunk, in milliseconds; items of
// other tags or lengths are passed over, and the walk ends at a byte that breaks the form.
void ReadPhraseMarkers(Cursor c, std::uint32_t durationMs, std::vector<SmafMarker>& out) {
  while (c.Has(3) && c.p[c.at + 2] == ':') {
    char tag[2] = {static_cast<char>(c.p[c.at]), static_cast<char>(c.p[c.at + 1])};
    c.at += 3;
    std::size_t end = c.at;
    bool phrase = tag[0] == 'P' && c.Has(9) && c.p[c.at + 8] == ',';
    if (phrase) {
      std::uint64_t start = c.Be(4), stop = c.Be(4);
      if (start * durationMs <= kMaxMs && stop * durationMs <= kMaxMs && start <= stop)
        out.push_back({{tag[0], tag[1]}, static_cast<std::uint32_t>(start * durationMs),
                       static_cast<std::uint32_t>(stop * durationMs)});
      end = c.at;
    } else {
      while (end < c.size && c.p[end] != ',') ++end;
    }
    c.at = std::min(end + 1, c.size);
  }
}

// The script of an HV data chunk: its first HV script chunk.
bool ReadVoiceScript(Cursor hv, std::vector<std::uint8_t>& script, std::string& error) {
  while (!hv.AtEnd()) {
    char id[4];
    Cursor body{nullptr, 0};
    if (!SmafNextChunk(hv, id, body, error)) return false;
    if (std::memcmp(id, "Mhvs", 4) == 0 && script.empty()) script.assign(body.p, body.p + body.size);
  }
  return true;
}

bool ReadScoreTrack(std::uint8_t number, Cursor track, std::vector<TimedMessage>& out, std::uint64_t& endMs,
                    SmafContent& content, std::string& error) {
  std::uint8_t format, sequenceType, baseD, baseG;
  if (!track.Byte(format) || !track.Byte(sequenceType) || !track.Byte(baseD) || !track.Byte(baseG))
    return error = "score track header cut", false;
  bool compressed = format == kFormatMobileCompressed;
  if (compressed) format = kFormatMobile;  // the same events once decoded
  if (format != kFormatHandyphone && format != kFormatMobile) return error = "unknown score track format", false;
  std::uint32_t durationMs = SmafTimebaseMs(baseD), gateMs = SmafTimebaseMs(baseG);
  if (!durationMs || !gateMs) return error = "unknown timebase", false;
  std::size_t channelStatus = format == kFormatHandyphone ? 2 : 16;
  if (!track.Has(channelStatus)) return error = "score track header cut", false;
  track.at += channelStatus;
  ScoreTrack score(format, number, durationMs, gateMs, out);
  bool sequenced = false;
  while (!track.AtEnd()) {
    char id[4];
    Cursor body{nullptr, 0};
    if (!SmafNextChunk(track, id, body, error)) return false;
    if (std::memcmp(id, "MspI", 4) == 0 && content.markers.empty()) ReadPhraseMarkers(body, durationMs, content.markers);
    if (std::memcmp(id, "Mthv", 4) == 0 && content.voiceScript.empty() && !ReadVoiceScript(body, content.voiceScript, error))
      return false;
    if (std::memcmp(id, "Mtsq", 4) != 0) continue;  // set-up, stream PCM
    if (sequenced) return error = "two sequence data chunks", false;
    sequenced = true;
    std::vector<std::uint8_t> decoded;
    if (compressed) {
      auto huffman = std::make_unique<HuffmanSequence>();
      if (!huffman->Decode(body, decoded, error)) return false;
      body = Cursor{decoded.data(), decoded.size()};
    }
    if (!score.Read(body, endMs, error)) return false;
  }
  if (!sequenced) return error = "score track without sequence data", false;
  return true;
}

// The CNTI option data: "TAG:value," items, a backslash escaping the next byte.
void ReadInfoItems(Cursor c, SmafContent& out) {
  while (c.Has(3)) {
    std::string tag(reinterpret_cast<const char*>(c.p + c.at), 2);
    if (c.p[c.at + 2] != ':') break;
    c.at += 3;
    std::string value;
    while (!c.AtEnd() && c.p[c.at] != ',') {
      if (c.p[c.at] == '\\' && c.Has(2)) ++c.at;
      value.push_back(static_cast<char>(c.p[c.at++]));
    }
    if (!c.AtEnd()) ++c.at;  // the comma; the last item may end with the data
    out.info.emplace_back(tag, value);
  }
}

}  // namespace

bool ReadSmaf(const std::uint8_t* data, std::size_t size, SmafContent& out, std::string& error) {
  out = {};
  Cursor file{data, size};
  if (!data || !file.Is("MMMD")) return error = "no MMMD header", false;
  char id[4];
  Cursor body{nullptr, 0};
  if (!SmafNextChunk(file, id, body, error)) return error = "file size beyond the data", false;
  if (body.size < 2) return error = "no CRC", false;
  body.size -= 2;  // the CRC
  Cursor info{nullptr, 0};
  if (!body.Is("CNTI") || !SmafNextChunk(body, id, info, error)) return error = "no CNTI chunk", false;
  if (!info.Has(5)) return error = "CNTI chunk cut", false;
  out.contentsClass = info.p[0];
  out.contentsType = info.p[1];
  out.codeType = info.p[2];
  out.copyStatus = info.p[3];
  out.copyCount = info.p[4];
  info.at = 5;
  ReadInfoItems(info, out);
  std::vector<TimedMessage> messages;
  std::uint64_t lengthMs = 0;
  while (!body.AtEnd()) {
    Cursor chunk{nullptr, 0};
    if (!SmafNextChunk(body, id, chunk, error)) return false;
    if (std::memcmp(id, "GTR", 3) == 0 && out.pictures.width == 0) {
      // Pictures that do not follow this library's layout are not shown; the sound plays.
      std::string pictureError;
      if (!ReadSmafGraphics(chunk.p, chunk.size, out.pictures, pictureError)) out.pictures = {};
      continue;
    }
    if (std::memcmp(id, "MTR", 3) != 0) continue;  // optional data and audio tracks
    std::uint64_t endMs = 0;
    if (!ReadScoreTrack(static_cast<std::uint8_t>(id[3]), chunk, messages, endMs, out, error)) return false;
    lengthMs = std::max(lengthMs, endMs);
    ++out.scoreTracks;
  }
  if (!out.scoreTracks) return error = "no score track", false;
  std::stable_sort(messages.begin(), messages.end(), [](const TimedMessage& a, const TimedMessage& b) {
    if (a.timeMs != b.timeMs) return a.timeMs < b.timeMs;
    return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
  });
  out.score.messages.reserve(messages.size());
  for (TimedMessage& m : messages) {
    m.message.timeMs = static_cast<std::uint32_t>(m.timeMs);
    out.score.messages.push_back(m.message);
  }
  out.score.lengthMs = static_cast<std::uint32_t>(lengthMs);
  return true;
}

}  // namespace quor::soundchip
