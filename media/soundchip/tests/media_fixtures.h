// Media files built in tests from their published layouts: Standard MIDI Files, SMAF
// files, PCM WAV files and tone sequences.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

namespace media_fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void Be(Bytes& b, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Le(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Vlq(Bytes& b, std::uint32_t v) {
  std::uint8_t tmp[5];
  int n = 0;
  do tmp[n++] = v & 0x7F; while (v >>= 7);
  while (n--) b.push_back(static_cast<std::uint8_t>(tmp[n] | (n ? 0x80 : 0)));
}

// A format 0 file of 480 ticks a quarter note at `tempo` µs a quarter: a program change,
// then each note (key, ticks) one after the other on channel 0 at velocity 100.
inline Bytes Smf(const std::vector<std::pair<int, int>>& notes, int program = 0, std::uint32_t tempo = 500000) {
  Bytes track;
  Vlq(track, 0);
  track.insert(track.end(), {0xFF, 0x51, 0x03});
  Be(track, tempo, 3);
  Vlq(track, 0);
  track.insert(track.end(), {0xC0, static_cast<std::uint8_t>(program)});
  for (auto [key, ticks] : notes) {
    Vlq(track, 0);
    track.insert(track.end(), {0x90, static_cast<std::uint8_t>(key), 100});
    Vlq(track, static_cast<std::uint32_t>(ticks));
    track.insert(track.end(), {0x80, static_cast<std::uint8_t>(key), 0});
  }
  Vlq(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});
  Bytes file{'M', 'T', 'h', 'd'};
  Be(file, 6, 4);
  Be(file, 0, 2);
  Be(file, 1, 2);
  Be(file, 480, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  Be(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// A chunk: four-character id, 32-bit big-endian size, body.
inline void Chunk(Bytes& b, const char* id, const Bytes& body) {
  b.insert(b.end(), id, id + 4);
  Be(b, static_cast<std::uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
}

// A SMAF file: "MMMD" holding a CNTI chunk with `info` ("ST:title," items) and one score
// track chunk "MTR" + `track` whose header is format, sequence type 0, the two timebase
// codes and the channel status (2 bytes for the Handyphone Standard, 16 otherwise), and
// whose sequence data chunk "Mtsq" holds `sequence` (after a seek and phrase chunk "MspI"
// of `seekAndPhrase` and an HV data chunk "Mthv" whose HV script chunk "Mhvs" holds
// `voiceScript`, when those are given); `tracks` (whole chunks) follow it, and a zero CRC
// ends it.
inline Bytes Smaf(const Bytes& sequence, std::uint8_t format = 2, std::uint8_t timebase = 0x02, std::uint8_t track = 5,
                  const std::string& info = "ST:Tune,", const Bytes& seekAndPhrase = {}, const std::string& voiceScript = "",
                  const Bytes& tracks = {}) {
  Bytes cnti{0x00, 0x32, 0x01, 0x00, 0x00};
  cnti.insert(cnti.end(), info.begin(), info.end());
  Bytes mtr{format, 0x00, timebase, timebase};
  mtr.insert(mtr.end(), format == 0 ? 2 : 16, 0);
  if (!seekAndPhrase.empty()) Chunk(mtr, "MspI", seekAndPhrase);
  if (!voiceScript.empty()) {
    Bytes hv;
    Chunk(hv, "Mhvs", Bytes(voiceScript.begin(), voiceScript.end()));
    Chunk(mtr, "Mthv", hv);
  }
  Chunk(mtr, "Mtsq", sequence);
  Bytes body;
  Chunk(body, "CNTI", cnti);
  const char id[4] = {'M', 'T', 'R', static_cast<char>(track)};
  body.insert(body.end(), id, id + 4);
  Be(body, static_cast<std::uint32_t>(mtr.size()), 4);
  body.insert(body.end(), mtr.begin(), mtr.end());
  body.insert(body.end(), tracks.begin(), tracks.end());
  body.insert(body.end(), {0, 0});
  Bytes file;
  Chunk(file, "MMMD", body);
  return file;
}

// A picture of a graphics track: RGB555 pixels row by row, bit 15 transparent.
struct SmafPicture {
  std::uint16_t width, height;
  std::vector<std::uint16_t> pixels;
};

inline SmafPicture FilledPicture(std::uint16_t width, std::uint16_t height, std::uint16_t colour) {
  return {width, height, std::vector<std::uint16_t>(static_cast<std::size_t>(width) * height, colour)};
}

// A graphics track chunk "GTR" 0 as the library lays it out (smaf_graphics_reader.h):
// format and colour type 0, `timebase`, no options; the set-up (display size and
// background), the image data of `pictures` and the sequence data `sequence`.
inline Bytes SmafGraphicsTrack(std::uint16_t width, std::uint16_t height, std::uint16_t background,
                               const std::vector<SmafPicture>& pictures, const Bytes& sequence,
                               std::uint8_t timebase = 0x02) {
  Bytes gtr{0x00, 0x00, 0x00, 0x00, timebase, 0x00};
  Bytes setUp;
  Be(setUp, width, 2);
  Be(setUp, height, 2);
  Be(setUp, background, 2);
  Chunk(gtr, "Gtsu", setUp);
  Bytes images;
  for (const SmafPicture& p : pictures) {
    Be(images, p.width, 2);
    Be(images, p.height, 2);
    for (std::uint16_t pixel : p.pixels) Be(images, pixel, 2);
  }
  if (!pictures.empty()) Chunk(gtr, "Gimd", images);
  Chunk(gtr, "Gtsq", sequence);
  Bytes track;
  Chunk(track, "GTR\0", gtr);
  return track;
}

// Graphics sequence events, each after a duration in timebase units.
inline void ShowPicture(Bytes& s, std::uint32_t duration, int plane, int picture, int x, int y) {
  Vlq(s, duration);
  s.insert(s.end(), {0x01, static_cast<std::uint8_t>(plane), static_cast<std::uint8_t>(picture)});
  Be(s, static_cast<std::uint16_t>(x), 2);
  Be(s, static_cast<std::uint16_t>(y), 2);
}
inline void ClearPlane(Bytes& s, std::uint32_t duration, int plane) {
  Vlq(s, duration);
  s.insert(s.end(), {0x02, static_cast<std::uint8_t>(plane)});
}
inline void SetBackground(Bytes& s, std::uint32_t duration, std::uint16_t colour) {
  Vlq(s, duration);
  s.push_back(0x03);
  Be(s, colour, 2);
}
inline void EndGraphics(Bytes& s, std::uint32_t duration) {
  Vlq(s, duration);
  s.insert(s.end(), {0xFF, 0x2F, 0x00});
}

// Mobile Standard sequence data of notes (key, length in timebase units) one after the
// other on channel 0 with `program`, each at velocity 100 and sounding its whole length.
inline Bytes SmafMobileNotes(const std::vector<std::pair<int, int>>& notes, int program = 80) {
  Bytes s{0x00, 0xC0, static_cast<std::uint8_t>(program)};
  int previous = 0;
  for (auto [key, units] : notes) {
    Vlq(s, static_cast<std::uint32_t>(previous));
    s.insert(s.end(), {0x90, static_cast<std::uint8_t>(key), 100});
    Vlq(s, static_cast<std::uint32_t>(units));
    previous = units;
  }
  Vlq(s, static_cast<std::uint32_t>(previous));
  s.insert(s.end(), {0xFF, 0x2F, 0x00});
  return s;
}

// A Mobile Standard user event n: the exclusive message 43 79 06 7F 10 n F7.
inline Bytes SmafUserEvent(std::uint8_t n) { return {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x10, n, 0xF7}; }

// Sequence data compressed as the Mobile Standard compressed score tracks carry it: the
// size, then (most significant bit first) the Huffman tree in preorder, 1 a branch whose
// 0 side comes first, 0 a leaf and its eight bits, then each byte's code. The tree is
// built the textbook way from the byte counts (two leaves at least).
inline Bytes HuffmanCompress(const Bytes& data) {
  struct Tree {
    long count;
    int byte;  // -1 for a branch
    int zero, one;
  };
  std::vector<Tree> nodes;
  long counts[256] = {};
  for (std::uint8_t b : data) ++counts[b];
  std::vector<int> open;
  for (int b = 0; b < 256; ++b)
    if (counts[b]) {
      nodes.push_back({counts[b], b, -1, -1});
      open.push_back(static_cast<int>(nodes.size()) - 1);
    }
  while (open.size() < 2) {
    nodes.push_back({0, open.empty() ? 0 : (nodes[open[0]].byte + 1) % 256, -1, -1});
    open.push_back(static_cast<int>(nodes.size()) - 1);
  }
  while (open.size() > 1) {
    std::sort(open.begin(), open.end(), [&](int a, int b) { return nodes[a].count > nodes[b].count; });
    int a = open.back();
    open.pop_back();
    int b = open.back();
    open.pop_back();
    nodes.push_back({nodes[a].count + nodes[b].count, -1, a, b});
    open.push_back(static_cast<int>(nodes.size()) - 1);
  }
  std::vector<std::vector<int>> codes(256);
  std::vector<int> bits;
  auto tree = [&](auto& self, int node, std::vector<int> path) -> void {
    if (nodes[node].byte >= 0) {
      bits.push_back(0);
      for (int i = 7; i >= 0; --i) bits.push_back(nodes[node].byte >> i & 1);
      codes[nodes[node].byte] = path;
      return;
    }
    bits.push_back(1);
    path.push_back(0);
    self(self, nodes[node].zero, path);
    path.back() = 1;
    self(self, nodes[node].one, path);
  };
  tree(tree, open[0], {});
  for (std::uint8_t b : data) bits.insert(bits.end(), codes[b].begin(), codes[b].end());
  Bytes out;
  Be(out, static_cast<std::uint32_t>(data.size()), 4);
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t byte = 0;
    for (std::size_t k = 0; k < 8; ++k) byte = static_cast<std::uint8_t>(byte << 1 | (i + k < bits.size() ? bits[i + k] : 0));
    out.push_back(byte);
  }
  return out;
}

// A phrase item of a seek and phrase chunk: "P" and the section letter, ':', the start and
// end ticks (four bytes each, most significant first), ','.
inline Bytes PhraseItem(char section, std::uint32_t start, std::uint32_t end) {
  Bytes b{'P', static_cast<std::uint8_t>(section), ':'};
  Be(b, start, 4);
  Be(b, end, 4);
  b.push_back(',');
  return b;
}

// 16-bit mono PCM: a sine of `hz` at `amplitude` (0 to 1) for `ms` at `rate`.
inline Bytes SineWav(double hz, int ms, int rate = 8000, double amplitude = 0.5) {
  int frames = rate * ms / 1000;
  Bytes b{'R', 'I', 'F', 'F'};
  Le(b, 36 + frames * 2, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Le(b, 16, 4);
  Le(b, 1, 2);
  Le(b, 1, 2);
  Le(b, rate, 4);
  Le(b, rate * 2, 4);
  Le(b, 2, 2);
  Le(b, 16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Le(b, frames * 2, 4);
  for (int i = 0; i < frames; ++i)
    Le(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)))), 2);
  return b;
}

// SMAF 4-bit ADPCM of 16-bit samples as SMAF audio carries it, low nibble first: each
// nibble is the code whose decoded sample comes nearest (the decoder's rules: the
// predictor moves by step × (2 |code & 7| + 1) / 8 with the sign of bit 3; the step is
// scaled by 230/256 for magnitudes 0 to 3, then 307, 409, 512, 614, kept in 127..24576).
inline Bytes AdpcmOf(const std::vector<std::int16_t>& pcm) {
  static const int kScale[8] = {230, 230, 230, 230, 307, 409, 512, 614};
  int predictor = 0, step = 127;
  auto next = [&](int code, int* p, int* st) {
    int magnitude = (2 * (code & 7) + 1) * step / 8;
    *p = std::min(32767, std::max(-32768, predictor + ((code & 8) ? -magnitude : magnitude)));
    *st = std::min(24576, std::max(127, step * kScale[code & 7] >> 8));
  };
  Bytes out((pcm.size() + 1) / 2, 0);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    int best = 0, bestError = 1 << 30, bestPredictor = 0, bestStep = 0;
    for (int code = 0; code < 16; ++code) {
      int p = 0, st = 0;
      next(code, &p, &st);
      if (std::abs(p - pcm[i]) < bestError) {
        best = code, bestError = std::abs(p - pcm[i]), bestPredictor = p, bestStep = st;
      }
    }
    predictor = bestPredictor;
    step = bestStep;
    out[i / 2] |= static_cast<std::uint8_t>(i % 2 ? best << 4 : best);
  }
  return out;
}

// A SMAF audio file: CNTI, then one audio track "ATR" with format type 0, sequence type 0,
// the wave type (bit 7 stereo, bits 4-6 format: 0 PCM, 1 ADPCM; bits 0-3 the rate: 0 4000,
// 1 8000, 2 11025, 3 22050, 4 44100 Hz), wave base bit, timebases, and one wave data chunk
// "Awa" 1 holding `wave`; a zero CRC ends it.
inline Bytes SmafAudio(const Bytes& wave, std::uint8_t waveType = 0x11) {
  Bytes cnti{0x00, 0x32, 0x01, 0x00, 0x00, 'S', 'T', ':', 'A', ','};
  Bytes atr{0x00, 0x00, waveType, 0x00, 0x02, 0x02};
  Chunk(atr, "Awa\x01", wave);
  Bytes body;
  Chunk(body, "CNTI", cnti);
  Chunk(body, "ATR\x00", atr);
  body.insert(body.end(), {0, 0});
  Bytes file;
  Chunk(file, "MMMD", body);
  return file;
}

// 16-bit samples of a sine of `hz` at `amplitude` (0 to 1) for `ms` at `rate`.
inline std::vector<std::int16_t> Sine(double hz, int ms, int rate, double amplitude) {
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(rate * ms / 1000));
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
  return pcm;
}

}  // namespace media_fixtures
